// What the program's end-to-end checks under Xvfb need of the X server that no test machine has a tool for:
//   xsession shot <file.png>   writes the root window to a PNG
//   xsession close             asks every top-level window that takes WM_DELETE_WINDOW to close, as a window
//                              manager's close button does, and prints how many it asked
//   xsession wm-close          asks the window manager to close every window it lists (_NET_CLIENT_LIST) that is
//                              viewable and takes WM_DELETE_WINDOW (_NET_CLOSE_WINDOW, as its title bar's close
//                              button would), and prints how many it asked
//   xsession count             prints how many top-level windows that take WM_DELETE_WINDOW are on screen
//   xsession active-pid        prints the _NET_WM_PID of the window manager's active window (0: none)
//   xsession maps <seconds>    prints "<width>x<height>" for each top-level window mapped from now on, one line
//                              each as it maps, for that many seconds; for a window manager's frame, the size of
//                              the client window in it
//   xsession startup <seconds> prints each startup notification message sent to the root window from now on, one
//                              line each, for that many seconds
//   xsession clients           prints a line for each window the window manager lists (_NET_CLIENT_LIST):
//                              "<width>x<height> viewable=<0|1> desktop=<_NET_WM_DESKTOP> icons=<count of
//                              _NET_WM_ICON images> at=<x>,<y> <_NET_WM_STATE atoms...>", where at= is the client
//                              window's top-left corner on the screen (inside the window manager's frame)
//                              frame=<x>,<y>,<width>x<height> title=<title>", where frame= is the client grown by
//                              the window manager's _NET_FRAME_EXTENTS (the client alone without them)
//   xsession frames <seconds>  prints a line for each top-level window mapped or moved or resized from now on, for
//                              that many seconds: "<ms since the start> map|configure <width>x<height> frame=...
//                              inside=<0|1> title=<title>", for the client in it; inside= tells whether the frame
//                              lies wholly in the work area (_NET_WORKAREA, else the screen); the frame is what can be
//                              seen of it, within the window manager's top-level window
//   xsession workarea          prints the work area as "<x>,<y>,<width>x<height>"
//   xsession resources <text>  sets the X resources (RESOURCE_MANAGER) that clients read at their start, such as
//                              "Xft.dpi: 192"
//   xsession panel <height> <seconds>  shows a panel (a dock window) of that height along the top of the screen that
//                              reserves its room (_NET_WM_STRUT_PARTIAL), for that many seconds
//   xsession maximise          asks the window manager to maximise every window it lists that is viewable and takes
//                              WM_DELETE_WINDOW (_NET_WM_STATE, as a task bar would), and prints how many it asked

#include <QByteArray>
#include <QList>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <poll.h>

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name),
                                                           nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

int shot(xcb_connection_t *c, const xcb_screen_t *screen, const char *file)
{
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                                      screen->height_in_pixels, ~0u);
    xcb_get_image_reply_t *reply = xcb_get_image_reply(c, cookie, nullptr);
    if (!reply || screen->root_depth != 24) {
        std::fprintf(stderr, "xsession: cannot read the screen (depth %d)\n", int(screen->root_depth));
        return 1;
    }
    const QImage image(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                       QImage::Format_RGB32);
    const bool saved = image.copy().save(QString::fromLocal8Bit(file));
    std::free(reply);
    return saved ? 0 : 1;
}

uint32_t cardinal(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1), nullptr);
    uint32_t value = 0;
    if (reply && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

int activePid(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const uint32_t active = cardinal(c, screen->root, atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    std::printf("%u\n", active ? cardinal(c, active, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL) : 0u);
    return 0;
}

bool isViewable(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

bool takesDeleteWindow(xcb_connection_t *c, xcb_window_t window)
{
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    xcb_get_property_reply_t *prop = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 0, 32), nullptr);
    bool takesDelete = false;
    if (prop && prop->format == 32) {
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(prop));
        for (int k = 0; k < xcb_get_property_value_length(prop) / 4; ++k)
            takesDelete = takesDelete || atoms[k] == deleteWindow;
    }
    std::free(prop);
    return takesDelete;
}

