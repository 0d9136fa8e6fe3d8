#include "appstate.h"

#include "appactivation.h"
#include "applauncher.h"
#include "appscanner.h"
#include "appsorter.h"
#include "clock.h"
#include "datalocation.h"
#include "embeddedappguard.h"
#include "externallaunchguard.h"
#include "floatingtoastcontroller.h"
#include "focussessionmanager.h"
#include "focussessionstore.h"
#include "gridpreferences.h"
#include "iconcache.h"
#include "iconscale.h"
#include "notifier.h"
#include "persistencecontroller.h"
#include "preferences.h"
#include "quitplanscheduler.h"
#include "sleepwake.h"

#include <QDir>
#include <QMetaObject>

namespace {

using GridPreferences::iconScaleKey;
using GridPreferences::layoutModeKey;
using GridPreferences::preferredColumnsKey;
using GridPreferences::preferredRowsKey;
const QString noteAutoCopyKey = QStringLiteral("noteAutoCopyToClipboard");

constexpr Duration permissionRecheckDelay = 1500ms;

} // namespace

AppState::AppState(Seams seams)
    : m_seams(std::move(seams)), m_deepLinks(m_seams.preferences)
{
}

AppState::~AppState()
{
    // The services that call back into the state go first, while every member they might reach still stands.
    m_externalLaunchGuard.reset();
    m_embeddedGuard.reset();
    m_quitScheduler.reset();
    m_timerPanel.reset();
    m_toast.reset();
    m_sessionManager.reset();
}

template <class T, class Signal>
void AppState::assign(T &field, const T &value, Signal signal)
{
    const bool differs = !(field == value);
    field = value;
    if (differs)
        Q_EMIT(this->*signal)();
    announceChange();
}

AppState::StoreOpening AppState::openStore(Clock &clock, const std::optional<QString> &dataBaseFolder, bool inMemory)
{
    const QString dataFolder = dataBaseFolder ? DataLocation::dataFolderIn(*dataBaseFolder) : DataLocation::dataFolder();
    ContainerResult opened = PersistenceController::makeContainer(
        inMemory, [&clock] { return clock.now(); }, dataBaseFolder);
    const QString storeFile =
        inMemory ? QString() : QDir(dataFolder).filePath(PersistenceController::storeFileName.toString());
    if (!opened.container) {
        const StoreOpenError error = opened.error.value_or(StoreOpenError::cannotOpen);
        return {nullptr, error, error == StoreOpenError::folderUnavailable ? dataFolder : storeFile};
    }
    return {std::move(opened.container), std::nullopt, storeFile};
}

AppState::CreateResult AppState::create(Seams seams)
{
    // The store; without it the program cannot run. Opening it before the scanner and the session file's store are
    // made changes nothing that they do.
    StoreOpening opened = openStore(seams.clock, seams.dataBaseFolder, seams.storeInMemory);
    if (!opened.store)
        return {nullptr, opened.error, opened.storeFilePath};
    return create(std::move(seams), std::move(opened.store));
}

AppState::CreateResult AppState::create(Seams seams, std::unique_ptr<StoreContainer> store)
{
    std::unique_ptr<AppState> state(new AppState(std::move(seams)));
    AppState &s = *state;
    s.makeScanner();
    s.makeSessionStore();
    s.adoptStore(std::move(store));
    s.makeLauncher();
    s.readGridPreferences();
    s.followScannedApps();
    s.moveEndsOnClockSets();
    s.startSessionManager();
    s.askNotificationPermissionSoon();
    s.m_scanner->start();
    s.syncMissingApps();
    s.purgeExpiredOnceRules();
    s.readSortMeta();
    s.readLoansAndBlocks();
    s.followActivation();
    s.makeQuitScheduler();
    s.makeLaunchGuards();
    s.blockOnSessionExpiry();
    s.refreshSupervisionStatus();
    s.followWakeAndClockSets();
    s.restoreGraceOverrides();
    s.showTimerPanelIfNeeded();

    const QString storeFile = s.m_container->filePath();
    return {std::move(state), std::nullopt, storeFile};
}

