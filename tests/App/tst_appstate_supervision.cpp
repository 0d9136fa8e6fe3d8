#include "appstatefixture.h"
#include "externallaunchguard.h"
#include "scheduletesting.h"
#include "applists.h"

#include "adhocblock.h"
#include "appgroup.h"
#include "quitplan.h"
#include "quitplanscheduler.h"
#include "embeddedappguard.h"
#include "focussessionstore.h"
#include "restrictionrule.h"
#include "supervisionimporter.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

using ScheduleTesting::show;

// The state object keeping supervision moving in time: the status refresh and block boundaries, the block-start and
// override-end warnings, overrides and their expiry, the outside-launch prompt, the block after a focus session,
// the activity and wake hooks and the notification guide. On the virtual clock, in one fixed zone (UTC+8, no
// daylight saving), on Monday 2026-03-02.
class TestAppStateSupervision : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockStartWarning_data();
    void blockStartWarning();
    void blockStartWarningCountsWhatEndsBeforeTheStart();
    void planBlockGetsItsOwnWarning();
    void overrideWarnings_data();
    void overrideWarnings();
    void lateOverrideWarning_data();
    void lateOverrideWarning();
    void overrideEndingInsideItsWindow();
    void overrideEndingOutsideAnyBlock();
    void loanGoesWithItsCause_data();
    void loanGoesWithItsCause();
    void sessionsStayPausedWhileAnOverrideRemains();
    void embeddedOverrideEndRestartsTheSweep();
    void boundaryTimer_data();
    void boundaryTimer();
    void expiryBlock();
    void expiryBlockOfEmbeddedAppStartsTheSweep();
    void hooks_data();
    void hooks();
    void aClockSetIsHandledAsAWake_data();
    void aClockSetIsHandledAsAWake();
    void anAppThatStaysAfterAQuit_data();
    void anAppThatStaysAfterAQuit();
    void aDeclinedAppAtItsOverridesEnd();
    void aClockSetGrantsNoMoreAndBlocksNoLess_data();
    void aClockSetGrantsNoMoreAndBlocksNoLess();
    void promptBlockedLaunch_data();
    void promptBlockedLaunch();
    void notificationGuide_data();
    void notificationGuide();
    void timersGoWithTheState();
};

namespace {

const QString x = u"org.example.x"_qs;
const QString y = u"org.example.y"_qs;
const QString embeddedID = u"com.tencent.flue.WeChatAppEx"_qs;
const QString embeddedPath = u"/Applications/WeChat.app/Contents/MacOS/WeChatAppEx.app"_qs;
const QString overrideKey = u"blockOverrideUntilMap"_qs;
const QString loanKey = u"pausedLoanUntilMap"_qs;
const QString warningTitle = u"还有 15 秒"_qs;
const QString blockBodyEnd = u"即将进入禁启时段，请保存正在编辑的内容"_qs;
const QString graceBodyEnd = u"的忽略时限即将结束，限制恢复后将被退出，请保存正在编辑的内容"_qs;

// "21:59:45" or "20:00:00.2" on the test's Monday, local time.
Instant at(const QString &time)
{
    return ScheduleTesting::instant(u"2026-03-02T"_qs + time + u"+08:00"_qs);
}

constexpr int hm(int hour, int minute)
{
    return hour * 60 + minute;
}

RestrictionRule *addRule(AppState &state, const QString &bundleID, int startMinute, int endMinute)
{
    StoreContext &context = state.container().mainContext();
    RestrictionRule *rule = context.insert(std::make_unique<RestrictionRule>(
        RestrictionTarget::app, bundleID, startMinute, endMinute, QList<int>{1, 2, 3, 4, 5, 6, 7}, true,
        std::nullopt));
    std::ignore = context.save();
    return rule;
}

void addAdHocBlock(AppState &state, const QString &bundleID, Instant until)
{
    StoreContext &context = state.container().mainContext();
    context.insert(std::make_unique<AdHocBlock>(bundleID, until));
    std::ignore = context.save();
}

QStringList bodies(const FakeNotifications &notifications)
{
    QStringList list;
    for (const auto &post : notifications.posts()) {
        if (post.title != warningTitle)
            list.append(u"wrong title: "_qs + post.title);
        list.append(post.body);
    }
    return list;
}

std::optional<Instant> storedUntil(const Preferences &preferences, const QString &key, const QString &bundleID)
{
    const auto map = preferences.numberMap(key).value_or(QHash<QString, double>());
    if (!map.contains(bundleID))
        return std::nullopt;
    return Instants::fromSecondsSince1970(map.value(bundleID));
}

FocusSession session(const QString &bundleID, Instant deadline, std::optional<int> blockMinutes = std::nullopt)
{
    FocusSession s;
    s.bundleID = bundleID;
    s.appName = bundleID;
    s.deadline = deadline;
    s.blockMinutes = blockMinutes;
    return s;
}

// A process of the embedded app with a window big enough for the guard's sweep.
void runEmbeddedWithWindow(AppStateFixture &f, qint64 pid)
{
    f.processes.addProcess(pid, embeddedPath + u"/Contents/MacOS/WeChatAppEx"_qs);
    f.windows.addWindow(WindowInfo{pid * 10, pid, true, 400, 300});
}

} // namespace

// A window at 22:00 with the app running: one warning at 21:59:45, and none when it would come too late, when no
// warning time is left, or when the rules changed meanwhile.
void TestAppStateSupervision::blockStartWarning_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("on time") << u"advance 21:59:44.9 | check none | advance 21:59:45 | check posted"_qs
                             << QStringList{u"X"_qs + blockBodyEnd};
    QTest::newRow("two running apps by identifier")
        << u"run y Why | advance 21:59:45"_qs << QStringList{u"X、Why"_qs + blockBodyEnd};
    // The boundary still refreshes: X is blocked from the start on.
    QTest::newRow("asleep through it") << u"sleep 22:03 | fire | blocked"_qs << QStringList{};
    QTest::newRow("woken a minute after the start: the start is no longer next")
        << u"sleep 22:01 | fire"_qs << QStringList{};
    QTest::newRow("rules changed meanwhile") << u"advance 21:50 | move 22:30 | advance 22:00"_qs << QStringList{};
    QTest::newRow("rules changed, then refreshed")
        << u"advance 21:50 | move 22:30 | refresh | advance 22:29:44 | check none | advance 22:29:45"_qs
        << QStringList{u"X"_qs + blockBodyEnd};
    QTest::newRow("a window 10 s ahead gets none") << u"set 21:59:50 | refresh | advance 22:00:30"_qs
                                                   << QStringList{};
    QTest::newRow("not running: nothing to name") << u"quit x | advance 22:00"_qs << QStringList{};
    // X was asked to close at an earlier quit and stayed: it is not asked again, so nothing is for it to save.
    QTest::newRow("asked to close before: not named") << u"asked x | advance 22:00"_qs << QStringList{};
    QTest::newRow("asked before, another app named")
        << u"asked x | run y Why | advance 22:00"_qs << QStringList{u"Why"_qs + blockBodyEnd};
}

