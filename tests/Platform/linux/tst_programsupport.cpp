#include "applists.h"
#include "appscanner.h"
#include "desktopentryindex.h"
#include "fixturetree.h"
#include "linux/appentries.h"
#include "portablebundlereader.h"
#include "linux/guiappactivation.h"
#include "linux/singleinstance.h"
#include "linux/terminationsignals.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <csignal>

using namespace AppLists;

// What main.cpp stands on besides the seams: one instance per user, the termination signals, the desktop entries
// of the scanned apps and of the apps hidden from the menu, and the program's activity through Qt.
class TestProgramSupport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void secondClaimFindsTheFirst();
    void lockIsLetGoWithItsOwner();
    void lockInAMissingFolder();
    void showRequestReachesTheFirst_data();
    void showRequestReachesTheFirst();
    void showRequestWithoutAListener();
    void laterStartAsksWhereTheFirstListens_data();
    void laterStartAsksWhereTheFirstListens();
    void refusalMessages();
    void terminationSignalsArriveOnTheLoop_data();
    void terminationSignalsArriveOnTheLoop();
    void entriesOfScannedApps();
    void appsHiddenFromTheMenu_data();
    void appsHiddenFromTheMenu();
    void activationShowsTheWindow();
};

void TestProgramSupport::secondClaimFindsTheFirst()
{
    FixtureTree tree;
    const QString lock = tree.path(u"Tarnwick.lock"_qs);
    SingleInstance first(lock, tree.path(u"socket"_qs));
    SingleInstance second(lock, tree.path(u"socket"_qs));
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    QCOMPARE(first.claim(), SingleInstance::Claim::first); // asking again keeps it
    QCOMPARE(second.claim(), SingleInstance::Claim::another);
}

void TestProgramSupport::lockIsLetGoWithItsOwner()
{
    FixtureTree tree;
    const QString lock = tree.path(u"Tarnwick.lock"_qs);
    {
        SingleInstance first(lock, tree.path(u"socket"_qs));
        QCOMPARE(first.claim(), SingleInstance::Claim::first);
    }
    SingleInstance later(lock, tree.path(u"socket"_qs));
    QCOMPARE(later.claim(), SingleInstance::Claim::first);
}

void TestProgramSupport::lockInAMissingFolder()
{
    FixtureTree tree;
    tree.write(u"file"_qs, "x");
    SingleInstance instance(tree.path(u"file/Tarnwick.lock"_qs), tree.path(u"socket"_qs));
    QCOMPARE(instance.claim(), SingleInstance::Claim::unavailable);
}

void TestProgramSupport::showRequestReachesTheFirst_data()
{
    QTest::addColumn<QByteArray>("startupId"); // what the second start's environment holds
    QTest::addColumn<QByteArray>("handedOver");
    QTest::newRow("started without launch feedback") << QByteArray() << QByteArray();
    QTest::newRow("a launcher's startup id") << QByteArray("xfce4-panel-1234-host-tarnwick_TIME5678")
                                             << QByteArray("xfce4-panel-1234-host-tarnwick_TIME5678");
    // An id that the one-line request could not carry is left out; the window is still asked for.
    QTest::newRow("an id with a blank") << QByteArray("a b_TIME1") << QByteArray();
    QTest::newRow("an id with a line end") << QByteArray("a\nshow\n_TIME1") << QByteArray();
    QTest::newRow("an id that is not ASCII") << QByteArray("启动_TIME1") << QByteArray();
}

