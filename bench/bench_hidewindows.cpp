// How long a blocked app's window stays on screen in the real program, with many windows open. The program runs in
// private folders with a rule that blocks one fixture app all day; that app is a copy of the fixture X client (tests'
// xfixtureapp) which only its entry runs. For each count N of windows given, other copies of the client (no app's,
// not blocked) are started until the window manager lists N - 1 windows, the program's own among them; then the
// blocked app is started R times, each from a plain spawn (as a shell starts it), and the time from its window's
// mapping to its iconifying is what the client itself reports. Every window says WM_CLIENT_MACHINE, as Xlib's clients
// do: this host's name, or for the blocked app's the name --client-machine gives (a host name changed since the
// program started, or a container's). Between runs the prompt's 2-second throttle is waited out.
//
//   build/bench/bench_hidewindows --program PATH --xclient PATH [--windows 5,60,120] [--runs R]
//                                 [--client-machine NAME]
//   e.g. xvfb-run -a sh -c 'openbox & sleep 1; build/bench/bench_hidewindows --program build/src/Program/tarnwick
//        --xclient build/tests/xfixtureapp'

#include "benchprogram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Steady = std::chrono::steady_clock;

const QString blockedID = QStringLiteral("blockedwindow");

double msSince(Steady::time_point t)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

void sleepMs(int ms)
{
    ::usleep(useconds_t(ms) * 1000);
}

void end(pid_t pid)
{
    ::kill(pid, SIGKILL); // our own child
    ::waitpid(pid, nullptr, 0);
}

// The window manager's list of windows, and the windows of one process among them (by _NET_WM_PID).
struct X
{
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, wmPid = 0;

    bool open()
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        clientList = atom("_NET_CLIENT_LIST");
        wmPid = atom("_NET_WM_PID");
        return true;
    }
    ~X()
    {
        if (c)
            xcb_disconnect(c);
    }
    xcb_atom_t atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    [[nodiscard]] QList<xcb_window_t> windows()
    {
        QList<xcb_window_t> out;
        auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096),
                                         nullptr);
        if (r) {
            const auto *list = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                out.append(list[i]);
        }
        std::free(r);
        return out;
    }
    [[nodiscard]] bool hasWindowOf(pid_t pid)
    {
        for (const xcb_window_t w : windows()) {
            auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            const bool its = r && xcb_get_property_value_length(r) >= 4
                             && *static_cast<const uint32_t *>(xcb_get_property_value(r)) == uint32_t(pid);
            std::free(r);
            if (its)
                return true;
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QString program, xClient, clientMachine = QSysInfo::machineHostName();
    QList<int> counts{5, 60, 120};
    int runs = 20;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &name = args[i], &value = args[i + 1];
        if (name == u"--program"_qs)
            program = value;
        else if (name == u"--xclient"_qs)
            xClient = value;
        else if (name == u"--runs"_qs)
            runs = std::max(1, value.toInt());
        else if (name == u"--client-machine"_qs)
            clientMachine = value;
        else if (name == u"--windows"_qs) {
            counts.clear();
            for (const QString &n : value.split(u','))
                counts.append(std::max(2, n.toInt()));
        }
    }
    X x;
    if (program.isEmpty() || xClient.isEmpty() || !x.open()) {
        out << "needs --program and --xclient, and an X server with an EWMH window manager\n";
        return 2;
    }

    QTemporaryDir home;
    const QString applications = home.path() + u"/applications"_qs;
    const QStringList env = BenchProgram::privateEnvironment(home.path(), applications);
    for (const char *folder : {"applications", "bin"})
        QDir().mkpath(home.path() + u'/' + QString::fromLatin1(folder));
    const QString blockedProgram = home.path() + u"/bin/"_qs + blockedID;
    {
        QFile entry(applications + u'/' + blockedID + u".desktop"_qs);
        if (!QFile::copy(xClient, blockedProgram)
            || !QFile::setPermissions(blockedProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            || !entry.open(QIODevice::WriteOnly)
            || entry.write("[Desktop Entry]\nType=Application\nName=Blocked window\nName[zh_CN]=受限窗口\nExec="
                           + QFile::encodeName(blockedProgram) + "\n")
                   <= 0) {
            out << "cannot make the fixture app\n";
            return 1;
        }
    }
    if (!BenchProgram::blockAllDay(home.path() + u"/data"_qs, blockedID)) {
        out << "cannot write the rule into the private store\n";
        return 1;
    }

    const pid_t tarnwick = BenchProgram::spawn(QFile::encodeName(program), {}, env);
    if (tarnwick <= 0) {
        out << "cannot start the program\n";
        return 1;
    }
    QList<pid_t> others;
    const auto stop = qScopeGuard([&] {
        for (const pid_t pid : std::as_const(others))
            end(pid);
        ::kill(tarnwick, SIGTERM); // our own child
        ::waitpid(tarnwick, nullptr, 0);
    });
    const auto started = Steady::now();
    while (!x.hasWindowOf(tarnwick) && msSince(started) < 20000)
        sleepMs(20);
    if (!x.hasWindowOf(tarnwick)) {
        out << "the program showed no window\n";
        return 1;
    }
    sleepMs(3000); // the first scan of the apps and the icons are behind

    const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
    const QString report = home.path() + u"/report"_qs;
    out << "the blocked app's window says WM_CLIENT_MACHINE " << clientMachine << " (this host: " << host << ")\n";
    for (const int count : std::as_const(counts)) {
        // The other windows: the program's, and as many clients of no app as it takes.
        while (x.windows().size() < count - 1) {
            const qsizetype before = x.windows().size();
            const pid_t pid = BenchProgram::spawn(QFile::encodeName(xClient), {"--pid", "--client-machine", host});
            if (pid <= 0)
                break;
            others.append(pid);
            const auto asked = Steady::now();
            while (x.windows().size() <= before && msSince(asked) < 5000)
                sleepMs(5);
        }
        sleepMs(1000);
        QList<double> hides;
        int missed = 0;
        qsizetype open = 0;
        for (int run = 0; run < runs; ++run) {
            QFile::remove(report);
            const pid_t blocked = BenchProgram::spawn(QFile::encodeName(blockedProgram),
                                        {"--pid", "--client-machine", clientMachine.toLocal8Bit(), "--report",
                                         QFile::encodeName(report)});
            std::optional<double> hidden;
            const auto spawned = Steady::now();
            while (!hidden && msSince(spawned) < 3000) {
                QFile f(report);
                if (f.open(QIODevice::ReadOnly)) {
                    for (const QByteArray &line : f.readAll().split('\n')) {
                        if (line.startsWith("iconic "))
                            hidden = line.mid(7).toDouble();
                    }
                }
                if (!hidden)
                    sleepMs(2);
            }
            open = std::max(open, x.windows().size());
            if (hidden)
                hides.append(*hidden);
            else
                ++missed;
            end(blocked);
            sleepMs(2100 + int(QRandomGenerator::global()->bounded(50)));
        }
        out << QStringLiteral("%1 windows open: %2 runs, %3 missed; mapping to iconified median %4 ms, min %5, p90 %6, "
                              "max %7\n")
                   .arg(open)
                   .arg(runs)
                   .arg(missed)
                   .arg(BenchProgram::percentile(hides, 0.5), 0, 'f', 1)
                   .arg(BenchProgram::percentile(hides, 0.0), 0, 'f', 1)
                   .arg(BenchProgram::percentile(hides, 0.9), 0, 'f', 1)
                   .arg(BenchProgram::percentile(hides, 1.0), 0, 'f', 1);
        out.flush();
    }
    return 0;
}
