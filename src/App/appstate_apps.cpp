/*
 * Builds the app list the launcher shows, routes each launch through block checks, the focus
 * prompt and the launcher, and carries out the context-menu actions on an app. Every action that
 * changes an app's metadata row saves the main store context and then calls refreshSortMeta, which
 * rebuilds the shared caches: m_sortMeta keyed by bundle ID, m_pinnedBundleIDs and
 * m_blockedBundleIDCache. A launch goes from requestLaunch to the blocked prompt, to the pending
 * focus app, or straight to launchThenHide. A pending focus app is finished by startFocusSession
 * or skipFocusAndLaunch. Dock pinning runs on the dock executor and reports back only through a
 * toast.
 */
#include "appstate.h"

#include "appactivation.h"
#include "appgroup.h"
#include "applauncher.h"
#include "applistrules.h"
#include "appmeta.h"
#include "appscanner.h"
#include "appsorter.h"
#include "backgroundexecutor.h"
#include "clock.h"
#include "dockpinservice.h"
#include "embeddedapp.h"
#include "floatingtoastcontroller.h"
#include "focussession.h"
#include "focussessionmanager.h"
#include "preferences.h"
#include "storecontext.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>

// The app list, the launch road and the app actions of the context menu.

namespace {

// Preference key for the bundle IDs that must pass through the focus prompt before they launch.
// isFocusControlled reads it again on every call.
const QString focusControlKey = QStringLiteral("focusControlBundleIDs");
const QString hideAfterLaunchKey = QStringLiteral("hideAfterLaunch");

// refreshSortMetaSoon starts one timer per notice, so three notices in a burst give three
// refreshes, each 300 ms after its own notice.
constexpr Duration sortRefreshDelay = std::chrono::milliseconds{300};
// syncMissingApps waits this long before it compares the scan with the stored metadata.
constexpr Duration missingAppsDelay = std::chrono::seconds{10};

// Computed on the dock thread and handed back to the toast callback in pinToDock.
enum class DockOutcome { alreadyKept, added, failed };

QString dockToast(DockOutcome outcome, const QString &name)
{
    // Only the two successful outcomes have their own text; failed breaks out to the shared text
    // below.
    switch (outcome) {
    case DockOutcome::alreadyKept:
        return u"「"_qs + name + u"」已在程序坞常驻"_qs;
    case DockOutcome::added:
        return u"「"_qs + name + u"」已置入程序坞常驻"_qs;
    case DockOutcome::failed:
        break;
    }
    // Whatever failed (a desktop without favourites, a list that cannot be read, a refused write), the answer is
    // the same: this desktop does not keep the app.
    return u"置入失败：当前桌面不支持在程序坞常驻应用"_qs;
}

// "The application hides itself" after a launch when the user wants it.
void hideAfterLaunch(const AppState::Seams &seams)
{
    // An absent preference counts as false, so by default the launcher stays on screen after a
    // launch.
    if (seams.preferences.boolValue(hideAfterLaunchKey).value_or(false))
        seams.activation.hide();
}

// A launch the system refused (an entry that starts only over D-Bus, a program that is not installed) would change
// nothing on screen: the toast says so.
void sayRefused(AppState &state, const AppInfo &app)
{
    state.toast().show(u"打开失败：无法启动「"_qs + app.name + u"」"_qs);
}

// A launch that started nothing leaves the launcher where the user is.
void launchThenHide(AppState &state, const AppInfo &app)
{
    // Only a refused result counts as a failure; every other LaunchResult goes on to
    // hideAfterLaunch.
    if (state.launcher().launch(app) == AppLauncher::LaunchResult::refused) {
        sayRefused(state, app);
        return;
    }
    hideAfterLaunch(state.seams());
}

} // namespace

