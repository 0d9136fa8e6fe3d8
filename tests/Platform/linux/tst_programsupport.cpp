#include "applists.h"
#include "fixturetree.h"
#include "linux/appentries.h"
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
// of the scanned apps, and the program's activity through Qt.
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
