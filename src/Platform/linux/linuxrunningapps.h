#pragma once

#include "linux/askedinstances.h"
#include "runningapps.h"
#include "timerservice.h"

#include <QSet>

#include <functional>
#include <map>

class LinuxAppInstances;
class ProcessSignaller;
class WindowIconifier;

// The running app instances of this machine (LinuxAppInstances). Terminate asks the instance to close as a person
// would, where its windows can be reached: each of its top-level windows that takes the request is asked to close
// (the app may ask the user to save, or refuse). An instance with no window that can be asked, and every instance
// where windows cannot be reached (a Wayland session, no display), gets SIGTERM at once, through the checked signal
// path. None of them ever reaches the program's own process or identifier.
//
// An instance is asked once while it runs: a second request is taken by some apps as "quit without saving", and by
// others as the answer to the question the first one raised. The asked instances are remembered by their main
// process (AskedInstances, in the runtime folder or else the data folder, so that the program started again
// remembers them too); a later terminate sends an asked instance nothing, unless it runs on with no window at all,
// which gets SIGTERM.
//
// While it answers, an instance is not hidden, so that its question stays in sight. Its question is every window the
// window manager takes on for it after the request (a "save?" box, the file chooser that follows it). The answer
// ends when the question has gone (none of those windows left for `questionSettle`) and the instance still runs with
// a window: the user declined; or when `closeGrace` has passed: an instance still running with no window left (gone
// to a tray or the background) gets SIGTERM, one that still shows a window is left as it is. Either way an instance
// that stays is told of (setStayedAfterClose), for the launch guard to hide it where a block holds; without a window
// manager questions are not seen and only the grace ends the answer. Hide iconifies the windows of all its
// processes, where there is a window system to ask (none: hide does nothing, and canHide() says so). Main thread;
// owned by main.cpp.
class LinuxRunningApps : public RunningApps
{
public:
    // Long enough for an app to save and end, or to show that it stays; short enough that a quit still quits.
    static constexpr Duration closeGrace = std::chrono::seconds(8);
    // How long an app that closed its question may take to show the next one (the file chooser after "save") before
    // the question counts as answered.
    static constexpr Duration questionSettle = std::chrono::milliseconds(500);

    using StayedAfterClose = std::function<void(const RunningApp &app, CloseAnswer answer)>;

    // Without `windows` or `timers` terminate always signals. `askedFiles` keep the asked instances across starts of
    // the program, the preferred place first (AskedInstances); none: for this run only. `bootID` is the boot the
    // files' processes belong to.
    LinuxRunningApps(LinuxAppInstances &instances, ProcessSignaller &signaller, WindowIconifier *windows = nullptr,
                     TimerService *timers = nullptr, const QStringList &askedFiles = {}, const QString &bootID = {});
    ~LinuxRunningApps() override;
    LinuxRunningApps(const LinuxRunningApps &) = delete;
    LinuxRunningApps &operator=(const LinuxRunningApps &) = delete;

    void setStayedAfterClose(StayedAfterClose stayed) { m_stayed = std::move(stayed); }

    [[nodiscard]] QList<RunningApp> runningApps(const QString &bundleID) const override;
    [[nodiscard]] QList<RunningApp> all() const override;
    void terminate(const RunningApp &app) override;
    void hide(const RunningApp &app) override;
    [[nodiscard]] bool canHide() const override;
    [[nodiscard]] bool hasWindows(const RunningApp &app) const override;
    [[nodiscard]] bool isClosing(const RunningApp &app) const override;
    [[nodiscard]] bool wasAskedToClose(const RunningApp &app) const override;
    // Brings forward the topmost window on the current desktop of the app that the desktop entry at `entryPath`
    // opens, over all its instances; false when none runs with a window there.
    bool activateWindowOfEntry(const QString &entryPath);

private:
    // An instance asked to close, while it answers.
    struct Closing
    {
        RunningApp app;
        QList<AskedInstances::Process> processes; // its processes when it was asked: it runs while one of them does
        QSet<quint32> before;    // its managed windows when it was asked
        QSet<quint32> questions; // the ones taken on for it since
        TimerHandle grace;
        TimerHandle settle; // runs while none of its questions is left
    };

    LinuxAppInstances &m_instances;
    ProcessSignaller &m_signaller;
    WindowIconifier *m_windows = nullptr;
    TimerService *m_timers = nullptr;
    AskedInstances m_asked;
    StayedAfterClose m_stayed;
    std::map<QString, Closing> m_closing; // by instance

    // The instance as it is now, when it still runs and is not the program itself.
    [[nodiscard]] std::optional<RunningApp> current(const RunningApp &app) const;
    [[nodiscard]] QList<qint64> processesOf(const RunningApp &instance) const;
    [[nodiscard]] bool wasAsked(const RunningApp &instance) const;
    // Remembers the instance as asked; the processes it is remembered by.
    QList<AskedInstances::Process> remember(const RunningApp &instance);
    [[nodiscard]] bool stillRuns(const Closing &closing) const;
    // The instance's answer to its close request while it gives one; none when it is not answering.
    [[nodiscard]] const Closing *closingOf(const RunningApp &instance) const;
    void managedWindowsChanged();
    void questionGone(const QString &instanceID);
    void closeGraceOver(const QString &instanceID);
    void signal(const RunningApp &instance);
};
