#include "appidentity.h"
#include "fake/virtualclock.h"
#include "fakeexitwatch.h"
#include "fakex11display.h"
#include "linux/linuxappinstances.h"
#include "linux/linuxrunningapps.h"
#include "linux/linuxworkspaceevents.h"
#include "linux/processtablewatch.h"
#include "linux/processsignaller.h"
#include "linux/x11windowlist.h"
#include "proctree.h"

#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

const QString apps = QStringLiteral("/usr/share/applications/");
const QString gimp = QStringLiteral("/usr/bin/gimp-2.10");
const QString calc = QStringLiteral("/usr/bin/gnome-calculator");

QString calcScope(int n)
{
    return userScope(u"app-gnome-org.gnome.Calculator-%1.scope"_qs.arg(n));
}

class RecordingSignaller : public ProcessSignaller
{
public:
    void sendSignal(qint64 pid, const QString &expectedExecutable, int signal) override
    {
        sent.append(u"%1 %2 %3"_qs.arg(signal).arg(pid).arg(expectedExecutable));
    }
    QStringList sent;
};

DesktopEntryLookup entries()
{
    return DesktopEntryLookup({{u"gimp"_qs, u"GIMP 图像编辑器"_qs, u"gimp-2.10 %U"_qs, apps + u"gimp.desktop"_qs},
                              {u"org.gnome.Calculator"_qs, u"计算器"_qs, calc, apps + u"org.gnome.Calculator.desktop"_qs}},
                             [](const QString &p) -> std::optional<QString> {
                                 return p.startsWith(u'/') ? p : u"/usr/bin/"_qs + p;
                             });
}

// Entries as packages write them: a launch script in front of a binary, an interpreter-run app, and one program with
// three entries (the app's own, a copy of it under another id, and one with an argument of its own).
DesktopEntryLookup packagedEntries()
{
    const QString user = u"/home/u/.local/share/applications/"_qs;
    return DesktopEntryLookup(
        {{u"editor"_qs, u"编辑器"_qs, u"/usr/bin/editor %F"_qs, apps + u"editor.desktop"_qs, {}},
         {u"org.example.Notes"_qs, u"笔记"_qs, u"python3 /usr/share/notes/notes.py"_qs,
          apps + u"org.example.Notes.desktop"_qs, {}},
         {u"viewer"_qs, u"看图"_qs, u"viewer %F"_qs, apps + u"viewer.desktop"_qs, {}},
         {u"viewer-copy"_qs, u"看图"_qs, u"viewer %F"_qs, user + u"viewer-copy.desktop"_qs, {}},
         {u"viewer-big"_qs, u"大图"_qs, u"viewer --big %F"_qs, apps + u"viewer-big.desktop"_qs, {}},
         {u"gimp"_qs, u"GIMP"_qs, u"gimp-2.10 %U"_qs, apps + u"gimp.desktop"_qs, {}},
         {u"org.gnome.Calculator"_qs, u"计算器"_qs, calc, apps + u"org.gnome.Calculator.desktop"_qs, {}}},
        [](const QString &p) -> std::optional<QString> { return p.startsWith(u'/') ? p : u"/usr/bin/"_qs + p; });
}

// Entries with plain wrappers in front of their programs, a copied entry, two that differ only in env's
// assignments, and two sandboxed apps.
DesktopEntryLookup wrappedEntries()
{
    const QString user = u"/home/u/.local/share/applications/"_qs;
    return DesktopEntryLookup(
        {{u"tuner"_qs, u"调音"_qs, u"env -u LANG GDK_BACKEND=x11 /opt/tuner/tuner --quiet %U"_qs,
          apps + u"tuner.desktop"_qs, {}},
         {u"renderer"_qs, u"渲染"_qs, u"nice -n 5 /opt/renderer/renderer"_qs, apps + u"renderer.desktop"_qs, {}},
         {u"org.example.Splitter"_qs, u"分割"_qs, u"env -S \"/opt/splitter/splitter --x\""_qs,
          apps + u"org.example.Splitter.desktop"_qs, {}},
         {u"org.example.Shelled"_qs, u"外壳"_qs, u"env FOO=1 sh -c \"exec /opt/shelled/shelled\""_qs,
          apps + u"org.example.Shelled.desktop"_qs, {}},
         {u"notes"_qs, u"笔记"_qs, u"/usr/bin/notes %F"_qs, apps + u"notes.desktop"_qs, {}},
         {u"mynotes"_qs, u"我的笔记"_qs, u"/usr/bin/notes %F"_qs, user + u"mynotes.desktop"_qs, {}},
         {u"quake"_qs, u"雷神"_qs, u"env SDL_VIDEODRIVER=x11 /opt/quake/quake"_qs, apps + u"quake.desktop"_qs, {}},
         {u"quake-wayland"_qs, u"雷神"_qs, u"env SDL_VIDEODRIVER=wayland /opt/quake/quake"_qs,
          apps + u"quake-wayland.desktop"_qs, {}},
         {u"org.example.SandA"_qs, u"沙盒甲"_qs, u"/opt/sanda/sanda"_qs, apps + u"org.example.SandA.desktop"_qs, {}},
         {u"org.example.SandB"_qs, u"沙盒乙"_qs, u"/opt/sandb/sandb"_qs, apps + u"org.example.SandB.desktop"_qs, {}},
         {u"gimp"_qs, u"GIMP"_qs, u"gimp-2.10 %U"_qs, apps + u"gimp.desktop"_qs, {}}},
        [](const QString &p) -> std::optional<QString> { return p.startsWith(u'/') ? p : u"/usr/bin/"_qs + p; });
}

// A top-level window of a row: what the client set on it and what the server tells of it.
struct FixtureWindow
{
    quint32 id = 0;
    quint32 netWmPid = 0;   // _NET_WM_PID, 0: none
    quint32 clientPid = 0;  // the X Resource extension's answer, 0: none
    QByteArray wmClass;     // "instance class"
    QByteArray machine{};   // WM_CLIENT_MACHINE, empty: none
    bool afterStart = false; // made after the program first looked at the windows
};
using Windows = QList<FixtureWindow>;

const QString editorBinary = QStringLiteral("/opt/editor/editor"); // what /usr/bin/editor, a script, runs
const QString python = QStringLiteral("/usr/bin/python3.11");
const QString viewer = QStringLiteral("/usr/bin/viewer");

// A window property as clients set it: 8-bit text of the given type.
X11Property textProperty(quint32 type, const QByteArray &text)
{
    return X11Property{type, 8, text};
}

QStringList names(const QList<RunningApp> &list)
{
    QStringList out;
    for (const auto &a : list)
        out.append(u"%1 %2"_qs.arg(a.bundleID).arg(a.pid));
    return out;
}

} // namespace

Q_DECLARE_METATYPE(FixtureWindow)

// The running instances kept from scans of fixture /proc trees, what the running-app seam does with them (terminate,
// hide, never the program itself), and the workspace events on the virtual clock with an X server in memory.
class TestLinuxAppInstances : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startingPointThenLaunchAndEnd();
    void aReusedPidIsANewProcess();
    void aQuietTableIsListedOnlyNowAndThen();
    void aScanLooksOnlyAtTheNewPids_data();
    void aScanLooksOnlyAtTheNewPids();
    void aPidMissingAtItsLookIsLookedAtOnceMore();
    void withAnExitWatchAnEndIsKnownWithoutAListing();
    void aMainProcessThatEndedUnwatchedLeavesAtOnce_data();
    void aMainProcessThatEndedUnwatchedLeavesAtOnce();
    void aProcessReadBeforeItsExecIsReadAgain_data();
    void aProcessReadBeforeItsExecIsReadAgain();
    void theProgramItselfIsNeverAnApp();
    void onlyTheUsersOwnProcessesAreInstances_data();
    void onlyTheUsersOwnProcessesAreInstances();
    void aProcessUserIsReadOnce();
    void listingAndNames();
    void terminateSignalsTheMainProcess();
    void hideIconifiesTheInstanceWindowsOnly();
    void eventsComeFromTheScanEveryFiftyMilliseconds();
    void theTableWatchSendsOneNoticeForMovedCounters();
    void theTableWatchLooksLessOftenAtAStillTable_data();
    void theTableWatchLooksLessOftenAtAStillTable();
    void aStillTableWatchStillNoticesAMove();
    void withATableWatchTheMainThreadScansOnlyWhenNeeded();
    void theTableWatchHandsItsLooksToABusyOwner();
    void aBusyTableIsScannedByTheMainThread();
    void processesThatRanBeforeTheEntriesAreMappedOnceTheyCome();
    void newWindowsAreAnnouncedOncePerInstance();
    void windowsWithoutAPidFindTheirOwner_data();
    void windowsWithoutAPidFindTheirOwner();
    void openingARunningAppActivatesItsTopWindow();
    void activationFollowsTheFrontInstance();
    void aFreshWindowLaunchesBeforeItActivates();
    void aWindowNamesItsOwnersApp_data();
    void aWindowNamesItsOwnersApp();
    void windowsThereBeforeNameTheirOwnersWithoutEvents();
    void whatTheProcessShowsOutranksTheWindow();
    void aProgramOfSeveralEntriesIsToldByItsWindow();
    void windowsNameTheirApps_data();
    void windowsNameTheirApps();
    void theEntriesOfAFamilyRunAsOneApp();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProcTree> m_tree;

    void counters(int threads, qint64 lastPid);
    // Moves the counters in place, with one write of the same length (for a watch's thread that reads them).
    void moveCounters(int threads, qint64 lastPid);
};

void TestLinuxAppInstances::counters(int threads, qint64 lastPid)
{
    ProcTree::write(m_tree->root() + u"/loadavg"_qs, u"0.10 0.20 0.30 1/%1 %2\n"_qs.arg(threads).arg(lastPid).toUtf8());
}

void TestLinuxAppInstances::moveCounters(int threads, qint64 lastPid)
{
    QFile f(m_tree->root() + u"/loadavg"_qs);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray text = u"0.10 0.20 0.30 1/%1 %2\n"_qs.arg(threads).arg(lastPid).toUtf8();
    QCOMPARE(f.write(text), text.size());
}