void TestAppStateSupervision::blockStartWarning()
{
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    AppStateFixture f;
    f.clock.setWallTime(at(u"21:00:00"_qs));
    AppState &state = f.start();
    const RunningApp runningX = f.runningApps.launch(x, u"X"_qs);
    RestrictionRule *rule = addRule(state, x, hm(22, 0), hm(23, 0));
    addRule(state, y, hm(22, 0), hm(23, 0));
    state.refreshSupervisionStatus();

    for (const QString &step : script.split(u'|')) {
        const QStringList words = step.simplified().split(u' ');
        const QString &verb = words[0];
        if (verb == u"advance")
            f.clock.advanceTo(at(words[1]));
        else if (verb == u"sleep")
            f.clock.sleepUntil(at(words[1]));
        else if (verb == u"set")
            f.clock.setWallTime(at(words[1]));
        else if (verb == u"fire")
            f.clock.fireDue();
        else if (verb == u"refresh")
            state.refreshSupervisionStatus();
        else if (verb == u"run")
            f.runningApps.launch(words[1] == u"y" ? y : x, words[2]);
        else if (verb == u"quit")
            f.runningApps.quit(runningX);
        else if (verb == u"asked")
            f.runningApps.setAsked(runningX.pid);
        else if (verb == u"move") {
            const QTime start = QTime::fromString(words[1], u"HH:mm"_qs);
            rule->setStartMinute(hm(start.hour(), start.minute()));
            rule->setEndMinute(hm(start.hour() + 1, start.minute()));
            std::ignore = state.container().mainContext().save();
        } else if (verb == u"blocked") {
            QVERIFY(state.blockedBundleIDCache().contains(x));
        } else if (verb == u"check") {
            QCOMPARE(f.notifications.posts().size(), words[1] == u"none" ? 0 : 1);
        } else {
            QFAIL(qPrintable(u"unknown step "_qs + step));
        }
    }
    QCOMPARE(bodies(f.notifications), expected);
}

// What ends within the 15 s before the start counts as over for the warning, and is still there until its end.
void TestAppStateSupervision::blockStartWarningCountsWhatEndsBeforeTheStart()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"21:00:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(x, u"X"_qs), AppLists::app(y, u"Y"_qs)});
    f.runningApps.launch(x, u"X"_qs);
    f.runningApps.launch(y, u"Y"_qs);
    addAdHocBlock(state, x, at(u"21:59:55"_qs));
    addRule(state, y, hm(22, 0), hm(23, 0));
    // Y's override ends before the window starts: it does not keep Y out of the warning.
    state.ignoreBlockedApp(y, u"Y"_qs, at(u"21:59:55"_qs));
    state.refreshSupervisionStatus();

    f.clock.advanceTo(at(u"21:59:45"_qs));
    QStringList blockWarnings = bodies(f.notifications).filter(blockBodyEnd);
    QCOMPARE(blockWarnings, QStringList{u"Y"_qs + blockBodyEnd});

    f.clock.advanceTo(at(u"21:59:50"_qs));
    QCOMPARE(state.container().mainContext().fetch<AdHocBlock>().size(), 1);
    QVERIFY(state.blockedBundleIDs(f.clock.now()).contains(x));
    QVERIFY(storedUntil(f.preferences, overrideKey, y).has_value());
}

// A timed quit at 22:00 with a block after it: the block's window starts at the quit, so its start is warned of
// besides the scheduler's own warning of the quit.
void TestAppStateSupervision::planBlockGetsItsOwnWarning()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"21:00:00"_qs));
    AppState &state = f.start();
    f.runningApps.launch(x, u"X"_qs);
    StoreContext &context = state.container().mainContext();
    context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{x}, hm(22, 0),
                                              QList<int>{1, 2, 3, 4, 5, 6, 7}, QuitPlanBlockMode::minutes, 30, 0,
                                              true));
    std::ignore = context.save();
    state.quitScheduler().reschedule();
    state.refreshSupervisionStatus();

    f.clock.advanceTo(at(u"21:59:45"_qs));
    QCOMPARE(f.notifications.posts().size(), 2);
    QCOMPARE(bodies(f.notifications).filter(blockBodyEnd), QStringList{u"X"_qs + blockBodyEnd});
    f.clock.advanceTo(at(u"22:00:00"_qs));
    QVERIFY(state.blockedBundleIDCache().contains(x));
    f.clock.advanceTo(at(u"22:30:00"_qs));
    QVERIFY(!state.blockedBundleIDCache().contains(x));
}

// Each override end gets one warning 15 s before it; ends less than 1 s apart share one.
void TestAppStateSupervision::overrideWarnings_data()
{
    QTest::addColumn<QStringList>("grants"); // "<granted at> <app> <until>"
    QTest::addColumn<QStringList>("warnings"); // "<time> <body>"

    QTest::newRow("two ends within a second, one after them")
        << QStringList{u"19:50:00 a 20:00:00.2"_qs, u"19:50:00 b 20:00:00.9"_qs, u"19:50:00 c 20:00:02"_qs,
                       u"19:59:50 d 20:00:00"_qs}
        << QStringList{u"19:59:45.200 A、B"_qs, u"19:59:47.000 C"_qs};
    QTest::newRow("ten seconds after another")
        << QStringList{u"19:50:00 a 20:00:00"_qs, u"19:50:00 b 20:00:10"_qs}
        << QStringList{u"19:59:45.000 A"_qs, u"19:59:55.000 B"_qs};
    QTest::newRow("granted with ten seconds left") << QStringList{u"19:59:50 a 20:00:00"_qs} << QStringList{};
    QTest::newRow("granted again for later: warned at the new end")
        << QStringList{u"19:50:00 a 20:00:00"_qs, u"19:59:50 a 20:05:00"_qs}
        << QStringList{u"19:59:45.000 A"_qs, u"20:04:45.000 A"_qs};
    QTest::newRow("granted again before its warning: warned once")
        << QStringList{u"19:50:00 a 20:00:00"_qs, u"19:55:00 a 20:00:30"_qs}
        << QStringList{u"20:00:15.000 A"_qs};
    QTest::newRow("an unknown app by its identifier")
        << QStringList{u"19:50:00 org.unknown 20:00:00"_qs} << QStringList{u"19:59:45.000 org.unknown"_qs};
}

