/*
 * Tests FocusSessionManager against a Desk that pairs the production terminator and session store
 * with a virtual clock and fake notifications, running apps, process table and sleep/wake. Each
 * test begins sessions, then moves the virtual clock, quits apps or sends power events. It then
 * checks the posted warnings, the terminate requests and kills the fakes record, the block hook's
 * calls, and the session list both in memory and in the file. Desk's constructor starts a manager.
 * A restart resets the manager first and then calls start(), so two managers never share the
 * store.
 */
#include "focussessionmanager.h"

#include "appidentity.h"
#include "appprocesscontrol.h"
#include "embeddedprocessfamily.h"
#include "fake/fakenotifications.h"
#include "fake/fakeprocesstable.h"
#include "fake/fakerunningapps.h"
#include "fake/fakesleepwake.h"
#include "fake/virtualclock.h"
#include "focussessionstore.h"
#include "notifier.h"
#include "workspaceterminator.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString editor = u"org.editor"_qs;
const QString browser = u"com.host.browser"_qs;
const QString browserPath = u"/opt/Host.app/Contents/Browser.app"_qs;
// The warning body expected for a session whose appName is the default that Desk::begin passes.
const QString warningBody = u"「编辑器」即将退出，正在编辑的内容请及时保存"_qs;

// The desktop the manager works on, with the production terminator over fake running apps and processes; the
// block hook's calls are kept as "<bundleID> <minutes>".
struct Desk
{
    // Members are built in declaration order, so dir must come before store (which takes
    // dir.path()) and clock before t0.
    QTemporaryDir dir;
    VirtualClock clock;
    // Every deadline and instant in the tests is written relative to this starting time of the
    // virtual clock.
    Instant t0 = clock.now();
    FakeNotifications center;
    Notifier notifier{center};
    FakeRunningApps running;
    FakeProcessTable table;
    FakeSleepWake power;
    // Embedded-app processes are looked up and killed through the fake table, so killed() shows
    // what an expiry did to them.
    EmbeddedProcessFamily family{table};
    // One embedded app is registered, whose path is browserPath. The callback passed with it
    // returns true for any string.
    EmbeddedAppRegistry registry{{{browser, u"浏览器"_qs, browserPath, u"com.host"_qs, {}}},
                                 [](const QString &) { return true; }};
    AppProcessControl control{running, family, registry};
    WorkspaceTerminator terminator{control};
    FocusSessionStore store{dir.path()};
    // Held by pointer so that a test can destroy the manager and build a new one over the same
    // store, or drop it from inside a callback.
    std::unique_ptr<FocusSessionManager> manager;
    QStringList blocks;

    Desk() { start(); }

    void start()
    {
        manager.reset(); // the old one goes first, as at a restart
        // The same clock and the same running-apps fake each fill two of the constructor's
        // parameters.
        manager = std::make_unique<FocusSessionManager>(store, terminator, clock, clock, notifier, running, running,
                                                       power);
        // A new manager has no hook, so it is set again on every start. It captures this, which
        // stays valid because Desk owns both the manager and blocks.
        manager->onExpiryBlock = [this](const QString &bundleID, int minutes) {
            blocks.append(u"%1 %2"_qs.arg(bundleID).arg(minutes));
        };
    }

    // A negative length gives a deadline already in the past. Tests keep the returned session and
    // compare it and its id with what the manager reports, so the manager is expected to keep the
    // session as given.
    FocusSession begin(const QString &bundleID, Duration length, std::optional<int> blockMinutes = std::nullopt,
                       const QString &appName = u"编辑器"_qs)
    {
        FocusSession s;
        s.bundleID = bundleID;
        s.appName = appName;
        s.deadline = clock.now() + length;
        s.blockMinutes = blockMinutes;
        manager->begin(s);
        return s;
    }

    // The posted warnings as "warn <body>"; every one must carry the warning title.
    QStringList notices() const
    {
        // QTEST_ASSERT is used below because QVERIFY returns from the enclosing function, which
        // does not compile in a function that returns a QStringList.
        QStringList out;
        for (const auto &p : center.posts()) {
            QTEST_ASSERT(p.title == u"还有 15 秒"_qs);
            out.append(u"warn "_qs + p.body);
        }
        return out;
    }

    // Reading back through the store shows exactly what a restart would load.
    QList<FocusSession> onDisk() { return store.load(); }
};

} // namespace

class TestFocusSessionManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each *_data slot adds the rows that QTest feeds, one run per row, to the slot of the same
    // name through QFETCH.
    void warningThenQuitThenBlock_data();
    void warningThenQuitThenBlock();
    void warningOnlyWhenMoreThan15SecondsRemain_data();
    void warningOnlyWhenMoreThan15SecondsRemain();
    void appQuitByHandEndsItsSessionsWithoutQuitOrBlock();
    void sessionEndsOnlyWithTheAppsLastInstance_data();
    void sessionEndsOnlyWithTheAppsLastInstance();
    void endNeverQuitsTheApp();
    void appThatQuitsAtOnceStillGetsItsBlock();
    void pauseAndResume();
    void twoSessionsOfOneAppPauseResumeAndEndTogether();
    void deadlineAsleep_data();
    void deadlineAsleep();
    void lateWarningBeforeTheDeadlineStillWarns();
    void wakeLeavesPausedSessionsToTheirResume();
    void aClockSetNeverLengthensASession_data();
    void aClockSetNeverLengthensASession();
    void restartRestoresRunningSessions();
    void startUpWithDamagedFile();
    void embeddedAppIsKilledAndTheProgramNeverQuitsItself();
    void observersSeeTheWholeChange_data();
    void observersSeeTheWholeChange();
    void droppedWhileItActs_data();
    void droppedWhileItActs();
};

void TestFocusSessionManager::warningThenQuitThenBlock_data()
{
    QTest::addColumn<std::optional<int>>("blockMinutes");
    QTest::addColumn<QStringList>("blocks");
    QTest::newRow("block of 30 minutes after") << std::optional<int>(30) << QStringList{u"org.editor 30"_qs};
    QTest::newRow("no block after") << std::optional<int>() << QStringList{};
    // The optional tells "no block" (nullopt, no hook call) apart from a block of zero minutes,
    // which still calls the hook.
    QTest::newRow("a block of 0 minutes still calls the hook") << std::optional<int>(0)
                                                               << QStringList{u"org.editor 0"_qs};
}

void TestFocusSessionManager::warningThenQuitThenBlock()
{
    QFETCH(std::optional<int>, blockMinutes);
    QFETCH(QStringList, blocks);
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    d.begin(editor, 10min, blockMinutes);
    QCOMPARE(d.onDisk().size(), 1);

    // For a 10-minute session the warning is due at 9 min 45 s, 15 s before the deadline. One
    // millisecond earlier nothing has been posted, and the next millisecond posts exactly one
    // warning.
    d.clock.advanceTo(d.t0 + 9min + 45s - 1ms);
    QVERIFY(d.center.posts().isEmpty());
    d.clock.advanceBy(1ms);
    QCOMPARE(d.notices(), QStringList{u"warn "_qs + warningBody});
    QVERIFY(d.running.requests().isEmpty());

    // The deadline is checked the same way: no terminate request 1 ms before it, and exactly one
    // at it.
    d.clock.advanceTo(d.t0 + 10min - 1ms);
    QVERIFY(d.running.requests().isEmpty());
    d.clock.advanceBy(1ms);
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
    QCOMPARE(d.blocks, blocks);
    QVERIFY(d.manager->sessions().isEmpty());
    QVERIFY(d.onDisk().isEmpty());
    // After the expiry neither the warning timer nor the deadline timer is still pending.
    QCOMPARE(d.clock.pendingTimerCount(), 0);

    // An hour later the counts are unchanged, so the expiry acts once and is never repeated.
    d.clock.advanceBy(1h);
    QCOMPARE(d.running.requests().size(), 1);
    QCOMPARE(d.center.posts().size(), 1);
}

void TestFocusSessionManager::warningOnlyWhenMoreThan15SecondsRemain_data()
{
    QTest::addColumn<Duration>("length");
    QTest::addColumn<int>("warnings");
    // A warning is posted only when strictly more than 15 s remain. With 16 s it is due 1 s after
    // the begin. With exactly 15 s it would fall at the begin itself and is skipped. A deadline
    // already past gives none.
    QTest::newRow("10 seconds left") << Duration(10s) << 0;
    QTest::newRow("exactly 15 seconds left") << Duration(15s) << 0;
    QTest::newRow("16 seconds left") << Duration(16s) << 1;
    QTest::newRow("deadline already passed") << Duration(-5s) << 0;
}

void TestFocusSessionManager::warningOnlyWhenMoreThan15SecondsRemain()
{
    QFETCH(Duration, length);
    QFETCH(int, warnings);
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    d.begin(editor, length, 5);
    // One minute is past every row's deadline, so the expiry has run in all of them.
    d.clock.advanceBy(1min);
    QCOMPARE(d.center.posts().size(), warnings);
    // However little time was left, the quit and the block still come, once.
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
    QCOMPARE(d.blocks, QStringList{u"org.editor 5"_qs});
}

