/*
 * Ends a launch that another start handed over. adopt writes the launch id into the window's
 * _NET_STARTUP_ID property. complete sends the removal message built by removeMessage to the root
 * window, split into client messages. Both use Qt's own X connection. They do nothing without that
 * connection, without the needed atoms, or for an empty id.
 */
#include "linux/x11startupnotification.h"

#include "linux/qtx11.h"

#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace {

} // namespace

namespace X11StartupNotification {

QByteArray removeMessage(const QByteArray &startupId)
{
    // For example, abc gives remove: ID=abc, while a"b c gives remove: ID="a\"b c" with the quote
    // escaped.
    const bool plain = std::none_of(startupId.cbegin(), startupId.cend(),
                                    [](char c) { return c == ' ' || c == '"' || c == '\\'; });
    if (plain)
        return "remove: ID=" + startupId;
    QByteArray quoted = "\"";
    for (const char c : startupId) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return "remove: ID=" + quoted + '"';
}

void adopt(QWindow &window, const QByteArray &startupId)
{
    xcb_connection_t *c = QtX11::connection();
    if (!c || startupId.isEmpty())
        return;
    const xcb_atom_t property = QtX11::atom(c, "_NET_STARTUP_ID");
    const xcb_atom_t utf8 = QtX11::atom(c, "UTF8_STRING");
    if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return;
    // The property has format 8, and its length is the id's byte count. winId() makes the native
    // window if there is none yet.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), property, utf8, 8,
                        uint32_t(startupId.size()), startupId.constData());
    // Flushed at once, so the property reaches the server before the window is shown.
    xcb_flush(c);
}

void complete(const QWindow &window, const QByteArray &startupId)
{
    xcb_connection_t *c = QtX11::connection();
    // Only a window that already has its native window is used; complete never creates one.
    if (!c || startupId.isEmpty() || !window.handle())
        return;
    const xcb_atom_t begin = QtX11::atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = QtX11::atom(c, "_NET_STARTUP_INFO");
    const xcb_window_t root = QtX11::firstRoot(c);
    if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return;
    // The message and its closing zero byte, twenty bytes to a client message, the first of its own type.
    QByteArray message = removeMessage(startupId);
    message.append('\0');
    // For example, a 45-byte message plus its zero byte is 46 bytes. It goes out as three events
    // of 20, 20 and 6 bytes, and the last event's remaining bytes stay zero because each event is
    // zero-initialised.
    for (qsizetype at = 0; at < message.size(); at += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = xcb_window_t(window.winId());
        event.type = at == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + at, size_t(std::min<qsizetype>(20, message.size() - at)));
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char *>(&event));
    }
    xcb_flush(c);
}

} // namespace X11StartupNotification
