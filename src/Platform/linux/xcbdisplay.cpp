#include "linux/xcbdisplay.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <utility>
#include <xcb/res.h>
#include <xcb/xcb.h>

XcbDisplay::XcbDisplay(const QByteArray &displayName, QObject *parent)
    : X11Display(parent)
{
    const QByteArray name = displayName.isEmpty() ? qgetenv("DISPLAY") : displayName;
    if (name.isEmpty())
        return; // xcb would fail the same way, but after looking around for a server
    int screenNumber = 0;
    m_connection = xcb_connect(name.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(m_connection);
        m_connection = nullptr;
        return;
    }
    m_root = it.data->root;
}

XcbDisplay::~XcbDisplay()
{
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XcbDisplay::isConnected() const
{
    return m_connection && !xcb_connection_has_error(m_connection);
}

quint32 XcbDisplay::atom(const QByteArray &name)
{
    if (!isConnected())
        return 0;
    if (const auto it = m_atoms.constFind(name); it != m_atoms.cend())
        return *it;
    const auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData());
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    quint32 value = 0;
    if (reply) {
        value = reply->atom;
        std::free(reply);
        m_atoms.insert(name, value);
    }
    scheduleQueuedEvents();
    return value;
}

QList<std::optional<X11Property>> XcbDisplay::properties(const QList<quint32> &windows, quint32 property)
{
    QList<std::optional<X11Property>> out(windows.size());
    if (!isConnected() || property == 0)
        return out;
    QList<xcb_get_property_cookie_t> cookies;
    cookies.reserve(windows.size());
    // A window list of a few thousand windows still fits one read of 64 Ki 32-bit items.
    for (const quint32 w : windows)
        cookies.append(xcb_get_property(m_connection, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 65536));
    for (qsizetype i = 0; i < cookies.size(); ++i) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookies[i], nullptr);
        if (!reply)
            continue;
        if (reply->type != XCB_NONE) {
            X11Property p;
            p.type = reply->type;
            p.format = reply->format;
            const int length = xcb_get_property_value_length(reply);
            p.data = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), length);
            out[i] = std::move(p);
        }
        std::free(reply);
    }
    scheduleQueuedEvents();
    return out;
}

QList<std::optional<X11WindowState>> XcbDisplay::windowStates(const QList<quint32> &windows)
{
    QList<std::optional<X11WindowState>> out(windows.size());
    if (!isConnected())
        return out;
    QList<xcb_get_window_attributes_cookie_t> attributes;
    QList<xcb_get_geometry_cookie_t> geometries;
    for (const quint32 w : windows) {
        attributes.append(xcb_get_window_attributes(m_connection, w));
        geometries.append(xcb_get_geometry(m_connection, w));
    }
    for (qsizetype i = 0; i < windows.size(); ++i) {
        xcb_get_window_attributes_reply_t *a = xcb_get_window_attributes_reply(m_connection, attributes[i], nullptr);
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_connection, geometries[i], nullptr);
        if (a && g)
            out[i] = X11WindowState{a->map_state == XCB_MAP_STATE_VIEWABLE, g->width, g->height,
                                    a->override_redirect != 0};
        std::free(a);
        std::free(g);
    }
    scheduleQueuedEvents();
    return out;
}

quint32 XcbDisplay::selectionOwner(quint32 selection)
{
    if (!isConnected() || selection == 0)
        return 0;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
    const quint32 owner = reply ? reply->owner : 0;
    std::free(reply);
    scheduleQueuedEvents();
    return owner;
}

bool XcbDisplay::hasResourceExtension()
{
    if (m_hasResources)
        return *m_hasResources;
    m_hasResources = false;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xcb_res_id);
    if (!extension || !extension->present)
        return false;
    // The client-id query came with 1.2.
    xcb_res_query_version_reply_t *version =
        xcb_res_query_version_reply(m_connection, xcb_res_query_version(m_connection, 1, 2), nullptr);
    if (version) {
        m_hasResources = version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2);
        std::free(version);
    }
    scheduleQueuedEvents();
    return *m_hasResources;
}

