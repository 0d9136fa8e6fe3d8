#pragma once

#include "clock.h"
#include "timerservice.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

// Timers on two timerfds watched from the main loop: wall timers on CLOCK_REALTIME, armed at the absolute instant
// and cancelled by the kernel when the clock is set (then re-armed to the same instant), so they fire on time across
// a suspend and never early; relative and repeating timers on CLOCK_MONOTONIC. The wall timerfd stays armed (a day
// ahead when no wall timer is), so that every set of the clock cancels it: the set is told to the watchers, with the
// time the clock showed before it, which the difference of the wall clock and CLOCK_BOOTTIME (which runs on through
// a suspend and is never set) as of the last arming gives. A resume cancels the timerfd too, but moves neither clock
// against the other, and is no set. Main thread; owned by main.cpp.
class LinuxTimerService : public QObject, public TimerService
{
    Q_OBJECT
public:
    explicit LinuxTimerService(const Clock &clock, QObject *parent = nullptr);
    ~LinuxTimerService() override;

    [[nodiscard]] TimerHandle startAt(Instant wallDeadline, Callback callback) override;
    [[nodiscard]] TimerHandle startAfter(Duration delay, Callback callback) override;
    [[nodiscard]] TimerHandle startRepeating(Duration interval, Callback callback) override;
    [[nodiscard]] TimerHandle watchClockSet(ClockSetCallback callback) override;

    // A change of the wall clock against CLOCK_BOOTTIME smaller than this is a time service's correction (or none).
    static constexpr Duration clockSetAtLeast = std::chrono::milliseconds(100);
    // How far ahead the wall timerfd is armed when no wall timer is.
    static constexpr Duration idleWallArming = std::chrono::hours(24);

    // What follows a read of the wall timerfd that expired: fires what is due by the wall clock and re-arms the rest.
    void handleWallExpiry();
    // What follows a read that failed with ECANCELED: the set, when the wall clock moved against CLOCK_BOOTTIME, is
    // told to the watchers, then as handleWallExpiry(). Public, as handleWallExpiry() is, so that the clock-set path
    // can be driven with a clock of the test's (never by setting the machine's clock).
    void handleClockSet();
    // The instant the wall timerfd is armed for, if any (read back from the kernel).
    [[nodiscard]] std::optional<Instant> armedWallDeadline() const;
    [[nodiscard]] bool isValid() const { return m_wallFd >= 0 && m_monoFd >= 0; }

private:
    const Clock &m_clock;
    std::shared_ptr<TimerQueue> m_queue = std::make_shared<TimerQueue>();
    int m_wallFd = -1;
    int m_monoFd = -1;
    QSocketNotifier *m_wallNotifier = nullptr;
    QSocketNotifier *m_monoNotifier = nullptr;
    Duration m_wallAheadOfBoottime{0}; // as of the last arming of the wall timerfd
    bool m_clockSetPending = false;    // a set found at an arming, to be told on the next turn

    void arm(TimerQueue::Kind kind);
    void onReadable(TimerQueue::Kind kind);
    void fireDue(TimerQueue::Kind kind);
    [[nodiscard]] std::int64_t nowOn(TimerQueue::Kind kind) const;
    [[nodiscard]] Duration wallAheadOfBoottime() const;
};
