#pragma once

#include <QList>
#include <QObject>

// Tells when chosen processes end, without looking for them: ended() comes once one of them has ended, and
// takeEnded() says which. The app instances watch the main process of each instance with it, so that an app's end is
// known at once while the process table is listed only now and then. Main thread; owned by main.cpp (or a test).
class ProcessExitWatch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    struct Process
    {
        qint64 pid = 0;
        quint64 startTime = 0; // clock ticks after boot, as /proc gives it
        friend bool operator==(const Process &, const Process &) = default;
    };
    enum class Watch {
        watching,
        ended,  // the process has ended already, or its pid is another process's by now
        failed, // it could not be watched (out of descriptors): its end shows only in a listing
    };

    [[nodiscard]] virtual Watch watch(qint64 pid, quint64 startTime) = 0;
    virtual void forget(qint64 pid) = 0;
    // The watched processes that have ended since the last call; they are watched no more.
    [[nodiscard]] virtual QList<Process> takeEnded() = 0;

Q_SIGNALS:
    void ended();
};
