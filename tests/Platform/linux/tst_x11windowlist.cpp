/*
 * Runs X11WindowList against FakeX11Display, an X server held in memory, and checks what it reads
 * from the client list and window properties. It covers which windows are reported, with their
 * owner, on-screen flag and size, and how a resource string turns pixels into points. It also
 * covers how a window's owner process is settled when its machine name and the server's answer
 * disagree, which properties are read again on later looks, and what iconifying sends and watches.
 * Each test builds its own display, sets clients and properties, then makes the list over it and
 * calls it. The last test uses the real XcbDisplay where no server can be reached.
 */
#include "fakex11display.h"
#include "linux/x11windowlist.h"
#include "linux/xcbdisplay.h"

#include <QTest>

// The window list read from EWMH properties of an X server in memory: what counts as on screen, sizes in points,
// and the windows that are left out.
class TestX11WindowList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windows();
    void sizesInPoints_data();
    void sizesInPoints();
    void scaleFromResources_data();
    void scaleFromResources();
    void anotherHost_data();
    void anotherHost();
    void aWindowNamingAHostIsOwnedWhereItsPidIsTheServersClient_data();
    void aWindowNamingAHostIsOwnedWhereItsPidIsTheServersClient();
    void whatAClientSetIsReadOncePerWindowTheServerNamesItFor();
    void malformedClientListGivesNothing_data();
    void malformedClientListGivesNothing();
    void activeWindow();
    void iconifyNeverReachesTheProgramItself();
    void aWindowPutAwayIsWatchedUntilItComesBack_data();
    void aWindowPutAwayIsWatchedUntilItComesBack();
    void withoutADisplayThereIsNothing();
};

// Seven listed windows go in and five come out. 0x13 has no owner pid, 0x14's pid has format 8
// instead of 32, and 0x19 lost its state after being listed, so all three are left out. Unmapped
// 0x11 and hidden 0x12 stay, with their on-screen flag false.
void TestX11WindowList::windows()
{
    FakeX11Display display;
    display.addClient(0x10, 100);                     // plain, viewable
    display.addClient(0x11, 100, false);              // unmapped (iconified, or on another desktop)
    display.addClient(0x12, 200);                     // viewable but hidden
    // Hidden is one atom among others here; its presence alone marks the mapped window as off
    // screen.
    display.setWords(0x12, "_NET_WM_STATE", FakeX11Display::atomType,
                     {display.atom("_NET_WM_STATE_MAXIMIZED_VERT"), display.atom("_NET_WM_STATE_HIDDEN")});
    display.addClient(0x13, 0);                       // no owner: left out
    display.addClient(0x14, 300);
    display.setRaw(0x14, "_NET_WM_PID", X11Property{FakeX11Display::cardinalType, 8, "abcd"}); // wrong format
    display.addClient(0x15, 400);
    // A state without _NET_WM_STATE_HIDDEN keeps the window on screen, as the true for 0x15 below
    // shows.
    display.setWords(0x15, "_NET_WM_STATE", FakeX11Display::atomType, {display.atom("_NET_WM_STATE_ABOVE")});
    display.addClient(0x16, 500);
    // A zero width and height are reported as they are rather than dropping the window.
    display.setState(0x16, true, 0, 0);
    // 0x18 has a state but is not in the client list, so it never appears in the result.
    display.setState(0x18, true, 1, 1); // a stray state for a window that is not listed
    // A window that vanished between reading the list and asking for its state: left out.
    display.addClient(0x19, 700);
    display.removeState(0x19);
    X11WindowList list(&display);
    const auto windows = list.allWindows();

    // The expected entries follow the order the clients were added. A client added without a size
    // reads back as 800 by 600.
    const QList<WindowInfo> expected{{0x10, 100, true, 800, 600},  {0x11, 100, false, 800, 600},
                                     {0x12, 200, false, 800, 600}, {0x15, 400, true, 800, 600},
                                     {0x16, 500, true, 0, 0}};
    QCOMPARE(windows, expected);
}