void TestAppStateSupervision::overrideWarnings()
{
    QFETCH(QStringList, grants);
    QFETCH(QStringList, warnings);
    AppStateFixture f;
    f.clock.setWallTime(at(u"19:40:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(u"a"_qs, u"A"_qs), AppLists::app(u"b"_qs, u"B"_qs), AppLists::app(u"c"_qs, u"C"_qs),
                  AppLists::app(u"d"_qs, u"D"_qs)});

    QStringList seen;
    const auto record = [&] {
        const auto &posts = f.notifications.posts();
        for (qsizetype i = seen.size(); i < posts.size(); ++i) {
            QVERIFY(posts[i].title == warningTitle);
            QVERIFY2(posts[i].body.endsWith(graceBodyEnd), qPrintable(posts[i].body));
            seen.append(Instants::toDateTime(f.clock.now()).toOffsetFromUtc(8 * 3600).toString(u"HH:mm:ss.zzz"_qs)
                        + u' ' + posts[i].body.chopped(graceBodyEnd.size()));
        }
    };
    // Step the clock in 100 ms so that each warning is seen at the moment it comes.
    const auto runTo = [&](Instant end) {
        while (f.clock.now() < end) {
            f.clock.advanceBy(std::min<Duration>(100ms, end - f.clock.now()));
            record();
        }
    };
    for (const QString &grant : grants) {
        const QStringList words = grant.split(u' ');
        runTo(at(words[0]));
        state.ignoreBlockedApp(words[1], QString(), at(words[2]));
    }
    runTo(at(u"20:06:00"_qs));
    QCOMPARE(seen, warnings);
}

// A warning is dropped only when it comes 120 s or more after the end it warns of.
void TestAppStateSupervision::lateOverrideWarning_data()
{
    QTest::addColumn<QString>("wake");
    QTest::addColumn<int>("posts");
    QTest::newRow("woken 60 s after the end") << u"20:01:00"_qs << 1;
    QTest::newRow("woken 119 s after the end") << u"20:01:59"_qs << 1;
    QTest::newRow("woken 120 s after the end") << u"20:02:00"_qs << 0;
    QTest::newRow("woken 150 s after the end") << u"20:02:30"_qs << 0;
}

void TestAppStateSupervision::lateOverrideWarning()
{
    QFETCH(QString, wake);
    QFETCH(int, posts);
    AppStateFixture f;
    f.clock.setWallTime(at(u"19:50:00"_qs));
    AppState &state = f.start();
    state.ignoreBlockedApp(x, QString(), at(u"20:00:00"_qs));
    f.clock.sleepUntil(at(wake));
    f.clock.fireDue();
    QCOMPARE(f.notifications.posts().size(), posts);
    // The expiry acts however late.
    QVERIFY(state.graceOverrides().isEmpty());
}

// X is blocked 19:00–21:00; at 20:00 an override to 20:01 leaves a loan to 21:01. At 20:01 X is quit and hidden and
// its sessions resume; the loan keeps X blocked past the window until 21:01.
void TestAppStateSupervision::overrideEndingInsideItsWindow()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(x, u"X"_qs)});
    const RunningApp running = f.runningApps.launch(x, u"X"_qs);
    addRule(state, x, hm(19, 0), hm(21, 0));
    state.refreshSupervisionStatus();
    QVERIFY(state.blockedBundleIDCache().contains(x));
    const FocusSession focus = session(x, at(u"20:30:00"_qs));
    state.sessionManager().begin(focus);
    f.runningApps.clearRequests();

    state.ignoreBlockedApp(x, u"ignored name"_qs, at(u"20:01:00"_qs));
    QCOMPARE(show(storedUntil(f.preferences, overrideKey, x)), show(at(u"20:01:00"_qs)));
    // From the effective end, which the override just stored does not hide.
    QCOMPARE(show(storedUntil(f.preferences, loanKey, x)), show(at(u"21:01:00"_qs)));
    QVERIFY(state.sessionManager().isPaused(focus.id));
    QCOMPARE(f.timerPanelsMade, 1);
    QCOMPARE(state.graceOverrides(),
             (QList<AppState::GraceOverride>{{x, u"X"_qs, at(u"20:01:00"_qs)}}));
    QVERIFY(!state.blockedBundleIDCache().contains(x));

    f.clock.advanceTo(at(u"20:00:59.9"_qs));
    QCOMPARE(f.runningApps.requests(), QStringList());
    f.clock.advanceTo(at(u"20:01:00"_qs));
    QCOMPARE(f.runningApps.requests(), (QStringList{u"terminate %1 %2"_qs.arg(x).arg(running.pid),
                                                    u"hide %1 %2"_qs.arg(x).arg(running.pid)}));
    QVERIFY(!state.sessionManager().isPaused(focus.id));
    QVERIFY(state.graceOverrides().isEmpty());
    QVERIFY(!storedUntil(f.preferences, overrideKey, x));
    QVERIFY(state.blockedBundleIDCache().contains(x));

    f.clock.advanceTo(at(u"21:00:00"_qs));
    QVERIFY(state.blockedBundleIDCache().contains(x));
    f.clock.advanceTo(at(u"21:00:59.9"_qs));
    QVERIFY(state.blockedBundleIDCache().contains(x));
    QSignalSpy changed(&state, &AppState::changed);
    f.clock.advanceTo(at(u"21:01:00"_qs));
    QVERIFY(!state.blockedBundleIDCache().contains(x));
    QVERIFY(!changed.isEmpty());
}

// An override of an app whose block has no known end (here: none left when it was granted) stores no loan; at its
// end the app is not blocked, so it stays open and its sessions resume.
void TestAppStateSupervision::overrideEndingOutsideAnyBlock()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    f.runningApps.launch(x, u"X"_qs);
    f.preferences.setNumberMap(loanKey, {{y, Instants::secondsSince1970(at(u"23:00:00"_qs))}});
    const FocusSession focus = session(x, at(u"20:30:00"_qs));
    state.sessionManager().begin(focus);

    state.ignoreBlockedApp(x, QString(), at(u"20:01:00"_qs));
    QVERIFY(storedUntil(f.preferences, overrideKey, x).has_value());
    QCOMPARE(f.preferences.numberMap(loanKey)->keys(), QStringList{y});
    QVERIFY(state.sessionManager().isPaused(focus.id));

    f.clock.advanceTo(at(u"20:01:00"_qs));
    QCOMPARE(f.runningApps.requests(), QStringList());
    QVERIFY(!state.sessionManager().isPaused(focus.id));
    QVERIFY(state.graceOverrides().isEmpty());
}

// An expired override whose app has a live entry again (written after the list was built) keeps its sessions
// paused; the app is not quit, since the live entry lifts its block.
// X is blocked 22:11–22:15; at 22:12 the rest of the window is skipped, which leaves a loan to 22:18. At 22:13 the
// rule (or what stands beside it) changes: the loan goes when no enabled rule or plan targets X any more.
void TestAppStateSupervision::loanGoesWithItsCause_data()
{
    QTest::addColumn<QString>("beside"); // what else stands on X before the change
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("kept");
    QTest::newRow("turned off") << QString() << u"off"_qs << false;
    QTest::newRow("paused to the end of the window") << QString() << u"pause"_qs << false;
    QTest::newRow("deleted") << QString() << u"delete"_qs << false;
    QTest::newRow("replaced by an import") << QString() << u"import"_qs << false;
    QTest::newRow("another rule still targets X") << u"rule"_qs << u"delete"_qs << true;
    QTest::newRow("a group rule still covers X") << u"group rule"_qs << u"off"_qs << true;
    QTest::newRow("a plan that blocks still targets X") << u"blocking plan"_qs << u"delete"_qs << true;
    QTest::newRow("a plan that blocks nothing") << u"plain plan"_qs << u"delete"_qs << false;
    QTest::newRow("a live ad-hoc block still stands") << u"ad-hoc"_qs << u"off"_qs << true;
    QTest::newRow("only another app's rule changes") << QString() << u"other off"_qs << true;
}

