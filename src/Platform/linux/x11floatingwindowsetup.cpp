#include "x11floatingwindowsetup.h"

#include "linux/qtx11.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 netWmStateAdd = 1;

struct Atoms
{
    xcb_atom_t state, sticky, skipTaskbar, skipPager, above, desktop;
};

Atoms atoms(xcb_connection_t *c)
{
    return {QtX11::atom(c, "_NET_WM_STATE"),        QtX11::atom(c, "_NET_WM_STATE_STICKY"),
            QtX11::atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), QtX11::atom(c, "_NET_WM_STATE_SKIP_PAGER"),
            QtX11::atom(c, "_NET_WM_STATE_ABOVE"),  QtX11::atom(c, "_NET_WM_DESKTOP")};
}

// The root window the window was made on, and that root's screen number; the first screen when it cannot be told.
std::pair<xcb_window_t, int> rootAndScreenOf(xcb_connection_t *c, xcb_window_t window)
{
    xcb_window_t root = XCB_WINDOW_NONE;
    if (window != XCB_WINDOW_NONE) {
        if (auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr)) {
            root = tree->root;
            std::free(tree);
        }
    }
    int number = 0;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++number) {
        if (root == XCB_WINDOW_NONE || it.data->root == root)
            return {it.data->root, number};
    }
    return {root, 0};
}

void sendToManager(xcb_connection_t *c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                   const std::array<quint32, 5> &data)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (size_t i = 0; i < data.size(); ++i)
        event.data.data32[i] = data[i];
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
}

// A withdrawn window says what it wants through its properties, which the manager reads when it maps the window.
// Qt merges its own states into what the window has when it maps it, so these stay.
void writeProperties(xcb_connection_t *c, xcb_window_t window)
{
    const Atoms a = atoms(c);
    if (a.state == XCB_ATOM_NONE || a.desktop == XCB_ATOM_NONE)
        return;
    const std::vector<xcb_atom_t> states{a.sticky, a.skipTaskbar, a.skipPager, a.above};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, a.desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    xcb_flush(c);
}

// A mapped window asks the manager; this also restores what a manager resets at map, and what it removed when it
// handled an earlier hide only after the properties above were written.
void askManager(xcb_connection_t *c, xcb_window_t window)
{
    const Atoms a = atoms(c);
    const xcb_window_t root = rootAndScreenOf(c, window).first;
    sendToManager(c, root, window, a.state, {netWmStateAdd, a.sticky, a.skipTaskbar, 1, 0});
    sendToManager(c, root, window, a.state, {netWmStateAdd, a.skipPager, a.above, 1, 0});
    sendToManager(c, root, window, a.desktop, {allDesktops, 1, 0, 0, 0});
    xcb_flush(c);
}

// Sees every showing of its window: the show event comes before Qt maps the window.
class EveryShowing : public QObject
{
public:
    explicit EveryShowing(QWindow &window)
        : QObject(&window)
        , m_window(&window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Show)
            return false;
        xcb_connection_t *c = QtX11::connection();
        if (!c)
            return false;
        writeProperties(c, xcb_window_t(m_window->winId()));
        // Once Qt's map request has gone out, so that the manager handles the window before the messages.
        QMetaObject::invokeMethod(
            this,
            [window = m_window] {
                xcb_connection_t *conn = QtX11::connection();
                if (window && window->isVisible() && conn)
                    askManager(conn, xcb_window_t(window->winId()));
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    QPointer<QWindow> m_window;
};

} // namespace

void X11FloatingWindowSetup::prepare(QWindow &window, bool passClicks) const
{
    FloatingWindowSetup::prepare(window, passClicks);
    xcb_connection_t *c = QtX11::connection();
    if (!c)
        return;
    // Makes the native window, still unmapped; the properties are there for a window shown before the filter runs.
    writeProperties(c, xcb_window_t(window.winId()));
    new EveryShowing(window);
}

bool X11FloatingWindowSetup::composited(const QWindow &window) const
{
    xcb_connection_t *c = QtX11::connection();
    if (!c)
        return FloatingWindowSetup::composited(window);
    const xcb_window_t id = window.handle() ? xcb_window_t(window.winId()) : xcb_window_t(XCB_WINDOW_NONE);
    const int screen = rootAndScreenOf(c, id).second;
    const xcb_atom_t selection = QtX11::atom(c, QByteArray("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}
