#include "linux/linuxappinstances.h"
#include "linux/linuxworkspaceevents.h"
#include "linux/x11ownwindowicons.h"
#include "linux/x11windowlist.h"
#include "linux/xcbdisplay.h"
#include "fake/virtualclock.h"
#include "proctree.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

#include <xcb/xcb.h>

// The real X side against a real window manager: a private Xvfb with openbox, small apps that the test starts (each
// window's owner is the client the server names) and windows the test makes itself, read back through EWMH,
// iconified, activated, brought back and asked to close; the program's windows that Qt did not make given its icon.
class TestX11Openbox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void windowsIconifyAndActivation();
    void aWindowIdTheServerHandsOnGetsItsNewOwner();
    void closingGoesThroughTheWindowManager();
    void aWindowPutAwayIsToldOfWhenItComesBack();
    void theProgramsWindowsQtDidNotMakeGetItsIcon();

private:
    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_display;
    xcb_connection_t *m_client = nullptr;
    QTemporaryDir m_reports;

    quint32 makeWindow(quint32 pid, int width, int height);
    quint32 internAtom(const char *name);
    void stop(QProcess &process);
    // A small desktop app (no _NET_WM_PID unless asked for), started here, with its window's id once it reports one.
    struct App
    {
        std::unique_ptr<QProcess> process;
        quint32 window = 0;
        QString report;
    };
    App startApp(const QString &name, const QStringList &arguments = {});
    void sendToRoot(quint32 window, const char *type, const std::array<quint32, 5> &data);
};

void TestX11Openbox::initTestCase()
{
    if (QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty() || QStandardPaths::findExecutable(u"openbox"_qs).isEmpty())
        QSKIP("Xvfb and openbox are installed by scripts/setup");
    // The server picks a free display and writes its number to standard output.
    m_server.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-nolisten"_qs, u"tcp"_qs, u"-screen"_qs, u"0"_qs,
                               u"1280x800x24"_qs});
    QVERIFY(m_server.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
    m_display = ':' + m_server.readLine().trimmed();
    QVERIFY(m_display.size() > 1);

    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_qs, QString::fromLatin1(m_display));
    // Its theme comes with the package; the private home of the test has none.
    env.insert(u"XDG_DATA_DIRS"_qs, u"/usr/local/share:/usr/share"_qs);
    m_windowManager.setProcessEnvironment(env);
    m_windowManager.start(u"openbox"_qs, {u"--sm-disable"_qs});
    QVERIFY(m_windowManager.waitForStarted(5000));

    m_client = xcb_connect(m_display.constData(), nullptr);
    QVERIFY(!xcb_connection_has_error(m_client));
    // The window manager names itself on the root window before it handles requests, and drops what comes in
    // between; it is up once it manages a window.
    XcbDisplay probe(m_display);
    QVERIFY(probe.isConnected());
    X11WindowList list(&probe);
    bool managed = false;
    for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
        const quint32 window = makeWindow(1, 10, 10);
        managed = QTest::qWaitFor([&] { return !list.allWindows().isEmpty(); }, 500);
        xcb_destroy_window(m_client, window);
        xcb_flush(m_client);
    }
    QVERIFY(managed);
    QTRY_VERIFY_WITH_TIMEOUT(list.allWindows().isEmpty(), 5000);
}

void TestX11Openbox::stop(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill(); // our own child
        process.waitForFinished(5000);
    }
}

void TestX11Openbox::cleanupTestCase()
{
    if (m_client)
        xcb_disconnect(m_client);
    stop(m_windowManager);
    stop(m_server);
}

TestX11Openbox::App TestX11Openbox::startApp(const QString &name, const QStringList &arguments)
{
    App app;
    app.report = m_reports.filePath(name);
    app.process = std::make_unique<QProcess>();
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_qs, QString::fromLatin1(m_display));
    app.process->setProcessEnvironment(env);
    app.process->start(QStringLiteral(TARNWICK_XDESKTOPAPP), QStringList{u"--report"_qs, app.report} + arguments);
    if (!app.process->waitForStarted(5000))
        return app;
    std::ignore = QTest::qWaitFor([&] {
        QFile file(app.report);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("window "))
                app.window = line.split(' ').value(1).toUInt();
        }
        return app.window != 0;
    }, 5000);
    return app;
}