void TestLinuxAppInstances::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_tree = std::make_unique<ProcTree>(m_dir->path() + u"/proc"_qs);
    m_tree->add(process(1, 0, u"/usr/lib/systemd/systemd"_qs, u"/init.scope"_qs));
}

void TestLinuxAppInstances::cleanup()
{
    m_tree.reset();
    m_dir.reset();
}

void TestLinuxAppInstances::startingPointThenLaunchAndEnd()
{
    m_tree->add(process(100, 1, calc, calcScope(1)));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    QCOMPARE(names(instances.instances()), QStringList{u"org.gnome.Calculator 100"_qs});

    m_tree->add(process(200, 1, calc, calcScope(2)));
    auto changes = instances.refresh();
    QCOMPARE(names(changes.launched), QStringList{u"org.gnome.Calculator 200"_qs});
    QVERIFY(changes.terminated.isEmpty());

    m_tree->add(process(201, 200, u"/usr/libexec/helper"_qs, calcScope(2)));
    changes = instances.refresh();
    QVERIFY(changes.launched.isEmpty() && changes.terminated.isEmpty());
    QCOMPARE(instances.processesOf(u"unit:app-gnome-org.gnome.Calculator-2.scope"_qs), (QList<qint64>{200, 201}));

    // The first process ends: the instance lives on, with the next oldest as its main process.
    m_tree->remove(200);
    changes = instances.refresh();
    QVERIFY(changes.launched.isEmpty() && changes.terminated.isEmpty());
    QCOMPARE(instances.instanceOfProcess(201)->pid, 201);

    m_tree->remove(201);
    changes = instances.refresh();
    QCOMPARE(names(changes.terminated), QStringList{u"org.gnome.Calculator 201"_qs});
    QCOMPARE(changes.terminated.first().instanceID, u"unit:app-gnome-org.gnome.Calculator-2.scope"_qs);
    QCOMPARE(names(instances.instances()), QStringList{u"org.gnome.Calculator 100"_qs});

    // A listing that fails is no mass ending.
    QDir(m_tree->root()).removeRecursively();
    changes = instances.refresh();
    QVERIFY(changes.terminated.isEmpty());
    QCOMPARE(instances.instances().size(), 1);
}

void TestLinuxAppInstances::aReusedPidIsANewProcess()
{
    m_tree->add(process(300, 1, gimp, u"/"_qs, {}, 1000));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    m_tree->replace(process(300, 1, calc, calcScope(9), {}, 5000));
    const auto changes = instances.refresh();
    QCOMPARE(names(changes.terminated), QStringList{u"gimp 300"_qs});
    QCOMPARE(names(changes.launched), QStringList{u"org.gnome.Calculator 300"_qs});
}

void TestLinuxAppInstances::aQuietTableIsListedOnlyNowAndThen()
{
    auto counters = [&](int threads, int lastPid) {
        ProcTree::write(m_tree->root() + u"/loadavg"_qs, u"0.10 0.20 0.30 1/%1 %2\n"_qs.arg(threads).arg(lastPid).toUtf8());
    };
    counters(100, 500);
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    // A process appears while the counters stand still (as they never do on a real machine): the listing is
    // skipped, but not for ever.
    m_tree->add(process(600, 1, gimp));
    for (int i = 0; i < LinuxAppInstances::defaultQuietScansAtMost; ++i)
        QVERIFY(instances.refresh().launched.isEmpty());
    QCOMPARE(names(instances.refresh().launched), QStringList{u"gimp 600"_qs});

    // A new pid handed out, or a thread count that moved, lists the table at once.
    m_tree->add(process(601, 1, calc, calcScope(60)));
    counters(100, 601);
    QCOMPARE(names(instances.refresh().launched), QStringList{u"org.gnome.Calculator 601"_qs});
    m_tree->remove(600);
    counters(99, 601);
    QCOMPARE(names(instances.refresh().terminated), QStringList{u"gimp 600"_qs});
    // Unreadable counters never stop a listing.
    m_tree->remove(601);
    ProcTree::write(m_tree->root() + u"/loadavg"_qs, "garbage");
    QCOMPARE(names(instances.refresh().terminated), QStringList{u"org.gnome.Calculator 601"_qs});
}

void TestLinuxAppInstances::aScanLooksOnlyAtTheNewPids_data()
{
    QTest::addColumn<QStringList>("steps"); // +pid app | ~pid app start | -pid | counters threads lastPid
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<QStringList>("terminated");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("exitWatch");

    const QStringList none;
    // Before each row: gimp 100, calc 505 (there before the last pid wrapped below it), counters 100 threads, pid 500;
    // with an exit watch unless said.
    QTest::newRow("a new process among the new pids")
        << QStringList{u"+520 gimp"_qs, u"counters 101 520"_qs} << QStringList{u"gimp 520"_qs} << none << false << true;
    QTest::newRow("a thread among the new pids is no process")
        << QStringList{u"+515 thread"_qs, u"+520 calc"_qs, u"counters 102 520"_qs}
        << QStringList{u"org.gnome.Calculator 520"_qs} << none << false << true;
    QTest::newRow("pids of processes that have ended already")
        << QStringList{u"+525 gimp"_qs, u"counters 100 530"_qs} << QStringList{u"gimp 525"_qs} << none << false << true;
    QTest::newRow("a known pid taken by a new process")
        << QStringList{u"~505 gimp 9000"_qs, u"counters 100 510"_qs} << QStringList{u"gimp 505"_qs}
        << QStringList{u"org.gnome.Calculator 505"_qs} << false << true;
    QTest::newRow("a new pid that a listing found first") << QStringList{u"counters 100 510"_qs} << none << none << false
                                                          << true;
    QTest::newRow("pids that wrapped to low ones list the table")
        << QStringList{u"+350 calc"_qs, u"counters 101 350"_qs} << QStringList{u"org.gnome.Calculator 350"_qs} << none
        << true << true;
    QTest::newRow("more new pids than a look at each is worth list the table")
        << QStringList{u"+900 gimp"_qs, u"counters 101 %1"_qs.arg(500 + LinuxAppInstances::probeAtMost + 1)}
        << QStringList{u"gimp 900"_qs} << none << true << true;
    QTest::newRow("without an exit watch, a thread count that moved lists the table")
        << QStringList{u"-100"_qs, u"counters 99 500"_qs} << none << QStringList{u"gimp 100"_qs} << true << false;
    QTest::newRow("without an exit watch, a new pid and the same thread count: a look only")
        << QStringList{u"+520 gimp"_qs, u"counters 100 520"_qs} << QStringList{u"gimp 520"_qs} << none << false
        << false;
    QTest::newRow("unreadable counters list the table")
        << QStringList{u"+520 gimp"_qs, u"counters garbage"_qs} << QStringList{u"gimp 520"_qs} << none << true << true;
}

void TestLinuxAppInstances::aScanLooksOnlyAtTheNewPids()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, launched);
    QFETCH(QStringList, terminated);
    QFETCH(bool, listed);
    QFETCH(bool, exitWatch);

    m_tree->add(process(100, 1, gimp));
    m_tree->add(process(505, 1, calc));
    counters(100, 500);
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeExitWatch watch;
    if (exitWatch)
        instances.setExitWatch(&watch);
    const auto exe = [](const QString &app) { return app == u"calc" ? calc : gimp; };
    for (const QString &step : std::as_const(steps)) {
        const QStringList w = step.split(u' ');
        if (w[0] == u"counters" && w.size() == 2) {
            ProcTree::write(m_tree->root() + u"/loadavg"_qs, "garbage");
        } else if (w[0] == u"counters") {
            counters(w[1].toInt(), w[2].toLongLong());
        } else if (w[0].startsWith(u'+')) {
            FixtureProcess p = process(w[0].mid(1).toLongLong(), 1, exe(w[1]));
            if (w[1] == u"thread") {
                p.parentPid = 1;
                p.thread = true; // of gimp 100: its program is gimp's
            }
            m_tree->add(p);
        } else if (w[0].startsWith(u'~')) {
            m_tree->replace(process(w[0].mid(1).toLongLong(), 1, exe(w[1]), u"/"_qs, {}, w[2].toULongLong()));
        } else if (w[0].startsWith(u'-')) {
            m_tree->remove(w[0].mid(1).toLongLong());
        }
    }
    const auto listings = instances.listings();
    const auto changes = instances.refresh();
    QCOMPARE(names(changes.launched), launched);
    QCOMPARE(names(changes.terminated), terminated);
    QCOMPARE(instances.listings() > listings, listed);
}

void TestLinuxAppInstances::aPidMissingAtItsLookIsLookedAtOnceMore()
{
    // A process is given its pid a moment before /proc shows it: the newest pids that were not there yet are looked
    // at once more (with no new pid handed out meanwhile), the older ones are not.
    counters(100, 500);
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    counters(101, 520);
    QVERIFY(instances.refresh().launched.isEmpty());
    QVERIFY(instances.hasUnsettledProcesses());
    m_tree->add(process(520, 1, gimp));
    m_tree->add(process(510, 1, calc));
    const auto listings = instances.listings();
    QCOMPARE(names(instances.refresh().launched), QStringList{u"gimp 520"_qs});
    QVERIFY(!instances.hasUnsettledProcesses());
    QVERIFY(instances.refresh().launched.isEmpty());
    QCOMPARE(instances.listings(), listings);
    // The listing finds the one that was missed for good.
    QCOMPARE(names(instances.refresh(LinuxAppInstances::Listing::always).launched),
             QStringList{u"org.gnome.Calculator 510"_qs});
}

