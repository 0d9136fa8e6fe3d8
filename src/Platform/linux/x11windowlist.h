#pragma once

#include "windowlist.h"
#include "linux/windowiconifier.h"

#include <QByteArray>
#include <QHash>
#include <QObject>

#include <functional>
#include <optional>

class X11Display;

// The managed windows of an EWMH window manager: _NET_CLIENT_LIST, each window's owner, its size in points (pixels
// divided by the scale that Xft.dpi gives), and on screen while viewable and not _NET_WM_STATE_HIDDEN. The owner is
// the process of the client that made the window, where the server tells it (X Resource extension): a sandboxed app
// puts the pid it has in its sandbox (most often 2) into _NET_WM_PID. Where the server does not tell, _NET_WM_PID
// counts when it is a process of this user (ProcFs::isOwnProcess in `procRoot`) that did not start after the window
// was first seen here (a window there at the first look may be older than the program, and skips that test); failing
// that, the process that the class owner gives for its WM_CLASS. A window whose WM_CLIENT_MACHINE names another host
// (neither the machine's name when the list was made nor its name now) keeps the client the server names only where
// its _NET_WM_PID is that very process: a local app started before a change of the host name, or run in a container
// that shares this machine's processes under a host name of its own. Otherwise it has no owner here: a forwarded
// window (its pid is one of the other host's; the server names what carries it, ssh) or a client over TCP. What the
// client set on a window the server names it for is read once and kept with that answer (X11Display::keptProperties);
// the other windows' are read at each look. A window without an owner is left out.
// Iconifying asks the window manager through WM_CHANGE_STATE (ICCCM), activating through _NET_ACTIVE_WINDOW as a pager
// does (source 2) with the time of the user's last input in the program's active window. An iconified window is
// watched (WM_STATE, _NET_WM_STATE) until it is seen on screen again, however that came (a taskbar, a pager, a plain
// map): the shown-again callback then names its owner.
// Closing asks each top-level window that takes WM_DELETE_WINDOW, as a close button does: where an EWMH window
// manager that offers it runs, through _NET_CLOSE_WINDOW (source 2, with the time of the user's last input in the
// program's own windows); else with WM_DELETE_WINDOW straight to the client, top-level windows then being the
// mapped children of the root that are not override-redirect. The program's own windows are never iconified or
// asked to close. Without a display the list is empty and nothing is sent. Main thread; owned by main.cpp (and by
// the workspace events, for activations).
class X11WindowList : public WindowList, public WindowIconifier
{
public:
    using ClassOwner = std::function<std::optional<qint64>(const QString &instanceName, const QString &className)>;
    using ShownAgain = std::function<void(qint64 ownerPid)>;
    using HostName = std::function<QString()>;
    struct Options
    {
        bool canIconify = true; // false where the display sees only some of the windows (a Wayland session)
        ClassOwner classOwner;
        // The /proc tree that a _NET_WM_PID the server does not confirm is checked in; empty: it is taken as it is.
        QString procRoot{};
        // The machine's name now; asked when the list is made, and again at a look that meets a window naming
        // another host. None: the kernel's (uname).
        HostName hostName{};
    };
    struct Client
    {
        quint32 window = 0;
        qint64 pid = 0;

        friend bool operator==(const Client &, const Client &) = default;
    };

    explicit X11WindowList(X11Display *display);
    X11WindowList(X11Display *display, Options options);
    ~X11WindowList() override;
    X11WindowList(const X11WindowList &) = delete;
    X11WindowList &operator=(const X11WindowList &) = delete;

    // Called when a window that iconifyWindowsOf() put away is seen on screen again.
    void setShownAgain(ShownAgain shownAgain) { m_shownAgain = std::move(shownAgain); }

    [[nodiscard]] QList<WindowInfo> allWindows() const override;
    [[nodiscard]] bool canIconify() const override;
    void iconifyWindowsOf(const QList<qint64> &pids) override;
    [[nodiscard]] bool hasWindowsOf(const QList<qint64> &pids) const override;
    bool activateTopWindowOf(const QList<qint64> &pids) override;
    int askToClose(const QList<qint64> &pids) override;
    [[nodiscard]] bool hasTopLevelWindowsOf(const QList<qint64> &pids) const override;
    [[nodiscard]] QList<quint32> managedWindowsOf(const QList<qint64> &pids) const override;
    void setManagedWindowsChanged(std::function<void()> changed) override { m_managedChanged = std::move(changed); }
    // The window that _NET_ACTIVE_WINDOW names, and its owner; none without either.
    [[nodiscard]] std::optional<WindowInfo> activeWindow() const;
    // The managed windows that have an owner, in _NET_CLIENT_LIST order.
    [[nodiscard]] QList<Client> clients() const;

    // Pixels per point from the X resources' "Xft.dpi" (96 dots per point); 1 when absent or unreadable.
    [[nodiscard]] static double scaleFromResources(const QByteArray &resources);
    // Whether a WM_CLIENT_MACHINE names a host other than `hostName`, letter case aside: "localhost" is this one, and
    // a name with a domain is this one's when its first label is and the other has no domain. An empty one names none.
    [[nodiscard]] static bool isAnotherHost(const QByteArray &clientMachine, const QString &hostName);

private:
    X11Display *m_display = nullptr;
    Options m_options;
    ShownAgain m_shownAgain;
    std::function<void()> m_managedChanged;
    // The windows put away and watched, each with whether it was seen hidden since (until then its state is the one
    // from before the request).
    QHash<quint32, bool> m_putAway;
    QList<QMetaObject::Connection> m_connections;
    // When a window whose _NET_WM_PID had to be checked was first seen with that pid, in clock ticks after boot;
    // none for a window there at the first look.
    struct FirstSeen
    {
        qint64 pid = 0;
        std::optional<quint64> ticks;
    };
    mutable QHash<quint32, FirstSeen> m_firstSeen;
    mutable bool m_lookedBefore = false;
    QString m_hostNameAtStart;

    [[nodiscard]] QList<qint64> ownersOf(const QList<quint32> &windows) const;
    [[nodiscard]] QString currentHostName() const;
    // Whether the window's _NET_WM_PID, which the server did not confirm, names its process.
    [[nodiscard]] bool isTrustedPid(quint32 window, qint64 pid, bool firstLook) const;
    [[nodiscard]] quint32 userTimeOfOwnWindow(quint32 activeWindow) const;
    [[nodiscard]] quint32 userTimeOf(quint32 window) const;
    // Whether an EWMH window manager runs (its check window names itself), and whether it offers _NET_CLOSE_WINDOW.
    struct Manager
    {
        bool runs = false;
        bool closes = false;
    };
    [[nodiscard]] Manager windowManager() const;
    // The top-level windows with an owner: the managed ones under a window manager, else the root's mapped
    // children that are not override-redirect.
    [[nodiscard]] QList<Client> topLevels(const Manager &manager) const;
    [[nodiscard]] bool isOnScreen(quint32 window) const;
    void windowPropertyChanged(quint32 window, quint32 atom);
};
