/*
 * Tests ExternalLaunchGuard against fakes: a virtual clock for time and timers, fake sleep/wake
 * signals, fake running apps that record the hide and terminate requests sent to them as strings,
 * and a fake process table. Rig wires these together and starts the guard with callbacks for the
 * rules, the blocked set and the prompt. Tests then launch, activate or open windows, move or set
 * the clock, send wakes, and compare the new requests and prompts. The behaviour under test is
 * hiding of blocked launches and activations, with a 2 s prompt throttle; sweeps (terminate, then
 * hide) of running blocked apps at start, at armed window starts and after wakes or clock sets;
 * and exemptions, instances answering a quit, and quitting where hiding fails.
 */
#include "externallaunchguard.h"

#include "appidentity.h"
#include "appprocesscontrol.h"
#include "embeddedprocessfamily.h"
#include "fake/fakeprocesstable.h"
#include "fake/fakerunningapps.h"
#include "fake/fakesleepwake.h"
#include "fake/virtualclock.h"
#include "scheduletesting.h"

#include <QTest>

#include <memory>

namespace {

const QString videoID = u"org.example.Video"_qs;
const QString musicID = u"org.example.Music"_qs;
// The one app in the registry below, an embedded app that the guard leaves alone.
const QString browserID = u"org.example.Chat.Browser"_qs;

using ScheduleTesting::eveningRule;

// A guard over fake running apps, with an embedded app in the registry (installed or not makes no difference here)
// and a blocked set that the test sets or that follows the evening window (21:00 to 22:00 UTC).
struct Rig
{
    VirtualClock clock;
    FakeSleepWake power;
    FakeRunningApps apps;
    // The predicate reports every path as present.
    EmbeddedAppRegistry registry{
        {EmbeddedApp{browserID, u"内置浏览器"_qs, u"/opt/chat/browser"_qs, u"org.example.Chat"_qs, {}}},
        [](const QString &) { return true; },
    };
    FakeProcessTable processes;
    // Members are built in declaration order, so processes exists before family, and family and
    // registry before control.
    EmbeddedProcessFamily family{processes};
    AppProcessControl control{apps, family, registry};
    // Ids blocked at any time, on top of the evening set.
    QSet<QString> blocked;
    QStringList eveningBlocked; // blocked from 21:00 to 22:00
    // Handed out through rulesProvider; these rules decide which window-start timer the guard
    // arms.
    QList<RestrictionRuleSnapshot> rules;
    // Records each id passed to the prompt callback, in call order.
    QStringList prompts;
    // Held by pointer so fields can be set before start() and the guard destroyed on its own; as
    // the last member it is also destroyed first, before the state its callbacks capture.
    std::unique_ptr<ExternalLaunchGuard> guard;

    QSet<QString> blockedAt(Instant t) const
    {
        auto out = blocked;
        // Time since midnight UTC; the window is half-open, so 21:00 is blocked and 22:00 is not.
        const auto sinceMidnight = t - std::chrono::floor<std::chrono::days>(t);
        if (sinceMidnight >= 21h && sinceMidnight < 22h) {
            for (const auto &id : eveningBlocked)
                out.insert(id);
        }
        return out;
    }

    void start()
    {
        // The virtual clock serves as both clock and timers, and the fake apps as both workspace
        // and running-app list.
        guard = std::make_unique<ExternalLaunchGuard>(ExternalLaunchGuard::Seams{
            .clock = clock,
            .timers = clock,
            .workspace = apps,
            .sleepWake = power,
            .control = control,
            .runningApps = apps,
            .registry = registry,
            .rulesProvider = [this] { return rules; },
            .blockedProvider = [this](Instant t) { return blockedAt(t); },
            .promptBlockedLaunch = [this](const QString &id) { prompts.append(id); },
            .calendarProvider = [] { return ScheduleCalendar(QTimeZone::utc()); },
        });
    }

    [[nodiscard]] QStringList takeRequests()
    {
        // Returning and clearing together lets each comparison see only the requests made since
        // the last one.
        const auto out = apps.requests();
        apps.clearRequests();
        return out;
    }

