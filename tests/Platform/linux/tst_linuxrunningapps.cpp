/*
 * Tests how LinuxRunningApps quits an app instance: it asks the instance's windows to close,
 * through the window manager or straight to the client, or it sends SIGTERM, and it decides later
 * whether the instance ended, stayed or runs on windowless. Each test builds a fresh /proc tree in
 * a temporary folder (init), a FakeX11Display, a VirtualClock and a RecordingSignaller. These are
 * composed as LinuxAppInstances → X11WindowList → LinuxRunningApps. After terminate(), the test
 * advances the clock and reads what reached the display and the signaller from recorded offsets.
 * Other tests cover the asked-once memory, kept in files keyed by a boot id, and X11WindowList on
 * its own.
 */
#include "appidentity.h"
#include "fake/virtualclock.h"
#include "fakex11display.h"
#include "linux/linuxappinstances.h"
#include "linux/linuxrunningapps.h"
#include "linux/processsignaller.h"
#include "linux/x11windowlist.h"
#include "proctree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

#include <sys/stat.h>

namespace {

// Executable paths that the desktop entries in instances() name, so runningApps() can match the
// fixture processes to an app id.
const QString editor = QStringLiteral("/usr/bin/gedit");
const QString other = QStringLiteral("/usr/bin/gimp-2.10");
// init puts mainPid and helperPid (a child of mainPid) in the same scope; otherPid runs under pid
// 1 with no scope given.
constexpr qint64 mainPid = 700, helperPid = 701, otherPid = 710;
// reached() prints window ids as "0x" plus lowercase hex, so 0x100 prints as "close 0x100", the
// string that quitPath_data expects.
constexpr quint32 mainWindow = 0x100, helperWindow = 0x101, questionWindow = 0x102, otherWindow = 0x200,
                  ownWindow = 0x900;
// Set as _NET_WM_USER_TIME on the program's own window; reached() expects this exact value in
// every close request, and any other value prints as "odd data".
constexpr quint32 ownUserTime = 4242;

// Both editor processes get this scope in init and in the pid-reuse row.
QString editorScope()
{
    return userScope(u"app-gnome-org.gnome.gedit-7.scope"_qs);
}

// Records signals instead of sending them, so tests can compare what would have been sent; the
// second argument is ignored.
class RecordingSignaller : public ProcessSignaller
{
public:
    void sendSignal(qint64 pid, const QString &, int signal) override
    {
        // SIGTERM prints as "SIGTERM <pid>", for example "SIGTERM 700"; any other signal prints in
        // a different form, so a wrong signal cannot match an expected list.
        sent.append(signal == SIGTERM ? u"SIGTERM %1"_qs.arg(pid) : u"signal %1 %2"_qs.arg(signal).arg(pid));
    }
    // Appended in call order; tests take its size before an action and read only what came after
    // it.
    QStringList sent;
};

// Where the app's windows are: under an EWMH window manager (one that offers _NET_CLOSE_WINDOW, or one that does
// not), on a server without one, in a Wayland session (the X server sees a part only), or nowhere (no display).
enum class Desktop { manager, managerWithoutClose, noManager, wayland, noDisplay };
// The instance's windows: both of its processes have one that takes WM_DELETE_WINDOW, none takes it, or it has none.
enum class Windows { takeDelete, withoutDelete, none };
// What the app does within the grace.
enum class Answer { nothing, ends, windowsGo, asksToSave };

// What an app that asks to save does after the request, step by step (see howTheAnswerEnds).
enum class Step {
    question,      // maps its "save?" box
    questionGoes,  // the box goes (the user answered it)
    chooser,       // maps a file chooser ("save as")
    chooserGoes,   // the chooser goes
    windowsGo,     // its own windows go (it saved and closes them)
    ends,          // its processes end
    wait100,       // 100 ms pass
    waitSettle,    // the question's settle passes
    waitGrace,     // the rest of the grace passes
};
using Steps = QList<Step>;

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the enums; Step is declared so that
// Steps, a QList<Step>, can be a column.
Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(Windows)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(Step)

// How a quit reaches a running instance: asked to close as a close button would, where its windows can be reached and
// take the request, with SIGTERM for one that runs on without a window after the grace; SIGTERM at once elsewhere.
// Fixture /proc trees, an X server in memory and the virtual clock.
class TestLinuxRunningApps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every row of every test, so each row starts with its own temporary folder and an
    // untouched process tree.
    void init();
    // Resets the tree before the folder it lives in.
    void cleanup();
    void quitPath_data();
    void quitPath();
    void howTheAnswerEnds_data();
    void howTheAnswerEnds();
    void anInstanceIsAskedOnceWhileItRuns_data();
    void anInstanceIsAskedOnceWhileItRuns();
    void theAskedMemoryIsTheProgramsOwnFile_data();
    void theAskedMemoryIsTheProgramsOwnFile();
    void anInstanceAnsweringIsLeftAlone();
    void closeRequestsNeverReachTheProgramOrOthers();

private:
    // Deleting the QTemporaryDir removes the folder with the proc tree and both memory places
    // inside it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProcTree> m_tree;

