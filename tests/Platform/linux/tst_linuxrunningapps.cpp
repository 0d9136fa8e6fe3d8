#include "appidentity.h"
#include "fake/virtualclock.h"
#include "fakex11display.h"
#include "linux/linuxappinstances.h"
#include "linux/linuxrunningapps.h"
#include "linux/processsignaller.h"
#include "linux/x11windowlist.h"
#include "proctree.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QString editor = QStringLiteral("/usr/bin/gedit");
const QString other = QStringLiteral("/usr/bin/gimp-2.10");
constexpr qint64 mainPid = 700, helperPid = 701, otherPid = 710;
constexpr quint32 mainWindow = 0x100, helperWindow = 0x101, questionWindow = 0x102, otherWindow = 0x200,
                  ownWindow = 0x900;
constexpr quint32 ownUserTime = 4242;

QString editorScope()
{
    return userScope(u"app-gnome-org.gnome.gedit-7.scope"_qs);
}

class RecordingSignaller : public ProcessSignaller
{
public:
    void sendSignal(qint64 pid, const QString &, int signal) override
    {
        sent.append(signal == SIGTERM ? u"SIGTERM %1"_qs.arg(pid) : u"signal %1 %2"_qs.arg(signal).arg(pid));
    }
    QStringList sent;
};

// Where the app's windows are: under an EWMH window manager (one that offers _NET_CLOSE_WINDOW, or one that does
// not), on a server without one, in a Wayland session (the X server sees a part only), or nowhere (no display).
enum class Desktop { manager, managerWithoutClose, noManager, wayland, noDisplay };
// The instance's windows: both of its processes have one that takes WM_DELETE_WINDOW, none takes it, or it has none.
enum class Windows { takeDelete, withoutDelete, none };
// What the app does within the grace.
enum class Answer { nothing, ends, windowsGo, asksToSave };

} // namespace

Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(Windows)
Q_DECLARE_METATYPE(Answer)

// How a quit reaches a running instance: asked to close as a close button would, where its windows can be reached and
// take the request, with SIGTERM for one that runs on without a window after the grace; SIGTERM at once elsewhere.
// Fixture /proc trees, an X server in memory and the virtual clock.
class TestLinuxRunningApps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void quitPath_data();
    void quitPath();
    void anInstanceAskedToCloseIsLeftAloneUntilItsGraceEnds();
    void closeRequestsNeverReachTheProgramOrOthers();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProcTree> m_tree;

    [[nodiscard]] std::unique_ptr<LinuxAppInstances> instances() const;
};

void TestLinuxRunningApps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tree = std::make_unique<ProcTree>(m_dir->path() + u"/proc"_qs);
    m_tree->add(process(1, 0, u"/usr/lib/systemd/systemd"_qs, u"/init.scope"_qs));
    m_tree->add(process(mainPid, 1, editor, editorScope()));
    m_tree->add(process(helperPid, mainPid, u"/usr/libexec/gedit-helper"_qs, editorScope()));
    m_tree->add(process(otherPid, 1, other));
}

void TestLinuxRunningApps::cleanup()
{
    m_tree.reset();
    m_dir.reset();
}

std::unique_ptr<LinuxAppInstances> TestLinuxRunningApps::instances() const
{
    return std::make_unique<LinuxAppInstances>(
        DesktopEntryLookup({{u"org.gnome.gedit"_qs, u"文本编辑器"_qs, editor, u"/usr/share/applications/org.gnome.gedit.desktop"_qs},
                            {u"gimp"_qs, u"GIMP"_qs, other, u"/usr/share/applications/gimp.desktop"_qs}},
                           [](const QString &p) { return std::optional<QString>(p); }),
        m_tree->root(), 99999);
}

// What reached the app, in order: "close <window>" (the window manager asked, as from a close button),
// "delete <window>" (WM_DELETE_WINDOW straight to the client) and the signals.
static QStringList reached(FakeX11Display &display, qsizetype fromMessage, const RecordingSignaller &signaller,
                           qsizetype fromSignal)
{
    QStringList out;
    for (qsizetype i = fromMessage; i < display.messages().size(); ++i) {
        const auto &m = display.messages()[i];
        const QString window = u"0x"_qs + QString::number(m.window, 16);
        if (!m.toClient && m.type == display.atom("_NET_CLOSE_WINDOW")) {
            // The time of the user's last input in the program's own window, from a "pager" (source 2).
            out.append(m.data == std::array<quint32, 5>{ownUserTime, 2, 0, 0, 0} ? u"close "_qs + window
                                                                                : u"close with odd data "_qs + window);
        } else if (m.toClient && m.type == display.atom("WM_PROTOCOLS")) {
            out.append(m.data == std::array<quint32, 5>{display.atom("WM_DELETE_WINDOW"), ownUserTime, 0, 0, 0}
                           ? u"delete "_qs + window
                           : u"delete with odd data "_qs + window);
        } else {
            out.append(u"message %1 to %2"_qs.arg(m.type).arg(window));
        }
    }
    out.append(signaller.sent.mid(fromSignal));
    return out;
}

