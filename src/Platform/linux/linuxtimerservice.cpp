/*
 * Runs the program's timers on two kernel timerfds, one on CLOCK_REALTIME and one on
 * CLOCK_MONOTONIC, each watched from the main loop by a QSocketNotifier. Deadlines live in a
 * shared TimerQueue as counts of Duration. Each add re-arms that kind's timerfd to its earliest
 * deadline through onAdded. A readable timerfd fires what is due and arms the fd again. The wall
 * fd is armed with TFD_TIMER_CANCEL_ON_SET, so a clock set makes its read fail with ECANCELED, and
 * the set is then confirmed by how far the wall clock moved against CLOCK_BOOTTIME.
 */
#include "linux/linuxtimerservice.h"

#include <QSocketNotifier>

#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Splits a count of microseconds into seconds and nanoseconds, for example 1'500'000 into 1 s and
// 500'000'000 ns. it_interval stays zero, so the kernel fires once and arm() sets each next
// deadline.
itimerspec absoluteSpec(std::int64_t micros)
{
    itimerspec spec{};
    if (micros <= 0)
        micros = 1; // an all-zero value would disarm the timer instead
    spec.it_value.tv_sec = micros / 1'000'000;
    spec.it_value.tv_nsec = long(micros % 1'000'000) * 1000;
    return spec;
}

} // namespace

LinuxTimerService::LinuxTimerService(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_wallFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    m_monoFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_wallFd >= 0) {
        m_wallNotifier = new QSocketNotifier(m_wallFd, QSocketNotifier::Read, this);
        connect(m_wallNotifier, &QSocketNotifier::activated, this,
                [this] { onReadable(TimerQueue::Kind::Wall); });
    }
    if (m_monoFd >= 0) {
        m_monoNotifier = new QSocketNotifier(m_monoFd, QSocketNotifier::Read, this);
        connect(m_monoNotifier, &QSocketNotifier::activated, this,
                [this] { onReadable(TimerQueue::Kind::Monotonic); });
    }
    // A new deadline may be earlier than the armed one, so each add re-arms the timerfd of its
    // kind.
    m_queue->onAdded = [this](TimerQueue::Kind kind) { arm(kind); };
    // Taken before the first arm(), so that arming compares against a real offset and not against
    // zero, which would look like a clock set.
    m_wallAheadOfBoottime = wallAheadOfBoottime();
    arm(TimerQueue::Kind::Wall); // armed from the start, to hear of clock sets
}

LinuxTimerService::~LinuxTimerService()
{
    // TimerHandles share the queue and may outlive this object, so an add made through them
    // afterwards must not call arm() here.
    m_queue->onAdded = nullptr;
    delete m_wallNotifier;
    delete m_monoNotifier;
    if (m_wallFd >= 0)
        ::close(m_wallFd);
    if (m_monoFd >= 0)
        ::close(m_monoFd);
}

TimerHandle LinuxTimerService::startAt(Instant wallDeadline, Callback callback)
{
    // The third field is the repeat step, which startRepeating fills and which is 0 here. Wall
    // deadlines are absolute instants.
    const auto id = m_queue->add({TimerQueue::Kind::Wall, wallDeadline.time_since_epoch().count(), 0,
                                  std::move(callback)});
    return TimerHandle(m_queue, id);
}

TimerHandle LinuxTimerService::startAfter(Duration delay, Callback callback)
{
    // A negative delay counts as zero, so the timer is due at the next pass.
    const auto deadline = nowOn(TimerQueue::Kind::Monotonic) + std::max<std::int64_t>(delay.count(), 0);
    const auto id = m_queue->add({TimerQueue::Kind::Monotonic, deadline, 0, std::move(callback)});
    return TimerHandle(m_queue, id);
}

TimerHandle LinuxTimerService::startRepeating(Duration interval, Callback callback)
{
    // The step is at least 1000 units, so a zero or negative interval cannot fire on every pass.
    const auto step = std::max<std::int64_t>(interval.count(), 1000);
    const auto id = m_queue->add({TimerQueue::Kind::Monotonic, nowOn(TimerQueue::Kind::Monotonic) + step, step,
                                  std::move(callback)});
    return TimerHandle(m_queue, id);
}

TimerHandle LinuxTimerService::watchClockSet(ClockSetCallback callback)
{
    return TimerHandle(m_queue, m_queue->addClockSetWatcher(std::move(callback)));
}

Duration LinuxTimerService::wallAheadOfBoottime() const
{
    timespec boot{};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    const auto boottime = std::chrono::duration_cast<Duration>(std::chrono::seconds(boot.tv_sec)
                                                               + std::chrono::nanoseconds(boot.tv_nsec));
    // A set of the clock changes this offset, but a suspend does not, because CLOCK_BOOTTIME runs
    // on through it.
    return m_clock.now().time_since_epoch() - boottime;
}

