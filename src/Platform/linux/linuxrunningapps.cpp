#include "linux/linuxrunningapps.h"

#include "appidentity.h"
#include "linux/linuxappinstances.h"
#include "linux/processsignaller.h"
#include "linux/windowiconifier.h"

#include <csignal>

LinuxRunningApps::LinuxRunningApps(LinuxAppInstances &instances, ProcessSignaller &signaller,
                                   WindowIconifier *windows, TimerService *timers)
    : m_instances(instances)
    , m_signaller(signaller)
    , m_windows(windows)
    , m_timers(timers)
{
}

QList<RunningApp> LinuxRunningApps::runningApps(const QString &bundleID) const
{
    QList<RunningApp> out;
    if (bundleID.isEmpty() || bundleID == AppIdentity::bundleIDView)
        return out;
    // The instances of every entry of its family: one app under several ids.
    const QStringList family = m_instances.family(bundleID);
    for (const auto &app : m_instances.instances()) {
        if (family.contains(app.bundleID))
            out.append(app);
    }
    return out;
}

QList<RunningApp> LinuxRunningApps::all() const
{
    return m_instances.instances();
}

std::optional<RunningApp> LinuxRunningApps::current(const RunningApp &app) const
{
    if (app.bundleID == AppIdentity::bundleIDView)
        return std::nullopt;
    auto now = app.instanceID.isEmpty() ? m_instances.instanceOfProcess(app.pid) : m_instances.instance(app.instanceID);
    if (!now || now->bundleID != app.bundleID || now->bundleID == AppIdentity::bundleIDView)
        return std::nullopt;
    return now;
}

QList<qint64> LinuxRunningApps::processesOf(const RunningApp &instance) const
{
    QList<qint64> pids = m_instances.processesOf(instance.instanceID);
    pids.removeAll(AppIdentity::processID());
    return pids;
}

void LinuxRunningApps::terminate(const RunningApp &app)
{
    const auto now = current(app);
    if (!now || now->pid == AppIdentity::processID())
        return;
    if (m_closing.contains(now->instanceID))
        return; // asked already: its grace decides, and a second request could stack a second question
    if (m_windows && m_timers && m_windows->canIconify()) {
        const QList<qint64> pids = processesOf(*now);
        if (!pids.isEmpty() && m_windows->askToClose(pids) > 0) {
            m_closing[now->instanceID] = m_timers->startAfter(closeGrace, [this, asked = *now] {
                closeGraceOver(asked);
            });
            return;
        }
    }
    m_signaller.sendSignal(now->pid, now->executablePath, SIGTERM);
}

void LinuxRunningApps::closeGraceOver(const RunningApp &asked)
{
    const RunningApp app = asked; // the timer that holds `asked` goes now
    m_closing.erase(app.instanceID);
    const auto now = current(app);
    if (!now || now->pid == AppIdentity::processID())
        return; // it ended, as asked
    if (m_windows && m_windows->hasTopLevelWindowsOf(processesOf(*now)))
        return; // it stays with a window, perhaps asking the user: theirs to answer
    m_signaller.sendSignal(now->pid, now->executablePath, SIGTERM);
}

bool LinuxRunningApps::isClosing(const RunningApp &app) const
{
    const auto now = current(app);
    return now && m_closing.contains(now->instanceID);
}

void LinuxRunningApps::hide(const RunningApp &app)
{
    const auto now = current(app);
    if (!now || !m_windows || m_closing.contains(now->instanceID))
        return;
    const QList<qint64> pids = processesOf(*now);
    if (!pids.isEmpty())
        m_windows->iconifyWindowsOf(pids);
}

bool LinuxRunningApps::canHide() const
{
    return m_windows && m_windows->canIconify();
}

bool LinuxRunningApps::hasWindows(const RunningApp &app) const
{
    const auto now = current(app);
    if (!now || !m_windows)
        return false;
    return m_windows->hasWindowsOf(m_instances.processesOf(now->instanceID));
}

bool LinuxRunningApps::activateWindowOfEntry(const QString &entryPath)
{
    const auto bundleID = m_instances.bundleIDForDesktopFile(entryPath);
    if (!bundleID || !m_windows)
        return false;
    QList<qint64> pids;
    for (const auto &app : runningApps(*bundleID))
        pids.append(m_instances.processesOf(app.instanceID));
    pids.removeAll(AppIdentity::processID());
    return !pids.isEmpty() && m_windows->activateTopWindowOf(pids);
}
