#include "linux/linuxappinstances.h"

#include "appidentity.h"

#include <QSet>

#include <algorithm>
#include <unistd.h>

namespace {

// Oldest first; the pid breaks ties of one clock tick.
void sortByStart(QList<ProcessFacts> &processes)
{
    std::stable_sort(processes.begin(), processes.end(), [](const ProcessFacts &a, const ProcessFacts &b) {
        return a.startTime != b.startTime ? a.startTime < b.startTime : a.pid < b.pid;
    });
}

} // namespace

LinuxAppInstances::LinuxAppInstances(DesktopEntryLookup entries, QString procRoot, qint64 ownPid)
    : m_entries(std::move(entries))
    , m_root(std::move(procRoot))
    , m_ownPid(ownPid >= 0 ? ownPid : AppIdentity::processID())
    , m_ownUid(quint32(::getuid()))
    , m_marksReader(m_root)
{
    (void)refresh();
}

bool LinuxAppInstances::setEntries(DesktopEntryLookup entries)
{
    const bool newFamilies = !entries.hasSameFamilies(m_entries);
    m_entries = std::move(entries);
    m_hasEntries = true;
    mapUnmappedAgain();
    return newFamilies;
}

void LinuxAppInstances::mapUnmappedAgain()
{
    QList<ProcessFacts> unmapped;
    QHash<qint64, ProcessFacts> knownFacts;
    QHash<qint64, AppInstanceMapping::Membership> known;
    for (auto it = m_processes.cbegin(); it != m_processes.cend(); ++it) {
        if (it->otherUser)
            continue;
        if (it->membership) {
            knownFacts.insert(it.key(), it->facts);
            known.insert(it.key(), *it->membership);
        } else {
            unmapped.append(it->facts);
        }
    }
    if (unmapped.isEmpty())
        return;
    // The command line tells apart the entries that share a program, for the processes read before such entries came.
    for (auto &f : unmapped) {
        if (!f.commandLine && m_entries.isSharedExecutable(f.executable)) {
            ProcFs::readCommandLine(m_root, f);
            m_processes[f.pid].facts.commandLine = f.commandLine;
        }
    }
    // Processes in a launcher's unit always map, so every unmapped one had its GIO variables read.
    const auto mapped = AppInstanceMapping::mapAll(unmapped, m_entries, knownFacts, known);
    sortByStart(unmapped);
    QList<QString> newInstances; // not reported: they ran before
    QSet<QString> joined;
    for (const auto &f : std::as_const(unmapped)) {
        const auto m = mapped.constFind(f.pid);
        if (m == mapped.cend())
            continue;
        m_processes[f.pid].membership = *m;
        addMember(m->instanceID, f.pid, *m, newInstances);
        joined.insert(m->instanceID);
    }
    for (const QString &id : std::as_const(joined)) {
        if (auto it = m_instances.find(id); it != m_instances.end())
            it->lastSeen = describe(id, *it);
        watchMainProcess(id, m_endedMeanwhile);
    }
}

void LinuxAppInstances::setExitWatch(ProcessExitWatch *watch)
{
    if (m_exitWatch) {
        for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
            if (it->watchedPid)
                m_exitWatch->forget(std::exchange(it->watchedPid, 0));
        }
    }
    m_exitWatch = watch;
    for (const QString &id : m_instances.keys())
        watchMainProcess(id, m_endedMeanwhile);
}

LinuxAppInstances::Changes LinuxAppInstances::refresh(Listing when)
{
    Changes changes;
    ++m_refreshes;
    changes.terminated = std::exchange(m_endedMeanwhile, {});
    if (m_exitWatch)
        takeEndedProcesses(changes.terminated);
    QList<Fresh> fresh;
    if (!findFresh(when, fresh, changes.terminated))
        return changes; // no /proc at all, not a machine without processes
    QHash<qint64, Process> reread; // read again after an exec; they leave their instance only once mapped anew
    recheckUnsettled(fresh, reread);
    if (fresh.isEmpty())
        return changes;

    FreshReading reading = readFresh(fresh);
    const auto mapped = mapFresh(reading.facts);
    sortByStart(reading.facts);
    const Touched touched = addFresh(reading, mapped, reread, changes.terminated);
    updateTouched(touched, changes);

    if (!m_started) {
        m_started = true;
        changes = {};
    }
    return changes;
}

