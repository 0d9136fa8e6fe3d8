#include "linux/portalfilechooser.h"
#include "privatebus.h"

#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>

// Whether Qt's file dialogs are the desktop portal's: its platform theme is the portal's and the portal's file chooser
// answered on the bus as the program started, as Qt's theme asks it then; the bus is not asked where the theme is
// another.
class TestPortalFileChooser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void themeChosen_data();
    void themeChosen();
    void inUseOnlyWhileThePortalAnswers_data();
    void inUseOnlyWhileThePortalAnswers();
    void theAnswerAtTheStartCounts();
};

namespace {

// The portal's file chooser with its version, as the portal service serves it.
class FakeFileChooser : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    uint reported = 3;
    mutable std::atomic<int> asked = 0;

    [[nodiscard]] uint version() const
    {
        ++asked;
        return reported;
    }
};

QProcessEnvironment environment(const QString &theme)
{
    QProcessEnvironment env;
    env.insert(u"HOME"_qs, u"/home/ann"_qs);
    if (!theme.isNull())
        env.insert(u"QT_QPA_PLATFORMTHEME"_qs, theme);
    return env;
}

} // namespace

void TestPortalFileChooser::themeChosen_data()
{
    QTest::addColumn<QString>("theme"); // null: not set
    QTest::addColumn<bool>("sandboxed");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("the portal's theme named") << u"xdgdesktopportal"_qs << false << true;
    QTest::newRow("its older name flatpak") << u"flatpak"_qs << false << true;
    QTest::newRow("its older name snap") << u"snap"_qs << false << true;
    QTest::newRow("named first in a list") << u"xdgdesktopportal:gtk3"_qs << false << true;
    QTest::newRow("GTK's theme") << u"gtk3"_qs << false << false;
    QTest::newRow("KDE's theme, even in a sandbox") << u"kde"_qs << true << false;
    QTest::newRow("none named") << QString() << false << false;
    QTest::newRow("none named in a sandbox: Qt picks the portal's") << QString() << true << true;
    QTest::newRow("empty in a sandbox") << QString() << true << true;
}

void TestPortalFileChooser::themeChosen()
{
    QFETCH(QString, theme);
    QFETCH(bool, sandboxed);
    QFETCH(bool, chosen);
    QCOMPARE(PortalFileChooser::themeChosen(environment(theme), sandboxed), chosen);
}

void TestPortalFileChooser::inUseOnlyWhileThePortalAnswers_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("portalRuns");
    QTest::addColumn<uint>("version");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<bool>("busAsked");
    QTest::newRow("portal theme, portal answers") << u"xdgdesktopportal"_qs << true << 3u << true << true;
    QTest::newRow("portal theme, no portal: Qt's own dialog") << u"xdgdesktopportal"_qs << false << 0u << false << false;
    QTest::newRow("portal theme, a portal without file chooser") << u"xdgdesktopportal"_qs << true << 0u << false
                                                                 << true;
    QTest::newRow("GTK's theme: the bus is not asked") << u"gtk3"_qs << true << 3u << false << false;
}

void TestPortalFileChooser::inUseOnlyWhileThePortalAnswers()
{
    QFETCH(QString, theme);
    QFETCH(bool, portalRuns);
    QFETCH(uint, version);
    QFETCH(bool, inUse);
    QFETCH(bool, busAsked);
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    // The portal answers from a thread of its own, as another process would, while the program's call waits.
    QThread portalThread;
    portalThread.start();
    const auto stopThread = qScopeGuard([&] {
        portalThread.quit();
        portalThread.wait();
    });
    FakeFileChooser chooserService;
    chooserService.reported = version;
    chooserService.moveToThread(&portalThread);
    QDBusConnection server = bus.connect(u"portal"_qs);
    if (portalRuns) {
        QVERIFY(server.registerObject(PortalFileChooser::path.toString(), &chooserService,
                                      QDBusConnection::ExportAllProperties));
        QVERIFY(server.registerService(PortalFileChooser::service.toString()));
    }
    const PortalFileChooser chooser(environment(theme), bus.connect(u"program"_qs));
    QCOMPARE(chooser.inUse(), inUse);
    QCOMPARE(chooserService.asked > 0, busAsked);
}

void TestPortalFileChooser::theAnswerAtTheStartCounts()
{
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    QThread portalThread;
    portalThread.start();
    const auto stopThread = qScopeGuard([&] {
        portalThread.quit();
        portalThread.wait();
    });
    FakeFileChooser chooserService;
    chooserService.moveToThread(&portalThread);
    QDBusConnection server = bus.connect(u"portal"_qs);

    // Asked before the portal came: Qt's theme, asking at the same moment, took its own dialogs.
    const PortalFileChooser early(environment(u"xdgdesktopportal"_qs), bus.connect(u"early"_qs));
    QTest::qWait(100);
    QVERIFY(server.registerObject(PortalFileChooser::path.toString(), &chooserService, QDBusConnection::ExportAllProperties));
    QVERIFY(server.registerService(PortalFileChooser::service.toString()));
    QVERIFY(!early.inUse());

    // Asked while it runs: the answer stays, as Qt's choice does, also once the portal has gone.
    const PortalFileChooser started(environment(u"xdgdesktopportal"_qs), bus.connect(u"started"_qs));
    QVERIFY(started.inUse());
    const int asked = chooserService.asked;
    server.unregisterService(PortalFileChooser::service.toString());
    QVERIFY(started.inUse());
    QCOMPARE(int(chooserService.asked), asked);
}

QTEST_GUILESS_MAIN(TestPortalFileChooser)
#include "tst_portalfilechooser.moc"
