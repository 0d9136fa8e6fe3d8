#include "linux/portalfilechooser.h"
#include "rulestransfer.h"
#include "settingsmain.h"
#include "supervisionexporter.h"
#include "supervisionimporter.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The rules file's dialogs when the desktop's are the portal's: Qt's portal theme over a file chooser of the test's
// own on the session bus the test runs on. Every export proposes the day's plain name in a titled dialog, however
// often it is opened; a file the portal already asked about is replaced without asking again; the import's dialog is
// titled too; a cancelled dialog changes nothing.
class TestSettingsPortal : public QObject
{
    Q_OBJECT

    QTemporaryDir m_icons;

private Q_SLOTS:
    void initTestCase();
    void exportsProposeThePlainNameAndAskOnce();
    void importAndCancel();
};

namespace {

// The file the portal logs its calls to (one JSON object a line) and the one it reads its next answer from (a URI;
// empty: the user cancels). Both lie in the test's private folder.
QString logFile()
{
    return qEnvironmentVariable("TARNWICK_TEST_ROOT", QDir::tempPath()) + u"/portal-calls.jsonl"_qs;
}
QString answerFile()
{
    return qEnvironmentVariable("TARNWICK_TEST_ROOT", QDir::tempPath()) + u"/portal-answer.txt"_qs;
}

// The portal's file chooser, served in a process of its own (the test program run with --fake-portal), started
// before the application so that Qt's portal theme finds it.
class FakeFileChooser : public QDBusVirtualObject
{
public:
    explicit FakeFileChooser(QDBusConnection bus)
        : m_bus(std::move(bus))
    {
    }

    QString introspect(const QString &) const override { return {}; }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &) override
    {
        if (message.member() == u"Get") {
            m_bus.send(message.createReply(QVariant::fromValue(QDBusVariant(3u))));
            return true;
        }
        if (message.interface() != PortalFileChooser::interface
            || (message.member() != u"SaveFile" && message.member() != u"OpenFile")) {
            m_bus.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
            return true;
        }
        const QList<QVariant> args = message.arguments();
        QJsonObject call{{u"method"_qs, message.member()}, {u"title"_qs, args.value(1).toString()}};
        const QVariantMap options = qdbus_cast<QVariantMap>(args.value(2).value<QDBusArgument>());
        call.insert(u"current_name"_qs, options.value(u"current_name"_qs).toString());
        QFile log(logFile());
        if (log.open(QIODevice::Append))
            log.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
        log.close();

        const QString handle = u"/org/freedesktop/portal/desktop/request/test/t%1"_qs.arg(++m_requests);
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(handle))));
        QFile answer(answerFile());
        const QString uri = answer.open(QIODevice::ReadOnly) ? QString::fromUtf8(answer.readAll()).trimmed() : QString();
        // As the user answers, a moment later.
        QTimer::singleShot(50, [this, handle, uri] {
            QDBusMessage response =
                QDBusMessage::createSignal(handle, u"org.freedesktop.portal.Request"_qs, u"Response"_qs);
            QVariantMap results;
            if (!uri.isEmpty())
                results.insert(u"uris"_qs, QStringList{uri});
            response << uint(uri.isEmpty() ? 1 : 0) << results;
            m_bus.send(response);
        });
        return true;
    }

private:
    QDBusConnection m_bus;
    int m_requests = 0;
};

int runFakePortal(int argc, char **argv, int readyFd)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeFileChooser chooser(bus);
    const bool up = bus.registerVirtualObject(PortalFileChooser::path.toString(), &chooser,
                                              QDBusConnection::SubPath)
                    && bus.registerService(PortalFileChooser::service.toString());
    const char ready = up ? '1' : '0';
    std::ignore = ::write(readyFd, &ready, 1);
    ::close(readyFd);
    return up ? app.exec() : 1;
}

QList<QJsonObject> portalCalls()
{
    QList<QJsonObject> calls;
    QFile log(logFile());
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : log.readAll().split('\n'))
            if (!line.isEmpty())
                calls.append(QJsonDocument::fromJson(line).object());
    }
    return calls;
}

