/*
 * Table-driven tests of the block evaluation functions. They check which apps are blocked at an
 * instant, which stored app name a block is filed under, when a block ends in four different
 * senses, and which summaries are shown for it. They also cover the helpers that order rules,
 * filter ad-hoc blocks and convert stored until-maps. Each row builds a Situation, whose Inputs
 * collect rules, plan block windows, group members, ad-hoc blocks, overrides, loans and an
 * app-family function, then calls one evaluation function with the row's instant and the Shanghai
 * calendar. Expected ends are written as +08:00 timestamps and compared through show(), so absent
 * optionals and instants compare as text.
 */
#include "blockevaluation.h"

#include "scheduletesting.h"

#include <QTest>

using namespace ScheduleTesting;
using BlockEvaluation::AdHocEntry;
using BlockEvaluation::Inputs;

// Lets Inputs values be held in a QVariant.
Q_DECLARE_METATYPE(BlockEvaluation::Inputs)

namespace {

const QString editor = u"com.example.editor"_qs;
const QString game = u"com.example.game"_qs;
const QString video = u"com.example.video"_qs;
const QString chat = u"com.example.chat"_qs;
// Only rows that call family() treat this name and the editor's as one app; in every other row it
// is an unrelated app.
const QString editorCopy = u"my-editor"_qs; // a copy of the editor's entry
// Used only as a group key: group rules and group plans name it, and group() gives it its members.
const QString entertainment = u"9A1C6E2E-3F0B-4C1D-9E8F-0A1B2C3D4E5F"_qs;

// Every row is on Monday 2 March 2026 in Shanghai (no clock changes), at 21:30 unless it says otherwise.
const QString at2130 = u"2026-03-02T21:30:00+08:00"_qs;

// Every evaluation call here uses this calendar, so rule windows given in local minutes fall at
// +08:00, matching the timestamps written in the rows.
ScheduleCalendar shanghai()
{
    return calendar("Asia/Shanghai");
}

// A small builder, so that a row reads as the situation it sets up.
struct Situation
{
    Inputs in;
    // Read at the moment plan() is called, so a row that moves the instant with when() must call
    // it before plan() for the plan's windows to be expanded for that instant.
    QString at = at2130;

