#include "fixturetree.h"

#include "linux/linuxfolderwatcher.h"

#include "backgroundexecutor.h"
#include "desktopentryindex.h"
#include "linux/linuxtimerservice.h"
#include "linux/systemclock.h"
#include "threadpoolexecutor.h"

#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The inotify side of folder watching, on temporary folders: watches shared between parties and counted, and every
// kind of change to an entry of the folder, its content included, coalesced per read of the queue.
class TestLinuxFolderWatcher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sharedWatchIsCounted();
    void eventsGoOnWhileAnotherPartyWatches();
    void missingFolderIsNotWatched();
    void folderRemovedAndMadeAgainIsWatchedAgain();
    void everyChangeOfAnEntryIsSeen_data();
    void everyChangeOfAnEntryIsSeen();
    void aBurstOfWritesIsOneChange();
    void twoNamesOfOneFolder();
    void folderMovedAwayIsNoLongerWatched();
    void entryEditedInPlaceIsReadAgain_data();
    void entryEditedInPlaceIsReadAgain();
};

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(bytes) == bytes.size();
}

} // namespace

void TestLinuxFolderWatcher::sharedWatchIsCounted()
{
    FixtureTree tree;
    const QString folder = tree.mkdir(u"apps"_qs);
    LinuxFolderWatcher watcher;
    QVERIFY(watcher.watch(folder));
    QVERIFY(watcher.watch(folder));
    QCOMPARE(watcher.watchedFolders(), QStringList{folder});
    watcher.unwatch(folder);
    QCOMPARE(watcher.watchedFolders(), QStringList{folder}); // the other party still watches
    watcher.unwatch(folder);
    QVERIFY(watcher.watchedFolders().isEmpty());
    watcher.unwatch(folder); // one too many does no harm
}

void TestLinuxFolderWatcher::eventsGoOnWhileAnotherPartyWatches()
{
    FixtureTree tree;
    const QString folder = tree.mkdir(u"apps"_qs);
    LinuxFolderWatcher watcher;
    QVERIFY(watcher.watch(folder));
    QVERIFY(watcher.watch(folder));
    watcher.unwatch(folder); // one party leaves; the kernel watch must stay for the other
    QSignalSpy changed(&watcher, &FolderWatcher::folderChanged);
    tree.desktopEntry(u"apps/new.desktop"_qs, u"New"_qs);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), folder);
}

void TestLinuxFolderWatcher::missingFolderIsNotWatched()
{
    FixtureTree tree;
    LinuxFolderWatcher watcher;
    QVERIFY(!watcher.watch(tree.path(u"missing"_qs)));
    const QString file = tree.write(u"file"_qs, "x");
    QVERIFY(!watcher.watch(file));
    QVERIFY(watcher.watchedFolders().isEmpty());
}

void TestLinuxFolderWatcher::folderRemovedAndMadeAgainIsWatchedAgain()
{
    FixtureTree tree;
    const QString folder = tree.mkdir(u"apps"_qs);
    LinuxFolderWatcher watcher;
    QSignalSpy changed(&watcher, &FolderWatcher::folderChanged);
    QVERIFY(watcher.watch(folder)); // one party stays all along
    QVERIFY(watcher.watch(folder)); // the other leaves when the folder goes and comes back when it is there again
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(changed.wait(5000));
    watcher.unwatch(folder);
    QVERIFY(watcher.watchedFolders().isEmpty()); // the kernel dropped its watch with the folder

    tree.mkdir(u"apps"_qs);
    QVERIFY(watcher.watch(folder));
    QCOMPARE(watcher.watchedFolders(), QStringList{folder});
    changed.clear();
    tree.desktopEntry(u"apps/new.desktop"_qs, u"New"_qs);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), folder);
}

void TestLinuxFolderWatcher::everyChangeOfAnEntryIsSeen_data()
{
    // How a user, an editor or a package changes an entry that is already there.
    QTest::addColumn<QString>("change");
    QTest::newRow("rewritten in place (printf > app.desktop)") << u"rewrite"_qs;
    QTest::newRow("appended to (>> NoDisplay=true)") << u"append"_qs;
    QTest::newRow("written while held open") << u"held"_qs;
    QTest::newRow("saved by renaming a new file over it") << u"rename"_qs;
    QTest::newRow("made executable") << u"chmod"_qs;
    QTest::newRow("removed") << u"remove"_qs;
    QTest::newRow("a new entry") << u"create"_qs;
}

void TestLinuxFolderWatcher::everyChangeOfAnEntryIsSeen()
{
    QFETCH(QString, change);
    FixtureTree tree;
    const QString folder = tree.mkdir(u"apps"_qs);
    const QString entry = tree.desktopEntry(u"apps/app.desktop"_qs, u"Old"_qs);
    LinuxFolderWatcher watcher;
    QVERIFY(watcher.watch(folder));
    QSignalSpy changed(&watcher, &FolderWatcher::folderChanged);
    int held = -1;
    if (change == u"rewrite") {
        QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nName=New\nExec=true\n"));
    } else if (change == u"append") {
        QVERIFY(writeFile(entry, "NoDisplay=true\n", QIODevice::Append));
    } else if (change == u"held") {
        held = ::open(QFile::encodeName(entry).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::write(held, "Comment=x\n", 10), ssize_t(10));
    } else if (change == u"rename") {
        QVERIFY(writeFile(tree.path(u"elsewhere.tmp"_qs), "[Desktop Entry]\nName=New\n"));
        QVERIFY(::rename(QFile::encodeName(tree.path(u"elsewhere.tmp"_qs)).constData(),
                         QFile::encodeName(entry).constData()) == 0);
    } else if (change == u"chmod") {
        QCOMPARE(::chmod(QFile::encodeName(entry).constData(), 0755), 0);
    } else if (change == u"remove") {
        QVERIFY(QFile::remove(entry));
    } else {
        tree.desktopEntry(u"apps/other.desktop"_qs, u"Other"_qs);
    }
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), folder);
    if (held >= 0)
        ::close(held);
}

