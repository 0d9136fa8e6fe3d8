/*
 * Drives the supervision panel model against a fixture-started app state, a recording re-arm and
 * four scanned apps, checking what each user action stores, which re-arm guards it calls and what
 * text it shows. Each test builds a Panel, which sets the virtual clock, starts the state,
 * finishes the scan and only then creates the model. Rules and plans are inserted and saved before
 * the model is asked to appear, rebuild or answer. The recording re-arm lists the guard calls in
 * order, optionally tagged with a snapshot of a rule's stored state, so a test sees both the order
 * and the state at each call. Row models are checked with QAbstractItemModelTester and signal
 * spies.
 */
#include "appstatefixture.h"
#include "scheduletesting.h"
#include "applists.h"
#include "recordingrearm.h"

#include "adhocblock.h"
#include "apppickermodel.h"
#include "appgroup.h"
#include "quitplan.h"
#include "restrictionrule.h"
#include "schedulecalendar.h"
#include "supervisionpanelmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The supervision panel's rules over the state object on fakes: the appear step, the turn-off card and its answers,
// the close cards, Escape and Return, the row texts, the linked blocks and the launch tab's counts and selections.
// On the virtual clock in Asia/Shanghai, from Monday 2026-03-02.
class TestSupervisionPanelModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appear();
    void purge();
    void switchOff_data();
    void switchOff();
    void switchOn();
    void pauseEnds_data();
    void pauseEnds();
    void closeCards();
    void escapeAndReturn();
    void planTitles();
    void ruleTexts();
    void linkedItems_data();
    void linkedItems();
    void linkedOrderAndTick();
    void launchTab();
    void focusPicker();
    void searchPagePicker();
    void restrictList_data();
    void restrictList();
    void rowsUpdateInPlace();
    void editorHooks();
    void factoryOwnsItsModel();
};

namespace {

using ScheduleTesting::instant;

// Placeholder bundle ids. Panel scans a to d with display names; gone is never scanned, so any
// text about it falls back to the raw id.
const QString a = u"org.example.a"_qs;
const QString b = u"org.example.b"_qs;
const QString c = u"org.example.c"_qs;
const QString d = u"org.example.d"_qs;
const QString gone = u"org.example.gone"_qs;

// Builds an instant in the test month from a day-and-time suffix at a fixed +08:00 offset, so
// "02T23:00:00" is 23:00 local, which is 15:00 UTC.
Instant at(const QString &dayTime)
{
    return instant(u"2026-03-"_qs + dayTime + u"+08:00"_qs);
}

// Minutes since midnight, the unit rules and plans take for their times: hm(23, 0) is 1380 and
// hm(7, 0) is 420, and a start above the end gives a window that runs past midnight, as the
// 23:00–07:00 cases below rely on.
constexpr int hm(int hour, int minute)
{
    return hour * 60 + minute;
}

// One panel under test with its own fixture and recording re-arm. The model is declared last, so
// it is destroyed first, before the state and re-arm it was built on.
struct Panel
{
    AppStateFixture f;
    RecordingRearm rearm;
    AppState *state = nullptr;
    std::unique_ptr<SupervisionPanelModel> model;

    // The clock is set before start() so the state begins at the given instant, and the scan is
    // finished before the model is made, so the model is created with the four apps already known.
    explicit Panel(const QString &now = u"02T12:00:00"_qs)
    {
        f.clock.setWallTime(at(now));
        state = &f.start();
        f.finishScan({AppLists::app(a, u"微信读书"_qs), AppLists::app(b, u"哔哩哔哩"_qs),
                      AppLists::app(c, u"小红书"_qs), AppLists::app(d, u"抖音"_qs)});
        model = std::make_unique<SupervisionPanelModel>(*state, rearm);
    }
    StoreContext &context() { return state->container().mainContext(); }
    // Inserts an enabled app rule active on all seven weekdays and saves at once, so a test begins
    // with no unsaved changes; once, when given, makes it a one-off for that day.
    RestrictionRule *rule(const QString &target, int start, int end, std::optional<Instant> once = std::nullopt)
    {
        RestrictionRule *r = context().insert(std::make_unique<RestrictionRule>(
            RestrictionTarget::app, target, start, end, QList<int>{1, 2, 3, 4, 5, 6, 7}, true, once));
        std::ignore = context().save();
        return r;
    }
    // Same for an enabled quit plan over explicit app ids on every weekday, with the quit minute
    // and the linked block's mode, minutes and end minute.
    QuitPlan *plan(QStringList ids, int quit, QuitPlanBlockMode mode, int minutes, int until)
    {
        QuitPlan *p = context().insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), std::move(ids),
                                                                  quit, QList<int>{1, 2, 3, 4, 5, 6, 7}, mode,
                                                                  minutes, until, true));
        std::ignore = context().save();
        return p;
    }
    // Makes every recorded re-arm call carry the rule's enabled flag, its pause end ("-" when
    // none) and whether the context has unsaved changes at the moment of the call, which shows
    // whether the guards ran before or after a change and its save.
    void watch(RestrictionRule *r)
    {
        rearm.watch = [this, r] {
            return u"enabled=%1 paused=%2 unsaved=%3"_qs.arg(int(r->isEnabled()))
                .arg(r->pausedUntil() ? ScheduleTesting::show(r->pausedUntil()) : u"-"_qs)
                .arg(int(context().hasChanges()));
        };
    }
};

// The three guard calls, in this order, that a rule change or a purge makes on the re-arm.
const QStringList guards{u"refresh"_qs, u"sweepRunningBlocked"_qs, u"scheduleNextWindowSweep"_qs};

} // namespace