    Instant today(std::chrono::minutes sinceMidnight) const
    {
        // Midnight of the virtual clock's current day plus the given offset, e.g. today(21h) is
        // 21:00 today.
        return Instant{std::chrono::floor<std::chrono::days>(clock.now())} + sinceMidnight;
    }

    QDateTime nextDeadline() const
    {
        const auto d = clock.nextWallDeadline();
        // An empty QDateTime stands for no pending wall-clock deadline, which armedStart compares
        // against.
        return d ? Instants::toDateTime(*d) : QDateTime();
    }
};

const QStringList nothing;

QStringList hiddenOnly(const QString &bundleID, qint64 pid)
{
    // Uses the same "hide <id> <pid>" format as the requests the fake apps record.
    return {u"hide %1 %2"_qs.arg(bundleID).arg(pid)};
}

} // namespace

class TestExternalLaunchGuard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void launchAndActivation_data();
    void launchAndActivation();
    void promptThrottle_data();
    void promptThrottle();
    void runningBlockedAppsQuitAtStart();
    void windowStart_data();
    void windowStart();
    void asleepAcrossWindowStart();
    void aClockSetIsHandledAsAWake_data();
    void aClockSetIsHandledAsAWake();
    void armedStart_data();
    void armedStart();
    void unsetPromptStillHides();
    void teardownStopsEverything();
    void aNewWindowIsHiddenLikeAnActivation();
    void anInstanceAnsweringAQuitIsLeftAlone();
    void anAppThatStaysAfterAQuit_data();
    void anAppThatStaysAfterAQuit();
    void whereHidingCannotHoldTheAppIsQuit_data();
    void whereHidingCannotHoldTheAppIsQuit();
    void aGuardToldToWaitSweepsOnlyWhenAsked();
};

void TestExternalLaunchGuard::launchAndActivation_data()
{
    QTest::addColumn<bool>("activation");
    QTest::addColumn<QString>("bundleID");
    QTest::addColumn<bool>("secondInstance");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("prompts");

    const QStringList hidden{u"hide org.example.Video 2000"_qs};
    const QStringList prompted{videoID};
    QTest::newRow("blocked app launched") << false << videoID << false << hidden << prompted;
    QTest::newRow("blocked app activated") << true << videoID << false << hidden << prompted;
    // Activating one of two instances hides both, yet prompts only once.
    QTest::newRow("every instance hidden, one prompt")
        << true << videoID << true << QStringList{u"hide org.example.Video 2000"_qs, u"hide org.example.Video 2001"_qs}
        << prompted;
    QTest::newRow("app that is not blocked") << false << musicID << false << nothing << nothing;
    // The program's own id is blocked here but never acted on.
    QTest::newRow("the program itself, blocked") << false << AppIdentity::bundleID() << false << nothing << nothing;
    QTest::newRow("embedded app, blocked") << true << browserID << false << nothing << nothing;
    // An empty id sits in the blocked set (see below) and must still be ignored.
    QTest::newRow("no identifier") << false << QString() << false << nothing << nothing;
}

void TestExternalLaunchGuard::launchAndActivation()
{
    QFETCH(bool, activation);
    QFETCH(QString, bundleID);
    QFETCH(bool, secondInstance);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, prompts);

    Rig rig;
    rig.start();
    RunningApp app;
    // These instances start before anything is blocked, so their launches are not handled as
    // blocked.
    if (activation || secondInstance) {
        app = rig.apps.launch(bundleID, {}, 2000);
        if (secondInstance)
            rig.apps.launch(bundleID, {}, 2001);
    }
    // Every exempt id is put in the blocked set, so only the exemption can keep those rows quiet.
    rig.blocked = {videoID, AppIdentity::bundleID(), browserID, QString()};
    if (activation)
        rig.apps.activate(app);
    else
        rig.apps.launch(bundleID, {}, 2000);
    QCOMPARE(rig.takeRequests(), requests);
    QCOMPARE(rig.prompts, prompts);
}

