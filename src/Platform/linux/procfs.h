#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What /proc tells about one process, as far as the mapping of processes to app instances needs it.
struct ProcessFacts
{
    qint64 pid = 0;
    qint64 parentPid = 0;
    quint64 startTime = 0;      // clock ticks after boot; tells a reused pid from the process it replaced
    QString executable;         // empty when unreadable
    QString cgroupPath;         // the unified (or systemd) hierarchy's path, empty when unknown
    QString launchedDesktopFile; // GIO_LAUNCHED_DESKTOP_FILE of its environment
    qint64 launchedPid = 0;      // GIO_LAUNCHED_DESKTOP_FILE_PID of its environment, 0 when absent
    // The command line, its program first; read only where it tells entries apart, none when unread or unreadable.
    std::optional<QStringList> commandLine;

    friend bool operator==(const ProcessFacts &, const ProcessFacts &) = default;
};

// Readers of a /proc tree: the real one, or a fixture tree of the same shape in tests. Every reader answers for one
// process only; an unreadable file (the process ended, or belongs to someone else) is that process's answer.
// Stateless; any thread.
namespace ProcFs {

struct PidEntry
{
    qint64 pid = 0;
    quint64 inode = 0; // changes when the pid is taken by a new process
};

// The numeric entries of the root, in the order the kernel lists them; empty when the root cannot be read.
[[nodiscard]] QList<PidEntry> listPids(const QString &root);
// The target of <root>/<pid>/exe; none on ENOENT, EACCES or any other failure. The " (deleted)" that Linux appends
// to the executable of a file that was removed or replaced since it started is dropped again.
[[nodiscard]] std::optional<QString> executable(const QString &root, qint64 pid);
// All facts of one process; without `withEnvironment` the GIO variables are left unread (the largest file, and of
// no use for a process whose unit already tells its app).
[[nodiscard]] std::optional<ProcessFacts> facts(const QString &root, qint64 pid, bool withEnvironment = true);
// Fills in the GIO variables of `facts` from <root>/<pid>/environ.
void readLaunchEnvironment(const QString &root, ProcessFacts &facts);
// Fills in the command line of `facts` from <root>/<pid>/cmdline; a process with none (a kernel thread, a zombie) or
// one that cannot be read gets none.
void readCommandLine(const QString &root, ProcessFacts &facts);
// The words of a NUL-separated command line, the program first; a missing last NUL is no matter.
[[nodiscard]] QStringList parseCommandLine(const QByteArray &cmdline);

struct StatFields
{
    qint64 parentPid = 0;
    quint64 startTime = 0;
    // A thread other than its process's first: /proc answers for it under its own id too, though it lists only
    // processes.
    bool isThread = false;
    // Made by a fork and not yet through an exec: it runs its parent's program, and most often is about to run
    // another (PF_FORKNOEXEC of its flags, field 9).
    bool forkedWithoutExec = false;
};
// The stat file of one pid; none when it is gone or unreadable.
[[nodiscard]] std::optional<StatFields> readStat(const QString &root, qint64 pid);
// The real user id of one process, the first field of the "Uid:" line of <root>/<pid>/status, which anyone may read;
// none when it is gone or the line is missing. (The owner of the /proc folder is no answer: it is root for a process
// that made itself non-dumpable.)
[[nodiscard]] std::optional<quint32> realUserID(const QString &root, qint64 pid);
// The first field of the "Uid:" line of a status file's contents.
[[nodiscard]] std::optional<quint32> parseRealUserID(QByteArrayView status);
// Whether `pid` is a process of this user that runs a program: its folder is this user's (as /proc gives it: the
// effective uid of a process that may be looked into), its executable can be read, and it started no later than
// `notStartedAfter` (clock ticks after boot) when that is given. A kernel thread, someone else's process and one that
// ended are none.
[[nodiscard]] bool isOwnProcess(const QString &root, qint64 pid, std::optional<quint64> notStartedAfter = {});
// The time since boot (suspends included) in the clock ticks of a stat file's start time; the largest value when
// the clock cannot be read.
[[nodiscard]] quint64 ticksSinceBoot();
// The facts of a process whose stat file was read already.
[[nodiscard]] ProcessFacts factsAfterStat(const QString &root, qint64 pid, const StatFields &stat,
                                          bool withEnvironment = true);
// Two counters of the whole process table from <root>/loadavg: the number of threads and the last pid handed out.
// While neither moves, no process or thread was made (every one takes a pid) and none ended (ending lowers the
// count), so the table is as it was.
struct TableMarks
{
    qint64 threads = 0;
    qint64 lastPid = 0;
    friend bool operator==(const TableMarks &, const TableMarks &) = default;
};
// Reads them with <root>/loadavg kept open: each look at them is one read at its start (the kernel makes
// the text anew for it) instead of an open, two reads and a close. A file that cannot be opened or read gives no
// counters and is opened again at the next look.
class TableMarksReader
{
public:
    explicit TableMarksReader(const QString &root);
    ~TableMarksReader();
    TableMarksReader(const TableMarksReader &) = delete;
    TableMarksReader &operator=(const TableMarksReader &) = delete;

    [[nodiscard]] std::optional<TableMarks> read();

private:
    QByteArray m_path;
    int m_fd = -1;
};
// "0.20 0.18 0.12 1/80 11206": running/threads, then the last pid.
[[nodiscard]] std::optional<TableMarks> parseLoadavg(const QByteArray &loadavg);

// The contents of a stat file: "pid (comm) state ppid ...", where comm may hold spaces and parentheses. A thread
// tells itself by its exit signal (field 38), which only threads have at -1.
[[nodiscard]] std::optional<StatFields> parseStat(const QByteArray &stat);
// The path of the unified hierarchy ("0::<path>"), else of the systemd one ("N:name=systemd:<path>").
[[nodiscard]] QString parseCgroupPath(const QByteArray &cgroup);
// The value of one variable of a NUL-separated environment block.
[[nodiscard]] std::optional<QByteArray> environmentValue(const QByteArray &environ, QByteArrayView name);

} // namespace ProcFs
