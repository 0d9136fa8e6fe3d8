/*
 * Reads and parses the per-process files under a caller-given root, so tests can point it at a
 * fake tree instead of /proc. Helpers build <root>/<pid>/<leaf> paths and read files or links
 * whole. Each parse function takes bytes and returns an optional, so a process that vanishes
 * mid-read shows up as nullopt rather than a failure. facts() reads stat first and, only if that
 * succeeds, factsAfterStat adds the executable, the cgroup path and optionally the launch
 * environment. TableMarksReader keeps loadavg open between reads and rereads it from offset 0.
 */
#include "linux/procfs.h"

#include <QFile>

#include <cerrno>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// E.g. root "/proc", pid 1234 and leaf "stat" give "/proc/1234/stat".
QByteArray pidPath(const QString &root, qint64 pid, const char *leaf)
{
    return QFile::encodeName(root) + '/' + QByteArray::number(pid) + '/' + leaf;
}

// The whole of a small /proc file; those report size 0, so read until the end. A read that returns less than it
// asked for is at the end already (the kernel makes these files whole at the first read, as a regular file gives
// all it has): a scan reads several for every new process, and a read less counts.
std::optional<QByteArray> readSmallFile(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        // EINTR retries the read; any other error discards what was read rather than returning a
        // partial file.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        out.append(buffer, n);
        if (size_t(n) < sizeof buffer || out.size() > 1 << 20) // larger environments need not be read whole
            break;
    }
    ::close(fd);
    return out;
}

std::optional<QByteArray> readLink(const QByteArray &path)
{
    // readlink neither terminates nor reports truncation, so a result that fills the buffer may be
    // cut short. The buffer doubles (256, 512, …) until the result is shorter, giving up at 65536
    // bytes.
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const auto n = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
        if (n < 0)
            return std::nullopt;
        if (n < buffer.size()) {
            buffer.truncate(n);
            return buffer;
        }
        if (buffer.size() >= 1 << 16)
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

constexpr quint64 forkedWithoutExecFlag = 0x40; // PF_FORKNOEXEC

// The pid of an all-digit entry name, 0 for any other name (and for "0").
qint64 pidOfName(const char *name)
{
    if (!*name)
        return 0;
    qint64 pid = 0;
    for (const char *c = name; *c; ++c) {
        // Stopping once the value passes 1 << 40 keeps pid * 10 from overflowing qint64; such long
        // digit strings are treated like non-pid names.
        if (*c < '0' || *c > '9' || pid > (qint64(1) << 40))
            return 0;
        pid = pid * 10 + (*c - '0');
    }
    return pid;
}

} // namespace

