#pragma once

#include "timerservice.h"
#include "workspaceevents.h"

#include <QSet>

class LinuxAppInstances;
class ProcessTableWatch;
class X11Display;
class X11WindowApps;
class X11WindowList;

// Launches and ends of app instances from scans of /proc (LinuxAppInstances; a scan reads only the pids handed out
// since the last one, and one that finds the process table's counters unmoved reads one small file and stops there:
// launched when an instance's first process appears, terminated when its last one ends), and activations and new windows from the X server: _NET_ACTIVE_WINDOW and
// _NET_CLIENT_LIST on the root window, each window mapped to an instance through its owner (X11WindowList:
// _NET_WM_PID, the client's process, its WM_CLASS). An activation comes when the active window changes, also from one
// window of an instance to another of the same (an app's own window coming back from its question); a window that
// joins the client list is a new window of its instance. A change of the client list and an active window of a
// process that the last scan did not see make a scan first, so that a launch comes before its window. Without a
// display neither activations nor windows come. The owner of a window whose process shows no app of its own gets the
// app the window names (X11WindowApps), which makes a new instance: its launch comes before its window or activation.
// Main thread; owned by main.cpp.
//
// Without a table watch it scans every 50 ms. With one (ProcessTableWatch, which looks at the counters on its own
// thread: every 50 ms while they move, every 250 ms once they have stood still for 2 s) it scans when they move,
// 50 ms after a scan that left a young process that may still run another program (or a pid to look at again), and
// lists the table every 5 s in any case: an idle machine wakes the main thread only for that. A busy table (one that
// moves at every look) wakes this thread at each look anyway: then the watch is paused and this thread scans every
// 50 ms itself, until the table has stood still for 2 s. The instances' exit watch, when they have one, scans as soon
// as a watched process ends. A new window scans at once whatever the pace.
class LinuxWorkspaceEvents : public WorkspaceEvents
{
    Q_OBJECT
public:
    static constexpr Duration scanInterval = std::chrono::milliseconds(50);
    static constexpr Duration listingInterval = std::chrono::seconds(5);
    // The table watch's pace.
    static constexpr Duration stillLookInterval = std::chrono::milliseconds(250);
    static constexpr Duration stillAfter = std::chrono::seconds(2);

    // `tableWatch` is started here and must outlive this object; one that cannot start leaves the 50 ms timer.
    LinuxWorkspaceEvents(LinuxAppInstances &instances, TimerService &timers, X11Display *display = nullptr,
                         ProcessTableWatch *tableWatch = nullptr, QObject *parent = nullptr);
    ~LinuxWorkspaceEvents() override;

    // One scan now, with its events (the timer's work).
    void scan();
    // A window of this process that was put away is on screen again (the window list that hid it saw it come back):
    // a window of its instance appeared.
    void windowShownAgain(qint64 ownerPid);
    // An instance asked to close stayed (LinuxRunningApps tells): passed on as didStayAfterClose.
    void stayedAfterClose(const RunningApp &app, CloseAnswer answer);
    // The owners of the windows there now that have no app get the one their windows name, without events: they ran
    // before. For when the entries have come or changed.
    void claimWindowOwners();

private:
    LinuxAppInstances &m_instances;
    TimerService &m_timers;
    ProcessTableWatch *m_tableWatch = nullptr;
    X11Display *m_display = nullptr;
    X11WindowList *m_windows = nullptr;
    X11WindowApps *m_windowApps = nullptr;
    quint32 m_activeWindowAtom = 0;
    quint32 m_clientListAtom = 0;
    QSet<quint32> m_knownWindows;
    QString m_activeInstanceID;
    quint32 m_activeWindow = 0;
    TimerHandle m_timer;        // without a table watch: the 50 ms scan; with one: the 5 s listing
    TimerHandle m_recheckTimer; // with a table watch: the scan 50 ms after one that left something to look at again
    TimerHandle m_busyTimer;    // while the table is busy: the scan every 50 ms in the paused watch's place
    int m_stillScans = 0;       // busy scans in a row that found the table still

    void scanTable(bool forceListing);
    void scanWhileBusy();
    void takeOverLooks();
    void activeWindowChanged();
    void clientListChanged();
    void scanUnlessKnown(qint64 pid);
};
