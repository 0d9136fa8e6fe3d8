#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

// Whether anything in a window's popup layer covers its content: a sheet, a card, a menu, a drop-down, a dialog.
// Qt puts every popup of a window into that layer (the Overlay item); a tooltip is the one popup that covers nothing.
// While the content is covered it takes no input at all: Qt's modal popups stop the items beneath a press, but not
// the pointer handlers, which would still see it and act. Follows the layer as popups come and go; main thread,
// owned by the window content's controller.
class OverlayCover : public QObject
{
    Q_OBJECT
public:
    explicit OverlayCover(QObject *parent = nullptr);

    void setWindow(QQuickWindow *window);
    [[nodiscard]] bool covered() const { return m_covered; }

    // Whether one item of the popup layer covers the content: shown (its effective visibility) and not a tooltip's.
    [[nodiscard]] static bool covers(bool visible, bool toolTip);

Q_SIGNALS:
    void coveredChanged();

private:
    void findLayer();
    void watchLayer();
    void update();

    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_layer;
    QMetaObject::Connection m_contentChildren;
    QList<QMetaObject::Connection> m_layerConnections;
    bool m_covered = false;
};