void TestExternalLaunchGuard::promptThrottle_data()
{
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<int>("wallClockShiftMinutes");
    QTest::addColumn<bool>("promptedAgain");

    QTest::newRow("activated again after 1.5 s") << 1500 << 0 << false;
    QTest::newRow("activated again after 1.9 s") << 1900 << 0 << false;
    QTest::newRow("activated again after 2.0 s") << 2000 << 0 << true;
    QTest::newRow("after 2.0 s with the wall clock set back an hour") << 2000 << -60 << true;
    QTest::newRow("after 1.9 s with the wall clock set forward an hour") << 1900 << 60 << false;
}

void TestExternalLaunchGuard::promptThrottle()
{
    QFETCH(int, gapMs);
    QFETCH(int, wallClockShiftMinutes);
    QFETCH(bool, promptedAgain);

    Rig rig;
    // Blocked before start, with nothing running yet, so start has nothing to sweep.
    rig.blocked = {videoID};
    rig.start();
    const auto app = rig.apps.launch(videoID, {}, 2000); // opened from the file manager
    QCOMPARE(rig.prompts, QStringList{videoID});

    // The gap runs on the virtual clock; the wall time is then shifted on its own, and the rows
    // expect the throttle to follow the elapsed 2 s, not the wall clock.
    rig.clock.advanceBy(std::chrono::milliseconds(gapMs));
    rig.clock.setWallTime(rig.clock.now() + std::chrono::minutes(wallClockShiftMinutes));
    rig.apps.activate(app);
    // Hidden every time; prompted only outside the throttle.
    QCOMPARE(rig.takeRequests(), (QStringList{u"hide org.example.Video 2000"_qs, u"hide org.example.Video 2000"_qs}));
    QCOMPARE(rig.prompts.size(), promptedAgain ? 2 : 1);
}

void TestExternalLaunchGuard::runningBlockedAppsQuitAtStart()
{
    Rig rig;
    rig.apps.launch(videoID, {}, 2000);
    rig.apps.launch(videoID, {}, 2001);
    rig.apps.launch(musicID, {}, 3000);
    // The program itself, with its real process id.
    rig.apps.launch(AppIdentity::bundleID(), {}, AppIdentity::processID());
    rig.apps.launch(browserID, {}, 4000);
    // Blocked but not running, the program itself, and the embedded app: none of them acted on.
    rig.blocked = {videoID, u"org.example.Notes"_qs, AppIdentity::bundleID(), browserID};
    rig.start();
    // Each instance is asked to terminate first, and the hides follow in the same instance order.
    QCOMPARE(rig.takeRequests(), (QStringList{u"terminate org.example.Video 2000"_qs,
                                              u"terminate org.example.Video 2001"_qs,
                                              u"hide org.example.Video 2000"_qs, u"hide org.example.Video 2001"_qs}));
    QCOMPARE(rig.prompts, nothing);

    rig.guard->sweepRunningBlocked(); // after a change of rules: again, no throttle
    // The two terminates and two hides again.
    QCOMPARE(rig.takeRequests().size(), 4);
    QCOMPARE(rig.prompts, nothing);
}

void TestExternalLaunchGuard::windowStart_data()
{
    QTest::addColumn<RestrictionTarget>("kind");
    QTest::addColumn<int>("lateSeconds");
    QTest::addColumn<bool>("swept");

    QTest::newRow("app rule, on time") << RestrictionTarget::app << 0 << true;
    QTest::newRow("group rule, on time") << RestrictionTarget::group << 0 << true;
    QTest::newRow("app rule, 119 s late") << RestrictionTarget::app << 119 << true;
    // A window-start timer that fires 120 s or more after its deadline does not sweep; 119 s still
    // does.
    QTest::newRow("app rule, 120 s late") << RestrictionTarget::app << 120 << false;
}