// Points are pixels divided by the scale from Xft.dpi, rounded down. With 192 dpi the scale is 2,
// so 199 pixels give 99; with 144 dpi it is 1.5, so 300 give 200. Without resources the scale is
// 1.
void TestX11WindowList::sizesInPoints_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("points");
    QTest::newRow("no resources") << QByteArray() << 199 << 199;
    QTest::newRow("double scale, even") << QByteArray("Xft.dpi:\t192\n") << 200 << 100;
    QTest::newRow("double scale rounds down") << QByteArray("Xft.dpi:\t192\n") << 199 << 99;
    // Xft.dpi sits on the second line here, behind another resource.
    QTest::newRow("one and a half") << QByteArray("Xft.antialias:\t1\nXft.dpi:\t144\n") << 300 << 200;
}

void TestX11WindowList::sizesInPoints()
{
    QFETCH(QByteArray, resources);
    QFETCH(int, pixels);
    QFETCH(int, points);
    FakeX11Display display;
    display.addClient(0x10, 100, true, pixels, pixels);
    // An empty row sets no property at all, so the root window has no RESOURCE_MANAGER rather than
    // an empty one.
    if (!resources.isEmpty())
        display.setRaw(FakeX11Display::root, "RESOURCE_MANAGER", X11Property{FakeX11Display::stringType, 8, resources});
    const auto windows = X11WindowList(&display).allWindows();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first().width, points);
    QCOMPARE(windows.first().height, points);
}

// The scale is Xft.dpi over 96, so 192 gives 2. It stays 1 when the key is absent, its value is
// not a number, or the value is as small as 1. The key must match whole, so Xft.dpiX is not read.
// A tab or a space may follow the colon, and the last line needs no newline.
void TestX11WindowList::scaleFromResources_data()
{
    QTest::addColumn<QByteArray>("resources");
    QTest::addColumn<double>("scale");
    QTest::newRow("absent") << QByteArray("Xcursor.size:\t24\n") << 1.0;
    QTest::newRow("96 dpi") << QByteArray("Xft.dpi:\t96") << 1.0;
    QTest::newRow("192 dpi") << QByteArray("Xft.dpi: 192\n") << 2.0;
    QTest::newRow("not a number") << QByteArray("Xft.dpi:\tlarge\n") << 1.0;
    QTest::newRow("absurdly small") << QByteArray("Xft.dpi:\t1\n") << 1.0;
    QTest::newRow("a longer key is another key") << QByteArray("Xft.dpiX:\t192\n") << 1.0;
}

void TestX11WindowList::scaleFromResources()
{
    QFETCH(QByteArray, resources);
    QFETCH(double, scale);
    QCOMPARE(X11WindowList::scaleFromResources(resources), scale);
}

// A machine name is this host's when it matches ignoring case or after a trailing NUL. It also
// counts as this host's when one name is the other plus a domain, when it is localhost, or when it
// is empty. It is another host when the short names differ or both carry different domains. The
// desktop against desk row shows whole names are compared, not prefixes.
void TestX11WindowList::anotherHost_data()
{
    QTest::addColumn<QByteArray>("clientMachine");
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<bool>("another");
    QTest::newRow("this host") << QByteArray("desk") << "desk" << false;
    QTest::newRow("letter case aside") << QByteArray("DESK") << "desk" << false;
    QTest::newRow("ended by a NUL") << QByteArray("desk\0", 5) << "desk" << false;
    QTest::newRow("with a domain this host has not") << QByteArray("desk.home.arpa") << "desk" << false;
    QTest::newRow("without the domain this host has") << QByteArray("desk") << "desk.home.arpa" << false;
    QTest::newRow("localhost") << QByteArray("localhost") << "desk" << false;
    QTest::newRow("none said") << QByteArray() << "desk" << false;
    QTest::newRow("another name") << QByteArray("server") << "desk" << true;
    QTest::newRow("another domain") << QByteArray("desk.example.org") << "desk.home.arpa" << true;
    QTest::newRow("another host of a longer name") << QByteArray("desktop") << "desk" << true;
}

