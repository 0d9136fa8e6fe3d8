// The launcher window, measured offscreen with the software scene graph over a state on fakes (store in memory, the
// fake icon source, which paints each icon) with generated apps, a third with Chinese names:
//  - start: from making the window's content to the first frame that shows tiles, and to the first frame after every
//    icon of the first page is in the cache (500 apps);
//  - frame time (polish and sync to the swapped frame) while paging by wheel notches, and while a tile is dragged
//    across a page edge with mouse moves every 16 ms: median and 95th percentile;
//  - a keystroke in the search field to the next frame that shows the filtered grid, at 500 and 5,000 apps;
//  - the process's peak memory (VmHWM) after the vertical grid was scrolled through all 500 apps.
// The real program's start to its first page's icons is timed by running it (--screenshot) over 500 generated
// desktop entries with PNG icons: warm, the median of ten runs.
// Goals: first grid frame ≤ 100 ms; frames ≤ 16 ms; keystroke ≤ 16 ms; peak memory ≤ 120 MB.
#include "appstatefixture.h"

#include "fake/fakeclipboard.h"
#include "fake/fakesystemsettings.h"
#include "launchpromptmodels.h"
#include "mainviewcontroller.h"
#include "viewsetup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarnwick_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ViewModelsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ViewsPlugin)

namespace {

QString appName(int i)
{
    static const QStringList han{u"微信"_qs, u"音乐"_qs, u"视频"_qs, u"地图"_qs, u"相机"_qs, u"日历"_qs,
                                 u"笔记"_qs, u"会议"_qs, u"游戏"_qs, u"翻译"_qs, u"阅读"_qs, u"助手"_qs};
    static const QStringList latin{u"Studio"_qs, u"Player"_qs, u"Notes"_qs, u"Sync"_qs, u"Reader"_qs};
    if (i % 3 == 0)
        return han[i % han.size()] + han[(i / 12) % han.size()] + QString::number(i);
    return latin[i % latin.size()] + u' ' + QString::number(i);
}

QList<AppInfo> makeApps(int n)
{
    QList<AppInfo> apps;
    for (int i = 0; i < n; ++i) {
        AppInfo app;
        app.bundleID = u"org.example.app%1"_qs.arg(i, 5, 10, QChar(u'0'));
        app.name = appName(i);
        app.url = QUrl::fromLocalFile(u"/usr/share/applications/"_qs + app.bundleID + u".desktop"_qs);
        apps.append(app);
    }
    return apps;
}

struct Stats
{
    double median = 0;
    double p95 = 0;
    int count = 0;
};

Stats stats(QList<double> values)
{
    Stats s;
    s.count = int(values.size());
    if (values.isEmpty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = values.at(values.size() / 2);
    s.p95 = values.at(std::min<qsizetype>(values.size() - 1, qsizetype(values.size() * 0.95)));
    return s;
}

double peakMemoryMB()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// One launcher window content over a started state with `n` apps.
struct LauncherWindow
{
    AppStateFixture f;
    std::unique_ptr<MainViewFactory> factory;
    FakeClipboard clipboard;
    FakeSystemSettings systemSettings;
    std::unique_ptr<LaunchPromptModels> prompts;
    QQuickView view;
    QElapsedTimer clock;
    QList<double> frames; // ms from the sync's start to the swapped frame
    qint64 syncStarted = -1;
    int swapped = 0;

    explicit LauncherWindow(int n)
    {
        f.start();
        f.finishScan(makeApps(n));
        factory = std::make_unique<MainViewFactory>(MainViewController::Services{
            *f.state, f.activation, f.clock, f.clock, &f.iconCache, {}, [] {}});
        prompts = std::make_unique<LaunchPromptModels>(*f.state, clipboard, systemSettings);
        ViewSetup::prepareEngine(*view.engine(), &f.iconCache);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QObject::connect(&view, &QQuickWindow::beforeSynchronizing, &view,
                         [this] { syncStarted = clock.nsecsElapsed(); }, Qt::DirectConnection);
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [this] {
            ++swapped;
            if (syncStarted >= 0)
                frames.append((clock.nsecsElapsed() - syncStarted) / 1e6);
            syncStarted = -1;
        }, Qt::DirectConnection);
        clock.start();
    }

    double load()
    {
        QElapsedTimer t;
        t.start();
        view.setInitialProperties({{u"state"_qs, QVariant::fromValue(f.state.get())},
                                   {u"factory"_qs, QVariant::fromValue(factory.get())},
                                   {u"prompts"_qs, QVariant::fromValue(prompts.get())}});
        view.setSource(QUrl(u"qrc:/Tarnwick/Views/Window/MainView.qml"_qs));
        view.resize(1030, 717);
        view.show();
        while ((swapped == 0 || !hasTiles()) && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return t.nsecsElapsed() / 1e6;
    }

    [[nodiscard]] MainViewController *controller() const
    {
        return view.rootObject()->property("controller").value<MainViewController *>();
    }
    [[nodiscard]] bool hasTiles() const { return controller() && controller()->pagedGrid()->apps()->count() > 0; }

    // Runs the event loop for a while, as the program's own loop would: processEvents() alone never deletes what
    // was handed to deleteLater() (tiles that went out of view), so that is done here too.
    void runFor(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            f.iconExecutor.runAll();
        }
    }

    // Waits for the next swapped frame; returns when it came.
    qint64 nextFrame(qint64 timeoutMs = 1000)
    {
        const int before = swapped;
        QElapsedTimer t;
        t.start();
        while (swapped == before && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return clock.nsecsElapsed();
    }
};

// The real program over 500 generated desktop entries with PNG icons: wall time to its first-grid screenshot.
Stats programStart(const QString &tarnwick)
{
    QTemporaryDir dir;
    const QString apps = dir.filePath(u"apps"_qs);
    QDir().mkpath(apps);
    const QList<AppInfo> list = makeApps(500);
    for (int i = 0; i < list.size(); ++i) {
        const QString icon = dir.filePath(u"icons/%1.png"_qs.arg(i));
        QDir().mkpath(QFileInfo(icon).absolutePath());
        QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv(i * 37 % 360, 200, 220));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(10, 10, 108, 108), 24, 24);
        p.end();
        image.save(icon);
        QFile entry(QDir(apps).filePath(list.at(i).bundleID + u".desktop"_qs));
        if (entry.open(QIODevice::WriteOnly))
            entry.write(u"[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/true\nIcon=%2\n"_qs
                            .arg(list.at(i).name, icon)
                            .toUtf8());
    }
    QList<double> times;
    for (int run = 0; run < 11; ++run) {
        const QString home = dir.filePath(u"run%1"_qs.arg(run));
        for (const char *folder : {"data", "config", "runtime"})
            QDir().mkpath(home + u'/' + QString::fromLatin1(folder));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_HOME"_qs, home + u"/data"_qs);
        env.insert(u"XDG_CONFIG_HOME"_qs, home + u"/config"_qs);
        env.insert(u"XDG_RUNTIME_DIR"_qs, home + u"/runtime"_qs);
        env.insert(u"XDG_DATA_DIRS"_qs, home + u"/none"_qs);
        env.insert(u"TARNWICK_APP_DIRS"_qs, apps);
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"QT_QUICK_BACKEND"_qs, u"software"_qs);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        program.start(tarnwick, {u"--screenshot"_qs, home + u"/shot.png"_qs});
        program.waitForFinished(60000);
        if (run > 0) // the first run warms the disk cache and the fonts
            times.append(t.nsecsElapsed() / 1e6);
    }
    return stats(times);
}

} // namespace