void TestLinuxAppInstances::withAnExitWatchAnEndIsKnownWithoutAListing()
{
    m_tree->add(process(200, 1, calc, calcScope(2)));
    m_tree->add(process(201, 200, u"/usr/libexec/helper"_qs, calcScope(2)));
    m_tree->add(process(300, 1, gimp));
    counters(100, 500);
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeExitWatch watch;
    instances.setExitWatch(&watch);
    // One process of each instance, its main one.
    QCOMPARE(QSet<qint64>(watch.watched.keyBegin(), watch.watched.keyEnd()), (QSet<qint64>{200, 300}));
    const auto listings = instances.listings();

    // The main process ends: the instance goes on with the next one, which is watched in its place.
    m_tree->remove(200);
    watch.end(200);
    counters(99, 500); // a thread count that moves is no news with a watch
    auto changes = instances.refresh();
    QVERIFY(changes.terminated.isEmpty() && changes.launched.isEmpty());
    QCOMPARE(instances.instanceOfProcess(201)->pid, 201);
    QVERIFY(watch.watched.contains(201));

    m_tree->remove(201);
    watch.end(201);
    changes = instances.refresh();
    QCOMPARE(names(changes.terminated), QStringList{u"org.gnome.Calculator 201"_qs});

    // A new instance is watched from its start.
    m_tree->add(process(510, 1, calc));
    counters(99, 510);
    QCOMPARE(names(instances.refresh().launched), QStringList{u"org.gnome.Calculator 510"_qs});
    QVERIFY(watch.watched.contains(510));
    QCOMPARE(instances.listings(), listings);

    // An end the listing finds first (the watch had not told yet) lets go of the watch.
    m_tree->remove(300);
    QCOMPARE(names(instances.refresh(LinuxAppInstances::Listing::always).terminated), QStringList{u"gimp 300"_qs});
    QVERIFY(!watch.watched.contains(300));
}

void TestLinuxAppInstances::aMainProcessThatEndedUnwatchedLeavesAtOnce_data()
{
    QTest::addColumn<QList<qint64>>("endedBeforeTheirWatch");
    QTest::addColumn<QStringList>("launched");
    QTest::addColumn<QList<qint64>>("watched");

    QTest::newRow("its main process, another lives on")
        << QList<qint64>{600} << QStringList{u"org.gnome.Calculator 601"_qs} << QList<qint64>{601};
    QTest::newRow("all of them: an instance that came and went between two looks is never reported")
        << QList<qint64>{600, 601} << QStringList{} << QList<qint64>{};
}

void TestLinuxAppInstances::aMainProcessThatEndedUnwatchedLeavesAtOnce()
{
    QFETCH(QList<qint64>, endedBeforeTheirWatch);
    QFETCH(QStringList, launched);
    QFETCH(QList<qint64>, watched);

    counters(100, 500);
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeExitWatch watch;
    instances.setExitWatch(&watch);
    m_tree->add(process(600, 1, calc, calcScope(60)));
    m_tree->add(process(601, 600, u"/usr/libexec/helper"_qs, calcScope(60)));
    watch.endedAlready = QSet<qint64>(endedBeforeTheirWatch.cbegin(), endedBeforeTheirWatch.cend());
    counters(102, 601);
    const auto changes = instances.refresh();
    QCOMPARE(names(changes.launched), launched);
    QVERIFY(changes.terminated.isEmpty());
    QCOMPARE(QList<qint64>(watch.watched.keyBegin(), watch.watched.keyEnd()), watched);
}

void TestLinuxAppInstances::aProcessReadBeforeItsExecIsReadAgain_data()
{
    QTest::addColumn<QString>("parentExe");
    QTest::addColumn<QString>("cgroup");
    QTest::addColumn<QString>("exeAfterExec");
    QTest::addColumn<QStringList>("environmentAfterExec");
    QTest::addColumn<QStringList>("launchedBeforeExec");
    QTest::addColumn<QStringList>("launchedAfterExec");
    QTest::addColumn<QList<qint64>>("parentInstance"); // empty: the parent is no app

    const QString launcher = u"/usr/bin/launcher"_qs;
    const QString unmapped = u"/usr/bin/unmapped"_qs;
    const QString plain = u"/"_qs;
    const QStringList noEnvironment, none;
    const QList<qint64> noApp;
    QTest::newRow("from a launcher, then an entry's executable")
        << launcher << plain << calc << noEnvironment << none << QStringList{u"org.gnome.Calculator 300"_qs} << noApp;
    QTest::newRow("from a launcher, then with a launcher's variables")
        << launcher << plain << unmapped << gioLaunch(apps + u"gimp.desktop"_qs, 300) << none
        << QStringList{u"gimp 300"_qs} << noApp;
    QTest::newRow("from a launcher, then a program of no entry")
        << launcher << plain << unmapped << noEnvironment << none << none << noApp;
    QTest::newRow("from a launcher, already in the app's unit")
        << launcher << calcScope(30) << calc << noEnvironment << QStringList{u"org.gnome.Calculator 300"_qs} << none
        << noApp;
    QTest::newRow("from an app, then a shell")
        << gimp << plain << u"/bin/bash"_qs << noEnvironment << none << none << QList<qint64>{250};
    QTest::newRow("from an app, then another entry's executable")
        << gimp << plain << calc << noEnvironment << none << QStringList{u"org.gnome.Calculator 300"_qs}
        << QList<qint64>{250};
}

void TestLinuxAppInstances::aProcessReadBeforeItsExecIsReadAgain()
{
    QFETCH(QString, parentExe);
    QFETCH(QString, cgroup);
    QFETCH(QString, exeAfterExec);
    QFETCH(QStringList, environmentAfterExec);
    QFETCH(QStringList, launchedBeforeExec);
    QFETCH(QStringList, launchedAfterExec);
    QFETCH(QList<qint64>, parentInstance);

    // Counters that stand still: an exec moves none of them, and still must not wait for a forced listing.
    ProcTree::write(m_tree->root() + u"/loadavg"_qs, "0.10 0.20 0.30 1/100 500\n");
    m_tree->add(process(250, 1, parentExe));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    const auto parentApp = instances.instanceOfProcess(250);
    QCOMPARE(parentApp.has_value(), !parentInstance.isEmpty());

    // Forked, not yet exec'd: its parent's program and environment.
    m_tree->add(forked(process(300, 250, parentExe, cgroup)));
    ProcTree::write(m_tree->root() + u"/loadavg"_qs, "0.10 0.20 0.30 1/101 300\n");
    QCOMPARE(names(instances.refresh().launched), launchedBeforeExec);

    m_tree->add(process(300, 250, exeAfterExec, cgroup, environmentAfterExec)); // same pid folder: same process
    auto changes = instances.refresh();
    QCOMPARE(names(changes.launched), launchedAfterExec);
    QVERIFY(changes.terminated.isEmpty()); // an instance it stays in goes on
    if (parentApp)
        QCOMPARE(instances.processesOf(parentApp->instanceID), parentInstance);
    if (const auto app = instances.instanceOfProcess(300))
        QCOMPARE(app->executablePath, exeAfterExec);

    // Read once more, it makes no second launch.
    for (int i = 0; i < LinuxAppInstances::recheckListings + 1; ++i) {
        changes = instances.refresh();
        QVERIFY(changes.launched.isEmpty() && changes.terminated.isEmpty());
    }
}

void TestLinuxAppInstances::theProgramItselfIsNeverAnApp()
{
    // Started from a terminal's scope, the program is not part of the terminal's instance, and never listed.
    const qint64 own = 400;
    m_tree->add(process(399, 1, calc, calcScope(4)));
    m_tree->add(process(own, 399, u"/usr/bin/tarnwick"_qs, calcScope(4)));
    m_tree->add(process(401, 1, u"/opt/other/tarnwick"_qs, userScope(u"app-gnome-tarnwick-2.scope"_qs)));
    LinuxAppInstances instances(entries(), m_tree->root(), own);
    QCOMPARE(names(instances.instances()), QStringList{u"org.gnome.Calculator 399"_qs});
    QCOMPARE(instances.processesOf(instances.instanceOfProcess(399)->instanceID), QList<qint64>{399});
    QVERIFY(!instances.instanceOfProcess(own).has_value());

    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller);
    QVERIFY(running.runningApps(u"tarnwick"_qs).isEmpty());
    RunningApp ownApp;
    ownApp.bundleID = u"tarnwick"_qs;
    ownApp.pid = 401;
    ownApp.instanceID = u"unit:app-gnome-tarnwick-2.scope"_qs;
    running.terminate(ownApp);
    QVERIFY(signaller.sent.isEmpty());

    // Its own ending and a new copy of it make no events either.
    m_tree->remove(401);
    m_tree->add(process(402, 1, u"/opt/other/tarnwick"_qs, userScope(u"app-gnome-tarnwick-3.scope"_qs)));
    const auto changes = instances.refresh();
    QVERIFY(changes.launched.isEmpty() && changes.terminated.isEmpty());
}

void TestLinuxAppInstances::onlyTheUsersOwnProcessesAreInstances_data()
{
    QTest::addColumn<QList<FixtureProcess>>("processes");
    QTest::addColumn<QStringList>("expected"); // the instances, "<bundle> <pid>"

    const qint64 other = otherUser();
    QTest::newRow("another user's process in a launcher's unit")
        << QList<FixtureProcess>{ofUser(process(600, 1, calc, calcScope(6)), other)} << QStringList{};
    QTest::newRow("another user's process of an entry's program")
        << QList<FixtureProcess>{ofUser(process(610, 1, gimp), other)} << QStringList{};
    QTest::newRow("another user's process launched as an entry")
        << QList<FixtureProcess>{ofUser(process(620, 1, u"/usr/bin/other"_qs, u"/"_qs,
                                                gioLaunch(apps + u"gimp.desktop"_qs, 620)),
                                        other)}
        << QStringList{};
    QTest::newRow("an app run through sudo: sudo is the user's and no app, the app another user's")
        << QList<FixtureProcess>{process(630, 1, u"/usr/bin/sudo"_qs), ofUser(process(631, 630, gimp), other)}
        << QStringList{};
    QTest::newRow("the user's app started by another user's process (su) is the user's")
        << QList<FixtureProcess>{ofUser(process(640, 1, u"/usr/bin/su"_qs), other), process(641, 640, gimp)}
        << QStringList{u"gimp 641"_qs};
    QTest::newRow("of two processes of one program, the user's")
        << QList<FixtureProcess>{process(650, 1, gimp), ofUser(process(651, 1, gimp), other),
                                 ofUser(process(652, 1, calc, calcScope(8)), other)}
        << QStringList{u"gimp 650"_qs};
}