QList<quint32> XcbDisplay::children(quint32 window)
{
    QList<quint32> out;
    if (!isConnected())
        return out;
    xcb_query_tree_reply_t *reply = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
    if (reply) {
        const xcb_window_t *list = xcb_query_tree_children(reply);
        const int count = xcb_query_tree_children_length(reply);
        out.reserve(count);
        for (int i = 0; i < count; ++i)
            out.append(list[i]);
        std::free(reply);
    }
    scheduleQueuedEvents();
    return out;
}

QList<qint64> XcbDisplay::clientProcesses(const QList<quint32> &windows)
{
    QList<qint64> out(windows.size(), 0);
    if (!isConnected() || windows.isEmpty() || !hasResourceExtension())
        return out;
    // The caller met these ids in an answer that came after any destruction that freed them: that destruction is
    // read by now, and must drop the old owner's answer before it is used for the new window.
    absorbQueuedEvents();
    QList<qsizetype> unknown;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (const auto it = m_clientPids.constFind(windows[i]); it != m_clientPids.cend())
            out[i] = *it;
        else
            unknown.append(i);
    }
    if (unknown.isEmpty())
        return out;
    // Watched first: an answer is kept only for a window whose destruction will be heard of.
    QList<xcb_void_cookie_t> watches;
    QList<xcb_res_query_client_ids_cookie_t> queries;
    watches.reserve(unknown.size());
    queries.reserve(unknown.size());
    for (const qsizetype i : std::as_const(unknown)) {
        const quint32 w = windows[i];
        const uint32_t mask = m_windowEventMasks.value(w) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        watches.append(xcb_change_window_attributes_checked(m_connection, w, XCB_CW_EVENT_MASK, &mask));
        // One query per window: a reply names the client by its resource base, not by the window asked about.
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        queries.append(xcb_res_query_client_ids(m_connection, 1, &spec));
    }
    m_resourceQueries += quint64(unknown.size());
    for (qsizetype k = 0; k < unknown.size(); ++k) {
        xcb_res_query_client_ids_reply_t *reply = xcb_res_query_client_ids_reply(m_connection, queries[k], nullptr);
        if (!reply)
            continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem; xcb_res_client_id_value_next(&it)) {
            if (!(it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) || it.data->length < 4)
                continue;
            out[unknown[k]] = qint64(*xcb_res_client_id_value_value(it.data));
            break;
        }
        std::free(reply);
    }
    // The replies came after any error of the watches, so these checks wait for nothing.
    for (qsizetype k = 0; k < unknown.size(); ++k) {
        const quint32 w = windows[unknown[k]];
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, watches[k])) {
            std::free(error); // gone already: nothing to keep
            continue;
        }
        m_windowEventMasks[w] |= XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        m_clientPids.insert(w, out[unknown[k]]);
    }
    startReadingEvents();
    scheduleQueuedEvents();
    return out;
}

QList<std::optional<X11Property>> XcbDisplay::keptProperties(const QList<quint32> &windows, quint32 property)
{
    QList<std::optional<X11Property>> out(windows.size());
    if (!isConnected() || property == 0)
        return out;
    // As for the answers they go with: a destruction read by now drops what was kept of a window before its id is
    // met again.
    absorbQueuedEvents();
    QList<qsizetype> unknown;
    QList<quint32> ask;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (const auto kept = m_keptProperties.constFind(windows[i]); kept != m_keptProperties.cend()) {
            if (const auto p = kept->constFind(property); p != kept->cend()) {
                out[i] = *p;
                continue;
            }
        }
        unknown.append(i);
        ask.append(windows[i]);
    }
    if (ask.isEmpty())
        return out;
    const auto read = properties(ask, property);
    m_keptPropertyReads += quint64(ask.size());
    for (qsizetype k = 0; k < unknown.size(); ++k) {
        out[unknown[k]] = read[k];
        // A destruction that comes in while the answers are awaited is noted later, and drops this with the rest.
        if (m_clientPids.value(ask[k]) > 0)
            m_keptProperties[ask[k]].insert(property, read[k]);
    }
    return out;
}

