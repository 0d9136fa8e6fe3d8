/*
 * Finds top-level windows of other processes from EWMH and ICCCM properties read through
 * X11Display, and acts on them: iconifying, activating and asking to close. ownersOf finds each
 * window's owner. It prefers the client process the server reports, uses WM_CLIENT_MACHINE so that
 * pids from another host are not taken, then falls back to a _NET_WM_PID checked by isTrustedPid,
 * and last to the classOwner option. clients() feeds most other methods, and topLevels falls back
 * to viewable root children when no window manager runs. m_putAway follows iconified windows so
 * that m_shownAgain hears when one comes back.
 */
#include "linux/x11windowlist.h"

#include "appidentity.h"
#include "linux/procfs.h"
#include "linux/x11display.h"

#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint32 atomType = 4;      // XCB_ATOM_ATOM
constexpr quint32 cardinalType = 6;  // XCB_ATOM_CARDINAL
constexpr quint32 stringType = 31;   // XCB_ATOM_STRING
constexpr quint32 windowType = 33;   // XCB_ATOM_WINDOW
constexpr quint32 iconicState = 3;   // ICCCM IconicState
constexpr quint32 resourceManager = 23; // XCB_ATOM_RESOURCE_MANAGER
constexpr quint32 wmClass = 67;         // XCB_ATOM_WM_CLASS
constexpr quint32 normalState = 1;  // ICCCM NormalState
constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 sourcePager = 2; // a request from a pager or taskbar (or a close button), which the user asked

} // namespace

X11WindowList::X11WindowList(X11Display *display)
    : X11WindowList(display, Options{})
{
}

X11WindowList::X11WindowList(X11Display *display, Options options)
    : m_display(display)
    , m_options(std::move(options))
    , m_hostNameAtStart(currentHostName())
{
    if (!m_display)
        return;
    // Each connection uses m_display as its context, not this, so they are kept and cut in the
    // destructor. Otherwise a lambda that captures this could run after the list is gone.
    m_connections.append(QObject::connect(m_display, &X11Display::windowPropertyChanged, m_display,
                                          [this](quint32 window, quint32 atom) { windowPropertyChanged(window, atom); }));
    m_connections.append(QObject::connect(m_display, &X11Display::windowDestroyed, m_display, [this](quint32 window) {
        // Destroyed windows leave both maps. m_firstSeen is otherwise only trimmed at its size
        // limit.
        m_putAway.remove(window);
        m_firstSeen.remove(window);
    }));
    // The window manager rewrites its client list whenever it takes on a window or lets one go. (The root's
    // properties are watched by whoever follows activations; until then no change comes.)
    m_connections.append(QObject::connect(m_display, &X11Display::rootPropertyChanged, m_display, [this](quint32 atom) {
        if (m_managedChanged && atom == m_display->atom("_NET_CLIENT_LIST"))
            m_managedChanged();
    }));
}

X11WindowList::~X11WindowList()
{
    for (const auto &c : std::as_const(m_connections))
        QObject::disconnect(c);
}

// For example, "Xft.dpi:\t144" gives 1.5. The first Xft.dpi line decides: an unreadable value, or
// one outside 24 to 960, gives 1.0 without looking further.
double X11WindowList::scaleFromResources(const QByteArray &resources)
{
    for (const QByteArray &line : resources.split('\n')) {
        const auto colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        bool ok = false;
        const double dpi = line.mid(colon + 1).trimmed().toDouble(&ok);
        if (ok && std::isfinite(dpi) && dpi >= 24 && dpi <= 960)
            return dpi / 96.0;
        return 1.0;
    }
    return 1.0;
}

// For example, "box\0" against "Box" names the same host, as does "box" against "box.lan" (the
// first labels are compared when only one name has dots). "box.lan" against "box.home" names
// another host. An empty or localhost machine always counts as this host.
bool X11WindowList::isAnotherHost(const QByteArray &clientMachine, const QString &hostName)
{
    QByteArray bytes = clientMachine;
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    const QString machine = QString::fromLatin1(bytes).trimmed().toCaseFolded();
    const QString host = hostName.trimmed().toCaseFolded();
    if (machine.isEmpty() || machine == host || machine == u"localhost" || machine.startsWith(u"localhost."))
        return false;
    if (machine.contains(u'.') == host.contains(u'.'))
        return true;
    return machine.section(u'.', 0, 0) != host.section(u'.', 0, 0);
}