void TestFocusSessionManager::appQuitByHandEndsItsSessionsWithoutQuitOrBlock()
{
    Desk d;
    const auto app = d.running.launch(editor, u"编辑器"_qs, 401);
    d.running.launch(u"org.other"_qs, u"别的"_qs, 402);
    d.begin(editor, 10min, 30);
    const auto other = d.begin(u"org.other"_qs, 10min, std::nullopt, u"别的"_qs);

    d.clock.advanceBy(5min);
    // Quitting the editor's only instance removes its session from memory and from the file. The
    // other app's session is untouched.
    d.running.quit(app);
    QCOMPARE(d.manager->sessions(), QList<FocusSession>{other});
    QCOMPARE(d.onDisk(), QList<FocusSession>{other});

    // An app that maps to no identifier ends nothing.
    d.running.quit(d.running.launch(QString(), u"无名"_qs, 403));
    QCOMPARE(d.manager->sessions().size(), 1);

    // The other session warns and quits at its own deadline. The editor's 30-minute block never
    // runs because its session ended with the app.
    d.clock.advanceBy(1h);
    QCOMPARE(d.notices(), QStringList{u"warn 「别的」即将退出，正在编辑的内容请及时保存"_qs});
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.other 402"_qs});
    QVERIFY(d.blocks.isEmpty());
}

void TestFocusSessionManager::sessionEndsOnlyWithTheAppsLastInstance_data()
{
    QTest::addColumn<bool>("firstEndsFirst");
    // Opening a running app may start a second process that hands over to the first and exits at once.
    QTest::newRow("the second, short-lived instance ends first") << false;
    QTest::newRow("the first instance ends first") << true;
}

void TestFocusSessionManager::sessionEndsOnlyWithTheAppsLastInstance()
{
    QFETCH(bool, firstEndsFirst);
    Desk d;
    const auto first = d.running.launch(editor, u"编辑器"_qs, 401);
    const auto s = d.begin(editor, 10min, 30);
    // The second instance of the same bundle is launched after the session began. The session
    // belongs to the bundle, not to one process.
    const auto second = d.running.launch(editor, u"编辑器"_qs, 402);

    d.clock.advanceBy(1min);
    // Only one of the two instances ends, so the session stays.
    d.running.quit(firstEndsFirst ? first : second);
    QCOMPARE(d.manager->sessions(), QList<FocusSession>{s});
    QCOMPARE(d.onDisk(), QList<FocusSession>{s});

    // The session still keeps its promise: the warning, the quit of the instance left, the block.
    d.clock.advanceTo(d.t0 + 10min);
    QCOMPARE(d.notices(), QStringList{u"warn "_qs + warningBody});
    // The terminate request names the pid of the instance still running: 402 if the first ended,
    // 401 otherwise.
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor %1"_qs.arg(firstEndsFirst ? 402 : 401)});
    QCOMPARE(d.blocks, QStringList{u"org.editor 30"_qs});
    QVERIFY(d.manager->sessions().isEmpty());

    // Once the last instance ends, a session of the app ends with it.
    d.begin(editor, 10min);
    // The new session has no block. It ends at once when the remaining instance quits.
    d.running.quit(firstEndsFirst ? second : first);
    QVERIFY(d.manager->sessions().isEmpty());
    QVERIFY(d.onDisk().isEmpty());
}

void TestFocusSessionManager::endNeverQuitsTheApp()
{
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    const auto s = d.begin(editor, 10min, 30);
    // Pausing first means end() must also clear the paused entry, as the next checks show.
    d.manager->pauseSessions(editor);
    d.manager->end(s.id);
    QVERIFY(d.manager->sessions().isEmpty());
    QVERIFY(d.manager->pausedRemaining().isEmpty());
    QVERIFY(d.onDisk().isEmpty());
    // Neither an explicit reconcile nor an hour of timers does anything for an ended session.
    d.manager->reconcileExpired();
    d.clock.advanceBy(1h);
    QVERIFY(d.running.requests().isEmpty());
    QVERIFY(d.center.posts().isEmpty());
    QVERIFY(d.blocks.isEmpty());
}

void TestFocusSessionManager::appThatQuitsAtOnceStillGetsItsBlock()
{
    Desk d;
    d.running.setTerminateEndsApp(true); // the quit request ends the app before the expiry is done
    d.running.launch(editor, u"编辑器"_qs, 401);
    d.begin(editor, 10min, 30);
    // Two sessions of one app, due at 10 and 20 minutes with different blocks.
    d.begin(editor, 20min, 15);

    // At 10 minutes the first expires. The fake ends the app on the terminate request, which ends
    // the 20-minute session by the app-quit path, without its block of 15.
    d.clock.advanceTo(d.t0 + 10min);
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
    // The expiring session keeps its block; the app's other session ended with the app, without one.
    QCOMPARE(d.blocks, QStringList{u"org.editor 30"_qs});
    QVERIFY(d.manager->sessions().isEmpty());
    QVERIFY(d.onDisk().isEmpty());
    d.clock.advanceBy(1h);
    // The 20-minute deadline never fires, because that session is already gone.
    QCOMPARE(d.running.requests().size(), 1);
}