// Not started.
void AppState::makeScanner()
{
    const Seams &z = m_seams;
    m_scanner = std::make_unique<AppScanner>(z.appSearch, z.bundleReader, z.folderWatcher, z.timers, z.scanExecutor,
                                             z.scanScopes);
}

// It touches no file yet.
void AppState::makeSessionStore()
{
    const QString dataFolder = m_seams.dataBaseFolder ? DataLocation::dataFolderIn(*m_seams.dataBaseFolder)
                                                      : DataLocation::dataFolder();
    m_sessionStore = std::make_unique<FocusSessionStore>(dataFolder);
}

// The store the caller opened, migrated before anything else reads it.
void AppState::adoptStore(std::unique_ptr<StoreContainer> store)
{
    m_container = std::move(store);
    PersistenceController::migrateGroupReferencesToStableID(m_container->mainContext());
}

void AppState::makeLauncher()
{
    m_launcher = std::make_unique<AppLauncher>(m_container->mainContext(), m_seams.opener, m_deepLinks, m_seams.clock);
}

// Read, never written back here.
void AppState::readGridPreferences()
{
    const Preferences &prefs = m_seams.preferences;
    m_layoutMode = prefs.stringValue(layoutModeKey).value_or(QString()) == QLatin1String("vertical")
        ? GridLayoutMode::Vertical
        : GridLayoutMode::Horizontal;
    m_gridPreferredColumns = GridPreferences::storedColumns(prefs);
    m_gridPreferredRows = GridPreferences::storedRows(prefs);
    m_gridIconScale = IconScale::stored(prefs);
}

// Each change of the list reaches the views at once; the warm-up runs a turn later, over the apps in the order the
// grid shows them, so that the icons it loads at once are the first page's. The overrides listed before the first
// scan published are named by their identifiers until then.
void AppState::followScannedApps()
{
    QPointer<AppState> weak(this);
    QObject::connect(m_scanner.get(), &AppScanner::appsChanged, this, [weak] {
        if (!weak)
            return;
        weak->renameGraceOverrides();
        // Queued before the notice goes out: the views that follow it refresh in a queued turn of their own, and
        // the warm-up's turn comes first, so the tiles they make find the first page's icons in the cache.
        QMetaObject::invokeMethod(
            weak.data(),
            [weak] {
                if (!weak)
                    return;
                QList<AppInfo> shown;
                for (const AppInfo &app : AppSorter::customSort(weak->targetableApps(), weak->m_sortMeta)) {
                    const auto meta = weak->m_sortMeta.constFind(app.bundleID);
                    if (meta == weak->m_sortMeta.cend() || !meta->isHidden)
                        shown.append(app);
                }
                weak->m_seams.iconCache.warmup(shown);
            },
            Qt::QueuedConnection);
        weak->announceChange();
    });
}

// Before any other watcher of clock sets is made: the session manager, the quit-plan scheduler and both guards
// evaluate the blocked set when they hear of a set (the manager through the block after an expired session), and
// must find the ends already moved, else a block whose end a set forward skipped would be deleted as over, and an
// override a set back lengthened would still lift a window.
void AppState::moveEndsOnClockSets()
{
    QPointer<AppState> weak(this);
    m_clockSetMoveWatch = m_seams.timers.watchClockSet([weak](Instant before) {
        if (weak)
            weak->moveEndsForClockSet(before);
    });
}

// The manager loads the stored sessions and arms their timers.
void AppState::startSessionManager()
{
    FocusSessionManager &manager = sessionManager();
    QObject::connect(&manager, &FocusSessionManager::sessionsChanged, this, &AppState::announceChange);
    QObject::connect(&manager, &FocusSessionManager::pausedRemainingChanged, this, &AppState::announceChange);
}

// After the start-up has returned.
void AppState::askNotificationPermissionSoon()
{
    QPointer<AppState> weak(this);
    QMetaObject::invokeMethod(
        this,
        [weak] {
            if (weak)
                weak->askNotificationPermission();
        },
        Qt::QueuedConnection);
}

// No change notice: nothing has been shown yet.
void AppState::readSortMeta()
{
    m_sortMeta = metaSnapshots();
    for (auto it = m_sortMeta.cbegin(); it != m_sortMeta.cend(); ++it) {
        if (it->isPinned)
            m_pinnedBundleIDs.insert(it.key());
    }
}

