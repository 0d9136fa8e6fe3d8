#include "linux/x11composewarmup.h"

#include "linux/qtx11.h"

#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The keyboard mapping, asked for when the warm-up is set up and read at the activation: by then the answer has
// long arrived, so the read does not wait for a server still busy with the window's first frames. An answer never
// read is discarded with the warm-up.
class PendingMapping
{
public:
    explicit PendingMapping(xcb_connection_t *c)
        : m_connection(c)
        , m_cookie(xcb_get_keyboard_mapping(c, xcb_get_setup(c)->min_keycode,
                                            uint8_t(xcb_get_setup(c)->max_keycode - xcb_get_setup(c)->min_keycode + 1)))
    {
        xcb_flush(c);
    }
    ~PendingMapping()
    {
        if (m_pending)
            xcb_discard_reply(m_connection, m_cookie.sequence);
    }
    PendingMapping(const PendingMapping &) = delete;
    PendingMapping &operator=(const PendingMapping &) = delete;

    [[nodiscard]] bool isPending() const { return m_pending; }

    // A key code of the keyboard's range that has no symbol at any level; 0 when every one has one.
    xcb_keycode_t keyWithoutSymbol()
    {
        m_pending = false;
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> mapping(
            xcb_get_keyboard_mapping_reply(m_connection, m_cookie, nullptr), &std::free);
        if (!mapping || mapping->keysyms_per_keycode == 0)
            return 0;
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
        const int per = mapping->keysyms_per_keycode;
        for (int key = 0; key < count; ++key) {
            bool none = true;
            for (int level = 0; level < per && none; ++level)
                none = symbols[key * per + level] == 0;
            if (none)
                return xcb_keycode_t(first + key);
        }
        return 0;
    }

private:
    xcb_connection_t *m_connection;
    xcb_get_keyboard_mapping_cookie_t m_cookie;
    bool m_pending = true;
};

void sendKey(xcb_connection_t *c, xcb_window_t window, xcb_keycode_t key, bool press)
{
    xcb_key_press_event_t event = {};
    event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = key;
    event.time = XCB_CURRENT_TIME;
    event.root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    event.event = window;
    event.child = XCB_WINDOW_NONE;
    event.same_screen = 1;
    xcb_send_event(c, 0, window, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

void X11ComposeWarmUp::warmUp(QWindow &window)
{
    xcb_connection_t *c = QtX11::connection();
    if (!c)
        return;
    const QPointer<QWindow> target(&window);
    auto mapping = std::make_shared<PendingMapping>(c);
    auto once = std::make_shared<QMetaObject::Connection>();
    const auto sendAtActivation = [target, mapping, once] {
        if (!target || !target->isActive() || !mapping->isPending())
            return;
        QObject::disconnect(*once);
        xcb_connection_t *c = QtX11::connection();
        const xcb_keycode_t key = c ? mapping->keyWithoutSymbol() : 0;
        if (key == 0)
            return;
        const auto id = xcb_window_t(target->winId());
        sendKey(c, id, key, true);
        sendKey(c, id, key, false);
        xcb_flush(c);
    };
    // The window may be active already: it was shown before its content was made.
    if (window.isActive())
        sendAtActivation();
    else
        *once = QObject::connect(&window, &QWindow::activeChanged, &window, sendAtActivation);
}