void TestLinuxAppInstances::onlyTheUsersOwnProcessesAreInstances()
{
    QFETCH(QList<FixtureProcess>, processes);
    QFETCH(QStringList, expected);

    // Started while the program runs: only the user's are launches.
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    for (const auto &p : std::as_const(processes))
        m_tree->add(p);
    QCOMPARE(names(instances.refresh().launched), expected);
    QCOMPARE(names(instances.instances()), expected);
    for (const auto &p : std::as_const(processes)) {
        if (p.uid >= 0)
            QCOMPARE(instances.claimForWindow(p.pid, u"gimp"_qs), std::nullopt);
    }
    // Running when the program starts.
    QCOMPARE(names(LinuxAppInstances(entries(), m_tree->root(), 99999).instances()), expected);
}

void TestLinuxAppInstances::aProcessUserIsReadOnce()
{
    m_tree->add(process(700, 1, gimp));
    m_tree->add(ofUser(process(701, 1, gimp), otherUser()));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    QCOMPARE(names(instances.instances()), QStringList{u"gimp 700"_qs});
    const auto read = instances.processesRead();

    // A listing reads neither again (what their status says now is not looked at).
    m_tree->writeStatus(700, otherUser());
    m_tree->writeStatus(701, qint64(::getuid()));
    const auto changes = instances.refresh(LinuxAppInstances::Listing::always);
    QVERIFY(changes.launched.isEmpty() && changes.terminated.isEmpty());
    QCOMPARE(instances.processesRead(), read);
    QCOMPARE(names(instances.instances()), QStringList{u"gimp 700"_qs});

    // A new process under the other user's pid is read as the new process it is.
    m_tree->replace(process(701, 1, gimp, u"/"_qs, {}, 5000));
    QCOMPARE(names(instances.refresh(LinuxAppInstances::Listing::always).launched), QStringList{u"gimp 701"_qs});
}

void TestLinuxAppInstances::listingAndNames()
{
    m_tree->add(process(500, 1, gimp));
    m_tree->add(process(501, 1, calc, calcScope(5)));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    m_tree->add(process(502, 1, gimp));
    (void)instances.refresh();
    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller);
    QCOMPARE(names(running.all()), (QStringList{u"gimp 500"_qs, u"org.gnome.Calculator 501"_qs, u"gimp 502"_qs}));
    const auto gimps = running.runningApps(u"gimp"_qs);
    QCOMPARE(names(gimps), (QStringList{u"gimp 500"_qs, u"gimp 502"_qs}));
    QCOMPARE(gimps.first().localizedName, u"GIMP 图像编辑器"_qs);
    QCOMPARE(gimps.first().executablePath, gimp);
    QVERIFY(gimps.first().instanceID != gimps.last().instanceID);
    QVERIFY(running.runningApps(u"firefox"_qs).isEmpty());
    QVERIFY(running.runningApps(QString()).isEmpty());
}

void TestLinuxAppInstances::terminateSignalsTheMainProcess()
{
    m_tree->add(process(600, 1, calc, calcScope(6)));
    m_tree->add(process(601, 600, u"/usr/libexec/helper"_qs, calcScope(6)));
    m_tree->add(process(610, 1, gimp));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller);

    const auto calcApp = running.runningApps(u"org.gnome.Calculator"_qs).value(0);
    running.terminate(calcApp);
    QCOMPARE(signaller.sent, QStringList{u"%1 600 %2"_qs.arg(SIGTERM).arg(calc)});

    // An app handed in under another identifier than its instance's is not signalled.
    RunningApp wrong = calcApp;
    wrong.bundleID = u"gimp"_qs;
    running.terminate(wrong);
    QCOMPARE(signaller.sent.size(), 1);

    // Once gone, nothing is signalled for it (its pid may be someone else's by then).
    const auto gimpApp = running.runningApps(u"gimp"_qs).value(0);
    m_tree->remove(610);
    (void)instances.refresh();
    running.terminate(gimpApp);
    QCOMPARE(signaller.sent.size(), 1);
}

void TestLinuxAppInstances::hideIconifiesTheInstanceWindowsOnly()
{
    m_tree->add(process(700, 1, calc, calcScope(7)));
    m_tree->add(process(701, 700, u"/usr/libexec/helper"_qs, calcScope(7)));
    m_tree->add(process(710, 1, gimp));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeX11Display display;
    display.addClient(0x100, 700);
    display.addClient(0x101, 701);
    display.addClient(0x200, 710);
    display.addClient(0x300, 0); // no owner
    X11WindowList windows(&display);
    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller, &windows);

    running.hide(running.runningApps(u"org.gnome.Calculator"_qs).value(0));
    QList<quint32> hidden;
    for (const auto &m : display.messages()) {
        QCOMPARE(m.type, display.atom("WM_CHANGE_STATE"));
        QCOMPARE(m.data[0], 3u); // IconicState
        hidden.append(m.window);
    }
    QCOMPARE(hidden, (QList<quint32>{0x100, 0x101}));
    QVERIFY(signaller.sent.isEmpty());

    LinuxRunningApps windowless(instances, signaller);
    windowless.hide(windowless.runningApps(u"gimp"_qs).value(0));
    QCOMPARE(display.messages().size(), 2);
}

void TestLinuxAppInstances::eventsComeFromTheScanEveryFiftyMilliseconds()
{
    VirtualClock clock;
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    LinuxWorkspaceEvents events(instances, clock);
    QStringList seen;
    connect(&events, &WorkspaceEvents::didLaunch, this, [&](const RunningApp &a) { seen.append(u"launch "_qs + a.bundleID); });
    connect(&events, &WorkspaceEvents::didTerminate, this,
            [&](const RunningApp &a) { seen.append(u"end "_qs + a.bundleID); });

    m_tree->add(process(800, 1, gimp));
    clock.advanceBy(49ms);
    QVERIFY(seen.isEmpty());
    clock.advanceBy(1ms);
    QCOMPARE(seen, QStringList{u"launch gimp"_qs});

    m_tree->add(process(801, 800, gimp));
    clock.advanceBy(50ms);
    m_tree->remove(800);
    clock.advanceBy(50ms);
    QCOMPARE(seen.size(), 1);
    m_tree->remove(801);
    clock.advanceBy(50ms);
    QCOMPARE(seen, (QStringList{u"launch gimp"_qs, u"end gimp"_qs}));
}

void TestLinuxAppInstances::theTableWatchSendsOneNoticeForMovedCounters()
{
    const QString loadavg = m_tree->root() + u"/loadavg"_qs;
    ProcTree::write(loadavg, "0.10 0.20 0.30 1/100 500\n");
    ProcessTableWatch watch(m_tree->root(), 5ms);
    int notices = 0;
    connect(&watch, &ProcessTableWatch::moved, this, [&] { ++notices; });
    watch.start();
    QTest::qWait(60); // a dozen looks at counters that stand still
    QCOMPARE(notices, 0);

    {
        // In place with one write, so that the thread never reads half a file.
        QFile f(loadavg);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write("0.10 0.20 0.30 1/101 501\n"), 25);
    }
    QTRY_COMPARE(notices, 1);
    QTest::qWait(60);
    QCOMPARE(notices, 1);

    // Counters that cannot be read move at every look, but a notice not yet handled is never sent again.
    ProcTree::write(loadavg, "garbage");
    QThread::msleep(200); // no event loop: the looks go on
    QCoreApplication::processEvents();
    QCOMPARE(notices, 2);
}

void TestLinuxAppInstances::theTableWatchLooksLessOftenAtAStillTable_data()
{
    QTest::addColumn<int>("sinceMovedMs");
    QTest::addColumn<int>("nextLookMs");
    QTest::newRow("just moved") << 0 << 50;
    QTest::newRow("still for a moment") << 1999 << 50;
    QTest::newRow("still for the whole while") << 2000 << 250;
    QTest::newRow("still for long") << 3600000 << 250;
}

void TestLinuxAppInstances::theTableWatchLooksLessOftenAtAStillTable()
{
    QFETCH(int, sinceMovedMs);
    QFETCH(int, nextLookMs);
    const ProcessTableWatch::Pace pace{50ms, 250ms, 2s};
    QCOMPARE(ProcessTableWatch::nextLook(pace, std::chrono::milliseconds(sinceMovedMs)),
             Duration(std::chrono::milliseconds(nextLookMs)));
}

void TestLinuxAppInstances::aStillTableWatchStillNoticesAMove()
{
    const QString loadavg = m_tree->root() + u"/loadavg"_qs;
    ProcTree::write(loadavg, "0.10 0.20 0.30 1/100 500\n");
    ProcessTableWatch watch(m_tree->root(), ProcessTableWatch::Pace{5ms, 40ms, 20ms});
    int notices = 0;
    connect(&watch, &ProcessTableWatch::moved, this, [&] { ++notices; });
    watch.start();
    QTest::qWait(120); // still long enough for the longer pace
    QCOMPARE(notices, 0);
    const auto move = [&](const char *counters) {
        QFile f(loadavg);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(counters), 25);
    };
    move("0.10 0.20 0.30 1/101 501\n");
    QTRY_COMPARE(notices, 1);
    // Moving again right after: the short pace is back.
    move("0.10 0.20 0.30 1/102 502\n");
    QTRY_COMPARE(notices, 2);
}