void TestAppStateSupervision::loanGoesWithItsCause()
{
    QFETCH(QString, beside);
    QFETCH(QString, change);
    QFETCH(bool, kept);
    AppStateFixture f;
    f.clock.setWallTime(at(u"22:12:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(x, u"X"_qs), AppLists::app(y, u"Y"_qs)});
    StoreContext &context = state.container().mainContext();
    RestrictionRule *rule = addRule(state, x, hm(22, 11), hm(22, 15));
    RestrictionRule *other = addRule(state, y, hm(22, 11), hm(22, 15));
    if (beside == u"rule")
        addRule(state, x, hm(8, 0), hm(9, 0));
    if (beside == u"group rule") {
        auto *group = context.insert(std::make_unique<AppGroup>(u"娱乐"_qs, 0, QStringList{y, x}));
        context.insert(std::make_unique<RestrictionRule>(RestrictionTarget::group, group->refID(), hm(8, 0),
                                                         hm(9, 0), QList<int>{1, 2, 3, 4, 5, 6, 7}, true,
                                                         std::nullopt));
    }
    if (beside.endsWith(u"plan"_qs)) {
        context.insert(std::make_unique<QuitPlan>(
            QuitPlanTarget::apps, QString(), QStringList{x}, hm(8, 0), QList<int>{1, 2, 3, 4, 5, 6, 7},
            beside == u"blocking plan" ? QuitPlanBlockMode::minutes : QuitPlanBlockMode::none, 30, 0, true));
    }
    std::ignore = context.save();
    if (beside == u"ad-hoc")
        addAdHocBlock(state, x, at(u"22:15:30"_qs)); // the window still ends first

    state.ignoreBlockedApp(x, QString(), at(u"22:15:00"_qs));
    QCOMPARE(show(storedUntil(f.preferences, loanKey, x)), show(at(u"22:18:00"_qs)));

    f.clock.advanceTo(at(u"22:13:00"_qs));
    if (change == u"off") {
        rule->setIsEnabled(false);
    } else if (change == u"pause") {
        rule->setPausedUntil(at(u"22:15:00"_qs));
    } else if (change == u"delete") {
        context.remove(rule);
    } else if (change == u"import") {
        QCOMPARE(SupervisionImporter::apply(SupervisionExport{}, context, f.preferences),
                 SupervisionApplyResult::applied);
    } else {
        other->setIsEnabled(false);
    }
    std::ignore = context.save();
    // The change alone lets the loan go, before anything evaluates the blocks.
    QCoreApplication::processEvents();
    QCOMPARE(show(storedUntil(f.preferences, loanKey, x)), show(kept ? std::optional(at(u"22:18:00"_qs))
                                                                      : std::nullopt));

    f.clock.advanceTo(at(u"22:16:00"_qs));
    QCOMPARE(state.blockedBundleIDs(f.clock.now()).contains(x), kept);
    QCOMPARE(state.blockedBundleIDCache().contains(x), kept);
    f.clock.advanceTo(at(u"22:18:00"_qs));
    QVERIFY(!state.blockedBundleIDs(f.clock.now()).contains(x));
}

void TestAppStateSupervision::sessionsStayPausedWhileAnOverrideRemains()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    f.runningApps.launch(x, u"X"_qs);
    addRule(state, x, hm(19, 0), hm(21, 0));
    const FocusSession focus = session(x, at(u"20:30:00"_qs));
    state.sessionManager().begin(focus);
    state.ignoreBlockedApp(x, QString(), at(u"20:01:00"_qs));
    f.runningApps.clearRequests();

    f.clock.advanceTo(at(u"20:00:30"_qs));
    auto overrides = *f.preferences.numberMap(overrideKey);
    overrides.insert(x, Instants::secondsSince1970(at(u"20:10:00"_qs)));
    f.preferences.setNumberMap(overrideKey, overrides);

    f.clock.advanceTo(at(u"20:01:00"_qs));
    QVERIFY(state.sessionManager().isPaused(focus.id));
    QCOMPARE(f.runningApps.requests(), QStringList());
    QCOMPARE(state.graceOverrides(), (QList<AppState::GraceOverride>{{x, x, at(u"20:10:00"_qs)}}));
}

// The embedded app is not quit at its override's end: the guard's sweep, started again, kills it once it shows a
// window.
void TestAppStateSupervision::embeddedOverrideEndRestartsTheSweep()
{
    AppStateFixture f;
    f.existingPaths.append(embeddedPath);
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    addRule(state, embeddedID, hm(19, 0), hm(21, 0));
    state.embeddedGuard().refresh();
    state.refreshSupervisionStatus();

    state.ignoreBlockedApp(embeddedID, QString(), at(u"20:01:00"_qs));
    QCOMPARE(state.graceOverrides().first().appName, u"微信内置浏览器"_qs);
    // Opened during the override.
    runEmbeddedWithWindow(f, 4242);

    f.clock.advanceTo(at(u"20:01:00"_qs));
    QCOMPARE(f.processes.killed(), QList<qint64>());
    QCOMPARE(f.runningApps.requests(), QStringList());
    f.clock.advanceTo(at(u"20:01:02"_qs));
    QCOMPARE(f.processes.killed(), QList<qint64>{4242});
}

// The boundary timer wakes at the next rule boundary, ad-hoc end or loan end, whichever comes first, and refreshes.
void TestAppStateSupervision::boundaryTimer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("boundary");
    QTest::addColumn<bool>("blockedAfter");
    QTest::newRow("a rule window starts") << u"rule"_qs << u"21:00:00"_qs << true;
    QTest::newRow("an ad-hoc block ends") << u"adhoc"_qs << u"20:30:00"_qs << false;
    QTest::newRow("a loan ends") << u"loan"_qs << u"20:45:00"_qs << false;
}

void TestAppStateSupervision::boundaryTimer()
{
    QFETCH(QString, kind);
    QFETCH(QString, boundary);
    QFETCH(bool, blockedAfter);
    AppStateFixture f;
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    // A later rule, so that the boundary of the row comes first.
    addRule(state, y, hm(23, 0), hm(23, 30));
    if (kind == u"rule")
        addRule(state, x, hm(21, 0), hm(22, 0));
    else if (kind == u"adhoc")
        addAdHocBlock(state, x, at(boundary));
    else
        f.preferences.setNumberMap(loanKey, {{x, Instants::secondsSince1970(at(boundary))}});
    state.refreshSupervisionStatus();
    QCOMPARE(state.blockedBundleIDCache().contains(x), !blockedAfter);

    const Instant moment = at(boundary);
    f.clock.advanceTo(moment - 1ms);
    QCOMPARE(state.blockedBundleIDCache().contains(x), !blockedAfter);
    QSignalSpy changed(&state, &AppState::changed);
    QSignalSpy status(&state, &AppState::supervisionStatusChanged);
    f.clock.advanceTo(moment);
    QCOMPARE(state.blockedBundleIDCache().contains(x), blockedAfter);
    QVERIFY(!changed.isEmpty());
    if (kind == u"rule") // the status's next event moves on
        QCOMPARE(status.size(), 1);
}

