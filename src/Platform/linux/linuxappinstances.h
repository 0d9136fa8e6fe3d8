#pragma once

#include "appfamilies.h"
#include "runningapps.h"
#include "linux/appinstancemapping.h"
#include "linux/desktopentrylookup.h"
#include "linux/processexitwatch.h"
#include "linux/procfs.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The app instances running now, kept current by refresh(): the processes that the process table gains are read once
// and mapped to instances (AppInstanceMapping), and the ones it loses leave theirs. An instance starts with its first
// process and ends with its last. New processes are found without listing the table: pids are handed out upward, so
// a scan reads only the pids between the last one it saw and the last one handed out (the table's counters); the
// table is listed in full at the start, after a wrap, when too many pids were handed out for a look at each to pay,
// and now and then for what ended. With an exit watch the main process of every instance is watched, so an app's end
// is known at once; without one, every change of the thread count lists the table. The program's own instance is
// never reported. Only processes whose real user is the program's are instances of apps: the user id of a new process
// is read first (from its status file), and another user's process is kept with no more than that, so that it is
// not read again at the next listing, and never maps to an app. The root is injectable for fixture trees. The
// families of the entries are those of DesktopEntryLookup. Main thread; owned by main.cpp and shared by
// LinuxRunningApps and LinuxWorkspaceEvents.
class LinuxAppInstances : public AppFamilies
{
public:
    explicit LinuxAppInstances(DesktopEntryLookup entries = {}, QString procRoot = QStringLiteral("/proc"),
                               qint64 ownPid = -1);

    // New entries apply to processes seen from now on, and every running process that has no app yet is mapped
    // again with them (the ones that ran before the first entries came, above all). Running processes that have an
    // app keep the instance they were given. What the new entries map is no launch: it ran before, and no event
    // comes for it; it ends as any instance does. True when the families of the entries changed with them.
    bool setEntries(DesktopEntryLookup entries);
    // Whether entries were set at least once: until then only launcher units and launched entries map to apps.
    [[nodiscard]] bool hasEntries() const { return m_hasEntries; }
    [[nodiscard]] QStringList family(const QString &bundleID) const override { return m_entries.family(bundleID); }

    struct Changes
    {
        QList<RunningApp> launched;   // in the order their first processes started
        QList<RunningApp> terminated; // as they were last seen
    };
    // Brings the instances up to date. The first call (made by the constructor) lists the table, takes what runs as
    // the starting point and reports nothing. A listing that fails changes nothing. Later calls look at the pids
    // handed out since the last one (none while the counters stand still), at the young processes that may still
    // exec (see recheckListings) and at the missed pids of the last look, and list the table when the counters are
    // unreadable or went back (a wrap), when more than probeAtMost pids were handed out, after quietScansAtMost
    // scans without one, and, without an exit watch, when the thread count moved.
    // With `Listing::always`, the table is listed whatever its counters say.
    enum class Listing { whenMoved, always };
    Changes refresh(Listing when = Listing::whenMoved);
    static constexpr int defaultQuietScansAtMost = 99; // a listing at least every 5 s at 50 ms a scan
    static constexpr qint64 probeAtMost = 256;
    // How many of the newest pids of a look are looked at again when they were missing.
    static constexpr qint64 missedAtMost = 4;
    // A new process read between its fork and its exec shows its parent's program and environment, and a wrapper
    // (a shell, env, an interpreter: DesktopEntryLookup::isWrapperProgram) that maps to no app may exec the app in
    // its turn. Such a process has its executable looked at again over this many scans, at each of the first four
    // and then at every fourth (a quiet scan reads just those links), and is read and mapped anew once it runs
    // another one. Any other process runs what it will run.
    static constexpr int recheckListings = 20;
    [[nodiscard]] static bool isRecheckScan(int age) { return age <= 4 || age % 4 == 0; }
    void setQuietScansAtMost(int scans) { m_quietScansAtMost = scans; }
    // Whether a coming scan still has something to look at again: a young process that may exec, or a pid that was
    // handed out but not yet there (a process is given its pid a moment before /proc shows it).
    [[nodiscard]] bool hasUnsettledProcesses() const { return !m_unsettled.isEmpty() || !m_retry.isEmpty(); }