void TestLinuxAppInstances::withATableWatchTheMainThreadScansOnlyWhenNeeded()
{
    const QString loadavg = m_tree->root() + u"/loadavg"_qs;
    // Written in place with one write of the same length, so that the watch's thread never reads half a file.
    const auto counters = [&](int threads, int lastPid) {
        QFile f(loadavg);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QCOMPARE(f.write(u"0.10 0.20 0.30 1/%1 %2\n"_qs.arg(threads).arg(lastPid).toUtf8()), 25);
    };
    counters(100, 500);
    VirtualClock clock;
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    // Started between the instances' first look and the watch's: the events' first scan finds it.
    m_tree->add(process(550, 1, calc, calcScope(55)));
    counters(101, 550);
    ProcessTableWatch watch(m_tree->root(), 5ms);
    LinuxWorkspaceEvents events(instances, clock, nullptr, &watch);
    QStringList seen;
    connect(&events, &WorkspaceEvents::didLaunch, this, [&](const RunningApp &a) { seen.append(u"launch "_qs + a.bundleID); });
    connect(&events, &WorkspaceEvents::didTerminate, this,
            [&](const RunningApp &a) { seen.append(u"end "_qs + a.bundleID); });

    QTRY_COMPARE(seen, QStringList{u"launch org.gnome.Calculator"_qs});
    seen.clear();

    // Moved counters make a scan at once, with no timer of the main thread.
    m_tree->add(process(600, 1, gimp));
    counters(102, 600);
    QTRY_COMPARE(seen, QStringList{u"launch gimp"_qs});
    const quint64 listings = instances.listings();
    clock.advanceBy(LinuxWorkspaceEvents::listingInterval - 1ms);
    QCOMPARE(instances.listings(), listings);

    // Counters that stand still leave a change to the listing every 5 s.
    m_tree->remove(600);
    QTest::qWait(30);
    QCOMPARE(seen.size(), 1);
    clock.advanceBy(1ms);
    QCOMPARE(seen, (QStringList{u"launch gimp"_qs, u"end gimp"_qs}));

    // A young process that may still exec is looked at every 50 ms, counters or not.
    const auto listedAt = clock.monotonicNow();
    m_tree->add(forked(process(700, 1, u"/usr/bin/launcher"_qs)));
    counters(102, 700);
    QTRY_VERIFY(instances.knowsProcess(700));
    QVERIFY(instances.hasUnsettledProcesses());
    m_tree->add(process(700, 1, calc)); // its exec: no counter moves
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QCOMPARE(seen.last(), u"launch org.gnome.Calculator"_qs);
    // Settled once the pids that were handed out but missing are looked at once more, it waits for the listing, 5 s
    // after the last one.
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QVERIFY(!instances.hasUnsettledProcesses());
    const quint64 settled = instances.listings();
    clock.advanceBy(LinuxWorkspaceEvents::listingInterval - (clock.monotonicNow() - listedAt) - 1ms);
    QCOMPARE(instances.listings(), settled);
    clock.advanceBy(1ms);
    QCOMPARE(instances.listings(), settled + 1);
}

void TestLinuxAppInstances::theTableWatchHandsItsLooksToABusyOwner()
{
    // Four-digit pids all through, so that every move is written in place at the same length.
    moveCounters(100, 5000);
    ProcessTableWatch watch(m_tree->root(), ProcessTableWatch::Pace{5ms, 40ms, 100ms},
                            ProcessTableWatch::Counters::lastPid);
    int notices = 0, busy = 0;
    connect(&watch, &ProcessTableWatch::moved, this, [&] { ++notices; });
    connect(&watch, &ProcessTableWatch::busy, this, [&] { ++busy; });
    watch.start();
    // Threads that come and go without a new pid are no news to it.
    moveCounters(101, 5000);
    QTest::qWait(60);
    QCOMPARE(notices, 0);

    // A pid handed out at every look: busy.
    std::atomic<bool> stop = false;
    std::atomic<qint64> last = 5000;
    std::thread mover([&] {
        while (!stop && last < 9999) {
            const qint64 next = last + 1;
            QFile f(m_tree->root() + u"/loadavg"_qs);
            if (f.open(QIODevice::ReadWrite))
                f.write(u"0.10 0.20 0.30 1/101 %1\n"_qs.arg(next).toUtf8());
            last = next;
            std::this_thread::sleep_for(2ms);
        }
    });
    QTRY_VERIFY(busy >= 1); // once per run of moving looks: a loaded machine may break the run meanwhile
    watch.pause();
    QTest::qWait(40); // a look on its way may still notice
    const int paused = notices;
    const int busyWhenPaused = busy;
    QTest::qWait(100);
    stop = true;
    mover.join();
    QCOMPARE(notices, paused);
    QCOMPARE(busy, busyWhenPaused);

    // Resumed with the counters as the owner saw them last: what moved since is noticed at the first look, and
    // nothing more while the table stands still.
    watch.resume(ProcFs::TableMarks{101, last - 1});
    QTRY_COMPARE(notices, paused + 1);
    QTest::qWait(120);
    QCOMPARE(notices, paused + 1);
    QVERIFY(!watch.isPaused());
}

void TestLinuxAppInstances::aBusyTableIsScannedByTheMainThread()
{
    moveCounters(100, 5000);
    VirtualClock clock;
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    ProcessTableWatch watch(m_tree->root(), 5ms);
    LinuxWorkspaceEvents events(instances, clock, nullptr, &watch);
    QStringList seen;
    connect(&events, &WorkspaceEvents::didLaunch, this, [&](const RunningApp &a) { seen.append(u"launch "_qs + a.bundleID); });

    std::atomic<bool> stop = false;
    std::atomic<qint64> last = 5000;
    std::thread mover([&] {
        while (!stop && last < 9998) {
            const qint64 next = last + 1;
            QFile f(m_tree->root() + u"/loadavg"_qs);
            if (f.open(QIODevice::ReadWrite))
                f.write(u"0.10 0.20 0.30 1/100 %1\n"_qs.arg(next).toUtf8());
            last = next;
            std::this_thread::sleep_for(2ms);
        }
    });
    QTRY_VERIFY(watch.isPaused());
    stop = true;
    mover.join();
    QCoreApplication::processEvents(); // a notice the watch sent before its pause

    // The main thread looks every 50 ms now: a process that starts is found at its next look, with no notice.
    const qint64 pid = last + 1;
    m_tree->add(process(pid, 1, gimp));
    moveCounters(100, pid);
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QCOMPARE(seen, QStringList{u"launch gimp"_qs});
    // Still for 2 s: the watch looks again.
    clock.advanceBy(LinuxWorkspaceEvents::stillAfter - 1ms);
    QVERIFY(watch.isPaused());
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QVERIFY(!watch.isPaused());
}

void TestLinuxAppInstances::processesThatRanBeforeTheEntriesAreMappedOnceTheyCome()
{
    // Started from a shell before the program: an entry's executable with a child of its own, a program of no
    // entry, and a launcher's unit (which maps without entries).
    m_tree->add(process(400, 1, gimp));
    m_tree->add(process(401, 400, gimp));
    m_tree->add(process(410, 1, u"/usr/bin/unmapped"_qs));
    m_tree->add(process(420, 1, calc, calcScope(42)));
    LinuxAppInstances instances({}, m_tree->root(), 99999);
    QCOMPARE(names(instances.instances()), QStringList{u"org.gnome.Calculator 420"_qs});
    QVERIFY(!instances.hasEntries());

    instances.setEntries(entries());
    QVERIFY(instances.hasEntries());
    QCOMPARE(names(instances.instances()), (QStringList{u"org.gnome.Calculator 420"_qs, u"gimp 400"_qs}));
    const auto gimpApp = instances.instanceOfProcess(401);
    QVERIFY(gimpApp);
    QCOMPARE(gimpApp->localizedName, u"GIMP 图像编辑器"_qs);
    QCOMPARE(instances.processesOf(gimpApp->instanceID), (QList<qint64>{400, 401}));
    QVERIFY(!instances.instanceOfProcess(410));
    // It ran before: no launch now, but its end is reported as any other.
    auto changes = instances.refresh();
    QVERIFY(changes.launched.isEmpty() && changes.terminated.isEmpty());
    m_tree->remove(401);
    m_tree->remove(400);
    changes = instances.refresh();
    QCOMPARE(changes.terminated.size(), 1);
    QCOMPARE(changes.terminated.first().instanceID, gimpApp->instanceID);
    // Entries set again keep the instances that have an app.
    const auto calcInstance = instances.instanceOfProcess(420)->instanceID;
    instances.setEntries(entries());
    QCOMPARE(instances.instanceOfProcess(420)->instanceID, calcInstance);
}

void TestLinuxAppInstances::newWindowsAreAnnouncedOncePerInstance()
{
    m_tree->add(process(500, 1, gimp));
    VirtualClock clock;
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeX11Display display;
    display.addClient(0x10, 500); // there before: not new
    LinuxWorkspaceEvents events(instances, clock, &display);
    QStringList seen;
    connect(&events, &WorkspaceEvents::didLaunch, this, [&](const RunningApp &a) { seen.append(u"launch "_qs + a.bundleID); });
    connect(&events, &WorkspaceEvents::didOpenWindow, this,
            [&](const RunningApp &a) { seen.append(u"window %1 %2"_qs.arg(a.bundleID).arg(a.pid)); });

    display.announceClients();
    QVERIFY(seen.isEmpty());
    // A second window of the running app, then an app whose process the scan has not seen yet with two windows at
    // once: its launch comes first, then one window event.
    display.addClient(0x11, 500);
    display.announceClients();
    m_tree->add(process(510, 1, calc, calcScope(51)));
    display.addClient(0x20, 510);
    display.addClient(0x21, 510);
    display.announceClients();
    QCOMPARE(seen, (QStringList{u"window gimp 500"_qs, u"launch org.gnome.Calculator"_qs,
                                u"window org.gnome.Calculator 510"_qs}));
    // A window of a program that is no app, and an unchanged list, announce nothing.
    m_tree->add(process(520, 1, u"/usr/bin/unmapped"_qs));
    display.addClient(0x30, 520);
    display.announceClients();
    display.announceClients();
    QCOMPARE(seen.size(), 3);
    // A window put away that comes back is a window of its instance again, whichever of its processes owns it.
    events.windowShownAgain(500);
    events.windowShownAgain(520);
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen.last(), u"window gimp 500"_qs);
}

void TestLinuxAppInstances::windowsWithoutAPidFindTheirOwner_data()
{
    QTest::addColumn<quint32>("clientPid");
    QTest::addColumn<QByteArray>("instanceName");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QString>("owner"); // "bundle pid", empty: none

    QTest::newRow("the client's process") << 610u << QByteArray("x") << QByteArray("X") << u"gimp 610"_qs;
    QTest::newRow("its class names an entry's StartupWMClass")
        << 0u << QByteArray("main") << QByteArray("Gnome-calculator-window") << u"org.gnome.Calculator 620"_qs;
    QTest::newRow("its instance is an entry's program") << 0u << QByteArray("gimp-2.10") << QByteArray("Gimp")
                                                        << u"gimp 610"_qs;
    QTest::newRow("its class is an entry's program, letter case aside")
        << 0u << QByteArray("") << QByteArray("GIMP-2.10") << u"gimp 610"_qs;
    QTest::newRow("a class of no entry") << 0u << QByteArray("xlogo") << QByteArray("XLogo") << QString();
    QTest::newRow("a StartupWMClass outranks a program's name")
        << 0u << QByteArray("gimp-2.10") << QByteArray("Gnome-calculator-window") << u"org.gnome.Calculator 620"_qs;
}