void TestLinuxFolderWatcher::aBurstOfWritesIsOneChange()
{
    FixtureTree tree;
    const QString folder = tree.mkdir(u"apps"_qs);
    const QString entry = tree.desktopEntry(u"apps/app.desktop"_qs, u"Old"_qs);
    LinuxFolderWatcher watcher;
    QVERIFY(watcher.watch(folder));
    QSignalSpy changed(&watcher, &FolderWatcher::folderChanged);
    // An installation writing many files, all before the program next looks: one change.
    for (int i = 0; i < 200; ++i) {
        QVERIFY(writeFile(entry, "Comment=" + QByteArray::number(i) + '\n', QIODevice::Append));
        tree.desktopEntry(u"apps/new-%1.desktop"_qs.arg(i), u"New"_qs);
    }
    QVERIFY(changed.wait(5000));
    QTest::qWait(100);
    QCOMPARE(changed.size(), 1);
}

void TestLinuxFolderWatcher::twoNamesOfOneFolder()
{
    // Two names of one folder share one kernel watch: a change reaches both names, and one name's party leaving
    // leaves the other's watch working.
    FixtureTree tree;
    const QString folder = tree.mkdir(u"apps"_qs);
    const QString link = tree.path(u"link"_qs);
    QVERIFY(QFile::link(folder, link));
    LinuxFolderWatcher watcher;
    QVERIFY(watcher.watch(folder));
    QVERIFY(watcher.watch(link));
    QSignalSpy changed(&watcher, &FolderWatcher::folderChanged);
    tree.desktopEntry(u"apps/one.desktop"_qs, u"One"_qs);
    QVERIFY(changed.wait(5000));
    QTRY_COMPARE(changed.size(), 2);
    QStringList names{changed.at(0).first().toString(), changed.at(1).first().toString()};
    names.sort();
    QCOMPARE(names, (QStringList{folder, link}));

    watcher.unwatch(folder);
    QCOMPARE(watcher.watchedFolders(), QStringList{link});
    changed.clear();
    tree.desktopEntry(u"apps/two.desktop"_qs, u"Two"_qs);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), link);
}

void TestLinuxFolderWatcher::folderMovedAwayIsNoLongerWatched()
{
    // A watch follows the folder it was made on; moved away, that folder is no longer the one at the path.
    FixtureTree tree;
    const QString folder = tree.mkdir(u"apps"_qs);
    LinuxFolderWatcher watcher;
    QVERIFY(watcher.watch(folder));
    QSignalSpy changed(&watcher, &FolderWatcher::folderChanged);
    QVERIFY(QDir(tree.path()).rename(u"apps"_qs, u"moved"_qs));
    QVERIFY(changed.wait(5000));
    QVERIFY(watcher.watchedFolders().isEmpty());
    changed.clear();
    tree.desktopEntry(u"moved/elsewhere.desktop"_qs, u"Elsewhere"_qs);
    QVERIFY(!changed.wait(300));

    // A folder made again at the path is watched again once a party asks.
    tree.mkdir(u"apps"_qs);
    QVERIFY(watcher.watch(folder));
    tree.desktopEntry(u"apps/here.desktop"_qs, u"Here"_qs);
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), folder);
}

void TestLinuxFolderWatcher::entryEditedInPlaceIsReadAgain_data()
{
    // An entry at the top of an applications folder and one in a folder below it, edited in place.
    QTest::addColumn<QString>("entry");
    QTest::newRow("in the root") << u"apps/tool.desktop"_qs;
    QTest::newRow("in a folder below the root") << u"apps/vendor/tool.desktop"_qs;
}

void TestLinuxFolderWatcher::entryEditedInPlaceIsReadAgain()
{
    // The watcher and the index together, as the program wires them: a name changed in place is the name the index
    // gives, and an entry made NoDisplay by an appended line reports a change for the scanner to read it again.
    QFETCH(QString, entry);
    FixtureTree tree;
    const QString root = tree.mkdir(u"apps"_qs);
    const QString path = tree.desktopEntry(entry, u"Old"_qs);
    SystemClock clock;
    LinuxTimerService timers(clock);
    ThreadPoolExecutor executor(1);
    LinuxFolderWatcher watcher;
    DesktopEntryIndex index(watcher, timers, executor, {});
    QSignalSpy finished(&index, &AppDirectorySearch::gatheringFinished);
    index.start({root});
    QVERIFY(finished.wait(5000));
    const auto shownName = [&index] {
        const QList<AppDirectorySearch::Hit> hits = index.results();
        return hits.size() == 1 ? hits.first().displayName.value_or(u"<none>"_qs) : u"<%1 hits>"_qs.arg(hits.size());
    };
    QCOMPARE(shownName(), u"Old"_qs);

    QSignalSpy changed(&watcher, &FolderWatcher::folderChanged);
    QVERIFY(writeFile(path, "[Desktop Entry]\nType=Application\nName=New\nExec=true\n"));
    QTRY_COMPARE_WITH_TIMEOUT(shownName(), u"New"_qs, 5000);
    QCOMPARE(changed.first().first().toString(), QFileInfo(path).path());

    changed.clear();
    QVERIFY(writeFile(path, "NoDisplay=true\n", QIODevice::Append));
    QVERIFY(changed.wait(5000));
    QCOMPARE(changed.first().first().toString(), QFileInfo(path).path());
}

QTEST_GUILESS_MAIN(TestLinuxFolderWatcher)
#include "tst_linuxfolderwatcher.moc"
