#pragma once

#include "linux/desktopentrylookup.h"
#include "linux/x11windowlist.h"
#include "runningapps.h"

#include <QList>

class LinuxAppInstances;
class X11Display;

// Knows the app of a window as the desktops' window trackers do, for the processes that show no app of their own (a
// launch script's or an interpreter's program, a program that several entries run alike): the window's
// _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE and WM_CLASS name an entry (DesktopEntryLookup::bundleIDForWindow),
// and the window's owner becomes an instance of it (LinuxAppInstances::claimForWindow). Main thread; owned by
// LinuxWorkspaceEvents.
class X11WindowApps
{
public:
    X11WindowApps(X11Display &display, LinuxAppInstances &instances);

    // The owners of these windows that have no app get the one their windows name (the first window that names
    // one decides). The instances this made, in the order of the windows.
    QList<RunningApp> claimOwners(const QList<X11WindowList::Client> &windows);
    // What each window says of its app, in the order of `windows`.
    [[nodiscard]] QList<WindowAppHints> hints(const QList<quint32> &windows);

private:
    X11Display &m_display;
    LinuxAppInstances &m_instances;
};