// A session of X with 5 block minutes expires at 10:00: X is blocked until 10:05 and hidden, and let go at 10:05.
void TestAppStateSupervision::expiryBlock()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"09:50:00"_qs));
    AppState &state = f.start();
    const RunningApp running = f.runningApps.launch(x, u"X"_qs);
    state.sessionManager().begin(session(x, at(u"10:00:00"_qs), 5));
    f.runningApps.clearRequests();

    QSignalSpy changed(&state, &AppState::changed);
    f.clock.advanceTo(at(u"10:00:00"_qs));
    QCOMPARE(f.terminator.terminated, QStringList{x});
    const auto blocks = state.container().mainContext().fetch<AdHocBlock>();
    QCOMPARE(blocks.size(), 1);
    QCOMPARE(blocks.first()->bundleID(), x);
    QCOMPARE(show(blocks.first()->until()), show(at(u"10:05:00"_qs)));
    QVERIFY(f.runningApps.requests().contains(u"hide %1 %2"_qs.arg(x).arg(running.pid)));
    QVERIFY(state.blockedBundleIDCache().contains(x));
    QVERIFY(!changed.isEmpty());

    f.clock.advanceTo(at(u"10:04:59.9"_qs));
    QVERIFY(state.blockedBundleIDCache().contains(x));
    f.clock.advanceTo(at(u"10:05:00"_qs));
    QVERIFY(!state.blockedBundleIDCache().contains(x));
}

void TestAppStateSupervision::expiryBlockOfEmbeddedAppStartsTheSweep()
{
    AppStateFixture f;
    f.existingPaths.append(embeddedPath);
    f.clock.setWallTime(at(u"09:50:00"_qs));
    AppState &state = f.start();
    runEmbeddedWithWindow(f, 5151);
    state.sessionManager().begin(session(embeddedID, at(u"10:00:00"_qs), 5));

    f.clock.advanceTo(at(u"10:00:00"_qs));
    QVERIFY(state.blockedBundleIDCache().contains(embeddedID));
    QCOMPARE(f.processes.killed(), QList<qint64>());
    f.clock.advanceTo(at(u"10:00:02"_qs));
    QCOMPARE(f.processes.killed(), QList<qint64>{5151});
}

// Becoming active and waking both end the overrides that ran out meanwhile and refresh the status.
void TestAppStateSupervision::hooks_data()
{
    QTest::addColumn<QString>("hook");
    QTest::addColumn<bool>("withOverride");
    QTest::newRow("became active with an override") << u"active"_qs << true;
    QTest::newRow("became active without overrides") << u"active"_qs << false;
    QTest::newRow("woke with an override") << u"wake"_qs << true;
    QTest::newRow("woke without overrides") << u"wake"_qs << false;
}

void TestAppStateSupervision::hooks()
{
    QFETCH(QString, hook);
    QFETCH(bool, withOverride);
    AppStateFixture f;
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    const RunningApp running = f.runningApps.launch(x, u"X"_qs);
    addRule(state, x, hm(19, 0), hm(21, 0));
    const FocusSession focus = session(x, at(u"22:00:00"_qs));
    state.sessionManager().begin(focus);
    if (withOverride)
        state.ignoreBlockedApp(x, QString(), at(u"20:01:00"_qs));
    // A rule the last refresh has not seen.
    addRule(state, y, hm(19, 0), hm(21, 0));
    f.runningApps.clearRequests();

    f.clock.sleepUntil(at(u"20:05:00"_qs)); // no timer has fired
    QSignalSpy status(&state, &AppState::supervisionStatusChanged);
    if (hook == u"active") {
        f.activation.setActive(true);
    } else {
        f.sleepWake.sendDidWake(f.clock.now());
        QCoreApplication::processEvents();
    }
    QVERIFY(state.blockedBundleIDCache().contains(y));
    QCOMPARE(status.size(), 1); // one more active rule
    QVERIFY(state.graceOverrides().isEmpty());
    QVERIFY(!state.sessionManager().isPaused(focus.id));
    if (withOverride && hook == u"active") {
        QCOMPARE(f.runningApps.requests(), (QStringList{u"terminate %1 %2"_qs.arg(x).arg(running.pid),
                                                        u"hide %1 %2"_qs.arg(x).arg(running.pid)}));
    }
}

// The external guard's report of a blocked app opened elsewhere: the launcher comes forward with the prompt.
// A window from 17:20 to 18:00 every day, and the clock set by hand: the instants the rules call for are those of the
// new time, in both directions (the boundary, the warning, the guard's sweep at the start, the blocked set).
void TestAppStateSupervision::aClockSetIsHandledAsAWake_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QStringList>("requests");

    const QStringList none;
    const QStringList quitX{u"terminate org.example.x 2000"_qs, u"hide org.example.x 2000"_qs};
    QTest::newRow("set back before the start, the app opened then: warned, and quit at the start")
        << u"17:33:00"_qs
        << u"blocked | set 17:18:30 | unblocked | run | advance 17:19:44 | requests none | advance 17:19:45 | "
           "advance 17:19:59 | unblocked | requests none | advance 17:20:00 | blocked"_qs
        << QStringList{u"X"_qs + blockBodyEnd} << quitX;
    // Opened while blocked, it is hidden at once; the set quits it as a wake would.
    QTest::newRow("set back into the window: still blocked, the end is the new time's")
        << u"17:59:00"_qs << u"run | set 17:40:00 | blocked | advance 17:59:59 | blocked | advance 18:00:00 | unblocked"_qs
        << none << QStringList{u"hide org.example.x 2000"_qs} + quitX;
    QTest::newRow("set forward over the start: quit at once, no late warning")
        << u"17:10:00"_qs << u"run | set 17:25:00 | blocked"_qs << none << quitX;
    QTest::newRow("set forward over the start and the end: nothing to quit, the next start armed")
        << u"17:10:00"_qs
        << u"run | set 18:10:00 | unblocked | requests none | advance next 17:19:45 | advance next 17:20:00 | blocked"_qs
        << QStringList{u"X"_qs + blockBodyEnd} << quitX;
    QTest::newRow("set back a minute well before the start: the same start, warned once")
        << u"17:10:00"_qs << u"run | set 17:09:00 | unblocked | advance 17:19:59 | requests none"_qs
        << QStringList{u"X"_qs + blockBodyEnd} << none;
}

