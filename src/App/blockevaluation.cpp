/*
 * Decides which apps are blocked at an instant, until when, and why, working only on copies passed
 * in. The snapshot functions and groupMemberMap turn stored records into plain values, and
 * ruleList appends the plans' block windows to the rules so that both are judged alike.
 * namedBlocked gathers the apps named by rules in force, live ad-hoc blocks and live loans, less
 * those whose family holds a live override. blockedBundleIDs and blockedEntry build on that set,
 * and the end functions combine covering windows, ad-hoc blocks and loans. The override and loan
 * maps cross to storage as seconds since 1970.
 */
#include "blockevaluation.h"

#include "appgroup.h"
#include "quitplan.h"
#include "restrictionrule.h"

#include <algorithm>
#include <cmath>

namespace BlockEvaluation {

namespace {

// Duplicates collapse and the days come out ascending, so weekdays {5, 1, 1} become {1, 5}.
std::set<int> weekdaySet(const QList<int> &days)
{
    return std::set<int>(days.begin(), days.end());
}

bool hasLiveEntry(const UntilMap &map, const QString &bundleID, Instant at)
{
    const auto it = map.constFind(bundleID);
    return it != map.constEnd() && isLive(*it, at);
}

QStringList familyOf(const Inputs &in, const QString &bundleID)
{
    // Without a family function, the app is the only member of its own family.
    return in.family ? in.family(bundleID) : QStringList{bundleID};
}

// An override of one app of a family lifts the block of them all.
bool hasLiveOverride(const Inputs &in, const QString &bundleID, Instant at)
{
    // An entry still in the map whose end has passed does not count, because hasLiveEntry requires
    // end > at.
    const QStringList family = familyOf(in, bundleID);
    return std::any_of(family.cbegin(), family.cend(),
                       [&](const QString &app) { return hasLiveEntry(in.overrides, app, at); });
}

// Calls `visit(rule, end)` for every rule of the list that is in force at `at` and covers the app, with the end of
// its window (which may be none).
template <class Visit>
void forCoveringRulesInForce(const Inputs &in, const QString &bundleID, Instant at, const ScheduleCalendar &calendar,
                             Visit visit)
{
    for (const auto &rule : in.rules) {
        // The window end is asked for only when the rule both covers the app and blocks at `at`.
        if (!covers(rule, bundleID, in.groupMembers) || !RestrictionEngine::isBlocked(at, rule, calendar))
            continue;
        visit(rule, RestrictionEngine::currentOrNextWindowEnd(rule, at, calendar));
    }
}

// Whole seconds that an Instant (microseconds in 64 bits) holds with room to spare.
constexpr double kLargestSeconds = 9.0e12;

} // namespace

RestrictionRuleSnapshot snapshot(const RestrictionRule &rule)
{
    RestrictionRuleSnapshot s;
    s.targetKind = rule.targetKind();
    s.targetID = rule.targetID();
    s.startMinute = rule.startMinute();
    s.endMinute = rule.endMinute();
    s.weekdays = weekdaySet(rule.weekdays());
    s.isEnabled = rule.isEnabled();
    s.pausedUntil = rule.pausedUntil();
    s.onceDate = rule.onceDate();
    return s;
}

QuitPlanSnapshot snapshot(const QuitPlan &plan)
{
    QuitPlanSnapshot s;
    s.targetKind = plan.targetKind();
    s.groupID = plan.groupID();
    s.bundleIDs = plan.bundleIDs();
    s.quitMinute = plan.quitMinute();
    s.weekdays = weekdaySet(plan.weekdays());
    s.blockMode = plan.blockMode();
    s.blockMinutes = plan.blockMinutes();
    s.blockUntilMinute = plan.blockUntilMinute();
    s.isEnabled = plan.isEnabled();
    s.pausedUntil = plan.pausedUntil();
    return s;
}

GroupMemberMap groupMemberMap(const QList<AppGroup *> &groups)
{
    GroupMemberMap map;
    map.reserve(groups.size());
    for (const AppGroup *group : groups)
        map.insert(group->refID(), group->bundleIDs());
    return map;
}

QList<RestrictionRuleSnapshot> ruleList(const QList<RestrictionRuleSnapshot> &rules,
                                        const QList<QuitPlanSnapshot> &plans, Instant at)
{
    // The restriction rules come first and the plan blocks after them, the order that
    // Inputs::rules documents.
    QList<RestrictionRuleSnapshot> list = rules;
    list.append(QuitPlanEngine::blockRuleSnapshots(plans, at));
    return list;
}

QSet<QString> targetedBundleIDs(const QList<RestrictionRuleSnapshot> &rules, const QList<QuitPlanSnapshot> &plans,
                                const GroupMemberMap &groupMembers, Instant at)
{
    QSet<QString> targeted;
    // A pause that ends exactly at `at` no longer holds: pausedUntil == at leaves the rule or plan
    // standing.
    const auto standsAt = [at](bool enabled, const std::optional<Instant> &pausedUntil) {
        return enabled && !(pausedUntil && *pausedUntil > at);
    };
    const auto addApps = [&targeted](const QStringList &apps) {
        for (const QString &app : apps)
            targeted.insert(app);
    };
    for (const auto &rule : rules) {
        if (!standsAt(rule.isEnabled, rule.pausedUntil))
            continue;
        if (rule.targetKind == RestrictionTarget::app)
            targeted.insert(rule.targetID);
        else
            addApps(groupMembers.value(rule.targetID));
    }
    for (const auto &plan : plans) {
        // A plan with block mode none is skipped even when it is enabled and not paused.
        if (plan.blockMode == QuitPlanBlockMode::none || !standsAt(plan.isEnabled, plan.pausedUntil))
            continue;
        addApps(plan.targetKind == QuitPlanTarget::apps ? plan.bundleIDs : groupMembers.value(plan.groupID));
    }
    return targeted;
}

bool covers(const RestrictionRuleSnapshot &rule, const QString &bundleID, const GroupMemberMap &groupMembers)
{
    if (rule.targetKind == RestrictionTarget::app)
        return rule.targetID == bundleID;
    const auto it = groupMembers.constFind(rule.targetID);
    return it != groupMembers.constEnd() && it->contains(bundleID);
}

namespace {

// The apps that a rule in force, a live ad-hoc block or a live loan names, each as it is named, less those with a
// live override of their family.
QSet<QString> namedBlocked(const Inputs &in, Instant at, const ScheduleCalendar &calendar)
{
    QSet<QString> blocked;
    for (const auto &rule : in.rules) {
        // A group rule whose group is missing adds nothing, just as covers() reports no coverage
        // for it.
        if (!RestrictionEngine::isBlocked(at, rule, calendar))
            continue;
        if (rule.targetKind == RestrictionTarget::app) {
            blocked.insert(rule.targetID);
        } else if (const auto it = in.groupMembers.constFind(rule.targetID); it != in.groupMembers.constEnd()) {
            for (const QString &member : *it)
                blocked.insert(member);
        }
    }
    for (const auto &block : in.adHocBlocks) {
        if (isLive(block.until, at))
            blocked.insert(block.bundleID);
    }
    // Overrides are removed before any loan is added, so a loan is checked against overrides on
    // its own terms in the next loop.
    for (auto it = blocked.begin(); it != blocked.end();) {
        if (hasLiveOverride(in, *it, at))
            it = blocked.erase(it);
        else
            ++it;
    }
    // A loan is the rest of a block that an override postponed: it blocks once the override is over.
    for (auto it = in.loans.cbegin(); it != in.loans.cend(); ++it) {
        // A loan counts only while it is live and no app of its family holds a live override. Once
        // the override ends, the loan blocks again.
        if (isLive(it.value(), at) && !hasLiveOverride(in, it.key(), at))
            blocked.insert(it.key());
    }
    return blocked;
}

} // namespace

QSet<QString> blockedBundleIDs(const Inputs &in, Instant at, const ScheduleCalendar &calendar)
{
    const QSet<QString> named = namedBlocked(in, at, calendar);
    // Without a family function, the named set is already the answer.
    if (!in.family)
        return named;
    QSet<QString> blocked;
    for (const QString &app : named) {
        // Each named app expands to its whole family, so if A is named and family(A) = {A, A2},
        // both are blocked.
        for (const QString &member : in.family(app))
            blocked.insert(member);
    }
    return blocked;
}

QString blockedEntry(const Inputs &in, const QString &bundleID, Instant at, const ScheduleCalendar &calendar)
{
    const QSet<QString> named = namedBlocked(in, at, calendar);
    // An exact match wins over any family member. Otherwise the first member in family order that
    // is named is returned.
    if (named.contains(bundleID))
        return bundleID;
    for (const QString &member : familyOf(in, bundleID)) {
        if (named.contains(member))
            return member;
    }
    return bundleID;
}

std::optional<Instant> rawBlockEnd(const Inputs &in, const QString &bundleID, Instant at,
                                   const ScheduleCalendar &calendar)
{
    std::optional<Instant> best;
    // Keeps the smallest end. A covering rule whose window has no end offers nothing, so only such
    // rules yield none.
    const auto offer = [&best](Instant candidate) {
        if (!best || candidate < *best)
            best = candidate;
    };
    forCoveringRulesInForce(in, bundleID, at, calendar,
                            [&](const RestrictionRuleSnapshot &, std::optional<Instant> end) {
                                if (end)
                                    offer(*end);
                            });
    for (const auto &block : in.adHocBlocks) {
        // Ad-hoc blocks match the exact identifier only. Family and loans play no part here.
        if (block.bundleID == bundleID && isLive(block.until, at))
            offer(block.until);
    }
    return best;
}

std::optional<Instant> effectiveBlockEnd(const Inputs &in, const QString &bundleID, Instant at,
                                         const ScheduleCalendar &calendar)
{
    const auto raw = rawBlockEnd(in, bundleID, at, calendar);
    const auto loan = in.loans.constFind(bundleID);
    // A loan whose end has passed is ignored even while it is still in the map.
    if (loan == in.loans.constEnd() || !isLive(*loan, at))
        return raw;
    if (!raw)
        return *loan;
    // The raw end is 10:00 and the loan 10:30, so the result is 10:30. With a raw end of 11:00, it
    // stays 11:00.
    return std::max(*raw, *loan);
}

std::optional<Instant> blockedEndTime(const Inputs &in, const QString &bundleID, Instant at,
                                      const ScheduleCalendar &calendar)
{
    // An override on any app of the family gives none, even when a block is in force.
    if (hasLiveOverride(in, bundleID, at))
        return std::nullopt;
    return effectiveBlockEnd(in, bundleID, at, calendar);
}

Instant ignoreSessionEnd(const Inputs &in, const QString &bundleID, Instant at, const ScheduleCalendar &calendar)
{
    std::optional<Instant> latest;
    const auto offer = [&latest](Instant candidate) {
        // Keeps the largest end, the opposite of rawBlockEnd, so that the session outlasts every
        // covering block.
        if (!latest || candidate > *latest)
            latest = candidate;
    };
    forCoveringRulesInForce(in, bundleID, at, calendar,
                            [&](const RestrictionRuleSnapshot &, std::optional<Instant> end) {
                                if (end)
                                    offer(*end);
                            });
    for (const auto &block : in.adHocBlocks) {
        if (block.bundleID == bundleID && isLive(block.until, at))
            offer(block.until);
    }
    if (latest)
        return *latest;
    // Reached only when no covering window or ad-hoc block has an end. This fallback can still
    // return a live loan's end, and returns none under a live override.
    if (const auto end = blockedEndTime(in, bundleID, at, calendar))
        return *end;
    // A fixed 24 hours after `at`: at 09:00 it gives 09:00 on the next day by the clock.
    return at + std::chrono::hours{24};
}

QList<Summary> activeBlockSummaries(const Inputs &in, const QString &bundleID, Instant at,
                                    const ScheduleCalendar &calendar, const SummaryTexts &texts)
{
    QList<Summary> summaries;
    forCoveringRulesInForce(in, bundleID, at, calendar,
                            [&](const RestrictionRuleSnapshot &rule, std::optional<Instant> end) {
                                if (!end)
                                    return;
                                // A window from minute 540 to minute 1020 reads "09:00–17:00 · ",
                                // followed by the repeat text when one is supplied.
                                QString text = minuteText(rule.startMinute) + u'\u2013' + minuteText(rule.endMinute)
                                               + u" \u00B7 "_qs;
                                if (texts.repeat)
                                    text += texts.repeat(rule.onceDate, rule.weekdays);
                                summaries.append({text, *end, true});
                            });
    for (const auto &block : in.adHocBlocks) {
        if (block.bundleID != bundleID || !isLive(block.until, at))
            continue;
        // Ad-hoc blocks get a fixed label followed by their end time of day. They are marked as
        // not viewable because they have no rule to open.
        QString text = u"临时禁启 · 至 "_qs;
        if (texts.timeOfDay)
            text += texts.timeOfDay(block.until);
        summaries.append({text, block.until, false});
    }
    // The stable sort keeps rule summaries ahead of ad-hoc ones at equal ends, each group in its
    // input order.
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const Summary &a, const Summary &b) { return a.end < b.end; });
    return summaries;
}