QString X11WindowList::currentHostName() const
{
    return m_options.hostName ? m_options.hostName() : QSysInfo::machineHostName(); // uname: no file, no lookup
}

QList<qint64> X11WindowList::ownersOf(const QList<quint32> &windows) const
{
    QList<qint64> owners(windows.size(), 0);
    // firstLook is true only for the first look. Windows seen then record no start time in
    // m_firstSeen, and windows first seen later record the ticks at that moment.
    const bool firstLook = !std::exchange(m_lookedBefore, true);
    const quint32 clientMachine = m_display->atom("WM_CLIENT_MACHINE");
    const quint32 netWmPid = m_display->atom("_NET_WM_PID");
    // The machine's name now is asked for only when a window names neither it nor the name at the start.
    std::optional<QString> hostNameNow;
    // A window counts as foreign only when it matches neither the host name at start nor the
    // current one. The current name is asked for at most once per call.
    const auto namesAnotherHost = [&](const std::optional<X11Property> &machine) {
        // A machine property that is not 8-bit reads as empty, and so counts as local.
        const QByteArray text = machine && machine->format == 8 ? machine->data : QByteArray();
        if (!isAnotherHost(text, m_hostNameAtStart))
            return false;
        if (!hostNameNow)
            hostNameNow = currentHostName();
        return isAnotherHost(text, *hostNameNow);
    };
    const auto pidOf = [](const std::optional<X11Property> &property) -> qint64 {
        const auto words = property ? property->words(cardinalType) : std::nullopt;
        return words && !words->isEmpty() ? qint64(words->first()) : 0;
    };
    const auto windowsAt = [&windows](const QList<qsizetype> &at) {
        QList<quint32> out;
        out.reserve(at.size());
        for (const qsizetype i : at)
            out.append(windows[i]);
        return out;
    };

    const auto clients = m_display->clientProcesses(windows);
    QList<qsizetype> named, unnamed;
    for (qsizetype i = 0; i < windows.size(); ++i)
        (clients.value(i) > 0 ? named : unnamed).append(i);
    if (!named.isEmpty()) {
        const auto machines = m_display->keptProperties(windowsAt(named), clientMachine);
        QList<qsizetype> elsewhere;
        for (qsizetype k = 0; k < named.size(); ++k) {
            if (namesAnotherHost(machines.value(k)))
                elsewhere.append(named[k]);
            else
                owners[named[k]] = clients[named[k]];
        }
        // The server names a local client for each of these. It is the window's own process where the window says
        // so; a forwarded window names a process of the host it comes from, and its client here is what carries it.
        if (!elsewhere.isEmpty()) {
            const auto pids = m_display->keptProperties(windowsAt(elsewhere), netWmPid);
            for (qsizetype k = 0; k < elsewhere.size(); ++k) {
                // For example, a window forwarded from another host with pid 4321, carried by
                // local client 999, gets no owner. A window whose pid equals its client's keeps
                // it.
                if (pidOf(pids.value(k)) == clients[elsewhere[k]])
                    owners[elsewhere[k]] = clients[elsewhere[k]];
            }
        }
    }
    if (unnamed.isEmpty())
        return owners;
    // Where the server names no client (a client over TCP, or no X Resource extension), a window of another host
    // has no owner here: its pids are that host's.
    QList<qsizetype> unconfirmed;
    const auto machines = m_display->properties(windowsAt(unnamed), clientMachine);
    for (qsizetype k = 0; k < unnamed.size(); ++k) {
        if (!namesAnotherHost(machines.value(k)))
            unconfirmed.append(unnamed[k]);
    }
    if (unconfirmed.isEmpty())
        return owners;
    QList<qsizetype> nameless;
    const auto pids = m_display->properties(windowsAt(unconfirmed), netWmPid);
    for (qsizetype k = 0; k < unconfirmed.size(); ++k) {
        const qsizetype i = unconfirmed[k];
        const qint64 pid = pidOf(pids.value(k));
        // With a positive pid that isTrustedPid accepts, the pid is the owner. Otherwise the
        // window goes on to the class lookup.
        if (pid > 0 && isTrustedPid(windows[i], pid, firstLook))
            owners[i] = pid;
        else
            nameless.append(i);
    }
    // Without the classOwner option, windows still without an owner keep 0.
    if (!m_options.classOwner || nameless.isEmpty())
        return owners;
    const auto classes = m_display->properties(windowsAt(nameless), wmClass);
    for (qsizetype k = 0; k < nameless.size(); ++k) {
        const auto text = classes.value(k) ? classes.value(k)->text(stringType) : std::nullopt;
        if (!text)
            continue;
        // Two strings, each ended by a NUL: the instance name, then the class name.
        const QList<QByteArray> parts = text->split('\0');
        const QString instanceName = QString::fromLocal8Bit(parts.value(0));
        const QString className = QString::fromLocal8Bit(parts.value(1));
        if (const auto pid = m_options.classOwner(instanceName, className))
            owners[nameless[k]] = *pid;
    }
    return owners;
}

