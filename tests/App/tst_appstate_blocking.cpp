/*
 * Tests how AppState decides which apps are blocked, using the rules, ad-hoc blocks, groups and
 * quit plans in its store plus two preference maps of end times: overrides, which lift a block,
 * and loans, which impose one. Each test builds an Evaluation: it sets the fixture clock before
 * starting the state, then inserts rows and saves after each one. The test then asks the state for
 * blocked apps, end times, summaries or snapshots. Most tests also check what the evaluation
 * deleted from the store or rewrote in the preferences, and whether it saved or wrote at all.
 */
#include "appstatefixture.h"

#include "scheduletesting.h"
#include "adhocblock.h"
#include "appgroup.h"
#include "quitplan.h"
#include "restrictionrule.h"
#include "scheduletext.h"

#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace ScheduleTesting;

// The state object's block evaluation over the store and the preferences: what it reads, what it cleans up and
// when, and the texts of the reasons. The deciding rules have their own tables (tst_blockevaluation); these tests
// run in Shanghai (TZ is set for this test), on Monday 2 March 2026.
namespace {

const QString editor = u"com.example.editor"_qs;
const QString game = u"com.example.game"_qs;
const QString chat = u"com.example.chat"_qs;
// Preference key whose map holds, per bundle ID, the instant an override ends, as seconds since
// 1970.
const QString overrideKey = u"blockOverrideUntilMap"_qs;
// Preference key for loans, stored in the same per-bundle-ID seconds form as overrides.
const QString loanKey = u"pausedLoanUntilMap"_qs;
// Weekday numbers 1 to 7; a rule with all of them is summarised as "每天".
const QList<int> allDays{1, 2, 3, 4, 5, 6, 7};

// Turns ISO text into the double seconds form the preference maps hold.
double seconds(const QString &iso)
{
    return Instants::secondsSince1970(instant(iso));
}

// QSet order is unspecified, so results are sorted before they are compared with literal lists.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// A started state whose clock reads `now`.
struct Evaluation
{
    AppStateFixture f;
    // Points into f, so it is valid only while this Evaluation lives.
    AppState *state = nullptr;

    // The default clock is 21:30 on Monday. The clock must be set before start() so the started
    // state reads this time.
    explicit Evaluation(const QString &now = u"2026-03-02T21:30:00+08:00"_qs)
    {
        f.clock.setWallTime(instant(now));
        state = &f.start();
    }
    StoreContext &store() { return state->container().mainContext(); }
    Instant now() const { return f.clock.now(); }

    // Each helper saves straight after inserting, so later hasChanges checks see only the changes
    // made by the state itself; the save result is not checked.
    RestrictionRule *rule(const QString &target, int start, int end, QList<int> days = allDays,
                          RestrictionTarget kind = RestrictionTarget::app, std::optional<Instant> onceDate = {})
    {
        auto *r = store().insert(
            std::make_unique<RestrictionRule>(kind, target, start, end, std::move(days), true, onceDate));
        std::ignore = store().save();
        return r;
    }
    AdHocBlock *adHoc(const QString &app, const QString &until)
    {
        auto *b = store().insert(std::make_unique<AdHocBlock>(app, instant(until)));
        std::ignore = store().save();
        return b;
    }
    AppGroup *group(const QStringList &members)
    {
        // Every group gets the same name and sort index 0; tests change the sort index or stable
        // ID afterwards when they need to.
        auto *g = store().insert(std::make_unique<AppGroup>(u"娱乐"_qs, 0, members));
        std::ignore = store().save();
        return g;
    }
    // Returns bundle IDs in fetch order. The tests expect this to be insertion order, and they use
    // it to see which ad-hoc rows survive.
    QList<QString> adHocApps() const
    {
        QStringList apps;
        for (const AdHocBlock *b : state->container().mainContext().fetch<AdHocBlock>())
            apps.append(b->bundleID());
        return apps;
    }
};

// Replaces both maps at once; an empty hash stores an empty map.
void setMaps(Evaluation &e, const QHash<QString, double> &overrides, const QHash<QString, double> &loans)
{
    e.f.preferences.setNumberMap(overrideKey, overrides);
    e.f.preferences.setNumberMap(loanKey, loans);
}

} // namespace

