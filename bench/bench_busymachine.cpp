// The process watch on a busy machine. Beside it a spawner (a child of this program) starts short processes at a
// steady rate, as a build or a browser does: by default 30 a second, each a sleep of 200 ms that no desktop entry
// runs. Measured, in two set-ups:
//  - in this process, the watch as the program wires it (the table watch's thread, the app instances, the workspace
//    events and the external-launch guard over one blocked fixture entry): CPU over S seconds as a share of a core,
//    the full listings of /proc and the processes read; then N launches of the blocked fixture app (a copy of sleep
//    that only its entry runs), each from its spawn until the guard asks for the prompt, and its end until the
//    watch reports it;
//  - with --program (under an X server with an EWMH window manager), the real program in private folders, with a
//    rule that blocks the fixture app all day: its CPU over S seconds with the window open and again with it closed,
//    and N launches of the fixture app from the spawn until the program's window is the active one (the prompt),
//    with a window of this program in front before each.
// Goals: ≤ 0.3 % of a core with the window open or closed, and the prompt ≤ 100 ms after the spawn.
//
//   build/bench/bench_busymachine [--seconds S] [--launches N] [--rate R] [--lifetime-ms L] [--program PATH]
//   e.g. xvfb-run -a sh -c 'openbox & sleep 1; build/bench/bench_busymachine --program build/src/Program/tarnwick'
#include "appprocesscontrol.h"
#include "benchprogram.h"
#include "embeddedapp.h"
#include "embeddedprocessfamily.h"
#include "externallaunchguard.h"
#include "linux/appinstancemapping.h"
#include "linux/desktopentrylookup.h"
#include "linux/linuxappinstances.h"
#include "linux/linuxprocesstable.h"
#include "linux/linuxrunningapps.h"
#include "linux/linuxtimerservice.h"
#include "linux/linuxworkspaceevents.h"
#include "linux/pidfdexitwatch.h"
#include "linux/processtablewatch.h"
#include "linux/procfs.h"
#include "linux/systemclock.h"
#include "sleepwake.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QEventLoop>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Steady = std::chrono::steady_clock;

const QString fixtureID = QStringLiteral("blockedfixture");
const QString freeFixtureID = QStringLiteral("freefixture");