// A round trip before going: the server handles a client's requests in order, so its reply means the requests sent
// before were delivered. A client that only flushes and disconnects loses them now and then: the server may drop
// what it had not read yet when it sees the connection go.
void roundTrip(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int closeAll(xcb_connection_t *c, const xcb_screen_t *screen, bool close)
{
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return 1;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    int closed = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (!isViewable(c, children[i]) || !takesDeleteWindow(c, children[i]))
            continue;
        ++closed;
        if (!close)
            continue;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = children[i];
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, children[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    }
    std::free(tree);
    roundTrip(c);
    std::printf("%d\n", closed);
    return 0;
}

// Events of the root window for that many seconds, each handed to `handle`; says "watching" once the server has the
// mask, so that a caller can start what it watches for.
template<typename Handle>
int watchRoot(xcb_connection_t *c, const xcb_screen_t *screen, uint32_t eventMask, int seconds, Handle handle)
{
    const uint32_t mask[] = {eventMask};
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, mask);
    xcb_flush(c);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    std::printf("watching\n");
    std::fflush(stdout);
    const int fd = xcb_get_file_descriptor(c);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            handle(event);
            std::fflush(stdout);
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, 50);
    }
    return 0;
}

int watchStartup(xcb_connection_t *c, const xcb_screen_t *screen, int seconds)
{
    const xcb_atom_t begin = atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(c, "_NET_STARTUP_INFO");
    QByteArray message;
    return watchRoot(c, screen, XCB_EVENT_MASK_PROPERTY_CHANGE, seconds, [&](const xcb_generic_event_t *event) {
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return;
        const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (m->type == begin)
            message.clear();
        else if (m->type != more)
            return;
        for (int i = 0; i < 20; ++i) {
            if (m->data.data8[i] == 0) {
                std::printf("%s\n", message.constData());
                message.clear();
                return;
            }
            message.append(char(m->data.data8[i]));
        }
    });
}

// The client window in a window manager's frame (the first window below it that names its class), or the window
// itself when it is no frame.
xcb_window_t clientIn(xcb_connection_t *c, xcb_window_t window, int depth = 0)
{
    xcb_get_property_reply_t *wmClass =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1), nullptr);
    const bool named = wmClass && wmClass->type != XCB_ATOM_NONE;
    std::free(wmClass);
    if (named || depth > 3)
        return named ? window : xcb_window_t(XCB_WINDOW_NONE);
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i)
            found = clientIn(c, children[i], depth + 1);
    }
    std::free(tree);
    return found;
}

int watchMaps(xcb_connection_t *c, const xcb_screen_t *screen, int seconds)
{
    return watchRoot(c, screen, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, seconds, [c](const xcb_generic_event_t *event) {
        if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
            return;
        const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        const xcb_window_t client = clientIn(c, map->window);
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
            c, xcb_get_geometry(c, client != XCB_WINDOW_NONE ? client : map->window), nullptr);
        if (geometry && !map->override_redirect)
            std::printf("%dx%d\n", int(geometry->width), int(geometry->height));
        std::free(geometry);
    });
}

QList<uint32_t> cardinals(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                          uint32_t longs = 1024)
{
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, longs), nullptr);
    QList<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

// The window manager's close, for each window it lists: it asks the window in turn, as its title bar's button does.
int wmCloseAll(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const xcb_atom_t netClose = atom(c, "_NET_CLOSE_WINDOW");
    int closed = 0;
    for (const uint32_t window : cardinals(c, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        if (!isViewable(c, window) || !takesDeleteWindow(c, window))
            continue;
        ++closed;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = netClose;
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = 2; // from a pager or a task bar, on the user's behalf
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    roundTrip(c);
    std::printf("%d\n", closed);
    return 0;
}

// The client's top-left corner on the screen.
QPoint originOf(xcb_connection_t *c, const xcb_screen_t *screen, xcb_window_t window)
{
    xcb_translate_coordinates_reply_t *reply =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, 0, 0), nullptr);
    const QPoint origin = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
    std::free(reply);
    return origin;
}

