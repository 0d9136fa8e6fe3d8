#pragma once

#include "runningapps.h"

#include <QObject>

// An application instance started, came to the front (any of its windows becoming the active one), showed a new
// window, stayed after a close request, or ended. Delivered on the main thread.
class WorkspaceEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void didLaunch(const RunningApp &app);
    void didActivate(const RunningApp &app);
    void didTerminate(const RunningApp &app);
    // A window of the instance appeared: one more managed window on the desktop, or one that was put away and is on
    // screen again; not sent for the windows that were there when the events began.
    void didOpenWindow(const RunningApp &app);
    // The instance was asked to close and still runs, with a window, but no longer answers the request (see
    // CloseAnswer); until now hiding it was left alone.
    void didStayAfterClose(const RunningApp &app, CloseAnswer answer);
};