bool X11WindowList::isTrustedPid(quint32 window, qint64 pid, bool firstLook) const
{
    // Without a proc root every positive pid is accepted.
    if (m_options.procRoot.isEmpty())
        return true;
    auto seen = m_firstSeen.find(window);
    // A new window, or one whose pid changed, gets a new entry, so the recorded ticks always
    // belong to the current pid.
    if (seen == m_firstSeen.end() || seen->pid != pid) {
        // Windows whose destruction was not heard of (no resource extension to watch them for) are let go now and
        // then; one seen anew counts from now, which only lets more processes through.
        if (m_firstSeen.size() >= 4096)
            m_firstSeen.clear();
        seen = m_firstSeen.insert(window, {pid, firstLook ? std::nullopt : std::optional(ProcFs::ticksSinceBoot())});
    }
    return ProcFs::isOwnProcess(m_options.procRoot, pid, seen->ticks);
}

QList<X11WindowList::Client> X11WindowList::clients() const
{
    QList<Client> out;
    if (!m_display || !m_display->isConnected())
        return out;
    const quint32 root = m_display->rootWindow();
    const auto list = m_display->properties({root}, m_display->atom("_NET_CLIENT_LIST")).value(0);
    const auto windows = list ? list->words(windowType) : std::nullopt;
    if (!windows || windows->isEmpty()) {
        m_lookedBefore = true; // a window that comes from now on is younger than the program
        return out;
    }
    const auto owners = ownersOf(*windows);
    for (qsizetype i = 0; i < windows->size(); ++i) {
        // Windows without an owner are left out, so every Client returned has a positive pid.
        if (owners[i] > 0)
            out.append({windows->at(i), owners[i]});
    }
    return out;
}

QList<WindowInfo> X11WindowList::allWindows() const
{
    QList<WindowInfo> out;
    const auto listed = clients();
    if (listed.isEmpty())
        return out;
    QList<quint32> windows;
    for (const auto &c : listed)
        windows.append(c.window);
    const quint32 hidden = m_display->atom("_NET_WM_STATE_HIDDEN");
    const auto states = m_display->properties(windows, m_display->atom("_NET_WM_STATE"));
    const auto geometry = m_display->windowStates(windows);
    const auto resources = m_display->properties({m_display->rootWindow()}, resourceManager).value(0);
    // For example, with Xft.dpi 192 the scale is 2.0, and a 1000×800 pixel window counts as
    // 500×400.
    const double scale = resources ? scaleFromResources(resources->text(stringType).value_or(QByteArray())) : 1.0;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const auto g = geometry.value(i);
        if (!g)
            continue; // gone since the list was read
        const auto stateAtoms = states.value(i) ? states.value(i)->words(atomType) : std::nullopt;
        const bool isHidden = stateAtoms && stateAtoms->contains(hidden);
        WindowInfo w;
        w.windowID = listed[i].window;
        w.ownerPID = listed[i].pid;
        // Viewable but marked _NET_WM_STATE_HIDDEN counts as off screen.
        w.onscreen = g->viewable && !isHidden;
        // Whole points, rounded down: a window never counts as larger than it is.
        w.width = int(std::floor(g->width / scale));
        w.height = int(std::floor(g->height / scale));
        out.append(w);
    }
    return out;
}

bool X11WindowList::canIconify() const
{
    return m_options.canIconify && m_display && m_display->isConnected();
}