void TestAppStateSupervision::aClockSetIsHandledAsAWake()
{
    QFETCH(QString, start);
    QFETCH(QString, script);
    QFETCH(QStringList, warnings);
    QFETCH(QStringList, requests);
    AppStateFixture f;
    f.clock.setWallTime(at(start));
    AppState &state = f.start();
    addRule(state, x, hm(17, 20), hm(18, 0));
    state.refreshSupervisionStatus();

    // "17:20:00" on the test's Monday, "next 17:20:00" on the Tuesday after.
    const auto time = [](const QStringList &words) {
        return words[1] == u"next" ? at(words[2]) + std::chrono::hours(24) : at(words[1]);
    };
    for (const QString &step : script.split(u'|')) {
        const QStringList words = step.simplified().split(u' ');
        const QString &verb = words[0];
        if (verb == u"set")
            f.clock.setClockTo(time(words));
        else if (verb == u"advance")
            f.clock.advanceTo(time(words));
        else if (verb == u"run")
            f.runningApps.launch(x, u"X"_qs, 2000);
        else if (verb == u"blocked")
            QVERIFY2(state.blockedBundleIDCache().contains(x), qPrintable(step));
        else if (verb == u"unblocked")
            QVERIFY2(!state.blockedBundleIDCache().contains(x), qPrintable(step));
        else if (verb == u"requests")
            QCOMPARE(f.runningApps.requests(), QStringList{});
        else
            QFAIL(qPrintable(u"unknown step "_qs + step));
    }
    QCOMPARE(bodies(f.notifications), warnings);
    QCOMPARE(f.runningApps.requests(), requests);
}

// Every quit that a block follows is followed by a hide; an app that asks to save gets its question answered first.
// X asks and stays (the fakes' close request); once it stops answering, where the block holds it is hidden, with the
// prompt when the user declined; a quit with no block after it leaves it to the user.
void TestAppStateSupervision::anAppThatStaysAfterAQuit_data()
{
    QTest::addColumn<QString>("quit"); // what quits X at 20:00
    QTest::addColumn<CloseAnswer>("answer");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("prompted");

    for (const QString &quit : {u"window start"_qs, u"timed quit with a block"_qs, u"session end with a block"_qs,
                                u"override end"_qs}) {
        QTest::addRow("%s, declined: hidden with the prompt", qPrintable(quit))
            << quit << CloseAnswer::declined << true << true;
        QTest::addRow("%s, unanswered: hidden quietly", qPrintable(quit))
            << quit << CloseAnswer::unanswered << true << false;
    }
    QTest::newRow("timed quit without a block, declined: left alone")
        << u"timed quit"_qs << CloseAnswer::declined << false << false;
    QTest::newRow("session end without a block, unanswered: left alone")
        << u"session end"_qs << CloseAnswer::unanswered << false << false;
}

void TestAppStateSupervision::anAppThatStaysAfterAQuit()
{
    QFETCH(QString, quit);
    QFETCH(CloseAnswer, answer);
    QFETCH(bool, hidden);
    QFETCH(bool, prompted);

    AppStateFixture f;
    f.clock.setWallTime(at(u"19:50:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(x, u"X"_qs)});
    QWindow window;
    window.show();
    state.mainWindow = &window;
    f.runningApps.setTerminateAsks(true);
    const RunningApp running = f.runningApps.launch(x, u"X"_qs);
    StoreContext &context = state.container().mainContext();
    if (quit == u"window start"_qs) {
        addRule(state, x, hm(20, 0), hm(21, 0));
        state.externalLaunchGuard().sweepRunningBlocked();
        state.externalLaunchGuard().scheduleNextWindowSweep();
    } else if (quit.startsWith(u"timed quit"_qs)) {
        const bool block = quit.endsWith(u"block"_qs);
        context.insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{x}, hm(20, 0),
                                                  QList<int>{1, 2, 3, 4, 5, 6, 7},
                                                  block ? QuitPlanBlockMode::minutes : QuitPlanBlockMode::none, 30,
                                                  0, true));
        std::ignore = context.save();
        state.quitScheduler().reschedule();
    } else if (quit.startsWith(u"session end"_qs)) {
        f.terminator.control = &f.processControl;
        state.sessionManager().begin(
            session(x, at(u"20:00:00"_qs), quit.endsWith(u"block"_qs) ? std::optional<int>(30) : std::nullopt));
    } else if (quit == u"override end"_qs) {
        addRule(state, x, hm(19, 0), hm(21, 0));
        state.ignoreBlockedApp(x, QString(), at(u"20:00:00"_qs));
    }
    state.refreshSupervisionStatus();
    f.runningApps.clearRequests();
    state.setBlockedPrompt(std::nullopt);

    f.clock.advanceTo(at(u"20:00:05"_qs));
    // Asked, and answering: its question stays in sight, nothing hidden.
    QVERIFY2(f.runningApps.requests().contains(u"terminate %1 %2"_qs.arg(x).arg(running.pid)),
             qPrintable(f.runningApps.requests().join(u", "_qs)));
    QVERIFY(!f.runningApps.requests().contains(u"hide %1 %2"_qs.arg(x).arg(running.pid)));
    QVERIFY(f.runningApps.isClosing(running));
    QVERIFY(!state.blockedPrompt());
    f.runningApps.clearRequests();

    f.runningApps.stayAfterClose(running, answer);
    QCOMPARE(f.runningApps.requests(),
             hidden ? QStringList{u"hide %1 %2"_qs.arg(x).arg(running.pid)} : QStringList{});
    QCOMPARE(bool(state.blockedPrompt()), prompted);
    if (prompted)
        QCOMPARE(state.blockedPrompt()->app.bundleID, x);
}

// An override ends over an app that declined an earlier quit: it is hidden, not asked again, and the warning before
// the end does not name it.
void TestAppStateSupervision::aDeclinedAppAtItsOverridesEnd()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"19:50:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(x, u"X"_qs), AppLists::app(y, u"Y"_qs)});
    const RunningApp declined = f.runningApps.launch(x, u"X"_qs);
    f.runningApps.launch(y, u"Y"_qs);
    f.runningApps.setAsked(declined.pid);
    addRule(state, x, hm(19, 0), hm(21, 0));
    addRule(state, y, hm(19, 0), hm(21, 0));
    state.ignoreBlockedApp(x, QString(), at(u"20:00:00"_qs));
    state.ignoreBlockedApp(y, QString(), at(u"20:00:00"_qs));
    f.runningApps.clearRequests();

    f.clock.advanceTo(at(u"19:59:45"_qs));
    QCOMPARE(bodies(f.notifications), QStringList{u"Y"_qs + graceBodyEnd});
    f.clock.advanceTo(at(u"20:00:00"_qs));
    // The seam decides that an instance asked before gets no second request; the hide follows the quit as ever.
    QVERIFY(f.runningApps.requests().contains(u"hide %1 %2"_qs.arg(x).arg(declined.pid)));
}