    // Appends to the same list that plan() extends, so rules and plan windows share in.rules in
    // call order.
    Situation &rule(RestrictionRuleSnapshot r)
    {
        in.rules.append(std::move(r));
        return *this;
    }
    // The plan's block windows, as the rule list for the row's instant has them.
    Situation &plan(const QuitPlanSnapshot &p)
    {
        // Expands the plan into ordinary rule snapshots through the engine; gameNight() at 21:30
        // gives one 21:00–22:00 window for the game.
        in.rules.append(QuitPlanEngine::blockRuleSnapshots({p}, instant(at)));
        return *this;
    }
    Situation &group(const QString &key, const QStringList &members)
    {
        in.groupMembers.insert(key, members);
        return *this;
    }
    Situation &adHoc(const QString &app, const QString &until)
    {
        // Entries are appended, so one app can carry several ad-hoc blocks; a summaries row gives
        // chat three.
        in.adHocBlocks.append({app, instant(until)});
        return *this;
    }
    Situation &overrideUntil(const QString &app, const QString &until)
    {
        // The rows expect an override to lift blocks only while its until lies strictly after the
        // row's instant.
        in.overrides.insert(app, instant(until));
        return *this;
    }
    Situation &loan(const QString &app, const QString &until)
    {
        // The rows expect a live loan to block on its own, and to be held off by a live override
        // of the app or of its family.
        in.loans.insert(app, instant(until));
        return *this;
    }
    Situation &when(const QString &t)
    {
        at = t;
        return *this;
    }
    // These apps are one app (a desktop entry and its copy).
    Situation &family(const QStringList &apps)
    {
        // The lambda copies the list; an app outside it is its own one-member family.
        in.family = [apps](const QString &app) { return apps.contains(app) ? apps : QStringList{app}; };
        return *this;
    }
};

RestrictionRuleSnapshot evening(const QString &app = editor)
{
    // 21:00–22:00 every day: in force at 21:30, with its end at 22:00.
    return weeklyRule(hm(21, 0), hm(22, 0), everyDay, app);
}

RestrictionRuleSnapshot until23(const QString &app = editor)
{
    // Same start as evening() but ending at 23:00, so the two together cover 21:30 with different
    // ends.
    return weeklyRule(hm(21, 0), hm(23, 0), everyDay, app);
}

// A plan that quits the game at 21:00 and blocks it for an hour.
QuitPlanSnapshot gameNight()
{
    // The block window runs from the quit minute for the given minutes: 21:00 + 60 = 22:00.
    return blockingFor(appsPlan(hm(21, 0), everyDay, {game}), 60);
}

QStringList sorted(const QSet<QString> &set)
{
    // QSet iteration order is unspecified, so the set is sorted before comparison and the expected
    // lists are written sorted (chat before video).
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// Texts with visible seams, so that the rows see what was asked of them; the real texts are the state's tests'.
BlockEvaluation::SummaryTexts markedTexts()
{
    // The first function builds the repeat text from a one-off date or from weekday numbers. The
    // second formats an instant as HH:mm at a fixed +08:00 offset. The summaries rows read both
    // inside texts such as "21:00–22:00 · days 1,2,3,4,5,6,7".
    return {
        [](const std::optional<Instant> &onceDate, const std::set<int> &weekdays) {
            if (onceDate)
                return u"once "_qs + show(onceDate);
            QStringList days;
            for (int d : weekdays)
                days.append(QString::number(d));
            return u"days "_qs + days.join(u',');
        },
        [](Instant t) { return Instants::toDateTime(t).toOffsetFromUtc(8 * 3600).toString(u"HH:mm"_qs); },
    };
}

} // namespace

// Lets Situation be a test data column that QFETCH reads back by value.
Q_DECLARE_METATYPE(Situation)

class TestBlockEvaluation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void blockedSet_data()
    {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nothing stored") << Situation{} << QStringList{};
        QTest::newRow("app rule in force") << Situation{}.rule(evening()) << QStringList{editor};
        QTest::newRow("app rule before its window")
            << Situation{}.rule(evening()).when(u"2026-03-02T20:59:59+08:00"_qs) << QStringList{};
        // A window's end minute is exclusive: at exactly 22:00 the 21:00–22:00 rule no longer
        // blocks.
        QTest::newRow("app rule at its end is over")
            << Situation{}.rule(evening()).when(u"2026-03-02T22:00:00+08:00"_qs) << QStringList{};
        QTest::newRow("group rule blocks its members")
            << Situation{}.rule(groupRule(evening(), entertainment)).group(entertainment, {video, chat})
            << QStringList{chat, video};
        // The group key has no member list, so the group rule has no apps to block.
        QTest::newRow("group rule of a vanished group blocks nothing")
            << Situation{}.rule(groupRule(evening(), entertainment)).group(u"other"_qs, {video}) << QStringList{};
        QTest::newRow("plan block covers its apps") << Situation{}.plan(gameNight()) << QStringList{game};
        QTest::newRow("group plan block covers the group's members")
            << Situation{}.plan(blockingFor(groupPlan(hm(21, 0), everyDay, entertainment), 60))
                   .group(entertainment, {video})
            << QStringList{video};
        QTest::newRow("live ad-hoc block")
            << Situation{}.adHoc(chat, u"2026-03-02T21:30:01+08:00"_qs) << QStringList{chat};
        // An ad-hoc block counts only while its until is after now; one second later, as in the
        // row above, it still blocks.
        QTest::newRow("ad-hoc block ending exactly now is over")
            << Situation{}.adHoc(chat, at2130) << QStringList{};
        QTest::newRow("override lifts a rule block")
            << Situation{}.rule(evening()).overrideUntil(editor, u"2026-03-02T21:31:00+08:00"_qs) << QStringList{};
        QTest::newRow("override lifts a plan block")
            << Situation{}.plan(gameNight()).overrideUntil(game, u"2026-03-02T21:31:00+08:00"_qs) << QStringList{};
        QTest::newRow("override lifts an ad-hoc block")
            << Situation{}
                   .adHoc(chat, u"2026-03-02T23:00:00+08:00"_qs)
                   .overrideUntil(chat, u"2026-03-02T21:31:00+08:00"_qs)
            << QStringList{};
        // An override applies to the app it names, so the other member of the same group stays
        // blocked.
        QTest::newRow("override lifts a group member alone")
            << Situation{}.rule(groupRule(evening(), entertainment)).group(entertainment, {video, chat})
                   .overrideUntil(video, u"2026-03-02T21:31:00+08:00"_qs)
            << QStringList{chat};
        QTest::newRow("override ending exactly now lifts nothing")
            << Situation{}.rule(evening()).overrideUntil(editor, at2130) << QStringList{editor};
        // A live loan counts as a block by itself when no live override covers the app.
        QTest::newRow("live loan without an override blocks")
            << Situation{}.loan(editor, u"2026-03-02T22:10:00+08:00"_qs) << QStringList{editor};
        QTest::newRow("live loan under a live override does not block")
            << Situation{}
                   .loan(editor, u"2026-03-02T22:10:00+08:00"_qs)
                   .overrideUntil(editor, u"2026-03-02T21:40:00+08:00"_qs)
            << QStringList{};
        QTest::newRow("live loan once its override is over blocks")
            << Situation{}.loan(editor, u"2026-03-02T22:10:00+08:00"_qs).overrideUntil(editor, at2130)
            << QStringList{editor};
        QTest::newRow("loan ending exactly now is over")
            << Situation{}.loan(editor, at2130) << QStringList{};
        const QStringList editors{editor, editorCopy};
        // Family members share each other's blocks, overrides and loans in both directions, as the
        // following rows check.
        QTest::newRow("a rule on an app blocks its copy")
            << Situation{}.rule(evening()).family(editors) << QStringList{editor, editorCopy};
        QTest::newRow("an ad-hoc block of the copy blocks the app")
            << Situation{}.adHoc(editorCopy, u"2026-03-02T21:45:00+08:00"_qs).family(editors)
            << QStringList{editor, editorCopy};
        QTest::newRow("an override of the copy lifts the app's block")
            << Situation{}.rule(evening()).overrideUntil(editorCopy, u"2026-03-02T21:40:00+08:00"_qs).family(editors)
            << QStringList{};
        QTest::newRow("a loan of the app blocks its copy")
            << Situation{}.loan(editor, u"2026-03-02T22:10:00+08:00"_qs).family(editors)
            << QStringList{editor, editorCopy};
        QTest::newRow("an override of the copy holds off the app's loan")
            << Situation{}
                   .loan(editor, u"2026-03-02T22:10:00+08:00"_qs)
                   .overrideUntil(editorCopy, u"2026-03-02T21:40:00+08:00"_qs)
                   .family(editors)
            << QStringList{};
        // Group members are widened to their families as well.
        QTest::newRow("a group rule blocks the copies of its members")
            << Situation{}.rule(groupRule(evening(), entertainment)).group(entertainment, {editor}).family(editors)
            << QStringList{editor, editorCopy};
    }
    // For an app, the expected answer is the family member a live block is filed under. The app
    // itself wins when it is named, and the app is returned when nothing blocks it.
    void blockedEntry_data()
    {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("named");

        const QStringList editors{editor, editorCopy};
        QTest::newRow("the app a rule names") << Situation{}.rule(evening()).family(editors) << editor << editor;
        QTest::newRow("its copy: the app the rule names")
            << Situation{}.rule(evening()).family(editors) << editorCopy << editor;
        QTest::newRow("the app whose copy an ad-hoc block names: the copy")
            << Situation{}.adHoc(editorCopy, u"2026-03-02T21:45:00+08:00"_qs).family(editors) << editor << editorCopy;
        // With both members named, each one answers with itself.
        QTest::newRow("both named: each itself")
            << Situation{}.rule(evening()).adHoc(editorCopy, u"2026-03-02T21:45:00+08:00"_qs).family(editors)
            << editorCopy << editorCopy;
        QTest::newRow("a loan names its app")
            << Situation{}.loan(editor, u"2026-03-02T22:10:00+08:00"_qs).family(editors) << editorCopy << editor;
        QTest::newRow("blocked by nothing: itself") << Situation{}.family(editors) << editorCopy << editorCopy;
        // A rule for an app outside the family leaves the copy unblocked, so the copy answers with
        // itself.
        QTest::newRow("another app's block names nothing of it")
            << Situation{}.rule(evening(game)).family(editors) << editorCopy << editorCopy;
    }
    void blockedEntry()
    {
        QFETCH(Situation, situation);
        QFETCH(QString, app);
        QFETCH(QString, named);
        QCOMPARE(BlockEvaluation::blockedEntry(situation.in, app, instant(situation.at), shanghai()), named);
    }
    void blockedSet()
    {
        QFETCH(Situation, situation);
        QFETCH(QStringList, expected);
        QCOMPARE(sorted(BlockEvaluation::blockedBundleIDs(situation.in, instant(situation.at), shanghai())), expected);
    }