void AppState::readLoansAndBlocks()
{
    // The loans of an earlier run that a rule or plan still stands behind go with it from now on.
    const QSet<QString> targets = loanTargets(m_seams.clock.now());
    for (const QString &app : pausedLoanMap().keys()) {
        if (targets.contains(app))
            m_ruleLoanApps.insert(app);
    }
    m_blockedBundleIDCache = blockedBundleIDs(m_seams.clock.now());
    QObject::connect(&m_container->mainContext(), &StoreContext::changed, this, &AppState::supervisionRecordsChanged);
}

void AppState::followActivation()
{
    QObject::connect(&m_seams.activation, &AppActivation::resignedActive, this, &AppState::refreshSortMetaSoon);
    QObject::connect(&m_seams.activation, &AppActivation::becameActive, this, &AppState::applicationDidBecomeActive);
}

// The engines see the state only through the providers, which hold it weakly.
void AppState::makeQuitScheduler()
{
    const Seams &z = m_seams;
    QPointer<AppState> weak(this);
    const QuitPlanScheduler::Seams schedulerSeams{
        .clock = z.clock,
        .timers = z.timers,
        .sleepWake = z.sleepWake,
        .runningApps = z.runningApps,
        .embeddedApps = z.embeddedApps,
        .processFamily = z.processFamily,
        .processControl = z.processControl,
        .notifier = z.notifier,
    };
    m_quitScheduler = std::make_unique<QuitPlanScheduler>(
        schedulerSeams, [weak] { return weak ? weak->quitPlanSnapshots() : QList<QuitPlanSnapshot>(); },
        [weak] { return weak ? weak->groupMemberMap() : QHash<QString, QStringList>(); });
    m_quitScheduler->onFired = [weak] {
        if (weak)
            weak->refreshSupervisionStatus();
    };
}

// The embedded-app guard and the external-launch guard.
void AppState::makeLaunchGuards()
{
    const Seams &z = m_seams;
    QPointer<AppState> weak(this);
    const auto rules = [weak] { return weak ? weak->restrictionRuleSnapshots() : QList<RestrictionRuleSnapshot>(); };
    const auto blocked = [weak](Instant at) { return weak ? weak->blockedBundleIDs(at) : QSet<QString>(); };
    m_embeddedGuard = std::make_unique<EmbeddedAppGuard>(z.clock, z.timers, z.workspace, z.sleepWake,
                                                         z.processFamily, z.runningApps, z.windowList,
                                                         z.embeddedApps, rules, blocked);
    // Its sweep quits the blocked apps that run: it waits until they are known as apps.
    const bool runningAppsKnown = !z.whenRunningAppsKnown;
    m_externalLaunchGuard = std::make_unique<ExternalLaunchGuard>(ExternalLaunchGuard::Seams{
        .clock = z.clock,
        .timers = z.timers,
        .workspace = z.workspace,
        .sleepWake = z.sleepWake,
        .control = z.processControl,
        .runningApps = z.runningApps,
        .registry = z.embeddedApps,
        .rulesProvider = rules,
        .blockedProvider = blocked,
        .promptBlockedLaunch =
            [weak](const QString &bundleID) {
                if (weak)
                    weak->promptBlockedLaunch(bundleID);
            },
        .calendarProvider = &ScheduleCalendar::system,
        .checkAtOnce = runningAppsKnown,
    });
    if (!runningAppsKnown) {
        z.whenRunningAppsKnown([weak] {
            if (!weak)
                return;
            weak->externalLaunchGuard().sweepRunningBlocked();
            weak->externalLaunchGuard().scheduleNextWindowSweep();
        });
    }
}

void AppState::blockOnSessionExpiry()
{
    QPointer<AppState> weak(this);
    sessionManager().onExpiryBlock = [weak](const QString &bundleID, int minutes) {
        if (weak)
            weak->expiryBlock(bundleID, minutes);
    };
}