void TestFocusSessionManager::pauseAndResume()
{
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    const auto s = d.begin(editor, 10min, 30);
    QSignalSpy pausedChanged(d.manager.get(), &FocusSessionManager::pausedRemainingChanged);
    QSignalSpy sessionsChanged(d.manager.get(), &FocusSessionManager::sessionsChanged);

    d.clock.advanceBy(6min);
    d.manager->pauseSessions(editor);
    // Paused 6 minutes into a 10-minute session, so 240 s remain. The remaining time is reported
    // in seconds.
    QCOMPARE(d.manager->pausedRemaining().value(s.id), 240.0);
    QCOMPARE(pausedChanged.count(), 1);
    QCOMPARE(d.manager->sessions().first().deadline, s.deadline); // unchanged while paused
    QCOMPARE(d.onDisk().first().deadline, s.deadline);

    d.clock.advanceBy(2min);
    d.manager->pauseSessions(editor); // again: the first remaining time stays
    QCOMPARE(d.manager->pausedRemaining().value(s.id), 240.0);
    QCOMPARE(pausedChanged.count(), 1);

    d.clock.advanceBy(8min); // past the old deadline, and nothing happened: an override is live
    QVERIFY(d.center.posts().isEmpty());
    QVERIFY(d.running.requests().isEmpty());

    const Instant resumedAt = d.clock.now();
    d.manager->resumeSessions(editor);
    QVERIFY(d.manager->pausedRemaining().isEmpty());
    QCOMPARE(d.manager->sessions().first().deadline, resumedAt + 4min);
    QCOMPARE(d.onDisk().first().deadline, resumedAt + 4min);
    QCOMPARE(pausedChanged.count(), 2);
    // Pausing emitted only pausedRemainingChanged. Resuming emits both signals, and
    // sessionsChanged once.
    QCOMPARE(sessionsChanged.count(), 1);
    d.manager->resumeSessions(editor); // nothing paused: no change
    QCOMPARE(sessionsChanged.count(), 1);

    // The warning comes 15 s before the new deadline, counted from the resume: 4 minutes of
    // remaining time minus 15 s.
    d.clock.advanceTo(resumedAt + 4min - 15s);
    QCOMPARE(d.notices(), QStringList{u"warn "_qs + warningBody});
    d.clock.advanceTo(resumedAt + 4min);
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
    QCOMPARE(d.blocks, QStringList{u"org.editor 30"_qs});

    // A session whose deadline has passed is not paused.
    Desk late;
    late.begin(editor, 1min);
    // sleepUntil moves the clock without running timers, so the deadline has passed while its
    // timer is still pending.
    late.clock.sleepUntil(late.t0 + 2min); // not yet fired
    late.manager->pauseSessions(editor);
    QVERIFY(late.manager->pausedRemaining().isEmpty());
}

void TestFocusSessionManager::twoSessionsOfOneAppPauseResumeAndEndTogether()
{
    Desk d;
    const auto app = d.running.launch(editor, u"编辑器"_qs, 401);
    const auto a = d.begin(editor, 10min);
    const auto b = d.begin(editor, 20min, 15);
    const auto other = d.begin(u"org.other"_qs, 30min);

    d.clock.advanceBy(1min);
    // One minute in, the 10- and 20-minute sessions have 540 s and 1140 s left. The other app's
    // session is not paused.
    d.manager->pauseSessions(editor);
    QCOMPARE(d.manager->pausedRemaining().size(), 2);
    QCOMPARE(d.manager->pausedRemaining().value(a.id), 540.0);
    QCOMPARE(d.manager->pausedRemaining().value(b.id), 1140.0);

    d.clock.advanceBy(1min);
    d.manager->resumeSessions(editor);
    QVERIFY(d.manager->pausedRemaining().isEmpty());
    // A further minute passed while paused, yet the deadlines are now + 9 and now + 19 minutes.
    // Paused time is not counted.
    QCOMPARE(d.manager->sessions().at(0).deadline, d.clock.now() + 9min);
    QCOMPARE(d.manager->sessions().at(1).deadline, d.clock.now() + 19min);
    QCOMPARE(d.manager->sessions().at(2), other); // start order is kept

    // The app's last instance quitting ends both of its sessions together.
    d.running.quit(app);
    QCOMPARE(d.manager->sessions(), QList<FocusSession>{other});
    // Now at 27 minutes, the other session's 30-minute deadline is not reached, and the ended
    // sessions do nothing.
    d.clock.advanceBy(25min);
    QVERIFY(d.running.requests().isEmpty());
    QVERIFY(d.blocks.isEmpty());
}