int main(int argc, char *argv[])
{
    // Offscreen with the software scene graph unless the environment names a platform or a scene graph (to compare
    // them under an X server).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    // The peak memory is the process's own: measured in a process that shows one window only.
    if (app.arguments().contains(u"--memory"_qs)) {
        LauncherWindow w(500);
        w.load();
        w.f.state->setLayoutMode(GridLayoutMode::Vertical);
        w.runFor(300);
        QQuickItem *scroll = w.view.rootObject()->findChild<QQuickItem *>(u"verticalScroll"_qs);
        const double content = scroll ? scroll->property("contentHeight").toDouble() : 0;
        for (double y = 0; y < content; y += 150) {
            scroll->setProperty("contentY", y);
            w.runFor(16);
        }
        w.runFor(200);
        std::printf("peak memory after all 500 icons were shown (vertical grid scrolled through): %.1f MB\n",
                    peakMemoryMB());
        return 0;
    }

    // A keystroke to the frame with the filtered grid: the grid's model follows at the end of the turn, and the first
    // frame swapped after that shows it (the basic render loop draws on this thread, never during the refresh).
    auto keystroke = [](LauncherWindow &win) {
        QList<double> times;
        QQuickItem *field = win.view.rootObject()->findChild<QQuickItem *>(u"searchField"_qs);
        field->forceActiveFocus();
        auto typeAndWait = [&win](auto key) {
            int swappedAtRefresh = -1;
            const QMetaObject::Connection c =
                QObject::connect(win.controller()->pagedGrid()->apps(), &ShownAppsModel::refreshed, &win.view,
                                 [&] { swappedAtRefresh = win.swapped; });
            const qint64 sent = win.clock.nsecsElapsed();
            QTest::keyClick(&win.view, key);
            while ((swappedAtRefresh < 0 || win.swapped == swappedAtRefresh)
                   && win.clock.nsecsElapsed() - sent < 60'000'000'000LL)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QObject::disconnect(c);
            if (qEnvironmentVariableIsSet("BENCH_EACH_KEY"))
                std::printf("  %.2f ms, %d apps shown\n", (win.clock.nsecsElapsed() - sent) / 1e6,
                            win.controller()->pagedGrid()->apps()->count());
            return (win.clock.nsecsElapsed() - sent) / 1e6;
        };
        const QString keys = u"abcdefghij"_qs;
        for (QChar key : keys) {
            win.runFor(50);
            times.append(typeAndWait(key.toLatin1()));
            typeAndWait(Qt::Key_Backspace);
        }
        return stats(times);
    };
    // For a profiler: the keystrokes alone, at 5,000 apps or at the number given after the option.
    if (const qsizetype at = app.arguments().indexOf(u"--keystrokes"_qs); at >= 0) {
        const int n = app.arguments().value(at + 1, u"5000"_qs).toInt();
        LauncherWindow big(n > 0 ? n : 5000);
        big.load();
        big.runFor(300);
        const Stats keys = keystroke(big);
        std::printf("keystroke to frame, %d apps: median %.2f ms, 95th percentile %.2f ms\n", n > 0 ? n : 5000,
                    keys.median, keys.p95);
        return 0;
    }

    // One warm-up content, then the median start of seven more; the last one goes on to the other measures.
    {
        LauncherWindow warm(500);
        warm.load();
    }
    QList<double> starts;
    for (int run = 0; run < 6; ++run) {
        LauncherWindow other(500);
        starts.append(other.load());
    }
    LauncherWindow w(500);
    starts.append(w.load());
    const double firstGrid = stats(starts).median;
    QElapsedTimer icons;
    icons.start();
    MainViewController *c = w.controller();
    const QList<AppInfo> firstPage = c->pagedGrid()->apps()->apps().mid(0, c->pagedGrid()->perPage());
    auto allCached = [&] {
        return std::all_of(firstPage.begin(), firstPage.end(),
                           [&](const AppInfo &a) { return w.f.iconCache.cachedIcon(a.bundleID).has_value(); });
    };
    while (!allCached() && icons.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        w.f.iconExecutor.runAll();
    }
    w.view.update();
    w.nextFrame();
    const double firstIcons = starts.last() + icons.nsecsElapsed() / 1e6;
    std::printf("start: first grid frame %.1f ms (median of 7; the last one %.1f ms, its first page's icons shown "
                "%.1f ms) (500 apps, in process)\n",
                firstGrid, starts.last(), firstIcons);
    if (app.arguments().contains(u"--start"_qs))
        return 0;

    // Paging: one wheel notch every 400 ms through the pages and back.
    w.runFor(300);
    w.frames.clear();
    const QPointF middle(515, 300);
    for (int i = 0; i < 24; ++i) {
        const int notch = i < 12 ? -120 : 120;
        QWheelEvent wheel(middle, w.view.mapToGlobal(middle), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&w.view, &wheel);
        w.runFor(400);
        w.f.clock.advanceBy(400ms);
    }
    const Stats paging = stats(w.frames);
    std::printf("paging: %d frames, median %.2f ms, 95th percentile %.2f ms\n", paging.count, paging.median,
                paging.p95);

    // Dragging the first tile to the right edge and holding it there through two edge flips.
    w.f.clock.advanceBy(1s);
    w.runFor(700);
    w.frames.clear();
    QQuickItem *grid = w.view.rootObject()->findChild<QQuickItem *>(u"gridArea"_qs);
    const QPointF origin = grid->mapToScene(QPointF(0, 0));
    QPointF pos = origin + c->pagedGrid()->cellPosition(0) + QPointF(55, 40);
    QTest::mousePress(&w.view, Qt::LeftButton, {}, pos.toPoint());
    const QPointF edge = origin + QPointF(grid->width() - 20, 150);
    for (int step = 1; step <= 120; ++step) {
        const QPointF p = step <= 40 ? pos + (edge - pos) * (step / 40.0) : edge + QPointF(0, (step % 2) * 2);
        QTest::mouseMove(&w.view, p.toPoint());
        w.runFor(16);
        w.f.clock.advanceBy(16ms);
    }
    QTest::mouseRelease(&w.view, Qt::LeftButton, {}, edge.toPoint());
    w.runFor(200);
    const Stats dragging = stats(w.frames);
    std::printf("dragging: %d frames, median %.2f ms, 95th percentile %.2f ms\n", dragging.count, dragging.median,
                dragging.p95);

    const Stats key500 = keystroke(w);
    std::printf("keystroke to frame, 500 apps: median %.2f ms, 95th percentile %.2f ms\n", key500.median, key500.p95);

    {
        LauncherWindow big(5000);
        big.load();
        big.runFor(300);
        const Stats key5000 = keystroke(big);
        std::printf("keystroke to frame, 5,000 apps: median %.2f ms, 95th percentile %.2f ms\n", key5000.median,
                    key5000.p95);
    }

    {
        QProcess memory;
        memory.setProcessChannelMode(QProcess::ForwardedChannels);
        memory.start(QCoreApplication::applicationFilePath(), {u"--memory"_qs});
        memory.waitForFinished(120000);
    }

    const QString tarnwick = QCoreApplication::applicationDirPath() + u"/../src/Program/tarnwick"_qs;
    if (QFile::exists(tarnwick)) {
        const Stats program = programStart(tarnwick);
        std::printf("program start to its first page's icons (500 apps, PNG icons, warm): median %.1f ms over %d runs\n",
                    program.median, program.count);
    }
    return 0;
}