// appear() opens the tab the state asked for and resets that request to the launch tab, with no
// re-arm calls and nothing left unsaved.
void TestSupervisionPanelModel::appear()
{
    Panel p;
    p.state->supervisionInitialTab = SupervisionTab::restrict;
    p.model->appear();
    QCOMPARE(p.model->tabRaw(), u"restrict"_qs);
    QCOMPARE(p.state->supervisionInitialTab, SupervisionTab::launch);
    QVERIFY(p.rearm.calls.isEmpty());
    QVERIFY(!p.context().hasChanges());

    // Plans without apps or without a group, as a rules file may bring them, stay and are listed; only rules
    // without a target go.
    QuitPlan *noApps = p.plan({}, hm(22, 0), QuitPlanBlockMode::none, 0, 0);
    QuitPlan *withApps = p.plan({a}, hm(22, 0), QuitPlanBlockMode::none, 0, 0);
    QuitPlan *noGroup = p.context().insert(std::make_unique<QuitPlan>(
        QuitPlanTarget::group, QString(), QStringList(), hm(23, 0), QList<int>{2}, QuitPlanBlockMode::none, 0, 0,
        true));
    std::ignore = p.context().save();
    // A second model on the same state sees the reset request and opens on launch; with no rule to
    // purge its appear() makes no re-arm calls.
    SupervisionPanelModel again(*p.state, p.rearm);
    again.appear();
    QCOMPARE(again.tabRaw(), u"launch"_qs);
    // Fetch keeps insertion order, so the list proves all three plans stayed, including the group
    // plan with no group.
    QCOMPARE(p.context().fetch<QuitPlan>(), (QList<QuitPlan *>{noApps, withApps, noGroup}));
    QCOMPARE(again.planTitle(*noApps), u"（未选择应用）"_qs);
    QVERIFY(!p.context().hasChanges());
    QVERIFY(p.rearm.calls.isEmpty());
}

// Appearing on the day after the start drops the rule with no target and the one-off for an
// earlier day, keeps the one-off for today, saves, and re-arms once with the three guards.
void TestSupervisionPanelModel::purge()
{
    Panel p(u"03T12:00:00"_qs);
    RestrictionRule *live = p.rule(a, hm(23, 0), hm(7, 0));
    p.rule(QString(), hm(23, 0), hm(7, 0));
    p.rule(b, hm(9, 0), hm(10, 0), at(u"02T00:00:00"_qs)); // yesterday's one-off
    RestrictionRule *today = p.rule(c, hm(13, 0), hm(14, 0), at(u"03T00:00:00"_qs));
    p.model->appear();
    QCOMPARE(p.context().fetch<RestrictionRule>(), (QList<RestrictionRule *>{live, today}));
    QVERIFY(!p.context().hasChanges());
    QCOMPARE(p.rearm.take(), guards);
    // A second purge finds nothing stale, and then no guard runs.
    p.model->purgeStaleRules();
    QVERIFY(p.rearm.calls.isEmpty());
}

// Each answer on the turn-off card: pause once keeps the rule on and pauses it to the window end,
// 07:00 local the next morning, which shows in UTC as 23:00 of the start day; always turns it off
// with no pause; cancel leaves both unchanged.
void TestSupervisionPanelModel::switchOff_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("paused");
    QTest::newRow("pause once") << int(SupervisionPanelModel::DisableChoice::pauseOnce) << true
                                << u"2026-03-02T23:00:00.000Z"_qs;
    QTest::newRow("always") << int(SupervisionPanelModel::DisableChoice::always) << false << u"none"_qs;
    QTest::newRow("cancel") << int(SupervisionPanelModel::DisableChoice::cancel) << true << u"none"_qs;
}

// At 22:00, an hour before a 23:00–07:00 window, clicking the on switch opens the card instead of
// turning the rule off.
void TestSupervisionPanelModel::switchOff()
{
    QFETCH(int, choice);
    QFETCH(bool, enabled);
    QFETCH(QString, paused);
    Panel p(u"02T22:00:00"_qs);
    RestrictionRule *r = p.rule(a, hm(23, 0), hm(7, 0));
    p.watch(r);
    p.model->rebuildRows();
    QCOMPARE(p.model->ruleRows()->rows().at(0).switchOn, true);
    // The click itself stores nothing: it sets the disable request and runs the three guards at
    // once, each snapshot still showing the rule enabled, unpaused and saved.
    p.model->ruleSwitchClicked(0);
    QVERIFY(p.model->hasDisableRequest());
    QVERIFY(p.model->canPauseOnce());
    // Re-armed at once, while the rule is still unchanged.
    QCOMPARE(p.rearm.take(), (QStringList{u"refresh [enabled=1 paused=- unsaved=0]"_qs,
                                          u"sweepRunningBlocked [enabled=1 paused=- unsaved=0]"_qs,
                                          u"scheduleNextWindowSweep [enabled=1 paused=- unsaved=0]"_qs}));
    // toggleRefresh is a counter; resolving any answer, cancel included, bumps it by exactly one
    // and clears the request, and the answer itself is saved without further re-arm calls.
    const int before = p.model->toggleRefresh();
    p.model->resolveDisable(SupervisionPanelModel::DisableChoice(choice));
    QCOMPARE(r->isEnabled(), enabled);
    QCOMPARE(ScheduleTesting::show(r->pausedUntil()), paused);
    QVERIFY(!p.context().hasChanges());
    QCOMPARE(p.model->toggleRefresh(), before + 1);
    QVERIFY(!p.model->hasDisableRequest());
    QVERIFY(p.rearm.calls.isEmpty());
    // The switch shows the stored state again (on after a cancel).
    QCOMPARE(p.model->ruleRows()->rows().at(0).switchOn, enabled && paused == u"none");
}