void TestX11WindowList::anotherHost()
{
    QFETCH(QByteArray, clientMachine);
    QFETCH(QString, hostName);
    QFETCH(bool, another);
    QCOMPARE(X11WindowList::isAnotherHost(clientMachine, hostName), another);
}

// By row: on this host's name the server's answer wins over _NET_WM_PID. Under another host's name
// the window is owned only when _NET_WM_PID exists and equals the server's answer. With no server
// answer, _NET_WM_PID counts only if the name is this host's, either the name read when the list
// was made or the name at the look.
void TestX11WindowList::aWindowNamingAHostIsOwnedWhereItsPidIsTheServersClient_data()
{
    QTest::addColumn<QByteArray>("machine"); // WM_CLIENT_MACHINE, empty: none
    QTest::addColumn<quint32>("netWmPid");   // 0: none
    QTest::addColumn<quint32>("clientPid");  // the X Resource extension's answer, 0: none
    QTest::addColumn<QString>("hostNow");    // the machine's name when the list looks; "desk" when it was made
    QTest::addColumn<qint64>("owner");       // 0: none

    QTest::newRow("this host, the server's client") << QByteArray("desk") << 100u << 100u << "desk" << qint64(100);
    QTest::newRow("this host, a _NET_WM_PID the server contradicts: the server's client")
        << QByteArray("desk") << 4242u << 100u << "desk" << qint64(100);
    QTest::newRow("another host's name, its _NET_WM_PID the server's client (a container, a name changed since)")
        << QByteArray("toolbox") << 100u << 100u << "desk" << qint64(100);
    QTest::newRow("another host's name, its _NET_WM_PID not the server's client (forwarded, carried by ssh)")
        << QByteArray("server.example.org") << 4242u << 100u << "desk" << qint64(0);
    QTest::newRow("another host's name, no _NET_WM_PID, the server's client") << QByteArray("server") << 0u << 100u
                                                                               << "desk" << qint64(0);
    QTest::newRow("another host's name, no server answer (a client over TCP)") << QByteArray("server") << 100u << 0u
                                                                                << "desk" << qint64(0);
    QTest::newRow("no server answer, this host") << QByteArray("desk") << 100u << 0u << "desk" << qint64(100);
    QTest::newRow("no server answer, renamed since: the name at the start is this host's")
        << QByteArray("desk") << 100u << 0u << "laptop" << qint64(100);
    QTest::newRow("no server answer, renamed since: the name now is this host's")
        << QByteArray("laptop") << 100u << 0u << "laptop" << qint64(100);
    QTest::newRow("no server answer, renamed since: a third name is another host's")
        << QByteArray("server") << 100u << 0u << "laptop" << qint64(0);
    QTest::newRow("renamed since: the name now, its _NET_WM_PID not the server's client: the server's client")
        << QByteArray("laptop") << 4242u << 100u << "laptop" << qint64(100);
    QTest::newRow("renamed since: a third name, its _NET_WM_PID not the server's client: none")
        << QByteArray("server") << 4242u << 100u << "laptop" << qint64(0);
}

// The host function reads host by reference, so the list reads "desk" while it is built and
// hostNow at each later look.
void TestX11WindowList::aWindowNamingAHostIsOwnedWhereItsPidIsTheServersClient()
{
    QFETCH(QByteArray, machine);
    QFETCH(quint32, netWmPid);
    QFETCH(quint32, clientPid);
    QFETCH(QString, hostNow);
    QFETCH(qint64, owner);

    FakeX11Display display;
    display.addAnonymousClient(0x10, clientPid);
    if (netWmPid)
        display.setWords(0x10, "_NET_WM_PID", FakeX11Display::cardinalType, {netWmPid});
    if (!machine.isEmpty())
        display.setRaw(0x10, "WM_CLIENT_MACHINE", X11Property{FakeX11Display::stringType, 8, machine});
    QString host = u"desk"_qs;
    X11WindowList list(&display, X11WindowList::Options{true, {}, {}, [&host] { return host; }});
    host = hostNow;
    const auto clients = list.clients();
    // A window the list leaves out reads as owner 0.
    QCOMPARE(clients.isEmpty() ? 0 : clients.first().pid, owner);
}

