#include "linux/linuxworkspaceevents.h"

#include "linux/linuxappinstances.h"
#include "linux/processtablewatch.h"
#include "linux/x11display.h"
#include "linux/x11windowapps.h"
#include "linux/x11windowlist.h"

LinuxWorkspaceEvents::LinuxWorkspaceEvents(LinuxAppInstances &instances, TimerService &timers, X11Display *display,
                                           ProcessTableWatch *tableWatch, QObject *parent)
    : WorkspaceEvents(parent)
    , m_instances(instances)
    , m_timers(timers)
    , m_tableWatch(tableWatch)
    , m_display(display)
{
    // A watch that cannot start leaves the scans to the 50 ms timer.
    if (m_tableWatch && !m_tableWatch->start())
        m_tableWatch = nullptr;
    if (ProcessExitWatch *exits = m_instances.exitWatch())
        connect(exits, &ProcessExitWatch::ended, this, &LinuxWorkspaceEvents::scan);
    if (m_tableWatch) {
        connect(m_tableWatch, &ProcessTableWatch::moved, this, &LinuxWorkspaceEvents::scan);
        connect(m_tableWatch, &ProcessTableWatch::busy, this, &LinuxWorkspaceEvents::takeOverLooks);
        m_timer = timers.startRepeating(listingInterval, [this] { scanTable(true); });
        // What started or ended between the instances' first look and the watch's is for one scan once the event
        // loop runs (its events then find their handlers), as the timer's first tick was.
        QMetaObject::invokeMethod(this, &LinuxWorkspaceEvents::scan, Qt::QueuedConnection);
    } else {
        m_timer = timers.startRepeating(scanInterval, [this] { scan(); });
    }
    if (m_display && m_display->isConnected()) {
        m_windows = new X11WindowList(m_display, X11WindowList::Options{
            true,
            [this](const QString &instanceName, const QString &className) {
                return m_instances.processForWindowClass(instanceName, className);
            },
            m_instances.procRoot()});
        m_windowApps = new X11WindowApps(*m_display, m_instances);
        m_activeWindowAtom = m_display->atom("_NET_ACTIVE_WINDOW");
        m_clientListAtom = m_display->atom("_NET_CLIENT_LIST");
        connect(m_display, &X11Display::rootPropertyChanged, this, [this](quint32 atom) {
            if (atom == m_activeWindowAtom)
                activeWindowChanged();
            else if (atom == m_clientListAtom)
                clientListChanged();
        });
        m_display->watchRootProperties();
        for (const auto &c : m_windows->clients())
            m_knownWindows.insert(c.window);
    }
}

LinuxWorkspaceEvents::~LinuxWorkspaceEvents()
{
    delete m_windowApps;
    delete m_windows;
}

void LinuxWorkspaceEvents::claimWindowOwners()
{
    if (m_windowApps)
        (void)m_windowApps->claimOwners(m_windows->clients());
}

void LinuxWorkspaceEvents::scan()
{
    scanTable(false);
}

void LinuxWorkspaceEvents::scanTable(bool forceListing)
{
    const auto changes =
        m_instances.refresh(forceListing ? LinuxAppInstances::Listing::always : LinuxAppInstances::Listing::whenMoved);
    // Set before the events go out, so that a handler that scans again finds it right. An exec moves no counter,
    // so a process that may still exec is looked at again at the short pace whatever the counters do.
    if (m_tableWatch && !m_busyTimer.isActive()) {
        if (m_instances.hasUnsettledProcesses())
            m_recheckTimer = m_timers.startAfter(scanInterval, [this] { scan(); });
        else
            m_recheckTimer.cancel();
    }
    for (const auto &app : changes.terminated) {
        if (app.instanceID == m_activeInstanceID) {
            m_activeInstanceID.clear();
            m_activeWindow = 0;
        }
        Q_EMIT didTerminate(app);
    }
    for (const auto &app : changes.launched)
        Q_EMIT didLaunch(app);
}

void LinuxWorkspaceEvents::takeOverLooks()
{
    if (!m_tableWatch || m_busyTimer.isActive())
        return;
    m_tableWatch->pause();
    m_recheckTimer.cancel();
    m_stillScans = 0;
    m_busyTimer = m_timers.startRepeating(scanInterval, [this] { scanWhileBusy(); });
}

void LinuxWorkspaceEvents::scanWhileBusy()
{
    scanTable(false);
    if (m_instances.tableMoved() || m_instances.hasUnsettledProcesses()) {
        m_stillScans = 0;
        return;
    }
    if (++m_stillScans < int(stillAfter / scanInterval))
        return;
    // Still for a while: the watch looks again, from the counters as the last scan saw them.
    m_busyTimer.cancel();
    m_tableWatch->resume(m_instances.lastMarks());
}

void LinuxWorkspaceEvents::activeWindowChanged()
{
    const auto window = m_windows->activeWindow();
    if (!window) {
        m_activeInstanceID.clear();
        m_activeWindow = 0;
        return;
    }
    scanUnlessKnown(window->ownerPID);
    for (const auto &made : m_windowApps->claimOwners({{quint32(window->windowID), window->ownerPID}}))
        Q_EMIT didLaunch(made);
    const auto app = m_instances.instanceOfProcess(window->ownerPID);
    if (!app) {
        m_activeInstanceID.clear();
        m_activeWindow = 0;
        return;
    }
    // The root's property is rewritten for other reasons too (a window manager that sets it again at each focus
    // change): only a change of window is an activation.
    if (app->instanceID == m_activeInstanceID && quint32(window->windowID) == m_activeWindow)
        return;
    m_activeInstanceID = app->instanceID;
    m_activeWindow = quint32(window->windowID);
    Q_EMIT didActivate(*app);
}

void LinuxWorkspaceEvents::scanUnlessKnown(qint64 pid)
{
    // A window of a process too young for the last scan: scan first, so that its launch comes before its window.
    if (!m_instances.knowsProcess(pid))
        scan();
}

void LinuxWorkspaceEvents::windowShownAgain(qint64 ownerPid)
{
    scanUnlessKnown(ownerPid);
    if (const auto app = m_instances.instanceOfProcess(ownerPid))
        Q_EMIT didOpenWindow(*app);
}

void LinuxWorkspaceEvents::stayedAfterClose(const RunningApp &app, CloseAnswer answer)
{
    Q_EMIT didStayAfterClose(app, answer);
}

void LinuxWorkspaceEvents::clientListChanged()
{
    // A new window most often comes with a new process: scanning first lets its launch come before its window and
    // lets the class of a window without a process name an instance.
    scan();
    QSet<quint32> listed;
    QList<X11WindowList::Client> fresh;
    for (const auto &c : m_windows->clients()) {
        listed.insert(c.window);
        if (!m_knownWindows.contains(c.window))
            fresh.append(c);
    }
    m_knownWindows = listed;
    for (const auto &made : m_windowApps->claimOwners(fresh))
        Q_EMIT didLaunch(made);
    QSet<QString> announced;
    for (const auto &c : std::as_const(fresh)) {
        const auto app = m_instances.instanceOfProcess(c.pid);
        if (!app || announced.contains(app->instanceID))
            continue;
        announced.insert(app->instanceID);
        Q_EMIT didOpenWindow(*app);
    }
}