// A rule that is off and paused goes back on with one click and no card: the pause is cleared and
// saved, and only then do the guards run, as each call's snapshot shows.
void TestSupervisionPanelModel::switchOn()
{
    Panel p(u"02T22:00:00"_qs);
    RestrictionRule *r = p.rule(a, hm(23, 0), hm(7, 0));
    r->setIsEnabled(false);
    r->setPausedUntil(at(u"03T07:00:00"_qs));
    std::ignore = p.context().save();
    p.watch(r);
    p.model->rebuildRows();
    p.model->ruleSwitchClicked(0);
    QVERIFY(!p.model->hasDisableRequest());
    const QString state = u" [enabled=1 paused=- unsaved=0]"_qs;
    QCOMPARE(p.rearm.take(), (QStringList{guards[0] + state, guards[1] + state, guards[2] + state}));
}

// Where the pause would end: a daily window before it starts or after midnight inside it ends at
// 07:00 local on the next or the same morning, both 23:00 UTC of the start day; a one-off for a
// past day and a window whose start equals its end have no end, shown as "none".
void TestSupervisionPanelModel::pauseEnds_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("once");
    QTest::addColumn<QString>("pauseUntil");
    QTest::newRow("daily, before the window") << u"02T22:00:00"_qs << hm(23, 0) << hm(7, 0) << QString()
                                              << u"2026-03-02T23:00:00.000Z"_qs;
    QTest::newRow("daily, inside after midnight") << u"03T01:00:00"_qs << hm(23, 0) << hm(7, 0) << QString()
                                                  << u"2026-03-02T23:00:00.000Z"_qs;
    QTest::newRow("one-off already passed") << u"03T12:00:00"_qs << hm(9, 0) << hm(10, 0) << u"02T00:00:00"_qs
                                            << u"none"_qs;
    QTest::newRow("start equals end") << u"02T12:00:00"_qs << hm(9, 0) << hm(9, 0) << QString() << u"none"_qs;
}

void TestSupervisionPanelModel::pauseEnds()
{
    QFETCH(QString, now);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, once);
    QFETCH(QString, pauseUntil);
    Panel p(now);
    RestrictionRule *r = p.rule(a, start, end, once.isEmpty() ? std::nullopt : std::optional(at(once)));
    // setRule(rule, false) is the switch turned off: it opens the card carrying the computed pause
    // end rather than storing the change, and pause once is offered only when that end exists.
    p.model->setRule(*r, false);
    QVERIFY(p.model->hasDisableRequest());
    QCOMPARE(ScheduleTesting::show(p.model->disableRequest()->pauseUntil), pauseUntil);
    QCOMPARE(p.model->canPauseOnce(), pauseUntil != u"none");
    // Pause once without an end changes nothing but still saves and closes.
    p.model->resolveDisable(SupervisionPanelModel::DisableChoice::pauseOnce);
    QCOMPARE(ScheduleTesting::show(r->pausedUntil()), pauseUntil);
    QVERIFY(r->isEnabled());
}

// At 23:10 with a plan quitting at 23:00 and two ad-hoc blocks, one on a scanned app and one on
// the unscanned id; the slogan every card shows is read from the preferences.
void TestSupervisionPanelModel::closeCards()
{
    Panel p(u"02T23:10:00"_qs);
    p.f.preferences.setString(u"blockedSlogan"_qs, u"专注当下"_qs);
    QuitPlan *plan = p.plan({a}, hm(23, 0), QuitPlanBlockMode::minutes, 30, 0);
    AdHocBlock *named = p.context().insert(std::make_unique<AdHocBlock>(b, at(u"02T23:50:00"_qs)));
    AdHocBlock *unnamed = p.context().insert(std::make_unique<AdHocBlock>(gone, at(u"02T23:40:00"_qs)));
    std::ignore = p.context().save();

    using T = SupervisionPanelModel::CloseTarget;
    // CloseTarget holds the kind, the plan, the ad-hoc block, a session id and a session name;
    // only the fields its kind uses are filled.
    T planTarget{T::Kind::plan, plan, nullptr, {}, {}};
    T namedTarget{T::Kind::adhoc, nullptr, named, {}, {}};
    T unnamedTarget{T::Kind::adhoc, nullptr, unnamed, {}, {}};
    T sessionTarget{T::Kind::session, nullptr, nullptr, QUuid::createUuid(), u"写周报"_qs};
    auto card = [&](const T &t) {
        const auto k = p.model->closeCard(t);
        return QStringList{k.slogan, k.title, k.message, k.confirmTitle};
    };
    QCOMPARE(card(planTarget), (QStringList{u"专注当下"_qs, u"关闭并删除这条计划？"_qs,
                                            u"删除后，该定时退出与其联动禁启一并失效。"_qs, u"关闭并删除"_qs}));
    QCOMPARE(card(namedTarget), (QStringList{u"专注当下"_qs, u"关闭这条临时禁启？"_qs,
                                             u"「哔哩哔哩」将立即恢复可用。"_qs, u"关闭并解除"_qs}));
    // For an app that was never scanned the message names the raw bundle id.
    QCOMPARE(card(unnamedTarget).at(2), u"「org.example.gone」将立即恢复可用。"_qs);
    QCOMPARE(card(sessionTarget), (QStringList{u"专注当下"_qs, u"关闭并删除这条定时退出？"_qs,
                                               u"「写周报」将不再被自动退出，本次倒计时结束。"_qs, u"关闭并删除"_qs}));

    // Each re-arm call now records whether changes were unsaved, proving the plan was deleted and
    // saved before the reschedule and the three guards ran.
    p.rearm.watch = [&] { return u"unsaved=%1"_qs.arg(int(p.context().hasChanges())); };
    int refresh = p.model->toggleRefresh();
    p.model->setCloseTarget(planTarget);
    p.model->confirmClose();
    QVERIFY(!p.model->hasCloseTarget());
    QVERIFY(p.context().fetch<QuitPlan>().isEmpty());
    // Closing a plan adds a reschedule call ahead of the three guards.
    QCOMPARE(p.rearm.take(), (QStringList{u"reschedule [unsaved=0]"_qs, u"refresh [unsaved=0]"_qs,
                                          u"sweepRunningBlocked [unsaved=0]"_qs,
                                          u"scheduleNextWindowSweep [unsaved=0]"_qs}));
    QCOMPARE(p.model->toggleRefresh(), refresh + 1);

    // Closing an ad-hoc block deletes and saves just that block, with no re-arm calls, yet still
    // bumps the refresh counter once.
    p.model->setCloseTarget(namedTarget);
    p.model->confirmClose();
    QCOMPARE(p.context().fetch<AdHocBlock>(), QList<AdHocBlock *>{unnamed});
    QVERIFY(!p.context().hasChanges());
    QVERIFY(p.rearm.calls.isEmpty());
    QCOMPARE(p.model->toggleRefresh(), refresh + 2);

    // A session target clears the card but stores nothing and leaves the refresh counter as it
    // was.
    p.model->setCloseTarget(sessionTarget);
    p.model->confirmClose();
    QVERIFY(!p.model->hasCloseTarget());
    QCOMPARE(p.model->toggleRefresh(), refresh + 2);
}

