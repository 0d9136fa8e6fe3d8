// The program: makes the Linux side of every seam, applies the appearance, runs the state object's start-up and
// shows the launcher window. The one place that wires the program together.

#include "appactivation.h"
#include "appcontextmenumodel.h"
#include "linux/appentries.h"
#include "appidentity.h"
#include "appprocesscontrol.h"
#include "appscanner.h"
#include "appstate.h"
#include "caretblink.h"
#include "datalocation.h"
#include "linux/dbusnotifications.h"
#include "desktopentryindex.h"
#include "linux/desktopentrylookup.h"
#include "desktopentryreader.h"
#include "linux/desktopicontheme.h"
#include "embeddedapp.h"
#include "embeddedprocessfamily.h"
#include "floatingtimerpanelcontroller.h"
#include "floatingtoastcontroller.h"
#include "floatingwindowloader.h"
#include "linux/gnomefavouritesdockpinning.h"
#include "linux/guiappactivation.h"
#include "iconcache.h"
#include "linux/installstamp.h"
#include "firstgridscreenshot.h"
#include "jsonfilepreferences.h"
#include "launchpromptmodels.h"
#include "linux/linuxappinstances.h"
#include "linux/linuxappopener.h"
#include "linux/linuxfileviewer.h"
#include "linux/linuxclipboard.h"
#include "linux/linuxfolderwatcher.h"
#include "linux/linuxprocesstable.h"
#include "linux/linuxrunningapps.h"
#include "linux/linuxsystemsettings.h"
#include "linux/linuxtimerservice.h"
#include "linux/linuxworkspaceevents.h"
#include "linux/logindsleepwake.h"
#include "linux/pidfdexitwatch.h"
#include "linux/portalfilechooser.h"
#include "linux/processtablewatch.h"
#include "notifier.h"
#include "portablebundlereader.h"
#include "portableiconsource.h"
#include "qttranslations.h"
#include "linux/singleinstance.h"
#include "startupreport.h"
#include "mainviewcontroller.h"
#include "linux/systemclock.h"
#include "tarnwickapp.h"
#include "linux/terminationsignals.h"
#include "theme.h"
#include "timerpanelwindow.h"
#include "threadpoolexecutor.h"
#include "viewsetup.h"
#include "workspaceterminator.h"
#include "linux/x11composewarmup.h"
#include "linux/x11floatingwindowsetup.h"
#include "linux/x11startupnotification.h"
#include "linux/x11windowlist.h"
#include "linux/xcbdisplay.h"
#include "linux/xdgenvironment.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStyleHints>
#include <QThreadPool>
#include <QtGui/qguiapplication_platform.h>
#include <QtQml/qqmlextensionplugin.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <functional>
#include <string_view>
#include <utility>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Tarnwick_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ViewModelsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnwick_ViewsPlugin)