void TestFocusSessionManager::deadlineAsleep_data()
{
    QTest::addColumn<bool>("wakeBeforeTimer");
    QTest::addColumn<int>("warnings");
    QTest::newRow("the wake comes before the late timers") << true << 0;
    // The quit acts however late it comes; a warning that comes at or after the deadline says nothing.
    QTest::newRow("the late timers come before the wake") << false << 0;
}

void TestFocusSessionManager::deadlineAsleep()
{
    QFETCH(bool, wakeBeforeTimer);
    QFETCH(int, warnings);
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    d.begin(editor, 10min, 30);
    d.clock.advanceBy(5min);
    // Sleep starts 5 minutes in. The clock then jumps to one hour, past the 10-minute deadline,
    // without firing the timers.
    d.power.sendWillSleep(d.clock.now());
    d.clock.sleepUntil(d.t0 + 1h);
    // The two rows swap the order of the wake catch-up and the late timers.
    if (wakeBeforeTimer) {
        d.power.sendDidWake(d.clock.now());
        d.clock.fireDue();
    } else {
        d.clock.fireDue();
        d.power.sendDidWake(d.clock.now());
    }
    // Whichever comes first ends the session; the other finds nothing to do.
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
    QCOMPARE(d.blocks, QStringList{u"org.editor 30"_qs});
    QVERIFY(d.manager->sessions().isEmpty());
    QVERIFY(d.onDisk().isEmpty());
    QCOMPARE(d.clock.pendingTimerCount(), 0);
    // Both the warning and the deadline were overdue. The warning's late run, at or after the
    // deadline, posts nothing.
    QCOMPARE(d.center.posts().size(), warnings);
}

void TestFocusSessionManager::lateWarningBeforeTheDeadlineStillWarns()
{
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    d.begin(editor, 10min);
    d.clock.advanceBy(5min);
    d.power.sendWillSleep(d.clock.now());
    d.clock.sleepUntil(d.t0 + 10min - 5s); // woken 5 s before the deadline: the warning is late but still true
    // The timers run before the wake. The warning, due at 9 min 45 s, is late but the deadline is
    // still 5 s away, so it is posted.
    d.clock.fireDue();
    d.power.sendDidWake(d.clock.now());
    QCOMPARE(d.center.posts().size(), 1);
    QVERIFY(d.running.requests().isEmpty());
    d.clock.advanceBy(5s);
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
}

void TestFocusSessionManager::wakeLeavesPausedSessionsToTheirResume()
{
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    const auto paused = d.begin(editor, 10min, 30);
    // The other app's session begins before its app is launched. The terminate request later names
    // pid 402, so the running instance is found at expiry, not at begin.
    d.begin(u"org.other"_qs, 10min, 5, u"别的"_qs);
    d.running.launch(u"org.other"_qs, u"别的"_qs, 402);
    d.clock.advanceBy(6min);
    // Paused at 6 minutes, so 240 s remain.
    d.manager->pauseSessions(editor);

    d.power.sendWillSleep(d.clock.now());
    d.clock.sleepUntil(d.t0 + 1h);
    d.power.sendDidWake(d.clock.now());
    d.clock.fireDue();

    // The running one expired; the paused one still waits, with its remaining time intact.
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.other 402"_qs});
    QCOMPARE(d.blocks, QStringList{u"org.other 5"_qs});
    QCOMPARE(d.manager->sessions(), QList<FocusSession>{paused});
    QCOMPARE(d.manager->pausedRemaining().value(paused.id), 240.0);

    d.manager->resumeSessions(editor);
    // Resumed at one hour, the paused session's deadline becomes t0 + 1 h plus its 240 s.
    QCOMPARE(d.manager->sessions().first().deadline, d.t0 + 1h + 4min);
    d.clock.advanceBy(4min);
    QCOMPARE(d.running.requests().last(), u"terminate org.editor 401"_qs);
    QCOMPARE(d.blocks.last(), u"org.editor 30"_qs);
}