// The client's place and size on the screen.
QRect clientRect(xcb_connection_t *c, const xcb_screen_t *screen, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    return QRect(originOf(c, screen, window), size);
}

// The client grown by the frame the window manager says it drew around it.
QRect frameOf(xcb_connection_t *c, const xcb_screen_t *screen, xcb_window_t window)
{
    const QList<uint32_t> extents = cardinals(c, window, atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    const QRect client = clientRect(c, screen, window);
    if (extents.size() < 4)
        return client;
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

QRect workArea(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const QList<uint32_t> area = cardinals(c, screen->root, atom(c, "_NET_WORKAREA"), XCB_ATOM_CARDINAL);
    if (area.size() < 4)
        return QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
}

QByteArray titleOf(xcb_connection_t *c, xcb_window_t window)
{
    for (const auto &[property, type] : {std::pair(atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING")),
                                         std::pair(xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING))}) {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 256), nullptr);
        QByteArray title;
        if (reply && reply->type == type)
            title = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        std::free(reply);
        if (!title.isEmpty())
            return title;
    }
    return {};
}

QByteArray frameText(const QRect &frame)
{
    return QByteArray::number(frame.x()) + ',' + QByteArray::number(frame.y()) + ','
        + QByteArray::number(frame.width()) + 'x' + QByteArray::number(frame.height());
}

int watchFrames(xcb_connection_t *c, const xcb_screen_t *screen, int seconds)
{
    const auto started = std::chrono::steady_clock::now();
    return watchRoot(c, screen, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, seconds, [&](const xcb_generic_event_t *event) {
        const int type = event->response_type & 0x7f;
        xcb_window_t window = XCB_WINDOW_NONE;
        if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            if (!map->override_redirect)
                window = map->window;
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto *configure = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (!configure->override_redirect && configure->event == screen->root)
                window = configure->window;
        }
        if (window == XCB_WINDOW_NONE || !isViewable(c, window))
            return;
        const xcb_window_t client = clientIn(c, window);
        if (client == XCB_WINDOW_NONE)
            return;
        // What can be seen of the frame lies within the window manager's top-level window; one that is not bigger
        // than a pixel yet (kwin maps its frame so, then sizes it) shows nothing.
        const QRect top = clientRect(c, screen, window);
        if (top.width() <= 1 && top.height() <= 1)
            return;
        const QRect frame = frameOf(c, screen, client) & top;
        const QRect client_ = clientRect(c, screen, client);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        std::printf("%lld %s %dx%d frame=%s inside=%d title=%s\n", static_cast<long long>(ms.count()),
                    type == XCB_MAP_NOTIFY ? "map" : "configure", client_.width(), client_.height(),
                    frameText(frame).constData(), workArea(c, screen).contains(frame) ? 1 : 0,
                    titleOf(c, client).constData());
    });
}

int printWorkArea(xcb_connection_t *c, const xcb_screen_t *screen)
{
    std::printf("%s\n", frameText(workArea(c, screen)).constData());
    return 0;
}

int setResources(xcb_connection_t *c, const xcb_screen_t *screen, QByteArray text)
{
    if (!text.endsWith('\n'))
        text.append('\n');
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, atom(c, "RESOURCE_MANAGER"), XCB_ATOM_STRING, 8,
                        uint32_t(text.size()), text.constData());
    roundTrip(c);
    return 0;
}

