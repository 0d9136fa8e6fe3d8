/*
 * Answers which apps run from LinuxAppInstances and ends apps by asking them first. terminate()
 * maps a RunningApp to its current instance and asks its windows to close through WindowIconifier.
 * It remembers the instance's processes by pid and start time, and keeps a Closing with the
 * windows it had before and a grace timer. managedWindowsChanged takes any new window of a closing
 * instance as a question; once the questions are gone for questionSettle, questionGone reports the
 * app declined. closeGraceOver sends SIGTERM to an instance left without top-level windows, or
 * reports it unanswered. The program's own process is left out of every pid list and never
 * signalled.
 */
#include "linux/linuxrunningapps.h"

#include "appidentity.h"
#include "linux/linuxappinstances.h"
#include "linux/processsignaller.h"
#include "linux/windowiconifier.h"

#include <algorithm>
#include <csignal>

LinuxRunningApps::LinuxRunningApps(LinuxAppInstances &instances, ProcessSignaller &signaller,
                                   WindowIconifier *windows, TimerService *timers, const QStringList &askedFiles,
                                   const QString &bootID)
    : m_instances(instances)
    , m_signaller(signaller)
    , m_windows(windows)
    , m_timers(timers)
    , m_asked(askedFiles, bootID, [&instances](qint64 pid) { return instances.startTimeOf(pid); })
{
    if (m_windows)
        m_windows->setManagedWindowsChanged([this] { managedWindowsChanged(); });
}

LinuxRunningApps::~LinuxRunningApps()
{
    // Cleared so the iconifier never calls back into a destroyed object.
    if (m_windows)
        m_windows->setManagedWindowsChanged({});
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
    // An app with no instanceID is found by its pid. The instance found must still carry the same
    // bundle id, so a pid that another app's process reuses gives none.
    auto now = app.instanceID.isEmpty() ? m_instances.instanceOfProcess(app.pid) : m_instances.instance(app.instanceID);
    if (!now || now->bundleID != app.bundleID || now->bundleID == AppIdentity::bundleIDView)
        return std::nullopt;
    return now;
}

QList<qint64> LinuxRunningApps::processesOf(const RunningApp &instance) const
{
    QList<qint64> pids = m_instances.processesOf(instance.instanceID);
    // Without the program's own pid, it never asks, hides or activates its own windows.
    pids.removeAll(AppIdentity::processID());
    return pids;
}

bool LinuxRunningApps::wasAsked(const RunningApp &instance) const
{
    if (closingOf(instance))
        return true;
    // Remembered by the processes it had when asked, of which the first may have ended since.
    for (const qint64 pid : m_instances.processesOf(instance.instanceID)) {
        const auto start = m_instances.startTimeOf(pid);
        if (start && m_asked.contains({pid, *start}))
            return true;
    }
    return false;
}

bool LinuxRunningApps::stillRuns(const Closing &closing) const
{
    return std::any_of(closing.processes.cbegin(), closing.processes.cend(), [this](const AskedInstances::Process &p) {
        // A Closing lasts while any remembered process still has its old start time; a process the
        // scans no longer know gives an empty start and never compares equal.
        return m_instances.startTimeOf(p.pid) == std::optional<quint64>(p.startTime);
    });
}

const LinuxRunningApps::Closing *LinuxRunningApps::closingOf(const RunningApp &instance) const
{
    const auto it = m_closing.find(instance.instanceID);
    // A Closing whose processes all ended counts as absent though it stays in the map; terminate
    // erases it.
    return it != m_closing.end() && stillRuns(it->second) ? &it->second : nullptr;
}

QList<AskedInstances::Process> LinuxRunningApps::remember(const RunningApp &instance)
{
    // Its main process names it; its other processes too, so that it stays known when the first of them ends first.
    QList<AskedInstances::Process> processes;
    for (const qint64 pid : m_instances.processesOf(instance.instanceID)) {
        if (const auto start = m_instances.startTimeOf(pid))
            processes.append({pid, *start});
    }
    m_asked.add(processes);
    return processes;
}

void LinuxRunningApps::signal(const RunningApp &instance)
{
    m_signaller.sendSignal(instance.pid, instance.executablePath, SIGTERM);
}