// A window owned through the server's answer on this host's name keeps its result:
// WM_CLIENT_MACHINE is read once and _NET_WM_PID never. A window the server has no answer for is
// read in full at every look. A foreign-named window whose pid matches is read once. The host name
// is asked once while the list is built and once at each of the three looks, giving 4.
void TestX11WindowList::whatAClientSetIsReadOncePerWindowTheServerNamesItFor()
{
    FakeX11Display display;
    display.addAnonymousClient(0x10, 100); // this host's, the server names its client
    display.setRaw(0x10, "WM_CLIENT_MACHINE", X11Property{FakeX11Display::stringType, 8, "desk"});
    display.addAnonymousClient(0x11, 0); // no answer from the server
    display.setWords(0x11, "_NET_WM_PID", FakeX11Display::cardinalType, {200});
    display.setRaw(0x11, "WM_CLIENT_MACHINE", X11Property{FakeX11Display::stringType, 8, "desk"});
    display.addAnonymousClient(0x12, 300); // another host's name, a local process (a container)
    display.setWords(0x12, "_NET_WM_PID", FakeX11Display::cardinalType, {300});
    display.setRaw(0x12, "WM_CLIENT_MACHINE", X11Property{FakeX11Display::stringType, 8, "toolbox"});
    int hostLooks = 0;
    X11WindowList list(&display, X11WindowList::Options{true, {}, {}, [&hostLooks] {
                                                            ++hostLooks;
                                                            return u"desk"_qs;
                                                        }});
    // The host name was asked once during construction, before any look.
    QCOMPARE(hostLooks, 1);
    const QList<X11WindowList::Client> expected{{0x10, 100}, {0x11, 200}, {0x12, 300}};
    for (int look = 0; look < 3; ++look)
        QCOMPARE(list.clients(), expected);
    QCOMPARE(display.reads(0x10, "WM_CLIENT_MACHINE"), 1);
    QCOMPARE(display.reads(0x10, "_NET_WM_PID"), 0);
    // With no server answer nothing is kept for 0x11, so each of the three looks reads both of its
    // properties.
    QCOMPARE(display.reads(0x11, "WM_CLIENT_MACHINE"), 3);
    QCOMPARE(display.reads(0x11, "_NET_WM_PID"), 3);
    QCOMPARE(display.reads(0x12, "WM_CLIENT_MACHINE"), 1);
    QCOMPARE(display.reads(0x12, "_NET_WM_PID"), 1);
    // The name now is asked for at a look that meets another host's name, and only then.
    QCOMPARE(hostLooks, 4);

    // What was kept goes with the window: another client's window under its id is read anew.
    display.destroy(0x12);
    display.addAnonymousClient(0x12, 400);
    display.setWords(0x12, "_NET_WM_PID", FakeX11Display::cardinalType, {4242});
    display.setRaw(0x12, "WM_CLIENT_MACHINE", X11Property{FakeX11Display::stringType, 8, "server"});
    // The new 0x12 names another host with pid 4242, which differs from the server's 400, so it
    // drops out.
    QCOMPARE(list.clients(), (QList<X11WindowList::Client>{{0x10, 100}, {0x11, 200}}));
    // One read from the first look at the old window and one from the new one: nothing kept for
    // the old window carried over to the reused id.
    QCOMPARE(display.reads(0x12, "WM_CLIENT_MACHINE"), 2);
    QCOMPARE(display.reads(0x12, "_NET_WM_PID"), 2);
}

// Each row breaks one rule of the client list: type window, format 32, a length that is a whole
// number of four-byte ids, at least one id. Any one break gives an empty result.
void TestX11WindowList::malformedClientListGivesNothing_data()
{
    QTest::addColumn<X11Property>("list");
    QTest::newRow("wrong type") << X11Property{FakeX11Display::cardinalType, 32, QByteArray(4, '\1')};
    QTest::newRow("wrong format") << X11Property{FakeX11Display::windowType, 8, QByteArray("abcd")};
    QTest::newRow("ragged length") << X11Property{FakeX11Display::windowType, 32, QByteArray(6, '\1')};
    QTest::newRow("empty") << X11Property{FakeX11Display::windowType, 32, QByteArray()};
}