void AppState::followWakeAndClockSets()
{
    QPointer<AppState> weak(this);
    QObject::connect(&m_seams.sleepWake, &SleepWake::didWake, this, [weak](Instant) {
        QMetaObject::invokeMethod(
            weak.data(),
            [weak] {
                if (weak)
                    weak->systemDidWake();
            },
            Qt::QueuedConnection);
    });
    // A set of the clock is handled as a wake, in both directions: the instants the rules call for are those of the
    // new time. At once, so that the timers of the old time are replaced before they fire; last, once the ends
    // have moved (moveEndsOnClockSets) and the sessions have caught up.
    m_clockSetWatch = m_seams.timers.watchClockSet([weak](Instant) {
        if (weak)
            weak->systemDidWake();
    });
}

// Overrides of an earlier run that are still live are shown and timed again. Their apps' sessions were paused only in
// the memory of that run, so they are paused again here: else a session could quit an app during its override.
void AppState::restoreGraceOverrides()
{
    rebuildGraceOverrides();
    scheduleGraceExpiry();
    for (const GraceOverride &grace : std::as_const(m_graceOverrides))
        sessionManager().pauseSessions(grace.bundleID);
}

// The panel shows the overrides and also the sessions the manager restored.
void AppState::showTimerPanelIfNeeded()
{
    if (!m_graceOverrides.isEmpty() || !sessionManager().sessions().isEmpty())
        timerPanel();
}

FocusSessionManager &AppState::sessionManager()
{
    if (!m_sessionManager) {
        m_sessionManager = std::make_unique<FocusSessionManager>(*m_sessionStore, m_seams.terminator, m_seams.clock,
                                                                 m_seams.timers, m_seams.notifier, m_seams.workspace,
                                                                 m_seams.runningApps, m_seams.sleepWake);
    }
    return *m_sessionManager;
}

QObject &AppState::timerPanel()
{
    if (!m_timerPanel) {
        if (m_seams.timerPanelFactory)
            m_timerPanel = m_seams.timerPanelFactory(sessionManager(), *this);
        if (!m_timerPanel)
            m_timerPanel = std::make_unique<QObject>();
    }
    return *m_timerPanel;
}

FloatingToastController &AppState::toast()
{
    if (!m_toast) {
        if (m_seams.toastFactory)
            m_toast = m_seams.toastFactory();
        if (!m_toast)
            m_toast = std::make_unique<FloatingToastController>(m_seams.timers);
    }
    return *m_toast;
}

void AppState::announceChange()
{
    ++m_revision;
    Q_EMIT changed();
}

// --- Published fields and their observers.

void AppState::setSearchText(const QString &text)
{
    const bool differs = text != m_searchText;
    assign(m_searchText, text, &AppState::searchTextChanged);
    if (!differs)
        return;
    setSelectedAppID(std::nullopt);
    setShowHiddenApps(false);
    if (!text.isEmpty()) {
        setSelectedGroupID(std::nullopt);
        setPagerResetToken(m_pagerResetToken + 1);
    }
}

void AppState::setLayoutMode(GridLayoutMode mode)
{
    assign(m_layoutMode, mode, &AppState::layoutModeChanged);
    m_seams.preferences.setString(layoutModeKey, GridLayoutModes::raw(mode));
}

void AppState::setLayoutModeRaw(const QString &raw)
{
    setLayoutMode(raw == QLatin1String("vertical") ? GridLayoutMode::Vertical : GridLayoutMode::Horizontal);
}

void AppState::setGridPreferredColumns(int columns)
{
    assign(m_gridPreferredColumns, columns, &AppState::gridPreferredColumnsChanged);
    m_seams.preferences.setInteger(preferredColumnsKey, columns);
}

void AppState::setGridPreferredRows(int rows)
{
    assign(m_gridPreferredRows, rows, &AppState::gridPreferredRowsChanged);
    m_seams.preferences.setInteger(preferredRowsKey, rows);
}

void AppState::setGridIconScale(double scale)
{
    assign(m_gridIconScale, scale, &AppState::gridIconScaleChanged);
    m_seams.preferences.setDouble(iconScaleKey, scale);
}

