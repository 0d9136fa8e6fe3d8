/*
 * Tests how removeMessage formats the remove line, including its quoting and escaping. On xcb it
 * also checks that adopt sets _NET_STARTUP_ID on the window and that complete broadcasts the
 * remove message to the root window. A second xcb connection watches the root window, collects the
 * client messages sent to it and joins them back into text. On other platforms adopt and complete
 * are only called, to show that they run.
 */
#include "linux/x11startupnotification.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

// Another start's launch handed over: the window takes its id, and its end goes to the root window as the Startup
// Notification protocol says, in pieces of twenty bytes. The X11 rows run where the test runs on a virtual X server.
class TestX11StartupNotification : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void removeMessage_data();
    void removeMessage();
    void launchEndsOnTheRootWindow_data();
    void launchEndsOnTheRootWindow();
};

namespace {

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

} // namespace

void TestX11StartupNotification::removeMessage_data()
{
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("message");
    // An id with no blanks or quotes goes in as it is. A blank forces quotes around the id, and
    // inside the quotes each quote and backslash gets a backslash in front of it.
    QTest::newRow("a plain id") << QByteArray("xfce4-panel-1234-host-tarnwick_TIME5678")
                                << QByteArray("remove: ID=xfce4-panel-1234-host-tarnwick_TIME5678");
    QTest::newRow("a blank quotes it") << QByteArray("a b_TIME1") << QByteArray("remove: ID=\"a b_TIME1\"");
    QTest::newRow("quotes and backslashes are escaped")
        << QByteArray("a\"b\\c") << QByteArray("remove: ID=\"a\\\"b\\\\c\"");
}

void TestX11StartupNotification::removeMessage()
{
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, message);
    QCOMPARE(X11StartupNotification::removeMessage(id), message);
}

void TestX11StartupNotification::launchEndsOnTheRootWindow_data()
{
    QTest::addColumn<QByteArray>("id");
    // Each piece carries 20 bytes and the text ends with a zero byte. "remove: ID=" is 11 bytes,
    // so "t_TIME1" needs 19 bytes and fits in one piece. The 28-byte id in the last row gives 39
    // bytes plus the zero, exactly 40, which is two full pieces with the zero in the final byte.
    QTest::newRow("one piece") << QByteArray("t_TIME1");
    QTest::newRow("several pieces") << QByteArray("gnome-shell-1620-host-tarnwick-3_TIME123456789");
    QTest::newRow("a message of exactly two pieces") << QByteArray("abcdefghijklmnopqrstuvwxyz12");
}

void TestX11StartupNotification::launchEndsOnTheRootWindow()
{
    QFETCH(QByteArray, id);
    QWindow window;
    if (QGuiApplication::platformName() != u"xcb"_qs) {
        X11StartupNotification::adopt(window, id); // nothing to do and nothing breaks
        X11StartupNotification::complete(window, id);
        return;
    }
    // A listener of the test's own, as a desktop's launch feedback listens.
    xcb_connection_t *listener = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(listener));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(listener)).data->root;
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(listener, root, XCB_CW_EVENT_MASK, mask);
    // This round trip makes sure the server has applied the event mask before the window sends
    // anything, so no piece is missed.
    std::free(xcb_get_input_focus_reply(listener, xcb_get_input_focus(listener), nullptr));
    const xcb_atom_t begin = atom(listener, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(listener, "_NET_STARTUP_INFO");

    window.resize(200, 100);
    X11StartupNotification::adopt(window, id);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    X11StartupNotification::complete(window, id);

    // The window carries the id.
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    // Reads the property as UTF8_STRING, up to 256 32-bit units, and compares it byte for byte
    // with the id.
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window.winId()), atom(c, "_NET_STARTUP_ID"), atom(c, "UTF8_STRING"), 0,
                            256),
        nullptr);
    QVERIFY(property);
    QCOMPARE(QByteArray(static_cast<const char *>(xcb_get_property_value(property)),
                        xcb_get_property_value_length(property)),
             id);
    std::free(property);

    // The pieces, first of the beginning type, put together up to the closing zero.
    QByteArray message;
    bool ended = false;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 while (xcb_generic_event_t *event = xcb_poll_for_event(listener)) {
                                     // The high bit marks an event delivered through SendEvent, as
                                     // these messages are, so it is masked off before the type
                                     // check.
                                     if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                                         const auto *m = reinterpret_cast<xcb_client_message_event_t *>(event);
                                         // A _NET_STARTUP_INFO_BEGIN piece counts only as the
                                         // first piece, and a _NET_STARTUP_INFO piece only as a
                                         // continuation, so pieces arriving out of that order are
                                         // ignored.
                                         if ((m->type == begin && message.isEmpty()) || (m->type == more && !message.isEmpty())) {
                                             // Copying stops at the first zero byte, and ended
                                             // stays set across events, so any later piece adds
                                             // nothing.
                                             for (int i = 0; i < 20 && !ended; ++i) {
                                                 if (m->data.data8[i] == 0)
                                                     ended = true;
                                                 else
                                                     message.append(char(m->data.data8[i]));
                                             }
                                         }
                                     }
                                     std::free(event);
                                 }
                                 return ended;
                             }()),
                             5000);
    // The plain unquoted form holds here because none of these ids contains a blank or a quote.
    QCOMPARE(message, "remove: ID=" + id);
    xcb_disconnect(listener);
}

QTEST_MAIN(TestX11StartupNotification)
#include "tst_x11startupnotification.moc"
