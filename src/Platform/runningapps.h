#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One running instance of an application, as the workspace sees it.
struct RunningApp
{
    qint64 pid = 0;          // the instance's main process
    QString bundleID;        // the app's identifier (its desktop-file id); empty when it maps to no app
    QString localizedName;   // may be empty
    QString executablePath;  // may be empty
    QString instanceID;      // what tells two instances of one app apart for the life of the instance

    friend bool operator==(const RunningApp &, const RunningApp &) = default;
};
Q_DECLARE_METATYPE(RunningApp)

// How an instance that was asked to close and still runs stopped answering the request.
enum class CloseAnswer {
    declined,  // the question it asked went while it kept its windows: the user chose to stay
    unanswered // its grace ended with a window still shown (its question, or a refusal without one)
};
Q_DECLARE_METATYPE(CloseAnswer)

// The running applications: instances, not processes. Terminate is a polite request (the app may ask to save, or
// refuse), made at most once to an instance while it runs: a later terminate of an instance that was asked asks
// nothing again (a second request may be taken as "quit without saving") and only ends one that runs on without any
// window. Hide puts its windows away. Both are fire-and-forget. While an instance answers a request, hide leaves it
// alone; when it stops answering and still runs, the workspace tells (WorkspaceEvents::didStayAfterClose), so that
// whoever wanted it out of the way can hide it then. Main thread.
class RunningApps
{
public:
    virtual ~RunningApps() = default;

    // The running instances of one app, in the workspace's order.
    [[nodiscard]] virtual QList<RunningApp> runningApps(const QString &bundleID) const = 0;
    [[nodiscard]] virtual QList<RunningApp> all() const = 0;
    virtual void terminate(const RunningApp &app) = 0;
    virtual void hide(const RunningApp &app) = 0;
    // Whether hide() can put apps' windows away here at all (not where the window system keeps them from us).
    [[nodiscard]] virtual bool canHide() const { return true; }
    // Whether the instance has a window that hide() reaches.
    [[nodiscard]] virtual bool hasWindows(const RunningApp &app) const
    {
        Q_UNUSED(app);
        return true;
    }
    // Whether the instance was asked to terminate and may still be answering (asking the user to save): hide() leaves
    // it alone meanwhile, and so should whatever would put its windows away.
    [[nodiscard]] virtual bool isClosing(const RunningApp &app) const
    {
        Q_UNUSED(app);
        return false;
    }
    // Whether the instance was asked to terminate at some time while it runs (answering now, or stayed since): no
    // request reaches it again, so a warning to save before a quit has nothing to tell it.
    [[nodiscard]] virtual bool wasAskedToClose(const RunningApp &app) const
    {
        Q_UNUSED(app);
        return false;
    }
    // The running instances of one app that a quit would still ask to close: the ones never asked. A warning before
    // a quit speaks for these alone.
    [[nodiscard]] QList<RunningApp> runningUnasked(const QString &bundleID) const
    {
        QList<RunningApp> out = runningApps(bundleID);
        out.removeIf([this](const RunningApp &app) { return wasAskedToClose(app); });
        return out;
    }
};