bool LinuxAppInstances::findFresh(Listing when, QList<Fresh> &fresh, QList<RunningApp> &terminated)
{
    // The counters are read before the table, so that whatever starts or ends meanwhile moves them for the next scan.
    const auto marks = m_marksReader.read();
    m_tableMoved = !marks || !m_lastMarks
                   || (m_exitWatch ? marks->lastPid != m_lastMarks->lastPid : *marks != *m_lastMarks);
    m_lastMarks = marks;
    if (needsListing(when, marks))
        return listTable(marks, fresh, terminated);
    ++m_scansSinceListing;
    lookAtNewPids(marks->lastPid, fresh, terminated);
    return true;
}

LinuxAppInstances::FreshReading LinuxAppInstances::readFresh(const QList<Fresh> &fresh)
{
    FreshReading reading;
    for (const Fresh &entry : fresh) {
        const qint64 pid = entry.pid;
        reading.inodes.insert(pid, entry.inode);
        ++m_processesRead;
        const auto stat = entry.stat ? entry.stat : ProcFs::readStat(m_root, pid);
        if (!stat || stat->isThread)
            continue;
        // Another user's process is no app of this one's, whatever it runs (run as root, the program would take every
        // user's for its own; beside another logged-in user, that user's units name apps too). Its real user id is
        // read once: a process that changes it later does so as it runs another program, and the young ones that
        // may are read anew after their exec (recheckUnsettled).
        const auto uid = ProcFs::realUserID(m_root, pid);
        if (!uid)
            continue; // ended since its stat was read
        if (*uid != m_ownUid) {
            ProcessFacts facts;
            facts.pid = pid;
            facts.parentPid = stat->parentPid;
            facts.startTime = stat->startTime;
            reading.otherUsers.append(std::move(facts));
            continue;
        }
        ProcessFacts facts = ProcFs::factsAfterStat(m_root, pid, *stat, false);
        // A launcher's unit outranks the GIO variables, so they are read only for processes outside one. Before its
        // exec a process shows the environment its parent was started with, which cannot name it: they are read
        // once it has exec'd.
        if (stat->forkedWithoutExec)
            reading.forkedWithoutExec.insert(pid);
        else if (!AppInstanceMapping::appUnitOfCgroup(facts.cgroupPath))
            ProcFs::readLaunchEnvironment(m_root, facts);
        if (m_entries.isSharedExecutable(facts.executable))
            ProcFs::readCommandLine(m_root, facts);
        reading.facts.append(std::move(facts));
    }
    return reading;
}

QHash<qint64, AppInstanceMapping::Membership> LinuxAppInstances::mapFresh(const QList<ProcessFacts> &freshFacts) const
{
    QHash<qint64, ProcessFacts> knownFacts;
    QHash<qint64, AppInstanceMapping::Membership> known;
    for (const auto &f : freshFacts) {
        // The program is an instance of its own, whatever unit or terminal it was started in, so that the instance it
        // sits in stays an ordinary app and nothing that acts on that app reaches the program.
        if (f.pid == m_ownPid)
            known.insert(f.pid, {AppIdentity::bundleID(), u"own"_qs, AppInstanceMapping::Source::launchedEntry, f.pid});
        // Only the parents of the new processes matter to the mapping. A fresh process is not among the known ones,
        // so the two kinds of entry never meet.
        if (const auto it = m_processes.constFind(f.parentPid); it != m_processes.cend()) {
            knownFacts.insert(f.parentPid, it->facts);
            if (it->membership)
                known.insert(f.parentPid, *it->membership);
        }
    }
    return AppInstanceMapping::mapAll(freshFacts, m_entries, knownFacts, known);
}