    // Builds a new LinuxAppInstances on each call; tests call it again, after resetting
    // LinuxRunningApps, to act as a new start of the program.
    [[nodiscard]] std::unique_ptr<LinuxAppInstances> instances() const;
    // The memory's places: the runtime folder first, then the data folder.
    [[nodiscard]] QString path(const QString &relative) const { return m_dir->path() + u'/' + relative; }
    // The order matters: index 0 is the runtime place and index 1 the data place, and
    // theAskedMemoryIsTheProgramsOwnFile reads them by index.
    [[nodiscard]] QStringList askedFiles() const
    {
        return {path(u"runtime/tarnwick-asked.json"_qs), path(u"data/tarnwick-asked.json"_qs)};
    }
};

void TestLinuxRunningApps::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tree = std::make_unique<ProcTree>(m_dir->path() + u"/proc"_qs);
    // Both memory folders exist by default; theAskedMemoryIsTheProgramsOwnFile replaces them with
    // files in some rows.
    QVERIFY(QDir().mkpath(path(u"runtime"_qs)) && QDir().mkpath(path(u"data"_qs)));
    // The tree: pid 1 under /init.scope, 700 (main) under 1, 701 (helper) under 700, and 710 (the
    // other app) under 1.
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
    // Two desktop entries, each with an id, a name, an executable and a .desktop path; the lambda
    // resolves every path to itself, so the executable paths are matched exactly as written.
    return std::make_unique<LinuxAppInstances>(
        DesktopEntryLookup({{u"org.gnome.gedit"_qs, u"文本编辑器"_qs, editor, u"/usr/share/applications/org.gnome.gedit.desktop"_qs},
                            {u"gimp"_qs, u"GIMP"_qs, other, u"/usr/share/applications/gimp.desktop"_qs}},
                           [](const QString &p) { return std::optional<QString>(p); }),
        m_tree->root(), 99999);
}

// Windows under an EWMH window manager, each of its owner, each taking WM_DELETE_WINDOW.
static void addManagedWindows(FakeX11Display &display, const QList<std::pair<quint32, qint64>> &windows)
{
    // The window manager runs before the clients are added, so each window is added as a managed
    // client.
    display.runWindowManager();
    for (const auto &[window, pid] : windows) {
        display.addClient(window, quint32(pid));
        display.setProtocols(window, {"WM_DELETE_WINDOW"});
    }
}

// What reached the app, in order: "close <window>" (the window manager asked, as from a close button),
// "delete <window>" (WM_DELETE_WINDOW straight to the client) and the signals.
static QStringList reached(FakeX11Display &display, qsizetype fromMessage, const RecordingSignaller &signaller,
                           qsizetype fromSignal)
{
    // Reads messages from index fromMessage and signals from index fromSignal, so one call reports
    // only what followed a given point.
    QStringList out;
    for (qsizetype i = fromMessage; i < display.messages().size(); ++i) {
        const auto &m = display.messages()[i];
        const QString window = u"0x"_qs + QString::number(m.window, 16);
        // A close request through the manager is a message to the root, not to a client, whose
        // data must be exactly {ownUserTime, 2, 0, 0, 0}.
        if (!m.toClient && m.type == display.atom("_NET_CLOSE_WINDOW")) {
            // The time of the user's last input in the program's own window, from a "pager" (source 2).
            out.append(m.data == std::array<quint32, 5>{ownUserTime, 2, 0, 0, 0} ? u"close "_qs + window
                                                                                : u"close with odd data "_qs + window);
        } else if (m.toClient && m.type == display.atom("WM_PROTOCOLS")) {
            // A request straight to the client is WM_PROTOCOLS whose data carries the
            // WM_DELETE_WINDOW atom first and the user time second.
            out.append(m.data == std::array<quint32, 5>{display.atom("WM_DELETE_WINDOW"), ownUserTime, 0, 0, 0}
                           ? u"delete "_qs + window
                           : u"delete with odd data "_qs + window);
        } else {
            // Any other message is listed by its atom number, so an unexpected message breaks the
            // comparison instead of passing unseen.
            out.append(u"message %1 to %2"_qs.arg(m.type).arg(window));
        }
    }
    // Signals follow all messages, so a list reads, for example, "close 0x100", "close 0x101",
    // then "SIGTERM 700".
    out.append(signaller.sent.mid(fromSignal));
    return out;
}

