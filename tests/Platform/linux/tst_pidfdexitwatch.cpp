/*
 * Tests the pidfd-based exit watch against real child processes. Each case spawns sleep, waits
 * until /proc shows the child has exec'd, then watches it by pid and start time. The Child helper
 * kills and reaps in its destructor, so no case leaves a process behind. init skips every case
 * when the watch reports no pidfds. The cases cover an ended process being reported, a pid that no
 * longer matches or has ended being refused, and a forgotten pid staying silent.
 */
#include "linux/pidfdexitwatch.h"
#include "linux/procfs.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the child inherits the test's environment.
extern char **environ;

namespace {

// A child of the test running sleep, once it has exec'd; killed and reaped when dropped.
class Child
{
public:
    Child()
    {
        char program[] = "/bin/sleep";
        char seconds[] = "30";
        char *argv[] = {program, seconds, nullptr};
        // On a failed spawn the pid stays -1, so the /proc wait, kill and reap all skip it, and
        // the tests then fail on pid() > 0.
        if (::posix_spawn(&m_pid, program, nullptr, nullptr, argv, environ) != 0)
            m_pid = -1;
        // Read before its exec, it would still be the test.
        for (int i = 0; i < 500 && m_pid > 0; ++i) {
            // Polls up to 500 times at 2 ms, about one second, then carries on even if the exec
            // was never seen.
            const auto stat = ProcFs::readStat(QStringLiteral("/proc"), m_pid);
            if (stat && !stat->forkedWithoutExec)
                break;
            ::usleep(2000);
        }
    }
    ~Child()
    {
        kill();
        reap();
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    [[nodiscard]] qint64 pid() const { return m_pid; }
    [[nodiscard]] quint64 startTime() const
    {
        // If the stat can't be read, the start time of a default-constructed StatFields is
        // returned instead.
        return ProcFs::readStat(QStringLiteral("/proc"), m_pid).value_or(ProcFs::StatFields{}).startTime;
    }
    void kill()
    {
        if (m_pid > 0 && !m_reaped)
            ::kill(pid_t(m_pid), SIGKILL); // the test's own child
    }
    // Waits until it has ended, not yet reaped (a zombie).
    void waitEnded()
    {
        siginfo_t info{};
        ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT);
    }
    void reap()
    {
        if (m_pid > 0 && !m_reaped)
            ::waitpid(pid_t(m_pid), nullptr, 0);
        // Set even when there was no child, so the destructor's kill and reap do nothing a second
        // time.
        m_reaped = true;
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

} // namespace

// Process ends from pidfds, with children that the test starts and kills itself.
class TestPidfdExitWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void aWatchedProcessThatEndsIsReported();
    void aProcessThatCannotBeWatchedAnyMore_data();
    void aProcessThatCannotBeWatchedAnyMore();
    void aForgottenProcessIsNotReported();
};

void TestPidfdExitWatch::init()
{
    if (!PidfdExitWatch().isAvailable())
        QSKIP("this kernel (or sandbox) has no pidfds");
}

void TestPidfdExitWatch::aWatchedProcessThatEndsIsReported()
{
    PidfdExitWatch watch;
    QSignalSpy ended(&watch, &ProcessExitWatch::ended);
    Child first, second;
    QVERIFY(first.pid() > 0 && second.pid() > 0);
    QCOMPARE(watch.watch(first.pid(), first.startTime()), ProcessExitWatch::Watch::watching);
    QCOMPARE(watch.watch(second.pid(), second.startTime()), ProcessExitWatch::Watch::watching);
    // Watching the same pid and start time again still answers watching but adds no entry, so the
    // count stays 2.
    QCOMPARE(watch.watch(first.pid(), first.startTime()), ProcessExitWatch::Watch::watching); // twice is once
    QCOMPARE(watch.watchedCount(), 2);
    QTest::qWait(50);
    QCOMPARE(ended.count(), 0);
    QVERIFY(watch.takeEnded().isEmpty());

    // Read before the kill so it can form the expected pid and start time pair.
    const quint64 start = first.startTime();
    first.kill();
    QTRY_COMPARE(ended.count(), 1);
    // takeEnded hands the pair over and empties its list, so the next call is empty and only the
    // second child is still watched.
    QCOMPARE(watch.takeEnded(), (QList<ProcessExitWatch::Process>{{first.pid(), start}}));
    QVERIFY(watch.takeEnded().isEmpty());
    QCOMPARE(watch.watchedCount(), 1);
}

void TestPidfdExitWatch::aProcessThatCannotBeWatchedAnyMore_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("its pid names another process by now") << u"other start"_qs;
    QTest::newRow("it has ended, not yet reaped") << u"ended"_qs;
    QTest::newRow("it has ended and was reaped") << u"reaped"_qs;
}

void TestPidfdExitWatch::aProcessThatCannotBeWatchedAnyMore()
{
    QFETCH(QString, state);
    PidfdExitWatch watch;
    Child child;
    quint64 start = child.startTime();
    if (state == u"other start") {
        // Adding one to the real start time makes the pid look reused, so the watch must answer
        // ended and keep nothing.
        start += 1;
    } else {
        child.kill();
        child.waitEnded();
        if (state == u"reaped")
            child.reap();
    }
    QCOMPARE(watch.watch(child.pid(), start), ProcessExitWatch::Watch::ended);
    QCOMPARE(watch.watchedCount(), 0);
}

void TestPidfdExitWatch::aForgottenProcessIsNotReported()
{
    PidfdExitWatch watch;
    QSignalSpy ended(&watch, &ProcessExitWatch::ended);
    Child child;
    QCOMPARE(watch.watch(child.pid(), child.startTime()), ProcessExitWatch::Watch::watching);
    // Once the pid is forgotten, its end must raise neither the signal nor an entry in takeEnded
    // within 50 ms.
    watch.forget(child.pid());
    child.kill();
    child.waitEnded();
    QTest::qWait(50);
    QCOMPARE(ended.count(), 0);
    QVERIFY(watch.takeEnded().isEmpty());
}

QTEST_GUILESS_MAIN(TestPidfdExitWatch)
#include "tst_pidfdexitwatch.moc"
