/*
 * Tests the /proc reader, the ProcFs parsers and the signal path of LinuxProcessTable. ProcTree
 * builds fake /proc folders in temporary directories for allPIDs and executablePath, while byte
 * strings are fed straight to the parsers. Real children are copies of /bin/sleep started by
 * spawn, which records each pid in m_children. A test that reaps a child itself removes it from
 * that list, and cleanupChildren kills and reaps whatever is left, so no child outlives its test.
 */
#include "appidentity.h"
#include "linux/linuxprocesstable.h"
#include "linux/procfs.h"
#include "proctree.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>

// Declared by POSIX rather than by a header, and handed to posix_spawn so each child inherits the
// test's own environment.
extern char **environ;

// The /proc reader on fixture trees, the refusals of the signal path, and real children: copies of a harmless
// program that the test starts, selects, kills and reaps itself.
class TestLinuxProcessTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsOnlyNumericEntries();
    void executablePath_data();
    void executablePath();
    void parseStat_data();
    void parseStat();
    void parseCgroupPath_data();
    void parseCgroupPath();
    void parseRealUserID_data();
    void parseRealUserID();
    void theRealUserOfThisProcess();
    void parseLoadavg_data();
    void parseLoadavg();
    void theCountersAreReadAnewAtEachLook();
    void environmentValue_data();
    void environmentValue();
    void refusals_data();
    void refusals();
    void killsExactlyTheSelectedChildren();
    void aDeletedExecutableIsStillFoundAndKilled();

private:
    // Pids started by spawn and not yet reaped. A pid must leave this list once reaped, or
    // cleanupChildren would signal a number the kernel may have given to another process.
    QList<pid_t> m_children;
    // The seconds string becomes the child's single argument; for the sleep copies "60" keeps a
    // child running well past any single test.
    pid_t spawn(const QString &program, const QString &seconds = QStringLiteral("60"));
    void cleanupChildren();
    static bool isAlive(pid_t child);
};

// Returns 0 when posix_spawn fails, and no child ever has pid 0, so callers can QVERIFY the result
// directly.
pid_t TestLinuxProcessTable::spawn(const QString &program, const QString &seconds)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray arg = seconds.toUtf8();
    // posix_spawn takes non-const char pointers, hence the casts; path and arg live until the
    // function returns, so the pointers stay valid for the call, and the array ends with the
    // required nullptr.
    char *argv[] = {const_cast<char *>(path.constData()), const_cast<char *>(arg.constData()), nullptr};
    pid_t child = 0;
    // posix_spawn returns once the child runs the new program, so its exe link already names it.
    if (::posix_spawn(&child, path.constData(), nullptr, nullptr, argv, environ) != 0)
        return 0;
    m_children.append(child);
    return child;
}

// With WNOHANG, waitpid returns 0 only while the child still runs; an exited child is reaped and
// yields its pid, and an error yields -1, so both of those read as not alive.
bool TestLinuxProcessTable::isAlive(pid_t child)
{
    int status = 0;
    return ::waitpid(child, &status, WNOHANG) == 0;
}

void TestLinuxProcessTable::cleanupChildren()
{
    // SIGKILL cannot be caught, and the blocking waitpid that follows reaps the child so no zombie
    // stays behind.
    for (const pid_t child : std::as_const(m_children)) {
        ::kill(child, SIGKILL); // our own child, by the pid posix_spawn gave us
        ::waitpid(child, nullptr, 0);
    }
    m_children.clear();
}