void TestExternalLaunchGuard::windowStart()
{
    QFETCH(RestrictionTarget, kind);
    QFETCH(int, lateSeconds);
    QFETCH(bool, swept);

    Rig rig;
    // A group rule names a group id and not the app; what gets blocked comes from eveningBlocked
    // either way.
    rig.rules = {eveningRule(kind, kind == RestrictionTarget::app ? videoID : u"group-video"_qs)};
    rig.eveningBlocked = {videoID};
    rig.apps.launch(videoID, {}, 2000);
    rig.start();
    // Nothing is blocked before 21:00, so start sweeps nothing and only arms the 21:00 timer.
    QCOMPARE(rig.takeRequests(), nothing);
    QCOMPARE(rig.nextDeadline(), Instants::toDateTime(rig.today(21h)));

    if (lateSeconds == 0) {
        rig.clock.advanceTo(rig.today(21h));
    } else {
        // To fire late, the clock sleeps past the deadline and the overdue timer is then fired by
        // hand.
        rig.clock.sleepUntil(rig.today(21h) + std::chrono::seconds(lateSeconds));
        rig.clock.fireDue();
    }
    const QStringList quitAndHidden{u"terminate org.example.Video 2000"_qs, u"hide org.example.Video 2000"_qs};
    QCOMPARE(rig.takeRequests(), swept ? quitAndHidden : nothing);
    QCOMPARE(rig.prompts, nothing);
    // Swept or not, the timer is armed again for 21:00 the next day.
    QCOMPARE(rig.nextDeadline(), Instants::toDateTime(rig.today(21h) + 24h));
}

void TestExternalLaunchGuard::asleepAcrossWindowStart()
{
    Rig rig;
    rig.rules = {eveningRule(RestrictionTarget::app, videoID)};
    rig.eveningBlocked = {videoID};
    rig.apps.launch(videoID, {}, 2000);
    rig.start();

    // Ten minutes late, well past the 120 s limit.
    rig.clock.sleepUntil(rig.today(21h) + 10min);
    rig.clock.fireDue();
    QCOMPARE(rig.takeRequests(), nothing); // the late check does nothing itself
    // The wake is what starts the sweep.
    rig.power.sendDidWake(rig.clock.now());
    QCOMPARE(rig.takeRequests(),
             (QStringList{u"terminate org.example.Video 2000"_qs, u"hide org.example.Video 2000"_qs}));
    QCOMPARE(rig.nextDeadline(), Instants::toDateTime(rig.today(21h) + 24h));
    // Handling the wake leaves a single pending timer.
    QCOMPARE(rig.clock.pendingTimerCount(), 1);
}

void TestExternalLaunchGuard::aClockSetIsHandledAsAWake_data()
{
    QTest::addColumn<QString>("script"); // "advance HH:MM", "set HH:MM" (the clock set by hand), "launch", "clear"
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("nextStartDay"); // the day of the next armed start, from today

    const QStringList quitAndHidden{u"terminate org.example.Video 2000"_qs, u"hide org.example.Video 2000"_qs};
    // The window is 21:00 to 22:00; the app runs from the start.
    QTest::newRow("set back before a start that was past: swept at the start of the new time")
        << u"advance 21:30 | clear | set 20:55 | advance 20:59 | check | advance 21:00"_qs << quitAndHidden << 1;
    QTest::newRow("set forward into the window: swept at once") << u"set 21:10"_qs << quitAndHidden << 1;
    // At 22:30 the window is over, so nothing is blocked and nothing is swept.
    QTest::newRow("set forward over the window: nothing to sweep") << u"set 22:30"_qs << QStringList{} << 1;
    // 20:30 is still before today's start, so the deadline stays at today's 21:00.
    QTest::newRow("set forward, still before the start: the same start") << u"set 20:30"_qs << QStringList{} << 0;
}