void X11WindowList::iconifyWindowsOf(const QList<qint64> &pids)
{
    if (pids.isEmpty())
        return;
    const QSet<qint64> owners(pids.cbegin(), pids.cend());
    const auto listed = clients();
    // The atom is only looked up when some window is listed.
    const quint32 changeState = listed.isEmpty() ? 0 : m_display->atom("WM_CHANGE_STATE");
    QList<quint32> putAway;
    for (const auto &c : listed) {
        if (owners.contains(c.pid) && c.pid != AppIdentity::processID()) {
            // WM_CHANGE_STATE with IconicState is ICCCM's request to the window manager to iconify
            // the window. This process's own windows are never sent it.
            m_display->sendToWindowManager(c.window, changeState, {iconicState, 0, 0, 0, 0});
            putAway.append(c.window);
        }
    }
    if (putAway.isEmpty())
        return;
    // Watched before its state is read, so that no change falls in between. A window already hidden counts as seen
    // hidden; one still on screen waits for the window manager to hide it first.
    m_display->watchWindowProperties(putAway, true);
    for (const quint32 w : std::as_const(putAway))
        m_putAway[w] = !isOnScreen(w);
}

// A window is on screen only when WM_STATE's first word is NormalState and _NET_WM_STATE lacks
// HIDDEN. WM_STATE's property type is the WM_STATE atom itself.
bool X11WindowList::isOnScreen(quint32 window) const
{
    const quint32 wmState = m_display->atom("WM_STATE");
    const auto state = m_display->properties({window}, wmState).value(0);
    const auto stateWords = state ? state->words(wmState) : std::nullopt;
    if (!stateWords || stateWords->isEmpty() || stateWords->first() != normalState)
        return false; // iconic, or withdrawn
    const auto net = m_display->properties({window}, m_display->atom("_NET_WM_STATE")).value(0);
    const auto netWords = net ? net->words(atomType) : std::nullopt;
    return !(netWords && netWords->contains(m_display->atom("_NET_WM_STATE_HIDDEN")));
}

// For example, a window iconified while visible is entered as false. The window manager then hides
// it, which sets true. When it later shows again, it is unwatched, forgotten, and its owner is
// passed to m_shownAgain.
void X11WindowList::windowPropertyChanged(quint32 window, quint32 atom)
{
    const auto it = m_putAway.find(window);
    if (it == m_putAway.end())
        return;
    if (atom != m_display->atom("WM_STATE") && atom != m_display->atom("_NET_WM_STATE"))
        return;
    if (!isOnScreen(window)) {
        *it = true;
        return;
    }
    if (!*it)
        return; // the state from before the window manager acted on the request
    m_putAway.erase(it);
    m_display->watchWindowProperties({window}, false);
    // The owner is worked out again, because the window's pid was not kept.
    const qint64 owner = ownersOf({window}).value(0);
    if (owner > 0 && owner != AppIdentity::processID() && m_shownAgain)
        m_shownAgain(owner);
}

bool X11WindowList::hasWindowsOf(const QList<qint64> &pids) const
{
    const QSet<qint64> owners(pids.cbegin(), pids.cend());
    const auto listed = clients();
    return std::any_of(listed.cbegin(), listed.cend(), [&owners](const Client &c) { return owners.contains(c.pid); });
}