void TestX11Openbox::sendToRoot(quint32 window, const char *type, const std::array<quint32, 5> &data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = internAtom(type);
    for (int i = 0; i < 5; ++i)
        event.data.data32[i] = data[size_t(i)];
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_client)).data;
    xcb_send_event(m_client, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(m_client);
}

quint32 TestX11Openbox::internAtom(const char *name)
{
    auto *reply = xcb_intern_atom_reply(m_client, xcb_intern_atom(m_client, 0, uint16_t(strlen(name)), name), nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    free(reply);
    return atom;
}

quint32 TestX11Openbox::makeWindow(quint32 pid, int width, int height)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_client)).data;
    const xcb_window_t window = xcb_generate_id(m_client);
    xcb_create_window(m_client, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, uint16_t(width), uint16_t(height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, window, internAtom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    xcb_map_window(m_client, window);
    xcb_flush(m_client);
    return window;
}

void TestX11Openbox::windowsIconifyAndActivation()
{
    // Two apps of their own: a window's owner is the client that made it, whatever its _NET_WM_PID says.
    App gimpApp = startApp(u"gimp"_qs, {u"--pid"_qs});
    App calcApp = startApp(u"calc"_qs);
    QVERIFY(gimpApp.window && calcApp.window);
    const qint64 gimpPid = gimpApp.process->processId(), calcPid = calcApp.process->processId();
    QTemporaryDir dir;
    ProcTree tree(dir.path());
    tree.add(process(1, 0, u"/sbin/init"_qs));
    tree.add(process(gimpPid, 1, u"/usr/bin/gimp-2.10"_qs));
    tree.add(process(calcPid, 1, u"/usr/bin/gnome-calculator"_qs));
    const DesktopEntryLookup entries({{u"gimp"_qs, u"GIMP"_qs, u"/usr/bin/gimp-2.10"_qs, {}},
                                     {u"calc"_qs, u"计算器"_qs, u"/usr/bin/gnome-calculator"_qs, {}}},
                                    [](const QString &p) { return std::optional<QString>(p); });

    XcbDisplay display(m_display);
    X11WindowList list(&display);
    VirtualClock clock;
    LinuxAppInstances instances(entries, tree.root(), 99999);
    LinuxWorkspaceEvents events(instances, clock, &display);
    QStringList activated;
    connect(&events, &WorkspaceEvents::didActivate, this, [&](const RunningApp &a) { activated.append(a.bundleID); });

    const quint32 big = gimpApp.window;
    const quint32 small = calcApp.window;
    auto find = [&](quint32 window) -> std::optional<WindowInfo> {
        for (const auto &w : list.allWindows()) {
            if (w.windowID == window)
                return w;
        }
        return std::nullopt;
    };
    QTRY_VERIFY_WITH_TIMEOUT(find(big) && find(big)->onscreen && find(small) && find(small)->onscreen, 10000);
    QCOMPARE(find(big)->ownerPID, gimpPid);
    QCOMPARE(find(small)->ownerPID, calcPid);
    QCOMPARE(find(big)->width, 320);
    QCOMPARE(find(big)->height, 200);

    // Ask the window manager to bring each to the front, as a pager would.
    auto activate = [&](quint32 window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = internAtom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2; // from a pager
        event.data.data32[1] = XCB_CURRENT_TIME;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_client)).data;
        xcb_send_event(m_client, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_client);
    };
    // The window manager gave the focus to one of them as it came; the other one first.
    const auto active = list.activeWindow();
    const bool calcFirst = !active || active->windowID != small;
    activate(calcFirst ? small : big);
    QTRY_VERIFY_WITH_TIMEOUT(activated.contains(calcFirst ? u"calc"_qs : u"gimp"_qs), 10000);
    activate(calcFirst ? big : small);
    QTRY_COMPARE_WITH_TIMEOUT(activated.last(), calcFirst ? u"gimp"_qs : u"calc"_qs, 10000);
    activate(calcFirst ? small : big);
    QTRY_COMPARE_WITH_TIMEOUT(activated.last(), calcFirst ? u"calc"_qs : u"gimp"_qs, 10000);

    list.iconifyWindowsOf({gimpPid});
    QTRY_VERIFY_WITH_TIMEOUT(find(big) && !find(big)->onscreen, 10000);
    QVERIFY(find(small)->onscreen);
    for (App *app : {&gimpApp, &calcApp}) {
        app->process->kill();
        QVERIFY(app->process->waitForFinished(5000));
    }
}