namespace {

const QUrl mainWindowContentUrl(QStringLiteral("qrc:/Tarnwick/Views/Window/MainWindowContent.qml"));
const QUrl toastWindowUrl(QStringLiteral("qrc:/Tarnwick/Views/Window/ToastWindow.qml"));
const QUrl storeErrorWindowUrl(QStringLiteral("qrc:/Tarnwick/Views/Window/StoreErrorWindow.qml"));

// Only a display a person looks at gets the error window; offscreen and minimal platforms get the line alone.
bool onRealDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// Why the program cannot start, on stderr and, on a display, in the error window; the status to end with.
int reportCannotStart(const QString &message, QGuiApplication &app)
{
    // The font warm-up may still run; it must be done before the application goes.
    QThreadPool::globalInstance()->waitForDone();
    std::fprintf(stderr, "tarnwick: %s\n", qPrintable(message));
    if (!onRealDisplay())
        return 1;
    QGuiApplication::setWindowIcon(TarnwickApp::programIcon());
    QQmlApplicationEngine engine;
    ViewSetup::prepareEngine(engine, nullptr);
    engine.setInitialProperties({{QStringLiteral("message"), message}});
    engine.load(storeErrorWindowUrl);
    if (engine.rootObjects().isEmpty())
        return 1;
    app.setQuitOnLastWindowClosed(true);
    app.exec();
    return 1;
}

int reportStoreFailure(StoreOpenError error, const QString &path, QGuiApplication &app)
{
    return reportCannotStart(storeOpenErrorMessage(error, path), app);
}

// What was asked of the X server goes out now rather than when the event loop first runs.
void flushToDisplay()
{
    auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
        : nullptr;
    if (x11 && x11->connection())
        xcb_flush(x11->connection());
}

QStringList iconBaseFolders(const QProcessEnvironment &env)
{
    QStringList folders{QDir::homePath() + QStringLiteral("/.icons")};
    const QString dataHome = env.value(QStringLiteral("XDG_DATA_HOME"), QDir::homePath() + QStringLiteral("/.local/share"));
    folders.append(dataHome + QStringLiteral("/icons"));
    const QString dataDirs = env.value(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts))
        folders.append(dir + QStringLiteral("/icons"));
    folders.append(QStringLiteral("/usr/share/pixmaps"));
    return folders;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && std::string_view(argv[argc - 1]) == "--screenshot") {
        std::fprintf(stderr, "tarnwick: --screenshot needs a file name\n");
        return 2;
    }
    // One program per user: the lock is taken before the store opens; a later start shows the running one's window.
    // A later start asks before it loads the display's plugin, connects to the X server or reads a font.
    const QString dataFolder = DataLocation::dataFolder();
    QDir().mkpath(dataFolder);
    const QString socketPath =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/tarnwick.socket");
    SingleInstance instance(dataFolder + QStringLiteral("/Tarnwick.lock"), socketPath);
    if (instance.claim() == SingleInstance::Claim::another) {
        SingleInstance::Answer answer = SingleInstance::Answer::noAnswer;
        {
            const QCoreApplication asking(argc, argv);
            answer = instance.askRunningToShow(std::chrono::seconds(10), qgetenv("DESKTOP_STARTUP_ID"));
        }
        if (answer == SingleInstance::Answer::shown)
            return 0;
        // Running in another session, or not answering: there is no window to show here, and the user hears why.
        QGuiApplication app(argc, argv);
        ViewSetup::chooseSceneGraph(QProcessEnvironment::systemEnvironment());
        QGuiApplication::setApplicationName(QStringLiteral("Tarnwick"));
        return reportCannotStart(SingleInstance::refusalMessage(answer, dataFolder), app);
    }

    QGuiApplication app(argc, argv);
    // Before the first window, the error window included.
    ViewSetup::chooseSceneGraph(QProcessEnvironment::systemEnvironment());
    QGuiApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QGuiApplication::setDesktopFileName(AppIdentity::bundleID());
    // Qt's file dialogs speak the program's language.
    std::ignore = QtTranslations::install(app);
    // Closing the launcher window leaves supervision running.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QGuiApplication::arguments();
    const qsizetype screenshotOption = arguments.indexOf(QStringLiteral("--screenshot"));
    const QString screenshotPath = screenshotOption >= 0 ? arguments.value(screenshotOption + 1) : QString();

    // SIGTERM and SIGINT end the program at once, and normally.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [] { QGuiApplication::exit(0); });

    // fontconfig's set-up and the font list take tens of milliseconds; they are made here on a worker while the
    // store opens and the window's QML loads, instead of on this thread at the window's first text.
    QThreadPool::globalInstance()->start([] {
        const QFontMetricsF metrics(QGuiApplication::font());
        std::ignore = metrics.horizontalAdvance(QStringLiteral("Notes 全部应用"));
    });

    JsonFilePreferences preferences;
    Theme::applyAppAppearance(preferences);

    // The store opens before the launcher window shows: a store that cannot be opened shows its error window alone.
    SystemClock clock;
    AppState::StoreOpening store = AppState::openStore(clock, std::nullopt, false);
    if (!store.store)
        return reportStoreFailure(*store.error, store.storeFilePath, app);

    // The launcher window shows at once, empty, before the QML engine is made; its content comes once the state is
    // made and its QML is read.
    std::unique_ptr<QQuickWindow> startWindow = TarnwickApp::makeWindow(preferences);
    if (!screenshotPath.isEmpty())
        FirstGridScreenshot::prepareWindow(*startWindow);
    startWindow->show();
    flushToDisplay();
    // Every window's icon, the error window's too; drawn once the launcher window's map request is out.
    QGuiApplication::setWindowIcon(TarnwickApp::programIcon());
    auto madeEngine = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine &engine = *madeEngine;
    ViewSetup::prepareEngine(engine, nullptr);
    // The modules are set up here, so that the engine's loader thread then reads the window's QML while the seams and
    // the state are made, without waiting on this thread for each import.
    std::ignore = ViewSetup::importModules(engine);
    auto *preloadedContent = new QQmlComponent(&engine, mainWindowContentUrl, QQmlComponent::Asynchronous, &engine);

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList roots = XdgEnvironment::applicationRoots(env);
    const QStringList desktops = XdgEnvironment::currentDesktops(env);
    const QStringList languages = QLocale::system().uiLanguages();

    LinuxTimerService timers(clock);
    // The caret holds still a while after the last input, so an idle window draws nothing.
    CaretBlink caretBlink(
        QGuiApplication::styleHints()->cursorFlashTime(),
        [](int ms) { QGuiApplication::styleHints()->setCursorFlashTime(ms); }, timers);
    app.installEventFilter(&caretBlink);
    DBusNotifications notifications;
    Notifier notifier(notifications);
    LogindSleepWake sleepWake(clock, timers);
    XcbDisplay display;
    // The main process of every app instance is watched, so that an app's end is known at once while the process
    // table is listed only now and then.
    PidfdExitWatch exitWatch;
    LinuxAppInstances instances({}, QStringLiteral("/proc"), qint64(::getpid()));
    if (exitWatch.isAvailable())
        instances.setExitWatch(&exitWatch);
    LinuxProcessTable processTable;
    // Under Wayland the X server sees only the programs that run on it, so no window can be counted on to hide.
    X11WindowList windowList(&display, X11WindowList::Options{
        !XdgEnvironment::isWaylandSession(env), [&instances](const QString &instanceName, const QString &className) {
            return instances.processForWindowClass(instanceName, className);
        }});
    LinuxRunningApps runningApps(instances, processTable, &windowList, &timers);
    // The process table's counters are looked at on a thread of their own, so that an idle machine leaves this one
    // asleep. With the exit watch, only a new pid is news to it.
    ProcessTableWatch tableWatch(QStringLiteral("/proc"),
                                 ProcessTableWatch::Pace{LinuxWorkspaceEvents::scanInterval,
                                                         LinuxWorkspaceEvents::stillLookInterval,
                                                         LinuxWorkspaceEvents::stillAfter},
                                 exitWatch.isAvailable() ? ProcessTableWatch::Counters::lastPid
                                                         : ProcessTableWatch::Counters::both);
    LinuxWorkspaceEvents workspace(instances, timers, &display, &tableWatch);
    // A blocked app's window that comes back from a taskbar meets the launch guard as a new window does.
    windowList.setShownAgain([&workspace](qint64 ownerPid) { workspace.windowShownAgain(ownerPid); });
    const auto forgetShownAgain = qScopeGuard([&windowList] { windowList.setShownAgain({}); });
    EmbeddedProcessFamily processFamily(processTable);
    const EmbeddedAppRegistry embeddedApps;
    AppProcessControl processControl(runningApps, processFamily, embeddedApps);
    WorkspaceTerminator terminator(processControl);
    // Opening an app that runs with a window on screen brings that window forward.
    LinuxAppOpener opener(LinuxAppOpener::Options{
        {}, {}, {}, [&runningApps](const QString &appPath) { return runningApps.activateWindowOfEntry(appPath); }});
    GnomeFavouritesDockPinning dock(desktops, &GnomeFavouritesDockPinning::runProcess);
    LinuxFolderWatcher folderWatcher;
    const PortableBundleReader bundleReader(DesktopEntryReader::Options{
        roots, desktops, [env](const QString &program) { return XdgEnvironment::programExists(program, env); }});
    // The desktop's icon theme with the themes it inherits, then hicolor.
    const QString iconTheme = DesktopIconTheme::choose(
        DesktopIconTheme::gather(env, desktops, &display, &DesktopIconTheme::runProcess, QIcon::themeName()));
    const PortableIconSource iconSource(PortableIconSource::Options{iconBaseFolders(env), iconTheme, {}});
    GuiAppActivation activation;
    X11FloatingWindowSetup floatingSetup;
    // The engine was made first; it goes here, after what is declared below and before the seams above.
    const auto engineGoesHere = qScopeGuard([&madeEngine] { madeEngine.reset(); });

    // Executors last: their destruction waits for running work, which may touch everything above.
    ThreadPoolExecutor dockExecutor(1);
    ThreadPoolExecutor scanExecutor(2);
    ThreadPoolExecutor iconExecutor(2);
    std::ignore = IconCache::setUpShared(iconSource, iconExecutor);
    ViewSetup::addIconProvider(engine, IconCache::shared());
    DesktopEntryIndex search(folderWatcher, timers, scanExecutor, languages);

    std::function<void()> runningAppsKnown; // once the first entries have mapped the running processes
    AppState::Seams seams{
        .clock = clock,
        .timers = timers,
        .preferences = preferences,
        .notifier = notifier,
        .sleepWake = sleepWake,
        .workspace = workspace,
        .runningApps = runningApps,
        .windowList = windowList,
        .processFamily = processFamily,
        .processControl = processControl,
        .terminator = terminator,
        .embeddedApps = embeddedApps,
        .opener = opener,
        .dockPinning = dock,
        .dockExecutor = dockExecutor,
        .appSearch = search,
        .bundleReader = bundleReader,
        .folderWatcher = folderWatcher,
        .scanExecutor = scanExecutor,
        .scanScopes = roots,
        .activation = activation,
        .iconCache = IconCache::shared(),
        .installStamp = [] { return InstallStamp::ofRunningProgram(); },
        .timerPanelFactory =
            [&engine, &floatingSetup](FocusSessionManager &manager, AppState &state) -> std::unique_ptr<QObject> {
                return std::make_unique<FloatingTimerPanelController>(
                    manager, state,
                    [&engine, &floatingSetup](FloatingTimerPanelController &controller)
                        -> std::unique_ptr<TimerPanelSurface> {
                        return TimerPanelWindow::make(engine, controller.rows(), floatingSetup);
                    },
                    []() -> std::optional<QRect> {
                        if (QScreen *screen = QGuiApplication::primaryScreen())
                            return screen->availableGeometry();
                        return std::nullopt;
                    });
            },
        .toastFactory = [&timers, &engine, &floatingSetup] {
            auto toast = std::make_unique<FloatingToastController>(
                timers,
                [&engine, &floatingSetup](FloatingToastController &controller) -> std::unique_ptr<QObject> {
                    return FloatingWindowLoader::load(engine, toastWindowUrl,
                                                      {{QStringLiteral("controller"),
                                                        QVariant::fromValue(&controller)}},
                                                      floatingSetup, true);
                },
                []() -> std::optional<QRect> {
                    if (QScreen *screen = QGuiApplication::primaryScreen())
                        return screen->availableGeometry();
                    return std::nullopt;
                });
            return toast;
        },
        .dataBaseFolder = std::nullopt,
        .storeInMemory = false,
        .whenRunningAppsKnown = [&runningAppsKnown](std::function<void()> known) {
            runningAppsKnown = std::move(known);
        },
    };

    AppState::CreateResult created = AppState::create(seams, std::move(store.store));
    if (!created.state) {
        startWindow.reset();
        return reportStoreFailure(*created.error, created.storeFilePath, app);
    }
    AppState &state = *created.state;

    // Processes map to apps through the entries of the scanned apps: read them after every publish, off this thread.
    QObject::connect(&state.scanner(), &AppScanner::appsChanged, &state, [&] {
        const QList<AppInfo> apps = state.scanner().apps();
        scanExecutor.run<DesktopEntryLookup>(
            &state, [apps] { return DesktopEntryLookup(AppEntries::read(apps)); },
            [&instances, &workspace, &runningAppsKnown](DesktopEntryLookup lookup) {
                instances.setEntries(std::move(lookup));
                // A launch script's program, say, is known by its windows.
                workspace.claimWindowOwners();
                if (auto known = std::exchange(runningAppsKnown, {}))
                    known();
            });
    });

    // The tiles' right-click menu for both grids, made before the window that binds to it; "在文件管理器中显示" goes to the
    // desktop's file manager.
    LinuxFileViewer fileViewer;
    AppContextMenuModel contextMenu(state, state.container().mainContext(),
                                    [&fileViewer](const QList<QUrl> &items) { fileViewer.revealItems(items); });
    // The launch prompts' seams, declared before the entry so that they outlive its window.
    LinuxClipboard clipboard;
    LinuxSystemSettings systemSettings;
    state.systemSettings = &systemSettings; // the settings sheet's "打开通知"; the window goes first
    // The portal's save dialog has asked before replacing a file; the export does not ask again.
    state.saveDialogAsksBeforeReplacing = [portal = std::make_shared<const PortalFileChooser>()] {
        return portal->inUse();
    };
    TarnwickApp tarnwick(state, engine, mainWindowContentUrl, [] { QGuiApplication::exit(0); });
    tarnwick.adoptWindow(std::move(startWindow));
    // A child of the entry, so that it outlives the window that binds to it.
    auto *viewFactory = new MainViewFactory(
        MainViewController::Services{state, activation, timers, clock, &IconCache::shared(), {},
                                     [&tarnwick] { tarnwick.delegate().requestQuit(); }, &contextMenu},
        &tarnwick);
    auto *prompts = new LaunchPromptModels(state, clipboard, systemSettings, &tarnwick);
    tarnwick.setWindowProperties({{QStringLiteral("state"), QVariant::fromValue(&state)},
                                  {QStringLiteral("factory"), QVariant::fromValue(viewFactory)},
                                  {QStringLiteral("prompts"), QVariant::fromValue(prompts)}});
    QObject::connect(&tarnwick, &TarnwickApp::mainWindowMade, &activation, &GuiAppActivation::setMainWindow);
    // The first keystroke does not wait for the compose table. It is read once the window has drawn a frame after the
    // first list of apps, so that it holds back neither the content nor the tiles.
    QObject::connect(&tarnwick, &TarnwickApp::mainWindowMade, &tarnwick, [&state](QQuickWindow *window) {
        auto drawn = std::make_shared<QMetaObject::Connection>();
        *drawn = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&state, window, drawn] {
                if (!state.scanner().isInitialScanDone())
                    return;
                QObject::disconnect(*drawn);
                X11ComposeWarmUp::warmUp(*window);
            },
            Qt::QueuedConnection);
    });

    // --screenshot FILE: a picture of the first grid once its first page's icons show, then the program ends.
    std::unique_ptr<FirstGridScreenshot> screenshot;
    if (!screenshotPath.isEmpty()) {
        screenshot = std::make_unique<FirstGridScreenshot>(state, IconCache::shared(), screenshotPath);
        QObject::connect(&tarnwick, &TarnwickApp::mainWindowMade, screenshot.get(), &FirstGridScreenshot::watch);
        QObject::connect(screenshot.get(), &FirstGridScreenshot::finished, &app, [](bool ok, const QString &message) {
            std::fprintf(ok ? stdout : stderr, "%s\n", qPrintable(message));
            std::fflush(stdout);
            QGuiApplication::exit(ok ? 0 : 1);
        });
    }
    // --report-start: a line on stdout at the frames a person waits for, for the start-up benchmark.
    std::unique_ptr<StartupReport> report;
    if (arguments.contains(QStringLiteral("--report-start"))) {
        report = std::make_unique<StartupReport>(state);
        QObject::connect(&tarnwick, &TarnwickApp::mainWindowMade, report.get(), &StartupReport::watch);
    }
    // A later start's launch feedback ends once the window it asked for is forward.
    QObject::connect(&instance, &SingleInstance::showRequested, &tarnwick, [&tarnwick](const QByteArray &startupId) {
        if (QQuickWindow *window = tarnwick.mainWindow())
            X11StartupNotification::adopt(*window, startupId);
        tarnwick.showMainWindow();
        if (QQuickWindow *window = tarnwick.mainWindow())
            X11StartupNotification::complete(*window, startupId);
    });
    std::ignore = instance.listen();

    // The window gets its content once its QML is read; until then the event loop runs, so the first list of apps can
    // be published before the content is made, and the content's first frame shows tiles.
    const auto finishStart = [&tarnwick] {
        if (tarnwick.finishStart())
            return true;
        std::fprintf(stderr, "tarnwick: %s\n", qPrintable(tarnwick.windowError()));
        return false;
    };
    if (!preloadedContent->isLoading()) {
        delete preloadedContent;
        if (!finishStart())
            return 1;
    } else {
        QObject::connect(preloadedContent, &QQmlComponent::statusChanged, &tarnwick, [preloadedContent, finishStart] {
            if (preloadedContent->isLoading())
                return;
            preloadedContent->deleteLater();
            if (!finishStart())
                QGuiApplication::exit(1);
        });
    }

    return app.exec();
}