void XcbDisplay::sendToWindowManager(quint32 window, quint32 messageType, const std::array<quint32, 5> &data)
{
    if (!isConnected() || messageType == 0)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = messageType;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[size_t(i)];
    xcb_send_event(m_connection, 0, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

void XcbDisplay::sendToClient(quint32 window, quint32 messageType, const std::array<quint32, 5> &data)
{
    if (!isConnected() || messageType == 0)
        return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = messageType;
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[size_t(i)];
    // No event mask: the event goes to the client that made the window, whatever it selected.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

void XcbDisplay::replaceProperty(quint32 window, quint32 property, quint32 type, const QList<quint32> &words)
{
    if (!isConnected() || property == 0 || type == 0)
        return;
    // A window that is gone answers with an error, which the event reading drops.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, 32, uint32_t(words.size()),
                        words.constData());
    xcb_flush(m_connection);
}

void XcbDisplay::watchRootProperties()
{
    if (!isConnected())
        return;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
    startReadingEvents();
}

void XcbDisplay::watchWindowProperties(const QList<quint32> &windows, bool watch)
{
    if (!isConnected() || windows.isEmpty())
        return;
    for (const quint32 w : windows) {
        uint32_t mask = m_windowEventMasks.value(w) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        mask = watch ? (mask | XCB_EVENT_MASK_PROPERTY_CHANGE) : (mask & ~uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE));
        // Sent even when nothing seems to change: what is noted may be of a window that went before it was watched,
        // whose id is someone else's now. A window that is gone answers with an error, which the event reading drops.
        xcb_change_window_attributes(m_connection, w, XCB_CW_EVENT_MASK, &mask);
        m_windowEventMasks.insert(w, mask);
    }
    xcb_flush(m_connection);
    startReadingEvents();
}

void XcbDisplay::startReadingEvents()
{
    if (m_notifier || !isConnected())
        return;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &XcbDisplay::readEvents);
}

void XcbDisplay::scheduleQueuedEvents()
{
    // Waiting for a reply may have read events into xcb's queue without leaving the socket readable.
    if (m_notifier)
        QTimer::singleShot(0, this, &XcbDisplay::readEvents);
}

void XcbDisplay::noteDestroyed(quint32 window)
{
    m_clientPids.remove(window);
    m_keptProperties.remove(window);
    m_windowEventMasks.remove(window);
}

void XcbDisplay::absorbQueuedEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_queued_event(m_connection)) {
        const bool destroyed = (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY;
        if (destroyed)
            noteDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t *>(event)->window);
        m_pending.append({QByteArray(reinterpret_cast<const char *>(event), sizeof(xcb_generic_event_t)), destroyed});
        std::free(event);
    }
}

void XcbDisplay::readEvents()
{
    if (!isConnected()) {
        if (m_notifier)
            m_notifier->setEnabled(false);
        return;
    }
    QList<PendingEvent> events = std::exchange(m_pending, {});
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        events.append({QByteArray(reinterpret_cast<const char *>(event), sizeof(xcb_generic_event_t)), false});
        std::free(event);
    }
    // What each event tells, in the server's order; handed out once all are read, since the handlers ask the
    // server again.
    struct Notice
    {
        enum Kind { rootProperty, windowProperty, destroyed } kind;
        quint32 window;
        quint32 atom;
    };
    QList<Notice> notices;
    for (const PendingEvent &pending : std::as_const(events)) {
        const auto *event = reinterpret_cast<const xcb_generic_event_t *>(pending.event.constData());
        const int type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            if (notify->window == m_root)
                notices.append({Notice::rootProperty, m_root, notify->atom});
            else
                notices.append({Notice::windowProperty, notify->window, notify->atom});
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            // Only the windows watched themselves: the root's children are not selected for.
            if (notify->event == notify->window) {
                if (!pending.noted)
                    noteDestroyed(notify->window);
                notices.append({Notice::destroyed, notify->window, 0});
            }
        }
    }
    for (const Notice &n : std::as_const(notices)) {
        switch (n.kind) {
        case Notice::rootProperty:
            Q_EMIT rootPropertyChanged(n.atom);
            break;
        case Notice::windowProperty:
            Q_EMIT windowPropertyChanged(n.window, n.atom);
            break;
        case Notice::destroyed:
            Q_EMIT windowDestroyed(n.window);
            break;
        }
    }
}