void answerNext(const QString &uri)
{
    QFile answer(answerFile());
    QVERIFY(answer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    answer.write(uri.toUtf8());
}

// What a portal hands back: a file URI with the path percent-encoded.
QString portalUri(const QString &path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestSettingsPortal::initTestCase()
{
    // The program's own choice of dialog goes through the same check main.cpp makes.
    QVERIFY(PortalFileChooser().inUse());
}

void TestSettingsPortal::exportsProposeThePlainNameAndAskOnce()
{
    SettingsMain m(u"tst_settingsportal"_qs, m_icons.path());
    // As main.cpp wires it.
    m.f.state->saveDialogAsksBeforeReplacing = [portal = std::make_shared<const PortalFileChooser>()] {
        return portal->inUse();
    };
    QTemporaryDir folder;
    const QString first = folder.filePath(u"规则备份.json"_qs);
    const QString second = folder.filePath(u"第二份.json"_qs);
    const QString proposed = SupervisionExporter::defaultFileName(m.f.clock.now());
    m.openSettings();

    const auto exportAnswering = [&](const QString &path, int call) {
        answerNext(portalUri(path));
        m.clickItem(u"exportButton"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(portalCalls().size(), call, 15000);
        const QJsonObject asked = portalCalls().constLast();
        QCOMPARE(asked.value(u"method"_qs).toString(), u"SaveFile"_qs);
        QCOMPARE(asked.value(u"title"_qs).toString(), u"导出监督规则"_qs);
        // The day's name as it is, not the last answer's, percent-encoded or worse.
        QCOMPARE(asked.value(u"current_name"_qs).toString(), proposed);
        QTRY_COMPARE_WITH_TIMEOUT(m.rulesDetail(), u"已导出："_qs + QFileInfo(path).fileName(), 15000);
    };
    exportAnswering(first, 1);
    QVERIFY(std::holds_alternative<SupervisionExport>(SupervisionImporter::decode(readAll(first))));
    exportAnswering(second, 2);
    QVERIFY(std::holds_alternative<SupervisionExport>(SupervisionImporter::decode(readAll(second))));
    // The first file again: the portal asked the user before answering, so it is replaced without a second question.
    QFile earlier(first);
    QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
    earlier.write("earlier backup");
    earlier.close();
    m.f.state->announceChange();
    exportAnswering(first, 3);
    QTRY_VERIFY(readAll(first) != "earlier backup");
    QVERIFY(std::holds_alternative<SupervisionExport>(SupervisionImporter::decode(readAll(first))));
    QVERIFY(!m.item(u"replaceCardTitle"_qs) || !m.item(u"replaceCardTitle"_qs)->isVisible());
    QCOMPARE(m.f.state->toast().message(), QString());
    // No file of an encoded name was made anywhere.
    for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
        QVERIFY2(!name.contains(u'%'), qPrintable(name));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    QVERIFY(m.f.state->showSettings());
}

void TestSettingsPortal::importAndCancel()
{
    SettingsMain m(u"tst_settingsportal"_qs, m_icons.path());
    const int callsBefore = int(portalCalls().size());
    m.openSettings();

    // Cancelled in the portal: nothing happens, nothing is said.
    answerNext(QString());
    m.clickItem(u"exportButton"_qs);
    QTRY_COMPARE(portalCalls().size(), callsBefore + 1);
    QTest::qWait(300);
    QVERIFY(!m.rulesDetail().startsWith(u"已导出"_qs));
    QCOMPARE(m.f.state->toast().message(), QString());

    answerNext(portalUri(QStringLiteral(TARNWICK_TEST_DATA_DIR "/supervision-rules.json")));
    m.clickItem(u"importButton"_qs);
    QTRY_COMPARE(portalCalls().size(), callsBefore + 2);
    const QJsonObject asked = portalCalls().constLast();
    QCOMPARE(asked.value(u"method"_qs).toString(), u"OpenFile"_qs);
    QCOMPARE(asked.value(u"title"_qs).toString(), u"导入监督规则"_qs);
    QTRY_VERIFY(m.item(u"importCardTitle"_qs) && m.item(u"importCardTitle"_qs)->isVisible());
    QTest::qWait(250);
    m.view.grab(u"门户导入-确认卡片"_qs);
}

int main(int argc, char **argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--fake-portal") == 0)
        return runFakePortal(argc, argv, std::atoi(argv[2]));
    if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").contains(u"no-session-bus"_qs)) {
        std::fprintf(stderr, "tst_settingsportal: runs on a session bus of its own (dbus-run-session)\n");
        return 77;
    }
    // The portal first, then the application, whose portal theme looks for it as it starts.
    int ready[2];
    if (::pipe(ready) != 0)
        return 1;
    const pid_t portal = ::fork();
    if (portal == 0) {
        ::close(ready[0]);
        const QByteArray fd = QByteArray::number(ready[1]);
        ::execl("/proc/self/exe", argv[0], "--fake-portal", fd.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char up = 0;
    pollfd wait{ready[0], POLLIN, 0};
    if (::poll(&wait, 1, 10000) <= 0 || ::read(ready[0], &up, 1) != 1 || up != '1') {
        std::fprintf(stderr, "tst_settingsportal: the fake portal did not come up\n");
        ::kill(portal, SIGKILL);
        ::waitpid(portal, nullptr, 0);
        return 1;
    }
    ::close(ready[0]);
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        TestSettingsPortal test;
        result = QTest::qExec(&test, argc, argv);
    }
    ::kill(portal, SIGTERM); // our own child
    ::waitpid(portal, nullptr, 0);
    return result;
}

#include "tst_settingsportal.moc"
