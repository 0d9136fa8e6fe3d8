#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The app instances that were asked to close, each by its processes (its main process first): a pid and its start
// time (clock ticks after boot), which together never name another process while the machine runs. Kept in a small
// JSON file with the boot it belongs to, so that a program started again remembers what the one before it asked; a
// file of another boot, or one that cannot be read, counts as empty. Processes that ended are forgotten whenever the
// list is pruned.
//
// The file is the program's alone: read and written by its own name (AtomicFile::replace), never through a link, and
// no folder is made for it. It has places in order of preference (the runtime folder, then the data folder, where
// the runtime folder cannot be written or there is none): at start the entries of this boot in every place are one
// memory, each write goes to the first place that takes it, and the copies in the places after that one are removed.
// Where no place takes it, the memory lasts for this run. Main thread; owned by LinuxRunningApps.
class AskedInstances
{
public:
    struct Process
    {
        qint64 pid = 0;
        quint64 startTime = 0;
        friend bool operator==(const Process &, const Process &) = default;
    };
    // The start time of a running process, none when it does not run.
    using StartTimeOf = std::function<std::optional<quint64>(qint64 pid)>;

    // `places`: the file's paths, the preferred first; empty ones are skipped, none at all: remembered for this run
    // only. `bootID` tells one boot from the next (the kernel's boot_id).
    AskedInstances(QStringList places, QString bootID, StartTimeOf startTimeOf);

    [[nodiscard]] bool contains(const Process &process) const { return m_asked.contains(process); }
    void add(const QList<Process> &processes);
    // Forgets the processes that no longer run as they did (ended, or the pid now another's).
    void prune();

    // The boot as the kernel names it under a /proc root, empty when it cannot be read.
    [[nodiscard]] static QString readBootID(const QString &procRoot);

private:
    QStringList m_places;
    QString m_bootID;
    StartTimeOf m_startTimeOf;
    QList<Process> m_asked;

    // Whether a place held entries of this boot.
    bool load(const QString &place);
    void save();
    // Whether any process was forgotten.
    bool dropEnded();
};