void TestLinuxAppInstances::windowsWithoutAPidFindTheirOwner()
{
    QFETCH(quint32, clientPid);
    QFETCH(QByteArray, instanceName);
    QFETCH(QByteArray, className);
    QFETCH(QString, owner);

    m_tree->add(process(610, 1, gimp));
    m_tree->add(process(620, 1, calc, calcScope(62)));
    const auto resolve = [](const QString &p) -> std::optional<QString> {
        return p.startsWith(u'/') ? p : u"/usr/bin/"_qs + p;
    };
    LinuxAppInstances instances(
        DesktopEntryLookup({{u"gimp"_qs, u"GIMP"_qs, u"gimp-2.10 %U"_qs, apps + u"gimp.desktop"_qs, {}},
                            {u"org.gnome.Calculator"_qs, u"计算器"_qs, calc, apps + u"org.gnome.Calculator.desktop"_qs,
                             u"gnome-calculator-window"_qs}},
                           resolve),
        m_tree->root(), 99999);
    FakeX11Display display;
    display.addAnonymousClient(0x40, clientPid, instanceName, className);
    X11WindowList windows(&display, X11WindowList::Options{true, [&instances](const QString &i, const QString &c) {
                                                               return instances.processForWindowClass(i, c);
                                                           }});
    const auto all = windows.allWindows();
    QString found;
    if (!all.isEmpty()) {
        const auto app = instances.instanceOfProcess(all.first().ownerPID);
        found = app ? u"%1 %2"_qs.arg(app->bundleID).arg(all.first().ownerPID) : u"no app"_qs;
    }
    QCOMPARE(found, owner);
    // The activation watch maps the window the same way.
    VirtualClock clock;
    LinuxWorkspaceEvents events(instances, clock, &display);
    QStringList activated;
    connect(&events, &WorkspaceEvents::didActivate, this,
            [&](const RunningApp &a) { activated.append(u"%1 %2"_qs.arg(a.bundleID).arg(a.pid)); });
    display.activate(0x40);
    QCOMPARE(activated, owner.isEmpty() ? QStringList{} : QStringList{owner});
}

void TestLinuxAppInstances::openingARunningAppActivatesItsTopWindow()
{
    m_tree->add(process(700, 1, gimp));
    m_tree->add(process(701, 700, gimp));
    m_tree->add(process(710, 1, calc, calcScope(71)));
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeX11Display display;
    display.setWords(FakeX11Display::root, "_NET_CURRENT_DESKTOP", FakeX11Display::cardinalType, {1});
    display.addClient(0x10, 700);
    display.addClient(0x11, 701);
    display.addClient(0x12, 700);
    display.addClient(0x20, 710);
    display.setWords(0x10, "_NET_WM_DESKTOP", FakeX11Display::cardinalType, {1});
    display.setWords(0x11, "_NET_WM_DESKTOP", FakeX11Display::cardinalType, {0xFFFFFFFF}); // on every desktop
    display.setWords(0x12, "_NET_WM_DESKTOP", FakeX11Display::cardinalType, {0});          // another desktop
    display.setWords(0x20, "_NET_WM_DESKTOP", FakeX11Display::cardinalType, {0});
    display.setWords(FakeX11Display::root, "_NET_CLIENT_LIST_STACKING", FakeX11Display::windowType,
                     {0x11, 0x20, 0x10, 0x12});
    // The program's own window is active, with the time of the click that asked for the app.
    const auto own = quint32(AppIdentity::processID());
    display.addClient(0x90, own);
    display.setWords(0x90, "_NET_WM_USER_TIME_WINDOW", FakeX11Display::windowType, {0x91});
    display.setWords(0x91, "_NET_WM_USER_TIME", FakeX11Display::cardinalType, {123456});
    display.setWords(FakeX11Display::root, "_NET_ACTIVE_WINDOW", FakeX11Display::windowType, {0x90});
    X11WindowList windows(&display);
    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller, &windows);

    QVERIFY(running.activateWindowOfEntry(apps + u"gimp.desktop"_qs));
    QCOMPARE(display.messages().size(), 1);
    const auto m = display.messages().first();
    QCOMPARE(m.window, 0x10u); // the topmost of the app's windows on this desktop
    QCOMPARE(m.type, display.atom("_NET_ACTIVE_WINDOW"));
    QCOMPARE(m.data, (std::array<quint32, 5>{2, 123456, 0x90, 0, 0}));
    // An app whose windows are all on other desktops, and an app that does not run, are opened as usual.
    QVERIFY(!running.activateWindowOfEntry(apps + u"org.gnome.Calculator.desktop"_qs));
    QVERIFY(!running.activateWindowOfEntry(apps + u"other.desktop"_qs));
    QCOMPARE(display.messages().size(), 1);
    // Someone else's active window gives no time to borrow.
    display.setWords(FakeX11Display::root, "_NET_ACTIVE_WINDOW", FakeX11Display::windowType, {0x20});
    QVERIFY(running.activateWindowOfEntry(apps + u"gimp.desktop"_qs));
    QCOMPARE(display.messages().last().data, (std::array<quint32, 5>{2, 0, 0x20, 0, 0}));

    QVERIFY(running.canHide());
    QVERIFY(running.hasWindows(*instances.instanceOfProcess(700)));
    X11WindowList wayland(&display, X11WindowList::Options{false, {}});
    LinuxRunningApps underWayland(instances, signaller, &wayland);
    QVERIFY(!underWayland.canHide());
    LinuxRunningApps windowless(instances, signaller);
    QVERIFY(!windowless.canHide());
    QVERIFY(!windowless.hasWindows(*instances.instanceOfProcess(700)));
}

void TestLinuxAppInstances::activationFollowsTheFrontInstance()
{
    m_tree->add(process(900, 1, gimp));
    m_tree->add(process(901, 900, gimp));
    m_tree->add(process(910, 1, calc, calcScope(10)));
    m_tree->add(process(920, 1, u"/usr/bin/unmapped"_qs));
    VirtualClock clock;
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeX11Display display;
    display.addClient(0x10, 900);
    display.addClient(0x11, 901);
    display.addClient(0x20, 910);
    display.addClient(0x30, 920);
    display.addClient(0x40, 0);
    LinuxWorkspaceEvents events(instances, clock, &display);
    QVERIFY(display.isWatching());
    QStringList activated;
    connect(&events, &WorkspaceEvents::didActivate, this,
            [&](const RunningApp &a) { activated.append(u"%1 %2"_qs.arg(a.bundleID).arg(a.pid)); });

    display.activate(0x10);
    display.activate(0x10); // the window manager set the same window again
    QCOMPARE(activated, QStringList{u"gimp 900"_qs});
    display.activate(0x11); // another window of the same instance (its own window back from its question)
    QCOMPARE(activated, (QStringList{u"gimp 900"_qs, u"gimp 900"_qs}));
    display.activate(0x20);
    QCOMPARE(activated.last(), u"org.gnome.Calculator 910"_qs);
    display.activate(0x30); // a program that is no app
    display.activate(0x40); // a window without an owner
    display.activate(0);
    display.activate(0x20); // back to the same instance after others
    QCOMPARE(activated, (QStringList{u"gimp 900"_qs, u"gimp 900"_qs, u"org.gnome.Calculator 910"_qs,
                                     u"org.gnome.Calculator 910"_qs}));

    // Without a display there is nothing to watch and no activation can come.
    FakeX11Display none(false);
    LinuxWorkspaceEvents blind(instances, clock, &none);
    QVERIFY(!none.isWatching());
}

void TestLinuxAppInstances::aFreshWindowLaunchesBeforeItActivates()
{
    VirtualClock clock;
    LinuxAppInstances instances(entries(), m_tree->root(), 99999);
    FakeX11Display display;
    LinuxWorkspaceEvents events(instances, clock, &display);
    QStringList seen;
    connect(&events, &WorkspaceEvents::didLaunch, this, [&](const RunningApp &a) { seen.append(u"launch "_qs + a.bundleID); });
    connect(&events, &WorkspaceEvents::didActivate, this,
            [&](const RunningApp &a) { seen.append(u"activate "_qs + a.bundleID); });
    m_tree->add(process(950, 1, gimp));
    display.addClient(0x50, 950);
    display.activate(0x50);
    QCOMPARE(seen, (QStringList{u"launch gimp"_qs, u"activate gimp"_qs}));
    clock.advanceBy(250ms);
    QCOMPARE(seen.size(), 2);
}

void TestLinuxAppInstances::aWindowNamesItsOwnersApp_data()
{
    QTest::addColumn<qint64>("owner");
    QTest::addColumn<bool>("withPid"); // else the client's process tells the owner
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QByteArray>("type"); // the name of the property's type atom
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("events");

    const QStringList editor{u"launch editor 600"_qs, u"window editor 600"_qs};
    const QStringList notes{u"launch org.example.Notes 610"_qs, u"window org.example.Notes 610"_qs};
    const QByteArray wmClass("WM_CLASS"), gtk("_GTK_APPLICATION_ID"), kde("_KDE_NET_WM_DESKTOP_FILE");
    QTest::newRow("a launch script's program, by WM_CLASS")
        << qint64(600) << true << wmClass << QByteArray("STRING") << QByteArray("editor\0Editor\0") << editor;
    QTest::newRow("a launch script's program without _NET_WM_PID")
        << qint64(600) << false << wmClass << QByteArray("STRING") << QByteArray("editor\0Editor\0") << editor;
    QTest::newRow("an interpreter's script, by _GTK_APPLICATION_ID")
        << qint64(610) << true << gtk << QByteArray("UTF8_STRING") << QByteArray("org.example.Notes") << notes;
    QTest::newRow("an interpreter's script, by _GTK_APPLICATION_ID ended by a NUL, without _NET_WM_PID")
        << qint64(610) << false << gtk << QByteArray("UTF8_STRING") << QByteArray("org.example.Notes\0") << notes;
    QTest::newRow("an interpreter's script, by _KDE_NET_WM_DESKTOP_FILE as a file name")
        << qint64(610) << true << kde << QByteArray("STRING") << QByteArray("org.example.Notes.desktop") << notes;
    QTest::newRow("a property of a type that is no text names nothing")
        << qint64(610) << true << gtk << QByteArray("ATOM") << QByteArray("org.example.Notes") << QStringList{};
    QTest::newRow("a class of no entry")
        << qint64(600) << true << wmClass << QByteArray("STRING") << QByteArray("xlogo\0XLogo\0") << QStringList{};
    QTest::newRow("an interpreter's class")
        << qint64(610) << true << wmClass << QByteArray("STRING") << QByteArray("python3\0Python3\0")
        << QStringList{};
    QTest::newRow("a window with none of these")
        << qint64(600) << true << QByteArray() << QByteArray() << QByteArray() << QStringList{};
}