struct Options
{
    int seconds = 30;
    int launches = 20;
    double rate = 30;
    int lifetimeMs = 200;
    QString program;
};

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double processCpuSeconds()
{
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// Another process's CPU time so far (its ended threads' included), in seconds.
double cpuSecondsOf(pid_t pid)
{
    QFile f(u"/proc/%1/stat"_qs.arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

QString summary(const QList<double> &ms, int missed)
{
    return QStringLiteral("%1 runs, %2 missed; median %3 ms, min %4, p90 %5, max %6")
        .arg(ms.size() + missed)
        .arg(missed)
        .arg(BenchProgram::percentile(ms, 0.5), 0, 'f', 1)
        .arg(BenchProgram::percentile(ms, 0.0), 0, 'f', 1)
        .arg(BenchProgram::percentile(ms, 0.9), 0, 'f', 1)
        .arg(BenchProgram::percentile(ms, 1.0), 0, 'f', 1);
}

// The busy machine: a child process that starts `rate` sleeps of `lifetimeMs` a second and reaps them. Killed (and
// reaped) when dropped; the sleeps it leaves end on their own within their lifetime.
class Spawner
{
public:
    Spawner(double rate, int lifetimeMs)
    {
        const QByteArray seconds = QByteArray::number(double(lifetimeMs) / 1000.0, 'f', 3);
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        char program[] = "/bin/sleep";
        QByteArray duration = seconds;
        char *argv[] = {program, duration.data(), nullptr};
        const auto step = std::int64_t(1e9 / rate);
        timespec next{};
        ::clock_gettime(CLOCK_MONOTONIC, &next);
        for (;;) {
            pid_t child = 0;
            ::posix_spawn(&child, program, nullptr, nullptr, argv, environ);
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            std::int64_t ns = next.tv_nsec + step;
            next.tv_sec += time_t(ns / 1'000'000'000);
            next.tv_nsec = long(ns % 1'000'000'000);
            ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
    ~Spawner()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL); // our own child
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Spawner(const Spawner &) = delete;
    Spawner &operator=(const Spawner &) = delete;
    [[nodiscard]] bool isRunning() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// Runs the event loop until `done` says so, or for `ms` milliseconds at most.
void runFor(int ms, const std::function<bool()> &done = {})
{
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer check;
    if (done) {
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        check.start(1);
    }
    timeout.start(ms);
    if (!done || !done())
        loop.exec();
}

// Two apps of their own: copies of sleep that only their entries run, the first blocked, the second not.
struct Fixture
{
    QTemporaryDir dir;
    QString applications;
    QString program;     // the blocked app
    QString entry;
    QString freeProgram; // the app that is not blocked
    QString freeEntry;

    bool make()
    {
        applications = dir.path() + u"/applications"_qs;
        QDir().mkpath(applications);
        QDir().mkpath(dir.path() + u"/bin"_qs);
        return makeApp(fixtureID, u"受限测试程序"_qs, program, entry)
               && makeApp(freeFixtureID, u"自由测试程序"_qs, freeProgram, freeEntry);
    }

private:
    bool makeApp(const QString &id, const QString &name, QString &programPath, QString &entryPath)
    {
        programPath = dir.path() + u"/bin/"_qs + id;
        entryPath = applications + u'/' + id + u".desktop"_qs;
        QFile f(entryPath);
        return QFile::copy(u"/bin/sleep"_qs, programPath)
               && QFile::setPermissions(programPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
               && f.open(QIODevice::WriteOnly)
               && f.write("[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nName[zh_CN]=" + name.toUtf8()
                          + "\nExec=" + QFile::encodeName(programPath) + " 600\n")
                      > 0;
    }
};

double msSince(Steady::time_point t)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - t).count();
}

// The watch as main.cpp wires it, in this process.
int inProcess(const Options &o, const Fixture &fixture, QTextStream &out)
{
    SystemClock clock;
    LinuxTimerService timers(clock);
    LinuxProcessTable table;
    const DesktopEntryLookup lookup(DesktopEntryLookup::readEntries({fixture.entry, fixture.freeEntry},
                                                                    {fixture.applications}, {u"zh_CN"_qs}));
    if (!lookup.contains(fixtureID) || !lookup.contains(freeFixtureID)) {
        out << "the fixture entry was not read\n";
        return 1;
    }
    PidfdExitWatch exitWatch;
    LinuxAppInstances instances(lookup);
    if (exitWatch.isAvailable())
        instances.setExitWatch(&exitWatch);
    ProcessTableWatch watch(u"/proc"_qs,
                            ProcessTableWatch::Pace{LinuxWorkspaceEvents::scanInterval,
                                                    LinuxWorkspaceEvents::stillLookInterval,
                                                    LinuxWorkspaceEvents::stillAfter},
                            exitWatch.isAvailable() ? ProcessTableWatch::Counters::lastPid
                                                    : ProcessTableWatch::Counters::both);
    LinuxWorkspaceEvents events(instances, timers, nullptr, &watch);
    LinuxRunningApps running(instances, table);
    const EmbeddedAppRegistry registry({}, {});
    EmbeddedProcessFamily family(table);
    AppProcessControl control(running, family, registry);
    SleepWake sleepWake;

    pid_t child = -1;
    Steady::time_point spawnedAt, killedAt;
    std::optional<double> promptMs, launchMs, endMs;
    bool exactlyTheChild = false;
    ExternalLaunchGuard guard({
        .clock = clock,
        .timers = timers,
        .workspace = events,
        .sleepWake = sleepWake,
        .control = control,
        .runningApps = running,
        .registry = registry,
        .blockedProvider = [](Instant) { return QSet<QString>{fixtureID}; },
        .promptBlockedLaunch =
            [&](const QString &bundleID) {
                if (bundleID != fixtureID || child <= 0 || promptMs)
                    return;
                promptMs = msSince(spawnedAt);
                // The guard must have found exactly the child, and nothing else, as the app.
                const auto found = running.runningApps(fixtureID);
                exactlyTheChild = found.size() == 1 && found.first().pid == qint64(child);
            },
    });
    QObject::connect(&events, &WorkspaceEvents::didLaunch, qApp, [&](const RunningApp &app) {
        if (app.bundleID == freeFixtureID && app.pid == qint64(child) && !launchMs)
            launchMs = msSince(spawnedAt);
    });
    QObject::connect(&events, &WorkspaceEvents::didTerminate, qApp, [&](const RunningApp &app) {
        if (app.bundleID == freeFixtureID && child < 0 && !endMs)
            endMs = msSince(killedAt);
    });

    runFor(2000); // settled: the first scans are behind
    const auto listings = instances.listings();
    const auto read = instances.processesRead();
    const double cpu = processCpuSeconds();
    const double mainCpu = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    runFor(o.seconds * 1000);
    const double mainUsed = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - mainCpu;
    out << QStringLiteral("in this process, %1 s: %2 % of a core (main thread %3 %); %4 listings, %5 processes read\n")
               .arg(o.seconds)
               .arg((processCpuSeconds() - cpu) / o.seconds * 100, 0, 'f', 3)
               .arg(mainUsed / o.seconds * 100, 0, 'f', 3)
               .arg(instances.listings() - listings)
               .arg(instances.processesRead() - read);

    const auto stopChild = [&] {
        killedAt = Steady::now();
        ::kill(child, SIGKILL); // our own child
        ::waitpid(child, nullptr, 0);
        child = -1;
    };
    QList<double> prompts, ends;
    int missedPrompts = 0, missedEnds = 0;
    for (int run = 0; run < o.launches; ++run) {
        // At a random phase of the watch's looks, past the guard's prompt throttle.
        runFor(2100 + int(QRandomGenerator::global()->bounded(50)));
        promptMs.reset();
        spawnedAt = Steady::now();
        child = BenchProgram::spawn(QFile::encodeName(fixture.program), {"600"});
        runFor(3000, [&] { return promptMs.has_value(); });
        if (promptMs && !exactlyTheChild) {
            out << "the blocked app's instances were not exactly the child: stopping\n";
            stopChild();
            return 1;
        }
        if (promptMs)
            prompts.append(*promptMs);
        else
            ++missedPrompts;
        stopChild();

        // An app that is not blocked, known as launched, then killed: until its end is known.
        launchMs.reset();
        endMs.reset();
        spawnedAt = Steady::now();
        child = BenchProgram::spawn(QFile::encodeName(fixture.freeProgram), {"600"});
        runFor(3000, [&] { return launchMs.has_value(); });
        runFor(int(QRandomGenerator::global()->bounded(100)));
        stopChild();
        runFor(10000, [&] { return endMs.has_value(); });
        if (launchMs && endMs)
            ends.append(*endMs);
        else
            ++missedEnds;
    }
    out << "in this process, spawn until the prompt: " << summary(prompts, missedPrompts) << "\n";
    out << "in this process, an app's end until it is reported: " << summary(ends, missedEnds) << "\n";
    return 0;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name),
                                                       nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

uint32_t cardinal(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1),
                                                         nullptr);
    uint32_t value = 0;
    if (r && xcb_get_property_value_length(r) >= 4)
        value = *static_cast<const uint32_t *>(xcb_get_property_value(r));
    std::free(r);
    return value;
}

// The X side of the real program's part: a window of this program to put in front, the active window's owner, and
// closing the program's window as a window manager's close button does.
struct X
{
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
    xcb_window_t own = 0;
    xcb_atom_t activeWindow = 0, wmPid = 0, clientList = 0;

    bool open()
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            return false;
        screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        activeWindow = atom(c, "_NET_ACTIVE_WINDOW");
        wmPid = atom(c, "_NET_WM_PID");
        clientList = atom(c, "_NET_CLIENT_LIST");
        own = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, own, screen->root, 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const uint32_t pid = uint32_t(::getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, own, wmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, own);
        xcb_flush(c);
        return true;
    }
    ~X()
    {
        if (c)
            xcb_disconnect(c);
    }

    [[nodiscard]] uint32_t activePid()
    {
        const uint32_t active = cardinal(c, screen->root, activeWindow, XCB_ATOM_WINDOW);
        return active ? cardinal(c, active, wmPid, XCB_ATOM_CARDINAL) : 0;
    }
    void activateOwn()
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = own;
        event.type = activeWindow;
        event.data.data32[0] = 2; // as a pager asks: no focus-stealing rules
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(c);
    }
    // The managed windows of a process.
    [[nodiscard]] QList<xcb_window_t> windowsOf(pid_t pid)
    {
        QList<xcb_window_t> out;
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (r) {
            const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
                if (cardinal(c, windows[i], wmPid, XCB_ATOM_CARDINAL) == uint32_t(pid))
                    out.append(windows[i]);
            }
        }
        std::free(r);
        return out;
    }
    void close(xcb_window_t w)
    {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = w;
        event.type = atom(c, "WM_PROTOCOLS");
        event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(c);
    }
};

void sleepMs(int ms)
{
    ::usleep(useconds_t(ms) * 1000);
}

// The real program in private folders, its fixture app blocked all day.
int realProgram(const Options &o, const Fixture &fixture, QTextStream &out)
{
    X x;
    if (!x.open()) {
        out << "--program needs an X server (run it under xvfb-run with openbox)\n";
        return 2;
    }
    QTemporaryDir home;
    const QStringList env = BenchProgram::privateEnvironment(home.path(), fixture.applications);
    if (!BenchProgram::blockAllDay(home.path() + u"/data"_qs, fixtureID)) {
        out << "cannot write the rule into the private store\n";
        return 1;
    }

    const pid_t program = BenchProgram::spawn(QFile::encodeName(o.program), {}, env);
    if (program <= 0) {
        out << "cannot start the program\n";
        return 1;
    }
    const auto stop = qScopeGuard([program] {
        ::kill(program, SIGTERM); // our own child
        ::waitpid(program, nullptr, 0);
    });
    const auto started = Steady::now();
    while (x.windowsOf(program).isEmpty() && msSince(started) < 20000)
        sleepMs(20);
    if (x.windowsOf(program).isEmpty()) {
        out << "the program showed no window\n";
        return 1;
    }
    sleepMs(5000); // the first scan of the apps and the icons are behind

    const auto cpuOver = [&](const char *what) {
        const double before = cpuSecondsOf(program);
        sleepMs(o.seconds * 1000);
        out << QStringLiteral("the program, %1, %2 s: %3 % of a core\n")
                   .arg(QString::fromLatin1(what))
                   .arg(o.seconds)
                   .arg((cpuSecondsOf(program) - before) / o.seconds * 100, 0, 'f', 3);
    };
    cpuOver("window open");

    QList<double> prompts;
    int missed = 0;
    for (int run = 0; run < o.launches; ++run) {
        x.activateOwn();
        const auto asked = Steady::now();
        while (x.activePid() != uint32_t(::getpid()) && msSince(asked) < 3000)
            sleepMs(5);
        sleepMs(2100 + int(QRandomGenerator::global()->bounded(50)));
        const auto spawnedAt = Steady::now();
        const pid_t app = BenchProgram::spawn(QFile::encodeName(fixture.program), {"600"});
        bool prompted = false;
        while (msSince(spawnedAt) < 3000) {
            if (x.activePid() == uint32_t(program)) {
                prompted = true;
                break;
            }
            ::usleep(500);
        }
        if (prompted)
            prompts.append(msSince(spawnedAt));
        else
            ++missed;
        ::kill(app, SIGKILL); // our own child
        ::waitpid(app, nullptr, 0);
    }
    out << "the program, spawn until its window is active with the prompt: " << summary(prompts, missed) << "\n";

    for (const xcb_window_t w : x.windowsOf(program))
        x.close(w);
    sleepMs(3000);
    if (!x.windowsOf(program).isEmpty())
        out << "note: the program's window did not close\n";
    cpuOver("window closed");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    Options o;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &name = args.at(i);
        const QString &value = args.at(i + 1);
        if (name == u"--seconds"_qs)
            o.seconds = std::max(1, value.toInt());
        else if (name == u"--launches"_qs)
            o.launches = std::max(0, value.toInt());
        else if (name == u"--rate"_qs)
            o.rate = std::max(0.1, value.toDouble());
        else if (name == u"--lifetime-ms"_qs)
            o.lifetimeMs = std::max(1, value.toInt());
        else if (name == u"--program"_qs)
            o.program = value;
    }

    const QString ownCgroup = ProcFs::facts(u"/proc"_qs, qint64(::getpid()), false).value_or(ProcessFacts{}).cgroupPath;
    if (AppInstanceMapping::appUnitOfCgroup(ownCgroup))
        out << "note: this program runs inside a launcher's app unit (" << ownCgroup
            << "), so its children count as that app; run it from a plain shell or a systemd-run scope\n";

    Fixture fixture;
    if (!fixture.make()) {
        out << "cannot make the fixture app\n";
        return 1;
    }
    out << ProcFs::listPids(u"/proc"_qs).size() << " processes; the spawner starts " << o.rate << " a second, each "
        << o.lifetimeMs << " ms long; load average before: ";
    {
        QFile loadavg(u"/proc/loadavg"_qs);
        out << (loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().trimmed() : QByteArray("?")) << "\n";
    }
    out.flush();
    Spawner spawner(o.rate, o.lifetimeMs);
    if (!spawner.isRunning()) {
        out << "cannot start the spawner\n";
        return 1;
    }
    int status = inProcess(o, fixture, out);
    out.flush();
    if (status == 0 && !o.program.isEmpty())
        status = realProgram(o, fixture, out);
    return status;
}