LinuxAppInstances::Touched LinuxAppInstances::addFresh(const FreshReading &reading,
                                                       const QHash<qint64, AppInstanceMapping::Membership> &mapped,
                                                       QHash<qint64, Process> &reread, QList<RunningApp> &terminated)
{
    Touched touched;
    for (const auto &f : reading.facts) {
        Process p;
        p.inode = reading.inodes.value(f.pid);
        p.listedIn = m_scan;
        p.facts = f;
        if (const auto it = mapped.constFind(f.pid); it != mapped.cend())
            p.membership = *it;
        p.readInScan = m_refreshes;
        if (m_started && f.pid != m_ownPid && !f.executable.isEmpty()
            && (reading.forkedWithoutExec.contains(f.pid) || (!p.membership && isWrapper(f.executable)))) {
            m_unsettled.append(f.pid);
        }
        m_processes.insert(f.pid, p);
        bool stays = false; // an instance that it stays in sees no end and no new start
        if (const auto old = reread.constFind(f.pid); old != reread.cend()) {
            stays = old->membership && p.membership && old->membership->instanceID == p.membership->instanceID;
            if (!stays)
                removeMember(f.pid, *old, terminated);
            reread.erase(old);
        }
        if (p.membership) {
            if (!stays)
                addMember(p.membership->instanceID, f.pid, *p.membership, touched.newInstances);
            touched.joined.insert(p.membership->instanceID);
        }
    }
    for (const auto &f : reading.otherUsers) {
        Process p;
        p.inode = reading.inodes.value(f.pid);
        p.listedIn = m_scan;
        p.facts = f;
        p.readInScan = m_refreshes;
        p.otherUser = true;
        m_processes.insert(f.pid, p);
        if (const auto old = reread.constFind(f.pid); old != reread.cend()) {
            removeMember(f.pid, *old, terminated); // it runs as another user now
            reread.erase(old);
        }
    }
    // Gone before it could be read again.
    for (auto it = reread.cbegin(); it != reread.cend(); ++it)
        removeMember(it.key(), it.value(), terminated);
    return touched;
}

void LinuxAppInstances::updateTouched(const Touched &touched, Changes &changes)
{
    // A process that joins a running instance may be its new main process (its root came back into view).
    for (const QString &id : std::as_const(touched.joined)) {
        if (auto it = m_instances.find(id); it != m_instances.end())
            it->lastSeen = describe(id, *it);
        // An instance that came and went between two looks was never reported, and is not now.
        watchMainProcess(id, changes.terminated, !touched.newInstances.contains(id));
    }
    for (const QString &id : std::as_const(touched.newInstances)) {
        const auto it = m_instances.constFind(id);
        if (it != m_instances.cend() && m_started && !it->own)
            changes.launched.append(it->lastSeen);
    }
}

bool LinuxAppInstances::needsListing(Listing when, const std::optional<ProcFs::TableMarks> &marks) const
{
    if (when == Listing::always || !m_started || !marks || !m_cursor || m_scansSinceListing >= m_quietScansAtMost)
        return true;
    // A wrap: the pids handed out since lie below the last one seen, amid the running ones.
    if (marks->lastPid < *m_cursor || marks->lastPid - *m_cursor > probeAtMost)
        return true;
    // What ends moves no pid; without a watch on the instances, only a listing finds it.
    return !m_exitWatch && (!m_marks || marks->threads != m_marks->threads);
}