void TestLinuxAppInstances::aWindowNamesItsOwnersApp()
{
    QFETCH(qint64, owner);
    QFETCH(bool, withPid);
    QFETCH(QByteArray, property);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, events);

    VirtualClock clock;
    LinuxAppInstances instances(packagedEntries(), m_tree->root(), 99999);
    FakeX11Display display;
    LinuxWorkspaceEvents events_(instances, clock, &display);
    QStringList seen;
    connect(&events_, &WorkspaceEvents::didLaunch, this,
            [&](const RunningApp &a) { seen.append(u"launch %1 %2"_qs.arg(a.bundleID).arg(a.pid)); });
    connect(&events_, &WorkspaceEvents::didOpenWindow, this,
            [&](const RunningApp &a) { seen.append(u"window %1 %2"_qs.arg(a.bundleID).arg(a.pid)); });
    // Started from a shell: the script's binary with a process of its own and a helper, or the interpreter.
    m_tree->add(process(600, 1, editorBinary));
    m_tree->add(process(601, 600, editorBinary));
    m_tree->add(process(602, 600, u"/opt/editor/crash-reporter"_qs));
    m_tree->add(process(610, 1, python));
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QVERIFY(instances.instances().isEmpty()); // nothing the processes show names an app
    QVERIFY(seen.isEmpty());

    if (withPid)
        display.addClient(0x70, quint32(owner));
    else
        display.addAnonymousClient(0x70, quint32(owner));
    if (!property.isEmpty()) {
        const quint32 typeAtom = type == "STRING" ? FakeX11Display::stringType
                                 : type == "ATOM" ? FakeX11Display::atomType
                                                  : display.atom(type);
        display.setRaw(0x70, property, textProperty(typeAtom, value));
    }
    display.announceClients();
    QCOMPARE(seen, events);
    if (events.isEmpty()) {
        QVERIFY(!instances.instanceOfProcess(owner));
        return;
    }
    // The owner and its processes of the same program are the instance; a helper of another program is not.
    const auto app = instances.instanceOfProcess(owner);
    QVERIFY(app);
    const QList<qint64> members = owner == 600 ? QList<qint64>{600, 601} : QList<qint64>{610};
    QCOMPARE(instances.processesOf(app->instanceID), members);
    QVERIFY(!instances.instanceOfProcess(602));
    QCOMPARE(app->localizedName, owner == 600 ? u"编辑器"_qs : u"笔记"_qs);
    // What acts on the app reaches it: its window is iconified, its main process asked to end.
    X11WindowList windows(&display);
    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller, &windows);
    running.hide(running.runningApps(app->bundleID).value(0));
    QCOMPARE(display.messages().size(), 1);
    QCOMPARE(display.messages().first().window, 0x70u);
    running.terminate(running.runningApps(app->bundleID).value(0));
    QCOMPARE(signaller.sent,
             QStringList{u"%1 %2 %3"_qs.arg(SIGTERM).arg(owner).arg(owner == 600 ? editorBinary : python)});
    // It ends as any instance does, with its last process.
    QStringList ended;
    connect(&events_, &WorkspaceEvents::didTerminate, this, [&](const RunningApp &a) { ended.append(a.bundleID); });
    for (const qint64 pid : {600, 601, 602, 610})
        m_tree->remove(pid);
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QCOMPARE(ended, QStringList{app->bundleID});
    QVERIFY(instances.instances().isEmpty());
}

void TestLinuxAppInstances::windowsThereBeforeNameTheirOwnersWithoutEvents()
{
    // Started from a shell before the program, with their windows up.
    m_tree->add(process(600, 1, editorBinary));
    m_tree->add(process(610, 1, python));
    m_tree->add(process(620, 1, u"/usr/bin/xlogo"_qs));
    VirtualClock clock;
    LinuxAppInstances instances({}, m_tree->root(), 99999);
    FakeX11Display display;
    display.addAnonymousClient(0x60, 600, "editor", "Editor");
    display.addClient(0x61, 610);
    display.setRaw(0x61, "_GTK_APPLICATION_ID", textProperty(display.atom("UTF8_STRING"), "org.example.Notes"));
    display.addAnonymousClient(0x62, 620, "xlogo", "XLogo");
    LinuxWorkspaceEvents events(instances, clock, &display);
    QStringList seen;
    for (auto signal : {&WorkspaceEvents::didLaunch, &WorkspaceEvents::didOpenWindow, &WorkspaceEvents::didActivate})
        connect(&events, signal, this, [&](const RunningApp &a) { seen.append(u"%1 %2"_qs.arg(a.bundleID).arg(a.pid)); });

    // Before the entries come, no window can name anything.
    events.claimWindowOwners();
    QVERIFY(instances.instances().isEmpty());
    instances.setEntries(packagedEntries());
    events.claimWindowOwners();
    QCOMPARE(names(instances.instances()), (QStringList{u"editor 600"_qs, u"org.example.Notes 610"_qs}));
    QVERIFY(seen.isEmpty()); // they ran before: no launch, no window
    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller);
    QCOMPARE(names(running.runningApps(u"editor"_qs)), QStringList{u"editor 600"_qs});
    // Claimed once, they stay: entries set again change nothing, and their activation is an activation.
    instances.setEntries(packagedEntries());
    events.claimWindowOwners();
    QCOMPARE(instances.instances().size(), 2);
    display.activate(0x60);
    QCOMPARE(seen, QStringList{u"editor 600"_qs});
}

void TestLinuxAppInstances::whatTheProcessShowsOutranksTheWindow()
{
    VirtualClock clock;
    LinuxAppInstances instances(packagedEntries(), m_tree->root(), 99999);
    FakeX11Display display;
    LinuxWorkspaceEvents events(instances, clock, &display);
    QStringList seen;
    connect(&events, &WorkspaceEvents::didLaunch, this, [&](const RunningApp &a) { seen.append(u"launch "_qs + a.bundleID); });
    connect(&events, &WorkspaceEvents::didOpenWindow, this,
            [&](const RunningApp &a) { seen.append(u"window %1 %2"_qs.arg(a.bundleID).arg(a.pid)); });
    // Each window names the editor, but its process shows an app of its own: a launcher's unit, an entry launched
    // through GIO, an entry's own executable, a command line that tells one of several entries.
    m_tree->add(process(630, 1, editorBinary, calcScope(63)));
    m_tree->add(process(640, 1, editorBinary, u"/"_qs, gioLaunch(apps + u"gimp.desktop"_qs, 640)));
    m_tree->add(process(650, 1, gimp));
    m_tree->add(withCommandLine(process(660, 1, viewer), {u"viewer"_qs, u"--big"_qs, u"a.png"_qs}));
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    seen.clear();
    quint32 window = 0x80;
    for (const quint32 pid : {630, 640, 650, 660}) {
        display.addClient(window, pid);
        display.setRaw(window++, "WM_CLASS", textProperty(FakeX11Display::stringType, "editor\0Editor\0"));
    }
    display.announceClients();
    QCOMPARE(seen, (QStringList{u"window org.gnome.Calculator 630"_qs, u"window gimp 640"_qs, u"window gimp 650"_qs,
                                u"window viewer-big 660"_qs}));
    for (const auto &app : instances.instances())
        QVERIFY(app.bundleID != u"editor"_qs);
}

void TestLinuxAppInstances::aProgramOfSeveralEntriesIsToldByItsWindow()
{
    VirtualClock clock;
    LinuxAppInstances instances(packagedEntries(), m_tree->root(), 99999);
    FakeX11Display display;
    LinuxWorkspaceEvents events(instances, clock, &display);
    QStringList seen;
    connect(&events, &WorkspaceEvents::didLaunch, this,
            [&](const RunningApp &a) { seen.append(u"launch %1 %2"_qs.arg(a.bundleID).arg(a.pid)); });
    connect(&events, &WorkspaceEvents::didActivate, this,
            [&](const RunningApp &a) { seen.append(u"activate %1 %2"_qs.arg(a.bundleID).arg(a.pid)); });
    // A process whose command line cannot be read (or that wrote another over it) tells none of the entries of its
    // program; its window does, as soon as it is activated (before the client list says so).
    m_tree->add(process(700, 1, viewer));
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QVERIFY(seen.isEmpty());
    display.addClient(0x90, 700);
    display.setRaw(0x90, "WM_CLASS", textProperty(FakeX11Display::stringType, "viewer\0Viewer\0"));
    display.activate(0x90);
    QCOMPARE(seen, (QStringList{u"launch viewer 700"_qs, u"activate viewer 700"_qs}));
    // A process it starts later runs the same program with arguments of its own, and is part of it.
    m_tree->add(withCommandLine(process(701, 700, viewer), {u"viewer"_qs, u"--big"_qs, u"--thumbnailer"_qs}));
    clock.advanceBy(LinuxWorkspaceEvents::scanInterval);
    QCOMPARE(instances.instanceOfProcess(701)->instanceID, instances.instanceOfProcess(700)->instanceID);
    QCOMPARE(seen.size(), 2);
}