void TestSupervisionPanelModel::escapeAndReturn()
{
    Panel p(u"02T22:00:00"_qs);
    RestrictionRule *r = p.rule(a, hm(23, 0), hm(7, 0));
    QuitPlan *plan = p.plan({a}, hm(23, 0), QuitPlanBlockMode::minutes, 30, 0);
    QSignalSpy dismissed(p.model.get(), &SupervisionPanelModel::dismissRequested);
    using T = SupervisionPanelModel::CloseTarget;

    // Both a close card and a disable card are open; Escape peels them one per press, the disable
    // card first.
    p.model->setCloseTarget(T{T::Kind::plan, plan, nullptr, {}, {}});
    p.model->setRule(*r, false);
    const int refresh = p.model->toggleRefresh();
    // Dropping the disable card by Escape does not bump the refresh counter, unlike an answer on
    // the card.
    p.model->escape();
    QVERIFY(!p.model->hasDisableRequest());
    QVERIFY(p.model->hasCloseTarget());
    QCOMPARE(p.model->toggleRefresh(), refresh);
    p.model->escape();
    QVERIFY(!p.model->hasCloseTarget());
    QCOMPARE(dismissed.count(), 0);
    // Only with nothing open does Escape ask for the panel's dismissal.
    p.model->escape();
    QCOMPARE(dismissed.count(), 1);

    // Return: the card's prominent button, never "完成"; nothing on a card without "只关闭单次".
    p.model->setRule(*r, false);
    // Return on the card takes pause once, here pausing until 07:00 local the next morning.
    p.model->returnPressed();
    QCOMPARE(ScheduleTesting::show(r->pausedUntil()), u"2026-03-02T23:00:00.000Z"_qs);
    // A window whose start equals its end offers no pause once, so Return leaves the card open and
    // the rule on.
    RestrictionRule *flat = p.rule(b, hm(9, 0), hm(9, 0));
    p.model->setRule(*flat, false);
    p.model->returnPressed();
    QVERIFY(p.model->hasDisableRequest());
    QVERIFY(flat->isEnabled());
    QCOMPARE(dismissed.count(), 1);
    // Escape closes that card, and Return with nothing open dismisses the panel.
    p.model->escape();
    p.model->returnPressed();
    QCOMPARE(dismissed.count(), 2);
}