void TestX11WindowList::malformedClientListGivesNothing()
{
    QFETCH(X11Property, list);
    FakeX11Display display;
    // Four bytes of 1 read as 0x01010101, this client's id. So a list read despite a wrong type,
    // wrong format or ragged length would find a real window.
    display.addClient(0x01010101, 100);
    display.setRaw(FakeX11Display::root, "_NET_CLIENT_LIST", list);
    QVERIFY(X11WindowList(&display).allWindows().isEmpty());
}

// A value comes only for an active window with an owner pid. An active window without a pid, and
// an active id of 0, both give nothing.
void TestX11WindowList::activeWindow()
{
    FakeX11Display display;
    display.addClient(0x10, 100);
    display.addClient(0x11, 0);
    X11WindowList list(&display);
    QVERIFY(!list.activeWindow().has_value());
    display.activate(0x10);
    QCOMPARE(list.activeWindow()->ownerPID, 100);
    display.activate(0x11);
    QVERIFY(!list.activeWindow().has_value());
    display.activate(0);
    QVERIFY(!list.activeWindow().has_value());
}

void TestX11WindowList::iconifyNeverReachesTheProgramItself()
{
    FakeX11Display display;
    display.addClient(0x10, 100);
    display.addClient(0x20, quint32(QCoreApplication::applicationPid()));
    X11WindowList list(&display);
    // Both pids are asked for, but the program's own window is skipped, leaving one message to
    // 0x10.
    list.iconifyWindowsOf({100, QCoreApplication::applicationPid()});
    QCOMPARE(display.messages().size(), 1);
    QCOMPARE(display.messages().first().window, 0x10u);
    // An empty set and a pid with no windows send nothing more.
    list.iconifyWindowsOf({});
    list.iconifyWindowsOf({555});
    QCOMPARE(display.messages().size(), 1);
}

// After iconifyWindowsOf, the window is watched. A return to normal WM_STATE, or the loss of
// _NET_WM_STATE_HIDDEN, tells pid 100 once, but only after the window was seen put away or already
// iconic. Then the watch ends, so a second return is not told. Withdrawn between the two still
// counts. Unrelated property changes do not count, and an id reused after destruction is not
// followed.
void TestX11WindowList::aWindowPutAwayIsWatchedUntilItComesBack_data()
{
    QTest::addColumn<bool>("iconicAlready");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("shownAgain");

    // Steps: the window manager sets WM_STATE ("iconic", "normal", "withdrawn"), _NET_WM_STATE gains or loses
    // _NET_WM_STATE_HIDDEN ("hidden", "unhidden"), the title changes ("title"), the window goes ("destroyed").
    const QStringList restored{u"iconic"_qs, u"normal"_qs};
    QTest::newRow("iconified, then restored (a taskbar, a pager, a plain map)") << false << restored << 1;
    QTest::newRow("restored twice: told once, it is no longer watched")
        << false << QStringList{u"iconic"_qs, u"normal"_qs, u"iconic"_qs, u"normal"_qs} << 1;
    QTest::newRow("hidden through _NET_WM_STATE, then shown")
        << false << QStringList{u"hidden"_qs, u"unhidden"_qs} << 1;
    QTest::newRow("a state change before the window manager hid it is not a return")
        << false << QStringList{u"unhidden"_qs, u"normal"_qs} << 0;
    QTest::newRow("and the return after it still counts")
        << false << QStringList{u"unhidden"_qs, u"iconic"_qs, u"normal"_qs} << 1;
    QTest::newRow("iconified already, then restored") << true << QStringList{u"normal"_qs} << 1;
    QTest::newRow("withdrawn by the app, then mapped again")
        << false << QStringList{u"iconic"_qs, u"withdrawn"_qs, u"normal"_qs} << 1;
    QTest::newRow("still hidden when other properties change")
        << false << QStringList{u"iconic"_qs, u"title"_qs, u"iconic"_qs} << 0;
    QTest::newRow("destroyed while put away: a new window under its id is not watched")
        << false << QStringList{u"iconic"_qs, u"destroyed"_qs, u"normal"_qs} << 0;
}

