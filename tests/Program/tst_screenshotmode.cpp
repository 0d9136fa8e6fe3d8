/*
 * Builds fixture desktop entries, icons and icon themes in a temporary folder, points the XDG
 * variables and TARNWICK_APP_DIRS at them, and starts the built program with --screenshot and a
 * target path. writesTheFirstGrid runs it offscreen, then checks the exit code, that standard
 * output is the path alone, the picture's size, and that sampled pixels hold each fixture colour.
 * samePictureWhereverThePointerRests starts a private Xvfb and openbox, moves the pointer with
 * xdotool before each run, and compares a SHA-1 of each picture's pixels with the first run's.
 * Copies of the pictures land in TARNWICK_SHOTS so a failure can be looked at.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QCryptographicHash>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The real program in its screenshot mode, offscreen, over a folder of fixture apps and a fixture icon theme that the
// desktop (KDE, by its kdeglobals) names: it writes a picture of the first grid, prints the file's path and ends
// with 0. Apps whose icons no theme has count as loaded once looked up, so the picture is not a timed-out one. On an
// X server with a window manager, the picture is the same whether or not the pointer rests over a tile.
class TestScreenshotMode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void samePictureWhereverThePointerRests();

    void writesTheFirstGrid()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString apps = dir.filePath(u"apps"_qs);
        QVERIFY(QDir().mkpath(apps));
        // Its colour (220, 80, 60) is what the red test below looks for: 220 > 200, 80 < 100, 60 <
        // 80.
        QImage icon(64, 64, QImage::Format_ARGB32);
        icon.fill(QColor(220, 80, 60));
        QVERIFY(icon.save(dir.filePath(u"icon.png"_qs)));
        // Five entries, each naming the same PNG by absolute path, so no theme lookup is involved
        // for them.
        const QStringList names{u"微信"_qs, u"网易云音乐"_qs, u"哔哩哔哩"_qs, u"钉钉"_qs, u"飞书"_qs};
        for (int i = 0; i < names.size(); ++i) {
            QFile entry(QDir(apps).filePath(u"app%1.desktop"_qs.arg(i)));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(u"[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/true\nIcon=%2\n"_qs
                            .arg(names.at(i), dir.filePath(u"icon.png"_qs))
                            .toUtf8());
        }
        // The theme "Fixture" has one drawing and inherits "Parent", which has another; no hicolor at all.
        const auto write = [&](const QString &relative, const QByteArray &bytes) {
            QVERIFY(QDir().mkpath(QFileInfo(dir.filePath(relative)).absolutePath()));
            QFile file(dir.filePath(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        // One scalable directory whose MaxSize of 512 covers the 64-pixel size that the Size line
        // gives it.
        write(u"share/icons/Fixture/index.theme"_qs, "[Icon Theme]\nName=Fixture\nInherits=Parent\n"
                                                       "Directories=scalable/apps\n\n"
                                                       "[scalable/apps]\nSize=64\nType=Scalable\nMaxSize=512\n");
        // Fill #20c040 is (32, 192, 64), which meets the green test: 32 < 60, 192 > 170, 64 < 90.
        write(u"share/icons/Fixture/scalable/apps/fixture-chat.svg"_qs,
              "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\" "
              "rx=\"4\" fill=\"#20c040\"/></svg>");
        write(u"share/icons/Parent/index.theme"_qs,
              "[Icon Theme]\nName=Parent\nDirectories=64x64/apps\n\n[64x64/apps]\nSize=64\n");
        // (40, 80, 230) meets the blue test: 40 < 70, 80 < 110, 230 > 200.
        QImage blue(64, 64, QImage::Format_ARGB32);
        blue.fill(QColor(40, 80, 230));
        QVERIFY(QDir().mkpath(dir.filePath(u"share/icons/Parent/64x64/apps"_qs)));
        QVERIFY(blue.save(dir.filePath(u"share/icons/Parent/64x64/apps/fixture-mail.png"_qs)));
        // Found under config because XDG_CONFIG_HOME is set to this folder below.
        write(u"config/kdeglobals"_qs, "[Icons]\nTheme=Fixture\n");
        // One icon from each theme, one that no theme has, and one entry without an Icon line; the
        // empty second string leaves a blank line there.
        const QList<std::pair<QString, QString>> themed{{u"企业微信"_qs, u"Icon=fixture-chat"_qs},
                                                        {u"邮件"_qs, u"Icon=fixture-mail"_qs},
                                                        {u"未装图标"_qs, u"Icon=not-installed-anywhere"_qs},
                                                        {u"无图标"_qs, QString()}};
        for (int i = 0; i < themed.size(); ++i) {
            write(u"apps/themed%1.desktop"_qs.arg(i),
                  u"[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/true\n%2\n"_qs
                      .arg(themed.at(i).first, themed.at(i).second)
                      .toUtf8());
        }
        // All three XDG home folders exist before the program starts.
        for (const char *folder : {"data", "config", "runtime"})
            QVERIFY(QDir().mkpath(dir.filePath(QString::fromLatin1(folder))));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_qs, dir.filePath(u"data"_qs));
        env.insert(u"XDG_CONFIG_HOME"_qs, dir.filePath(u"config"_qs));
        env.insert(u"XDG_RUNTIME_DIR"_qs, dir.filePath(u"runtime"_qs));
        // The fixture share folder is the only data folder listed for the program.
        env.insert(u"XDG_DATA_DIRS"_qs, dir.filePath(u"share"_qs));
        env.insert(u"XDG_CURRENT_DESKTOP"_qs, u"KDE"_qs);
        env.insert(u"TARNWICK_APP_DIRS"_qs, apps);
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        program.setProcessEnvironment(env);
        const QString shot = dir.filePath(u"shots/first-grid.png"_qs);
        program.start(QString::fromUtf8(TARNWICK_PROGRAM), {u"--screenshot"_qs, shot});
        // Up to 60 seconds; a hang fails here rather than blocking the suite.
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The whole path and nothing else: not "taken before every icon of the first page had loaded".
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(), shot);

        const QImage image(shot);
        QVERIFY(!image.isNull());
        // Only a lower bound, so a larger window still passes.
        QVERIFY(image.width() >= 694 && image.height() >= 503);
        // Not blank: the icons' red stands in the picture among the window's greys.
        QDir().mkpath(QStringLiteral(TARNWICK_SHOTS));
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(QStringLiteral(TARNWICK_SHOTS "/first-grid.png"));
        QFile::copy(shot, QStringLiteral(TARNWICK_SHOTS "/first-grid.png"));
        QSet<QRgb> colours;
        bool red = false, green = false, blueSeen = false;
        // Every third pixel in each direction is sampled, which is enough to meet whole icon
        // tiles.
        for (int y = 0; y < image.height(); y += 3) {
            for (int x = 0; x < image.width(); x += 3) {
                const QRgb p = image.pixel(x, y);
                colours.insert(p);
                red = red || (qRed(p) > 200 && qGreen(p) < 100 && qBlue(p) < 80);
                // The theme's own drawing and the one it inherits.
                green = green || (qRed(p) < 60 && qGreen(p) > 170 && qBlue(p) < 90);
                blueSeen = blueSeen || (qRed(p) < 70 && qGreen(p) < 110 && qBlue(p) > 200);
            }
        }
        // More than 20 distinct sampled colours, so a flat fill cannot pass.
        QVERIFY(colours.size() > 20);
        QVERIFY(red);
        QVERIFY(green);
        QVERIFY(blueSeen);
    }
};

namespace {

// A child process ended by its pid.
void stop(QProcess &process)
{
    // Only a running process is killed; the wait lets it be reaped before its QProcess goes away.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

void TestScreenshotMode::samePictureWhereverThePointerRests()
{
    // All three tools must be present; otherwise the test is skipped rather than failed.
    if (QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty() || QStandardPaths::findExecutable(u"openbox"_qs).isEmpty()
        || QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
        QSKIP("Xvfb, openbox and xdotool are installed by scripts/setup");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString apps = dir.filePath(u"apps"_qs);
    QVERIFY(QDir().mkpath(apps));
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(QColor(220, 80, 60));
    QVERIFY(icon.save(dir.filePath(u"icon.png"_qs)));
    // Ten entries sharing one icon, all tiles drawn alike.
    for (int i = 0; i < 10; ++i) {
        QFile entry(QDir(apps).filePath(u"app%1.desktop"_qs.arg(i)));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(u"[Desktop Entry]\nType=Application\nName=应用 %1\nExec=/bin/true\nIcon=%2\n"_qs
                        .arg(i)
                        .arg(dir.filePath(u"icon.png"_qs))
                        .toUtf8());
    }

    // A private X server and window manager: the window manager maps the window where the pointer can rest on it.
    QProcess server;
    // With -displayfd 1, Xvfb picks a free display and writes its number to standard output, which
    // is read below; the screen is 1280 by 900 at 24-bit depth.
    server.start(u"Xvfb"_qs, {u"-displayfd"_qs, u"1"_qs, u"-nolisten"_qs, u"tcp"_qs, u"-screen"_qs, u"0"_qs,
                             u"1280x900x24"_qs});
    QVERIFY(server.waitForStarted(5000));
    // Waits up to 10 seconds for the display number line.
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 10000);
    // The number is turned into a display name such as ":1".
    const QString display = u':' + QString::fromLatin1(server.readLine().trimmed());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_qs, display);
    QProcess manager;
    // Copied before the fixture XDG variables are added below, so openbox never sees the temporary
    // folders.
    QProcessEnvironment managerEnv = env;
    managerEnv.insert(u"XDG_DATA_DIRS"_qs, u"/usr/local/share:/usr/share"_qs); // its theme comes with the package
    manager.setProcessEnvironment(managerEnv);
    manager.start(u"openbox"_qs, {u"--sm-disable"_qs});
    QVERIFY(manager.waitForStarted(5000));
    // Each call runs xdotool on the private display and expects it to end with 0 within 5 seconds.
    const auto pointerTo = [&](int x, int y) {
        QProcess xdotool;
        xdotool.setProcessEnvironment(env);
        xdotool.start(u"xdotool"_qs, {u"mousemove"_qs, QString::number(x), QString::number(y)});
        QVERIFY(xdotool.waitForFinished(5000));
        QCOMPARE(xdotool.exitCode(), 0);
    };

    env.insert(u"XDG_DATA_HOME"_qs, dir.filePath(u"data"_qs));
    env.insert(u"XDG_CONFIG_HOME"_qs, dir.filePath(u"config"_qs));
    env.insert(u"XDG_RUNTIME_DIR"_qs, dir.filePath(u"runtime"_qs));
    env.insert(u"XDG_DATA_DIRS"_qs, dir.filePath(u"share"_qs));
    env.insert(u"TARNWICK_APP_DIRS"_qs, apps);
    // The xcb platform, unlike the offscreen one, makes the window a real X window that the
    // pointer can be over; WAYLAND_DISPLAY is removed so the child sees only the private X server.
    env.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    env.remove(u"WAYLAND_DISPLAY"_qs);
    for (const char *folder : {"data", "config", "runtime"})
        QVERIFY(QDir().mkpath(dir.filePath(QString::fromLatin1(folder))));
    // Owner-only access, as the XDG base directory rules ask of a runtime folder.
    QFile::setPermissions(dir.filePath(u"runtime"_qs), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray first;
    // Off the window, then over tiles of the first and the second row (the window comes up centred on the screen).
    const QList<QPoint> rests{{5, 5}, {220, 250}, {400, 300}, {640, 450}, {220, 250}};
    for (int run = 0; run < rests.size(); ++run) {
        pointerTo(rests.at(run).x(), rests.at(run).y());
        QProcess program;
        program.setProcessEnvironment(env);
        const QString shot = dir.filePath(u"shots/pointer-%1.png"_qs.arg(run));
        program.start(QString::fromUtf8(TARNWICK_PROGRAM), {u"--screenshot"_qs, shot});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).trimmed(), shot);
        const QImage image(shot);
        QVERIFY(!image.isNull());
        // The hash covers raw pixel bytes only, so what the PNG file stores beside them plays no
        // part.
        const QByteArray digest =
            QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()), QCryptographicHash::Sha1);
        // The first run, with the pointer off the window, is the reference each later run must
        // match.
        if (run == 0) {
            first = digest;
            QDir().mkpath(QStringLiteral(TARNWICK_SHOTS));
            QFile::remove(QStringLiteral(TARNWICK_SHOTS "/first-grid-xcb.png"));
            QFile::copy(shot, QStringLiteral(TARNWICK_SHOTS "/first-grid-xcb.png"));
            continue;
        }
        // The verify below ends the test on the first mismatch, so the saved copy is the first
        // differing picture.
        if (digest != first) {
            QFile::remove(QStringLiteral(TARNWICK_SHOTS "/first-grid-xcb-differs.png"));
            QFile::copy(shot, QStringLiteral(TARNWICK_SHOTS "/first-grid-xcb-differs.png"));
        }
        QVERIFY2(digest == first, qPrintable(u"the picture with the pointer at (%1, %2) differs"_qs
                                                 .arg(rests.at(run).x())
                                                 .arg(rests.at(run).y())));
    }
    // The window manager, a client of the server, goes first; an early failure skips both calls
    // and leaves the QProcess destructors to end the children.
    stop(manager);
    stop(server);
}

// The test process needs only a core application; every window belongs to the child program.
QTEST_GUILESS_MAIN(TestScreenshotMode)
#include "tst_screenshotmode.moc"
