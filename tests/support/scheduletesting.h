/*
 * Builds the inputs of the restriction and quit-plan tests: instants parsed from text, a calendar
 * for a named zone, and rule and plan snapshots. Each snapshot starts from a base builder, and
 * small wrappers each take a copy, set one more field and return it, so they chain, as
 * pausedUntil(groupRule(weeklyRule(...), id), text). A malformed instant or a missing zone stops
 * the whole run with a fatal message instead of giving a misleading result.
 */
#pragma once

#include "instant.h"
#include "quitplanengine.h"
#include "restrictionengine.h"
#include "schedulecalendar.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <set>

// Helpers for the schedule tests: instants written as ISO 8601 with an explicit offset (so a row says which of two
// repeated wall times it means), and results shown as UTC text so that a failing comparison reads plainly.
namespace ScheduleTesting {

inline Instant instant(const QString &iso)
{
    // ISODateWithMs reads the offset written in the text, so one wall time written with two
    // different offsets gives two different instants.
    const auto parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        qFatal("bad instant in a test row: %s", qPrintable(iso));
    return Instants::fromDateTime(parsed);
}

// An empty text stands for "none".
inline std::optional<Instant> maybeInstant(const QString &iso)
{
    if (iso.isEmpty())
        return std::nullopt;
    return instant(iso);
}

inline QString show(std::optional<Instant> t)
{
    if (!t)
        return QStringLiteral("none");
    // The date-time text stops at milliseconds. Any remainder below the whole millisecond is added
    // as a count with a "us" label, so two instants that differ by less than a millisecond still
    // print differently.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(*t);
    QString text = Instants::toDateTime(*t).toString(Qt::ISODateWithMs);
    if (const auto rest = (*t - ms).count(); rest != 0)
        text += QStringLiteral(" +%1us").arg(rest);
    return text;
}

inline ScheduleCalendar calendar(const QByteArray &zoneID)
{
    const QTimeZone zone(zoneID);
    // A zone the system's database lacks is fatal, because every expected time computed in that
    // zone would be wrong.
    if (!zone.isValid())
        qFatal("time zone %s is missing: install tzdata", zoneID.constData());
    return ScheduleCalendar(zone);
}

// Weekdays are the numbers 1 to 7; these sets are passed in as the weekdays of a rule or a plan.
inline const std::set<int> everyDay{1, 2, 3, 4, 5, 6, 7};
inline const std::set<int> mondayToFriday{2, 3, 4, 5, 6};

// Minutes since midnight: hm(21, 30) is 1290.
constexpr int hm(int hour, int minute) { return hour * 60 + minute; }

// The target defaults to an app with a fixed example id. Start and end are minutes of the day, and
// nothing here checks that start comes before end.
inline RestrictionRuleSnapshot weeklyRule(int startMinute, int endMinute, std::set<int> weekdays,
                                          const QString &app = QStringLiteral("com.example.editor"))
{
    RestrictionRuleSnapshot rule;
    rule.targetKind = RestrictionTarget::app;
    rule.targetID = app;
    rule.startMinute = startMinute;
    rule.endMinute = endMinute;
    rule.weekdays = std::move(weekdays);
    return rule;
}

// Every day from 21:00 to 22:00, for an app or a group.
inline RestrictionRuleSnapshot eveningRule(RestrictionTarget kind, const QString &target)
{
    // The rule is built as an app rule and then its kind is replaced, so the same text serves as
    // an app id or a group id.
    RestrictionRuleSnapshot rule = weeklyRule(hm(21, 0), hm(22, 0), everyDay, target);
    rule.targetKind = kind;
    return rule;
}

inline RestrictionRuleSnapshot onceRule(const QString &onDay, int startMinute, int endMinute)
{
    // A one-off rule has no weekdays. Its day goes through instant, so a malformed day is fatal
    // here just as it is anywhere else.
    RestrictionRuleSnapshot rule = weeklyRule(startMinute, endMinute, {});
    rule.onceDate = instant(onDay);
    return rule;
}

inline RestrictionRuleSnapshot groupRule(RestrictionRuleSnapshot rule, const QString &refID)
{
    rule.targetKind = RestrictionTarget::group;
    rule.targetID = refID;
    return rule;
}

inline RestrictionRuleSnapshot pausedUntil(RestrictionRuleSnapshot rule, const QString &until)
{
    rule.pausedUntil = instant(until);
    return rule;
}

inline RestrictionRuleSnapshot switchedOff(RestrictionRuleSnapshot rule)
{
    rule.isEnabled = false;
    return rule;
}

// Unless a list is given, the plan quits a single example app.
inline QuitPlanSnapshot appsPlan(int quitMinute, std::set<int> weekdays, QStringList bundleIDs = {QStringLiteral("com.example.game")})
{
    QuitPlanSnapshot plan;
    plan.targetKind = QuitPlanTarget::apps;
    plan.bundleIDs = std::move(bundleIDs);
    plan.quitMinute = quitMinute;
    plan.weekdays = std::move(weekdays);
    return plan;
}

inline QuitPlanSnapshot groupPlan(int quitMinute, std::set<int> weekdays, const QString &groupID)
{
    QuitPlanSnapshot plan;
    plan.targetKind = QuitPlanTarget::group;
    plan.groupID = groupID;
    plan.quitMinute = quitMinute;
    plan.weekdays = std::move(weekdays);
    return plan;
}

inline QuitPlanSnapshot blockingFor(QuitPlanSnapshot plan, int minutes)
{
    // Only the mode and its own field are set; blockUntilMinute keeps whatever value the snapshot
    // already had.
    plan.blockMode = QuitPlanBlockMode::minutes;
    plan.blockMinutes = minutes;
    return plan;
}

inline QuitPlanSnapshot blockingUntil(QuitPlanSnapshot plan, int minuteOfDay)
{
    // Sets the minute of the day the block lasts until; blockMinutes is left as the snapshot had
    // it.
    plan.blockMode = QuitPlanBlockMode::until;
    plan.blockUntilMinute = minuteOfDay;
    return plan;
}

inline QuitPlanSnapshot pausedUntil(QuitPlanSnapshot plan, const QString &until)
{
    plan.pausedUntil = instant(until);
    return plan;
}

inline QuitPlanSnapshot switchedOff(QuitPlanSnapshot plan)
{
    plan.isEnabled = false;
    return plan;
}

} // namespace ScheduleTesting

// Registers the two snapshot types so that the data columns and QFETCH can carry them.
Q_DECLARE_METATYPE(RestrictionRuleSnapshot)
Q_DECLARE_METATYPE(QuitPlanSnapshot)