// atOnce is what terminate() itself sends; afterGrace is what arrives once closeGrace has passed
// since then.
void TestLinuxRunningApps::quitPath_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::addColumn<Windows>("windows");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("atOnce");
    QTest::addColumn<QStringList>("afterGrace");

    // Only the app's two windows appear: ownWindow and otherWindow never receive a request in any
    // row.
    const QStringList askedThroughManager{u"close 0x100"_qs, u"close 0x101"_qs};
    const QStringList askedStraight{u"delete 0x100"_qs, u"delete 0x101"_qs};
    // Only the main process, 700, is signalled, never the helper, 701.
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

    // Both manager variants add windows as managed clients; noManager, wayland and noDisplay add
    // bare top-level windows.
    const bool managed = desktop == Desktop::manager || desktop == Desktop::managerWithoutClose;
    // Desktop::noDisplay passes false to the display's constructor; every other case passes true.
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
        // Every window takes WM_DELETE_WINDOW by default; the withoutDelete case below overrides
        // this for the app's two windows.
        display.setProtocols(window, {"WM_TAKE_FOCUS", "WM_DELETE_WINDOW"});
    };
    // The program's own window, with the time of the user's last input in it; another app's window.
    addWindow(ownWindow, AppIdentity::processID());
    // The program's own window carries the user time that close requests must send.
    display.setWords(ownWindow, "_NET_WM_USER_TIME", FakeX11Display::cardinalType, {ownUserTime});
    addWindow(otherWindow, otherPid);
    if (windows != Windows::none) {
        addWindow(mainWindow, mainPid);
        addWindow(helperWindow, helperPid);
        // Two ways of not taking the request: protocols that lack WM_DELETE_WINDOW, or no
        // WM_PROTOCOLS property at all; both rows expect SIGTERM at once.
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

    // The first option is false only for Wayland, and that row expects SIGTERM at once even though
    // the windows take the request.
    X11WindowList list(&display, X11WindowList::Options{desktop != Desktop::wayland, {}});
    RecordingSignaller signaller;
    VirtualClock clock;
    auto apps = instances();
    LinuxRunningApps running(*apps, signaller, &list, &clock);
    // value(0) returns a default RunningApp when no instance is found, which the pid check then
    // rejects.
    const RunningApp app = running.runningApps(u"org.gnome.gedit"_qs).value(0);
    QCOMPARE(app.pid, mainPid);

    running.terminate(app);
    QCOMPARE(reached(display, 0, signaller, 0), atOnce);
    // Offsets for what comes after terminate(), so the later checks ignore the first requests.
    const qsizetype messages = display.messages().size();
    const qsizetype signals = signaller.sent.size();

    switch (answer) {
    case Answer::nothing:
        break;
    case Answer::ends:
        // The helper is removed before its parent; refresh() makes LinuxAppInstances see the
        // processes gone, and its result is not needed.
        m_tree->remove(helperPid);
        m_tree->remove(mainPid);
        (void)apps->refresh();
        break;
    case Answer::windowsGo:
    case Answer::asksToSave:
        // A managed window is destroyed; a bare top-level window is only set unmapped, so it stays
        // on the server without counting as a window to ask.
        for (const quint32 w : {mainWindow, helperWindow}) {
            if (managed)
                display.destroy(w); // withdrawn: the window manager lets it go
            else
                display.setState(w, false, 800, 600);
        }
        // The question is a new window of the main process, so the app still has a window when the
        // grace ends and is not signalled.
        if (answer == Answer::asksToSave)
            addWindow(questionWindow, mainPid);
        break;
    }
    // One millisecond short of the grace nothing arrives; the next millisecond brings afterGrace,
    // for example "SIGTERM 700" in the tray row.
    clock.advanceBy(LinuxRunningApps::closeGrace - std::chrono::milliseconds(1));
    QCOMPARE(reached(display, messages, signaller, signals), QStringList());
    clock.advanceBy(std::chrono::milliseconds(1));
    QCOMPARE(reached(display, messages, signaller, signals), afterGrace);
    // A minute later the list is unchanged, so nothing is repeated after the grace.
    clock.advanceBy(std::chrono::minutes(1));
    QCOMPARE(reached(display, messages, signaller, signals), afterGrace);
}