bool LinuxAppInstances::listTable(const std::optional<ProcFs::TableMarks> &marks, QList<Fresh> &fresh,
                                  QList<RunningApp> &terminated)
{
    const auto listing = ProcFs::listPids(m_root);
    if (listing.isEmpty())
        return false;
    m_marks = marks;
    m_cursor = marks ? std::optional<qint64>(marks->lastPid) : std::nullopt;
    m_scansSinceListing = 0;
    m_retry.clear();

    // One pass over the listing marks what is still there; what it did not mark has ended.
    const quint64 scan = ++m_scan;
    qsizetype listedKnown = 0;
    for (const auto &entry : listing) {
        const auto it = m_processes.find(entry.pid);
        if (it == m_processes.end()) {
            fresh.append({entry.pid, entry.inode, std::nullopt});
            continue;
        }
        if (it->inode != entry.inode) {
            // A new inode may be a new process under an old pid; the start time tells.
            const auto stat = ProcFs::readStat(m_root, entry.pid);
            if (!stat || stat->startTime != it->facts.startTime) {
                const Process old = *it;
                m_processes.erase(it);
                removeMember(entry.pid, old, terminated);
                fresh.append({entry.pid, entry.inode, stat});
                continue;
            }
            it->inode = entry.inode;
        }
        it->listedIn = scan;
        ++listedKnown;
    }
    if (m_processes.size() > listedKnown) {
        for (auto it = m_processes.begin(); it != m_processes.end();) {
            if (it->listedIn == scan) {
                ++it;
                continue;
            }
            const qint64 pid = it.key();
            const Process old = *it;
            it = m_processes.erase(it);
            removeMember(pid, old, terminated);
        }
    }
    // The newest pids may have been handed out to processes that /proc did not show yet.
    if (m_cursor && m_started) {
        for (qint64 pid = std::max<qint64>(1, *m_cursor - missedAtMost + 1); pid <= *m_cursor; ++pid) {
            const auto isPid = [pid](const Fresh &f) { return f.pid == pid; };
            const bool listed = m_processes.contains(pid) || std::any_of(fresh.cbegin(), fresh.cend(), isPid);
            if (!listed)
                m_retry.append(pid);
        }
    }
    return true;
}

void LinuxAppInstances::lookAtNewPids(qint64 lastPid, QList<Fresh> &fresh, QList<RunningApp> &terminated)
{
    QList<qint64> missed;
    // A process is given its pid a moment before /proc shows it, so the newest pids of a look that were not there
    // are looked at once more; by then such a process surely shows (the others had ended).
    for (const qint64 pid : std::exchange(m_retry, {}))
        lookAt(pid, fresh, terminated, nullptr);
    for (qint64 pid = *m_cursor + 1; pid <= lastPid; ++pid)
        lookAt(pid, fresh, terminated, pid > lastPid - missedAtMost ? &missed : nullptr);
    m_cursor = lastPid;
    m_retry = std::move(missed);
}

void LinuxAppInstances::lookAt(qint64 pid, QList<Fresh> &fresh, QList<RunningApp> &terminated, QList<qint64> *missed)
{
    const auto stat = ProcFs::readStat(m_root, pid);
    if (!stat) {
        if (missed)
            missed->append(pid);
        return;
    }
    if (stat->isThread)
        return;
    if (const auto it = m_processes.find(pid); it != m_processes.end()) {
        if (it->facts.startTime == stat->startTime)
            return; // a listing found it first
        const Process old = *it;
        m_processes.erase(it);
        removeMember(pid, old, terminated);
    }
    fresh.append({pid, 0, stat});
}

void LinuxAppInstances::recheckUnsettled(QList<Fresh> &fresh, QHash<qint64, Process> &reread)
{
    for (auto pid = m_unsettled.begin(); pid != m_unsettled.end();) {
        const auto it = m_processes.find(*pid);
        const auto age = it == m_processes.end() ? recheckListings + 1 : int(m_refreshes - it->readInScan);
        if (age > recheckListings) {
            pid = m_unsettled.erase(pid);
            continue;
        }
        if (!isRecheckScan(age)) {
            ++pid;
            continue;
        }
        const auto exe = ProcFs::executable(m_root, *pid);
        if (!exe) {
            // Ended, or out of reach now (a program that gained privileges): nothing more to learn from it.
            pid = m_unsettled.erase(pid);
            continue;
        }
        if (*exe != it->facts.executable) {
            // It was read before its exec: what it runs now is read and mapped as a new process.
            fresh.append({*pid, it->inode, std::nullopt});
            reread.insert(*pid, *it);
            m_processes.erase(it);
            pid = m_unsettled.erase(pid);
            continue;
        }
        ++pid;
    }
}

bool LinuxAppInstances::isWrapper(const QString &executable)
{
    if (const auto it = m_wrappers.constFind(executable); it != m_wrappers.cend())
        return *it;
    if (m_wrappers.size() >= 4096)
        m_wrappers.clear();
    const bool wrapper = DesktopEntryLookup::isWrapperProgram(executable);
    m_wrappers.insert(executable, wrapper);
    return wrapper;
}

