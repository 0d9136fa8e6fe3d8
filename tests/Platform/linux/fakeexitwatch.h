#pragma once

#include "linux/processexitwatch.h"

#include <QHash>
#include <QSet>

// Process ends on the test's command: end() reports a watched process as ended, as a pidfd would; a pid in
// `endedAlready` has ended by the time it is watched.
class FakeExitWatch : public ProcessExitWatch
{
public:
    QHash<qint64, quint64> watched;
    QSet<qint64> endedAlready;

    Watch watch(qint64 pid, quint64 startTime) override
    {
        if (endedAlready.contains(pid))
            return Watch::ended;
        watched.insert(pid, startTime);
        return Watch::watching;
    }
    void forget(qint64 pid) override { watched.remove(pid); }
    QList<Process> takeEnded() override { return std::exchange(m_ended, {}); }

    void end(qint64 pid)
    {
        if (!watched.contains(pid))
            return;
        m_ended.append({pid, watched.take(pid)});
        Q_EMIT ended();
    }

private:
    QList<Process> m_ended;
};
