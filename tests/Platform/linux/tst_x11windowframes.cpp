#include "linux/x11windowframes.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

// The frames of the program's own windows against a real window manager: a private Xvfb with openbox, started before
// the application so that Qt's own connection is to it. The extents asked before the first map are those the
// window gets; maximised, the window says so, and each change is told.
class TestX11WindowFrames : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromNative_data();
    void fromNative();
    void askedBeforeTheMapAndToldAfter();
    void withoutAWindowManagerNothingIsAsked();
};

namespace {
QProcess *windowManager = nullptr;
}

void TestX11WindowFrames::fromNative_data()
{
    QTest::addColumn<QList<quint32>>("leftRightTopBottom");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QMargins>("expected");
    QTest::newRow("openbox at scale 1") << QList<quint32>{1, 1, 20, 5} << 1.0 << QMargins(1, 20, 1, 5);
    QTest::newRow("openbox at scale 2: halves rounded up") << QList<quint32>{1, 1, 20, 5} << 2.0
                                                           << QMargins(1, 10, 1, 3);
    QTest::newRow("xfwm4 at scale 2") << QList<quint32>{5, 5, 29, 5} << 2.0 << QMargins(3, 15, 3, 3);
    QTest::newRow("xfwm4 maximised at scale 2") << QList<quint32>{0, 0, 24, 0} << 2.0 << QMargins(0, 12, 0, 0);
    QTest::newRow("at scale 1.5") << QList<quint32>{3, 3, 31, 4} << 1.5 << QMargins(2, 21, 2, 3);
    QTest::newRow("too few items") << QList<quint32>{1, 1, 20} << 1.0 << QMargins();
}

void TestX11WindowFrames::fromNative()
{
    QFETCH(QList<quint32>, leftRightTopBottom);
    QFETCH(qreal, ratio);
    QFETCH(QMargins, expected);
    QCOMPARE(X11WindowFrames::fromNative(leftRightTopBottom, ratio), expected);
}

void TestX11WindowFrames::askedBeforeTheMapAndToldAfter()
{
    if (!windowManager)
        QSKIP("Xvfb and openbox are installed by scripts/setup");
    X11WindowFrames frames;
    QWindow window;
    window.resize(400, 300);
    const std::optional<QMargins> asked = frames.askExtents(window, std::chrono::milliseconds(2000));
    QVERIFY(asked);
    QVERIFY(asked->top() > 0); // openbox's title bar
    QVERIFY(!frames.frame(window) || frames.frame(window)->extents == *asked); // nothing else before the map
    frames.watch(window);
    QList<QWindow *> told;
    connect(&frames, &WindowFrames::frameChanged, this, [&told](QWindow *changed) { told.append(changed); });
    window.show();
    QTRY_VERIFY(frames.frame(window) && window.isExposed());
    QCOMPARE(frames.frame(window)->extents, *asked);
    QVERIFY(!frames.frame(window)->maximised);

    // Maximised by the window manager at a task bar's request.
    told.clear();
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const auto atom = [c](const char *name) {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom("_NET_WM_STATE");
    event.data.data32[0] = 1;
    event.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
    event.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    event.data.data32[3] = 2;
    xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    QTRY_VERIFY(!told.isEmpty() && frames.frame(window) && frames.frame(window)->maximised);
    QCOMPARE(told.last(), &window);
}

void TestX11WindowFrames::withoutAWindowManagerNothingIsAsked()
{
    if (!windowManager)
        QSKIP("Xvfb and openbox are installed by scripts/setup");
    windowManager->kill(); // our own child
    windowManager->waitForFinished(5000);
    X11WindowFrames frames;
    QWindow window;
    window.resize(400, 300);
    // The supporting check names a window that went with the manager: nothing answers.
    QVERIFY(!frames.askExtents(window, std::chrono::milliseconds(200)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!frames.frame(window));
}

// The X server and its window manager come first: the application connects to them.
int main(int argc, char *argv[])
{
    QProcess server;
    std::unique_ptr<QProcess> manager;
    if (!QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty() && !QStandardPaths::findExecutable(u"openbox"_qs).isEmpty()) {
        // The server picks a free display and writes its number to standard output.
        server.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-nolisten"_qs, u"tcp"_qs, u"-screen"_qs, u"0"_qs,
                                 u"1280x800x24"_qs});
        if (server.waitForStarted(5000) && server.waitForReadyRead(10000)) {
            const QByteArray display = ':' + server.readLine().trimmed();
            qputenv("DISPLAY", display);
            qputenv("QT_QPA_PLATFORM", "xcb");
            manager = std::make_unique<QProcess>();
            auto env = QProcessEnvironment::systemEnvironment();
            // Its theme comes with the package; the private home of the test has none.
            env.insert(u"XDG_DATA_DIRS"_qs, u"/usr/local/share:/usr/share"_qs);
            manager->setProcessEnvironment(env);
            manager->start(u"openbox"_qs, {u"--sm-disable"_qs});
            if (manager->waitForStarted(5000))
                windowManager = manager.get();
        }
    }
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        if (windowManager) {
            // openbox is up once it names itself on the root window.
            xcb_connection_t *c = app.nativeInterface<QNativeInterface::QX11Application>()->connection();
            const auto up = [c] {
                const char name[] = "_NET_SUPPORTING_WM_CHECK";
                xcb_intern_atom_reply_t *a =
                    xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
                const xcb_atom_t atom = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
                std::free(a);
                const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
                xcb_get_property_reply_t *p =
                    xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
                const bool named = p && p->type == XCB_ATOM_WINDOW;
                std::free(p);
                return named;
            };
            if (!QTest::qWaitFor(up, 10000))
                windowManager = nullptr;
            QTest::qWait(300); // it handles requests a moment after it names itself
        }
        TestX11WindowFrames test;
        result = QTest::qExec(&test, argc, argv);
    }
    for (QProcess *process : {manager.get(), &server}) {
        if (process && process->state() != QProcess::NotRunning) {
            process->kill(); // our own children
            process->waitForFinished(5000);
        }
    }
    return result;
}
#include "tst_x11windowframes.moc"