    // Whether the last refresh found the counters moved since the one before (or unreadable): with an exit watch, a
    // pid handed out; without one, either counter.
    [[nodiscard]] bool tableMoved() const { return m_tableMoved; }
    // The counters as the last refresh read them.
    [[nodiscard]] std::optional<ProcFs::TableMarks> lastMarks() const { return m_lastMarks; }

    // Watches the main process of every instance, from now on; it must outlive this object. Null: none.
    void setExitWatch(ProcessExitWatch *watch);
    [[nodiscard]] ProcessExitWatch *exitWatch() const { return m_exitWatch; }

    // The instances of other programs, in the order they were first seen.
    [[nodiscard]] QList<RunningApp> instances() const;
    [[nodiscard]] std::optional<RunningApp> instance(const QString &instanceID) const;
    [[nodiscard]] std::optional<RunningApp> instanceOfProcess(qint64 pid) const;
    // The processes of an instance, oldest first.
    [[nodiscard]] QList<qint64> processesOf(const QString &instanceID) const;
    [[nodiscard]] bool knowsProcess(qint64 pid) const { return m_processes.contains(pid); }
    // When a process the scans know started (clock ticks after boot); none for one they do not know.
    [[nodiscard]] std::optional<quint64> startTimeOf(qint64 pid) const;
    [[nodiscard]] std::optional<QString> bundleIDForDesktopFile(const QString &path) const
    {
        return m_entries.bundleIDForDesktopFile(path);
    }
    // The entry a window names (DesktopEntryLookup::bundleIDForWindow).
    [[nodiscard]] std::optional<QString> bundleIDForWindow(const WindowAppHints &hints) const
    {
        return m_entries.bundleIDForWindow(hints);
    }
    // Makes the process `pid`, which owns a window that names the app `bundleID`, an instance of that app, when
    // nothing the process shows of itself gave it one; its children that run its program, or whose parent is a
    // wrapper, join it (AppInstanceMapping). The new instance; none when the process is unknown or the program itself,
    // already has an app, or no entry is `bundleID`. The caller tells of the launch, if it is one.
    std::optional<RunningApp> claimForWindow(qint64 pid, const QString &bundleID);
    // The main process of the newest instance of the app whose entry a window's WM_CLASS names
    // (DesktopEntryLookup::bundleIDForWindowClass), or of another entry of its family; none when no entry or no
    // instance fits.
    [[nodiscard]] std::optional<qint64> processForWindowClass(const QString &instanceName,
                                                              const QString &className) const;
    [[nodiscard]] QString procRoot() const { return m_root; }
    [[nodiscard]] qint64 ownPid() const { return m_ownPid; }
    // How many new processes the scans have read so far (what a scan costs beyond the listing).
    [[nodiscard]] quint64 processesRead() const { return m_processesRead; }
    // How many scans listed the table (the others looked at new pids only, or at nothing).
    [[nodiscard]] quint64 listings() const { return m_scan; }

private:
    struct Process
    {
        quint64 inode = 0;
        quint64 listedIn = 0; // the scan that last listed it
        quint64 readInScan = 0; // the refresh that read it
        ProcessFacts facts; // of another user's process, only its pid, parent and start time
        std::optional<AppInstanceMapping::Membership> membership;
        bool otherUser = false; // its real user is not the program's: no app's, whatever it runs
    };
    struct Instance
    {
        QString bundleID;
        qint64 rootPid = 0;
        QList<qint64> members; // oldest first
        quint64 firstSeen = 0;
        RunningApp lastSeen;
        bool own = false;
        qint64 watchedPid = 0; // the member the exit watch watches, 0: none
    };
    // A pid to read: found by a listing (with its inode) or by a look at it (with its stat file, inode unknown).
    struct Fresh
    {
        qint64 pid = 0;
        quint64 inode = 0;
        std::optional<ProcFs::StatFields> stat;
    };

