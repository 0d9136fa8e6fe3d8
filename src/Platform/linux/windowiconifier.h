#pragma once

#include <QList>

#include <functional>

// The windows of given processes, for the running-app seam: put them away (iconify), ask them to close, tell whether
// there are any and which, bring the topmost forward. Main thread.
class WindowIconifier
{
public:
    virtual ~WindowIconifier() = default;
    // Whether other programs' windows can be reached here at all (not, say, in a Wayland session).
    [[nodiscard]] virtual bool canIconify() const = 0;
    // Fire-and-forget.
    virtual void iconifyWindowsOf(const QList<qint64> &pids) = 0;
    [[nodiscard]] virtual bool hasWindowsOf(const QList<qint64> &pids) const = 0;
    // Activates the processes' topmost window on the current desktop (iconified ones too); false when they have none
    // there.
    virtual bool activateTopWindowOf(const QList<qint64> &pids) = 0;
    // Asks each top-level window of the processes that can be asked to close, as the window manager's close button
    // does; the app may ask the user to save, or refuse. Fire-and-forget; returns how many windows were asked (0: the
    // processes have none that can be asked, or the windows cannot be reached).
    virtual int askToClose(const QList<qint64> &pids) = 0;
    // Whether the processes still have a top-level window, shown or iconified, that a person can come back to.
    [[nodiscard]] virtual bool hasTopLevelWindowsOf(const QList<qint64> &pids) const = 0;
    // The processes' windows that a window manager manages now, shown or iconified, in its order; none where no
    // window manager runs (windows then come and go unseen).
    [[nodiscard]] virtual QList<quint32> managedWindowsOf(const QList<qint64> &pids) const = 0;
    // Called after every change of the managed windows (one mapped, one gone); empty: no longer.
    virtual void setManagedWindowsChanged(std::function<void()> changed) = 0;
};