void TestLinuxProcessTable::listsOnlyNumericEntries()
{
    // The fixture holds three numeric entries beside "self", "12ab", "0" and "sys"; only 1, 42 and
    // 4242 may come back, so "0" counts as no process.
    QTemporaryDir dir;
    ProcTree tree(dir.path());
    for (const qint64 pid : {1, 42, 4242})
        tree.add(process(pid));
    for (const char *other : {"self", "12ab", "0", "sys"})
        QDir().mkpath(dir.path() + u'/' + QLatin1String(other));
    const auto pids = LinuxProcessTable(dir.path()).allPIDs();
    QCOMPARE(QSet<qint64>(pids.cbegin(), pids.cend()), (QSet<qint64>{1, 42, 4242}));
    // The set comparison would hide a pid listed twice; the size check catches that.
    QCOMPARE(pids.size(), 3);

    // A root that does not exist gives an empty list rather than a failure.
    QVERIFY(LinuxProcessTable(dir.path() + u"/missing"_qs).allPIDs().isEmpty());

    // The machine's table, in the kernel's order: ascending, and we are in it.
    const auto real = LinuxProcessTable().allPIDs();
    QVERIFY(real.contains(AppIdentity::processID()));
    QVERIFY(std::is_sorted(real.cbegin(), real.cend()));
}

void TestLinuxProcessTable::executablePath_data()
{
    QTest::addColumn<QString>("linkTarget"); // "-" for no link; %T is the fixture folder
    QTest::addColumn<bool>("createTarget");
    QTest::addColumn<QString>("expected");   // "-" for none

    QTest::newRow("plain path") << "/usr/bin/app" << false << "/usr/bin/app";
    // The kernel appends " (deleted)" to the exe link of a removed file; the next row shows the
    // suffix is kept when a file with that full name really exists.
    QTest::newRow("replaced since it started") << "/usr/lib/app/app (deleted)" << false << "/usr/lib/app/app";
    QTest::newRow("a file really named so") << "%T/app (deleted)" << true << "%T/app (deleted)";
    QTest::newRow("no link") << "-" << false << "-";
    QTest::newRow("spaces kept") << "/opt/My App/run me" << false << "/opt/My App/run me";
}

void TestLinuxProcessTable::executablePath()
{
    QFETCH(QString, linkTarget);
    QFETCH(bool, createTarget);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString files = dir.path() + u"/files"_qs;
    QDir().mkpath(files);
    linkTarget.replace(u"%T"_qs, files);
    expected.replace(u"%T"_qs, files);
    if (createTarget)
        ProcTree::write(linkTarget, "#!");
    ProcTree tree(dir.path() + u"/proc"_qs);
    // An empty QString gives a process entry without an exe link, the "-" case.
    tree.add(process(77, 1, linkTarget == u"-" ? QString() : linkTarget));
    const auto path = LinuxProcessTable(tree.root()).executablePath(77);
    if (expected == u"-")
        QVERIFY(!path.has_value());
    else
        QCOMPARE(path.value_or(u"<none>"_qs), expected);
    // Pid 78 has no entry in the tree, so there is no path to report.
    QVERIFY(!LinuxProcessTable(tree.root()).executablePath(78).has_value());
}