void TestX11Openbox::aWindowIdTheServerHandsOnGetsItsNewOwner()
{
    XcbDisplay display(m_display);
    X11WindowList list(&display);
    auto ownerOf = [&](quint32 window) -> qint64 {
        for (const auto &c : list.clients()) {
            if (c.window == window)
                return c.pid;
        }
        return 0;
    };
    // The first names another host, as an app in a container does, and its own process in _NET_WM_PID.
    App first = startApp(u"first"_qs, {u"--pid"_qs, u"--client-machine"_qs, u"elsewhere.example.org"_qs});
    QVERIFY(first.window);
    QTRY_COMPARE_WITH_TIMEOUT(ownerOf(first.window), first.process->processId(), 10000);
    // Answered once per window, not at each look; so is what its client set on it.
    const quint64 asked = display.resourceQueries();
    const quint64 read = display.keptPropertyReads();
    QCOMPARE(ownerOf(first.window), first.process->processId());
    QCOMPARE(display.resourceQueries(), asked);
    QCOMPARE(display.keptPropertyReads(), read);

    // It ends and another app starts, with nobody looking at the list in between: the server hands the new client
    // the ids of the one that went.
    first.process->kill();
    QVERIFY(first.process->waitForFinished(5000));
    App second = startApp(u"second"_qs);
    QVERIFY(second.window);
    QCOMPARE(second.window, first.window);
    // Of this host, without _NET_WM_PID: what the first window said went with it.
    QTRY_COMPARE_WITH_TIMEOUT(ownerOf(second.window), second.process->processId(), 10000);
    QVERIFY(display.keptPropertyReads() > read);
    second.process->kill();
    QVERIFY(second.process->waitForFinished(5000));
}

void TestX11Openbox::closingGoesThroughTheWindowManager()
{
    XcbDisplay display(m_display);
    X11WindowList list(&display);
    App asks = startApp(u"asks"_qs, {u"--on-close"_qs, u"exit"_qs});
    App mute = startApp(u"mute"_qs, {u"--no-delete"_qs});
    QVERIFY(asks.window && mute.window);
    const qint64 asksPid = asks.process->processId(), mutePid = mute.process->processId();
    QTRY_VERIFY_WITH_TIMEOUT(list.hasTopLevelWindowsOf({asksPid}) && list.hasTopLevelWindowsOf({mutePid}), 10000);

    // A window that takes no WM_DELETE_WINDOW is not asked: the window manager would cut its client off.
    QCOMPARE(list.askToClose({mutePid}), 0);
    QCOMPARE(list.askToClose({asksPid}), 1);
    // The window manager hands the request on, and the app ends as a close button would end it.
    QVERIFY(asks.process->waitForFinished(10000));
    QFile report(asks.report);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(report.readAll().contains("close"));
    QTRY_VERIFY_WITH_TIMEOUT(!list.hasTopLevelWindowsOf({asksPid}), 10000);
    QVERIFY(list.hasTopLevelWindowsOf({mutePid}));
    mute.process->kill();
    QVERIFY(mute.process->waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!list.hasTopLevelWindowsOf({mutePid}), 10000);
}