void TestLinuxRunningApps::howTheAnswerEnds_data()
{
    QTest::addColumn<bool>("windowManager");
    QTest::addColumn<Steps>("steps");
    // What the instance was told as, after each step: "" (still answering), "declined", "unanswered", "ended",
    // "SIGTERM" (it ran on without a window).
    QTest::addColumn<QStringList>("told");

    using enum Step;
    QTest::newRow("the user declines: told 500 ms after the question goes")
        << true << Steps{question, wait100, questionGoes, wait100, waitSettle}
        << QStringList{u""_qs, u""_qs, u""_qs, u""_qs, u"declined"_qs};
    // The chooser is mapped within the settle time after the question goes, so the answer keeps
    // running until the chooser goes and the settle passes again.
    QTest::newRow("a file chooser follows the question at once: still answering, declined when it goes")
        << true << Steps{question, questionGoes, wait100, chooser, waitSettle, chooserGoes, waitSettle}
        << QStringList{u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u"declined"_qs};
    QTest::newRow("the question is still up when the grace ends: told it went unanswered")
        << true << Steps{question, waitGrace} << QStringList{u""_qs, u"unanswered"_qs};
    QTest::newRow("no question, its window kept (a refusal, or a question in its own window): unanswered")
        << true << Steps{waitGrace} << QStringList{u"unanswered"_qs};
    // Once the processes are gone, "ended" takes precedence for every later step, and no callback
    // or signal is reported.
    QTest::newRow("it saves and ends after its question: nothing told")
        << true << Steps{question, questionGoes, windowsGo, ends, waitSettle, waitGrace}
        << QStringList{u""_qs, u""_qs, u""_qs, u"ended"_qs, u"ended"_qs, u"ended"_qs};
    // The question and the main window both went, but the process still runs, so the grace ends in
    // SIGTERM.
    QTest::newRow("its question and its windows go, it runs on (a tray): SIGTERM at the grace's end")
        << true << Steps{question, questionGoes, windowsGo, waitSettle, waitGrace}
        << QStringList{u""_qs, u""_qs, u""_qs, u""_qs, u"SIGTERM"_qs};
    // Without a window manager, mapping and unmapping the question makes no difference; only the
    // end of the grace gives "unanswered".
    QTest::newRow("no window manager: the question is not seen, only the grace ends the answer")
        << false << Steps{question, questionGoes, waitSettle, waitGrace}
        << QStringList{u""_qs, u""_qs, u""_qs, u"unanswered"_qs};
}