void TestProgramSupport::showRequestReachesTheFirst()
{
    QFETCH(QByteArray, startupId);
    QFETCH(QByteArray, handedOver);
    FixtureTree tree;
    const QString socket = tree.path(u"tarnwick.socket"_qs);
    // A socket file left by a program that died does not stop the next one from listening.
    tree.write(u"tarnwick.socket"_qs, "stale");
    SingleInstance first(tree.path(u"Tarnwick.lock"_qs), socket);
    QCOMPARE(first.claim(), SingleInstance::Claim::first);
    QVERIFY(first.listen());
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    // The asking side blocks, as a second start does; the listener answers on its own thread's loop meanwhile.
    bool sent = false;
    QThread *asker = QThread::create(
        [&] { sent = SingleInstance::askToShow(socket, std::chrono::seconds(5), startupId); });
    asker->start();
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(shown.first().first().toByteArray(), handedOver);
    QVERIFY(asker->wait(5000));
    delete asker;
    QVERIFY(sent);
}

void TestProgramSupport::showRequestWithoutAListener()
{
    FixtureTree tree;
    QVERIFY(!SingleInstance::askToShow(tree.path(u"nobody"_qs), std::chrono::milliseconds(300)));
}

void TestProgramSupport::laterStartAsksWhereTheFirstListens_data()
{
    // The first program holds the lock; a later start asks it to show its window, from the same session or another.
    QTest::addColumn<QString>("first");   // "listens": on its socket; "starting": holds the lock, not listening yet
    QTest::addColumn<QString>("later");   // the later start's socket: "same" or "other" (its own runtime folder)
    QTest::addColumn<QByteArray>("record"); // written over the lock file's record when not empty
    QTest::addColumn<int>("answer");
    using A = SingleInstance::Answer;
    QTest::newRow("same session") << u"listens"_qs << u"same"_qs << QByteArray() << int(A::shown);
    QTest::newRow("another runtime folder") << u"listens"_qs << u"other"_qs << QByteArray() << int(A::elsewhere);
    QTest::newRow("another machine sharing the home")
        << u"listens"_qs << u"same"_qs << QByteArray("@socket\nanother-machine\n") << int(A::elsewhere);
    QTest::newRow("still starting: nothing to go by") << u"starting"_qs << u"other"_qs << QByteArray()
                                                      << int(A::noAnswer);
    QTest::newRow("a record cut short is no record")
        << u"starting"_qs << u"other"_qs << QByteArray("/elsewhere/tarnwick.sock") << int(A::noAnswer);
}

void TestProgramSupport::laterStartAsksWhereTheFirstListens()
{
    QFETCH(QString, first);
    QFETCH(QString, later);
    QFETCH(QByteArray, record);
    QFETCH(int, answer);
    FixtureTree tree;
    const QString lock = tree.path(u"Tarnwick.lock"_qs);
    const QString socket = tree.path(u"runtime-a/tarnwick.socket"_qs);
    tree.mkdir(u"runtime-a"_qs);
    tree.mkdir(u"runtime-b"_qs);
    SingleInstance holder(lock, socket);
    QCOMPARE(holder.claim(), SingleInstance::Claim::first);
    if (first == u"listens")
        QVERIFY(holder.listen());
    if (!record.isEmpty())
        tree.write(u"Tarnwick.lock"_qs, record.replace("@socket", QFile::encodeName(socket)));
    QSignalSpy shown(&holder, &SingleInstance::showRequested);

    const SingleInstance asking(lock, later == u"same" ? socket : tree.path(u"runtime-b/tarnwick.socket"_qs));
    SingleInstance::Answer got = SingleInstance::Answer::shown;
    // The asking side blocks, as a later start does; the holder answers on this thread's loop meanwhile.
    QThread *asker = QThread::create(
        [&] { got = asking.askRunningToShow(std::chrono::milliseconds(1500), "launcher-1_TIME9"); });
    asker->start();
    QTRY_VERIFY_WITH_TIMEOUT(asker->isFinished(), 5000);
    delete asker;
    QCOMPARE(int(got), answer);
    QCoreApplication::processEvents();
    QCOMPARE(shown.count(), answer == int(SingleInstance::Answer::shown) ? 1 : 0);
    // The launch's id goes along with the request.
    if (!shown.isEmpty())
        QCOMPARE(shown.first().first().toByteArray(), QByteArray("launcher-1_TIME9"));
}