void TestLinuxRunningApps::quitPath_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<Windows>("windows");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("atOnce");
    QTest::addColumn<QStringList>("afterGrace");

    const QStringList askedThroughManager{u"close 0x100"_qs, u"close 0x101"_qs};
    const QStringList askedStraight{u"delete 0x100"_qs, u"delete 0x101"_qs};
    const QStringList terminated{u"SIGTERM 700"_qs};
    const QStringList nothing;

    QTest::newRow("windows under a window manager: each asked through it, then left to the user")
        << Desktop::manager << Windows::takeDelete << Answer::nothing << askedThroughManager << nothing;
    QTest::newRow("no window manager: each window asked straight")
        << Desktop::noManager << Windows::takeDelete << Answer::nothing << askedStraight << nothing;
    QTest::newRow("a window manager that does not offer closing: asked straight")
        << Desktop::managerWithoutClose << Windows::takeDelete << Answer::nothing << askedStraight << nothing;
    QTest::newRow("ends within the grace: nothing more")
        << Desktop::manager << Windows::takeDelete << Answer::ends << askedThroughManager << nothing;
    QTest::newRow("asks to save and stays: nothing more")
        << Desktop::manager << Windows::takeDelete << Answer::asksToSave << askedThroughManager << nothing;
    QTest::newRow("runs on without a window (a tray): SIGTERM after the grace")
        << Desktop::manager << Windows::takeDelete << Answer::windowsGo << askedThroughManager << terminated;
    QTest::newRow("no window manager, windows unmapped, still running: SIGTERM after the grace")
        << Desktop::noManager << Windows::takeDelete << Answer::windowsGo << askedStraight << terminated;
    QTest::newRow("windowless: SIGTERM at once")
        << Desktop::manager << Windows::none << Answer::nothing << terminated << nothing;
    QTest::newRow("windowless, no window manager: SIGTERM at once")
        << Desktop::noManager << Windows::none << Answer::nothing << terminated << nothing;
    QTest::newRow("windows that do not take WM_DELETE_WINDOW: SIGTERM at once")
        << Desktop::manager << Windows::withoutDelete << Answer::nothing << terminated << nothing;
    QTest::newRow("no window manager, windows that do not take WM_DELETE_WINDOW: SIGTERM at once")
        << Desktop::noManager << Windows::withoutDelete << Answer::nothing << terminated << nothing;
    QTest::newRow("Wayland: SIGTERM at once")
        << Desktop::wayland << Windows::takeDelete << Answer::nothing << terminated << nothing;
    QTest::newRow("no display: SIGTERM at once")
        << Desktop::noDisplay << Windows::takeDelete << Answer::nothing << terminated << nothing;
}

void TestLinuxRunningApps::quitPath()
{
    QFETCH(Desktop, desktop);
    QFETCH(Windows, windows);
    QFETCH(Answer, answer);
    QFETCH(QStringList, atOnce);
    QFETCH(QStringList, afterGrace);

    const bool managed = desktop == Desktop::manager || desktop == Desktop::managerWithoutClose;
    FakeX11Display display(desktop != Desktop::noDisplay);
    if (desktop == Desktop::manager)
        display.runWindowManager();
    else if (desktop == Desktop::managerWithoutClose)
        display.runWindowManager({"_NET_WM_STATE"});
    auto addWindow = [&](quint32 window, qint64 pid) {
        if (managed)
            display.addClient(window, quint32(pid));
        else
            display.addTopLevel(window, quint32(pid));
        display.setProtocols(window, {"WM_TAKE_FOCUS", "WM_DELETE_WINDOW"});
    };
    // The program's own window, with the time of the user's last input in it; another app's window.
    addWindow(ownWindow, AppIdentity::processID());
    display.setWords(ownWindow, "_NET_WM_USER_TIME", FakeX11Display::cardinalType, {ownUserTime});
    addWindow(otherWindow, otherPid);
    if (windows != Windows::none) {
        addWindow(mainWindow, mainPid);
        addWindow(helperWindow, helperPid);
        if (windows == Windows::withoutDelete) {
            display.setProtocols(mainWindow, {"WM_TAKE_FOCUS"});
            display.removeProperty(helperWindow, "WM_PROTOCOLS");
        }
    }
    if (!managed) {
        // A menu and an unmapped helper are no top-level windows to ask.
        display.addTopLevel(0x300, quint32(mainPid), true, true);
        display.addTopLevel(0x301, quint32(mainPid), false);
        display.setProtocols(0x300, {"WM_DELETE_WINDOW"});
        display.setProtocols(0x301, {"WM_DELETE_WINDOW"});
    }

    X11WindowList list(&display, X11WindowList::Options{desktop != Desktop::wayland, {}});
    RecordingSignaller signaller;
    VirtualClock clock;
    auto apps = instances();
    LinuxRunningApps running(*apps, signaller, &list, &clock);
    const RunningApp app = running.runningApps(u"org.gnome.gedit"_qs).value(0);
    QCOMPARE(app.pid, mainPid);

    running.terminate(app);
    QCOMPARE(reached(display, 0, signaller, 0), atOnce);
    const qsizetype messages = display.messages().size();
    const qsizetype signals = signaller.sent.size();

    switch (answer) {
    case Answer::nothing:
        break;
    case Answer::ends:
        m_tree->remove(helperPid);
        m_tree->remove(mainPid);
        (void)apps->refresh();
        break;
    case Answer::windowsGo:
    case Answer::asksToSave:
        for (const quint32 w : {mainWindow, helperWindow}) {
            if (managed)
                display.destroy(w); // withdrawn: the window manager lets it go
            else
                display.setState(w, false, 800, 600);
        }
        if (answer == Answer::asksToSave)
            addWindow(questionWindow, mainPid);
        break;
    }
    clock.advanceBy(LinuxRunningApps::closeGrace - std::chrono::milliseconds(1));
    QCOMPARE(reached(display, messages, signaller, signals), QStringList());
    clock.advanceBy(std::chrono::milliseconds(1));
    QCOMPARE(reached(display, messages, signaller, signals), afterGrace);
    clock.advanceBy(std::chrono::minutes(1));
    QCOMPARE(reached(display, messages, signaller, signals), afterGrace);
}