std::int64_t LinuxTimerService::nowOn(TimerQueue::Kind kind) const
{
    return kind == TimerQueue::Kind::Wall ? m_clock.now().time_since_epoch().count()
                                          : m_clock.monotonicNow().time_since_epoch().count();
}

void LinuxTimerService::arm(TimerQueue::Kind kind)
{
    const int fd = kind == TimerQueue::Kind::Wall ? m_wallFd : m_monoFd;
    if (fd < 0)
        return;
    auto earliest = m_queue->earliest(kind);
    itimerspec spec{};
    int flags = 0;
    if (kind == TimerQueue::Kind::Wall) {
        // Without a wall timer the fd is still armed, a day ahead, so that a set keeps cancelling
        // it.
        if (!earliest)
            earliest = nowOn(kind) + idleWallArming.count();
        // Arming anew drops the kernel's word of a set since the last arming: such a set is told on the next turn.
        const Duration ahead = wallAheadOfBoottime();
        // For example, an offset that moved 3 s since the last arming is a set (100 ms or more).
        // While it is pending the old offset is kept, so handleClockSet() still sees the value
        // from before.
        if (!m_clockSetPending && std::chrono::abs(ahead - m_wallAheadOfBoottime) >= clockSetAtLeast) {
            m_clockSetPending = true;
            QMetaObject::invokeMethod(this, &LinuxTimerService::handleClockSet, Qt::QueuedConnection);
        }
        if (!m_clockSetPending)
            m_wallAheadOfBoottime = ahead;
    }
    // With no deadline the spec stays all zero, which disarms the fd.
    if (earliest) {
        spec = absoluteSpec(*earliest);
        flags = TFD_TIMER_ABSTIME;
        if (kind == TimerQueue::Kind::Wall)
            flags |= TFD_TIMER_CANCEL_ON_SET;
    }
    ::timerfd_settime(fd, flags, &spec, nullptr);
}

void LinuxTimerService::onReadable(TimerQueue::Kind kind)
{
    const int fd = kind == TimerQueue::Kind::Wall ? m_wallFd : m_monoFd;
    std::uint64_t expirations = 0;
    // Expired, ECANCELED (the clock was set, or the machine resumed) or EAGAIN: the clocks decide what is due.
    const auto n = ::read(fd, &expirations, sizeof expirations);
    if (kind == TimerQueue::Kind::Wall) {
        if (n < 0 && errno == ECANCELED)
            handleClockSet();
        else
            handleWallExpiry();
        return;
    }
    fireDue(kind);
    arm(kind);
}

void LinuxTimerService::handleWallExpiry()
{
    // After a clock change the kernel has dropped the timer; whether its instant has now passed or still lies
    // ahead, the wall clock decides, so one pass serves both cases.
    fireDue(TimerQueue::Kind::Wall);
    arm(TimerQueue::Kind::Wall);
}

void LinuxTimerService::handleClockSet()
{
    m_clockSetPending = false;
    const Duration before = m_wallAheadOfBoottime;
    const Duration after = wallAheadOfBoottime();
    m_wallAheadOfBoottime = after;
    if (std::chrono::abs(after - before) >= clockSetAtLeast) {
        const auto queue = m_queue; // a watcher may drop handles, never the queue itself
        // The instant the clock showed before the set: after a jump of +1 h, after - before is 1
        // h, so the watchers are told now - 1 h.
        queue->notifyClockSet(m_clock.now() - (after - before));
    }
    handleWallExpiry();
}

void LinuxTimerService::fireDue(TimerQueue::Kind kind)
{
    // The id the next add would get, passed to takeDue as a bound on what this pass takes.
    const auto armedBefore = m_queue->nextId();
    auto queue = m_queue; // callbacks may destroy handles, never the queue itself
    while (auto callback = queue->takeDue(kind, nowOn(kind), armedBefore))
        (*callback)();
}

std::optional<Instant> LinuxTimerService::armedWallDeadline() const
{
    itimerspec current{};
    if (m_wallFd < 0 || ::timerfd_gettime(m_wallFd, &current) != 0)
        return std::nullopt;
    // An all-zero time left means the fd is disarmed.
    if (current.it_value.tv_sec == 0 && current.it_value.tv_nsec == 0)
        return std::nullopt;
    // timerfd_gettime reports the time left; turn it back into an instant.
    const auto left = std::chrono::seconds(current.it_value.tv_sec) + std::chrono::nanoseconds(current.it_value.tv_nsec);
    return m_clock.now() + std::chrono::duration_cast<Duration>(left);
}