    void ends_data()
    {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("raw"); // empty: none
        // The later of raw and a live loan's end: with raw 22:00, a loan to 22:40 gives 22:40,
        // while a loan to 21:50 leaves 22:00.
        QTest::addColumn<QString>("effective");
        // The effective end, except that a live override of the app or its family leaves no end to
        // show.
        QTest::addColumn<QString>("blockedEnd");
        // As the rows expect: the latest live block end, or without one the blocked end, or else a
        // day after now. Rules ending at 22:00 and 23:00 give 23:00.
        QTest::addColumn<QString>("ignoreEnd");

        const QString at22 = u"2026-03-02T22:00:00+08:00"_qs;
        const QString at23 = u"2026-03-02T23:00:00+08:00"_qs;
        // The fallback ignore end: the row's instant plus one day.
        const QString dayLater = u"2026-03-03T21:30:00+08:00"_qs;
        const QString loanEnd = u"2026-03-02T22:40:00+08:00"_qs;

        QTest::newRow("blocked by nothing") << Situation{} << editor << "" << "" << "" << dayLater;
        // Raw takes the earliest candidate end, 22:00 of 22:00 and 23:00.
        QTest::newRow("two covering rules: raw gives the earlier, the pause the later")
            << Situation{}.rule(until23()).rule(evening()) << editor << at22 << at22 << at22 << at23;
        QTest::newRow("an ad-hoc block ending first gives the raw end")
            << Situation{}.rule(evening()).adHoc(editor, u"2026-03-02T21:45:00+08:00"_qs)
            << editor << "2026-03-02T21:45:00+08:00" << "2026-03-02T21:45:00+08:00" << "2026-03-02T21:45:00+08:00"
            << at22;
        // The ad-hoc block ending now is dropped, so every end comes from the rule's 22:00.
        QTest::newRow("an ad-hoc block ending exactly now is no candidate")
            << Situation{}.rule(evening()).adHoc(editor, at2130) << editor << at22 << at22 << at22 << at22;
        QTest::newRow("another app's blocks are no candidates")
            << Situation{}.rule(evening(game)).adHoc(chat, at23) << editor << "" << "" << "" << dayLater;
        QTest::newRow("group rule through its members")
            << Situation{}.rule(groupRule(evening(), entertainment)).group(entertainment, {editor})
            << editor << at22 << at22 << at22 << at22;
        QTest::newRow("vanished group gives no end")
            << Situation{}.rule(groupRule(evening(), entertainment)) << editor << "" << "" << "" << dayLater;
        // The Monday 22:30–07:00 window runs past midnight, so at 23:00 its end is 07:00 on
        // Tuesday.
        QTest::newRow("overnight window ends next morning")
            << Situation{}.rule(weeklyRule(hm(22, 30), hm(7, 0), mondayToFriday)).when(at23)
            << editor << "2026-03-03T07:00:00+08:00" << "2026-03-03T07:00:00+08:00" << "2026-03-03T07:00:00+08:00"
            << "2026-03-03T07:00:00+08:00";
        QTest::newRow("plan block ends with its minutes")
            << Situation{}.plan(gameNight()) << game << at22 << at22 << at22 << at22;
        QTest::newRow("live loan without a raw end")
            << Situation{}.loan(editor, loanEnd) << editor << "" << loanEnd << loanEnd << loanEnd;
        QTest::newRow("live loan later than the raw end")
            << Situation{}.rule(evening()).loan(editor, loanEnd) << editor << at22 << loanEnd << loanEnd << at22;
        QTest::newRow("live loan earlier than the raw end")
            << Situation{}.rule(evening()).loan(editor, u"2026-03-02T21:50:00+08:00"_qs) << editor << at22 << at22
            << at22 << at22;
        QTest::newRow("loan ending exactly now is ignored")
            << Situation{}.rule(evening()).loan(editor, at2130) << editor << at22 << at22 << at22 << at22;
        QTest::newRow("live override: no end to show, the pause still skips the window")
            << Situation{}.rule(evening()).overrideUntil(editor, u"2026-03-02T21:40:00+08:00"_qs)
            << editor << at22 << at22 << "" << at22;
        QTest::newRow("live override of its copy: no end to show")
            << Situation{}.rule(evening()).overrideUntil(editorCopy, u"2026-03-02T21:40:00+08:00"_qs)
                   .family({editor, editorCopy})
            << editor << at22 << at22 << "" << at22;
        // With no block candidate, the live override hides the loan's end, so the ignore end falls
        // back to a day later.
        QTest::newRow("live override and a loan alone: a day")
            << Situation{}.loan(editor, loanEnd).overrideUntil(editor, u"2026-03-02T21:40:00+08:00"_qs)
            << editor << "" << loanEnd << "" << dayLater;
    }
    void ends()
    {
        QFETCH(Situation, situation);
        QFETCH(QString, app);
        QFETCH(QString, raw);
        QFETCH(QString, effective);
        QFETCH(QString, blockedEnd);
        QFETCH(QString, ignoreEnd);
        const Instant t = instant(situation.at);
        const auto cal = shanghai();
        const QString &who = app;
        QCOMPARE(show(BlockEvaluation::rawBlockEnd(situation.in, who, t, cal)), show(maybeInstant(raw)));
        QCOMPARE(show(BlockEvaluation::effectiveBlockEnd(situation.in, who, t, cal)), show(maybeInstant(effective)));
        QCOMPARE(show(BlockEvaluation::blockedEndTime(situation.in, who, t, cal)), show(maybeInstant(blockedEnd)));
        // ignoreSessionEnd returns a plain instant rather than an optional, so its expectation is
        // built with instant().
        QCOMPARE(show(BlockEvaluation::ignoreSessionEnd(situation.in, who, t, cal)), show(instant(ignoreEnd)));
    }