void TestProgramSupport::refusalMessages()
{
    QCOMPARE(SingleInstance::refusalMessage(SingleInstance::Answer::elsewhere, u"/home/u/.local/share/Tarnwick"_qs),
             u"Tarnwick 已在另一个会话中运行，数据文件夹 /home/u/.local/share/Tarnwick 正被它使用。"_qs);
    QCOMPARE(SingleInstance::refusalMessage(SingleInstance::Answer::noAnswer, u"/data/Tarnwick"_qs),
             u"Tarnwick 已在运行（数据文件夹 /data/Tarnwick），但没有回应。"_qs);
}

void TestProgramSupport::terminationSignalsArriveOnTheLoop_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestProgramSupport::terminationSignalsArriveOnTheLoop()
{
    QFETCH(int, signal);
    TerminationSignals handler;
    QVERIFY(handler.isInstalled());
    QSignalSpy received(&handler, &TerminationSignals::received);
    ::raise(signal); // handled: the test goes on
    QCOMPARE(received.count(), 0); // nothing happens inside the handler
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(received.first().first().toInt(), signal);
}

void TestProgramSupport::entriesOfScannedApps()
{
    FixtureTree tree;
    const QString editor = tree.write(u"apps/org.example.Editor.desktop"_qs,
                                      "[Desktop Entry]\nType=Application\nName=Editor\nExec=/usr/bin/editor %F\n");
    tree.write(u"apps/org.example.DBusOnly.desktop"_qs, "[Desktop Entry]\nType=Application\nName=D\n");
    const auto at = [](const QString &id, const QString &name, const QString &path) {
        AppInfo a = app(id, name);
        a.url = QUrl::fromLocalFile(path);
        return a;
    };
    const QList<AppInfo> apps{
        at(u"org.example.Editor"_qs, u"编辑器"_qs, editor),
        at(u"org.example.DBusOnly"_qs, u"D"_qs, tree.path(u"apps/org.example.DBusOnly.desktop"_qs)),
        at(u"org.example.Gone"_qs, u"Gone"_qs, tree.path(u"apps/gone.desktop"_qs)),
        at(u"com.example.Mac"_qs, u"Mac"_qs, tree.mkdir(u"Mac.app"_qs)),
    };
    const QList<DesktopAppEntry> expected{
        {u"org.example.Editor"_qs, u"编辑器"_qs, u"/usr/bin/editor %F"_qs, editor},
    };
    QCOMPARE(AppEntries::read(apps), expected);
}

void TestProgramSupport::appsHiddenFromTheMenu_data()
{
    // The entry of one id in the user's folder and in the system's ("" none; "@" the fixture's root), as packages
    // and menu editors write them.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("listed");  // in the grid and the pickers
    QTest::addColumn<QString>("program"); // below the root: a program supervision knows the id by; empty: none
    QTest::addColumn<QString>("name");    // the name supervision gives the id

    const QString shown = u"[Desktop Entry]\nType=Application\nName=Sketch\nName[zh_CN]=素描\n"
                          "Exec=@/opt/sketch/sketch %F\n"_qs;
    QTest::newRow("an entry shown in the menu: listed and known")
        << "" << shown << true << "/opt/sketch/sketch" << "素描";
    QTest::newRow("a user's NoDisplay copy over it: left out of the list, still known")
        << shown + u"NoDisplay=true\n"_qs << shown << false << "/opt/sketch/sketch" << "素描";
    QTest::newRow("a user's Hidden copy over it: left out, still known")
        << shown + u"Hidden=true\n"_qs << shown << false << "/opt/sketch/sketch" << "素描";
    QTest::newRow("a NoDisplay copy with a command and name of its own: known by those")
        << u"[Desktop Entry]\nType=Application\nName=Quiet Sketch\nName[zh_CN]=安静素描\n"
           "Exec=@/opt/sketch/sketch-quiet\nNoDisplay=true\n"_qs
        << shown << false << "/opt/sketch/sketch-quiet" << "安静素描";
    QTest::newRow("a Hidden stub without Exec over it: known by the entry it hides")
        << "[Desktop Entry]\nHidden=true\n" << shown << false << "/opt/sketch/sketch" << "素描";
    QTest::newRow("a NoDisplay entry with no shown entry behind it: out of supervision too")
        << "" << shown + u"NoDisplay=true\n"_qs << false << "" << "";
    QTest::newRow("a NoDisplay copy over an entry that is not shown either: out")
        << shown + u"NoDisplay=true\n"_qs << shown + u"NoDisplay=true\n"_qs << false << "" << "";
    QTest::newRow("a NoDisplay copy over an entry whose program is not installed: out")
        << shown + u"NoDisplay=true\n"_qs << QString(shown).replace(u"sketch %F"_qs, u"missing %F"_qs) << false
        << "" << "";
    QTest::newRow("a shown entry over a NoDisplay one: the shown one is the app")
        << QString(shown).replace(u"=素描"_qs, u"=我的素描"_qs) << shown + u"NoDisplay=true\n"_qs << true
        << "/opt/sketch/sketch" << "我的素描";
}