void TestLinuxProcessTable::parseStat_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<qint64>("parent"); // -1: unreadable
    QTest::addColumn<quint64>("start");
    QTest::addColumn<bool>("thread");
    QTest::addColumn<bool>("forkedWithoutExec");

    // Fields 5 to 21 (flags is field 9), then starttime, vsize, rss, and fields 25 to 38 (exit_signal).
    const auto tail = [](QByteArray flags, QByteArray exitSignal) {
        // Counting pid, comm, state and ppid as fields 1 to 4: four zeros fill 5 to 8, flags is 9,
        // twelve zeros fill 10 to 21, then 8123 starttime (22), vsize (23), rss (24), thirteen
        // zeros for 25 to 37, exit_signal at 38 and three more fields.
        return " 0 0 0 0 " + flags + " 0 0 0 0 0 0 0 0 0 0 0 0 8123 1000 200 0 0 0 0 0 0 0 0 0 0 0 0 0 " + exitSignal
               + " 3 0 0\n";
    };
    // Seventeen zeros fill fields 5 to 21, so the line stops right after rss with starttime still
    // at field 22.
    const QByteArray shortTail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 8123 1000 200\n";
    QTest::newRow("plain") << QByteArray("12 (bash) S 7" + tail("4194304", "17")) << qint64(7) << quint64(8123) << false
                           << false;
    QTest::newRow("command with spaces and parentheses")
        << QByteArray("12 (my (odd) app) R 99" + tail("4194304", "17")) << qint64(99) << quint64(8123) << false << false;
    // A thread never execs: it keeps the flag of a fork without exec.
    QTest::newRow("a thread of another process") << QByteArray("13 (worker) S 7" + tail("4194368", "-1")) << qint64(7)
                                                 << quint64(8123) << true << true;
    // Same flags as the thread row but exit signal 17, so it is forked without exec yet is not a
    // thread; only the row with exit signal -1 expects isThread.
    QTest::newRow("forked, not exec'd yet") << QByteArray("14 (bash) R 12" + tail("4194368", "17")) << qint64(12)
                                            << quint64(8123) << false << true;
    QTest::newRow("a process that exits without a signal to its parent")
        << QByteArray("15 (x) S 7" + tail("0", "0")) << qint64(7) << quint64(8123) << false << false;
    // A line ending at rss still parses, and with no flags or exit signal both booleans come out
    // false.
    QTest::newRow("fields end after rss") << QByteArray("12 (bash) S 7" + shortTail) << qint64(7) << quint64(8123)
                                          << false << false;
    // The line ends before starttime, so no fields are returned.
    QTest::newRow("cut short") << QByteArray("12 (bash) S 7 0 0") << qint64(-1) << quint64(0) << false << false;
    // Without the parentheses that bound the command name, the line is rejected even though every
    // later field is present.
    QTest::newRow("no command") << QByteArray("12 bash S 7" + shortTail) << qint64(-1) << quint64(0) << false << false;
}

void TestLinuxProcessTable::parseStat()
{
    QFETCH(QByteArray, stat);
    QFETCH(qint64, parent);
    QFETCH(quint64, start);
    QFETCH(bool, thread);
    QFETCH(bool, forkedWithoutExec);
    const auto fields = ProcFs::parseStat(stat);
    QCOMPARE(fields.has_value(), parent >= 0);
    if (fields) {
        QCOMPARE(fields->parentPid, parent);
        QCOMPARE(fields->startTime, start);
        QCOMPARE(fields->isThread, thread);
        QCOMPARE(fields->forkedWithoutExec, forkedWithoutExec);
    }
}