void TestExternalLaunchGuard::aClockSetIsHandledAsAWake()
{
    QFETCH(QString, script);
    QFETCH(QStringList, requests);
    QFETCH(int, nextStartDay);
    Rig rig;
    rig.rules = {eveningRule(RestrictionTarget::app, videoID)};
    rig.eveningBlocked = {videoID};
    rig.apps.launch(videoID, {}, 2000);
    rig.start();
    for (const QString &step : script.split(u'|')) {
        // simplified() trims the spaces around each step, so "advance 21:30" splits into exactly
        // two words.
        const QStringList words = step.simplified().split(u' ');
        // Evaluated only by the steps that carry a time; "clear" and "check" have no second word.
        const auto time = [&] {
            const QTime t = QTime::fromString(words[1], u"HH:mm"_qs);
            // Minutes since midnight, e.g. 20:55 gives 1255.
            return rig.today(std::chrono::minutes(t.hour() * 60 + t.minute()));
        };
        if (words[0] == u"advance")
            rig.clock.advanceTo(time());
        else if (words[0] == u"set")
            rig.clock.setClockTo(time());
        else if (words[0] == u"clear")
            rig.apps.clearRequests();
        else if (words[0] == u"check")
            QCOMPARE(rig.apps.requests(), nothing);
    }
    QCOMPARE(rig.takeRequests(), requests);
    QCOMPARE(rig.prompts, nothing);
    QCOMPARE(rig.nextDeadline(), Instants::toDateTime(rig.today(21h) + nextStartDay * 24h));
}

void TestExternalLaunchGuard::armedStart_data()
{
    QTest::addColumn<bool>("hasRule");
    QTest::addColumn<int>("pausedUntilMinute"); // -1: not paused
    QTest::addColumn<int>("expectedDayOffset");  // -1: no timer

    QTest::newRow("no rules: no timer") << false << -1 << -1;
    QTest::newRow("rule today at 21:00") << true << -1 << 0;
    // The pause covers today's 21:00 start, so the next armed start is tomorrow's.
    QTest::newRow("paused until 21:30: tomorrow's start") << true << 21 * 60 + 30 << 1;
}

void TestExternalLaunchGuard::armedStart()
{
    QFETCH(bool, hasRule);
    QFETCH(int, pausedUntilMinute);
    QFETCH(int, expectedDayOffset);

    Rig rig;
    if (hasRule) {
        auto rule = eveningRule(RestrictionTarget::app, videoID);
        if (pausedUntilMinute >= 0)
            rule.pausedUntil = rig.today(std::chrono::minutes(pausedUntilMinute));
        rig.rules = {rule};
    }
    rig.start();
    // With no rules, no timer is armed at all.
    QCOMPARE(rig.nextDeadline(), expectedDayOffset < 0
                                     ? QDateTime()
                                     : Instants::toDateTime(rig.today(21h) + expectedDayOffset * 24h));

    // A blocked app that runs when a pause ends is not swept by the timer, and launches are handled without rules.
    rig.apps.launch(videoID, {}, 2000);
    rig.apps.clearRequests();
    rig.blocked = {videoID};
    // 21:31 is past today's start; only in the row whose timer is armed for today does the timer
    // sweep.
    rig.clock.advanceTo(rig.today(21h + 31min));
    const QStringList quitAndHidden{u"terminate org.example.Video 2000"_qs, u"hide org.example.Video 2000"_qs};
    QCOMPARE(rig.takeRequests(), expectedDayOffset == 0 ? quitAndHidden : nothing);
    // A fresh launch is handled even with no rules: both instances are hidden and there is one
    // prompt.
    rig.apps.launch(videoID, {}, 2001);
    QCOMPARE(rig.takeRequests(),
             (QStringList{u"hide org.example.Video 2000"_qs, u"hide org.example.Video 2001"_qs}));
    QCOMPARE(rig.prompts, QStringList{videoID});
}

