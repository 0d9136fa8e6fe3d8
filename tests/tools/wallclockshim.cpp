// A wall clock of the test's own, for the program's end-to-end check of clock sets. Preloaded into the program
// (LD_PRELOAD), it shows CLOCK_REALTIME shifted by an offset (clock_gettime, gettimeofday, time), and makes the
// program's CLOCK_REALTIME timerfds behave as the kernel's do when the clock is set: one armed at an absolute instant
// stays at that instant of the shifted clock, and one armed with TFD_TIMER_CANCEL_ON_SET fails its next read with
// ECANCELED. The test sets the shifted clock by writing a line to a FIFO. The machine's clock is never touched, and
// no other process sees the shift: the shim takes its variables (LD_PRELOAD with them) out of the program's
// environment, so that what the program starts runs on the machine's clock.
//   WALLCLOCK_SHIM_START=<unix ms>   what the clock shows when the program starts
//   WALLCLOCK_SHIM_FIFO=<path>       a FIFO of lines "<unix ms>": each sets the clock to that time
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/time.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

using ClockGettime = int (*)(clockid_t, timespec *);
using Gettimeofday = int (*)(timeval *, void *);
using TimerfdCreate = int (*)(int, int);
using TimerfdSettime = int (*)(int, int, const itimerspec *, itimerspec *);
using Read = ssize_t (*)(int, void *, size_t);
using ReadChk = ssize_t (*)(int, void *, size_t, size_t);
using Close = int (*)(int);

template <typename F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

constexpr std::int64_t nsPerSecond = 1'000'000'000;

std::atomic<std::int64_t> g_offset{0}; // shifted minus real CLOCK_REALTIME, in nanoseconds

// The program's CLOCK_REALTIME timerfds, by descriptor.
struct WallTimer
{
    bool tracked = false;
    bool absolute = false;      // armed at an absolute instant of the shifted clock
    bool cancelOnSet = false;
    bool cancelPending = false; // the clock was set since it was armed: its next read fails
    std::int64_t deadline = 0;  // shifted nanoseconds since the epoch
};
constexpr int maxFd = 4096;
WallTimer g_timers[maxFd];
std::atomic<bool> g_anyTracked{false};
std::mutex g_mutex;

std::int64_t toNs(const timespec &t)
{
    return std::int64_t(t.tv_sec) * nsPerSecond + t.tv_nsec;
}

timespec toTimespec(std::int64_t ns)
{
    if (ns < 1)
        ns = 1; // zero would disarm
    return timespec{time_t(ns / nsPerSecond), long(ns % nsPerSecond)};
}

std::int64_t realNow()
{
    timespec t{};
    next<ClockGettime>("clock_gettime")(CLOCK_REALTIME, &t);
    return toNs(t);
}

// Arms the real timerfd for a timer at its shifted instant, as the current offset makes it (g_mutex held).
void armReal(int fd, const WallTimer &timer)
{
    itimerspec spec{};
    spec.it_value = toTimespec(timer.deadline - g_offset.load());
    next<TimerfdSettime>("timerfd_settime")(fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void setClock(std::int64_t shiftedNs)
{
    std::lock_guard lock(g_mutex);
    g_offset = shiftedNs - realNow();
    for (int fd = 0; fd < maxFd; ++fd) {
        WallTimer &timer = g_timers[fd];
        if (!timer.tracked || !timer.absolute)
            continue;
        if (timer.cancelOnSet) {
            // Readable at once, so that the program reads, and learns of the set.
            timer.cancelPending = true;
            itimerspec now{};
            now.it_value.tv_nsec = 1;
            next<TimerfdSettime>("timerfd_settime")(fd, 0, &now, nullptr);
        } else {
            armReal(fd, timer);
        }
    }
}

void *readCommands(void *path)
{
    const int fd = ::open(static_cast<const char *>(path), O_RDWR | O_CLOEXEC); // never an end of file
    std::free(path);
    if (fd < 0)
        return nullptr;
    char line[64];
    size_t used = 0;
    for (;;) {
        char c = 0;
        const ssize_t n = next<Read>("read")(fd, &c, 1);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        if (c != '\n') {
            if (used + 1 < sizeof line)
                line[used++] = c;
            continue;
        }
        line[used] = '\0';
        used = 0;
        char *end = nullptr;
        const long long ms = std::strtoll(line, &end, 10);
        if (end != line)
            setClock(std::int64_t(ms) * 1'000'000);
    }
    next<Close>("close")(fd);
    return nullptr;
}

__attribute__((constructor)) void start()
{
    if (const char *startMs = std::getenv("WALLCLOCK_SHIM_START"))
        g_offset = std::int64_t(std::strtoll(startMs, nullptr, 10)) * 1'000'000 - realNow();
    const char *fifo = std::getenv("WALLCLOCK_SHIM_FIFO");
    char *path = fifo ? ::strdup(fifo) : nullptr;
    ::unsetenv("WALLCLOCK_SHIM_START");
    ::unsetenv("WALLCLOCK_SHIM_FIFO");
    ::unsetenv("LD_PRELOAD");
    if (!path)
        return;
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, readCommands, path) == 0)
        ::pthread_detach(thread);
    else
        std::free(path);
}

