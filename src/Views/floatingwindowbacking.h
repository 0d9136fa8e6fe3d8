#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>

class FloatingWindowSetup;
class QQuickItem;
class QQuickWindow;

// What lies behind the rounded surface a floating window draws (the toast's capsule, the timer panel's card). Where
// the screen composites, nothing: the window is clear around the surface, whose own edge is smooth. Where it does
// not, the clear pixels would show black: a solid plate in the surface's colour then lies under the surface (under
// any fading of its content), and the window is cut to the surface's shape (a window mask); both follow the surface
// as it moves and resizes. The window's own colour stays clear, so that its drawing surface keeps its alpha channel
// whichever scene graph draws it. The setup is asked again at every showing, so a compositing manager that starts or
// ends counts from the next one. Main thread; a child of the window, made by the code that makes the window; the
// setup must outlive it.
class FloatingWindowBacking : public QObject
{
    Q_OBJECT
public:
    FloatingWindowBacking(QQuickWindow &window, QQuickItem &surface, const FloatingWindowSetup &setup);

    [[nodiscard]] bool isOpaque() const { return m_opaque; }
    // The plate under the surface; shown only while the window is opaque.
    [[nodiscard]] QQuickItem *plate() const { return m_plate; }

    // The whole pixels a surface of this rectangle with this corner radius covers: its straight parts and a quarter
    // circle at each corner (a radius of half the shorter side makes a capsule). Empty for an empty rectangle.
    [[nodiscard]] static QRegion shape(const QRect &rect, int radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void apply();

private:
    void decide();

    QQuickWindow &m_window;
    QPointer<QQuickItem> m_surface;
    const FloatingWindowSetup &m_setup;
    QQuickItem *m_plate = nullptr; // a child of the window's content item
    bool m_opaque = false;
};
