#include "linux/processtablewatch.h"

#include "linux/procfs.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

std::int64_t monotonicNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * nanosecondsPerSecond + now.tv_nsec;
}

std::int64_t nanoseconds(Duration d)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

} // namespace

Duration ProcessTableWatch::nextLook(const Pace &pace, Duration sinceMoved)
{
    return sinceMoved >= pace.stillAfter ? pace.still : pace.interval;
}

ProcessTableWatch::ProcessTableWatch(QString procRoot, Pace pace, Counters counters, QObject *parent)
    : QObject(parent)
    , m_root(std::move(procRoot))
    , m_pace(pace)
    , m_counters(counters)
    , m_reader(m_root)
{
}

ProcessTableWatch::ProcessTableWatch(QString procRoot, Duration interval, QObject *parent)
    : ProcessTableWatch(std::move(procRoot), Pace{interval, interval, interval}, Counters::both, parent)
{
}

ProcessTableWatch::~ProcessTableWatch()
{
    if (m_thread.joinable()) {
        m_stopping = true;
        const std::uint64_t one = 1;
        std::ignore = ::write(m_wake, &one, sizeof one);
        m_thread.join();
    }
    if (m_wake >= 0)
        ::close(m_wake);
}

bool ProcessTableWatch::start()
{
    if (m_thread.joinable())
        return true;
    if (m_wake < 0)
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return false;
    // The first look is made here, so that whatever starts or ends after start() has returned moves the counters
    // for the thread's next look, however late the thread begins.
    m_thread = std::thread([this, first = m_reader.read()] { run(first); });
    return true;
}

void ProcessTableWatch::pause()
{
    m_paused = true;
}

void ProcessTableWatch::resume(std::optional<ProcFs::TableMarks> lastSeen)
{
    if (!m_paused || !m_thread.joinable())
        return;
    m_resumeValid = lastSeen.has_value();
    m_resumeThreads = lastSeen ? lastSeen->threads : 0;
    m_resumeLastPid = lastSeen ? lastSeen->lastPid : 0;
    m_paused = false; // the thread reads the counters once it sees this
    const std::uint64_t one = 1;
    std::ignore = ::write(m_wake, &one, sizeof one);
}

bool ProcessTableWatch::hasMoved(const std::optional<ProcFs::TableMarks> &marks,
                                 const std::optional<ProcFs::TableMarks> &last) const
{
    if (!marks || !last)
        return true;
    return m_counters == Counters::both ? marks != last : marks->lastPid != last->lastPid;
}

void ProcessTableWatch::run(std::optional<ProcFs::TableMarks> last)
{
    // A look costs a wait and one read: no lock, no allocation but the parse's.
    std::int64_t moved = monotonicNow();
    std::int64_t next = moved + nanoseconds(m_pace.interval);
    int movedLooks = 0;
    bool paused = false;
    for (;;) {
        pollfd wake{m_wake, POLLIN, 0};
        int ready = 0;
        if (paused) {
            ready = ::ppoll(&wake, 1, nullptr, nullptr);
        } else {
            const std::int64_t wait = std::max<std::int64_t>(0, next - monotonicNow());
            const timespec timeout{time_t(wait / nanosecondsPerSecond), long(wait % nanosecondsPerSecond)};
            ready = ::ppoll(&wake, 1, &timeout, nullptr);
        }
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            std::uint64_t count = 0;
            std::ignore = ::read(m_wake, &count, sizeof count);
        }
        if (m_stopping)
            break;
        if (m_paused) {
            paused = true;
            continue;
        }
        const std::int64_t now = monotonicNow();
        if (paused) {
            // Resumed: the owner saw the table stand still, and hands over the counters as it saw them last.
            paused = false;
            last = m_resumeValid ? std::optional<ProcFs::TableMarks>({m_resumeThreads, m_resumeLastPid})
                                 : std::nullopt;
            movedLooks = 0;
            moved = now - nanoseconds(m_pace.stillAfter);
            next = now;
        }
        if (now < next)
            continue;
        const std::optional<ProcFs::TableMarks> marks = m_reader.read();
        const bool changed = hasMoved(marks, last);
        last = marks;
        if (changed) {
            // Moving at the short pace look after look: the owner may rather look itself.
            movedLooks = now - moved <= 2 * nanoseconds(m_pace.interval) ? movedLooks + 1 : 1;
            if (movedLooks == busyAfter && !m_busyPending.exchange(true))
                QMetaObject::invokeMethod(this, &ProcessTableWatch::noticeBusy, Qt::QueuedConnection);
            moved = now;
            if (!m_noticePending.exchange(true))
                QMetaObject::invokeMethod(this, &ProcessTableWatch::notice, Qt::QueuedConnection);
        } else {
            movedLooks = 0;
        }
        // Looks missed while the machine slept are not made up.
        const std::int64_t interval = nanoseconds(nextLook(m_pace, std::chrono::duration_cast<Duration>(
                                                                       std::chrono::nanoseconds(now - moved))));
        next = next + interval > now ? next + interval : now + interval;
    }
}

void ProcessTableWatch::notice()
{
    // Cleared before the notice, so that a move during its handling sends another.
    m_noticePending = false;
    Q_EMIT moved();
}

void ProcessTableWatch::noticeBusy()
{
    m_busyPending = false;
    Q_EMIT busy();
}