    void summaries_data()
    {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("ends");
        QTest::addColumn<QList<bool>>("viewable");

        // Summaries are ordered by end, so the 22:00 rule comes first although it was added
        // second.
        QTest::newRow("two covering rules, the earlier end first")
            << Situation{}.rule(until23()).rule(evening()) << editor
            << QStringList{u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs, u"21:00–23:00 · days 1,2,3,4,5,6,7"_qs}
            << QStringList{u"2026-03-02T22:00:00+08:00"_qs, u"2026-03-02T23:00:00+08:00"_qs} << QList<bool>{true, true};
        // mondayToFriday arrives as days 2 to 6, so the repeat text receives weekdays numbered
        // with Monday as 2.
        QTest::newRow("overnight window on weekdays")
            << Situation{}.rule(weeklyRule(hm(22, 30), hm(7, 0), mondayToFriday)).when(u"2026-03-02T23:00:00+08:00"_qs)
            << editor << QStringList{u"22:30–07:00 · days 2,3,4,5,6"_qs}
            << QStringList{u"2026-03-03T07:00:00+08:00"_qs} << QList<bool>{true};
        QTest::newRow("one-off rule hands its date to the repeat text")
            << Situation{}.rule(onceRule(u"2026-03-02T00:00:00+08:00"_qs, hm(21, 5), hm(23, 0))) << editor
            << QStringList{u"21:05–23:00 · once 2026-03-01T16:00:00.000Z"_qs}
            << QStringList{u"2026-03-02T23:00:00+08:00"_qs} << QList<bool>{true};
        QTest::newRow("plan block shows the quit minute and its end minute")
            << Situation{}.plan(gameNight()) << game << QStringList{u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs}
            << QStringList{u"2026-03-02T22:00:00+08:00"_qs} << QList<bool>{true};
        QTest::newRow("a plan that lists the app twice gives two summaries")
            << Situation{}.plan(blockingFor(appsPlan(hm(21, 0), everyDay, {game, game}), 60)) << game
            << QStringList{u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs, u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs}
            << QStringList{u"2026-03-02T22:00:00+08:00"_qs, u"2026-03-02T22:00:00+08:00"_qs}
            << QList<bool>{true, true};
        // The ad-hoc block is added first, yet at equal ends both window summaries come before it.
        // Only the ad-hoc summary is not viewable, and its text uses the fixed ad-hoc prefix with
        // the HH:mm end.
        QTest::newRow("equal ends keep rules, plan blocks, then ad-hoc blocks")
            << Situation{}.adHoc(game, u"2026-03-02T22:00:00+08:00"_qs).plan(gameNight()).rule(evening(game))
            << game
            << QStringList{u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs, u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs,
                           u"临时禁启 · 至 22:00"_qs}
            << QStringList{u"2026-03-02T22:00:00+08:00"_qs, u"2026-03-02T22:00:00+08:00"_qs,
                           u"2026-03-02T22:00:00+08:00"_qs}
            << QList<bool>{true, true, false};
        // Only chat's entries count; the one ending now is dropped and the rest are sorted by end,
        // 21:45 before 23:15.
        QTest::newRow("ad-hoc blocks: live ones only, by end")
            << Situation{}.adHoc(chat, u"2026-03-02T23:15:00+08:00"_qs).adHoc(chat, at2130)
                   .adHoc(chat, u"2026-03-02T21:45:00+08:00"_qs).adHoc(video, u"2026-03-02T21:50:00+08:00"_qs)
            << chat << QStringList{u"临时禁启 · 至 21:45"_qs, u"临时禁启 · 至 23:15"_qs}
            << QStringList{u"2026-03-02T21:45:00+08:00"_qs, u"2026-03-02T23:15:00+08:00"_qs}
            << QList<bool>{false, false};
        // Summaries list blocking reasons only, so neither the override nor the loan removes or
        // adds one.
        QTest::newRow("an override or a loan changes no reason")
            << Situation{}.rule(evening()).overrideUntil(editor, u"2026-03-02T21:40:00+08:00"_qs)
                   .loan(editor, u"2026-03-02T23:40:00+08:00"_qs)
            << editor << QStringList{u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs}
            << QStringList{u"2026-03-02T22:00:00+08:00"_qs} << QList<bool>{true};
        QTest::newRow("a loan alone is no reason")
            << Situation{}.loan(editor, u"2026-03-02T23:40:00+08:00"_qs) << editor << QStringList{} << QStringList{}
            << QList<bool>{};
        QTest::newRow("group rule through its members")
            << Situation{}.rule(groupRule(evening(), entertainment)).group(entertainment, {video}) << video
            << QStringList{u"21:00–22:00 · days 1,2,3,4,5,6,7"_qs} << QStringList{u"2026-03-02T22:00:00+08:00"_qs}
            << QList<bool>{true};
        QTest::newRow("a rule not in force is no reason")
            << Situation{}.rule(evening()).when(u"2026-03-02T20:00:00+08:00"_qs) << editor << QStringList{}
            << QStringList{} << QList<bool>{};
    }
    void summaries()
    {
        QFETCH(Situation, situation);
        QFETCH(QString, app);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, ends);
        QFETCH(QList<bool>, viewable);
        // The result is split into three parallel lists, so each column compares in order.
        const auto result = BlockEvaluation::activeBlockSummaries(situation.in, app, instant(situation.at), shanghai(),
                                                                  markedTexts());
        QStringList gotTexts, gotEnds;
        QList<bool> gotViewable;
        for (const auto &s : result) {
            gotTexts.append(s.text);
            gotEnds.append(show(s.end));
            gotViewable.append(s.viewable);
        }
        QStringList expectedEnds;
        for (const QString &e : ends)
            expectedEnds.append(show(instant(e)));
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotEnds, expectedEnds);
        QCOMPARE(gotViewable, viewable);
    }

    // Far in the future the calendar searches give up: the rule still blocks, but has no end to offer.
    void ruleInForceWithoutAnEnd()
    {
        // An instant far enough ahead that the engine's window search finds no end, as the first
        // check confirms.
        const Instant t{std::chrono::seconds{399'999'990'000LL}};
        Situation s;
        s.rule(weeklyRule(hm(0, 0), hm(23, 59), everyDay));
        const auto cal = shanghai();
        QVERIFY(!RestrictionEngine::currentOrNextWindowEnd(s.in.rules[0], t, cal));
        QCOMPARE(sorted(BlockEvaluation::blockedBundleIDs(s.in, t, cal)), QStringList{editor});
        QCOMPARE(show(BlockEvaluation::rawBlockEnd(s.in, editor, t, cal)), show(std::nullopt));
        QCOMPARE(show(BlockEvaluation::blockedEndTime(s.in, editor, t, cal)), show(std::nullopt));
        // With no end anywhere, the ignore session falls back to a day after now.
        QCOMPARE(show(BlockEvaluation::ignoreSessionEnd(s.in, editor, t, cal)), show(t + 24h));
        // A block without an end yields no summary.
        QVERIFY(BlockEvaluation::activeBlockSummaries(s.in, editor, t, cal, markedTexts()).isEmpty());
    }

    void ruleListPutsPlanBlocksAfterTheRules()
    {
        const Instant t = instant(at2130);
        // Stored rules come first in their given order, then the quit plans' windows expanded for
        // t.
        const auto list = BlockEvaluation::ruleList({evening(), until23()}, {gameNight()}, t);
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0], evening());
        QCOMPARE(list[1], until23());
        QCOMPARE(list[2].targetID, game);
        QCOMPARE(list[2].startMinute, hm(21, 0));
        QCOMPARE(list[2].endMinute, hm(22, 0));
    }

    void activeAdHocBlocksAreLiveOnesByEnd()
    {
        const QList<AdHocEntry> blocks{{chat, instant(u"2026-03-02T23:00:00+08:00"_qs)},
                                       {video, instant(at2130)},
                                       {game, instant(u"2026-03-02T22:00:00+08:00"_qs)},
                                       {editor, instant(u"2026-03-02T23:00:00+08:00"_qs)}};
        const auto live = BlockEvaluation::activeAdHocBlocks(blocks, instant(at2130));
        // The entry ending exactly now is dropped and the rest are sorted by end; chat and editor
        // both end at 23:00 and keep their input order.
        QCOMPARE(live, (QList<AdHocEntry>{blocks[2], blocks[0], blocks[3]}));
    }

    void storedMaps_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("kept");
        // 1772458200 seconds is the rows' 21:30 +08:00 instant.
        QTest::newRow("whole seconds") << 1772458200.0 << true;
        QTest::newRow("fractions") << 1772458200.25 << true;
        QTest::newRow("before 1970") << -86400.0 << true;
        QTest::newRow("beyond any instant") << 1e300 << false;
        QTest::newRow("not a number") << std::nan("") << false;
        QTest::newRow("infinite") << HUGE_VAL << false;
    }
    void storedMaps()
    {
        QFETCH(double, seconds);
        QFETCH(bool, kept);
        // The fixed game entry shows that a rejected value drops only its own entry, not the whole
        // map.
        const auto map = BlockEvaluation::untilMapFromSeconds({{editor, seconds}, {game, 1.0}});
        QCOMPARE(map.contains(editor), kept);
        QVERIFY(map.contains(game));
        if (kept)
            QCOMPARE(BlockEvaluation::secondsFromUntilMap(map).value(editor), seconds);
    }

    void dropExpiredKeepsLiveEntries()
    {
        const Instant now = instant(at2130);
        // dropExpired removes entries whose until is at or before now and reports whether it
        // removed any; one microsecond ahead is enough to keep an entry.
        BlockEvaluation::UntilMap map{{editor, now}, {game, now + 1us}, {chat, now - 1s}};
        QVERIFY(BlockEvaluation::dropExpired(map, now));
        QCOMPARE(map, (BlockEvaluation::UntilMap{{game, now + 1us}}));
        // Nothing is left to drop, so the second call reports false and leaves the map unchanged.
        QVERIFY(!BlockEvaluation::dropExpired(map, now));
        QCOMPARE(map.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestBlockEvaluation)
#include "tst_blockevaluation.moc"