void LinuxRunningApps::terminate(const RunningApp &app)
{
    const auto now = current(app);
    if (!now || now->pid == AppIdentity::processID())
        return;
    m_asked.prune();
    if (closingOf(*now))
        return; // answering: its grace or its question decides
    // This erases only a stale Closing, since a live one returned just above.
    m_closing.erase(now->instanceID); // one that ended, whose name another run of the app has now
    if (wasAsked(*now)) {
        // It stayed when it was asked. Asking again could cost the work the first request asked about; only one
        // that runs on without a window is ended, as a windowless app is.
        if (!m_windows || !m_windows->hasTopLevelWindowsOf(processesOf(*now)))
            signal(*now);
        return;
    }
    // Without windows that can be iconified, or without timers, there is no asking: the app falls
    // through to SIGTERM.
    if (m_windows && m_timers && m_windows->canIconify()) {
        const QList<qint64> pids = processesOf(*now);
        // Taken before the ask, so any window appearing after it counts as a question.
        const QList<quint32> before = pids.isEmpty() ? QList<quint32>() : m_windows->managedWindowsOf(pids);
        // When no window took the request, the app is signalled instead.
        if (!pids.isEmpty() && m_windows->askToClose(pids) > 0) {
            Closing &closing = m_closing[now->instanceID];
            closing.app = *now;
            closing.processes = remember(*now);
            closing.before = QSet<quint32>(before.cbegin(), before.cend());
            // The timer captures the id, not an iterator; closeGraceOver looks the entry up again
            // and does nothing if it is gone.
            closing.grace = m_timers->startAfter(closeGrace, [this, id = now->instanceID] { closeGraceOver(id); });
            return;
        }
    }
    signal(*now);
}

void LinuxRunningApps::managedWindowsChanged()
{
    if (m_closing.empty() || !m_timers)
        return;
    for (auto &[id, closing] : m_closing) {
        const auto now = current(closing.app);
        if (!now || !stillRuns(closing))
            continue; // ended: its grace finds it gone
        const QList<quint32> managed = m_windows->managedWindowsOf(processesOf(*now));
        bool questionShown = false;
        // A window that was not there before the ask is a question, say a save dialog, and stays
        // one; any question still on screen cancels the settle timer, and one is started only when
        // questions were seen and none shows.
        for (const quint32 w : managed) {
            if (!closing.before.contains(w))
                closing.questions.insert(w);
            questionShown = questionShown || closing.questions.contains(w);
        }
        if (questionShown)
            closing.settle.cancel();
        else if (!closing.questions.isEmpty() && !closing.settle.isActive())
            closing.settle = m_timers->startAfter(questionSettle, [this, id = id] { questionGone(id); });
    }
}

void LinuxRunningApps::questionGone(const QString &instanceID)
{
    const auto it = m_closing.find(instanceID);
    if (it == m_closing.end())
        return;
    const auto now = current(it->second.app);
    if (!now || !stillRuns(it->second))
        return; // it ended, as asked
    const QList<qint64> pids = processesOf(*now);
    for (const quint32 w : m_windows->managedWindowsOf(pids)) {
        // A new window showing now means it is asking again; the Closing stays.
        if (!it->second.before.contains(w))
            return; // a question again
    }
    if (!m_windows->hasTopLevelWindowsOf(pids))
        return; // no window left: it may be on its way out, or to a tray; the grace decides
    // The erase destroys the settle timer that runs this, so nothing of the Closing is used after
    // it; `now` is a copy.
    m_closing.erase(it); // with the timer that runs this
    if (m_stayed)
        m_stayed(*now, CloseAnswer::declined);
}

void LinuxRunningApps::closeGraceOver(const QString &instanceID)
{
    const auto it = m_closing.find(instanceID);
    if (it == m_closing.end())
        return;
    const RunningApp asked = it->second.app;
    // Read before the erase destroys the Closing.
    const bool ran = stillRuns(it->second);
    m_closing.erase(it); // with the timer that runs this
    const auto now = current(asked);
    if (!now || !ran || now->pid == AppIdentity::processID())
        return; // it ended, as asked
    // An app with no top-level window left is ended, as a windowless one is; one that kept its
    // windows is reported unanswered.
    if (!m_windows || !m_windows->hasTopLevelWindowsOf(processesOf(*now))) {
        signal(*now);
        return;
    }
    if (m_stayed)
        m_stayed(*now, CloseAnswer::unanswered);
}

bool LinuxRunningApps::isClosing(const RunningApp &app) const
{
    const auto now = current(app);
    return now && closingOf(*now);
}

bool LinuxRunningApps::wasAskedToClose(const RunningApp &app) const
{
    const auto now = current(app);
    return now && wasAsked(*now);
}

void LinuxRunningApps::hide(const RunningApp &app)
{
    const auto now = current(app);
    // An app being asked to close is not hidden.
    if (!now || !m_windows || closingOf(*now))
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
    // Unlike processesOf, this counts all of the instance's processes, the program's own included.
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
    // The program's own entry thus gives an empty list and false.
    return !pids.isEmpty() && m_windows->activateTopWindowOf(pids);
}