class TestAppStateBlocking : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Every expected time and weekday below assumes this zone, so the whole run stops here if
        // TZ is wrong.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Asia/Shanghai"));
    }

    void snapshotsFromRows()
    {
        Evaluation e;
        // The day list {3, 1, 3} has a duplicate and is out of order; the snapshot is expected to
        // hold the set {1, 3}.
        auto *odd = e.rule(u"g1"_qs, hm(21, 0), hm(22, 0), {3, 1, 3});
        // Raw kind 5 is outside the named kinds and should read back as an app target.
        odd->setTargetKindRaw(5);
        odd->setPausedUntil(instant(u"2026-03-03T08:00:00+08:00"_qs));
        e.rule(u"g2"_qs, hm(1, 0), hm(2, 0), {}, RestrictionTarget::group, instant(u"2026-03-05T00:00:00+08:00"_qs));
        auto *plan = e.store().insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(),
                                                                 QStringList{game, chat, game}, hm(23, 0),
                                                                 QList<int>{7, 1}, QuitPlanBlockMode::until, 5,
                                                                 hm(7, 30), true));
        // Out-of-range raw kind and block mode: the snapshot should show the apps kind and the
        // none block mode. The duplicate game in the bundle list should be kept as written.
        plan->setTargetKindRaw(7);
        plan->setBlockModeRaw(9);

        const auto rules = e.state->restrictionRuleSnapshots();
        // Snapshots come back in insertion order, so index 0 is the g1 rule.
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules[0].targetKind, RestrictionTarget::app); // an odd raw kind is an app
        QCOMPARE(rules[0].targetID, u"g1"_qs);
        QCOMPARE(rules[0].weekdays, (std::set<int>{1, 3}));
        QCOMPARE(show(rules[0].pausedUntil), show(instant(u"2026-03-03T08:00:00+08:00"_qs)));
        QCOMPARE(rules[1].targetKind, RestrictionTarget::group);
        QCOMPARE(show(rules[1].onceDate), show(instant(u"2026-03-05T00:00:00+08:00"_qs)));

        const auto plans = e.state->quitPlanSnapshots();
        QCOMPARE(plans.size(), 1);
        QCOMPARE(plans[0].targetKind, QuitPlanTarget::apps);
        QCOMPARE(plans[0].bundleIDs, (QStringList{game, chat, game}));
        QCOMPARE(plans[0].blockMode, QuitPlanBlockMode::none);
        QCOMPARE(plans[0].blockUntilMinute, hm(7, 30));
        QCOMPARE(plans[0].weekdays, (std::set<int>{1, 7}));
    }

    void groupsAreKeyedByTheirReference()
    {
        Evaluation e;
        AppGroup *stable = e.group({editor});
        AppGroup *old = e.group({chat});
        old->setStableID(std::nullopt); // a group from before stable identifiers
        // The first group is referenced by its refID, the old group by its store ID text, and the
        // third rule by a reference to a group that does not exist, which adds nothing.
        e.rule(stable->refID(), hm(21, 0), hm(22, 0), allDays, RestrictionTarget::group);
        e.rule(old->storeID().text(), hm(21, 0), hm(22, 0), allDays, RestrictionTarget::group);
        e.rule(u"x-tarnwick://AppGroup/p99"_qs, hm(21, 0), hm(22, 0), allDays, RestrictionTarget::group);
        QCOMPARE(sorted(e.state->blockedBundleIDs(e.now())), (QStringList{chat, editor}));

        // A group plan's block covers the group's members.
        AppGroup *players = e.group({game});
        // A minutes-mode plan starting at 21:00 with 90 minutes blocks until 22:30; that is the
        // end checked for game below.
        e.store().insert(std::make_unique<QuitPlan>(QuitPlanTarget::group, players->refID(), QStringList{},
                                                    hm(21, 0), allDays, QuitPlanBlockMode::minutes, 90, 0, true));
        QCOMPARE(sorted(e.state->blockedBundleIDs(e.now())), (QStringList{chat, editor, game}));
        QCOMPARE(show(e.state->blockedEndTime(game, e.now())), show(instant(u"2026-03-02T22:30:00+08:00"_qs)));

        // Of two groups with one key, the later in sortIndex order counts.
        AppGroup *twin = e.group({u"com.example.video"_qs});
        // The twin shares the stable group's key. At sort index -1 it comes before the stable
        // group (index 0), so the stable group's members count. At index 1 the twin comes last,
        // and its member replaces editor.
        twin->setStableID(stable->stableID());
        twin->setSortIndex(-1);
        QVERIFY(e.state->blockedBundleIDs(e.now()).contains(editor));
        twin->setSortIndex(1);
        QVERIFY(!e.state->blockedBundleIDs(e.now()).contains(editor));
        QVERIFY(e.state->blockedBundleIDs(e.now()).contains(u"com.example.video"_qs));
    }

    // Entries that end exactly now are over: they block or lift nothing, and the clean-up takes them away.
    void endingNowIsOver()
    {
        Evaluation e;
        e.rule(editor, hm(21, 0), hm(22, 0));
        // This ad-hoc row ends exactly at 21:30 and should be deleted. The next one ends 1 ms
        // later, so it still blocks chat.
        e.adHoc(chat, u"2026-03-02T21:30:00+08:00"_qs);
        e.adHoc(chat, u"2026-03-02T21:30:00.001+08:00"_qs);
        // The override on editor ends now, so it no longer lifts editor's rule. The loan on game
        // ends now, so game is not blocked. Both maps are expected to be emptied.
        setMaps(e, {{editor, seconds(u"2026-03-02T21:30:00+08:00"_qs)}},
                  {{game, seconds(u"2026-03-02T21:30:00+08:00"_qs)}});

        QCOMPARE(sorted(e.state->blockedBundleIDs(e.now())), (QStringList{chat, editor}));
        QCOMPARE(e.adHocApps(), QStringList{chat}); // the row ending now is gone
        QVERIFY(!e.store().hasChanges());           // and saved
        QCOMPARE(e.f.preferences.value(overrideKey).toObject(), QJsonObject());
        QCOMPARE(e.f.preferences.value(loanKey).toObject(), QJsonObject());
    }

    void overrideLiftsEveryKindOfBlock()
    {
        Evaluation e;
        e.rule(editor, hm(21, 0), hm(22, 0));
        // A 60-minute plan from 21:00 runs until 22:00, so game is blocked at 21:30.
        e.store().insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{game}, hm(21, 0),
                                                    allDays, QuitPlanBlockMode::minutes, 60, 0, true));
        e.adHoc(chat, u"2026-03-02T23:00:00+08:00"_qs);
        const double later = seconds(u"2026-03-02T21:45:00+08:00"_qs);
        QCOMPARE(sorted(e.state->blockedBundleIDs(e.now())), (QStringList{chat, editor, game}));
        // Overrides until 21:45 lift the rule, the plan and the ad-hoc block alike.
        setMaps(e, {{editor, later}, {game, later}, {chat, later}}, {});
        QCOMPARE(sorted(e.state->blockedBundleIDs(e.now())), QStringList{});
        for (const QString &app : {editor, game, chat})
            QCOMPARE(show(e.state->blockedEndTime(app, e.now())), show(std::nullopt));
        // Still stored: the override and the ad-hoc block run on.
        QCOMPARE(e.f.preferences.numberMap(overrideKey)->size(), 3);
        QCOMPARE(e.adHocApps(), QStringList{chat});
    }

    void twoCoveringRules()
    {
        Evaluation e;
        e.rule(editor, hm(21, 0), hm(23, 0));
        e.rule(editor, hm(21, 0), hm(22, 0));
        const Instant t = e.now();
        // With two covering rules, the blocked end is the earlier end (22:00) and the
        // ignore-session end is the later one (23:00).
        QCOMPARE(show(e.state->blockedEndTime(editor, t)), show(instant(u"2026-03-02T22:00:00+08:00"_qs)));
        QCOMPARE(show(e.state->ignoreSessionEnd(editor, t)), show(instant(u"2026-03-02T23:00:00+08:00"_qs)));
        const auto summaries = e.state->activeBlockSummaries(editor, t);
        QCOMPARE(summaries.size(), 2);
        // Summaries are listed by end time, with the earlier-ending rule first.
        QCOMPARE(summaries[0].text, u"21:00–22:00 · 每天"_qs);
        QCOMPARE(summaries[1].text, u"21:00–23:00 · 每天"_qs);
    }

    void blockedByNothing()
    {
        Evaluation e;
        QCOMPARE(show(e.state->blockedEndTime(editor, e.now())), show(std::nullopt));
        // With nothing blocking, the ignore-session end falls back to 24 hours from now.
        QCOMPARE(show(e.state->ignoreSessionEnd(editor, e.now())), show(e.now() + 24h));
        QVERIFY(e.state->activeBlockSummaries(editor, e.now()).isEmpty());
    }

    void loans_data()
    {
        QTest::addColumn<bool>("rule");       // 21:00–22:00 on the editor
        QTest::addColumn<QString>("loan");    // empty: none
        QTest::addColumn<QString>("override"); // empty: none
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("end"); // blockedEndTime; empty: none

        // With no rule, a live loan blocks on its own until it ends at 22:40.
        QTest::newRow("live loan without a raw end blocks until the loan")
            << false << "2026-03-02T22:40:00+08:00" << "" << true << "2026-03-02T22:40:00+08:00";
        QTest::newRow("live loan beyond the rule's end")
            << true << "2026-03-02T22:40:00+08:00" << "" << true << "2026-03-02T22:40:00+08:00";
        // The loan ends at 21:50, before the rule ends at 22:00, so the block runs to the later of
        // the two: 22:00.
        QTest::newRow("live loan before the rule's end")
            << true << "2026-03-02T21:50:00+08:00" << "" << true << "2026-03-02T22:00:00+08:00";
        // The override ends at 21:40 and lifts the loan too, so nothing is blocked and there is no
        // end.
        QTest::newRow("live loan under a live override")
            << false << "2026-03-02T22:40:00+08:00" << "2026-03-02T21:40:00+08:00" << false << "";
        QTest::newRow("loan ending now") << false << "2026-03-02T21:30:00+08:00" << "" << false << "";
    }
    void loans()
    {
        QFETCH(bool, rule);
        QFETCH(QString, loan);
        QFETCH(QString, override);
        QFETCH(bool, blocked);
        QFETCH(QString, end);
        Evaluation e;
        if (rule)
            e.rule(editor, hm(21, 0), hm(22, 0));
        QHash<QString, double> overrides, loans;
        if (!loan.isEmpty())
            loans.insert(editor, seconds(loan));
        if (!override.isEmpty())
            overrides.insert(editor, seconds(override));
        setMaps(e, overrides, loans);
        // An empty end string becomes nullopt through maybeInstant.
        QCOMPARE(show(e.state->blockedEndTime(editor, e.now())), show(maybeInstant(end)));
        QCOMPARE(e.state->blockedBundleIDs(e.now()).contains(editor), blocked);
        // A loan is no reason of its own.
        QCOMPARE(e.state->activeBlockSummaries(editor, e.now()).size(), rule ? 1 : 0);
    }

    // A value that is not a number is skipped; it stays stored until the map is written for another reason.
    void wrongTypedMapValues()
    {
        Evaluation e;
        const double live = seconds(u"2026-03-02T22:00:00+08:00"_qs);
        const double over = seconds(u"2026-03-02T21:00:00+08:00"_qs);
        // Editor's override "soon" is not a number, so it is skipped and editor's rule blocks.
        // Game's live override lifts game's rule.
        e.f.preferences.setValue(overrideKey, QJsonObject{{editor, u"soon"_qs}, {game, live}});
        // Editor's loan true is skipped. Chat's live loan blocks chat even though chat has no
        // rule.
        e.f.preferences.setValue(loanKey, QJsonObject{{editor, true}, {chat, live}});
        const int writes = e.f.preferences.writeCount();

        e.rule(editor, hm(21, 0), hm(22, 0));
        e.rule(game, hm(21, 0), hm(22, 0));
        QCOMPARE(sorted(e.state->blockedBundleIDs(e.now())), (QStringList{chat, editor}));
        QCOMPARE(e.f.preferences.writeCount(), writes); // nothing expired: nothing written
        QCOMPARE(e.f.preferences.value(overrideKey).toObject().size(), 2);

        // Now chat's override and game's loan have expired. Removing them forces a write, and that
        // write also drops the non-number entries.
        e.f.preferences.setValue(overrideKey, QJsonObject{{editor, u"soon"_qs}, {game, live}, {chat, over}});
        e.f.preferences.setValue(loanKey, QJsonObject{{editor, true}, {chat, live}, {game, over}});
        std::ignore = e.state->blockedBundleIDs(e.now());
        QCOMPARE(e.f.preferences.value(overrideKey).toObject(), (QJsonObject{{game, live}}));
        QCOMPARE(e.f.preferences.value(loanKey).toObject(), (QJsonObject{{chat, live}}));
    }

    // The block-start warning evaluates 15 s ahead: what ends before then counts as over at that instant, but
    // nothing that still runs now is deleted or dropped.
    void evaluationAheadDeletesNothing()
    {
        Evaluation e;
        const Instant now = e.now();
        // The override and loan end 5 s from now, and the ad-hoc row ends at 21:30:05, the same
        // instant.
        const double in5s = Instants::secondsSince1970(now + 5s);
        e.adHoc(chat, u"2026-03-02T21:30:05+08:00"_qs);
        setMaps(e, {{editor, in5s}}, {{game, in5s}});
        e.rule(editor, hm(21, 0), hm(22, 0));
        const int writes = e.f.preferences.writeCount();

        // At now + 15 s all three have lapsed. Editor's rule shows through again, and chat and
        // game are unblocked. The store and the preferences are not touched.
        QCOMPARE(sorted(e.state->blockedBundleIDs(now + 15s)), QStringList{editor});
        QCOMPARE(e.adHocApps(), QStringList{chat});
        QCOMPARE(e.f.preferences.writeCount(), writes);

        // At now + 4 s the override still lifts editor, and the ad-hoc row and the loan still
        // block chat and game.
        QCOMPARE(sorted(e.state->blockedBundleIDs(now + 4s)), (QStringList{chat, game}));
        QCOMPARE(e.adHocApps(), QStringList{chat});

        // A look into the past decides by the rows as they stand, then cleans up by the clock.
        e.f.clock.setWallTime(now + 6s);
        // The clock is now 6 s later, but evaluating at the old instant still finds all three
        // entries live. The clean-up then uses the clock, so it deletes the ad-hoc row and empties
        // both maps.
        QCOMPARE(sorted(e.state->blockedBundleIDs(now)), (QStringList{chat, game}));
        QVERIFY(e.adHocApps().isEmpty());
        QCOMPARE(e.f.preferences.value(overrideKey).toObject(), QJsonObject());
        QCOMPARE(e.f.preferences.value(loanKey).toObject(), QJsonObject());
    }

    void summaryTexts()
    {
        Evaluation e(u"2026-03-05T23:00:00+08:00"_qs); // a Thursday
        // Days {2, …, 6} are summarised as Monday to Friday, so 1 stands for Sunday. This window
        // runs past midnight, so it ends last at 07:00 the next day.
        e.rule(editor, hm(22, 30), hm(7, 0), {2, 3, 4, 5, 6});
        e.rule(editor, hm(22, 5), hm(23, 59), {}, RestrictionTarget::app, instant(u"2026-03-05T09:00:00+08:00"_qs));
        // An until-mode plan from 22:00 to 23:15 on days 5 and 6 (Thursday and Friday).
        e.store().insert(std::make_unique<QuitPlan>(QuitPlanTarget::apps, QString(), QStringList{editor}, hm(22, 0),
                                                    QList<int>{5, 6}, QuitPlanBlockMode::until, 0, hm(23, 15), true));
        e.adHoc(editor, u"2026-03-05T23:15:00+08:00"_qs);
        // Ends at 23:05:30; the summary shows only the minute, 23:05.
        e.adHoc(editor, u"2026-03-05T23:05:30+08:00"_qs);

        QStringList texts;
        QList<bool> viewable;
        for (const auto &s : e.state->activeBlockSummaries(editor, e.now())) {
            texts.append(s.text);
            viewable.append(s.viewable);
        }
        // The expected order follows each entry's end time: 23:05, 23:15 (the plan before the
        // ad-hoc block), 23:59, then 07:00 the next day.
        QCOMPARE(texts, (QStringList{u"临时禁启 · 至 23:05"_qs, u"22:00–23:15 · 周四 周五"_qs,
                                     u"临时禁启 · 至 23:15"_qs, u"22:05–23:59 · 单次 3月5日"_qs,
                                     u"22:30–07:00 · 周一～周五"_qs}));
        // Ad-hoc entries are not viewable; rules and plans are.
        QCOMPARE(viewable, (QList<bool>{false, true, false, true, true}));
    }

    void activeAdHocBlocksDeleteNothing()
    {
        Evaluation e;
        e.adHoc(chat, u"2026-03-02T23:00:00+08:00"_qs);
        e.adHoc(game, u"2026-03-02T21:00:00+08:00"_qs);
        e.adHoc(editor, u"2026-03-02T22:00:00+08:00"_qs);
        QStringList live;
        for (const AdHocBlock *b : e.state->activeAdHocBlocks(e.now()))
            live.append(b->bundleID());
        // The row for game, which ended at 21:00, is left out, and the live rows are ordered by
        // end time. The next check shows nothing was deleted.
        QCOMPARE(live, (QStringList{editor, chat}));
        QCOMPARE(e.adHocApps(), (QStringList{chat, game, editor}));
    }

    void purgeExpiredOnceRules()
    {
        Evaluation e;
        const auto once = [&](const QString &day, int start, int end) {
            return e.rule(editor, start, end, {}, RestrictionTarget::app, instant(day));
        };
        // Expected to survive: the rule running today, tomorrow's rule and the weekly rule.
        // Expected to be removed: today's rule that ended at 21:30, yesterday's rule that ran past
        // midnight to 01:00, and tomorrow's empty 09:00 to 09:00 window.
        once(u"2026-03-02T00:00:00+08:00"_qs, hm(21, 0), hm(22, 0));          // today, running
        once(u"2026-03-02T00:00:00+08:00"_qs, hm(20, 0), hm(21, 30));         // today, ended now
        once(u"2026-03-01T00:00:00+08:00"_qs, hm(23, 0), hm(1, 0));           // yesterday, past midnight, over
        once(u"2026-03-03T00:00:00+08:00"_qs, hm(9, 0), hm(10, 0));           // tomorrow
        once(u"2026-03-03T00:00:00+08:00"_qs, hm(9, 0), hm(9, 0));            // an empty window: over at once
        e.rule(game, hm(1, 0), hm(2, 0));                                     // weekly

        // Nothing expired: no save (a pending change stays pending).
        Evaluation quiet;
        quiet.rule(editor, hm(9, 0), hm(10, 0), {}, RestrictionTarget::app, instant(u"2026-03-03T00:00:00+08:00"_qs));
        // Creates a pending change that has not been saved.
        quiet.store().fetchOrCreateMeta(chat);
        quiet.state->purgeExpiredOnceRules();
        // Nothing expired, so the purge saved nothing and the pending change is still there.
        QVERIFY(quiet.store().hasChanges());

        e.store().fetchOrCreateMeta(chat);
        e.state->purgeExpiredOnceRules();
        // Here the purge removed rows and saved, and that save also committed the pending meta
        // change.
        QVERIFY(!e.store().hasChanges());
        QStringList left;
        for (const auto &rule : e.state->restrictionRuleSnapshots()) {
            const QList<int> days(rule.weekdays.begin(), rule.weekdays.end());
            left.append(ScheduleText::repeatSummary(rule.onceDate, days, ScheduleCalendar::system()) + u' '
                        + QString::number(rule.startMinute) + u'-' + QString::number(rule.endMinute));
        }
        // Start and end are shown in minutes from midnight, for example 21:00 is 1260.
        QCOMPARE(left, (QStringList{u"单次 3月2日 1260-1320"_qs, u"单次 3月3日 540-600"_qs, u"每天 60-120"_qs}));
    }
};

QTEST_MAIN(TestAppStateBlocking)
#include "tst_appstate_blocking.moc"