QList<AppInfo> AppState::visibleApps() const
{
    // Until the first scan finishes the list is empty, embedded apps included.
    if (!m_scanner->isInitialScanDone())
        return {};
    AppListRules::ListRequest request;
    request.showHiddenApps = m_showHiddenApps;
    // The group filter applies only while hidden apps are not shown. If no group has the selected
    // ID, groupMembers keeps its default.
    if (!m_showHiddenApps && m_selectedGroupID) {
        for (const AppGroup *group : groups()) {
            if (group->storeID() == *m_selectedGroupID) {
                request.groupMembers = group->bundleIDs();
                break;
            }
        }
    }
    request.searchText = m_searchText;
    if (!m_searchText.isEmpty()) {
        // Lets a search also match the app's alias. The QPointer makes a callback that outlives
        // the state return no names instead of reading freed memory. It is set only for a
        // non-empty search.
        request.extraNames = [weak = QPointer<const AppState>(this)](const AppInfo &app) {
            const auto alias = weak ? weak->alias(app) : std::nullopt;
            return alias ? QStringList{*alias} : QStringList{};
        };
    }
    return AppListRules::visibleApps(targetableApps(), m_sortMeta, request);
}

QList<AppInfo> AppState::targetableApps() const
{
    // Scanned apps come first, then the embedded ones in the order the seam lists them.
    QList<AppInfo> apps = m_scanner->apps();
    for (const EmbeddedApp &embedded : m_seams.embeddedApps.installed())
        apps.append(embedded.appInfo());
    return apps;
}

QList<AppGroup *> AppState::groups() const
{
    // An empty filter fetches every group, ordered by sort index.
    return m_container->mainContext().fetch<AppGroup>({}, &AppGroup::bySortIndex);
}

std::optional<QString> AppState::alias(const AppInfo &app) const
{
    // An app with no metadata row has no alias. Otherwise AppListRules::shownAlias decides whether
    // the stored alias is shown.
    const auto it = m_sortMeta.constFind(app.bundleID);
    if (it == m_sortMeta.constEnd())
        return std::nullopt;
    return AppListRules::shownAlias(it->aliasName);
}

std::optional<AppInfo> AppState::scannedApp(const QString &bundleID) const
{
    // A linear search; if bundle IDs repeat, the first match wins.
    for (const AppInfo &app : m_scanner->apps()) {
        if (app.bundleID == bundleID)
            return app;
    }
    return std::nullopt;
}

std::optional<QString> AppState::appName(const QString &bundleID) const
{
    // A scanned app is preferred over an embedded one, and its alias over its name. An embedded
    // app always shows its displayName, alias or not.
    if (const auto app = scannedApp(bundleID))
        return alias(*app).value_or(app->name);
    if (const auto embedded = m_seams.embeddedApps.app(bundleID))
        return embedded->displayName;
    return std::nullopt;
}

QHash<QString, AppMetaSnapshot> AppState::metaSnapshots() const
{
    QHash<QString, AppMetaSnapshot> snapshots;
    for (const AppMeta *meta : m_container->mainContext().fetch<AppMeta>())
        snapshots.insert(meta->bundleID(), meta->snapshot());
    return snapshots;
}

void AppState::refreshSortMeta()
{
    m_sortMeta = metaSnapshots();
    // The pinned set is rebuilt from scratch, so an app unpinned since the last refresh drops out.
    m_pinnedBundleIDs.clear();
    for (auto it = m_sortMeta.cbegin(); it != m_sortMeta.cend(); ++it) {
        if (it->isPinned)
            m_pinnedBundleIDs.insert(it.key());
    }
    // blockedBundleIDs also deletes ad-hoc blocks that have ended and drops expired overrides and
    // loans, so every refresh is also a clean-up.
    m_blockedBundleIDCache = blockedBundleIDs(m_seams.clock.now());
    renameGraceOverrides(); // an alias names the app
    announceChange();
}

void AppState::refreshSortMetaSoon()
{
    // Every notice gets its own delay; the handles of delays that have run are let go here.
    std::erase_if(m_sortRefreshTimers, [](const TimerHandle &timer) { return !timer.isActive(); });
    m_sortRefreshTimers.push_back(m_seams.timers.startAfter(sortRefreshDelay, [this] {
        // A timer that fires while activation reports active does nothing, and nothing schedules
        // that refresh again.
        if (!m_seams.activation.isActive())
            refreshSortMeta();
    }));
}