// A group plan names its group or notes the group is gone. An app plan lists at most two scanned
// names, skipping ids that aren't scanned, and adds a count only when more than two named ids are
// given: {a, gone, b} shows two names and no count, while {a, b, c, d, a} counts 5, the duplicate
// included.
void TestSupervisionPanelModel::planTitles()
{
    Panel p;
    AppGroup *group = p.context().insert(std::make_unique<AppGroup>(u"学习"_qs, 0, QStringList{}));
    std::ignore = p.context().save();
    auto title = [&](QuitPlanTarget kind, const QString &groupID, const QStringList &ids) {
        QuitPlan plan(kind, groupID, ids, 0, {}, QuitPlanBlockMode::none, 0, 0, true);
        return p.model->planTitle(plan);
    };
    QCOMPARE(title(QuitPlanTarget::group, group->refID(), {}), u"分组：学习"_qs);
    QCOMPARE(title(QuitPlanTarget::group, u"nope"_qs, {}), u"（分组已删除）"_qs);
    QCOMPARE(title(QuitPlanTarget::apps, {}, {}), u"（未选择应用）"_qs);
    QCOMPARE(title(QuitPlanTarget::apps, {}, {gone}), u"（未选择应用）"_qs);
    QCOMPARE(title(QuitPlanTarget::apps, {}, {a}), u"微信读书"_qs);
    QCOMPARE(title(QuitPlanTarget::apps, {}, {a, gone, b}), u"微信读书、哔哩哔哩"_qs);
    QCOMPARE(title(QuitPlanTarget::apps, {}, {a, b, c}), u"微信读书、哔哩哔哩 等 3 个应用"_qs);
    QCOMPARE(title(QuitPlanTarget::apps, {}, {a, b, c, d, a}), u"微信读书、哔哩哔哩 等 5 个应用"_qs);

    // planBadge is empty for the none mode even with minutes set; "none" stands in only when the
    // optional is empty.
    auto badge = [](QuitPlanBlockMode mode, int minutes, int until) {
        QuitPlan plan(QuitPlanTarget::apps, {}, {}, 0, {}, mode, minutes, until, true);
        return SupervisionPanelModel::planBadge(plan).value_or(u"none"_qs);
    };
    QCOMPARE(badge(QuitPlanBlockMode::none, 30, 0), u"none"_qs);
    QCOMPARE(badge(QuitPlanBlockMode::minutes, 30, 0), u"禁启 30 分钟"_qs);
    QCOMPARE(badge(QuitPlanBlockMode::until, 0, hm(7, 5)), u"禁启至 07:05"_qs);

    // The pause suffix appears only while the pause end is later than now, noon of the start day;
    // an end at 11:00 that day is already over, so the text is returned as given.
    QCOMPARE(p.model->withPauseSuffix(u"每天 23:00 退出"_qs, at(u"03T07:00:00"_qs)),
             u"每天 23:00 退出 · 已暂停至明日 07:00"_qs);
    QCOMPARE(p.model->withPauseSuffix(u"每天 23:00 退出"_qs, at(u"02T11:00:00"_qs)), u"每天 23:00 退出"_qs);
    const ScheduleCalendar cal = ScheduleCalendar::system();
    // The window end gains a next-day prefix when it falls on a later day than the reference
    // instant: 07:00 next morning from 23:30 does, 21:30 from 21:00 does not.
    QCOMPARE(SupervisionPanelModel::windowEndText(at(u"02T21:30:00"_qs), cal, at(u"02T21:00:00"_qs)), u"21:30"_qs);
    QCOMPARE(SupervisionPanelModel::windowEndText(at(u"03T07:00:00"_qs), cal, at(u"02T23:30:00"_qs)),
             u"次日 07:00"_qs);
}

void TestSupervisionPanelModel::ruleTexts()
{
    // Now is noon on the day after the start, so a one-off for the start day is expired and one
    // for two days later is upcoming.
    Panel p(u"03T12:00:00"_qs);
    RestrictionRule *daily = p.rule(a, hm(23, 0), hm(7, 0));
    RestrictionRule *once = p.rule(gone, hm(9, 0), hm(10, 0), at(u"05T00:00:00"_qs));
    RestrictionRule *expired = p.rule(b, hm(9, 0), hm(10, 0), at(u"02T00:00:00"_qs));
    RestrictionRule *paused = p.rule(c, hm(23, 0), hm(7, 0));
    paused->setPausedUntil(at(u"04T07:00:00"_qs));
    std::ignore = p.context().save();
    QCOMPARE(p.model->ruleTitle(*daily), u"微信读书"_qs);
    // A rule on an unscanned id is titled by the raw id.
    QCOMPARE(p.model->ruleTitle(*once), gone);
    QCOMPARE(p.model->ruleSubtitle(*daily), u"23:00 – 07:00 · 每天"_qs);
    QCOMPARE(p.model->ruleSubtitle(*once), u"09:00 – 10:00 · 单次 3月5日"_qs);
    QCOMPARE(p.model->ruleSubtitle(*expired), u"09:00 – 10:00 · 单次 3月2日 · 已过期"_qs);
    QCOMPARE(p.model->ruleSubtitle(*paused), u"23:00 – 07:00 · 每天 · 已暂停至明日 07:00"_qs);
    // The switch is hidden while the rule is paused and shown again once the clock reaches the
    // pause end itself, so the end is exclusive.
    QCOMPARE(p.model->ruleSwitchShown(*paused), false);
    p.f.clock.setWallTime(at(u"04T07:00:00"_qs));
    QCOMPARE(p.model->ruleSwitchShown(*paused), true);
}

// A plan quitting a and b at 23:00. With 30 minutes the linked block ends 23:30; until 07:00 seen
// at 23:30 ends the next day, but seen at 01:00 it ends the same day. No item for the none mode, a
// disabled or paused plan, an end equal to the quit minute, or a block of 1440 minutes.
void TestSupervisionPanelModel::linkedItems_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("until");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("subtitle");
    const int m = int(QuitPlanBlockMode::minutes);
    const int u = int(QuitPlanBlockMode::until);
    QTest::newRow("30 minutes, at 23:10") << u"02T23:10:00"_qs << m << 30 << 0 << QString() << u"本窗口至 23:30"_qs;
    QTest::newRow("until 07:00, at 23:30") << u"02T23:30:00"_qs << u << 0 << hm(7, 0) << QString()
                                           << u"本窗口至 次日 07:00"_qs;
    QTest::newRow("until 07:00, at 01:00") << u"03T01:00:00"_qs << u << 0 << hm(7, 0) << QString()
                                           << u"本窗口至 07:00"_qs;
    QTest::newRow("no block") << u"02T23:10:00"_qs << int(QuitPlanBlockMode::none) << 30 << 0 << QString() << QString();
    QTest::newRow("disabled") << u"02T23:10:00"_qs << m << 30 << 0 << u"off"_qs << QString();
    QTest::newRow("paused") << u"02T23:10:00"_qs << m << 30 << 0 << u"paused"_qs << QString();
    QTest::newRow("until the quit minute") << u"02T23:10:00"_qs << u << 0 << hm(23, 0) << QString() << QString();
    QTest::newRow("a whole day") << u"02T23:10:00"_qs << m << 1440 << 0 << QString() << QString();
}