// A session of one minute begun at t0, then the clock set: a set back moves its deadline back by the set's size (in
// memory and in the file), so that it still quits a minute after its start, and warns 15 s before; a set forward
// leaves it, or quits at once when it skips the deadline. A deadline that had come before the set (its timer not
// yet run) is due at once, not put ahead again; a paused session's deadline moves and it stays paused.
void TestFocusSessionManager::aClockSetNeverLengthensASession_data()
{
    QTest::addColumn<Duration>("quietlyTo"); // where the wall clock stood, unannounced, before the set
    QTest::addColumn<Duration>("setTo");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<std::optional<Duration>>("deadline"); // none: quit at the set
    // Worked example: the deadline is t0 + 60 s. The wall clock sat at t0 + 20 s and is set to t0
    // - 1 h, a step of -1 h 20 s. The deadline moves to t0 + 60 s - 1 h - 20 s = t0 - 1 h + 40 s.
    QTest::newRow("set back an hour") << Duration(20s) << Duration(-1h) << false
                                      << std::optional<Duration>(-1h + 40s);
    // A step of -13 min 20 s from t0 moves t0 + 60 s to t0 - 12 min 20 s.
    QTest::newRow("set back 13 min 20 s") << Duration(0s) << Duration(-13min - 20s) << false
                                          << std::optional<Duration>(-12min - 20s);
    QTest::newRow("set forward 30 s: kept") << Duration(0s) << Duration(30s) << false
                                            << std::optional<Duration>(1min);
    QTest::newRow("set forward past the deadline: quit at once") << Duration(20s) << Duration(5min) << false
                                                                 << std::optional<Duration>();
    // At 61 s the 60-second deadline had already come with its timer unrun. Setting the clock back
    // does not put it ahead again: it quits at once.
    QTest::newRow("its deadline had come, set back: quit at once") << Duration(61s) << Duration(-1h) << false
                                                                   << std::optional<Duration>();
    // Paused right at begin, so a full 60 s remain. The deadline still moves with the set.
    QTest::newRow("paused, set back an hour: moved, still paused") << Duration(20s) << Duration(-1h) << true
                                                                   << std::optional<Duration>(-1h + 40s);
}

void TestFocusSessionManager::aClockSetNeverLengthensASession()
{
    QFETCH(Duration, quietlyTo);
    QFETCH(Duration, setTo);
    QFETCH(bool, paused);
    QFETCH(std::optional<Duration>, deadline);
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    const FocusSession s = d.begin(editor, 1min, 5);
    if (paused)
        d.manager->pauseSessions(editor);
    // Moves the wall clock without any announcement, so the manager learns of the earlier move
    // only through the set that follows.
    d.clock.setWallTime(d.t0 + quietlyTo);
    // The spy is made after begin and pause, so it counts only what the clock set causes.
    QSignalSpy changed(d.manager.get(), &FocusSessionManager::sessionsChanged);
    d.clock.setClockTo(d.t0 + setTo);

    if (!deadline) {
        QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
        QCOMPARE(d.blocks, QStringList{u"org.editor 5"_qs});
        QVERIFY(d.manager->sessions().isEmpty());
        QVERIFY(d.onDisk().isEmpty());
        return;
    }
    const Instant end = d.t0 + *deadline;
    QCOMPARE(d.manager->sessions().first().deadline, end);
    QCOMPARE(d.onDisk().first().deadline, end);
    // sessionsChanged is emitted exactly when the set moved the deadline. The forward-30-s row,
    // whose deadline is kept, emits nothing.
    QCOMPARE(changed.isEmpty(), end == s.deadline);
    if (paused) {
        QCOMPARE(d.manager->pausedRemaining().value(s.id), 60.0);
        // A paused session never expires, even two hours on.
        d.clock.advanceBy(2h);
        QVERIFY(d.running.requests().isEmpty());
        return;
    }
    d.clock.advanceTo(end - 1ms);
    QVERIFY(d.running.requests().isEmpty());
    // A warning is expected only when the warning instant, end - 15 s, lies after the instant the
    // clock was set to. For a set back an hour that is t0 - 1 h + 25 s, which is after t0 - 1 h,
    // so one warning is expected.
    QCOMPARE(d.notices().size(), end - 15s > d.t0 + setTo ? 1 : 0);
    d.clock.advanceTo(end);
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
    QCOMPARE(d.clock.pendingTimerCount(), 0);
}

void TestFocusSessionManager::restartRestoresRunningSessions()
{
    Desk d;
    d.running.launch(editor, u"编辑器"_qs, 401);
    FocusSession noted;
    noted.bundleID = editor;
    noted.appName = u"编辑器"_qs;
    noted.taskNote = u"写完第三章"_qs;
    noted.deadline = d.t0 + 10min;
    noted.blockMinutes = 20;
    // Begun directly, because Desk::begin has no task-note parameter. The note must come through
    // the file unchanged.
    d.manager->begin(noted);
    d.begin(u"org.other"_qs, 1min, std::nullopt, u"别的"_qs);
    const auto later = d.begin(u"org.third"_qs, 30min, std::nullopt, u"第三"_qs);

    d.manager.reset(); // the program quits
    d.clock.sleepUntil(d.t0 + 2min); // and starts again after the early deadline passed
    d.start();

    // The one-minute session ran out while no manager existed. It is missing after start, from
    // memory and from the file.
    QCOMPARE(d.manager->sessions(), (QList<FocusSession>{noted, later}));
    QCOMPARE(d.onDisk(), (QList<FocusSession>{noted, later}));
    d.clock.fireDue();
    QVERIFY(d.running.requests().isEmpty()); // the one that ran out meanwhile is dropped, not acted on

    // The noted session warns, quits with its own block of 20, and leaves only the 30-minute
    // session.
    d.clock.advanceTo(d.t0 + 10min);
    QCOMPARE(d.notices(), QStringList{u"warn "_qs + warningBody});
    QCOMPARE(d.running.requests(), QStringList{u"terminate org.editor 401"_qs});
    QCOMPARE(d.blocks, QStringList{u"org.editor 20"_qs});
    QCOMPARE(d.manager->sessions(), QList<FocusSession>{later});
}