// At 17:33, inside X's window of 17:20 to 18:00, something is granted or imposed that ends at a time of its own; then
// the clock is set. A grant (an override of a minute, the "暂停本次限制" one to the window's end, a focus session of
// a minute) never lasts longer in real time than granted: a set back moves its end back by the set's size. A block
// of Y (an ad-hoc block, a loan) never ends sooner: a set forward moves its end forward. The other way round, and for
// what stands on the wall clock (a rule's pause, its window's start), nothing moves. An end that had come before the
// set ("quietly": the clock stood there unannounced, its timers not yet run) is over at the set, not put ahead again.
// What is stored, what the timer panel and the prompt show, and when the thing ends all follow.
void TestAppStateSupervision::aClockSetGrantsNoMoreAndBlocksNoLess_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("quietly"); // where the clock stood before the set
    QTest::addColumn<QString>("setTo");
    QTest::addColumn<QString>("end"); // "over": ended at the set; "next ...": on the next day

    const QString before = u"17:33:00"_qs;
    QTest::newRow("an override of a minute, set back over the window's start: it still ends a minute on")
        << u"override"_qs << before << u"17:19:40"_qs << u"17:20:40"_qs;
    QTest::newRow("an override of a minute, set forward: kept") << u"override"_qs << before << u"17:33:30"_qs
                                                                << u"17:34:00"_qs;
    QTest::newRow("暂停本次限制, set back: its end moves back") << u"pause"_qs << before << u"17:19:40"_qs
                                                               << u"17:46:40"_qs;
    QTest::newRow("暂停本次限制, set forward: kept") << u"pause"_qs << before << u"17:43:00"_qs << u"18:00:00"_qs;
    QTest::newRow("a focus session of a minute, set back an hour: it still ends a minute on")
        << u"session"_qs << before << u"16:33:00"_qs << u"16:34:00"_qs;
    QTest::newRow("a focus session, set forward: kept") << u"session"_qs << before << u"17:33:30"_qs
                                                        << u"17:34:00"_qs;
    QTest::newRow("an ad-hoc block, set forward: it ends as much later") << u"adhoc"_qs << before << u"17:50:00"_qs
                                                                         << u"17:57:00"_qs;
    QTest::newRow("an ad-hoc block, set back: kept") << u"adhoc"_qs << before << u"17:19:40"_qs << u"17:40:00"_qs;
    QTest::newRow("a loan, set forward: it ends as much later") << u"loan"_qs << before << u"17:50:00"_qs
                                                                << u"18:02:00"_qs;
    QTest::newRow("a loan, set back: kept") << u"loan"_qs << before << u"17:19:40"_qs << u"17:45:00"_qs;
    QTest::newRow("an override over before the set, set back: not put ahead again")
        << u"override"_qs << u"17:35:00"_qs << u"17:19:40"_qs << u"over"_qs;
    QTest::newRow("a session over before the set, set back: quit at the set")
        << u"session"_qs << u"17:35:00"_qs << u"17:19:40"_qs << u"over"_qs;
    QTest::newRow("an ad-hoc block over before the set, set back: not put ahead again")
        << u"adhoc"_qs << u"17:41:00"_qs << u"17:19:40"_qs << u"over"_qs;
    QTest::newRow("a loan over before the set, set back: not put ahead again")
        << u"loan"_qs << u"17:46:00"_qs << u"17:19:40"_qs << u"over"_qs;
    QTest::newRow("a rule's pause, set back: still ends at 17:40") << u"rule pause"_qs << before << u"17:19:40"_qs
                                                                  << u"17:40:00"_qs;
    QTest::newRow("a rule's pause, set forward: still ends at 17:40") << u"rule pause"_qs << before
                                                                     << u"17:35:00"_qs << u"17:40:00"_qs;
    QTest::newRow("a rule's window, set back: still starts at 17:20") << u"window"_qs << before << u"17:19:40"_qs
                                                                     << u"17:20:00"_qs;
    QTest::newRow("a rule's window, set forward past it: next starts at 17:20")
        << u"window"_qs << before << u"18:10:00"_qs << u"next 17:20:00"_qs;
}