void TestLinuxAppInstances::windowsNameTheirApps_data()
{
    QTest::addColumn<QList<FixtureProcess>>("processes");
    QTest::addColumn<Windows>("windows");
    QTest::addColumn<QStringList>("expected"); // per window: "<bundle> <pid>", "no app" or "none" (no owner)

    const QString user = u"/home/u/.local/share/applications/"_qs;
    const QString notesBinary = u"/usr/bin/notes"_qs, sandA = u"/opt/sanda/sanda"_qs, sandB = u"/opt/sandb/sandb"_qs;
    const QByteArray nameless("main Main"); // a class that names no entry
    QTest::newRow("env with assignments and options in front, started from a shell")
        << QList<FixtureProcess>{process(1000, 1, u"/opt/tuner/tuner"_qs)}
        << Windows{{0x10, 1000, 1000, nameless}} << QStringList{u"tuner 1000"_qs};
    QTest::newRow("nice -n 5 in front")
        << QList<FixtureProcess>{process(1010, 1, u"/opt/renderer/renderer"_qs)}
        << Windows{{0x10, 1010, 1010, nameless}} << QStringList{u"renderer 1010"_qs};
    QTest::newRow("env -S in front: as before, neither its program nor its name names it")
        << QList<FixtureProcess>{process(1020, 1, u"/opt/splitter/splitter"_qs)}
        << Windows{{0x10, 1020, 1020, "splitter Splitter"}} << QStringList{u"no app"_qs};
    QTest::newRow("env in front of a shell: no app by what the shell runs")
        << QList<FixtureProcess>{process(1030, 1, u"/opt/shelled/shelled"_qs)}
        << Windows{{0x10, 1030, 1030, "shelled Shelled"}} << QStringList{u"no app"_qs};
    QTest::newRow("a copied entry's program started from a shell: their app, named by the first")
        << QList<FixtureProcess>{process(1040, 1, notesBinary)} << Windows{{0x10, 1040, 1040, nameless}}
        << QStringList{u"notes 1040"_qs};
    QTest::newRow("a launch that names the copy is the copy's")
        << QList<FixtureProcess>{process(1050, 1, notesBinary, u"/"_qs, gioLaunch(user + u"mynotes.desktop"_qs, 1050))}
        << Windows{{0x10, 1050, 1050, nameless}} << QStringList{u"mynotes 1050"_qs};
    QTest::newRow("the copy's window that names only their program finds the copy's instance")
        << QList<FixtureProcess>{process(1060, 1, notesBinary, u"/"_qs, gioLaunch(user + u"mynotes.desktop"_qs, 1060))}
        << Windows{{0x10, 0, 0, "notes Notes"}} << QStringList{u"mynotes 1060"_qs};
    QTest::newRow("entries that differ only in env's assignments are one app")
        << QList<FixtureProcess>{process(1070, 1, u"/opt/quake/quake"_qs)} << Windows{{0x10, 1070, 1070, nameless}}
        << QStringList{u"quake 1070"_qs};
    // Pid 2 here is a process of the user's that runs another app: it names no window the server names otherwise.
    QTest::newRow("two sandboxed windows with pid 2: each its own app")
        << QList<FixtureProcess>{process(2, 1, gimp), process(1100, 1, sandA), process(1110, 1, sandB)}
        << Windows{{0x10, 2, 1100, nameless}, {0x11, 2, 1110, nameless}}
        << QStringList{u"org.example.SandA 1100"_qs, u"org.example.SandB 1110"_qs};
    QTest::newRow("a pid 2 window with no X Resource answer: a kernel thread is no owner, its class names its app")
        << QList<FixtureProcess>{process(2, 0), process(1120, 1, sandA)} << Windows{{0x10, 2, 0, "sanda Sanda"}}
        << QStringList{u"org.example.SandA 1120"_qs};
    QTest::newRow("a pid 2 window with no X Resource answer and a class of no app: no owner")
        << QList<FixtureProcess>{process(2, 0), process(1130, 1, sandA)} << Windows{{0x10, 2, 0, nameless}}
        << QStringList{u"none"_qs};
    QTest::newRow("a _NET_WM_PID that the server's answer contradicts counts for nothing")
        << QList<FixtureProcess>{process(1200, 1, gimp), process(1210, 1, sandA)}
        << Windows{{0x10, 1200, 1210, nameless}} << QStringList{u"org.example.SandA 1210"_qs};
    QTest::newRow("no answer: a process of the user that started before the window is its owner")
        << QList<FixtureProcess>{process(1300, 1, gimp)} << Windows{{0x10, 1300, 0, nameless, {}, true}}
        << QStringList{u"gimp 1300"_qs};
    QTest::newRow("no answer: a process that started after the window was first seen is not")
        << QList<FixtureProcess>{process(1310, 1, gimp, u"/"_qs, {}, quint64(1) << 60)}
        << Windows{{0x10, 1310, 0, nameless, {}, true}} << QStringList{u"none"_qs};
    QTest::newRow("no answer: a window there before the program skips that test")
        << QList<FixtureProcess>{process(1320, 1, gimp, u"/"_qs, {}, quint64(1) << 60)}
        << Windows{{0x10, 1320, 0, nameless}} << QStringList{u"gimp 1320"_qs};
    QTest::newRow("a window naming another host whose _NET_WM_PID is the server's client is that process's")
        << QList<FixtureProcess>{process(1400, 1, gimp)}
        << Windows{{0x10, 1400, 1400, nameless, "elsewhere.example.org"}} << QStringList{u"gimp 1400"_qs};
    // ssh carries the window here; its _NET_WM_PID, a pid of the other host, is a local gimp's too.
    QTest::newRow("a forwarded window: the server names ssh, the window another pid; no owner, whatever its class says")
        << QList<FixtureProcess>{process(1400, 1, gimp), process(1405, 1, u"/usr/bin/ssh"_qs)}
        << Windows{{0x10, 1400, 1405, "gimp-2.10 Gimp", "far"}, {0x11, 0, 1405, "gimp-2.10 Gimp", "far"}}
        << QStringList{u"none"_qs, u"none"_qs};
    QTest::newRow("no X Resource answer and another host: no owner, whatever its pid and class say")
        << QList<FixtureProcess>{process(1400, 1, gimp)} << Windows{{0x11, 1400, 0, "gimp-2.10 Gimp", "far"}}
        << QStringList{u"none"_qs};
    QTest::newRow("a window of another user's process names no app, though its class does")
        << QList<FixtureProcess>{ofUser(process(1420, 1, python), otherUser())}
        << Windows{{0x10, 1420, 1420, "gimp-2.10 Gimp"}} << QStringList{u"no app"_qs};
    QTest::newRow("a window of this host")
        << QList<FixtureProcess>{process(1410, 1, gimp)}
        << Windows{{0x10, 1410, 1410, nameless, QSysInfo::machineHostName().toLatin1()},
                   {0x11, 1410, 0, nameless, "localhost"}}
        << QStringList{u"gimp 1410"_qs, u"gimp 1410"_qs};
}

void TestLinuxAppInstances::windowsNameTheirApps()
{
    QFETCH(QList<FixtureProcess>, processes);
    QFETCH(Windows, windows);
    QFETCH(QStringList, expected);

    for (const auto &p : processes)
        m_tree->add(p);
    LinuxAppInstances instances(wrappedEntries(), m_tree->root(), 99999);
    FakeX11Display display;
    const auto add = [&display](const FixtureWindow &w) {
        const QList<QByteArray> names = w.wmClass.split(' ');
        display.addAnonymousClient(w.id, w.clientPid, names.value(0), names.value(1));
        if (w.netWmPid)
            display.setWords(w.id, "_NET_WM_PID", FakeX11Display::cardinalType, {w.netWmPid});
        if (!w.machine.isEmpty())
            display.setRaw(w.id, "WM_CLIENT_MACHINE", X11Property{FakeX11Display::stringType, 8, w.machine});
    };
    for (const auto &w : std::as_const(windows)) {
        if (!w.afterStart)
            add(w);
    }
    // The program's window list, as main.cpp makes it, and the workspace events take their first look.
    VirtualClock clock;
    LinuxWorkspaceEvents events(instances, clock, &display);
    X11WindowList list(&display, X11WindowList::Options{true,
                                                        [&instances](const QString &i, const QString &c) {
                                                            return instances.processForWindowClass(i, c);
                                                        },
                                                        m_tree->root()});
    (void)list.clients();
    for (const auto &w : std::as_const(windows)) {
        if (w.afterStart)
            add(w);
    }
    display.announceClients();
    events.claimWindowOwners();
    const auto all = list.allWindows();
    QStringList found;
    for (const auto &w : std::as_const(windows)) {
        const auto it =
            std::find_if(all.cbegin(), all.cend(), [&w](const WindowInfo &i) { return i.windowID == w.id; });
        if (it == all.cend()) {
            found.append(u"none"_qs);
            continue;
        }
        const auto app = instances.instanceOfProcess(it->ownerPID);
        found.append(app ? u"%1 %2"_qs.arg(app->bundleID).arg(it->ownerPID) : u"no app"_qs);
    }
    QCOMPARE(found, expected);
}

void TestLinuxAppInstances::theEntriesOfAFamilyRunAsOneApp()
{
    // The app started from a shell, and its copy launched as the copy: a timed quit, a sweep or a warning that names
    // either reaches both.
    m_tree->add(process(1500, 1, u"/usr/bin/notes"_qs));
    m_tree->add(process(1510, 1, u"/usr/bin/notes"_qs, u"/"_qs,
                        gioLaunch(u"/home/u/.local/share/applications/mynotes.desktop"_qs, 1510)));
    m_tree->add(process(1520, 1, u"/opt/quake/quake"_qs));
    LinuxAppInstances instances(wrappedEntries(), m_tree->root(), 99999);
    QCOMPARE(instances.family(u"mynotes"_qs), (QStringList{u"notes"_qs, u"mynotes"_qs}));
    QCOMPARE(instances.family(u"gimp"_qs), QStringList{u"gimp"_qs});
    RecordingSignaller signaller;
    LinuxRunningApps running(instances, signaller);
    const QStringList both{u"notes 1500"_qs, u"mynotes 1510"_qs};
    QCOMPARE(names(running.runningApps(u"notes"_qs)), both);
    QCOMPARE(names(running.runningApps(u"mynotes"_qs)), both);
    QCOMPARE(names(running.runningApps(u"quake-wayland"_qs)), QStringList{u"quake 1520"_qs});
    QCOMPARE(names(running.runningApps(u"gimp"_qs)), QStringList{});
    // Entries set again with the same families change none.
    QVERIFY(!instances.setEntries(wrappedEntries()));
    QVERIFY(instances.setEntries(packagedEntries()));
}

QTEST_GUILESS_MAIN(TestLinuxAppInstances)
#include "tst_linuxappinstances.moc"