void TestLinuxRunningApps::howTheAnswerEnds()
{
    QFETCH(bool, windowManager);
    QFETCH(Steps, steps);
    QFETCH(QStringList, told);
    // Guards against a data row whose lists differ in length.
    QCOMPARE(steps.size(), told.size());

    constexpr quint32 chooserWindow = 0x103;
    FakeX11Display display;
    if (windowManager)
        display.runWindowManager();
    auto addWindow = [&](quint32 window, qint64 pid) {
        if (windowManager)
            display.addClient(window, quint32(pid));
        else
            display.addTopLevel(window, quint32(pid));
        display.setProtocols(window, {"WM_DELETE_WINDOW"});
        // Each window change is followed by announceClients.
        display.announceClients();
    };
    auto removeWindow = [&](quint32 window) {
        display.destroy(window);
        display.announceClients();
    };
    // Only the main process has a window here, so terminate() sends exactly one request.
    addWindow(mainWindow, mainPid);
    addWindow(otherWindow, otherPid);

    X11WindowList list(&display);
    RecordingSignaller signaller;
    VirtualClock clock;
    auto apps = instances();
    LinuxRunningApps running(*apps, signaller, &list, &clock);
    QStringList stayed;
    // Records each report of an instance that stayed; any answer other than declined is recorded
    // as "unanswered".
    running.setStayedAfterClose([&](const RunningApp &app, CloseAnswer answer) {
        QCOMPARE(app.pid, mainPid);
        stayed.append(answer == CloseAnswer::declined ? u"declined"_qs : u"unanswered"_qs);
    });
    const RunningApp app = running.runningApps(u"org.gnome.gedit"_qs).value(0);
    running.terminate(app);
    QCOMPARE(display.messages().size(), 1);
    // waitGrace advances to this instant plus closeGrace, however much time earlier steps used.
    const Instant asked = clock.now();

    for (qsizetype i = 0; i < steps.size(); ++i) {
        switch (steps[i]) {
        case Step::question: addWindow(questionWindow, mainPid); break;
        case Step::questionGoes: removeWindow(questionWindow); break;
        case Step::chooser: addWindow(chooserWindow, mainPid); break;
        case Step::chooserGoes: removeWindow(chooserWindow); break;
        case Step::windowsGo: removeWindow(mainWindow); break;
        case Step::ends:
            m_tree->remove(helperPid);
            m_tree->remove(mainPid);
            (void)apps->refresh();
            break;
        case Step::wait100: clock.advanceBy(std::chrono::milliseconds(100)); break;
        case Step::waitSettle: clock.advanceBy(LinuxRunningApps::questionSettle); break;
        case Step::waitGrace: clock.advanceTo(asked + LinuxRunningApps::closeGrace); break;
        }
        // Precedence: the instance ended, over a signal (only its first word, for example
        // "SIGTERM"), over the answers reported.
        QString now = stayed.join(u' ');
        if (!signaller.sent.isEmpty())
            now = signaller.sent.join(u' ').section(u' ', 0, 0);
        if (!apps->instanceOfProcess(mainPid))
            now = u"ended"_qs;
        QVERIFY2(now == told[i], qPrintable(u"after step %1: %2"_qs.arg(i).arg(now)));
        // Answering, it is left alone; once it stayed it is hidden as any other.
        const bool answering = told[i].isEmpty();
        QCOMPARE(running.isClosing(app), answering);
        // Once the instance stayed, hide() reaches it again; its last message is WM_CHANGE_STATE.
        if (windowManager && (told[i] == u"declined"_qs || told[i] == u"unanswered"_qs)) {
            const qsizetype before = display.messages().size();
            running.hide(app);
            QVERIFY(display.messages().size() > before);
            QCOMPARE(display.messages().last().type, display.atom("WM_CHANGE_STATE"));
        }
    }
    // Nothing more comes later, and it was never asked a second time.
    clock.advanceBy(std::chrono::minutes(1));
    // At most one report, because the callback never fires twice for the same request.
    QVERIFY(stayed.size() <= 1);
    qsizetype closeRequests = 0;
    for (const auto &m : display.messages())
        closeRequests += m.type == display.atom("_NET_CLOSE_WINDOW") || m.toClient ? 1 : 0;
    QCOMPARE(closeRequests, 1);
}

void TestLinuxRunningApps::anInstanceIsAskedOnceWhileItRuns_data()
{
    // What happens between the first quit and the next one.
    QTest::addColumn<QString>("meanwhile");
    // What the next quit sends: "nothing", "close" (asked again) or "SIGTERM".
    QTest::addColumn<QString>("nextQuit");
    // Whether wasAskedToClose() is true for the instance found after the meanwhile step.
    QTest::addColumn<bool>("askedBefore"); // wasAskedToClose() before the next quit

    QTest::newRow("asked twice within the grace: no second request") << u"nothing"_qs << u"nothing"_qs << true;
    QTest::newRow("asked again after the grace, the app kept its window: no second request")
        << u"grace"_qs << u"nothing"_qs << true;
    QTest::newRow("the program started again: it remembers, no request") << u"restart"_qs << u"nothing"_qs << true;
    QTest::newRow("started again after the machine did: a new boot, the app is asked")
        << u"reboot"_qs << u"close"_qs << false;
    QTest::newRow("the app ended and its pid went to another start of it: asked")
        << u"pid reused"_qs << u"close"_qs << false;
    QTest::newRow("asked, stayed, then runs on without any window: SIGTERM at the next quit")
        << u"windowless"_qs << u"SIGTERM"_qs << true;
    QTest::newRow("asked, then its main process went and a helper carries the instance: still asked")
        << u"main process went"_qs << u"nothing"_qs << true;
}