void TestFocusSessionManager::startUpWithDamagedFile()
{
    Desk d;
    const auto good1 = d.begin(editor, 10min);
    const auto good2 = d.begin(u"org.other"_qs, 20min);
    // The manager is dropped before the file is edited, so the next start reads the edited
    // contents.
    d.manager.reset();

    // A copy of the first session with an unreadable deadline and a fresh id, placed between the
    // two good entries.
    QJsonObject broken = good1.toJson();
    broken.insert(u"deadline"_qs, u"soon"_qs);
    broken.insert(u"id"_qs, FocusSession::uuidText(QUuid::createUuid()));
    const QJsonArray withBadEntry{good1.toJson(), broken, good2.toJson()};
    QFile file(d.store.filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(withBadEntry).toJson());
    file.close();

    d.start();
    // The bad entry is skipped. The good ones load in their order, and the file is rewritten
    // without the bad entry.
    QCOMPARE(d.manager->sessions(), (QList<FocusSession>{good1, good2}));
    QCOMPARE(d.onDisk(), (QList<FocusSession>{good1, good2}));

    d.manager.reset();
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The same QFile is reopened with Truncate, so the whole file is now not JSON.
    file.write("not json at all");
    file.close();
    d.start();
    // A wholly unreadable file yields no sessions. Its bytes are kept beside it with a ".corrupt"
    // suffix, and the main file is rewritten as an empty array.
    QVERIFY(d.manager->sessions().isEmpty());
    QFile kept(d.store.filePath() + u".corrupt"_qs);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("not json at all"));
    QFile rewritten(d.store.filePath());
    QVERIFY(rewritten.open(QIODevice::ReadOnly));
    QCOMPARE(rewritten.readAll(), QByteArray("[]"));
}

void TestFocusSessionManager::embeddedAppIsKilledAndTheProgramNeverQuitsItself()
{
    Desk d;
    d.table.addProcess(501, browserPath + u"/Contents/MacOS/browser"_qs);
    // The test program's own pid is given the same executable path as the embedded app's process
    // 501.
    d.table.addProcess(AppIdentity::processID(), browserPath + u"/Contents/MacOS/browser"_qs);
    // The program's own bundle is also running, as pid 502, with a session of its own.
    d.running.launch(AppIdentity::bundleID(), u"Tarnwick"_qs, 502);
    d.begin(browser, 1min, 10, u"浏览器"_qs);
    d.begin(AppIdentity::bundleID(), 2min, std::nullopt, u"Tarnwick"_qs);

    d.clock.advanceBy(3min);
    // After 3 minutes both sessions are due. Only 501 is killed, not the program's own process
    // with the same path, and no terminate is requested for the program's bundle.
    QCOMPARE(d.table.killed(), QList<qint64>{501});
    QVERIFY(d.running.requests().isEmpty());
    QCOMPARE(d.blocks, QStringList{u"com.host.browser 10"_qs});
    QVERIFY(d.manager->sessions().isEmpty()); // the program's own session still ends
}

void TestFocusSessionManager::observersSeeTheWholeChange_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("seen");
    // Each entry is "<signal>: <sessions> listed, <paused> paused, <pending timers> timers", taken
    // while the signal is being handled. A running session has 2 timers, its warning and its
    // deadline.
    QTest::newRow("begin: listed with its timers armed")
        << u"begin"_qs << QStringList{u"sessions: 1 listed, 0 paused, 2 timers"_qs};
    QTest::newRow("pause") << u"pause"_qs << QStringList{u"paused: 1 listed, 1 paused, 0 timers"_qs};
    QTest::newRow("resume")
        << u"resume"_qs
        << QStringList{u"paused: 1 listed, 0 paused, 2 timers"_qs, u"sessions: 1 listed, 0 paused, 2 timers"_qs};
    // A paused session that ends must not show, even for a moment, as running toward its old deadline.
    QTest::newRow("end of a paused session")
        << u"end"_qs
        << QStringList{u"paused: 0 listed, 0 paused, 0 timers"_qs, u"sessions: 0 listed, 0 paused, 0 timers"_qs};
    QTest::newRow("the app of a paused session quits")
        << u"app quits"_qs
        << QStringList{u"paused: 0 listed, 0 paused, 0 timers"_qs, u"sessions: 0 listed, 0 paused, 0 timers"_qs};
    QTest::newRow("expiry") << u"expire"_qs << QStringList{u"sessions: 0 listed, 0 paused, 0 timers"_qs};
}