void LinuxAppInstances::takeEndedProcesses(QList<RunningApp> &terminated)
{
    for (const auto &ended : m_exitWatch->takeEnded()) {
        const auto it = m_processes.find(ended.pid);
        if (it == m_processes.end() || it->facts.startTime != ended.startTime)
            continue;
        const Process old = *it;
        m_processes.erase(it);
        removeMember(ended.pid, old, terminated);
    }
}

void LinuxAppInstances::addMember(const QString &instanceID, qint64 pid, const AppInstanceMapping::Membership &m,
                                  QList<QString> &newInstances)
{
    auto it = m_instances.find(instanceID);
    if (it == m_instances.end()) {
        Instance instance;
        instance.bundleID = m.bundleID;
        instance.rootPid = m.rootPid;
        instance.firstSeen = ++m_seenCounter;
        it = m_instances.insert(instanceID, instance);
        newInstances.append(instanceID);
    }
    it->members.append(pid);
    if (pid == m_ownPid || m.bundleID == AppIdentity::bundleIDView)
        it->own = true;
}

void LinuxAppInstances::removeMember(qint64 pid, const Process &process, QList<RunningApp> &terminated)
{
    if (!process.membership)
        return;
    auto it = m_instances.find(process.membership->instanceID);
    if (it == m_instances.end())
        return;
    it->members.removeAll(pid);
    if (it->watchedPid == pid) {
        if (m_exitWatch)
            m_exitWatch->forget(pid);
        it->watchedPid = 0;
    }
    if (!it->members.isEmpty()) {
        it->lastSeen = describe(it.key(), *it);
        watchMainProcess(it.key(), terminated);
        return;
    }
    if (!it->own)
        terminated.append(it->lastSeen);
    m_instances.erase(it);
}

void LinuxAppInstances::watchMainProcess(const QString &instanceID, QList<RunningApp> &terminated, bool reportEnd)
{
    if (!m_exitWatch)
        return;
    for (;;) {
        const auto it = m_instances.find(instanceID);
        if (it == m_instances.end() || it->own || it->members.isEmpty())
            return;
        const qint64 main = mainPid(*it);
        if (it->watchedPid == main)
            return;
        if (it->watchedPid)
            m_exitWatch->forget(std::exchange(it->watchedPid, 0));
        const auto process = m_processes.constFind(main);
        const auto watch = process == m_processes.cend() ? ProcessExitWatch::Watch::ended
                                                         : m_exitWatch->watch(main, process->facts.startTime);
        if (watch == ProcessExitWatch::Watch::failed)
            return; // its end shows at the next listing
        if (watch == ProcessExitWatch::Watch::watching) {
            it->watchedPid = main;
            return;
        }
        // Ended before it could be watched: it leaves now, and the next main process is watched in its place.
        m_processes.remove(main);
        it->members.removeAll(main);
        if (it->members.isEmpty()) {
            if (reportEnd)
                terminated.append(it->lastSeen);
            m_instances.erase(it);
            return;
        }
        it->lastSeen = describe(it.key(), *it);
    }
}

qint64 LinuxAppInstances::mainPid(const Instance &instance) const
{
    if (instance.rootPid > 0 && instance.members.contains(instance.rootPid))
        return instance.rootPid;
    return instance.members.isEmpty() ? 0 : instance.members.first();
}

RunningApp LinuxAppInstances::describe(const QString &instanceID, const Instance &instance) const
{
    RunningApp app;
    app.bundleID = instance.bundleID;
    app.instanceID = instanceID;
    app.localizedName = m_entries.localizedName(instance.bundleID);
    if (instance.members.isEmpty()) {
        app.pid = instance.lastSeen.pid;
        app.executablePath = instance.lastSeen.executablePath;
        return app;
    }
    const qint64 main = mainPid(instance);
    app.pid = main;
    app.executablePath = m_processes.value(main).facts.executable;
    if (app.localizedName.isEmpty())
        app.localizedName = instance.lastSeen.localizedName;
    return app;
}