bool X11WindowList::activateTopWindowOf(const QList<qint64> &pids)
{
    const QSet<qint64> owners(pids.cbegin(), pids.cend());
    QList<quint32> candidates;
    for (const auto &c : clients()) {
        if (owners.contains(c.pid) && c.pid != AppIdentity::processID())
            candidates.append(c.window);
    }
    if (candidates.isEmpty())
        return false;
    const quint32 root = m_display->rootWindow();
    const auto current = m_display->properties({root}, m_display->atom("_NET_CURRENT_DESKTOP")).value(0);
    const auto currentWords = current ? current->words(cardinalType) : std::nullopt;
    // When the current desktop is unknown, no window is filtered out. Otherwise a window counts as
    // here if it names no desktop, names all desktops, or names the current one.
    if (currentWords && !currentWords->isEmpty()) {
        const auto desktops = m_display->properties(candidates, m_display->atom("_NET_WM_DESKTOP"));
        QList<quint32> here;
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            const auto words = desktops.value(i) ? desktops.value(i)->words(cardinalType) : std::nullopt;
            if (!words || words->isEmpty() || words->first() == allDesktops
                || words->first() == currentWords->first())
                here.append(candidates[i]);
        }
        candidates = here;
    }
    if (candidates.isEmpty())
        return false;
    // The stacking list runs from bottom to top; without one, the newest managed window counts as the top.
    quint32 top = candidates.last();
    const auto stacking = m_display->properties({root}, m_display->atom("_NET_CLIENT_LIST_STACKING")).value(0);
    if (const auto order = stacking ? stacking->words(windowType) : std::nullopt) {
        // The list is read from its top end, so the first candidate found is the highest.
        for (auto it = order->crbegin(); it != order->crend(); ++it) {
            if (candidates.contains(*it)) {
                top = *it;
                break;
            }
        }
    }
    const auto active = m_display->properties({root}, m_display->atom("_NET_ACTIVE_WINDOW")).value(0);
    const auto activeWords = active ? active->words(windowType) : std::nullopt;
    const quint32 activeWindow = activeWords && !activeWords->isEmpty() ? activeWords->first() : 0;
    // EWMH activation data: source indication, timestamp, and the window active now.
    m_display->sendToWindowManager(top, m_display->atom("_NET_ACTIVE_WINDOW"),
                                   {sourcePager, userTimeOfOwnWindow(activeWindow), activeWindow, 0, 0});
    return true;
}

// Returns 0 when nothing is active.
quint32 X11WindowList::userTimeOfOwnWindow(quint32 activeWindow) const
{
    if (activeWindow == 0)
        return 0;
    const auto pid = m_display->properties({activeWindow}, m_display->atom("_NET_WM_PID")).value(0);
    const auto pidWords = pid ? pid->words(cardinalType) : std::nullopt;
    if (!pidWords || pidWords->isEmpty() || qint64(pidWords->first()) != AppIdentity::processID())
        return 0; // the time of someone else's input is not the user asking us
    return userTimeOf(activeWindow);
}

quint32 X11WindowList::userTimeOf(quint32 window) const
{
    quint32 timeWindow = window;
    const auto indirect = m_display->properties({window}, m_display->atom("_NET_WM_USER_TIME_WINDOW")).value(0);
    // _NET_WM_USER_TIME_WINDOW points to another window that holds the time. Without it, the
    // window's own property is read. A missing time gives 0.
    if (const auto words = indirect ? indirect->words(windowType) : std::nullopt; words && !words->isEmpty())
        timeWindow = words->first();
    const auto time = m_display->properties({timeWindow}, m_display->atom("_NET_WM_USER_TIME")).value(0);
    const auto timeWords = time ? time->words(cardinalType) : std::nullopt;
    return timeWords && !timeWords->isEmpty() ? timeWords->first() : 0;
}

X11WindowList::Manager X11WindowList::windowManager() const
{
    const quint32 checkAtom = m_display->atom("_NET_SUPPORTING_WM_CHECK");
    const auto check = m_display->properties({m_display->rootWindow()}, checkAtom).value(0);
    const auto checkWords = check ? check->words(windowType) : std::nullopt;
    if (!checkWords || checkWords->isEmpty() || checkWords->first() == 0)
        return {};
    // A manager that ended leaves its word on the root behind, but not its window.
    const quint32 checkWindow = checkWords->first();
    // The check window must name itself in the same property; otherwise no manager is taken to
    // run.
    const auto own = m_display->properties({checkWindow}, checkAtom).value(0);
    const auto ownWords = own ? own->words(windowType) : std::nullopt;
    if (!ownWords || ownWords->isEmpty() || ownWords->first() != checkWindow)
        return {};
    const auto supported = m_display->properties({m_display->rootWindow()}, m_display->atom("_NET_SUPPORTED")).value(0);
    const auto supportedWords = supported ? supported->words(atomType) : std::nullopt;
    // closes is true only when the manager lists _NET_CLOSE_WINDOW as supported.
    return {true, supportedWords && supportedWords->contains(m_display->atom("_NET_CLOSE_WINDOW"))};
}

