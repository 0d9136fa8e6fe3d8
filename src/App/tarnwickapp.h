#pragma once

#include "appdelegate.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class AppState;
class QQmlEngine;

// The application entry: the delegate and the one launcher window. The window is a plain Qt Quick window that needs no
// QML engine, so that main.cpp can show it before the engine and the state exist; its content is a QML file loaded by
// URL with the properties main.cpp gives it, made the first time the window is shown with the state, and sized to the
// window; the view in it is made anew each time the window is shown again, once the showing has gone out to the
// display; nothing makes a second window. While the content is on screen the delegate knows the state object, and
// the state knows the window. Closing it does not end the program. Main thread; owned by main.cpp (or a test).
class TarnwickApp : public QObject
{
    Q_OBJECT
public:
    // `terminate` ends the program; the delegate calls it once a quit is allowed. `firstWindowSize` is the size of a
    // launcher window made here, when none was adopted.
    TarnwickApp(AppState &state, QQmlEngine &engine, QUrl contentUrl, QSize firstWindowSize,
                std::function<void()> terminate, QObject *parent = nullptr);
    ~TarnwickApp() override;

    // The launcher window, empty: its title, smallest size and first size.
    [[nodiscard]] static std::unique_ptr<QQuickWindow> makeWindow(QSize size);

    [[nodiscard]] AppDelegate &delegate() { return m_delegate; }
    // Properties the content gets when it is made.
    void setWindowProperties(QVariantMap properties) { m_windowProperties = std::move(properties); }
    // The window main.cpp made (and showed) at start, before this entry; it becomes the one launcher window.
    void adoptWindow(std::unique_ptr<QQuickWindow> window);

    // Makes the window (unless adopted) and its content on the first call; shows it un-minimised, raised and asking
    // for the focus, a maximised window still maximised. False when the content's file could not be made into the
    // window's content.
    bool showMainWindow();
    // The end of the start: the adopted window gets its content and comes forward, unless it was closed meanwhile
    // (then it stays closed until it is asked for); without one, as showMainWindow().
    bool finishStart();
    [[nodiscard]] QQuickWindow *mainWindow() const { return m_window.get(); }
    // The content's root item once it is made.
    [[nodiscard]] QQuickItem *content() const { return m_content; }
    // The loader's errors when the content could not be made.
    [[nodiscard]] const QString &windowError() const { return m_windowError; }

    // The program's own icon (the one installed beside its desktop entry), for every window it shows: task lists,
    // window switchers and title bars show it.
    [[nodiscard]] static QIcon programIcon();

Q_SIGNALS:
    // The window's content was made, once.
    void mainWindowMade(QQuickWindow *window);

private:
    bool makeContent();
    void visibilityChanged(bool visible);

    AppState &m_state;
    QQmlEngine &m_engine;
    QUrl m_contentUrl;
    QSize m_firstWindowSize;
    AppDelegate m_delegate;
    QVariantMap m_windowProperties;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_content; // a child of the window
    bool m_hasContent = false;
    QString m_windowError;
};