bool isWall(clockid_t clock)
{
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE;
}

// A read of a wall timerfd that the clock was set under (g_mutex held): it fails as the kernel's does, and the timer
// stays at its instant of the new time.
bool failsAsCancelled(int fd)
{
    if (fd < 0 || fd >= maxFd || !g_timers[fd].tracked || !g_timers[fd].cancelPending)
        return false;
    std::uint64_t expirations = 0;
    next<Read>("read")(fd, &expirations, sizeof expirations);
    g_timers[fd].cancelPending = false;
    armReal(fd, g_timers[fd]);
    return true;
}

} // namespace

extern "C" {

int clock_gettime(clockid_t clock, timespec *t) noexcept
{
    static const auto real = next<ClockGettime>("clock_gettime");
    const int result = real(clock, t);
    if (result == 0 && isWall(clock))
        *t = toTimespec(toNs(*t) + g_offset.load());
    return result;
}

int gettimeofday(timeval *tv, void *tz) noexcept
{
    static const auto real = next<Gettimeofday>("gettimeofday");
    const int result = real(tv, tz);
    if (result == 0) {
        const std::int64_t us = std::int64_t(tv->tv_sec) * 1'000'000 + tv->tv_usec + g_offset.load() / 1000;
        tv->tv_sec = time_t(us / 1'000'000);
        tv->tv_usec = suseconds_t(us % 1'000'000);
    }
    return result;
}

time_t time(time_t *out) noexcept
{
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    if (out)
        *out = t.tv_sec;
    return t.tv_sec;
}

int timerfd_create(int clock, int flags) noexcept
{
    static const auto real = next<TimerfdCreate>("timerfd_create");
    const int fd = real(clock, flags);
    if (fd >= 0 && fd < maxFd) {
        std::lock_guard lock(g_mutex);
        g_timers[fd] = WallTimer{};
        g_timers[fd].tracked = clock == CLOCK_REALTIME;
        if (g_timers[fd].tracked)
            g_anyTracked = true;
    }
    return fd;
}

int timerfd_settime(int fd, int flags, const itimerspec *value, itimerspec *old) noexcept
{
    static const auto real = next<TimerfdSettime>("timerfd_settime");
    if (fd < 0 || fd >= maxFd || !value)
        return real(fd, flags, value, old);
    std::lock_guard lock(g_mutex);
    WallTimer &timer = g_timers[fd];
    if (!timer.tracked)
        return real(fd, flags, value, old);
    timer.cancelPending = false;
    timer.absolute = (flags & TFD_TIMER_ABSTIME) && (value->it_value.tv_sec || value->it_value.tv_nsec);
    timer.cancelOnSet = timer.absolute && (flags & TFD_TIMER_CANCEL_ON_SET);
    if (!timer.absolute)
        return real(fd, flags, value, old);
    timer.deadline = toNs(value->it_value);
    itimerspec shifted = *value;
    shifted.it_value = toTimespec(timer.deadline - g_offset.load());
    return real(fd, flags, &shifted, old);
}

ssize_t read(int fd, void *buffer, size_t count)
{
    static const auto real = next<Read>("read");
    if (g_anyTracked && fd >= 0 && fd < maxFd && g_timers[fd].tracked) {
        std::lock_guard lock(g_mutex);
        if (failsAsCancelled(fd)) {
            errno = ECANCELED;
            return -1;
        }
    }
    return real(fd, buffer, count);
}

ssize_t __read_chk(int fd, void *buffer, size_t count, size_t size)
{
    static const auto real = next<ReadChk>("__read_chk");
    if (g_anyTracked && fd >= 0 && fd < maxFd && g_timers[fd].tracked) {
        std::lock_guard lock(g_mutex);
        if (failsAsCancelled(fd)) {
            errno = ECANCELED;
            return -1;
        }
    }
    return real(fd, buffer, count, size);
}

int close(int fd)
{
    static const auto real = next<Close>("close");
    if (g_anyTracked && fd >= 0 && fd < maxFd && g_timers[fd].tracked) {
        std::lock_guard lock(g_mutex);
        g_timers[fd] = WallTimer{};
    }
    return real(fd);
}

} // extern "C"