void TestExternalLaunchGuard::unsetPromptStillHides()
{
    VirtualClock clock;
    FakeSleepWake power;
    FakeRunningApps apps;
    // An empty registry, so no app is embedded.
    EmbeddedAppRegistry registry({}, {});
    FakeProcessTable processes;
    EmbeddedProcessFamily family(processes);
    AppProcessControl control(apps, family, registry);
    // No blocked provider, no prompt callback and no rules provider are given.
    ExternalLaunchGuard unset({
        .clock = clock,
        .timers = clock,
        .workspace = apps,
        .sleepWake = power,
        .control = control,
        .runningApps = apps,
        .registry = registry,
        .calendarProvider = [] { return ScheduleCalendar(QTimeZone::utc()); },
    });
    apps.launch(videoID, {}, 2000);
    QCOMPARE(apps.requests(), nothing); // no blocked provider: nothing is blocked

    // Has a blocked set but no prompt callback; the first guard stays alive and keeps doing
    // nothing.
    ExternalLaunchGuard noPrompt({
        .clock = clock,
        .timers = clock,
        .workspace = apps,
        .sleepWake = power,
        .control = control,
        .runningApps = apps,
        .registry = registry,
        .blockedProvider = [](Instant) { return QSet<QString>{videoID}; },
        .calendarProvider = [] { return ScheduleCalendar(QTimeZone::utc()); },
    });
    apps.clearRequests();
    apps.launch(videoID, {}, 2001);
    // Both instances are hidden even though there is no prompt callback to call.
    QCOMPARE(apps.requests(), (QStringList{u"hide org.example.Video 2000"_qs, u"hide org.example.Video 2001"_qs}));
}

void TestExternalLaunchGuard::teardownStopsEverything()
{
    Rig rig;
    rig.rules = {eveningRule(RestrictionTarget::app, videoID)};
    rig.eveningBlocked = {videoID};
    rig.blocked = {musicID};
    rig.start();
    // The one timer is for the 21:00 start.
    QCOMPARE(rig.clock.pendingTimerCount(), 1);

    rig.guard.reset();
    // Destroying the guard cancels its timer.
    QCOMPARE(rig.clock.pendingTimerCount(), 0);
    rig.apps.launch(musicID, {}, 3000);
    rig.apps.launch(videoID, {}, 2000);
    rig.power.sendDidWake(rig.clock.now());
    rig.clock.advanceTo(rig.today(21h) + 1min);
    // A launch, a wake and the passing window start all go unanswered once the guard is gone.
    QCOMPARE(rig.takeRequests(), nothing);
    QCOMPARE(rig.prompts, nothing);
}

void TestExternalLaunchGuard::aNewWindowIsHiddenLikeAnActivation()
{
    Rig rig;
    rig.start();
    const auto app = rig.apps.launch(videoID, {}, 2000);
    rig.blocked = {videoID};
    // The window of an app that was blocked after it started: hidden and prompted, then only hidden within 2 s.
    Q_EMIT rig.apps.didOpenWindow(app);
    QCOMPARE(rig.takeRequests(), QStringList{u"hide org.example.Video 2000"_qs});
    QCOMPARE(rig.prompts, QStringList{videoID});
    // 500 ms is inside the 2 s prompt throttle.
    rig.clock.advanceBy(500ms);
    Q_EMIT rig.apps.didOpenWindow(app);
    QCOMPARE(rig.takeRequests(), QStringList{u"hide org.example.Video 2000"_qs});
    QCOMPARE(rig.prompts.size(), 1);
    // Windows of apps that are not blocked stay.
    const auto music = rig.apps.launch(musicID, {}, 3000);
    Q_EMIT rig.apps.didOpenWindow(music);
    QCOMPARE(rig.takeRequests(), nothing);
}

void TestExternalLaunchGuard::anInstanceAnsweringAQuitIsLeftAlone()
{
    Rig rig;
    rig.blocked = {videoID};
    const auto asked = rig.apps.launch(videoID, {}, 2000);
    // Marked as already answering a quit before the guard starts.
    rig.apps.setClosing(2000);
    rig.start();
    // The sweep asks it to quit; its question to save shows up as a new window and takes the front: not hidden, no
    // prompt over it.
    QCOMPARE(rig.takeRequests(), QStringList{u"terminate org.example.Video 2000"_qs});
    Q_EMIT rig.apps.didOpenWindow(asked);
    rig.apps.activate(asked);
    QCOMPARE(rig.takeRequests(), nothing);
    QCOMPARE(rig.prompts, nothing);
    // Another instance started meanwhile is a launch as ever; the one answering stays as it is.
    rig.apps.launch(videoID, {}, 2001);
    QCOMPARE(rig.takeRequests(), QStringList{u"hide org.example.Video 2001"_qs});
    QCOMPARE(rig.prompts, QStringList{videoID});
    // Once it is no longer answering (it stayed), coming forward hides it again.
    rig.apps.setClosing(2000, false);
    // 2 s puts the next activation past the prompt throttle.
    rig.clock.advanceBy(2s);
    rig.apps.activate(asked);
    // Activating 2000 hides both running instances and prompts once more.
    QCOMPARE(rig.takeRequests(), (QStringList{u"hide org.example.Video 2000"_qs, u"hide org.example.Video 2001"_qs}));
    QCOMPARE(rig.prompts, (QStringList{videoID, videoID}));
}