void TestX11WindowList::aWindowPutAwayIsWatchedUntilItComesBack()
{
    QFETCH(bool, iconicAlready);
    QFETCH(QStringList, steps);
    QFETCH(int, shownAgain);

    FakeX11Display display;
    display.addClient(0x10, 100);
    display.addClient(0x20, 200);
    // WM_STATE's first word is the ICCCM state: 3 iconic, 1 normal, 0 withdrawn.
    display.setWords(0x10, "WM_STATE", display.atom("WM_STATE"), {iconicAlready ? 3u : 1u, 0});
    X11WindowList list(&display);
    QList<qint64> told;
    list.setShownAgain([&told](qint64 pid) { told.append(pid); });
    list.iconifyWindowsOf({100});
    // Only the windows of the pids asked for are watched; 0x20 belongs to pid 200.
    QVERIFY(display.isWatched(0x10));
    QVERIFY(!display.isWatched(0x20));

    for (const QString &step : std::as_const(steps)) {
        if (step == u"iconic"_qs)
            display.setWmState(0x10, 3);
        else if (step == u"normal"_qs)
            display.setWmState(0x10, 1);
        else if (step == u"withdrawn"_qs)
            display.setWmState(0x10, 0);
        else if (step == u"title"_qs)
            display.changeProperty(0x10, "_NET_WM_NAME");
        else if (step == u"destroyed"_qs)
            display.destroy(0x10);
        // These rewrite _NET_WM_STATE and then report a change of that property.
        if (step == u"hidden"_qs || step == u"unhidden"_qs) {
            if (step == u"hidden"_qs)
                display.setWords(0x10, "_NET_WM_STATE", FakeX11Display::atomType,
                                 {display.atom("_NET_WM_STATE_HIDDEN")});
            else
                display.setWords(0x10, "_NET_WM_STATE", FakeX11Display::atomType, {});
            display.changeProperty(0x10, "_NET_WM_STATE");
        }
        if (step == u"destroyed"_qs) { // the server hands its id to someone else's new window
            display.addClient(0x10, 300);
            // The newcomer arrives iconic with its change reported. A later normal step would then
            // look like a return if the old watch had carried over.
            display.setWords(0x10, "WM_STATE", display.atom("WM_STATE"), {3, 0});
            display.changeProperty(0x10, "WM_STATE");
        }
    }
    // QList(n, 100) holds n copies of 100, one per return told.
    QCOMPARE(told, QList<qint64>(shownAgain, 100));
    if (shownAgain)
        QVERIFY(!display.isWatched(0x10));
}

// With no reachable server every query is empty or zero and iconifying does nothing. A null
// display also gives an empty window list.
void TestX11WindowList::withoutADisplayThereIsNothing()
{
    // The tests run without $DISPLAY.
    XcbDisplay xcb;
    QVERIFY(!xcb.isConnected());
    // Unconnected, an atom lookup gives 0.
    QCOMPARE(xcb.atom("_NET_CLIENT_LIST"), 0u);
    X11WindowList list(&xcb);
    QVERIFY(list.allWindows().isEmpty());
    QVERIFY(!list.activeWindow().has_value());
    list.iconifyWindowsOf({100});
    QCOMPARE(list.askToClose({100}), 0);
    QVERIFY(!list.hasTopLevelWindowsOf({100}));
    XcbDisplay named(":4711"); // no server there
    QVERIFY(!named.isConnected());
    QVERIFY(X11WindowList(nullptr).allWindows().isEmpty());
}

QTEST_GUILESS_MAIN(TestX11WindowList)
#include "tst_x11windowlist.moc"