void TestLinuxProcessTable::parseCgroupPath_data()
{
    QTest::addColumn<QByteArray>("cgroup");
    QTest::addColumn<QString>("expected");
    // A "0::" line is the unified hierarchy, and its path is returned as it stands.
    QTest::newRow("unified") << QByteArray("0::/user.slice/app.slice/app-gnome-x-1.scope\n")
                             << "/user.slice/app.slice/app-gnome-x-1.scope";
    QTest::newRow("legacy systemd line") << QByteArray("4:memory:/m\n1:name=systemd:/user.slice/app-x-2.scope\n")
                                         << "/user.slice/app-x-2.scope";
    // The unified line is preferred even when the legacy name=systemd line comes first.
    QTest::newRow("unified wins over legacy")
        << QByteArray("1:name=systemd:/old\n0::/new\n") << "/new";
    // Lines for named controllers alone yield an empty path.
    QTest::newRow("controllers only") << QByteArray("4:memory:/m\n3:cpu:/c\n") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestLinuxProcessTable::parseCgroupPath()
{
    QFETCH(QByteArray, cgroup);
    QFETCH(QString, expected);
    QCOMPARE(ProcFs::parseCgroupPath(cgroup), expected);
}

void TestLinuxProcessTable::parseRealUserID_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<qint64>("expected"); // -1: none
    // The Uid line lists real, effective, saved and filesystem ids; only the first, 1000, is
    // wanted here, not the 0 a setuid program runs with.
    QTest::newRow("the real id, not the effective one (a setuid program)")
        << QByteArray("Name:\tsudo\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t1000\t0\t0\t0\nGid:\t1000\t1000\t1000\t1000\n")
        << qint64(1000);
    QTest::newRow("root") << QByteArray("Name:\tx\nUid:\t0\t0\t0\t0\n") << qint64(0);
    QTest::newRow("the last line, without its line end") << QByteArray("Name:\tx\nUid:\t42\t42\t42\t42")
                                                         << qint64(42);
    // Only a line that begins with "Uid:" counts, so the text inside the Name value is ignored.
    QTest::newRow("a name that says Uid: is no Uid line") << QByteArray("Name:\tUid: 7\nUid:\t8\t8\t8\t8\n")
                                                          << qint64(8);
    QTest::newRow("no Uid line") << QByteArray("Name:\tx\nGid:\t5\t5\t5\t5\n") << qint64(-1);
    QTest::newRow("no number") << QByteArray("Uid:\t\n") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestLinuxProcessTable::parseRealUserID()
{
    QFETCH(QByteArray, status);
    QFETCH(qint64, expected);
    const auto uid = ProcFs::parseRealUserID(status);
    QCOMPARE(uid ? qint64(*uid) : qint64(-1), expected);
}

void TestLinuxProcessTable::theRealUserOfThisProcess()
{
    QCOMPARE(ProcFs::realUserID(u"/proc"_qs, ::getpid()), std::optional<quint32>(::getuid()));
    // No /proc entry exists for pid 0, so the lookup yields nullopt.
    QCOMPARE(ProcFs::realUserID(u"/proc"_qs, 0), std::nullopt);
}

void TestLinuxProcessTable::parseLoadavg_data()
{
    QTest::addColumn<QByteArray>("loadavg");
    QTest::addColumn<qint64>("threads"); // -1: unreadable
    QTest::addColumn<qint64>("lastPid");
    // The fourth field is running/total; the total after the slash (80) and the fifth field
    // (11206) are what get read.
    QTest::newRow("as the kernel writes it") << QByteArray("0.20 0.18 0.12 1/80 11206\n") << qint64(80) << qint64(11206);
    QTest::newRow("no slash") << QByteArray("0.20 0.18 0.12 80 11206\n") << qint64(-1) << qint64(0);
    QTest::newRow("too few fields") << QByteArray("0.20 0.18 0.12 1/80\n") << qint64(-1) << qint64(0);
    QTest::newRow("not numbers") << QByteArray("a b c 1/x y\n") << qint64(-1) << qint64(0);
}

void TestLinuxProcessTable::parseLoadavg()
{
    QFETCH(QByteArray, loadavg);
    QFETCH(qint64, threads);
    QFETCH(qint64, lastPid);
    const auto marks = ProcFs::parseLoadavg(loadavg);
    QCOMPARE(marks.has_value(), threads >= 0);
    if (marks) {
        QCOMPARE(marks->threads, threads);
        QCOMPARE(marks->lastPid, lastPid);
    }
    // The machine's own counters are readable.
    QVERIFY(ProcFs::TableMarksReader(u"/proc"_qs).read().has_value());
}

void TestLinuxProcessTable::theCountersAreReadAnewAtEachLook()
{
    // The kernel's file, kept open: a thread made between two looks hands out a pid, so the second look differs.
    ProcFs::TableMarksReader machine(u"/proc"_qs);
    const auto before = machine.read();
    QVERIFY(before.has_value());
    std::thread([] {}).join();
    const auto after = machine.read();
    QVERIFY(after.has_value());
    QVERIFY(after->lastPid != before->lastPid);

    // A file that is not there yet, then written over with a shorter text, then unreadable.
    QTemporaryDir dir;
    const QString path = dir.path() + u"/loadavg"_qs;
    ProcFs::TableMarksReader reader(dir.path());
    QVERIFY(!reader.read().has_value());
    ProcTree::write(path, "0.10 0.20 0.30 12/1000 123456\n");
    // The reader was made while the file was missing and still finds it now, so it does not fail
    // for good on a missing file.
    QVERIFY(reader.read() == (ProcFs::TableMarks{1000, 123456}));
    ProcTree::write(path, "0 0 0 1/80 7\n");
    // The new text is shorter than the old one; the result 80/7 shows no leftover bytes of the
    // longer text are read.
    QVERIFY(reader.read() == (ProcFs::TableMarks{80, 7}));
    ProcTree::write(path, "");
    // An empty file is unreadable, yet the next write below is read again normally.
    QVERIFY(!reader.read().has_value());
    ProcTree::write(path, "0 0 0 1/81 8\n");
    QVERIFY(reader.read() == (ProcFs::TableMarks{81, 8}));
}

void TestLinuxProcessTable::environmentValue_data()
{
    QTest::addColumn<QByteArray>("environ");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected"); // "-" for none
    // Each variable ends in a NUL, as in /proc/<pid>/environ; terminated false drops the final NUL
    // to test a block without one.
    auto block = [](const QList<QByteArray> &vars, bool terminated = true) {
        QByteArray out;
        for (const auto &v : vars)
            out += v + '\0';
        if (!terminated)
            out.chop(1);
        return out;
    };
    const QByteArray gio = block({"GIO_LAUNCHED_DESKTOP_FILE_PID=12", "GIO_LAUNCHED_DESKTOP_FILE=/a.desktop"});
    // The longer variable comes first and starts with the name asked for; the match must reach the
    // '=' so it is skipped.
    QTest::newRow("longer name first") << gio << QByteArray("GIO_LAUNCHED_DESKTOP_FILE") << QByteArray("/a.desktop");
    QTest::newRow("the pid") << gio << QByteArray("GIO_LAUNCHED_DESKTOP_FILE_PID") << QByteArray("12");
    QTest::newRow("absent") << gio << QByteArray("HOME") << QByteArray("-");
    QTest::newRow("last without terminator") << block({"A=1", "B=2"}, false) << QByteArray("B") << QByteArray("2");
    // A variable present with an empty value gives an empty array, unlike an absent one.
    QTest::newRow("empty value") << block({"A="}) << QByteArray("A") << QByteArray("");
}

void TestLinuxProcessTable::environmentValue()
{
    QFETCH(QByteArray, environ);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    const auto value = ProcFs::environmentValue(environ, name);
    if (expected == "-")
        QVERIFY(!value.has_value());
    else
        QCOMPARE(value.value_or("<none>"), expected);
}

void TestLinuxProcessTable::refusals_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("result");
    const int refused = int(LinuxProcessTable::SignalResult::refused);
    // The test's own executable from the real /proc, so the row for its own pid names the right
    // path and is still refused.
    const QString self = ProcFs::executable(u"/proc"_qs, AppIdentity::processID()).value_or(QString());
    QTest::newRow("init") << qint64(1) << "/sbin/init" << refused;
    QTest::newRow("pid zero") << qint64(0) << "/bin/x" << refused;
    QTest::newRow("negative pid (a process group)") << qint64(-5) << "/bin/x" << refused;
    QTest::newRow("the program itself") << AppIdentity::processID() << self << refused;
    // Each of these paths is refused whatever the pid, before any signal is tried.
    QTest::newRow("empty executable") << qint64(4242) << "" << refused;
    QTest::newRow("root folder as executable") << qint64(4242) << "/" << refused;
    QTest::newRow("relative executable") << qint64(4242) << "bin/x" << refused;
}