void TestExternalLaunchGuard::anAppThatStaysAfterAQuit_data()
{
    QTest::addColumn<CloseAnswer>("answer");
    QTest::addColumn<bool>("stillBlocked");  // when it stops answering
    QTest::addColumn<bool>("promptedBefore"); // a prompt for it less than 2 s before
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("prompts"); // new prompts for it

    const QStringList hidden{u"hide org.example.Video 2000"_qs};
    // The block still holds when the app stays, so it is hidden and prompted as a launch would be.
    QTest::newRow("the user declined while the block holds: hidden, with the prompt")
        << CloseAnswer::declined << true << false << hidden << 1;
    // With the question left unanswered, there is a hide but no prompt.
    QTest::newRow("its question was left unanswered: hidden quietly, as a sweep hides")
        << CloseAnswer::unanswered << true << false << hidden << 0;
    // An earlier prompt for the same id within 2 s leaves the hide without a second prompt.
    QTest::newRow("declined just after a prompt for it: hidden, no second prompt")
        << CloseAnswer::declined << true << true << hidden << 0;
    // Once the block has lifted, an app that stays gets no request.
    QTest::newRow("declined, and no block follows the quit: left alone")
        << CloseAnswer::declined << false << false << nothing << 0;
    QTest::newRow("unanswered, no block: left alone") << CloseAnswer::unanswered << false << false << nothing << 0;
}

void TestExternalLaunchGuard::anAppThatStaysAfterAQuit()
{
    QFETCH(CloseAnswer, answer);
    QFETCH(bool, stillBlocked);
    QFETCH(bool, promptedBefore);
    QFETCH(QStringList, requests);
    QFETCH(int, prompts);

    Rig rig;
    rig.rules = {eveningRule(RestrictionTarget::app, videoID)};
    rig.eveningBlocked = {videoID};
    // One minute before the window opens.
    rig.clock.advanceTo(rig.today(20h + 59min));
    // With this set, a terminate leaves the app asking a question instead of ending.
    rig.apps.setTerminateAsks(true);
    const auto video = rig.apps.launch(videoID, {}, 2000);
    rig.start();
    if (promptedBefore) {
        // Passing 21:00 fires the start timer before the second instance is launched.
        rig.clock.advanceTo(rig.today(21h));
        rig.apps.launch(videoID, {}, 2001); // prompted; its own hide goes with the requests below
        // The second instance ends, so only 2000 remains.
        rig.apps.quit(rig.apps.runningApps(videoID).last());
    }
    // The window starts: the running app is asked to quit; it asks to save, so the hide waits.
    rig.clock.advanceTo(rig.today(21h) + 1s);
    (void)rig.takeRequests();
    // The sweep left the instance answering a quit.
    QVERIFY(rig.apps.isClosing(video));
    // Lets the check below count only the prompts that follow the answer.
    const int promptsBefore = int(rig.prompts.size());
    if (!stillBlocked)
        rig.eveningBlocked.clear(); // an override from elsewhere, or the window ended meanwhile
    // The instance stops answering and stays, with the given answer.
    rig.apps.stayAfterClose(video, answer);
    QCOMPARE(rig.takeRequests(), requests);
    QCOMPARE(int(rig.prompts.size()) - promptsBefore, prompts);
    // It stays hidden while the block holds: any return to the front hides it again.
    if (stillBlocked) {
        // Past the prompt throttle, and only instance 2000 is still running.
        rig.clock.advanceBy(2s);
        rig.apps.activate(video);
        QCOMPARE(rig.takeRequests(), hiddenOnly(videoID, 2000));
    }
}