void TestAppStateSupervision::aClockSetGrantsNoMoreAndBlocksNoLess()
{
    QFETCH(QString, kind);
    QFETCH(QString, quietly);
    QFETCH(QString, setTo);
    QFETCH(QString, end);
    AppStateFixture f;
    f.clock.setWallTime(at(u"17:33:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(x, u"X"_qs), AppLists::app(y, u"Why"_qs)});
    RestrictionRule *rule = addRule(state, x, hm(17, 20), hm(18, 0));
    state.refreshSupervisionStatus();
    f.runningApps.launch(x, u"X"_qs, 2000);
    const Instant now = f.clock.now();

    if (kind == u"override") {
        state.ignoreBlockedApp(x, QString(), at(u"17:34:00"_qs));
    } else if (kind == u"pause") {
        QCOMPARE(show(state.ignoreSessionEnd(x, now)), show(at(u"18:00:00"_qs)));
        state.ignoreBlockedApp(x, QString(), state.ignoreSessionEnd(x, now));
    } else if (kind == u"session") {
        state.sessionManager().begin(session(x, at(u"17:34:00"_qs)));
    } else if (kind == u"adhoc") {
        addAdHocBlock(state, y, at(u"17:40:00"_qs));
    } else if (kind == u"loan") {
        f.preferences.setNumberMap(loanKey, {{y, Instants::secondsSince1970(at(u"17:45:00"_qs))}});
    } else if (kind == u"rule pause") {
        rule->setPausedUntil(at(u"17:40:00"_qs));
        std::ignore = state.container().mainContext().save();
    }
    state.refreshSupervisionStatus();
    if (kind == u"adhoc" || kind == u"loan")
        state.setBlockedPrompt(AppState::BlockedPromptInfo{AppLists::app(y, u"Why"_qs), state.blockedEndTime(y, now)});
    f.runningApps.clearRequests();

    const auto quitRequested = [&] {
        return kind == u"session" ? f.terminator.terminated.contains(x)
                                  : f.runningApps.requests().contains(u"terminate %1 2000"_qs.arg(x));
    };
    // Whether the grant or the block is still in force, and what is stored and shown of its end.
    const auto inForce = [&] {
        if (kind == u"override" || kind == u"pause")
            return !state.graceOverrides().isEmpty() && !quitRequested();
        if (kind == u"session")
            return !state.sessionManager().sessions().isEmpty() && !quitRequested();
        if (kind == u"adhoc" || kind == u"loan")
            return state.blockedBundleIDCache().contains(y);
        return !state.blockedBundleIDs(f.clock.now()).contains(x); // paused, or outside its window
    };
    const auto stored = [&]() -> std::optional<Instant> {
        if (kind == u"override" || kind == u"pause")
            return storedUntil(f.preferences, overrideKey, x);
        if (kind == u"session") {
            const QList<FocusSession> onDisk = FocusSessionStore(f.dataFolder()).load();
            return onDisk.isEmpty() ? std::nullopt : std::optional(onDisk.first().deadline);
        }
        if (kind == u"adhoc") {
            const auto rows = state.container().mainContext().fetch<AdHocBlock>();
            return rows.isEmpty() ? std::nullopt : std::optional(rows.first()->until());
        }
        if (kind == u"loan")
            return storedUntil(f.preferences, loanKey, y);
        return rule->pausedUntil();
    };
    const auto shown = [&]() -> std::optional<Instant> {
        if (kind == u"override" || kind == u"pause") {
            const auto &graces = state.graceOverrides();
            return graces.isEmpty() ? std::nullopt : std::optional(graces.first().until);
        }
        if (kind == u"session") {
            const auto &sessions = state.sessionManager().sessions();
            return sessions.isEmpty() ? std::nullopt : std::optional(sessions.first().deadline);
        }
        if (kind == u"adhoc" || kind == u"loan")
            return state.blockedPrompt()->until;
        return rule->pausedUntil();
    };
    QCOMPARE(inForce(), kind != u"window"); // inside the window, X is blocked

    f.clock.setWallTime(at(quietly));
    f.clock.setClockTo(at(setTo));
    QCOMPARE(rule->startMinute(), hm(17, 20));
    QCOMPARE(rule->endMinute(), hm(18, 0));
    if (end == u"over") {
        QVERIFY(!inForce());
        QCOMPARE(show(stored()), show(std::nullopt));
        if (kind == u"override" || kind == u"session")
            QVERIFY(quitRequested()); // the override's app is blocked again by the loan it left
        return;
    }
    const Instant until = end.startsWith(u"next ") ? at(end.mid(5)) + std::chrono::hours(24) : at(end);
    if (kind != u"window") {
        QCOMPARE(show(stored()), show(until));
        QCOMPARE(show(shown()), show(until));
    }
    QVERIFY(inForce());
    f.clock.advanceTo(until - 1ms);
    QVERIFY(inForce());
    f.clock.advanceTo(until);
    QVERIFY(!inForce());
}

void TestAppStateSupervision::promptBlockedLaunch_data()
{
    QTest::addColumn<QString>("bundleID");
    QTest::addColumn<QString>("runningName"); // "-": reported without a running instance
    QTest::addColumn<bool>("windowShown");
    QTest::addColumn<QString>("promptName"); // empty: no prompt
    QTest::addColumn<QString>("promptPath");
    QTest::newRow("a scanned app") << x << u"X instance"_qs << true << u"X"_qs
                                   << u"/usr/share/applications/org.example.x.desktop"_qs;
    QTest::newRow("a running app that is not scanned") << y << u"Why"_qs << true << u"Why"_qs << u"/"_qs;
    QTest::newRow("running without a name") << y << QString() << true << y << u"/"_qs;
    QTest::newRow("neither scanned nor running") << y << u"-"_qs << true << QString() << QString();
    QTest::newRow("window closed") << x << u"X instance"_qs << false << QString() << QString();
}

void TestAppStateSupervision::promptBlockedLaunch()
{
    QFETCH(QString, bundleID);
    QFETCH(QString, runningName);
    QFETCH(bool, windowShown);
    QFETCH(QString, promptName);
    QFETCH(QString, promptPath);
    AppStateFixture f;
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    f.finishScan({AppLists::app(x, u"X"_qs)});
    addRule(state, x, hm(19, 0), hm(21, 0));
    addRule(state, y, hm(19, 0), hm(21, 30));
    QWindow window;
    window.show();
    state.mainWindow = &window;
    if (!windowShown)
        window.hide();

    if (runningName == u"-")
        f.runningApps.activate(RunningApp{77, bundleID, u"gone"_qs, {}, u"77"_qs});
    else
        f.runningApps.launch(bundleID, runningName);

    if (promptName.isEmpty()) {
        QVERIFY(!state.blockedPrompt());
        QCOMPARE(f.activation.activateCount(), 0);
        return;
    }
    QCOMPARE(f.activation.activateCount(), 1);
    QVERIFY(state.blockedPrompt());
    const AppInfo &app = state.blockedPrompt()->app;
    QCOMPARE(app.bundleID, bundleID);
    QCOMPARE(app.name, promptName);
    QCOMPARE(app.path(), promptPath);
    QVERIFY(!app.installedAt);
    QVERIFY(app.aliases.isEmpty());
    QCOMPARE(show(state.blockedPrompt()->until), show(at(bundleID == x ? u"21:00:00"_qs : u"21:30:00"_qs)));
}

// The guide shows once per installation while notifications stay denied.
void TestAppStateSupervision::notificationGuide_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("stored"); // "-": nothing stored
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("storedAfter");
    QTest::newRow("a new installation") << u"8:1:42|1767225600"_qs << u"-"_qs << true << u"8:1:42|1767225600"_qs;
    QTest::newRow("reinstalled") << u"8:1:43|1767229999"_qs << u"8:1:42|1767225600"_qs << true
                                 << u"8:1:43|1767229999"_qs;
    QTest::newRow("the same copy again") << u"8:1:42|1767225600"_qs << u"8:1:42|1767225600"_qs << false
                                         << u"8:1:42|1767225600"_qs;
    QTest::newRow("no stamp") << QString() << u"-"_qs << false << u"-"_qs;
}

void TestAppStateSupervision::notificationGuide()
{
    QFETCH(QString, stamp);
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    QFETCH(QString, storedAfter);
    AppStateFixture f;
    f.installStamp = stamp;
    if (stored != u"-")
        f.preferences.setString(u"notificationGuideShownInstallStamp"_qs, stored);
    f.notifications.setStatus(NotificationAuthorization::denied);
    AppState &state = f.start();
    QCoreApplication::processEvents();
    f.clock.advanceBy(1500ms);
    QCoreApplication::processEvents();
    QCOMPARE(state.showNotificationGuide(), shown);
    QCOMPARE(f.preferences.stringValue(u"notificationGuideShownInstallStamp"_qs).value_or(u"-"_qs), storedAfter);
}

// The timers belong to the state: once it is gone, none of them fires.
void TestAppStateSupervision::timersGoWithTheState()
{
    AppStateFixture f;
    f.clock.setWallTime(at(u"20:00:00"_qs));
    AppState &state = f.start();
    f.runningApps.launch(x, u"X"_qs);
    f.runningApps.launch(y, u"Y"_qs);
    addRule(state, x, hm(19, 0), hm(21, 0));
    addRule(state, y, hm(20, 30), hm(21, 0));
    state.refreshSupervisionStatus();
    state.ignoreBlockedApp(x, QString(), at(u"20:05:00"_qs));
    f.runningApps.clearRequests();

    f.state.reset();
    f.clock.advanceTo(at(u"21:30:00"_qs));
    QCOMPARE(bodies(f.notifications), QStringList());
    QCOMPARE(f.runningApps.requests(), QStringList());
}

int main(int argc, char *argv[])
{
    // Every schedule here is read in one fixed zone, whatever the machine's.
    qputenv("TZ", "Asia/Shanghai");
    QGuiApplication app(argc, argv);
    TestAppStateSupervision test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_appstate_supervision.moc"