void TestLinuxRunningApps::anInstanceAskedToCloseIsLeftAloneUntilItsGraceEnds()
{
    FakeX11Display display;
    display.runWindowManager();
    display.addClient(mainWindow, quint32(mainPid));
    display.setProtocols(mainWindow, {"WM_DELETE_WINDOW"});
    display.addClient(otherWindow, quint32(otherPid));
    display.setProtocols(otherWindow, {"WM_DELETE_WINDOW"});
    X11WindowList list(&display);
    RecordingSignaller signaller;
    VirtualClock clock;
    auto apps = instances();
    LinuxRunningApps running(*apps, signaller, &list, &clock);
    const RunningApp app = running.runningApps(u"org.gnome.gedit"_qs).value(0);
    const RunningApp bystander = running.runningApps(u"gimp"_qs).value(0);
    QVERIFY(!running.isClosing(app));

    running.terminate(app);
    QCOMPARE(display.messages().size(), 1);
    QVERIFY(running.isClosing(app));
    QVERIFY(!running.isClosing(bystander));
    // A second quit stacks no second question, and hiding would hide the question it may ask.
    running.terminate(app);
    running.hide(app);
    QCOMPARE(display.messages().size(), 1);
    QVERIFY(signaller.sent.isEmpty());
    // Another app is hidden as ever.
    running.hide(bystander);
    QCOMPARE(display.messages().size(), 2);
    QCOMPARE(display.messages().last().window, otherWindow);

    // It stayed with its window: from now on it is hidden again, and a new quit asks again.
    clock.advanceBy(LinuxRunningApps::closeGrace);
    QVERIFY(!running.isClosing(app));
    QVERIFY(signaller.sent.isEmpty());
    running.hide(app);
    QCOMPARE(display.messages().size(), 3);
    QCOMPARE(display.messages().last().type, display.atom("WM_CHANGE_STATE"));
    running.terminate(app);
    QCOMPARE(display.messages().size(), 4);
    QCOMPARE(display.messages().last().type, display.atom("_NET_CLOSE_WINDOW"));
}

void TestLinuxRunningApps::closeRequestsNeverReachTheProgramOrOthers()
{
    // The program's own process in the list it is handed, and its window among the app's: never asked.
    FakeX11Display display;
    display.addTopLevel(ownWindow, quint32(AppIdentity::processID()));
    display.addTopLevel(mainWindow, quint32(mainPid));
    display.addTopLevel(otherWindow, quint32(otherPid));
    for (const quint32 w : {ownWindow, mainWindow, otherWindow})
        display.setProtocols(w, {"WM_DELETE_WINDOW"});
    X11WindowList list(&display);
    QCOMPARE(list.askToClose({AppIdentity::processID(), mainPid}), 1);
    QCOMPARE(display.messages().size(), 1);
    QCOMPARE(display.messages().first().window, mainWindow);
    QCOMPARE(list.askToClose({AppIdentity::processID()}), 0);
    QCOMPARE(list.askToClose({}), 0);
    QCOMPARE(display.messages().size(), 1);
    QVERIFY(list.hasTopLevelWindowsOf({mainPid}));
    QVERIFY(!list.hasTopLevelWindowsOf({12345}));

    // A window manager that ended leaves its check window's id on the root, but not the window: no manager runs.
    display.setWords(FakeX11Display::root, "_NET_SUPPORTING_WM_CHECK", FakeX11Display::windowType, {0x5000});
    QCOMPARE(list.askToClose({mainPid}), 1);
    QVERIFY(display.messages().last().toClient);
}

QTEST_GUILESS_MAIN(TestLinuxRunningApps)
#include "tst_linuxrunningapps.moc"
