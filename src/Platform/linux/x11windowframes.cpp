#include "linux/x11windowframes.h"

#include "linux/qtx11.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

// The 32-bit items of a window's property of the given type; none when it is missing or of another kind.
std::optional<QList<quint32>> words(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1024), nullptr);
    std::optional<QList<quint32>> out;
    if (reply && reply->type == type && reply->format == 32) {
        const auto *items = static_cast<const quint32 *>(xcb_get_property_value(reply));
        out = QList<quint32>(items, items + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

} // namespace

X11WindowFrames::X11WindowFrames(QObject *parent)
    : WindowFrames(parent)
{
    xcb_connection_t *c = QtX11::connection();
    if (!c)
        return;
    m_frameExtents = QtX11::atom(c, "_NET_FRAME_EXTENTS");
    m_state = QtX11::atom(c, "_NET_WM_STATE");
    for (const char *name : {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN"})
        m_maximisedStates.append(QtX11::atom(c, name));
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_filtering = true;
}

X11WindowFrames::~X11WindowFrames()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

QMargins X11WindowFrames::fromNative(const QList<quint32> &leftRightTopBottom, qreal devicePixelRatio)
{
    if (leftRightTopBottom.size() < 4 || !(devicePixelRatio > 0))
        return {};
    const auto side = [devicePixelRatio](quint32 native) { return int(std::ceil(native / devicePixelRatio)); };
    return QMargins(side(leftRightTopBottom[0]), side(leftRightTopBottom[2]), side(leftRightTopBottom[1]),
                    side(leftRightTopBottom[3]));
}

std::optional<QList<quint32>> X11WindowFrames::nativeExtents(quint32 window)
{
    xcb_connection_t *c = QtX11::connection();
    if (!c)
        return std::nullopt;
    auto extents = words(c, window, m_frameExtents, XCB_ATOM_CARDINAL);
    if (extents && extents->size() < 4)
        return std::nullopt;
    return extents;
}

std::optional<WindowFrames::Frame> X11WindowFrames::frame(QWindow &window)
{
    xcb_connection_t *c = QtX11::connection();
    if (!c || !window.handle())
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const auto extents = nativeExtents(id);
    if (!extents)
        return std::nullopt;
    const QList<quint32> states = words(c, id, m_state, XCB_ATOM_ATOM).value_or(QList<quint32>());
    const bool maximised = std::any_of(m_maximisedStates.cbegin(), m_maximisedStates.cend(),
                                       [&states](quint32 state) { return states.contains(state); });
    return Frame{fromNative(*extents, window.devicePixelRatio()), maximised};
}

bool X11WindowFrames::managerAnswersAsking()
{
    xcb_connection_t *c = QtX11::connection();
    const xcb_window_t root = QtX11::firstRoot(c);
    // A window manager that runs names a window of its own on the root (EWMH's supporting check).
    const auto check = words(c, root, QtX11::atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check || check->isEmpty())
        return false;
    const QList<quint32> supported =
        words(c, root, QtX11::atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM).value_or(QList<quint32>());
    // kwin_x11 (5.27) lists only the extents, and answers no asking before the map.
    return supported.contains(QtX11::atom(c, "_NET_REQUEST_FRAME_EXTENTS"));
}

std::optional<QMargins> X11WindowFrames::askExtents(QWindow &window, std::chrono::milliseconds wait)
{
    xcb_connection_t *c = QtX11::connection();
    if (!c || !managerAnswersAsking())
        return std::nullopt;
    const auto id = xcb_window_t(window.winId()); // makes the native window, unmapped
    if (const auto present = nativeExtents(id))
        return fromNative(*present, window.devicePixelRatio());
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = QtX11::atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, QtX11::firstRoot(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    // The answer is a property on the window. The event loop does not run yet at the first showing, so the
    // property is looked at until it is there; each look is one round trip, far from loading the server.
    QElapsedTimer waited;
    waited.start();
    while (true) {
        if (const auto answer = nativeExtents(id))
            return fromNative(*answer, window.devicePixelRatio());
        if (waited.elapsed() >= wait.count())
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void X11WindowFrames::watch(QWindow &window)
{
    if (!m_filtering)
        return;
    if (!m_watched.contains(&window))
        m_watched.append(&window);
}

bool X11WindowFrames::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || m_watched.isEmpty())
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *notify = static_cast<const xcb_property_notify_event_t *>(message);
    if (notify->atom != m_frameExtents && notify->atom != m_state)
        return false;
    for (const QPointer<QWindow> &window : std::as_const(m_watched)) {
        if (!window || !window->handle() || xcb_window_t(window->winId()) != notify->window)
            continue;
        // Told once Qt has handled the event itself: what is read then is what the window manager has set.
        QMetaObject::invokeMethod(
            this,
            [this, window] {
                if (window)
                    Q_EMIT frameChanged(window);
            },
            Qt::QueuedConnection);
    }
    return false;
}
