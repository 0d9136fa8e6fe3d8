// A small X client that answers the window manager's close request as desktop apps do, for the program's end-to-end
// checks of quits, hides and restores; a real process that the checks start themselves:
//   xdesktopapp [--pid] [--no-window] [--no-delete] [--no-focus] [--on-close exit|ask|withdraw|quit-again]
//               [--decline-after <ms>] [--client-machine <host>] [--report <file>]
//   xdesktopapp activate <window>    asks the window manager to bring the window forward, as a taskbar does
//   xdesktopapp map <window>         maps the window, as a pager's plain map does
// It maps one top-level window (WM_CLASS: its own file name, capitalised for the class; _NET_WM_PID only with
// --pid; WM_PROTOCOLS with WM_DELETE_WINDOW unless --no-delete; WM_HINTS that refuse the focus with --no-focus;
// WM_CLIENT_MACHINE only with --client-machine, the host name given, as Xlib's clients set it), or
// none with --no-window, and runs until it is closed or signalled. On WM_DELETE_WINDOW it exits with status 0
// ("exit"), maps a second window that asks whether to save and stays ("ask", as an editor holding unsaved work), or
// unmaps its window and runs on ("withdraw", as an app that closes to a tray), or says in its own window that its
// work is unsaved and quits without saving at a second request ("quit-again", as xedit does). With --decline-after
// the save question goes that many ms after it mapped, as when the user answers "cancel", and the app stays. With
// --report it appends one line per
// event, each with the wall-clock time in milliseconds since 1970: "window <id>" (at the start), "mapped", "close"
// (the close request came), "question" (the save question is mapped), "withdrawn", "iconic" and "normal" (its
// window's WM_STATE as read when the change is handled; changes in quick succession may read alike),
// "state-change <server time>" (each change of its window's WM_STATE, with the server's time of it), "shown" and
// "unmapped" (its window mapped again and unmapped), "question-iconic", "question-normal" and "question-unmapped",
// "signal <n>" (it was signalled and ends by it), "declined" (its question went, the app stays), "unsaved" (a first
// request of "quit-again"), "lost" (a second one: it quits without saving) and "exit".

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

int reportFd = -1;

long long nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// Async-signal-safe: formats by hand and writes once.
void report(const char *what, long long value = -1)
{
    if (reportFd < 0)
        return;
    char line[128];
    size_t n = 0;
    for (const char *p = what; *p && n < 80; ++p)
        line[n++] = *p;
    auto number = [&](long long v) {
        char digits[24];
        int k = 0;
        do {
            digits[k++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0 && k < 24);
        line[n++] = ' ';
        while (k > 0)
            line[n++] = digits[--k];
    };
    if (value >= 0)
        number(value);
    number(nowMs());
    line[n++] = '\n';
    (void)!::write(reportFd, line, n);
}

void onTerm(int signal)
{
    report("signal", signal);
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

int pager(const char *command, xcb_window_t window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!std::strcmp(command, "map")) {
        xcb_map_window(c, window);
    } else {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom(c, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2; // from a taskbar or pager
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
    }
    // A round trip, so that the request is handled before this client goes.
    xcb_get_input_focus_reply_t *sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(sync);
    xcb_disconnect(c);
    return 0;
}

struct Options
{
    bool setPid = false, window = true, deleteProtocol = true, focus = true;
    std::string onClose = "exit";
    long declineAfterMs = -1;
    const char *clientMachine = nullptr;
};

xcb_window_t makeWindow(xcb_connection_t *c, const xcb_screen_t *screen, const Options &o, const std::string &name,
                        const char *title, int x, int y, int width, int height)
{
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(x), int16_t(y), uint16_t(width),
                      uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    std::string className = name;
    if (!className.empty())
        className[0] = char(std::toupper(static_cast<unsigned char>(className[0])));
    const std::string wmClass = name + '\0' + className + '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, uint32_t(wmClass.size()),
                        wmClass.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(title)), title);
    if (o.setPid) {
        const uint32_t pid = uint32_t(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    }
    if (o.clientMachine) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                            uint32_t(std::strlen(o.clientMachine)), o.clientMachine);
    }
    if (o.deleteProtocol) {
        const xcb_atom_t protocols[] = {atom(c, "WM_DELETE_WINDOW")};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, protocols);
    }
    if (!o.focus) {
        const uint32_t hints[9] = {1 /* InputHint */, 0 /* input: none */, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    }
    return w;
}