// Every row first quits once with memory files and boot id "boot-1", then changes one thing, then
// quits again.
void TestLinuxRunningApps::anInstanceIsAskedOnceWhileItRuns()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, nextQuit);
    QFETCH(bool, askedBefore);

    FakeX11Display display;
    addManagedWindows(display, {{mainWindow, mainPid}, {helperWindow, helperPid}});
    X11WindowList list(&display);
    RecordingSignaller signaller;
    VirtualClock clock;
    auto apps = instances();
    // This constructor also takes the memory places and a boot id; the other tests use the form
    // without them.
    auto running = std::make_unique<LinuxRunningApps>(*apps, signaller, &list, &clock, askedFiles(), u"boot-1"_qs);
    const RunningApp app = running->runningApps(u"org.gnome.gedit"_qs).value(0);
    QVERIFY(!running->wasAskedToClose(app));
    running->terminate(app);
    // The instance has two managed windows, so the first quit sends two requests.
    QCOMPARE(display.messages().size(), 2); // each of its two windows
    QVERIFY(running->wasAskedToClose(app));

    if (meanwhile == u"grace"_qs) {
        clock.advanceBy(LinuxRunningApps::closeGrace);
    } else if (meanwhile == u"restart"_qs || meanwhile == u"reboot"_qs) {
        // LinuxRunningApps is destroyed before the instances it refers to are replaced; the new
        // object reads the same files, under "boot-1" for a restart and "boot-2" for a reboot.
        running.reset();
        apps = instances();
        running = std::make_unique<LinuxRunningApps>(*apps, signaller, &list, &clock, askedFiles(),
                                                     meanwhile == u"reboot"_qs ? u"boot-2"_qs : u"boot-1"_qs);
    } else if (meanwhile == u"pid reused"_qs) {
        m_tree->remove(helperPid);
        m_tree->remove(mainPid);
        (void)apps->refresh();
        // The same pids come back through process() with extra arguments, and the row expects a
        // new request, so the memory does not match an instance by pid alone.
        m_tree->add(process(mainPid, 1, editor, editorScope(), {}, 5000));
        m_tree->add(process(helperPid, mainPid, u"/usr/libexec/gedit-helper"_qs, editorScope(), {}, 5001));
        (void)apps->refresh();
    } else if (meanwhile == u"windowless"_qs) {
        // After the grace both windows are destroyed, and the next quit finds a process with no
        // window.
        clock.advanceBy(LinuxRunningApps::closeGrace);
        display.destroy(mainWindow);
        display.destroy(helperWindow);
    } else if (meanwhile == u"main process went"_qs) {
        clock.advanceBy(LinuxRunningApps::closeGrace);
        // Only the main process goes; the helper keeps the instance, and the check below requires
        // a non-zero pid for it.
        m_tree->remove(mainPid);
        (void)apps->refresh();
    }
    const RunningApp now = running->runningApps(u"org.gnome.gedit"_qs).value(0);
    QVERIFY(now.pid != 0);
    QCOMPARE(running->wasAskedToClose(now), askedBefore);

    const qsizetype messages = display.messages().size();
    const qsizetype signals = signaller.sent.size();
    running->terminate(now);
    QString sent = u"nothing"_qs;
    // The last new message shows what the second quit sent: "close" for _NET_CLOSE_WINDOW, "other"
    // for anything else.
    if (display.messages().size() > messages)
        sent = display.messages().last().type == display.atom("_NET_CLOSE_WINDOW") ? u"close"_qs : u"other"_qs;
    // A new signal takes precedence over any message.
    if (signaller.sent.size() > signals)
        sent = signaller.sent.last().section(u' ', 0, 0);
    QCOMPARE(sent, nextQuit);
    // Hiding waits for an answer within its grace only.
    QCOMPARE(running->isClosing(now), nextQuit == u"close"_qs || meanwhile == u"nothing"_qs);
}

void TestLinuxRunningApps::theAskedMemoryIsTheProgramsOwnFile_data()
{
    // What stands where the memory goes: at the runtime folder's file, or in the folders' places.
    QTest::addColumn<QString>("before");
    // Where the memory is after the first request: "runtime", "data", or "nowhere" (it lasts for the run).
    QTest::addColumn<QString>("keptIn");
    // What changes before the program starts again.
    QTest::addColumn<QString>("meanwhile");

    // before: what is placed at the runtime file, or how the folders are altered; keptIn: where
    // the memory must be afterwards.
    QTest::newRow("nothing yet: the runtime folder") << u"nothing"_qs << u"runtime"_qs << QString();
    QTest::newRow("a link to a file elsewhere: that file untouched, the link replaced")
        << u"link to a file"_qs << u"runtime"_qs << QString();
    QTest::newRow("a dangling link: nothing made where it points, the link replaced")
        << u"dangling link"_qs << u"runtime"_qs << QString();
    QTest::newRow("a named pipe: replaced, nothing waits on it") << u"pipe"_qs << u"runtime"_qs << QString();
    QTest::newRow("a link to a device: replaced") << u"device link"_qs << u"runtime"_qs << QString();
    QTest::newRow("a folder in its place: the data folder") << u"folder"_qs << u"data"_qs << QString();
    QTest::newRow("the runtime folder is a regular file: the data folder")
        << u"runtime is a file"_qs << u"data"_qs << QString();
    QTest::newRow("no runtime folder at all: the data folder") << u"no runtime folder"_qs << u"data"_qs << QString();
    // The first run falls back to the data folder; after the runtime folder returns, the restart
    // moves the memory back and deletes the data copy.
    QTest::newRow("back in the runtime folder once it takes the memory again, the data folder's copy removed")
        << u"runtime is a file"_qs << u"data"_qs << u"runtime folder back"_qs;
    // Both folders are replaced by regular files, so the memory lasts only while that
    // LinuxRunningApps exists.
    QTest::newRow("neither place can be written: for the run only")
        << u"neither"_qs << u"nowhere"_qs << QString();
}

