/*
 * Decides which app instance each process belongs to, from the systemd unit names on its cgroup
 * path, its GIO launch variables, its executable and its parent's membership. appUnit unescapes a
 * unit name and splits it into launcher, id and random parts. membership applies the rules in
 * order to a single process. mapAll sorts a batch by start time, so that each parent's membership
 * is already in the output before its children are decided, and it passes known memberships
 * through untouched.
 */
#include "linux/appinstancemapping.h"

#include <algorithm>

namespace {

// Gives the value of one hex digit in either case. A result of -1 makes the caller copy the
// backslash as written.
int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// The random tail of a unit name must be non-empty and made only of letters or digits, so an empty
// or punctuated tail rejects the whole name.
bool isUnitRandom(QStringView s)
{
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The id part of a unit name split at its unescaped dashes: "<id>" or "<launcher>-<id>".
std::optional<QString> idOfParts(const QList<QStringView> &parts)
{
    // More parts mean a dash was left unescaped, so the name is not taken as an app unit.
    if (parts.size() != 1 && parts.size() != 2)
        return std::nullopt;
    const QString id = AppInstanceMapping::unescapeUnitName(parts.last());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

} // namespace

namespace AppInstanceMapping {

QString unescapeUnitName(QStringView name)
{
    QString out;
    out.reserve(name.size());
    QByteArray pendingBytes; // escaped bytes of one UTF-8 sequence
    // Consecutive escaped bytes are decoded together, so the escapes \xc3\xa9 give the single
    // character é rather than two replacement characters.
    auto flush = [&] {
        if (!pendingBytes.isEmpty())
            out.append(QString::fromUtf8(pendingBytes));
        pendingBytes.clear();
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        // An escape needs a backslash, an x and two hex digits. For \x2d, hi is 2 and lo is 13,
        // giving the byte 2*16+13 = 45.
        if (name.at(i) == u'\\' && i + 3 < name.size() && name.at(i + 1) == u'x') {
            const int hi = hexValue(name.at(i + 2)), lo = hexValue(name.at(i + 3));
            if (hi >= 0 && lo >= 0) {
                pendingBytes.append(char(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        flush();
        out.append(name.at(i));
    }
    flush();
    return out;
}

std::optional<AppUnit> appUnit(QStringView unitName)
{
    if (!unitName.startsWith(u"app-"))
        return std::nullopt;
    // For app-launcher-org.example.Foo-1234.scope the body, without its suffix, splits into
    // launcher, org.example.Foo and 1234. The last part is checked and dropped as the random part,
    // which leaves org.example.Foo as the id.
    const QStringView body = unitName.sliced(4);
    std::optional<QString> id;
    if (body.endsWith(u".scope")) {
        // app[-<launcher>]-<id>-<random>.scope; dashes inside the id are escaped, so they never split it.
        QList<QStringView> parts = body.chopped(6).split(u'-');
        if (parts.size() < 2 || !isUnitRandom(parts.last()))
            return std::nullopt;
        parts.removeLast();
        id = idOfParts(parts);
    } else if (body.endsWith(u".service")) {
        // app[-<launcher>]-<id>[@<random>].service
        QStringView stem = body.chopped(8);
        if (const auto at = stem.indexOf(u'@'); at >= 0) {
            if (!isUnitRandom(stem.sliced(at + 1)))
                return std::nullopt;
            stem = stem.first(at);
        }
        id = idOfParts(stem.split(u'-'));
    }
    if (!id)
        return std::nullopt;
    return AppUnit{*id, unitName.toString()};
}

std::optional<AppUnit> appUnitOfCgroup(QStringView cgroupPath)
{
    // Searches from the innermost path component outward, so an app unit nested inside another app
    // unit wins.
    const auto parts = cgroupPath.split(u'/', Qt::SkipEmptyParts);
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        if (auto unit = appUnit(*it))
            return unit;
    }
    return std::nullopt;
}

std::optional<Membership> membership(const ProcessFacts &process, const ProcessFacts *parent,
                                     const std::optional<Membership> &parentMembership,
                                     const DesktopEntryLookup &entries)
{
    std::optional<QString> byExecutable = entries.bundleIDForExecutable(process.executable);
    if (!byExecutable && entries.isSharedExecutable(process.executable)) {
        // A program that several entries run: a process of a running instance of it stays there (a browser's content
        // processes, whose arguments are their own); another is told by its command line, where that tells.
        if (parent && parentMembership && parent->executable == process.executable)
            byExecutable = parentMembership->bundleID;
        else if (process.commandLine)
            byExecutable = entries.bundleIDForCommandLine(process.executable, *process.commandLine);
    }
    // Without a matching parent, this builds a new instance whose id pairs the pid with the start
    // time, so a later process that reuses the pid gets a different id.
    auto ownInstance = [&](const QString &bundleID) {
        if (parentMembership && parentMembership->bundleID == bundleID)
            return *parentMembership; // another process of a running instance (a browser's content process)
        return Membership{bundleID,
                          u"exe:%1:%2"_qs.arg(process.pid).arg(process.startTime),
                          Source::executable, process.pid};
    };

    if (const auto unit = appUnitOfCgroup(process.cgroupPath)) {
        // Another entry's program started inside the unit (from a terminal's shell) is that program; the unit's own
        // program is the unit's, whatever other entries run it too.
        if (byExecutable && *byExecutable != unit->bundleID
            && !entries.bundleIDsForExecutable(process.executable).contains(unit->bundleID))
            return ownInstance(*byExecutable);
        return Membership{unit->bundleID, u"unit:"_qs + unit->unitName, Source::appUnit, 0};
    }

    // Matches only the process the launcher started itself. Its children inherit the variables,
    // but their pid differs from the recorded one.
    if (process.launchedPid == process.pid && !process.launchedDesktopFile.isEmpty()) {
        if (const auto id = entries.bundleIDForDesktopFile(process.launchedDesktopFile)) {
            return Membership{*id, u"launch:%1:%2"_qs.arg(process.pid).arg(process.startTime),
                              Source::launchedEntry, process.pid};
        }
    }

    if (byExecutable)
        return ownInstance(*byExecutable);

    // Inheriting from the parent excludes unit memberships, because a process inside a unit was
    // already given the unit above. It also needs a known executable, and either the parent's own
    // program or a wrapper as the parent.
    if (parent && parentMembership && parentMembership->source != Source::appUnit && !process.executable.isEmpty()
        && (process.executable == parent->executable || DesktopEntryLookup::isWrapperProgram(parent->executable))) {
        return parentMembership;
    }
    return std::nullopt;
}

Membership ofWindow(const ProcessFacts &process, const QString &bundleID)
{
    return Membership{bundleID, u"window:%1:%2"_qs.arg(process.pid).arg(process.startTime), Source::window,
                      process.pid};
}

QHash<qint64, Membership> mapAll(const QList<ProcessFacts> &processes, const DesktopEntryLookup &entries,
                                 const QHash<qint64, ProcessFacts> &knownFacts,
                                 const QHash<qint64, Membership> &known)
{
    QList<const ProcessFacts *> order;
    order.reserve(processes.size());
    for (const auto &p : processes)
        order.append(&p);
    // A parent always started before its child; the pid breaks ties of one clock tick.
    std::stable_sort(order.begin(), order.end(), [](const ProcessFacts *a, const ProcessFacts *b) {
        return a->startTime != b->startTime ? a->startTime < b->startTime : a->pid < b->pid;
    });
    // Facts of earlier processes go in first and are overwritten by this batch. This way a parent
    // that was seen only in an earlier pass can still be found by its pid.
    QHash<qint64, const ProcessFacts *> facts;
    for (auto it = knownFacts.cbegin(); it != knownFacts.cend(); ++it)
        facts.insert(it.key(), &it.value());
    for (const auto *p : order)
        facts.insert(p->pid, p);

    QHash<qint64, Membership> out = known;
    for (const auto *p : order) {
        if (known.contains(p->pid))
            continue;
        const ProcessFacts *parent = p->parentPid > 0 ? facts.value(p->parentPid) : nullptr;
        std::optional<Membership> parentMembership;
        if (parent) {
            // The lookup uses out, which by the sort already holds any parent from this batch. A
            // parent without a membership leaves its child nothing to inherit.
            if (const auto it = out.constFind(parent->pid); it != out.cend())
                parentMembership = *it;
        }
        if (auto m = membership(*p, parent, parentMembership, entries))
            out.insert(p->pid, *m);
    }
    return out;
}

} // namespace AppInstanceMapping