uint32_t wmStateOf(xcb_connection_t *c, xcb_window_t w, xcb_atom_t wmState)
{
    xcb_get_property_reply_t *state = xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmState, wmState, 0, 2),
                                                             nullptr);
    uint32_t value = 0;
    if (state && xcb_get_property_value_length(state) >= 4)
        value = *static_cast<const uint32_t *>(xcb_get_property_value(state));
    std::free(state);
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 3 && (!std::strcmp(argv[1], "activate") || !std::strcmp(argv[1], "map")))
        return pager(argv[1], xcb_window_t(std::strtoul(argv[2], nullptr, 0)));

    Options o;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pid"))
            o.setPid = true;
        else if (!std::strcmp(argv[i], "--no-window"))
            o.window = false;
        else if (!std::strcmp(argv[i], "--no-delete"))
            o.deleteProtocol = false;
        else if (!std::strcmp(argv[i], "--no-focus"))
            o.focus = false;
        else if (!std::strcmp(argv[i], "--on-close") && i + 1 < argc)
            o.onClose = argv[++i];
        else if (!std::strcmp(argv[i], "--decline-after") && i + 1 < argc)
            o.declineAfterMs = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--client-machine") && i + 1 < argc)
            o.clientMachine = argv[++i];
        else if (!std::strcmp(argv[i], "--report") && i + 1 < argc)
            reportFd = ::open(argv[++i], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    std::signal(SIGTERM, onTerm);
    std::signal(SIGINT, onTerm);
    std::signal(SIGHUP, onTerm);
    if (!o.window) {
        for (;;)
            ::pause();
    }

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const char *slash = std::strrchr(argv[0], '/');
    const std::string name = slash ? slash + 1 : argv[0];
    const xcb_window_t main = makeWindow(c, screen, o, name, "desktop app", 100, 100, 320, 200);
    report("window", main);
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    xcb_map_window(c, main);
    xcb_flush(c);

    xcb_window_t question = XCB_WINDOW_NONE;
    bool mapped = false;
    uint32_t mainState = 0, questionState = 0;
    long long declineAt = -1; // when the question goes, as the user's "cancel"
    int requests = 0;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        const long long wait = declineAt < 0 ? -1 : std::max(0LL, declineAt - nowMs());
        if (::poll(&fd, 1, int(wait)) < 0 && errno != EINTR)
            return 1;
        if (declineAt >= 0 && nowMs() >= declineAt) {
            declineAt = -1;
            xcb_destroy_window(c, question);
            question = XCB_WINDOW_NONE;
            xcb_flush(c);
            report("declined");
        }
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY) {
                const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
                if (w == main && !mapped) {
                    mapped = true;
                    report("mapped");
                } else if (w == main) {
                    report("shown");
                } else if (w == question) {
                    report("question");
                    if (o.declineAfterMs >= 0)
                        declineAt = nowMs() + o.declineAfterMs;
                }
            } else if (type == XCB_UNMAP_NOTIFY) {
                const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
                if (w == question)
                    report("question-unmapped");
                else if (w == main)
                    report("unmapped");
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (notify->atom == wmState && notify->window == main)
                    report("state-change", notify->time);
                if (notify->atom == wmState && (notify->window == main || notify->window == question)) {
                    const uint32_t state = wmStateOf(c, notify->window, wmState);
                    uint32_t &last = notify->window == main ? mainState : questionState;
                    if (state != last && (state == 1 || state == 3)) {
                        const bool isMain = notify->window == main;
                        report(state == 3 ? (isMain ? "iconic" : "question-iconic")
                                          : (isMain ? "normal" : "question-normal"));
                    }
                    last = state;
                }
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (message->type == protocols && message->data.data32[0] == deleteWindow && message->window == main) {
                    report("close");
                    ++requests;
                    if (o.onClose == "quit-again") {
                        if (requests == 1) {
                            report("unsaved");
                        } else {
                            report("lost");
                            report("exit");
                            xcb_disconnect(c);
                            return 0;
                        }
                    } else if (o.onClose == "exit") {
                        report("exit");
                        xcb_disconnect(c);
                        return 0;
                    }
                    if (o.onClose == "withdraw") {
                        xcb_unmap_window(c, main);
                        // ICCCM: a synthetic UnmapNotify tells the window manager to withdraw the window.
                        xcb_unmap_notify_event_t unmap{};
                        unmap.response_type = XCB_UNMAP_NOTIFY;
                        unmap.event = screen->root;
                        unmap.window = main;
                        xcb_send_event(c, 0, screen->root,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                                       reinterpret_cast<const char *>(&unmap));
                        report("withdrawn");
                    } else if (o.onClose == "ask" && question == XCB_WINDOW_NONE) {
                        question = makeWindow(c, screen, o, name, "save changes?", 160, 160, 240, 100);
                        xcb_change_property(c, XCB_PROP_MODE_REPLACE, question, XCB_ATOM_WM_TRANSIENT_FOR,
                                            XCB_ATOM_WINDOW, 32, 1, &main);
                        xcb_map_window(c, question);
                    }
                    xcb_flush(c);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
}