QList<X11WindowList::Client> X11WindowList::topLevels(const Manager &manager) const
{
    // With a manager, only the windows it manages count.
    if (manager.runs)
        return clients();
    QList<Client> out;
    const QList<quint32> children = m_display->children(m_display->rootWindow());
    if (children.isEmpty())
        return out;
    const auto states = m_display->windowStates(children);
    QList<quint32> shown;
    for (qsizetype i = 0; i < children.size(); ++i) {
        const auto state = states.value(i);
        // Without a manager, only viewable root children count. Override-redirect ones are
        // skipped, since such windows bypass window management.
        if (state && state->viewable && !state->overrideRedirect)
            shown.append(children[i]);
    }
    if (shown.isEmpty())
        return out;
    const auto owners = ownersOf(shown);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (owners[i] > 0)
            out.append({shown[i], owners[i]});
    }
    return out;
}

int X11WindowList::askToClose(const QList<qint64> &pids)
{
    // Closing is allowed under the same option and connection as iconifying.
    if (!canIconify() || pids.isEmpty())
        return 0;
    QSet<qint64> owners(pids.cbegin(), pids.cend());
    // This process's windows are never asked to close. Their newest user time becomes the
    // timestamp of the requests.
    owners.remove(AppIdentity::processID());
    const Manager manager = windowManager();
    const QList<Client> all = topLevels(manager);
    QList<quint32> theirs;
    quint32 ownTime = 0;
    for (const auto &c : all) {
        if (owners.contains(c.pid))
            theirs.append(c.window);
        else if (c.pid == AppIdentity::processID())
            ownTime = std::max(ownTime, userTimeOf(c.window));
    }
    if (theirs.isEmpty())
        return 0;
    // A client that does not take WM_DELETE_WINDOW would be cut off from the server by the window manager: that is
    // no request, and ending the process is left to the caller.
    const quint32 protocols = m_display->atom("WM_PROTOCOLS");
    const quint32 deleteWindow = m_display->atom("WM_DELETE_WINDOW");
    const auto taken = m_display->properties(theirs, protocols);
    int asked = 0;
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        const auto words = taken.value(i) ? taken.value(i)->words(atomType) : std::nullopt;
        if (!words || !words->contains(deleteWindow))
            continue;
        // Through the manager the data is timestamp then source. Straight to the client it is
        // ICCCM's WM_PROTOCOLS message carrying WM_DELETE_WINDOW and the timestamp.
        if (manager.closes)
            m_display->sendToWindowManager(theirs[i], m_display->atom("_NET_CLOSE_WINDOW"),
                                           {ownTime, sourcePager, 0, 0, 0});
        else
            m_display->sendToClient(theirs[i], protocols, {deleteWindow, ownTime, 0, 0, 0});
        // Counts requests sent, not windows that closed.
        ++asked;
    }
    return asked;
}

bool X11WindowList::hasTopLevelWindowsOf(const QList<qint64> &pids) const
{
    if (!m_display || !m_display->isConnected() || pids.isEmpty())
        return false;
    const QSet<qint64> owners(pids.cbegin(), pids.cend());
    const auto all = topLevels(windowManager());
    return std::any_of(all.cbegin(), all.cend(), [&owners](const Client &c) { return owners.contains(c.pid); });
}

QList<quint32> X11WindowList::managedWindowsOf(const QList<qint64> &pids) const
{
    QList<quint32> out;
    // Without a running manager the list is always empty.
    if (!m_display || !m_display->isConnected() || pids.isEmpty() || !windowManager().runs)
        return out;
    const QSet<qint64> owners(pids.cbegin(), pids.cend());
    for (const auto &c : clients()) {
        if (owners.contains(c.pid) && c.pid != AppIdentity::processID())
            out.append(c.window);
    }
    return out;
}

std::optional<WindowInfo> X11WindowList::activeWindow() const
{
    if (!m_display || !m_display->isConnected())
        return std::nullopt;
    const auto active =
        m_display->properties({m_display->rootWindow()}, m_display->atom("_NET_ACTIVE_WINDOW")).value(0);
    const auto words = active ? active->words(windowType) : std::nullopt;
    if (!words || words->isEmpty() || words->first() == 0)
        return std::nullopt;
    const quint32 window = words->first();
    // An active window with no known owner gives nothing. Otherwise only the id and the owner are
    // filled in.
    const qint64 owner = ownersOf({window}).value(0);
    if (owner <= 0)
        return std::nullopt;
    WindowInfo w;
    w.windowID = window;
    w.ownerPID = owner;
    return w;
}