void TestLinuxProcessTable::refusals()
{
    QFETCH(qint64, pid);
    QFETCH(QString, expected);
    QFETCH(int, result);
    // Signal 0 delivers nothing, so even a check that passed would leave the pid untouched.
    QCOMPARE(int(LinuxProcessTable::signalChecked(pid, expected, 0)), result);
}

void TestLinuxProcessTable::killsExactlyTheSelectedChildren()
{
    QTemporaryDir dir;
    // Canonical, so that prefixes compare equal to exe links, which name the resolved path.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString bundle = base + u"/X.app"_qs;
    const QStringList inside{bundle + u"/Contents/MacOS/x"_qs, bundle + u"/x2"_qs};
    // X.app2 shares the text "X.app" without the following slash; the selection rule below must
    // leave it out.
    const QString sibling = base + u"/X.app2/Contents/MacOS/x"_qs;
    const QString unrelated = base + u"/other/sleep"_qs;
    for (const QString &copy : inside + QStringList{sibling, unrelated}) {
        QDir().mkpath(QFileInfo(copy).path());
        QVERIFY(QFile::copy(u"/bin/sleep"_qs, copy));
        QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner));
    }
    const pid_t first = spawn(inside[0]);
    const pid_t second = spawn(inside[1]);
    const pid_t third = spawn(sibling);
    const pid_t other = spawn(unrelated);
    QVERIFY(first && second && third && other);

    LinuxProcessTable table;
    QList<qint64> selected;
    QHash<qint64, QString> paths;
    for (const qint64 pid : table.allPIDs()) {
        const auto path = table.executablePath(pid);
        // A process counts as inside the bundle when its path is the bundle itself or starts with
        // the bundle followed by a slash.
        if (path && (*path == bundle || path->startsWith(bundle + u'/'))) {
            selected.append(pid);
            paths.insert(pid, *path);
        }
    }
    // Exactly the two copies inside X.app, in the table's order; the sibling and the unrelated
    // copy are not selected.
    QCOMPARE(selected, (QList<qint64>{first, second}));

    // A pid whose executable is not the one it was listed with is left alone.
    QCOMPARE(LinuxProcessTable::signalChecked(other, inside[0], SIGKILL),
             LinuxProcessTable::SignalResult::executableChanged);

    // The path recorded when the pid was listed goes along, so kill can check it before
    // signalling.
    for (const qint64 pid : std::as_const(selected))
        table.kill(pid, paths.value(pid));
    for (const pid_t child : {first, second}) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGKILL);
        // Reaped here, so cleanupChildren must not signal this pid again.
        m_children.removeAll(child);
    }
    // Neither the sibling nor the unrelated copy received a signal.
    QVERIFY(isAlive(third));
    QVERIFY(isAlive(other));
    // Once reaped, the pid is gone, and a kill by it finds nothing.
    QCOMPARE(LinuxProcessTable::signalChecked(first, inside[0], SIGKILL), LinuxProcessTable::SignalResult::gone);
    // Kills and reaps the sibling and the unrelated child that are still running.
    cleanupChildren();
}

void TestLinuxProcessTable::aDeletedExecutableIsStillFoundAndKilled()
{
    QTemporaryDir dir;
    const QString path = QFileInfo(dir.path()).canonicalFilePath() + u"/Y.app/y"_qs;
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(QFile::copy(u"/bin/sleep"_qs, path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
    const pid_t child = spawn(path);
    QVERIFY(child);
    // Removed while the child runs, so its exe link now ends in " (deleted)".
    QVERIFY(QFile::remove(path));

    LinuxProcessTable table;
    // The suffix is gone from the reported path, since no file exists under that full name.
    QCOMPARE(table.executablePath(child).value_or(QString()), path);
    table.kill(child, path);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGKILL);
    // Already reaped above, so cleanup has nothing left to do for this child.
    m_children.removeAll(child);
}

QTEST_GUILESS_MAIN(TestLinuxProcessTable)
#include "tst_linuxprocesstable.moc"