void TestLinuxRunningApps::theAskedMemoryIsTheProgramsOwnFile()
{
    QFETCH(QString, before);
    QFETCH(QString, keptIn);
    QFETCH(QString, meanwhile);

    const QString runtimeFile = askedFiles().at(0), dataFile = askedFiles().at(1);
    // Succeeds only if the file opens and every byte is written.
    const auto makeFile = [](const QString &at, const QByteArray &bytes) {
        QFile f(at);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // Replaces the folder with a regular file at the same path, so nothing can be created inside
    // it.
    const auto folderIsAFile = [&](const QString &folder) {
        return QDir(path(folder)).removeRecursively() && makeFile(path(folder), "not a folder");
    };
    QStringList places = askedFiles();
    // A file outside both places whose content must survive every row, including the row with a
    // link to it.
    QVERIFY(QDir().mkpath(path(u"elsewhere"_qs)) && makeFile(path(u"elsewhere/notes.txt"_qs), "the user's notes"));
    if (before == u"link to a file") {
        // The link target is relative to the runtime folder, so it resolves to
        // elsewhere/notes.txt.
        QVERIFY(QFile::link(u"../elsewhere/notes.txt"_qs, runtimeFile));
    } else if (before == u"dangling link") {
        // Points into a folder that does not exist; the checks later require that this folder
        // never appears.
        QVERIFY(QFile::link(u"../nowhere/made.json"_qs, runtimeFile));
    } else if (before == u"pipe") {
        // mkfifo returns 0 on success; opening a pipe for writing could block until a reader
        // appears.
        QCOMPARE(::mkfifo(QFile::encodeName(runtimeFile).constData(), 0600), 0);
    } else if (before == u"device link") {
        QVERIFY(QFile::link(u"/dev/null"_qs, runtimeFile));
    } else if (before == u"folder") {
        QVERIFY(QDir().mkpath(runtimeFile));
    } else if (before == u"runtime is a file") {
        QVERIFY(folderIsAFile(u"runtime"_qs));
    } else if (before == u"no runtime folder") {
        // The empty string is given in place of the runtime path.
        places.first().clear(); // what the program passes where Qt gives no runtime folder
    } else if (before == u"neither") {
        QVERIFY(folderIsAFile(u"runtime"_qs) && folderIsAFile(u"data"_qs));
    }

    FakeX11Display display;
    addManagedWindows(display, {{mainWindow, mainPid}, {helperWindow, helperPid}});
    X11WindowList list(&display);
    RecordingSignaller signaller;
    VirtualClock clock;
    auto apps = instances();
    auto running = std::make_unique<LinuxRunningApps>(*apps, signaller, &list, &clock, places, u"boot-1"_qs);
    running->terminate(running->runningApps(u"org.gnome.gedit"_qs).value(0));
    // The two requests are sent whatever happens to the memory, including in the "neither" row.
    QCOMPARE(display.messages().size(), 2);

    // The memory is a file of its own by the program's name, never written through what stood there.
    const auto isOwnFile = [](const QString &at) {
        // QFileInfo::isFile follows links, so the isSymLink check is needed to reject a link to a
        // regular file; the file must also hold the boot id.
        const QFileInfo info(at);
        if (!info.isFile() || info.isSymLink())
            return false;
        QFile f(at);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("boot-1");
    };
    // The memory lies in exactly one place, or in neither for "nowhere".
    QCOMPARE(isOwnFile(runtimeFile), keptIn == u"runtime");
    QCOMPARE(isOwnFile(dataFile), keptIn == u"data");
    QFile notes(path(u"elsewhere/notes.txt"_qs));
    QVERIFY(notes.open(QIODevice::ReadOnly));
    QCOMPARE(notes.readAll(), QByteArray("the user's notes"));
    QVERIFY(!QFileInfo::exists(path(u"nowhere"_qs)));
    // /dev/null must still exist after a link to it was replaced.
    QVERIFY(QFileInfo(u"/dev/null"_qs).exists());

    if (meanwhile == u"runtime folder back") {
        // Removes the regular file that stood in for the runtime folder, then creates the folder
        // again.
        QVERIFY(QFile::remove(path(u"runtime"_qs)) && QDir().mkpath(path(u"runtime"_qs)));
    }
    running.reset();
    apps = instances();
    // Same boot id as before, so remembered memory prevents the second request.
    running = std::make_unique<LinuxRunningApps>(*apps, signaller, &list, &clock, places, u"boot-1"_qs);
    const qsizetype messages = display.messages().size();
    running->terminate(running->runningApps(u"org.gnome.gedit"_qs).value(0));
    // A memory that lasted only for the run is gone with it: the instance is asked again.
    QCOMPARE(display.messages().size() - messages, keptIn == u"nowhere" ? 2 : 0);
    if (meanwhile == u"runtime folder back") {
        QVERIFY(isOwnFile(runtimeFile));
        QVERIFY(!QFileInfo::exists(dataFile));
    }
    // No row may end in a signal: the instance is either asked or remembered.
    QVERIFY(signaller.sent.isEmpty());
}

void TestLinuxRunningApps::anInstanceAnsweringIsLeftAlone()
{
    FakeX11Display display;
    // The app has only its main window here, and the other app has its own.
    addManagedWindows(display, {{mainWindow, mainPid}, {otherWindow, otherPid}});
    X11WindowList list(&display);
    RecordingSignaller signaller;
    VirtualClock clock;
    auto apps = instances();
    LinuxRunningApps running(*apps, signaller, &list, &clock);
    const RunningApp app = running.runningApps(u"org.gnome.gedit"_qs).value(0);
    const RunningApp bystander = running.runningApps(u"gimp"_qs).value(0);
    QVERIFY(!running.isClosing(app));

    running.terminate(app);
    // One request, to mainWindow only.
    QCOMPARE(display.messages().size(), 1);
    QVERIFY(running.isClosing(app));
    QVERIFY(!running.isClosing(bystander));
    // A request to one app neither marks nor counts another.
    QVERIFY(!running.wasAskedToClose(bystander));
    // Hiding would hide the question it may ask.
    running.hide(app);
    // While the answer is awaited, hide() sends nothing and no signal is sent.
    QCOMPARE(display.messages().size(), 1);
    QVERIFY(signaller.sent.isEmpty());
    // Another app is hidden as ever.
    running.hide(bystander);
    QCOMPARE(display.messages().size(), 2);
    // The other app's hide goes to otherWindow.
    QCOMPARE(display.messages().last().window, otherWindow);
}

void TestLinuxRunningApps::closeRequestsNeverReachTheProgramOrOthers()
{
    // The program's own process in the list it is handed, and its window among the app's: never asked.
    FakeX11Display display;
    // No window manager runs, so requests go straight to each client.
    display.addTopLevel(ownWindow, quint32(AppIdentity::processID()));
    display.addTopLevel(mainWindow, quint32(mainPid));
    display.addTopLevel(otherWindow, quint32(otherPid));
    for (const quint32 w : {ownWindow, mainWindow, otherWindow})
        display.setProtocols(w, {"WM_DELETE_WINDOW"});
    X11WindowList list(&display);
    // askToClose returns how many windows it asked: the program's own window is skipped, and only
    // mainWindow is asked.
    QCOMPARE(list.askToClose({AppIdentity::processID(), mainPid}), 1);
    QCOMPARE(display.messages().size(), 1);
    QCOMPARE(display.messages().first().window, mainWindow);
    // An empty pid list, or one holding only the program's own pid, asks nothing.
    QCOMPARE(list.askToClose({AppIdentity::processID()}), 0);
    QCOMPARE(list.askToClose({}), 0);
    QCOMPARE(display.messages().size(), 1);
    // Answers for the pids given; a pid without a window yields false.
    QVERIFY(list.hasTopLevelWindowsOf({mainPid}));
    QVERIFY(!list.hasTopLevelWindowsOf({12345}));

    // A window manager that ended leaves its check window's id on the root, but not the window: no manager runs.
    display.setWords(FakeX11Display::root, "_NET_SUPPORTING_WM_CHECK", FakeX11Display::windowType, {0x5000});
    // A check window id that names no existing window counts as no manager, so the request goes
    // straight to the client.
    QCOMPARE(list.askToClose({mainPid}), 1);
    QVERIFY(display.messages().last().toClient);
}

// QTEST_GUILESS_MAIN starts a QCoreApplication, so no GUI session is needed.
QTEST_GUILESS_MAIN(TestLinuxRunningApps)
#include "tst_linuxrunningapps.moc"
