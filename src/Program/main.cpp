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
#include "mainwindowsizer.h"
#include "mainwindowsizing.h"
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
#include "linux/x11ownwindowicons.h"
#include "linux/x11startupnotification.h"
#include "linux/x11windowframes.h"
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

#include <algorithm>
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

// Whether one of Qt's windows of the program is that native window.
bool isQtWindow(quint32 nativeWindow)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [nativeWindow](const QWindow *window) {
        return window->handle() && window->winId() == WId(nativeWindow);
    });
}

// `--screenshot` as the last argument names no file to write.
bool screenshotLacksFile(int argc, char *argv[])
{
    return argc > 1 && std::string_view(argv[argc - 1]) == "--screenshot";
}

// A later start asks the running program to show its window; what the later start then ends with.
int answerAsLaterStart(SingleInstance &instance, const QString &dataFolder, int &argc, char *argv[])
{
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

// Before the first window, the error window included.
void setUpApplication(QGuiApplication &app)
{
    ViewSetup::chooseSceneGraph(QProcessEnvironment::systemEnvironment());
    QGuiApplication::setApplicationName(QStringLiteral("Tarnwick"));
    QGuiApplication::setDesktopFileName(AppIdentity::bundleID());
    // Qt's file dialogs speak the program's language.
    std::ignore = QtTranslations::install(app);
    // Closing the launcher window leaves supervision running.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

// The file `--screenshot` names; empty without the option.
QString screenshotPathArgument(const QStringList &arguments)
{
    const qsizetype screenshotOption = arguments.indexOf(QStringLiteral("--screenshot"));
    return screenshotOption >= 0 ? arguments.value(screenshotOption + 1) : QString();
}

// fontconfig's set-up and the font list take tens of milliseconds; they are made here on a worker while the store
// opens and the window's QML loads, instead of on this thread at the window's first text.
void warmUpFontsOnWorker()
{
    QThreadPool::globalInstance()->start([] {
        const QFontMetricsF metrics(QGuiApplication::font());
        std::ignore = metrics.horizontalAdvance(QStringLiteral("Notes 全部应用"));
    });
}

// The launcher window shows at once, empty, before the QML engine is made, at the size and place `sizing` gives it at
// this and every later showing, for the preference `shownState` holds once it is made; its content comes once the
// state is made and its QML is read.
std::unique_ptr<QQuickWindow> showEmptyWindow(const Preferences &preferences, MainWindowSizing &sizing,
                                              const AppState *const &shownState, bool forScreenshot)
{
    std::unique_ptr<QQuickWindow> window = TarnwickApp::makeWindow(MainWindowSizer::firstWindowSize(preferences));
    // Until its content comes, the window shows the grid's backdrop.
    window->setColor(Theme::gridBackground());
    if (forScreenshot)
        FirstGridScreenshot::prepareWindow(*window);
    // Until the state exists, the stored preference; the notification banner cannot show yet.
    sizing.prepareEveryShowing(*window, [&preferences, &state = shownState] {
        if (!state)
            return MainWindowSizing::Showing{MainWindowSizer::storedPreference(preferences), false};
        // A content made anew shows the banner while the state asks for it.
        return MainWindowSizing::Showing{MainViewController::preferenceOf(*state), state->showNotificationGuide()};
    });
    window->show();
    flushToDisplay();
    // Every window's icon, the error window's too; drawn once the launcher window's map request is out.
    QGuiApplication::setWindowIcon(TarnwickApp::programIcon());
    return window;
}

// The modules are set up here, so that the engine's loader thread then reads the window's QML while the seams and the
// state are made, without waiting on this thread for each import. The content's component belongs to the engine.
QQmlComponent *startReadingContent(QQmlApplicationEngine &engine)
{
    ViewSetup::prepareEngine(engine, nullptr);
    std::ignore = ViewSetup::importModules(engine);
    return new QQmlComponent(&engine, mainWindowContentUrl, QQmlComponent::Asynchronous, &engine);
}

// What the session's environment names: the application folders, the desktops and the languages.
struct Environment
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QStringList roots = XdgEnvironment::applicationRoots(env);
    QStringList desktops = XdgEnvironment::currentDesktops(env);
    QStringList languages = QLocale::system().uiLanguages();
};

// The seams of the Linux side come in four groups, made in this order and ended the other way round.

// The timers, and the caret's blink on them.
struct Timing
{
    LinuxTimerService timers;
    // The caret holds still a while after the last input, so an idle window draws nothing.
    CaretBlink caretBlink;

    Timing(SystemClock &clock, QGuiApplication &app)
        : timers(clock)
        , caretBlink(
              QGuiApplication::styleHints()->cursorFlashTime(),
              [](int ms) { QGuiApplication::styleHints()->setCursorFlashTime(ms); }, timers)
    {
        app.installEventFilter(&caretBlink);
    }
};

// The desktop's notifications, sleep and wake, the X display, and the app instances that run.
struct DesktopSeams
{
    DBusNotifications notifications;
    Notifier notifier{notifications};
    LogindSleepWake sleepWake;
    XcbDisplay display;
    // The main process of every app instance is watched, so that an app's end is known at once while the process
    // table is listed only now and then.
    PidfdExitWatch exitWatch;
    LinuxAppInstances instances{{}, QStringLiteral("/proc"), qint64(::getpid())};

    DesktopSeams(SystemClock &clock, LinuxTimerService &timers)
        : sleepWake(clock, timers)
    {
        if (exitWatch.isAvailable())
            instances.setExitWatch(&exitWatch);
    }
};

// Where the memory of the apps asked to close is kept: in the runtime folder, which goes with the session, or else in
// the data folder.
QStringList askedFiles()
{
    const QString name = QStringLiteral("/tarnwick-asked.json");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return {runtime.isEmpty() ? QString() : runtime + name, DataLocation::dataFolder() + name};
}

// The process table, the windows, and the running apps with their launches and ends.
struct ProcessSeams
{
    LinuxProcessTable processTable;
    X11WindowList windowList;
    LinuxRunningApps runningApps;
    ProcessTableWatch tableWatch;
    LinuxWorkspaceEvents workspace;

    ProcessSeams(DesktopSeams &desktop, LinuxTimerService &timers, const QProcessEnvironment &env)
        // Under Wayland the X server sees only the programs that run on it, so no window can be counted on to hide.
        : windowList(&desktop.display,
                     X11WindowList::Options{!XdgEnvironment::isWaylandSession(env),
                                            [&instances = desktop.instances](const QString &instanceName,
                                                                             const QString &className) {
                                                return instances.processForWindowClass(instanceName, className);
                                            },
                                            desktop.instances.procRoot()})
        , runningApps(desktop.instances, processTable, &windowList, &timers, askedFiles(),
                      AskedInstances::readBootID(QStringLiteral("/proc")))
        // The process table's counters are looked at on a thread of their own, so that an idle machine leaves this
        // one asleep. With the exit watch, only a new pid is news to it.
        , tableWatch(QStringLiteral("/proc"),
                     ProcessTableWatch::Pace{LinuxWorkspaceEvents::scanInterval,
                                             LinuxWorkspaceEvents::stillLookInterval, LinuxWorkspaceEvents::stillAfter},
                     desktop.exitWatch.isAvailable() ? ProcessTableWatch::Counters::lastPid
                                                     : ProcessTableWatch::Counters::both)
        , workspace(desktop.instances, timers, &desktop.display, &tableWatch)
    {
        // A blocked app's window that comes back from a taskbar meets the launch guard as a new window does.
        windowList.setShownAgain([this](qint64 ownerPid) { workspace.windowShownAgain(ownerPid); });
        // An app that stays after a close request meets the launch guard, which hides it where a block holds.
        runningApps.setStayedAfterClose(
            [this](const RunningApp &app, CloseAnswer answer) { workspace.stayedAfterClose(app, answer); });
    }
    ~ProcessSeams()
    {
        runningApps.setStayedAfterClose({});
        windowList.setShownAgain({});
    }
    ProcessSeams(const ProcessSeams &) = delete;
    ProcessSeams &operator=(const ProcessSeams &) = delete;
};

// The desktop's icon theme with the themes it inherits, then hicolor.
PortableIconSource::Options iconSourceOptions(const Environment &environment, XcbDisplay &display)
{
    const QString iconTheme = DesktopIconTheme::choose(DesktopIconTheme::gather(
        environment.env, environment.desktops, &display, &DesktopIconTheme::runProcess, QIcon::themeName()));
    return PortableIconSource::Options{iconBaseFolders(environment.env), iconTheme, {}};
}

// Quitting, opening and pinning apps, reading them and their icons, the program's activation and its floating
// windows.
struct AppSeams
{
    EmbeddedProcessFamily processFamily;
    const EmbeddedAppRegistry embeddedApps;
    AppProcessControl processControl;
    WorkspaceTerminator terminator;
    LinuxAppOpener opener;
    GnomeFavouritesDockPinning dock;
    LinuxFolderWatcher folderWatcher;
    const PortableBundleReader bundleReader;
    const PortableIconSource iconSource;
    GuiAppActivation activation;
    X11FloatingWindowSetup floatingSetup;

    AppSeams(ProcessSeams &processes, XcbDisplay &display, const Environment &environment)
        : processFamily(processes.processTable)
        , processControl(processes.runningApps, processFamily, embeddedApps)
        , terminator(processControl)
        // Opening an app that runs with a window on screen brings that window forward.
        , opener(LinuxAppOpener::Options{{}, {}, {}, [&runningApps = processes.runningApps](const QString &appPath) {
                                             return runningApps.activateWindowOfEntry(appPath);
                                         }})
        , dock(environment.desktops, &GnomeFavouritesDockPinning::runProcess)
        , bundleReader(DesktopEntryReader::Options{
              environment.roots, environment.desktops,
              [env = environment.env](const QString &program) { return XdgEnvironment::programExists(program, env); }})
        , iconSource(iconSourceOptions(environment, display))
    {
    }
};

// Their destruction waits for running work.
struct Executors
{
    ThreadPoolExecutor dock{1};
    ThreadPoolExecutor scan{2};
    ThreadPoolExecutor icon{2};
};

std::optional<QRect> primaryScreenArea()
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

AppState::TimerPanelFactory timerPanelFactory(QQmlApplicationEngine &engine, X11FloatingWindowSetup &floatingSetup)
{
    return [&engine, &floatingSetup](FocusSessionManager &manager, AppState &state) -> std::unique_ptr<QObject> {
        return std::make_unique<FloatingTimerPanelController>(
            manager, state,
            [&engine, &floatingSetup](FloatingTimerPanelController &controller) -> std::unique_ptr<TimerPanelSurface> {
                return TimerPanelWindow::make(engine, controller.rows(), floatingSetup);
            },
            &primaryScreenArea);
    };
}

AppState::ToastFactory toastFactory(TimerService &timers, QQmlApplicationEngine &engine,
                                    X11FloatingWindowSetup &floatingSetup)
{
    return [&timers, &engine, &floatingSetup] {
        auto toast = std::make_unique<FloatingToastController>(
            timers,
            [&engine, &floatingSetup](FloatingToastController &controller) -> std::unique_ptr<QObject> {
                return FloatingWindowLoader::load(engine, toastWindowUrl,
                                                  {{QStringLiteral("controller"), QVariant::fromValue(&controller)}},
                                                  floatingSetup, true);
            },
            &primaryScreenArea);
        return toast;
    };
}

// The state's seams: the Linux side, the program's floating windows on `engine`, and `runningAppsKnown` to run once
// the first entries have mapped the running processes.
AppState::Seams stateSeams(SystemClock &clock, Preferences &preferences, Timing &timing, DesktopSeams &desktop,
                           ProcessSeams &processes, AppSeams &apps, Executors &executors, DesktopEntryIndex &search,
                           const Environment &environment, QQmlApplicationEngine &engine,
                           std::function<void()> &runningAppsKnown)
{
    return AppState::Seams{
        .clock = clock,
        .timers = timing.timers,
        .preferences = preferences,
        .notifier = desktop.notifier,
        .sleepWake = desktop.sleepWake,
        .workspace = processes.workspace,
        .runningApps = processes.runningApps,
        .appFamilies = desktop.instances,
        .windowList = processes.windowList,
        .processFamily = apps.processFamily,
        .processControl = apps.processControl,
        .terminator = apps.terminator,
        .embeddedApps = apps.embeddedApps,
        .opener = apps.opener,
        .dockPinning = apps.dock,
        .dockExecutor = executors.dock,
        .appSearch = search,
        .bundleReader = apps.bundleReader,
        .folderWatcher = apps.folderWatcher,
        .scanExecutor = executors.scan,
        .scanScopes = environment.roots,
        .activation = apps.activation,
        .iconCache = IconCache::shared(),
        .installStamp = [] { return InstallStamp::ofRunningProgram(); },
        .timerPanelFactory = timerPanelFactory(engine, apps.floatingSetup),
        .toastFactory = toastFactory(timing.timers, engine, apps.floatingSetup),
        .dataBaseFolder = std::nullopt,
        .whenRunningAppsKnown = [&runningAppsKnown](std::function<void()> known) {
            runningAppsKnown = std::move(known);
        },
    };
}

// Processes map to apps through the entries of the scanned apps, and of the apps that a menu editor hid from the
// menu, which the search found and the scan left out: read them after every publish, off this thread. The first
// entries make the running apps known.
void mapProcessesAfterEachScan(AppState &state, const DesktopEntryIndex &search, const AppSeams &seams,
                               const Environment &environment, ThreadPoolExecutor &scanExecutor,
                               LinuxAppInstances &instances, LinuxWorkspaceEvents &workspace,
                               std::function<void()> &runningAppsKnown)
{
    QObject::connect(&state.scanner(), &AppScanner::appsChanged, &state, [&] {
        const QList<AppInfo> apps = state.scanner().apps();
        scanExecutor.run<DesktopEntryLookup>(
            &state,
            [apps, hits = search.results(), &reader = seams.bundleReader.desktopEntries(),
             languages = environment.languages] {
                return DesktopEntryLookup(AppEntries::readSupervised(apps, hits, reader, languages));
            },
            [&state, &instances, &workspace, &runningAppsKnown](DesktopEntryLookup lookup) {
                // A copy of a blocked app's entry is blocked as the app is, and shows it.
                if (instances.setEntries(std::move(lookup)))
                    state.publishStoreChange();
                // A launch script's program, say, is known by its windows.
                workspace.claimWindowOwners();
                if (auto known = std::exchange(runningAppsKnown, {}))
                    known();
            });
    });
}

// The seams the window's views bind to, as its initial properties; the factory and the prompts are children of the
// entry, so that they outlive the window that binds to them.
void giveWindowItsModels(TarnwickApp &tarnwick, AppState &state, const MainViewController::Services &services,
                         LinuxClipboard &clipboard, LinuxSystemSettings &systemSettings)
{
    auto *viewFactory = new MainViewFactory(services, &tarnwick);
    auto *prompts = new LaunchPromptModels(state, clipboard, systemSettings, &tarnwick);
    tarnwick.setWindowProperties({{QStringLiteral("state"), QVariant::fromValue(&state)},
                                  {QStringLiteral("factory"), QVariant::fromValue(viewFactory)},
                                  {QStringLiteral("prompts"), QVariant::fromValue(prompts)}});
}

// The first keystroke does not wait for the compose table. It is read once the window has drawn a frame after the
// first list of apps, so that it holds back neither the content nor the tiles.
void warmUpComposeAfterFirstApps(TarnwickApp &tarnwick, AppState &state)
{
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
}

// --screenshot FILE: a picture of the first grid once its first page's icons show, then the program ends. None without
// a file.
std::unique_ptr<FirstGridScreenshot> screenshotFirstGrid(const QString &path, AppState &state, TarnwickApp &tarnwick,
                                                         QGuiApplication &app)
{
    if (path.isEmpty())
        return nullptr;
    auto screenshot = std::make_unique<FirstGridScreenshot>(state, IconCache::shared(), path);
    QObject::connect(&tarnwick, &TarnwickApp::mainWindowMade, screenshot.get(), &FirstGridScreenshot::watch);
    QObject::connect(screenshot.get(), &FirstGridScreenshot::finished, &app, [](bool ok, const QString &message) {
        std::fprintf(ok ? stdout : stderr, "%s\n", qPrintable(message));
        std::fflush(stdout);
        QGuiApplication::exit(ok ? 0 : 1);
    });
    return screenshot;
}

// --report-start: a line on stdout at the frames a person waits for, for the start-up benchmark. None without it.
std::unique_ptr<StartupReport> reportStartIfAsked(const QStringList &arguments, AppState &state, TarnwickApp &tarnwick)
{
    if (!arguments.contains(QStringLiteral("--report-start")))
        return nullptr;
    auto report = std::make_unique<StartupReport>(state);
    QObject::connect(&tarnwick, &TarnwickApp::mainWindowMade, report.get(), &StartupReport::watch);
    return report;
}

// A later start's launch feedback ends once the window it asked for is forward.
void showWindowWhenAskedByLaterStart(SingleInstance &instance, TarnwickApp &tarnwick)
{
    QObject::connect(&instance, &SingleInstance::showRequested, &tarnwick, [&tarnwick](const QByteArray &startupId) {
        if (QQuickWindow *window = tarnwick.mainWindow())
            X11StartupNotification::adopt(*window, startupId);
        tarnwick.showMainWindow();
        if (QQuickWindow *window = tarnwick.mainWindow())
            X11StartupNotification::complete(*window, startupId);
    });
    std::ignore = instance.listen();
}

// The window gets its content once its QML is read; until then the event loop runs, so the first list of apps can be
// published before the content is made, and the content's first frame shows tiles. False when the content, read
// already, could not be made.
bool finishStartOnceContentIsRead(QQmlComponent *preloadedContent, TarnwickApp &tarnwick)
{
    const auto finishStart = [&tarnwick] {
        if (tarnwick.finishStart())
            return true;
        std::fprintf(stderr, "tarnwick: %s\n", qPrintable(tarnwick.windowError()));
        return false;
    };
    if (!preloadedContent->isLoading()) {
        delete preloadedContent;
        return finishStart();
    }
    QObject::connect(preloadedContent, &QQmlComponent::statusChanged, &tarnwick, [preloadedContent, finishStart] {
        if (preloadedContent->isLoading())
            return;
        preloadedContent->deleteLater();
        if (!finishStart())
            QGuiApplication::exit(1);
    });
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (screenshotLacksFile(argc, argv)) {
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
    if (instance.claim() == SingleInstance::Claim::another)
        return answerAsLaterStart(instance, dataFolder, argc, argv);

    QGuiApplication app(argc, argv);
    setUpApplication(app);
    const QStringList arguments = QGuiApplication::arguments();
    const QString screenshotPath = screenshotPathArgument(arguments);

    // SIGTERM and SIGINT end the program at once, and normally.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, [] { QGuiApplication::exit(0); });
    warmUpFontsOnWorker();

    JsonFilePreferences preferences;
    Theme::applyAppAppearance(preferences);

    // The store opens before the launcher window shows: a store that cannot be opened shows its error window alone.
    SystemClock clock;
    AppState::StoreOpening store = AppState::openStore(clock, std::nullopt, false);
    if (!store.store)
        return reportStoreFailure(*store.error, store.storeFilePath, app);

    // The launcher window's frames and sizing serve every showing of the run.
    X11WindowFrames windowFrames;
    MainWindowSizing windowSizing(&windowFrames);
    const AppState *shownState = nullptr;
    std::unique_ptr<QQuickWindow> startWindow =
        showEmptyWindow(preferences, windowSizing, shownState, !screenshotPath.isEmpty());
    auto madeEngine = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine &engine = *madeEngine;
    QQmlComponent *preloadedContent = startReadingContent(engine);

    const Environment environment;
    Timing timing(clock, app);
    DesktopSeams desktop(clock, timing.timers);
    ProcessSeams processes(desktop, timing.timers, environment.env);
    AppSeams apps(processes, desktop.display, environment);
    // The windows of the process that Qt does not make (the GTK file dialog) carry the program's icon too.
    X11OwnWindowIcons ownWindowIcons(desktop.display, qint64(::getpid()), &isQtWindow,
                                     [] { return X11OwnWindowIcons::iconWords(TarnwickApp::programIcon()); });
    // The engine was made first; it goes here, after what is declared below and before the seams above.
    const auto engineGoesHere = qScopeGuard([&madeEngine] { madeEngine.reset(); });

    // Executors last: their destruction waits for running work, which may touch everything above.
    Executors executors;
    std::ignore = IconCache::setUpShared(apps.iconSource, executors.icon);
    ViewSetup::addIconProvider(engine, IconCache::shared());
    DesktopEntryIndex search(apps.folderWatcher, timing.timers, executors.scan, environment.languages);

    std::function<void()> runningAppsKnown; // once the first entries have mapped the running processes
    AppState::Seams seams = stateSeams(clock, preferences, timing, desktop, processes, apps, executors, search,
                                       environment, engine, runningAppsKnown);

    AppState::CreateResult created = AppState::create(seams, std::move(store.store));
    if (!created.state) {
        startWindow.reset();
        return reportStoreFailure(*created.error, created.storeFilePath, app);
    }
    AppState &state = *created.state;
    mapProcessesAfterEachScan(state, search, apps, environment, executors.scan, desktop.instances,
                              processes.workspace, runningAppsKnown);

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
    // Later showings of the window are sized for the state's preference.
    shownState = &state;
    TarnwickApp tarnwick(state, engine, mainWindowContentUrl, MainWindowSizer::firstWindowSize(preferences),
                         [] { QGuiApplication::exit(0); });
    tarnwick.adoptWindow(std::move(startWindow));
    giveWindowItsModels(tarnwick, state,
                        MainViewController::Services{
                            .state = state,
                            .activation = apps.activation,
                            .timers = timing.timers,
                            .clock = clock,
                            .icons = &IconCache::shared(),
                            .iconUrl = {},
                            .requestQuit = [&tarnwick] { tarnwick.delegate().requestQuit(); },
                            .contextMenu = &contextMenu,
                            .sizing = &windowSizing,
                        },
                        clipboard, systemSettings);
    QObject::connect(&tarnwick, &TarnwickApp::mainWindowMade, &apps.activation, &GuiAppActivation::setMainWindow);
    warmUpComposeAfterFirstApps(tarnwick, state);
    const std::unique_ptr<FirstGridScreenshot> screenshot = screenshotFirstGrid(screenshotPath, state, tarnwick, app);
    const std::unique_ptr<StartupReport> report = reportStartIfAsked(arguments, state, tarnwick);
    showWindowWhenAskedByLaterStart(instance, tarnwick);
    if (!finishStartOnceContentIsRead(preloadedContent, tarnwick))
        return 1;

    return app.exec();
}