void TestFocusSessionManager::observersSeeTheWholeChange()
{
    QFETCH(QString, action);
    QFETCH(QStringList, seen);
    Desk d;
    const auto app = d.running.launch(editor, u"编辑器"_qs, 401);
    FocusSession s;
    // Setup per row: begin has none. Pause and expire begin a session. Resume, end and app quits
    // begin and pause it.
    if (action != u"begin"_qs) {
        s = d.begin(editor, 10min, 30);
        if (action != u"pause"_qs && action != u"expire"_qs)
            d.manager->pauseSessions(editor);
    }
    QStringList log;
    // Each snapshot is taken inside the signal, so the log shows the state an observer sees at
    // that moment, not only the final one.
    auto look = [&](const QString &which) {
        log.append(u"%1: %2 listed, %3 paused, %4 timers"_qs.arg(which)
                       .arg(d.manager->sessions().size())
                       .arg(d.manager->pausedRemaining().size())
                       .arg(d.clock.pendingTimerCount()));
    };
    // Connected only after setup, so the log holds just the action's signals. The lambdas capture
    // locals by reference and live no longer than this test.
    connect(d.manager.get(), &FocusSessionManager::sessionsChanged, this, [&] { look(u"sessions"_qs); });
    connect(d.manager.get(), &FocusSessionManager::pausedRemainingChanged, this, [&] { look(u"paused"_qs); });

    if (action == u"begin"_qs)
        d.begin(editor, 10min, 30);
    else if (action == u"pause"_qs)
        d.manager->pauseSessions(editor);
    else if (action == u"resume"_qs)
        d.manager->resumeSessions(editor);
    else if (action == u"end"_qs)
        d.manager->end(s.id);
    else if (action == u"app quits"_qs)
        d.running.quit(app);
    else
        d.clock.advanceBy(10min);
    QCOMPARE(log, seen);
}

void TestFocusSessionManager::droppedWhileItActs_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("by the block hook at a deadline") << u"hook at deadline"_qs;
    QTest::newRow("by the block hook in the catch-up after a wake") << u"hook on wake"_qs;
    QTest::newRow("by an observer when an app with two sessions quits") << u"observer on quit"_qs;
}

void TestFocusSessionManager::droppedWhileItActs()
{
    QFETCH(QString, when);
    Desk d;
    const auto app = d.running.launch(editor, u"编辑器"_qs, 401);
    // Two sessions of one app with the same deadline, so one event acts on both.
    d.begin(editor, 10min, 30);
    d.begin(editor, 10min, 20);
    int calls = 0;
    if (when == u"observer on quit"_qs) {
        connect(d.manager.get(), &FocusSessionManager::sessionsChanged, this, [&] {
            ++calls;
            // Destroys the manager from inside its own sessionsChanged emission.
            d.manager.reset();
        });
    } else {
        // Destroys the manager from inside the block hook. The tag is captured by value and d by
        // reference, so the lines after the reset still reach them.
        d.manager->onExpiryBlock = [&d, &calls, tag = u"the owner tears down"_qs](const QString &, int) {
            d.manager.reset();
            d.blocks.append(tag); // the hook itself may still use what it holds
            ++calls;
        };
    }

    if (when == u"hook at deadline"_qs) {
        d.clock.advanceBy(10min);
    } else if (when == u"hook on wake"_qs) {
        d.power.sendWillSleep(d.clock.now());
        d.clock.sleepUntil(d.t0 + 1h);
        d.power.sendDidWake(d.clock.now());
    } else {
        d.running.quit(app);
    }
    // Only one hook or observer call is seen. After the teardown, the second session is not acted
    // on.
    QCOMPARE(calls, 1);
    QVERIFY(!d.manager);
    // Destroying the manager leaves no pending timers behind.
    QCOMPARE(d.clock.pendingTimerCount(), 0);
    d.clock.advanceBy(1h);
    // The deadline rows requested one terminate before the hook ran, and none after. The quit row
    // never requests a terminate.
    QCOMPARE(d.running.requests().size(), when == u"observer on quit"_qs ? 0 : 1);
}

// Runs the tests without a GUI application. The .moc include is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_GUILESS_MAIN(TestFocusSessionManager)
#include "tst_focussessionmanager.moc"