// linkedItems takes the current instant explicitly; an empty expected subtitle means the list must
// be empty.
void TestSupervisionPanelModel::linkedItems()
{
    QFETCH(QString, now);
    QFETCH(int, mode);
    QFETCH(int, minutes);
    QFETCH(int, until);
    QFETCH(QString, change);
    QFETCH(QString, subtitle);
    Panel p(now);
    QuitPlan *plan = p.plan({a, b}, hm(23, 0), QuitPlanBlockMode(mode), minutes, until);
    if (change == u"off")
        plan->setIsEnabled(false);
    if (change == u"paused")
        plan->setPausedUntil(at(u"03T12:00:00"_qs));
    std::ignore = p.context().save();
    const auto items = p.model->linkedItems(p.f.clock.now());
    if (subtitle.isEmpty()) {
        QVERIFY(items.isEmpty());
        return;
    }
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.at(0).title, u"微信读书、哔哩哔哩"_qs);
    QCOMPARE(items.at(0).subtitle, subtitle);
}

void TestSupervisionPanelModel::linkedOrderAndTick()
{
    Panel p(u"02T23:10:00"_qs);
    // The tester checks the linked rows model's consistency through every change below.
    QAbstractItemModelTester tester(p.model->linkedRows());
    QCOMPARE(p.model->linkedRows()->count(), 0);
    p.plan({a}, hm(23, 0), QuitPlanBlockMode::minutes, 30, 0);
    p.context().insert(std::make_unique<AdHocBlock>(gone, at(u"02T23:50:00"_qs)));
    p.context().insert(std::make_unique<AdHocBlock>(b, at(u"02T23:40:00"_qs)));
    std::ignore = p.context().save();
    // The rows rebuild on their own after the save, so the count is polled rather than read once.
    QTRY_COMPARE(p.model->linkedRows()->count(), 3);
    const auto rows = p.model->linkedRows()->rows();
    // Plan blocks come first, then ad-hoc blocks by earlier end: b ends 23:40, before gone at
    // 23:50, though inserted after it.
    QCOMPARE(rows.at(0).badge, u"禁启 30 分钟"_qs);
    QCOMPARE((QStringList{rows.at(1).title, rows.at(1).badge, rows.at(1).subtitle}),
             (QStringList{u"哔哩哔哩"_qs, u"临时禁启"_qs, u"至 23:40"_qs}));
    QCOMPARE(rows.at(2).title, gone);
    // The 30-s tick rebuilds the linked blocks.
    p.f.clock.advanceBy(std::chrono::minutes(20) + std::chrono::seconds(30));
    // At 23:30:30 only the plan block, which ended at 23:30, is gone; the extra 30 s lets a tick
    // fall after that end.
    QCOMPARE(p.model->linkedRows()->count(), 2);
    p.f.clock.advanceBy(std::chrono::minutes(20));
    // At 23:50:30 both ad-hoc blocks have ended as well.
    QCOMPARE(p.model->linkedRows()->count(), 0);
}

void TestSupervisionPanelModel::launchTab()
{
    Panel p;
    const QString embedded = u"com.tencent.flue.WeChatAppEx"_qs;
    // With no preferences set nothing is counted, and the focus list offers the four scanned apps
    // in scan order, without the embedded helper id.
    QCOMPARE(p.model->focusCountText(), u"已勾选 0 个应用"_qs);
    QCOMPARE(p.model->searchPageCountText(), u"已开启 0 个应用"_qs);
    QVERIFY(!p.model->focusControlAppIDs().contains(embedded));
    QCOMPARE(p.model->focusControlAppIDs(), (QStringList{a, b, c, d}));

    // A stored id that isn't installed stays in the selection but isn't counted, so a plus the
    // stale id counts 1; setting a new selection keeps the stale id too.
    p.f.preferences.setStringList(u"focusControlBundleIDs"_qs, {a, u"org.example.stale"_qs});
    QCOMPARE(p.model->focusCountText(), u"已勾选 1 个应用"_qs);
    QVERIFY(p.model->focusSelection().contains(u"org.example.stale"_qs));
    QSet<QString> selection = p.model->focusSelection();
    selection.insert(b);
    p.model->setFocusSelection(selection);
    QCOMPARE(p.model->focusCountText(), u"已勾选 2 个应用"_qs);
    QVERIFY(p.model->focusSelection().contains(u"org.example.stale"_qs));
}

namespace {

// Row showing the given bundle id, or -1 when the picker doesn't show it.
int rowOf(const AppPickerModel &picker, const QString &id)
{
    for (int row = 0; row < picker.rowCount(); ++row) {
        if (picker.data(picker.index(row), AppPickerModel::BundleIdRole).toString() == id)
            return row;
    }
    return -1;
}

// Bundle ids in the picker's display order.
QStringList shownIDs(const AppPickerModel &picker)
{
    QStringList ids;
    for (int row = 0; row < picker.rowCount(); ++row)
        ids.append(picker.data(picker.index(row), AppPickerModel::BundleIdRole).toString());
    return ids;
}

} // namespace

