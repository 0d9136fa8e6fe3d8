#include "linux/pidfdexitwatch.h"

#include "linux/procfs.h"

#include <QSocketNotifier>

#include <cerrno>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Through syscall(2): the C library's header of it lacks C linkage in the version we build with.
int pidfdOpen(qint64 pid)
{
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
}

bool isReadable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

} // namespace

PidfdExitWatch::PidfdExitWatch(QString procRoot, QObject *parent)
    : ProcessExitWatch(parent)
    , m_root(std::move(procRoot))
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0)
        return;
    const int own = pidfdOpen(qint64(::getpid()));
    if (own < 0)
        return;
    ::close(own);
    m_available = true;
    m_notifier = new QSocketNotifier(m_epoll, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PidfdExitWatch::collect);
}

PidfdExitWatch::~PidfdExitWatch()
{
    delete m_notifier;
    for (const Watched &w : std::as_const(m_watched))
        ::close(w.fd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

ProcessExitWatch::Watch PidfdExitWatch::watch(qint64 pid, quint64 startTime)
{
    if (!m_available || pid <= 0 || pid > qint64(INT32_MAX))
        return Watch::failed;
    if (const auto it = m_watched.constFind(pid); it != m_watched.cend()) {
        if (it->startTime == startTime)
            return Watch::watching;
        forget(pid);
    }
    const int fd = pidfdOpen(pid);
    if (fd < 0)
        return errno == ESRCH ? Watch::ended : Watch::failed;
    // Opened after the process was read: its pid may name another process by now, which its start time tells.
    // Once it is open, the descriptor stays with the process it names.
    const auto stat = ProcFs::readStat(m_root, pid);
    if (!stat || stat->startTime != startTime || isReadable(fd)) {
        ::close(fd);
        return Watch::ended;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = quint64(pid);
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        ::close(fd);
        return Watch::failed;
    }
    m_watched.insert(pid, {fd, startTime});
    return Watch::watching;
}

void PidfdExitWatch::forget(qint64 pid)
{
    const auto it = m_watched.find(pid);
    if (it == m_watched.end())
        return;
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->fd, nullptr);
    ::close(it->fd);
    m_watched.erase(it);
}

bool PidfdExitWatch::drain()
{
    bool any = false;
    epoll_event events[64];
    for (;;) {
        const int n = ::epoll_wait(m_epoll, events, 64, 0);
        if (n < 0 && errno == EINTR)
            continue;
        for (int i = 0; i < n; ++i) {
            const auto pid = qint64(events[i].data.u64);
            const auto it = m_watched.constFind(pid);
            if (it == m_watched.cend())
                continue;
            m_ended.append({pid, it->startTime});
            forget(pid);
            any = true;
        }
        if (n < 64)
            return any;
    }
}

void PidfdExitWatch::collect()
{
    if (drain())
        Q_EMIT ended();
}

QList<ProcessExitWatch::Process> PidfdExitWatch::takeEnded()
{
    // What ended since the main loop last looked waits for the notifier, which sends ended() for it: a scan costs no
    // look at the set.
    return std::exchange(m_ended, {});
}
