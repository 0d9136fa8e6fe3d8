#pragma once

#include "linux/processexitwatch.h"

#include <QHash>
#include <QString>

class QSocketNotifier;

// Process ends from pidfds (Linux 5.3 and later): one per watched process, all in one epoll set, whose descriptor the
// main loop watches; an ended process's pidfd becomes readable. A pidfd names its process, not its pid, so a pid that
// is taken again meanwhile is never mistaken for it; the start time read after opening it tells whether the pid
// still was the process meant. Main thread; owned by main.cpp.
class PidfdExitWatch : public ProcessExitWatch
{
    Q_OBJECT
public:
    explicit PidfdExitWatch(QString procRoot = QStringLiteral("/proc"), QObject *parent = nullptr);
    ~PidfdExitWatch() override;

    // False where the kernel (or a sandbox) refuses pidfds: ends are then found by listing the table.
    [[nodiscard]] bool isAvailable() const { return m_available; }

    [[nodiscard]] Watch watch(qint64 pid, quint64 startTime) override;
    void forget(qint64 pid) override;
    [[nodiscard]] QList<Process> takeEnded() override;
    [[nodiscard]] int watchedCount() const { return int(m_watched.size()); }

private:
    struct Watched
    {
        int fd = -1;
        quint64 startTime = 0;
    };
    QString m_root;
    int m_epoll = -1;
    bool m_available = false;
    QSocketNotifier *m_notifier = nullptr;
    QHash<qint64, Watched> m_watched;
    QList<Process> m_ended;

    // Moves the watched processes whose pidfd is readable to m_ended; whether there were any.
    bool drain();
    void collect();
};