// The focus picker offers the apps by their shown names, the installed embedded app left out, and writes every click
// at once through the state object, keeping ids it does not offer.
void TestSupervisionPanelModel::focusPicker()
{
    Panel p;
    const QString embedded = u"com.tencent.flue.WeChatAppEx"_qs;
    // The helper's path makes the state treat it as installed and targetable, yet the picker still
    // leaves it out.
    p.f.existingPaths.append(u"/Applications/WeChat.app/Contents/MacOS/WeChatAppEx.app"_qs);
    QVERIFY(AppLists::idsOf(p.state->targetableApps()).contains(embedded));
    // An alias replaces the scanned name in the picker's name role.
    p.state->setAlias(u"阿读"_qs, AppLists::app(a, u"微信读书"_qs));
    p.f.preferences.setStringList(u"focusControlBundleIDs"_qs, {u"org.example.stale"_qs, embedded});
    QObject owner;
    AppPickerModel *picker = p.model->makeFocusPicker(&owner);
    QCOMPARE(picker->parent(), &owner);
    QVERIFY(!shownIDs(*picker).contains(embedded));
    QCOMPARE(shownIDs(*picker).size(), 4);
    QCOMPARE(picker->data(picker->index(rowOf(*picker, a)), AppPickerModel::NameRole).toString(), u"阿读"_qs);

    QSignalSpy launch(p.model.get(), &SupervisionPanelModel::launchChanged);
    // One toggle writes straight to the preferences and emits launchChanged; the stored list is
    // compared as a set, since only its members are asserted.
    picker->toggle(rowOf(*picker, b));
    QVERIFY(!launch.isEmpty());
    QCOMPARE(p.model->focusCountText(), u"已勾选 1 个应用"_qs);
    QVERIFY(picker->data(picker->index(rowOf(*picker, b)), AppPickerModel::CheckedRole).toBool());
    const QStringList stored = p.f.preferences.stringList(u"focusControlBundleIDs"_qs).value_or(QStringList());
    QCOMPARE(QSet<QString>(stored.begin(), stored.end()), (QSet<QString>{u"org.example.stale"_qs, embedded, b}));
}

// The search-page picker offers only the installed apps of the launch panel's list; a click switches that app's
// entry alone (every copy when off), and entries of apps not offered stay as they are.
void TestSupervisionPanelModel::searchPagePicker()
{
    const QString bili = u"tv.danmaku.bilibilihd"_qs;
    const QString xhs = u"com.xingin.xhs"_qs;
    const QString aweme = u"com.ss.iphone.ugc.Aweme"_qs;
    AppStateFixture f;
    RecordingRearm rearm;
    AppState &state = f.start();
    f.finishScan({AppLists::app(bili, u"哔哩哔哩HD"_qs), AppLists::app(xhs, u"小红书"_qs),
                  AppLists::app(aweme, u"抖音"_qs), AppLists::app(a, u"微信读书"_qs)});
    // The stored list repeats xhs and includes aweme, which is installed but not offered; only
    // offered ids are counted, so it counts 1.
    f.preferences.setStringList(u"searchPageEnabledBundleIDs"_qs, {xhs, aweme, xhs});
    SupervisionPanelModel model(state, rearm);
    QCOMPARE(model.searchPageConfigurableAppIDs(), (QStringList{bili, xhs}));
    QCOMPARE(model.searchPageCountText(), u"已开启 1 个应用"_qs);

    QObject owner;
    AppPickerModel *picker = model.makeSearchPagePicker(&owner);
    QCOMPARE(shownIDs(*picker), (QStringList{bili, xhs})); // by their names' pinyin
    // Turning xhs off removes both of its copies and keeps the unoffered aweme.
    picker->toggle(rowOf(*picker, xhs));
    QCOMPARE(f.preferences.stringList(u"searchPageEnabledBundleIDs"_qs), std::optional(QStringList{aweme}));
    // Turning bili on appends it after the kept entries, and the count stays 1, now for bili.
    picker->toggle(rowOf(*picker, bili));
    QCOMPARE(f.preferences.stringList(u"searchPageEnabledBundleIDs"_qs), std::optional(QStringList{aweme, bili}));
    QCOMPARE(model.searchPageCountText(), u"已开启 1 个应用"_qs);
    // Picker writes touch only preferences, so no guard runs.
    QVERIFY(rearm.calls.isEmpty());
}

void TestSupervisionPanelModel::restrictList_data()
{
    QTest::addColumn<int>("rules");
    QTest::addColumn<int>("linked");
    // Each row is written as kind, source index (-1 for the caption) and F and L for the first and
    // last row of its section; in "both" the single block is both first and last.
    QTest::addColumn<QString>("expected"); // kind:source:first/last per row

    QTest::newRow("nothing") << 0 << 0 << QString();
    QTest::newRow("one rule") << 1 << 0 << u"rule:0:FL"_qs;
    QTest::newRow("three rules") << 3 << 0 << u"rule:0:F rule:1: rule:2:L"_qs;
    QTest::newRow("blocks only") << 0 << 2 << u"linkedCaption:-1: linked:0:F linked:1:L"_qs;
    QTest::newRow("both") << 2 << 1 << u"rule:0:F rule:1:L linkedCaption:-1: linked:0:FL"_qs;
}

// The restriction tab's one list: the rules, then the caption and the blocks only when any is in force.
void TestSupervisionPanelModel::restrictList()
{
    QFETCH(int, rules);
    QFETCH(int, linked);
    QFETCH(QString, expected);

    // At 23:10 the blocks end 23:40 and so are in force, while the 09:00–10:00 rules are listed
    // regardless of the hour.
    Panel p(u"02T23:10:00"_qs);
    const QStringList ids{a, b, c};
    for (int i = 0; i < rules; ++i)
        p.rule(ids.at(i), hm(9, 0), hm(10, 0));
    for (int i = 0; i < linked; ++i)
        p.context().insert(std::make_unique<AdHocBlock>(ids.at(i), at(u"02T23:40:00"_qs)));
    std::ignore = p.context().save();
    p.model->rebuildRows();

    QStringList shown;
    for (const SupervisionRowsModel::Row &row : p.model->restrictList()->rows()) {
        shown.append(row.kind + u':' + QString::number(row.source) + u':' + (row.first ? u"F"_qs : QString())
                     + (row.last ? u"L"_qs : QString()));
        if (row.kind == u"linkedCaption")
            QCOMPARE(row.title, u"联动禁启"_qs);
    }
    QCOMPARE(shown.join(u' '), expected);
}

