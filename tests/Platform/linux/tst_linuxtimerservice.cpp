#include "linux/linuxtimerservice.h"
#include "linux/systemclock.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

// The machine's clocks, with the wall clock set by the test: only what the service reads moves, never the machine's.
class SteppedClock : public Clock
{
public:
    Duration step{0};
    [[nodiscard]] Instant now() const override { return m_system.now() + step; }
    [[nodiscard]] MonotonicInstant monotonicNow() const override { return m_system.monotonicNow(); }

private:
    SystemClock m_system;
};

} // namespace

// The real timers, with near deadlines only. Setting the machine's clock is out of bounds for a test, so the path
// taken after a clock change is driven directly, with a clock whose wall time the test sets.
class TestLinuxTimerService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void wallTimerNeverFiresEarly();
    void overdueTimerFiresOnceOnTheNextTurn();
    void afterAClockChangeTheSameInstantIsArmedAgain();
    void aSetOfTheClockIsToldWithTheTimeBefore_data();
    void aSetOfTheClockIsToldWithTheTimeBefore();
    void aSetFoundWhileArmingIsToldOnTheNextTurn();
    void monotonicTimersAndCancel();
};

void TestLinuxTimerService::wallTimerNeverFiresEarly()
{
    SystemClock clock;
    LinuxTimerService timers(clock);
    QVERIFY(timers.isValid());
    const auto deadline = clock.now() + 150ms;
    std::optional<Instant> firedAt;
    auto h = timers.startAt(deadline, [&] { firedAt = clock.now(); });
    QTRY_VERIFY_WITH_TIMEOUT(firedAt.has_value(), 5000);
    QVERIFY(*firedAt >= deadline);
    QVERIFY(*firedAt < deadline + 2s);
}

void TestLinuxTimerService::overdueTimerFiresOnceOnTheNextTurn()
{
    SystemClock clock;
    LinuxTimerService timers(clock);
    int fired = 0;
    auto h = timers.startAt(clock.now() - 1h, [&] { ++fired; });
    QCOMPARE(fired, 0);
    QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 5000);
    QTest::qWait(50);
    QCOMPARE(fired, 1);
    QVERIFY(!h.isActive());
}

void TestLinuxTimerService::afterAClockChangeTheSameInstantIsArmedAgain()
{
    SystemClock clock;
    LinuxTimerService timers(clock);
    const auto deadline = clock.now() + 1h;
    int fired = 0;
    auto h = timers.startAt(deadline, [&] { ++fired; });
    timers.handleWallExpiry(); // as after a read that failed with ECANCELED
    QCOMPARE(fired, 0);
    const auto armed = timers.armedWallDeadline();
    QVERIFY(armed.has_value());
    QVERIFY(*armed > deadline - 1s && *armed < deadline + 1s);
    // With no wall timer left, the timerfd stays armed a day ahead, only to hear of sets of the clock.
    h.cancel();
    timers.handleWallExpiry();
    const auto idle = timers.armedWallDeadline();
    QVERIFY(idle.has_value());
    QVERIFY(*idle > clock.now() + LinuxTimerService::idleWallArming - 1min);
}

void TestLinuxTimerService::aSetOfTheClockIsToldWithTheTimeBefore_data()
{
    QTest::addColumn<int>("stepMs");
    QTest::addColumn<bool>("told");
    QTest::newRow("set back an hour") << -3600000 << true;
    QTest::newRow("set forward a day") << 86400000 << true;
    QTest::newRow("set forward by little more than the least that counts") << 150 << true;
    QTest::newRow("a time service's small correction") << -60 << false;
    QTest::newRow("a resume, which moves neither clock against the other") << 0 << false;
}

void TestLinuxTimerService::aSetOfTheClockIsToldWithTheTimeBefore()
{
    QFETCH(int, stepMs);
    QFETCH(bool, told);
    SteppedClock clock;
    LinuxTimerService timers(clock);
    QStringList log;
    std::optional<Instant> before;
    auto watch = timers.watchClockSet([&](Instant at) {
        before = at;
        log.append(u"told"_qs);
    });
    // Due by the new time only when the clock went forward over it.
    auto timer = timers.startAt(clock.now() + 30s, [&] { log.append(u"fired"_qs); });

    const Instant ahead = clock.now();
    clock.step = std::chrono::milliseconds(stepMs);
    timers.handleClockSet(); // as after a read that failed with ECANCELED
    QStringList expected;
    if (told)
        expected.append(u"told"_qs);
    if (stepMs >= 30000)
        expected.append(u"fired"_qs);
    QCOMPARE(log, expected);
    if (told)
        QVERIFY(*before > ahead - 1ms && *before < ahead + 1s); // what the clock showed just before the set
    // Told once: the next arming finds the clock as it was told.
    auto another = timers.startAt(clock.now() + 1h, [] {});
    QTest::qWait(20);
    QCOMPARE(log, expected);
}

void TestLinuxTimerService::aSetFoundWhileArmingIsToldOnTheNextTurn()
{
    // A new arming resets the kernel's word of a set that came before it; the service tells it anyway.
    SteppedClock clock;
    LinuxTimerService timers(clock);
    int told = 0;
    auto watch = timers.watchClockSet([&](Instant) { ++told; });
    clock.step = -2h;
    auto timer = timers.startAt(clock.now() + 1h, [] {});
    QCOMPARE(told, 0); // never from inside the call that arms
    QTRY_COMPARE(told, 1);
    QTest::qWait(20);
    QCOMPARE(told, 1);
}

void TestLinuxTimerService::monotonicTimersAndCancel()
{
    SystemClock clock;
    LinuxTimerService timers(clock);
    int ticks = 0, once = 0, cancelled = 0;
    TimerHandle repeating = timers.startRepeating(20ms, [&] {
        if (++ticks == 3)
            repeating.cancel();
    });
    auto single = timers.startAfter(30ms, [&] { ++once; });
    auto dropped = timers.startAfter(10ms, [&] { ++cancelled; });
    dropped.cancel();
    QElapsedTimer elapsed;
    elapsed.start();
    QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 5000);
    QVERIFY(elapsed.elapsed() >= 55);
    QTRY_COMPARE_WITH_TIMEOUT(once, 1, 5000);
    QTest::qWait(60);
    QCOMPARE(ticks, 3);
    QCOMPARE(cancelled, 0);
}

QTEST_GUILESS_MAIN(TestLinuxTimerService)
#include "tst_linuxtimerservice.moc"