QList<RunningApp> LinuxAppInstances::instances() const
{
    QList<std::pair<quint64, RunningApp>> ordered;
    for (auto it = m_instances.cbegin(); it != m_instances.cend(); ++it) {
        if (!it->own)
            ordered.append({it->firstSeen, it->lastSeen});
    }
    std::sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<RunningApp> out;
    out.reserve(ordered.size());
    for (auto &entry : ordered)
        out.append(std::move(entry.second));
    return out;
}

std::optional<RunningApp> LinuxAppInstances::instance(const QString &instanceID) const
{
    const auto it = m_instances.constFind(instanceID);
    if (it == m_instances.cend() || it->own)
        return std::nullopt;
    return it->lastSeen;
}

std::optional<RunningApp> LinuxAppInstances::instanceOfProcess(qint64 pid) const
{
    const auto it = m_processes.constFind(pid);
    if (it == m_processes.cend() || !it->membership)
        return std::nullopt;
    return instance(it->membership->instanceID);
}

std::optional<quint64> LinuxAppInstances::startTimeOf(qint64 pid) const
{
    const auto it = m_processes.constFind(pid);
    if (it == m_processes.cend())
        return std::nullopt;
    return it->facts.startTime;
}

QList<qint64> LinuxAppInstances::processesOf(const QString &instanceID) const
{
    const auto it = m_instances.constFind(instanceID);
    if (it == m_instances.cend() || it->own)
        return {};
    return it->members;
}

std::optional<qint64> LinuxAppInstances::processForWindowClass(const QString &instanceName,
                                                               const QString &className) const
{
    const auto bundleID = m_entries.bundleIDForWindowClass(instanceName, className);
    if (!bundleID)
        return std::nullopt;
    const Instance *newest = nullptr;
    for (const Instance &instance : m_instances) {
        if (!instance.own && m_entries.isSameApp(instance.bundleID, *bundleID)
            && (!newest || instance.firstSeen > newest->firstSeen))
            newest = &instance;
    }
    if (!newest || newest->lastSeen.pid <= 0)
        return std::nullopt;
    return newest->lastSeen.pid;
}

std::optional<RunningApp> LinuxAppInstances::claimForWindow(qint64 pid, const QString &bundleID)
{
    if (pid == m_ownPid || !m_entries.contains(bundleID) || bundleID == AppIdentity::bundleIDView)
        return std::nullopt;
    const auto owner = m_processes.find(pid);
    if (owner == m_processes.end() || owner->membership || owner->otherUser)
        return std::nullopt;
    const auto membership = AppInstanceMapping::ofWindow(owner->facts, bundleID);
    owner->membership = membership;
    QList<QString> newInstances;
    addMember(membership.instanceID, pid, membership, newInstances);

    // Its descendants that have no app yet, and through them the rule for children decides who joins.
    QSet<qint64> family{pid};
    QList<ProcessFacts> descendants;
    for (bool grew = true; grew;) {
        grew = false;
        for (auto it = m_processes.cbegin(); it != m_processes.cend(); ++it) {
            if (!it->membership && !it->otherUser && !family.contains(it.key())
                && family.contains(it->facts.parentPid)) {
                family.insert(it.key());
                descendants.append(it->facts);
                grew = true;
            }
        }
    }
    if (!descendants.isEmpty()) {
        const auto mapped =
            AppInstanceMapping::mapAll(descendants, m_entries, {{pid, owner->facts}}, {{pid, membership}});
        sortByStart(descendants);
        for (const auto &f : std::as_const(descendants)) {
            const auto m = mapped.constFind(f.pid);
            if (m == mapped.cend())
                continue;
            m_processes[f.pid].membership = *m;
            addMember(m->instanceID, f.pid, *m, newInstances);
        }
    }
    for (const QString &id : std::as_const(newInstances)) {
        if (auto it = m_instances.find(id); it != m_instances.end())
            it->lastSeen = describe(id, *it);
        // Not told yet, it is not told of if it has ended already.
        watchMainProcess(id, m_endedMeanwhile, false);
    }
    return instance(membership.instanceID);
}