int maximiseAll(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    int asked = 0;
    for (const uint32_t window : cardinals(c, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) {
        if (!isViewable(c, window) || !takesDeleteWindow(c, window))
            continue;
        ++asked;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = state;
        event.data.data32[0] = 1; // add
        event.data.data32[1] = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[2] = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[3] = 2; // on the user's behalf
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    roundTrip(c);
    std::printf("%d\n", asked);
    return 0;
}

int showPanel(xcb_connection_t *c, const xcb_screen_t *screen, int height, int seconds)
{
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels, uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
    const uint32_t strut[12] = {0, 0, uint32_t(height), 0, 0, 0, 0, 0, 0, uint32_t(screen->width_in_pixels) - 1, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                        strut);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, strut);
    // Where it was put: a window manager would place it itself otherwise (openbox centres it).
    uint32_t hints[18] = {1 | 2 | 4 | 8, 0, 0, uint32_t(screen->width_in_pixels), uint32_t(height)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
    const char name[] = "panel";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1, name);
    xcb_map_window(c, window);
    xcb_flush(c);
    return watchRoot(c, screen, XCB_EVENT_MASK_NO_EVENT, seconds, [](const xcb_generic_event_t *) {});
}

int listClients(xcb_connection_t *c, const xcb_screen_t *screen)
{
    const QList<uint32_t> clients = cardinals(c, screen->root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    for (const uint32_t window : clients) {
        xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const QList<uint32_t> desktop = cardinals(c, window, atom(c, "_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
        // The images: width, height and their pixels, one after the other.
        const QList<uint32_t> icon = cardinals(c, window, atom(c, "_NET_WM_ICON"), XCB_ATOM_CARDINAL, 1 << 22);
        int icons = 0;
        for (qsizetype i = 0; i + 1 < icon.size(); i += 2 + qsizetype(icon[i]) * icon[i + 1])
            ++icons;
        const QPoint origin = originOf(c, screen, window);
        std::printf("%dx%d viewable=%d desktop=%s icons=%d at=%d,%d frame=%s", geometry ? int(geometry->width) : 0,
                    geometry ? int(geometry->height) : 0,
                    attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE ? 1 : 0,
                    desktop.isEmpty() ? "none" : QByteArray::number(desktop.first()).constData(), icons,
                    origin.x(), origin.y(), frameText(frameOf(c, screen, window)).constData());
        for (const uint32_t state : cardinals(c, window, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM)) {
            xcb_get_atom_name_reply_t *name = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, state), nullptr);
            if (name)
                std::printf(" %.*s", xcb_get_atom_name_name_length(name), xcb_get_atom_name_name(name));
            std::free(name);
        }
        std::printf(" title=%s\n", titleOf(c, window).constData());
        std::free(geometry);
        std::free(attributes);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray command = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const bool bare = command == "close" || command == "wm-close" || command == "count" || command == "active-pid"
        || command == "clients" || command == "workarea" || command == "maximise";
    const bool withArgument =
        command == "shot" || command == "maps" || command == "startup" || command == "frames" || command == "resources";
    const bool withTwo = command == "panel";
    if (!(withArgument && argc == 3) && !(bare && argc == 2) && !(withTwo && argc == 4)) {
        std::fprintf(stderr, "usage: xsession shot <file.png> | xsession close | xsession wm-close | xsession count"
                             " | xsession active-pid | xsession maps <seconds> | xsession startup <seconds>"
                             " | xsession clients | xsession frames <seconds> | xsession workarea"
                             " | xsession resources <text> | xsession maximise | xsession panel <height> <seconds>\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xsession: no X display\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const int result = command == "shot"         ? shot(c, screen, argv[2])
                       : command == "maps"       ? watchMaps(c, screen, std::atoi(argv[2]))
                       : command == "startup"    ? watchStartup(c, screen, std::atoi(argv[2]))
                       : command == "active-pid" ? activePid(c, screen)
                       : command == "clients"    ? listClients(c, screen)
                       : command == "wm-close"   ? wmCloseAll(c, screen)
                       : command == "frames"     ? watchFrames(c, screen, std::atoi(argv[2]))
                       : command == "workarea"   ? printWorkArea(c, screen)
                       : command == "resources"  ? setResources(c, screen, QByteArray(argv[2]))
                       : command == "maximise"   ? maximiseAll(c, screen)
                       : command == "panel"      ? showPanel(c, screen, std::atoi(argv[2]), std::atoi(argv[3]))
                                                 : closeAll(c, screen, command == "close");
    xcb_disconnect(c);
    return result;
}