void AppState::syncMissingApps()
{
    // Each call stores a new handle in m_missingAppsTimer.
    m_missingAppsTimer = m_seams.timers.startAfter(missingAppsDelay, [this] {
        const QList<AppInfo> &scanned = m_scanner->apps();
        if (scanned.isEmpty())
            return; // a scan that found nothing never marks apps missing
        QSet<QString> installed;
        for (const AppInfo &app : scanned)
            installed.insert(app.bundleID);
        // Embedded apps count as installed, so their metadata rows are never marked missing.
        for (const EmbeddedApp &embedded : m_seams.embeddedApps.installed())
            installed.insert(embedded.bundleID);

        StoreContext &context = m_container->mainContext();
        const Instant now = m_seams.clock.now();
        for (AppMeta *meta : context.fetch<AppMeta>()) {
            // AppListRules decides each row's step from three things: whether the app is
            // installed, when it was first seen missing, and the current time.
            switch (AppListRules::missingAppStep(installed.contains(meta->bundleID()), meta->missingSince(), now)) {
            case AppListRules::MissingAppStep::keep:
                break;
            case AppListRules::MissingAppStep::clearMissing:
                meta->setMissingSince(std::nullopt);
                break;
            case AppListRules::MissingAppStep::markMissing:
                meta->setMissingSince(now);
                break;
            case AppListRules::MissingAppStep::deleteRecord:
                context.remove(meta);
                break;
            }
        }
        // The result of the save is ignored; changes that fail to save stay pending in the
        // context.
        std::ignore = context.save();
    });
}

void AppState::requestLaunch(const AppInfo &app)
{
    const Instant now = m_seams.clock.now();
    // The blocked set is worked out afresh here rather than read from m_blockedBundleIDCache, and
    // working it out also runs the clean-up.
    if (blockedBundleIDs(now).contains(app.bundleID)) {
        // A copy of an app's entry is that app: the prompt names the entry that the block names, and its override
        // lifts the block of both.
        const QString named = blockedEntry(app.bundleID, now);
        // When the block names a different entry, the prompt shows the scanned app for that entry.
        // If that entry is not scanned, it falls back to the app that was asked for.
        const AppInfo shown = named == app.bundleID ? app : scannedApp(named).value_or(app);
        setBlockedPrompt(BlockedPromptInfo{shown, blockedEndTime(named, now)});
        return;
    }
    // Embedded apps always take this path, as do focus-controlled ones. The launch then comes
    // later from startFocusSession or skipFocusAndLaunch.
    if (m_seams.embeddedApps.contains(app.bundleID) || isFocusControlled(app.bundleID)) {
        setPendingFocusApp(app);
        return;
    }
    launchThenHide(*this, app);
}

void AppState::skipFocusAndLaunch(const AppInfo &app)
{
    // The pending app is cleared before the launch, so a refused launch also leaves no prompt
    // pending.
    setPendingFocusApp(std::nullopt);
    launchThenHide(*this, app);
}

void AppState::startFocusSession(const AppInfo &app, int minutes, const std::optional<QString> &note,
                                 std::optional<int> blockMinutes)
{
    timerPanel();
    FocusSession session;
    session.id = QUuid::createUuid();
    session.bundleID = app.bundleID;
    session.appName = app.name;
    // An empty note is stored as no note at all.
    if (note && !note->isEmpty())
        session.taskNote = note;
    // With minutes = 25, the deadline is the current clock time plus 25 minutes.
    session.deadline = m_seams.clock.now() + std::chrono::minutes{minutes};
    session.blockMinutes = blockMinutes;
    // The session starts before the launch, so it keeps running even if the launch is refused.
    sessionManager().begin(session);
    // An embedded app runs inside its host: there is nothing to open, but the launcher still steps aside.
    const bool started = m_seams.embeddedApps.contains(app.bundleID)
                         || m_launcher->launch(app) != AppLauncher::LaunchResult::refused;
    setPendingFocusApp(std::nullopt);
    if (started)
        hideAfterLaunch(m_seams);
    else
        sayRefused(*this, app);
}

void AppState::togglePin(const AppInfo &app)
{
    StoreContext &context = m_container->mainContext();
    AppMeta *meta = AppLauncher::fetchOrCreateMeta(app.bundleID, context);
    // An app with no metadata row gets one first, so the first toggle pins it.
    meta->setIsPinned(!meta->isPinned());
    std::ignore = context.save();
    refreshSortMeta();
}

