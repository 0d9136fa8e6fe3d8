/*
 * Implements the timing rules as free functions of Instant and Duration; only runningBlockedNames
 * reads outside objects, the registry, process family and running apps it is given.
 */
#include "supervisiontiming.h"

#include "embeddedapp.h"
#include "embeddedprocessfamily.h"
#include "runningapps.h"

#include <QSet>

#include <algorithm>

namespace SupervisionTiming {

bool isStale(Instant moment, Instant now)
{
    // Exactly 120 s late already counts as stale.
    return now - moment >= staleLimit;
}

// Example: next start 10:00:00, now 09:59:50 gives warnAt 09:59:45, not ahead, so none; now
// 09:59:40 gives 09:59:45.
std::optional<Instant> blockWarningTime(std::optional<Instant> nextStart, Instant now)
{
    if (!nextStart)
        return std::nullopt;
    const Instant warnAt = *nextStart - warningLead;
    if (warnAt <= now)
        return std::nullopt;
    return warnAt;
}

std::optional<Instant> nextBoundary(std::optional<Instant> ruleBoundary, const QList<Instant> &adHocEnds,
                                    const QList<Instant> &loanEnds, Instant now)
{
    // The rule boundary is taken as given, without checking it against now; only ad-hoc and loan
    // ends are filtered.
    std::optional<Instant> next = ruleBoundary;
    const auto consider = [&](const QList<Instant> &ends) {
        for (const Instant end : ends) {
            if (end > now && (!next || end < *next))
                next = end;
        }
    };
    consider(adHocEnds);
    consider(loanEnds);
    return next;
}

// Example: block ends 12:00, override granted at 11:00 until 11:20, loan ends 12:20.
std::optional<Instant> loanEnd(std::optional<Instant> blockEnd, Instant now, Instant until)
{
    if (!blockEnd || *blockEnd <= now)
        return std::nullopt;
    return *blockEnd + (until - now);
}

std::optional<Instant> nextGraceWarningEnd(const QList<OverrideEnd> &overrides, const NamedEnds &named, Instant now)
{
    std::optional<Instant> next;
    for (const OverrideEnd &entry : overrides) {
        // Skips an override whose warning time is at or before now, e.g. one ending 10 s from now.
        if (entry.until - warningLead <= now)
            continue;
        // Only this exact app and end counts as named; a re-granted end differs and gets a
        // warning.
        if (named.contains({entry.bundleID, entry.until}))
            continue;
        if (!next || entry.until < *next)
            next = entry.until;
    }
    return next;
}

QList<qsizetype> batchAround(const QList<OverrideEnd> &overrides, Instant end)
{
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < overrides.size(); ++i) {
        // Absolute distance without signed underflow; the override at `end` itself has distance 0
        // and is always included.
        const Duration distance = overrides[i].until > end ? overrides[i].until - end : end - overrides[i].until;
        if (distance < batchWindow)
            positions.append(i);
    }
    return positions;
}

QString blockWarningBody(const QStringList &names)
{
    return names.join(u"、"_qs) + u"即将进入禁启时段，请保存正在编辑的内容"_qs;
}

QString graceWarningBody(const QStringList &names)
{
    return names.join(u"、"_qs) + u"的忽略时限即将结束，限制恢复后将被退出，请保存正在编辑的内容"_qs;
}

QStringList runningBlockedNames(const QSet<QString> &blocked, const EmbeddedAppRegistry &registry,
                                const EmbeddedProcessFamily &family, const RunningApps &runningApps)
{
    QStringList ids(blocked.begin(), blocked.end());
    // Sorting gives the warning's names a stable order.
    std::sort(ids.begin(), ids.end());
    QStringList names;
    QSet<QString> named; // the instances named so far: the apps of one family run the same ones
    for (const QString &id : std::as_const(ids)) {
        if (const auto embedded = registry.app(id)) {
            // Embedded apps never enter `named`: each is named once by its own identifier while
            // its family has a process.
            if (!family.pids(*embedded).isEmpty())
                names.append(embedded->displayName);
            continue;
        }
        // One whose every instance was asked to close before is not asked again: the warning is not for it.
        const QList<RunningApp> running = runningApps.runningUnasked(id);
        if (running.isEmpty() || running.first().localizedName.isEmpty())
            continue;
        // An empty instance ID never suppresses a later name.
        if (!running.first().instanceID.isEmpty() && named.contains(running.first().instanceID))
            continue;
        named.insert(running.first().instanceID);
        names.append(running.first().localizedName);
    }
    return names;
}

} // namespace SupervisionTiming