void AppState::setSelectedGroupID(const std::optional<StoreID> &id)
{
    assign(m_selectedGroupID, id, &AppState::selectedGroupIDChanged);
    setSelectedAppID(std::nullopt);
    setShowHiddenApps(false);
}

void AppState::setShowHiddenApps(bool show)
{
    assign(m_showHiddenApps, show, &AppState::showHiddenAppsChanged);
    setSelectedAppID(std::nullopt);
}

void AppState::setPendingFocusApp(const std::optional<AppInfo> &app)
{
    assign(m_pendingFocusApp, app, &AppState::pendingFocusAppChanged);
}

void AppState::setBlockedPrompt(const std::optional<BlockedPromptInfo> &prompt)
{
    assign(m_blockedPrompt, prompt, &AppState::blockedPromptChanged);
}

void AppState::setGraceOverrides(const QList<GraceOverride> &overrides)
{
    assign(m_graceOverrides, overrides, &AppState::graceOverridesChanged);
}

void AppState::setSelectedAppID(const std::optional<QString> &bundleID)
{
    assign(m_selectedAppID, bundleID, &AppState::selectedAppIDChanged);
}

void AppState::setShowSupervision(bool show)
{
    assign(m_showSupervision, show, &AppState::showSupervisionChanged);
    if (!show)
        refreshSupervisionStatus();
}

void AppState::setShowQuitConfirm(bool show)
{
    assign(m_showQuitConfirm, show, &AppState::showQuitConfirmChanged);
    if (show)
        m_seams.activation.activate();
}

void AppState::setShowSettings(bool show)
{
    assign(m_showSettings, show, &AppState::showSettingsChanged);
}

void AppState::setShowNotificationGuide(bool show)
{
    assign(m_showNotificationGuide, show, &AppState::showNotificationGuideChanged);
}

void AppState::setShowGroupAddSheet(bool show)
{
    assign(m_showGroupAddSheet, show, &AppState::showGroupAddSheetChanged);
}

void AppState::setSupervisionStatus(const SupervisionStatus &status)
{
    assign(m_supervisionStatus, status, &AppState::supervisionStatusChanged);
}

void AppState::setPagerResetToken(int token)
{
    assign(m_pagerResetToken, token, &AppState::pagerResetTokenChanged);
}

void AppState::setRenameTargetBundleID(const std::optional<QString> &bundleID)
{
    assign(m_renameTargetBundleID, bundleID, &AppState::renameTargetBundleIDChanged);
}

// --- Quit confirmation and preferences.

void AppState::approveQuit()
{
    setShowQuitConfirm(false);
    if (replyToTermination)
        replyToTermination(true);
}

void AppState::cancelQuit()
{
    setShowQuitConfirm(false);
    if (replyToTermination)
        replyToTermination(false);
}

bool AppState::isNoteAutoCopyEnabled() const
{
    return m_seams.preferences.boolValue(noteAutoCopyKey).value_or(true);
}

void AppState::setNoteAutoCopyEnabled(bool enabled)
{
    m_seams.preferences.setBool(noteAutoCopyKey, enabled);
    announceChange();
}

// --- Notification permission: asked once the start-up has returned; a denial that stands after a second look
// offers the guide once per installation.

void AppState::askNotificationPermission()
{
    QPointer<AppState> weak(this);
    m_seams.notifier.authorizationStatus([weak](NotificationAuthorization status) {
        if (!weak)
            return;
        if (status != NotificationAuthorization::notDetermined) {
            if (status == NotificationAuthorization::denied)
                weak->afterPermissionDenied();
            return;
        }
        weak->m_seams.notifier.ensureAuthorization([weak](NotificationAuthorization answered) {
            if (weak && answered == NotificationAuthorization::denied)
                weak->afterPermissionDenied();
        });
    });
}

void AppState::afterPermissionDenied()
{
    QPointer<AppState> weak(this);
    m_permissionRetryTimer = m_seams.timers.startAfter(permissionRecheckDelay, [weak] {
        if (!weak)
            return;
        weak->m_seams.notifier.authorizationStatus([weak](NotificationAuthorization status) {
            if (weak && status == NotificationAuthorization::denied)
                weak->showNotificationGuideOnceIfNewInstall();
        });
    });
}