QList<AdHocEntry> activeAdHocBlocks(const QList<AdHocEntry> &blocks, Instant at)
{
    QList<AdHocEntry> live;
    for (const auto &block : blocks) {
        if (isLive(block.until, at))
            live.append(block);
    }
    std::stable_sort(live.begin(), live.end(),
                     [](const AdHocEntry &a, const AdHocEntry &b) { return a.until < b.until; });
    return live;
}

UntilMap untilMapFromSeconds(const QHash<QString, double> &stored)
{
    UntilMap map;
    map.reserve(stored.size());
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // NaN, infinities and any magnitude above 9e12 seconds are dropped. Negative seconds
        // within that range are kept.
        if (std::isfinite(it.value()) && std::fabs(it.value()) <= kLargestSeconds)
            map.insert(it.key(), Instants::fromSecondsSince1970(it.value()));
    }
    return map;
}

QHash<QString, double> secondsFromUntilMap(const UntilMap &map)
{
    QHash<QString, double> stored;
    stored.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        stored.insert(it.key(), Instants::secondsSince1970(it.value()));
    return stored;
}

bool dropExpired(UntilMap &map, Instant now)
{
    bool dropped = false;
    for (auto it = map.begin(); it != map.end();) {
        // An entry that ends exactly at `now` is over and is dropped.
        if (isLive(it.value(), now)) {
            ++it;
        } else {
            it = map.erase(it);
            dropped = true;
        }
    }
    return dropped;
}

QString minuteText(int minuteOfDay)
{
    // Minute 450 gives "07:30". No wrap is applied, so 1440 gives "24:00".
    return QString::asprintf("%02d:%02d", minuteOfDay / 60, minuteOfDay % 60);
}

} // namespace BlockEvaluation
