#pragma once

#include "runningapps.h"
#include "timerservice.h"

#include <map>

class LinuxAppInstances;
class ProcessSignaller;
class WindowIconifier;

// The running app instances of this machine (LinuxAppInstances). Terminate asks the instance to close as a person
// would, where its windows can be reached: each of its top-level windows that takes the request is asked to close
// (the app may ask the user to save, or refuse), and once `closeGrace` has passed an instance that still runs with no
// window left (gone to a tray or the background) gets SIGTERM, while one that still shows a window is left to the
// user. An instance with no window that can be asked, and every instance where windows cannot be reached (a Wayland
// session, no display), gets SIGTERM at once, through the checked signal path. While it is asked to close an
// instance is not hidden, so that a question it asks stays in sight. Hide iconifies the windows of all its
// processes, where there is a window system to ask (none: hide does nothing, and canHide() says so). None of them
// ever reaches the program's own process or identifier. Main thread; owned by main.cpp.
class LinuxRunningApps : public RunningApps
{
public:
    // Long enough for an app to save and end, or to show that it stays; short enough that a quit still quits.
    static constexpr Duration closeGrace = std::chrono::seconds(8);

    // Without `windows` or `timers` terminate always signals.
    LinuxRunningApps(LinuxAppInstances &instances, ProcessSignaller &signaller, WindowIconifier *windows = nullptr,
                     TimerService *timers = nullptr);

    [[nodiscard]] QList<RunningApp> runningApps(const QString &bundleID) const override;
    [[nodiscard]] QList<RunningApp> all() const override;
    void terminate(const RunningApp &app) override;
    void hide(const RunningApp &app) override;
    [[nodiscard]] bool canHide() const override;
    [[nodiscard]] bool hasWindows(const RunningApp &app) const override;
    [[nodiscard]] bool isClosing(const RunningApp &app) const override;
    // Brings forward the topmost window on the current desktop of the app that the desktop entry at `entryPath`
    // opens, over all its instances; false when none runs with a window there.
    bool activateWindowOfEntry(const QString &entryPath);

private:
    LinuxAppInstances &m_instances;
    ProcessSignaller &m_signaller;
    WindowIconifier *m_windows = nullptr;
    TimerService *m_timers = nullptr;
    std::map<QString, TimerHandle> m_closing; // by instance: asked to close, within their grace

    // The instance as it is now, when it still runs and is not the program itself.
    [[nodiscard]] std::optional<RunningApp> current(const RunningApp &app) const;
    [[nodiscard]] QList<qint64> processesOf(const RunningApp &instance) const;
    void closeGraceOver(const RunningApp &asked);
};