void TestProgramSupport::appsHiddenFromTheMenu()
{
    QFETCH(QString, user);
    QFETCH(QString, system);
    QFETCH(bool, listed);
    QFETCH(QString, program);
    QFETCH(QString, name);
    FixtureTree tree;
    const QString root = QFileInfo(tree.path()).canonicalFilePath();
    for (const QString &file : {u"opt/sketch/sketch"_qs, u"opt/sketch/sketch-quiet"_qs}) {
        tree.write(file, "\x7f" "ELF");
        QFile::setPermissions(tree.path(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString id = u"org.example.Sketch"_qs;
    QStringList roots; // the user's folder first, as the desktop reads them
    for (const auto &[folder, text] :
         {std::pair(u"data/applications"_qs, user), std::pair(u"system/applications"_qs, system)}) {
        roots.append(tree.mkdir(folder));
        if (!text.isEmpty())
            tree.write(folder + u'/' + id + u".desktop"_qs, QString(text).replace(u"@"_qs, root).toUtf8());
    }
    // The road the program takes: the search's walk, the scan over its hits, then the entries supervision knows.
    const QStringList languages{u"zh-CN"_qs};
    const PortableBundleReader reader(DesktopEntryReader::Options{
        roots, {}, [](const QString &p) { return QFileInfo(p).isFile() && QFileInfo(p).isExecutable(); }});
    const auto hits = DesktopEntryIndex::gather(roots, {u"zh_CN"_qs}).hits;
    const QList<AppInfo> apps = AppScanner::rebuild({hits, {}, roots, languages, tree.path(u"home"_qs)}, reader);
    const DesktopEntryLookup lookup(
        AppEntries::readSupervised(apps, hits, reader.desktopEntries(), languages));

    QCOMPARE(AppLists::idsOf(apps).contains(id), listed);
    QCOMPARE(lookup.contains(id), !program.isEmpty());
    if (!program.isEmpty()) {
        QCOMPARE(lookup.bundleIDForExecutable(root + program).value_or(QString()), id);
        QCOMPARE(lookup.localizedName(id), name);
    }
}

void TestProgramSupport::activationShowsTheWindow()
{
    GuiAppActivation activation;
    activation.activate(); // no window yet: nothing
    activation.hide();
    QWindow window;
    window.resize(200, 100);
    activation.setMainWindow(&window);
    activation.activate();
    QVERIFY(window.isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    activation.hide();
    QTRY_COMPARE(window.visibility(), QWindow::Minimized);
    activation.activate();
    QTRY_VERIFY(window.visibility() != QWindow::Minimized);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestProgramSupport)
#include "tst_programsupport.moc"