// A rebuild changes rows in place and adds or removes them at the end: no reset, so a list keeps its scroll
// position; rows that stay are reported changed even when equal.
void TestSupervisionPanelModel::rowsUpdateInPlace()
{
    SupervisionRowsModel rows;
    QAbstractItemModelTester tester(&rows);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    QSignalSpy count(&rows, &SupervisionRowsModel::countChanged);
    const auto make = [](const QStringList &titles) {
        QList<SupervisionRowsModel::Row> list;
        for (const QString &title : titles) {
            SupervisionRowsModel::Row row;
            row.title = title;
            list.append(row);
        }
        return list;
    };

    // Into an empty model two rows arrive as one insert of rows 0 to 1, with no dataChanged.
    rows.setRows(make({u"一"_qs, u"二"_qs}));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(changed.size(), 0);
    // The same rows again give one dataChanged and no count change.
    rows.setRows(make({u"一"_qs, u"二"_qs}));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(count.size(), 1);
    // Three titles over two change rows 0 and 1 in place and insert row 2 alone.
    rows.setRows(make({u"三"_qs, u"四"_qs, u"五"_qs}));
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(rows.data(rows.index(0), SupervisionRowsModel::TitleRole).toString(), u"三"_qs);
    // One title over three changes row 0 and removes rows 1 to 2 in one signal.
    rows.setRows(make({u"六"_qs}));
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(removed.at(0).at(2).toInt(), 2);
    QCOMPARE(rows.count(), 1);
    QCOMPARE(rows.data(rows.index(0), SupervisionRowsModel::TitleRole).toString(), u"六"_qs);
    rows.setRows({});
    QCOMPARE(rows.count(), 0);
    QCOMPARE(reset.size(), 0);
    // The count changed four times: 0 to 2, 2 to 3, 3 to 1 and 1 to 0.
    QCOMPARE(count.size(), 4);
}

// The records the editors are presented for: the is-new flag first, then the record; closing hands it back. Nothing
// is re-armed by presenting or closing.
void TestSupervisionPanelModel::editorHooks()
{
    Panel p;
    RestrictionRule *rule = p.rule(a, hm(9, 0), hm(10, 0));
    QSignalSpy editors(p.model.get(), &SupervisionPanelModel::editorsChanged);
    // Drops any calls recorded while setting up, so the final check sees only the editor hooks.
    p.rearm.take();

    // addRule presents a fresh rule with an empty target without adding it to the saved rules, so
    // the context stays clean and the list still holds one row.
    p.model->addRule();
    QVERIFY(p.model->hasEditingRule());
    QVERIFY(p.model->ruleIsNew());
    QVERIFY(p.model->editingRule()->targetID().isEmpty());
    QVERIFY(!p.context().hasChanges());
    QTRY_COMPARE(p.model->ruleRows()->count(), 1); // the new rule is not listed
    p.model->ruleEditorClosed();
    QVERIFY(!p.model->hasEditingRule());

    // editRuleAt takes the row index and presents the stored rule itself.
    p.model->editRuleAt(0);
    QCOMPARE(p.model->editingRule(), rule);
    QVERIFY(!p.model->ruleIsNew());
    p.model->ruleEditorClosed();

    QuitPlan *plan = p.plan({a}, hm(23, 0), QuitPlanBlockMode::none, 0, 0);
    p.model->editPlan(*plan, true);
    QCOMPARE(p.model->editingPlan(), plan);
    QVERIFY(p.model->planIsNew());
    QVERIFY(p.model->hasEditingPlan());
    p.model->planEditorClosed();
    QVERIFY(!p.model->hasEditingPlan());
    // Six editorsChanged signals: one for each present and each close across the three editor
    // sessions.
    QCOMPARE(editors.size(), 6);
    QVERIFY(p.rearm.calls.isEmpty());
}

void TestSupervisionPanelModel::factoryOwnsItsModel()
{
    AppStateFixture f;
    AppState &state = f.start();
    // With no state the factory makes nothing.
    QCOMPARE(SupervisionPanels::create(nullptr, nullptr), nullptr);
    auto owner = std::make_unique<QObject>();
    // QPointer tracks the model's deletion for the last check.
    QPointer<SupervisionPanelModel> model = SupervisionPanels::create(&state, owner.get());
    QVERIFY(model);
    QCOMPARE(model->parent(), owner.get());
    // Its own re-arm reaches the state object's guards: switching a rule on runs them without a fault.
    auto *rule = state.container().mainContext().insert(std::make_unique<RestrictionRule>(
        RestrictionTarget::app, a, 0, 60, QList<int>{1, 2, 3, 4, 5, 6, 7}, false, std::nullopt));
    // setRule with true on a disabled rule turns it on directly, running the factory's own re-arm.
    model->setRule(*rule, true);
    QVERIFY(rule->isEnabled());
    // Deleting the owner deletes the model it parents, which the QPointer then reports as null.
    owner.reset();
    QVERIFY(!model);
}

QTEST_MAIN(TestSupervisionPanelModel)
#include "tst_supervisionpanelmodel.moc"