void TestX11Openbox::aWindowPutAwayIsToldOfWhenItComesBack()
{
    XcbDisplay display(m_display);
    X11WindowList list(&display);
    QList<qint64> shownAgain;
    list.setShownAgain([&](qint64 pid) { shownAgain.append(pid); });
    // A clock: its window takes no focus, so bringing it back does not make it the active window.
    App clock = startApp(u"clock"_qs, {u"--no-focus"_qs});
    QVERIFY(clock.window);
    const qint64 pid = clock.process->processId();
    QTRY_VERIFY_WITH_TIMEOUT(list.hasWindowsOf({pid}), 10000);
    auto onScreen = [&] {
        for (const auto &w : list.allWindows()) {
            if (w.windowID == clock.window)
                return w.onscreen;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(), 10000);

    // The list hears of the hide through the event loop; a person brings a window back well after it went, so the
    // loop runs in between (the query that saw it hidden may have read the hide's event without handling it).
    auto putAwayAndSettle = [&] {
        list.iconifyWindowsOf({pid});
        QTRY_VERIFY_WITH_TIMEOUT(!onScreen(), 10000);
        QTest::qWait(50);
    };
    putAwayAndSettle();
    QVERIFY(shownAgain.isEmpty());
    sendToRoot(clock.window, "_NET_ACTIVE_WINDOW", {2, XCB_CURRENT_TIME, 0, 0, 0}); // a taskbar
    QTRY_COMPARE_WITH_TIMEOUT(shownAgain, QList<qint64>{pid}, 10000);

    putAwayAndSettle();
    xcb_map_window(m_client, clock.window); // a pager's plain map
    xcb_flush(m_client);
    QTRY_COMPARE_WITH_TIMEOUT(shownAgain, (QList<qint64>{pid, pid}), 10000);
    // Not watched any more once back: a window the user keeps is not told of again.
    QTest::qWait(200);
    QCOMPARE(shownAgain.size(), 2);
    clock.process->kill();
    QVERIFY(clock.process->waitForFinished(5000));
}

// A window of the program that Qt did not make (as GTK's file dialog) gets the program's icon once the window manager
// lists it, in place of the default one openbox puts on a window that comes without; a window Qt made and another
// process's window are left as they are.
void TestX11Openbox::theProgramsWindowsQtDidNotMakeGetItsIcon()
{
    constexpr quint32 ownPid = 424501;
    XcbDisplay display(m_display);
    const QList<quint32> icon{2, 1, 0xff112233, 0x80ff0000};
    const quint32 iconAtom = internAtom("_NET_WM_ICON");
    const QList<quint32> qtsIcon{1, 1, 0xff00ff00};
    const quint32 madeByQt = makeWindow(ownPid, 200, 100);
    xcb_change_property(m_client, XCB_PROP_MODE_REPLACE, madeByQt, iconAtom, XCB_ATOM_CARDINAL, 32,
                        uint32_t(qtsIcon.size()), qtsIcon.constData());
    X11OwnWindowIcons icons(
        display, ownPid, [&](quint32 window) { return window == madeByQt; }, [&] { return icon; });
    const quint32 foreign = makeWindow(ownPid, 200, 100);
    const quint32 another = makeWindow(424502, 200, 100);
    xcb_flush(m_client);
    const auto iconOf = [&](quint32 window) {
        return display.properties({window}, iconAtom).value(0).value_or(X11Property()).words(XCB_ATOM_CARDINAL);
    };
    const auto listed = [&](quint32 window) {
        return display.properties({display.rootWindow()}, internAtom("_NET_CLIENT_LIST"))
            .value(0)
            .value_or(X11Property())
            .words(XCB_ATOM_WINDOW)
            .value_or(QList<quint32>())
            .contains(window);
    };
    QTRY_COMPARE_WITH_TIMEOUT(iconOf(foreign), std::optional(icon), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(listed(another), 10000);
    QTest::qWait(200);
    QCOMPARE(iconOf(madeByQt), std::optional(qtsIcon));
    QVERIFY(iconOf(another) != std::optional(icon));
    // Shown again after a while away (a dialog hidden and opened again), it gets the program's icon again.
    xcb_unmap_window(m_client, foreign);
    xcb_flush(m_client);
    QTRY_VERIFY_WITH_TIMEOUT(!listed(foreign), 10000);
    xcb_delete_property(m_client, foreign, iconAtom);
    xcb_map_window(m_client, foreign);
    xcb_flush(m_client);
    QTRY_VERIFY_WITH_TIMEOUT(listed(foreign), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(iconOf(foreign), std::optional(icon), 10000);
    for (const quint32 window : {madeByQt, foreign, another})
        xcb_destroy_window(m_client, window);
    xcb_flush(m_client);
}

QTEST_GUILESS_MAIN(TestX11Openbox)
#include "tst_x11openbox.moc"