void AppState::pinToDock(const AppInfo &app)
{
    // The dock may take seconds to answer (the desktop's settings tool), so the calls run on the dock's own thread,
    // one request after the other, and only the toast comes back here. They touch only the seam, which outlives
    // the state; a state gone by then shows nothing.
    DockPinning &dock = m_seams.dockPinning;
    m_seams.dockExecutor.run<DockOutcome>(
        this,
        [&dock, app] {
            // The service is built on the dock thread from the seam. The app was captured by
            // value, so this copy does not depend on the caller's object.
            DockPinService service(dock);
            // Checking first means an app that is already kept gets no second write.
            if (service.isInDock(app))
                return DockOutcome::alreadyKept;
            return service.addToDock(app) ? DockOutcome::added : DockOutcome::failed;
        },
        [this, name = app.name](DockOutcome outcome) { toast().show(dockToast(outcome, name)); });
}

void AppState::toggleFocusControl(const AppInfo &app)
{
    // An absent preference counts as an empty list.
    const QStringList stored = m_seams.preferences.stringList(focusControlKey).value_or(QStringList{});
    m_seams.preferences.setStringList(focusControlKey, AppListRules::toggledFocusControl(stored, app.bundleID));
    announceChange();
}

void AppState::setFocusControlled(const QSet<QString> &bundleIDs)
{
    m_seams.preferences.setStringList(focusControlKey, AppListRules::focusControlList(bundleIDs));
    announceChange();
}

bool AppState::isFocusControlled(const QString &bundleID) const
{
    return m_seams.preferences.stringList(focusControlKey).value_or(QStringList{}).contains(bundleID);
}

void AppState::hideApp(const AppInfo &app)
{
    StoreContext &context = m_container->mainContext();
    AppLauncher::fetchOrCreateMeta(app.bundleID, context)->setIsHidden(true);
    std::ignore = context.save();
    // Clears the selection when it sits on the app just hidden.
    if (m_selectedAppID == app.bundleID)
        setSelectedAppID(std::nullopt);
    refreshSortMeta();
}

void AppState::unhideApp(const AppInfo &app)
{
    StoreContext &context = m_container->mainContext();
    AppLauncher::fetchOrCreateMeta(app.bundleID, context)->setIsHidden(false);
    std::ignore = context.save();
    refreshSortMeta();
}

void AppState::setAlias(const QString &alias, const AppInfo &app)
{
    // Only spaces and tabs are trimmed. An alias that trims to nothing, such as "  ", clears the
    // stored alias, and the app's own name shows again.
    const QString trimmed = AppListRules::trimmedSpacesAndTabs(alias);
    StoreContext &context = m_container->mainContext();
    AppLauncher::fetchOrCreateMeta(app.bundleID, context)
        ->setAliasName(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    std::ignore = context.save();
    refreshSortMeta();
    announceChange();
}

void AppState::moveSelection(int dx, int dy)
{
    const QList<AppInfo> shown = visibleApps();
    // With nothing shown, the selection stays as it is.
    if (shown.isEmpty())
        return;
    // gridColumns lets a dy step move a whole row of the grid.
    setSelectedAppID(AppListRules::movedSelection(shown, m_selectedAppID, dx, dy, gridColumns));
}

void AppState::commitGroupOrder(const QStringList &bundleIDs)
{
    // With no group selected, or no group with the selected ID, nothing is changed or saved.
    if (!m_selectedGroupID)
        return;
    for (AppGroup *group : groups()) {
        if (group->storeID() == *m_selectedGroupID) {
            // Merges the reordered subset the user sees into the group's full member list.
            group->setBundleIDs(AppSorter::mergedOrder(group->bundleIDs(), bundleIDs));
            std::ignore = m_container->mainContext().save();
            return;
        }
    }
}

void AppState::commitCustomOrder(const QList<AppInfo> &apps)
{
    // Starts from the current custom order of every targetable app and merges the given subset
    // into it. Each merged ID then gets its position as its sort index, creating rows where none
    // exist. For example, merged [a, b, c] gives sort indexes 0, 1 and 2.
    const QStringList all = AppInfo::idsOf(AppSorter::customSort(targetableApps(), m_sortMeta));
    const QStringList merged = AppSorter::mergedOrder(all, AppInfo::idsOf(apps));
    StoreContext &context = m_container->mainContext();
    for (qsizetype position = 0; position < merged.size(); ++position)
        AppLauncher::fetchOrCreateMeta(merged[position], context)->setSortIndex(int(position));
    std::ignore = context.save();
    refreshSortMeta();
}