void TestExternalLaunchGuard::whereHidingCannotHoldTheAppIsQuit_data()
{
    QTest::addColumn<bool>("canHide");
    QTest::addColumn<bool>("windowless");
    QTest::addColumn<bool>("liftedWithinTheSecond");
    QTest::addColumn<QStringList>("atOnce");
    QTest::addColumn<QStringList>("afterASecond");

    const QStringList hide{u"hide org.example.Video 2000"_qs};
    const QStringList quit{u"terminate org.example.Video 2000"_qs};
    // When apps cannot be hidden, the launch is quit at once and nothing follows.
    QTest::newRow("no window system to hide it") << false << false << false << quit << nothing;
    // A hide is sent, and a second later, with no window found, a terminate.
    QTest::newRow("no window found within a second") << true << true << false << hide << quit;
    QTest::newRow("its window found") << true << false << false << hide << nothing;
    // The block lifts within the second, so the windowless app is not quit.
    QTest::newRow("windowless, but let through from the prompt") << true << true << true << hide << nothing;
}

void TestExternalLaunchGuard::whereHidingCannotHoldTheAppIsQuit()
{
    QFETCH(bool, canHide);
    QFETCH(bool, windowless);
    QFETCH(bool, liftedWithinTheSecond);
    QFETCH(QStringList, atOnce);
    QFETCH(QStringList, afterASecond);

    Rig rig;
    rig.blocked = {videoID};
    rig.apps.setCanHide(canHide);
    if (windowless)
        rig.apps.setWindowless(2000);
    rig.start();
    rig.apps.launch(videoID, {}, 2000);
    QCOMPARE(rig.takeRequests(), atOnce);
    QCOMPARE(rig.prompts, QStringList{videoID}); // the prompt comes either way
    if (liftedWithinTheSecond)
        rig.blocked.clear();
    // The check for a window is due at exactly 1000 ms: nothing at 999 ms, the result at 1000 ms.
    rig.clock.advanceBy(999ms);
    QCOMPARE(rig.takeRequests(), nothing);
    rig.clock.advanceBy(1ms);
    QCOMPARE(rig.takeRequests(), afterASecond);

    // An instance that ended before the second is over is not looked for.
    const auto second = rig.apps.launch(videoID, {}, 2001);
    rig.apps.setWindowless(2001);
    // The instance is quit before its second is over.
    rig.apps.quit(second);
    // Drops the hide or terminate from the second launch.
    rig.apps.clearRequests();
    rig.clock.advanceBy(2s);
    // No late terminate is sent for the instance that ended.
    QCOMPARE(rig.takeRequests(), nothing);
}

void TestExternalLaunchGuard::aGuardToldToWaitSweepsOnlyWhenAsked()
{
    Rig rig;
    rig.blocked = {videoID};
    // The app starts before any guard exists; the Rig's own guard is never started, so only the
    // one below acts.
    rig.apps.launch(videoID, {}, 2000);
    rig.apps.clearRequests();
    ExternalLaunchGuard guard({
        .clock = rig.clock,
        .timers = rig.clock,
        .workspace = rig.apps,
        .sleepWake = rig.power,
        .control = rig.control,
        .runningApps = rig.apps,
        .registry = rig.registry,
        .blockedProvider = [&rig](Instant t) { return rig.blockedAt(t); },
        .calendarProvider = [] { return ScheduleCalendar(QTimeZone::utc()); },
        .checkAtOnce = false,
    });
    // With checkAtOnce false, building the guard sweeps nothing.
    QCOMPARE(rig.takeRequests(), nothing);
    // An explicit sweep sends a terminate and then a hide.
    guard.sweepRunningBlocked();
    QCOMPARE(rig.takeRequests(),
             (QStringList{u"terminate org.example.Video 2000"_qs, u"hide org.example.Video 2000"_qs}));
}

// Builds a main() with a QCoreApplication; the fakes need no GUI.
QTEST_GUILESS_MAIN(TestExternalLaunchGuard)
#include "tst_externallaunchguard.moc"