    DesktopEntryLookup m_entries;
    QString m_root;
    qint64 m_ownPid = -1;
    quint32 m_ownUid = 0; // the program's real user
    QHash<qint64, Process> m_processes;
    QHash<QString, Instance> m_instances;
    quint64 m_seenCounter = 0;
    quint64 m_processesRead = 0;
    quint64 m_scan = 0;
    ProcFs::TableMarksReader m_marksReader;
    std::optional<ProcFs::TableMarks> m_marks; // as of the last listing
    std::optional<qint64> m_cursor;            // the last pid handed out as of the last listing or look
    std::optional<ProcFs::TableMarks> m_lastMarks;
    bool m_tableMoved = true;
    int m_scansSinceListing = 0;
    int m_quietScansAtMost = defaultQuietScansAtMost;
    quint64 m_refreshes = 0;  // every scan, listing or not
    QList<qint64> m_unsettled; // the processes whose executable is looked at again
    QHash<QString, bool> m_wrappers; // isWrapperProgram of the executables seen
    QList<qint64> m_retry;     // pids that were handed out but not there when looked at: looked at once more
    ProcessExitWatch *m_exitWatch = nullptr;
    QList<RunningApp> m_endedMeanwhile; // instances that ended outside a scan, for the next one to report
    bool m_started = false;
    bool m_hasEntries = false;

    // What a refresh read of its fresh processes.
    struct FreshReading
    {
        QList<ProcessFacts> facts;
        QList<ProcessFacts> otherUsers; // processes of other users: pid, parent and start time
        QHash<qint64, quint64> inodes;
        QSet<qint64> forkedWithoutExec;
    };
    // The instances that fresh processes started or joined.
    struct Touched
    {
        QList<QString> newInstances; // in the order they started
        QSet<QString> joined;
    };

    // The steps of a refresh, in their order.
    // Reads the counters, then lists the table or looks at the new pids. False when the table cannot be listed.
    bool findFresh(Listing when, QList<Fresh> &fresh, QList<RunningApp> &terminated);
    // Reads the facts of the fresh pids that are processes of the program's user, and the start of other users'.
    [[nodiscard]] FreshReading readFresh(const QList<Fresh> &fresh);
    // Maps the fresh processes to instances, with the program as an instance of its own and what their parents have.
    [[nodiscard]] QHash<qint64, AppInstanceMapping::Membership> mapFresh(const QList<ProcessFacts> &freshFacts) const;
    // Files the fresh processes (oldest first) in the table and their instances; one read again after its exec leaves
    // its old instance unless it stays in it, and one that was to be read again but was not leaves it now.
    Touched addFresh(const FreshReading &reading, const QHash<qint64, AppInstanceMapping::Membership> &mapped,
                     QHash<qint64, Process> &reread, QList<RunningApp> &terminated);
    // Describes the touched instances anew, watches their main processes and reports the ones that started.
    void updateTouched(const Touched &touched, Changes &changes);

    [[nodiscard]] bool needsListing(Listing when, const std::optional<ProcFs::TableMarks> &marks) const;
    // Lists the table: what is not listed has ended, an unknown pid (or a known one under another inode and start
    // time) is fresh. False when the table cannot be listed.
    bool listTable(const std::optional<ProcFs::TableMarks> &marks, QList<Fresh> &fresh, QList<RunningApp> &terminated);
    // Looks at the pids handed out since the last look (and the missed ones of that look).
    void lookAtNewPids(qint64 lastPid, QList<Fresh> &fresh, QList<RunningApp> &terminated);
    void lookAt(qint64 pid, QList<Fresh> &fresh, QList<RunningApp> &terminated, QList<qint64> *missed);
    // The young processes that run another executable now are moved to `reread` and `fresh`.
    void recheckUnsettled(QList<Fresh> &fresh, QHash<qint64, Process> &reread);
    [[nodiscard]] bool isWrapper(const QString &executable);
    void takeEndedProcesses(QList<RunningApp> &terminated);
    void mapUnmappedAgain();
    [[nodiscard]] qint64 mainPid(const Instance &instance) const;
    [[nodiscard]] RunningApp describe(const QString &instanceID, const Instance &instance) const;
    void addMember(const QString &instanceID, qint64 pid, const AppInstanceMapping::Membership &m,
                   QList<QString> &newInstances);
    void removeMember(qint64 pid, const Process &process, QList<RunningApp> &terminated);
    // Has the exit watch watch the instance's main process; a main process found ended leaves the instance (and the
    // instance goes with its last one, reported unless `reportEnd` is false).
    void watchMainProcess(const QString &instanceID, QList<RunningApp> &terminated, bool reportEnd = true);
};
