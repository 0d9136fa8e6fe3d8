/*
 * Runs the main window's sizer against a real QQuickWindow and feeds it Qt's events. setWindow()
 * binds the window once. With WindowFrames it watches the window, and the constructor forwards
 * that object's frame changes for the bound window only; without it, each time the window becomes
 * visible counts as a frame change, queued. The show-event filter that prepareEveryShowing()
 * installs asks the callback for the showing and prepares the sizer before the map. The
 * SizingWindow overrides read the screen, the geometry and the frame, and apply() moves or resizes
 * the window; each returns an empty value or does nothing while no window is bound.
 */
#include "mainwindowsizing.h"

#include "windowframes.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

MainWindowSizing::MainWindowSizing(WindowFrames *frames, QObject *parent)
    : QObject(parent)
    , m_frames(frames)
{
    // Frames are optional; without them setWindow() connects to the window's visibility instead.
    if (m_frames)
        connect(m_frames, &WindowFrames::frameChanged, this, [this](QWindow *window) {
            // WindowFrames reports for every window it watches, so only the bound window reaches
            // the sizer, and a destroyed one is ignored.
            if (window && window == m_window)
                m_sizer.frameChanged();
        });
}

void MainWindowSizing::setWindow(QQuickWindow &window)
{
    // Binding the same window again would connect a second visibility handler or call watch()
    // again, so it returns early.
    if (m_window == &window)
        return;
    m_window = &window;
    // With WindowFrames, frame changes come through the constructor's connection, so no Qt signal
    // is needed.
    if (m_frames) {
        m_frames->watch(window);
        return;
    }
    // Without a window manager's word, Qt's margins count from the map on, once the window shows them.
    connect(&window, &QWindow::visibleChanged, this, [this, window = QPointer<QQuickWindow>(&window)](bool visible) {
        if (!visible)
            return;
        // Queued to run after the visibility change is handled; by then the window may have been
        // destroyed, replaced or hidden again, so each is checked.
        QMetaObject::invokeMethod(
            this,
            [this, window] {
                if (window && window == m_window && window->isVisible())
                    m_sizer.frameChanged();
            },
            Qt::QueuedConnection);
    });
}

void MainWindowSizing::prepareEveryShowing(QQuickWindow &window, std::function<Showing()> showing)
{
    setWindow(window);
    m_showing = std::move(showing);
    // Installed after the callback is stored, so the first show event already finds it.
    window.installEventFilter(this);
}

bool MainWindowSizing::eventFilter(QObject *watched, QEvent *event)
{
    // Only the bound window's show, and only once a callback was given; the callback is asked at
    // each show, so the preference and banner are those of that moment.
    if (event->type() == QEvent::Show && watched == m_window && m_showing) {
        const Showing showing = m_showing();
        m_sizer.prepareShowing(showing.preference, showing.banner);
    }
    // The base filter returns false, so the show event still reaches the window.
    return QObject::eventFilter(watched, event);
}

void MainWindowSizing::prepareShowing(QQuickWindow &window, const MainWindowSizer::Preference &p, bool banner)
{
    setWindow(window);
    m_sizer.prepareShowing(p, banner);
}

void MainWindowSizing::showingUnprepared(QQuickWindow &window, const MainWindowSizer::Preference &p)
{
    setWindow(window);
    m_sizer.showingUnprepared(p);
}

std::optional<QRect> MainWindowSizing::availableGeometry() const
{
    // Falls back to the primary screen when no window is bound or it has no screen yet; none only
    // without any screen.
    QScreen *screen = m_window ? m_window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry();
}

QRect MainWindowSizing::geometry() const
{
    return m_window ? m_window->geometry() : QRect();
}

QSize MainWindowSizing::minimumSize() const
{
    return m_window ? m_window->minimumSize() : QSize();
}

std::optional<WindowFrames::Frame> MainWindowSizing::frame() const
{
    if (!m_window)
        return std::nullopt;
    if (m_frames)
        return m_frames->frame(*m_window);
    // Without a window manager's word, Qt's margins where it has any (none on the offscreen platform).
    if (!m_window->isVisible() || m_window->frameMargins().isNull())
        return std::nullopt;
    // The maximised or full-screen state goes with the margins, so the sizer can tell the normal
    // frame from another.
    return WindowFrames::Frame{m_window->frameMargins(),
                               bool(m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen))};
}

std::optional<QMargins> MainWindowSizing::askExtents(std::chrono::milliseconds wait)
{
    if (!m_window)
        return std::nullopt;
    if (m_frames)
        return m_frames->askExtents(*m_window, wait);
    // Qt's own margins of the made, still unmapped window, where its platform knows them before the map.
    m_window->create();
    // create() makes the native window without mapping it, so a platform that knows the margins
    // before the map can give them; null margins count as no answer.
    const QMargins margins = m_window->frameMargins();
    return margins.isNull() ? std::nullopt : std::optional<QMargins>(margins);
}

void MainWindowSizing::apply(QRect content, bool beforeMap)
{
    if (!m_window)
        return;
    // Only before a map is the maximised or full-screen state left; on Wayland only the size is
    // set, elsewhere the size and the place.
    if (beforeMap && (m_window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_window->setWindowStates(Qt::WindowNoState);
    // A Wayland compositor places windows itself.
    if (QGuiApplication::platformName().startsWith(u"wayland"_qs))
        m_window->resize(content.size());
    else
        m_window->setGeometry(content);
}
