/*
 * Keeps the fake's list of running instances and a request log. launch() and quit() change the
 * list and emit workspace events, while terminate() and hide() log a request and, depending on the
 * test's settings, may end or mark the instance.
 */
#include "fake/fakerunningapps.h"

RunningApp FakeRunningApps::launch(const QString &bundleID, const QString &localizedName, qint64 pid,
                                   const QString &executablePath)
{
    RunningApp app;
    // A pid of zero or less takes the next value from a counter, so launches without a pid still
    // get distinct pids; the instance id is the pid as text.
    app.pid = pid > 0 ? pid : m_nextPid++;
    app.bundleID = bundleID;
    app.localizedName = localizedName;
    app.executablePath = executablePath;
    app.instanceID = QString::number(app.pid);
    m_apps.append(app);
    Q_EMIT didLaunch(app);
    return app;
}

void FakeRunningApps::quit(const RunningApp &app)
{
    // Emits didTerminate only when the instance was in the list, so a second quit sends nothing;
    // its closing and asked marks go with it.
    if (m_apps.removeAll(app) > 0) {
        m_closing.removeAll(app.pid);
        m_asked.removeAll(app.pid);
        Q_EMIT didTerminate(app);
    }
}

QList<RunningApp> FakeRunningApps::runningApps(const QString &bundleID) const
{
    QList<RunningApp> out;
    for (const auto &a : m_apps) {
        if (a.bundleID == bundleID)
            out.append(a);
    }
    return out;
}

void FakeRunningApps::terminate(const RunningApp &app)
{
    m_requests.append(u"terminate %1 %2"_qs.arg(app.bundleID).arg(app.pid));
    if (m_terminateEnds) {
        quit(app);
    } else if (m_terminateAsks && hasWindows(app) && !m_asked.contains(app.pid)) {
        m_asked.append(app.pid);
        m_closing.append(app.pid);
    }
}

void FakeRunningApps::hide(const RunningApp &app)
{
    if (isClosing(app))
        return; // as the seam promises: an instance answering a quit is left alone
    m_requests.append(u"hide %1 %2"_qs.arg(app.bundleID).arg(app.pid));
}