namespace ProcFs {

QList<PidEntry> listPids(const QString &root)
{
    QList<PidEntry> out;
    DIR *dir = ::opendir(QFile::encodeName(root).constData());
    if (!dir)
        return out;
    out.reserve(512);
    // ".", ".." and names such as "self" give 0 and are skipped; each pid keeps its entry's inode
    // number alongside.
    while (const dirent *entry = ::readdir(dir)) {
        if (const qint64 pid = pidOfName(entry->d_name); pid > 0)
            out.append({pid, quint64(entry->d_ino)});
    }
    ::closedir(dir);
    return out;
}

std::optional<QString> executable(const QString &root, qint64 pid)
{
    const QByteArray link = pidPath(root, pid, "exe");
    auto target = readLink(link);
    // An unreadable or empty link gives nullopt, so callers can tell "no executable" from a path.
    if (!target || target->isEmpty())
        return std::nullopt;
    static constexpr QByteArrayView deletedSuffix = " (deleted)";
    // The kernel appends " (deleted)" when the executable file was removed, e.g. "/usr/bin/app
    // (deleted)" after an upgrade becomes "/usr/bin/app". stat on the link follows it to the
    // running file, so the suffix survives only when a file literally bearing it is that same
    // device and inode.
    if (target->endsWith(deletedSuffix)) {
        // Keep the suffix only when a file of that very name is the running executable.
        struct stat running{}, named{};
        const bool sameFile = ::stat(link.constData(), &running) == 0 && ::stat(target->constData(), &named) == 0
                              && running.st_dev == named.st_dev && running.st_ino == named.st_ino;
        if (!sameFile)
            target->chop(deletedSuffix.size());
    }
    return QFile::decodeName(*target);
}

std::optional<TableMarks> parseLoadavg(const QByteArray &loadavg)
{
    // E.g. "1.00 0.50 0.25 3/817 40213" gives threads 817, the part after the slash in field 4,
    // and lastPid 40213 from field 5.
    const QList<QByteArray> fields = loadavg.simplified().split(' ');
    if (fields.size() < 5)
        return std::nullopt;
    const auto slash = fields.at(3).indexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool threadsOk = false, pidOk = false;
    TableMarks out;
    out.threads = fields.at(3).mid(slash + 1).toLongLong(&threadsOk);
    out.lastPid = fields.at(4).toLongLong(&pidOk);
    if (!threadsOk || !pidOk)
        return std::nullopt;
    return out;
}

TableMarksReader::TableMarksReader(const QString &root)
    : m_path(QFile::encodeName(root) + "/loadavg")
{
}

TableMarksReader::~TableMarksReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<TableMarks> TableMarksReader::read()
{
    // The descriptor is opened lazily and reused across reads; pread at offset 0 gets fresh
    // contents without a seek.
    if (m_fd < 0)
        m_fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return std::nullopt;
    char buffer[256];
    ssize_t n = -1;
    do
        n = ::pread(m_fd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    // A failed or empty read closes the descriptor, so the next read() reopens the file instead of
    // reusing a bad one.
    if (n <= 0) {
        ::close(m_fd);
        m_fd = -1;
        return std::nullopt;
    }
    return parseLoadavg(QByteArray(buffer, n));
}

std::optional<StatFields> parseStat(const QByteArray &stat)
{
    // The command in field 2 sits in parentheses and may itself contain spaces or ')', so fields
    // are counted only after the last ')'.
    const auto close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // The fields after the command, by number: state is field 3, ppid 4, flags 9, starttime 22, exit_signal 38.
    // Read in place: a scan reads one for every new pid.
    const char *at = stat.constData() + close + 1;
    const char *const end = stat.constData() + stat.size();
    auto nextField = [&]() -> QByteArrayView {
        while (at < end && (*at == ' ' || *at == '\n'))
            ++at;
        const char *const start = at;
        while (at < end && *at != ' ' && *at != '\n')
            ++at;
        return QByteArrayView(start, at - start);
    };
    StatFields out;
    bool ppidOk = false, startOk = false;
    // Fields are numbered from 3 and the loop stops at the first missing one. Only ppid and
    // starttime are required; missing flags or exit_signal leave their defaults.
    for (int field = 3; field <= 38; ++field) {
        const QByteArrayView value = nextField();
        if (value.isEmpty())
            break;
        if (field == 4)
            out.parentPid = value.toLongLong(&ppidOk);
        else if (field == 9)
            out.forkedWithoutExec = (value.toULongLong() & forkedWithoutExecFlag) != 0;
        else if (field == 22)
            out.startTime = value.toULongLong(&startOk);
        else if (field == 38)
            out.isThread = value == "-1";
    }
    if (!ppidOk || !startOk)
        return std::nullopt;
    return out;
}

// Each line is "hierarchy:controllers:path". A "0::" line, the unified hierarchy, wins at once;
// otherwise the name=systemd line's path is used, or an empty string if neither appears.
QString parseCgroupPath(const QByteArray &cgroup)
{
    QString systemd;
    for (const QByteArray &line : cgroup.split('\n')) {
        const auto firstColon = line.indexOf(':');
        const auto secondColon = firstColon < 0 ? -1 : line.indexOf(':', firstColon + 1);
        if (secondColon < 0)
            continue;
        const QByteArray controllers = line.mid(firstColon + 1, secondColon - firstColon - 1);
        // Everything after the second colon is the path, colons included.
        const QString path = QString::fromUtf8(line.mid(secondColon + 1));
        if (line.startsWith("0:") && controllers.isEmpty())
            return path;
        if (controllers == "name=systemd")
            systemd = path;
    }
    return systemd;
}

std::optional<QByteArray> environmentValue(const QByteArray &environ, QByteArrayView name)
{
    qsizetype start = 0;
    while (start < environ.size()) {
        auto end = environ.indexOf('\0', start);
        if (end < 0)
            end = environ.size();
        const QByteArrayView entry(environ.constData() + start, end - start);
        // Requiring '=' right after the name keeps "FOO" from matching "FOOBAR=1"; the first
        // matching entry wins.
        if (entry.size() > name.size() && entry.startsWith(name) && entry.at(name.size()) == '=')
            return entry.sliced(name.size() + 1).toByteArray();
        start = end + 1;
    }
    return std::nullopt;
}

void readLaunchEnvironment(const QString &root, ProcessFacts &out)
{
    const auto environ = readSmallFile(pidPath(root, out.pid, "environ"));
    if (!environ)
        return;
    if (const auto file = environmentValue(*environ, "GIO_LAUNCHED_DESKTOP_FILE"))
        out.launchedDesktopFile = QFile::decodeName(*file);
    if (const auto launched = environmentValue(*environ, "GIO_LAUNCHED_DESKTOP_FILE_PID")) {
        bool ok = false;
        const qint64 value = launched->toLongLong(&ok);
        // launchedPid is changed only when the variable is present; a non-numeric or non-positive
        // value gives 0.
        out.launchedPid = ok && value > 0 ? value : 0;
    }
}

QStringList parseCommandLine(const QByteArray &cmdline)
{
    QStringList out;
    QByteArray bytes = cmdline;
    // The trailing NUL is dropped so that split gives no empty last word; an empty file gives an
    // empty list.
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    if (bytes.isEmpty())
        return out;
    for (const QByteArray &word : bytes.split('\0'))
        out.append(QFile::decodeName(word));
    return out;
}

void readCommandLine(const QString &root, ProcessFacts &out)
{
    const auto cmdline = readSmallFile(pidPath(root, out.pid, "cmdline"));
    QStringList words = cmdline ? parseCommandLine(*cmdline) : QStringList();
    // An empty or unreadable command line becomes no value, so callers can tell it apart from a
    // list of words.
    if (words.isEmpty())
        out.commandLine.reset();
    else
        out.commandLine = std::move(words);
}

std::optional<StatFields> readStat(const QString &root, qint64 pid)
{
    const auto statFile = readSmallFile(pidPath(root, pid, "stat"));
    if (!statFile)
        return std::nullopt;
    return parseStat(*statFile);
}

std::optional<quint32> parseRealUserID(QByteArrayView status)
{
    // "Uid:\t<real>\t<effective>\t<saved>\t<filesystem>", one line among many.
    static constexpr QByteArrayView key = "Uid:";
    qsizetype at = 0;
    while (at < status.size()) {
        qsizetype end = status.indexOf('\n', at);
        if (end < 0)
            end = status.size();
        const QByteArrayView line = status.sliced(at, end - at);
        if (line.startsWith(key)) {
            // E.g. "Uid:\t1000\t1001\t1001\t1001" trims to "1000\t1001…"; the leading digits give
            // the real uid 1000.
            const QByteArrayView fields = line.sliced(key.size()).trimmed();
            qsizetype digits = 0;
            while (digits < fields.size() && fields[digits] >= '0' && fields[digits] <= '9')
                ++digits;
            bool ok = false;
            const quint32 uid = fields.first(digits).toUInt(&ok);
            return ok ? std::optional(uid) : std::nullopt;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<quint32> realUserID(const QString &root, qint64 pid)
{
    const auto status = readSmallFile(pidPath(root, pid, "status"));
    return status ? parseRealUserID(*status) : std::nullopt;
}

bool isOwnProcess(const QString &root, qint64 pid, std::optional<quint64> notStartedAfter)
{
    if (pid <= 0)
        return false;
    struct stat folder{};
    const QByteArray path = QFile::encodeName(root) + '/' + QByteArray::number(pid);
    // The owner of the <root>/<pid> folder stands for the process's owner and is compared with the
    // effective uid.
    if (::stat(path.constData(), &folder) != 0 || folder.st_uid != ::geteuid())
        return false;
    const auto stat = readStat(root, pid);
    // Threads, processes started after notStartedAfter, and processes whose executable cannot be
    // read are not counted as own.
    if (!stat || stat->isThread || (notStartedAfter && stat->startTime > *notStartedAfter))
        return false;
    return executable(root, pid).has_value();
}

quint64 ticksSinceBoot()
{
    timespec now{};
    // On failure, the largest value makes every start time compare as not later than it.
    if (::clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return std::numeric_limits<quint64>::max();
    const auto perSecond = quint64(::sysconf(_SC_CLK_TCK));
    // The result is in clock ticks, the same unit as stat's starttime: at 100 ticks per second,
    // 12.5 s gives 1200 + 50 = 1250.
    return quint64(now.tv_sec) * perSecond + quint64(now.tv_nsec) * perSecond / 1000000000u;
}

ProcessFacts factsAfterStat(const QString &root, qint64 pid, const StatFields &stat, bool withEnvironment)
{
    ProcessFacts out;
    out.pid = pid;
    out.parentPid = stat.parentPid;
    out.startTime = stat.startTime;
    // An unreadable executable leaves an empty string, and an unreadable cgroup file leaves the
    // default path.
    out.executable = executable(root, pid).value_or(QString());
    if (const auto cgroup = readSmallFile(pidPath(root, pid, "cgroup")))
        out.cgroupPath = parseCgroupPath(*cgroup);
    if (withEnvironment)
        readLaunchEnvironment(root, out);
    return out;
}

std::optional<ProcessFacts> facts(const QString &root, qint64 pid, bool withEnvironment)
{
    // If stat cannot be read, the process is taken as gone and nothing else is read.
    const auto fields = readStat(root, pid);
    if (!fields)
        return std::nullopt;
    return factsAfterStat(root, pid, *fields, withEnvironment);
}

} // namespace ProcFs
