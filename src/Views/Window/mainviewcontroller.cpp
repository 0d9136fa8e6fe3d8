/*
 * A per-content controller for the launcher window. It forwards the state object's signals as its
 * own notify signals and builds the paged and vertical grid controllers on one shared host. It
 * follows whether a popup covers the content and, while one does, refuses keys, wheel paging,
 * zoom, settings and search focus. setWindow() binds it to a window: it hands the window to the
 * state object, rebuilds the zoom controller for that window, watches the focus so the search
 * field can take it back, and sizes the window when nothing prepared the showing. Sizing goes
 * through a shared MainWindowSizing or one of its own, and m_showing ties this content to the
 * sizer's showing it was made in.
 */
#include "mainviewcontroller.h"

#include "appactivation.h"
#include "appstate.h"
#include "storecontainer.h"
#include "iconscale.h"
#include "mainkeyrules.h"
#include "supervisionstatustext.h"

#include <algorithm>

MainViewController::MainViewController(const Services &services, QObject *parent)
    : QObject(parent)
    , m_state(services.state)
    , m_host(services.state, services.icons, services.iconUrl)
    , m_paged(m_host, services.timers, services.clock)
    , m_vertical(m_host, services.timers)
    , m_timers(services.timers)
    , m_clock(services.clock)
    , m_requestQuit(services.requestQuit)
    , m_groupTabs(services.state, services.state.container().mainContext())
    , m_renameSheet(services.state)
    , m_contextMenu(services.contextMenu)
{
    connect(&m_state, &AppState::renameTargetBundleIDChanged, this, &MainViewController::renameTargetChanged);
    connect(&m_state, &AppState::supervisionStatusChanged, this, &MainViewController::statusChanged);
    // All three layout preferences go to one slot, which pushes the new preference to the sizer
    // and refits the window.
    for (auto signal :
         {&AppState::gridPreferredColumnsChanged, &AppState::gridPreferredRowsChanged, &AppState::layoutModeChanged})
        connect(&m_state, signal, this, &MainViewController::preferenceChanged);
    // On activation the search text is cleared; the focus request still respects the cover.
    connect(&services.activation, &AppActivation::becameActive, this, [this] {
        m_state.setSearchText(QString());
        requestSearchFocus();
    });
    connect(&m_cover, &OverlayCover::coveredChanged, this, [this] { setCovered(m_cover.covered()); });
    // Recomputed on every layout or mode change, but the signal fires only when the value differs.
    // It listens to both grids because tabStripInset() reads whichever grid the current mode
    // shows.
    const auto insetMayChange = [this] {
        const double inset = tabStripInset();
        if (inset == m_tabStripInset)
            return;
        m_tabStripInset = inset;
        Q_EMIT tabStripInsetChanged();
    };
    connect(&m_paged, &GridController::layoutChanged, this, insetMayChange);
    connect(&m_vertical, &GridController::layoutChanged, this, insetMayChange);
    connect(&m_state, &AppState::layoutModeChanged, this, insetMayChange);
    // Neither grid works until its view shows it.
    m_paged.hidden();
    m_vertical.hidden();
    // A given sizing is borrowed. Otherwise this controller makes and owns its own, which
    // setWindow() later uses to size the window itself.
    if (services.sizing) {
        m_sizing = services.sizing;
    } else {
        m_ownSizing = std::make_unique<MainWindowSizing>(nullptr);
        m_sizing = m_ownSizing.get();
    }
    // The preference is pushed first; then the sizer's current showing count is recorded for the
    // destructor.
    m_sizing->sizer().setPreference(preferenceOf(m_state));
    m_showing = m_sizing->sizer().showing();
}

MainViewController::~MainViewController()
{
    // The sizer ignores this when its count has moved on, so an old content going away after a new
    // showing began does not end that new showing.
    m_sizing->sizer().contentGone(m_showing);
    // Cleared only when the state object still points at this content's window, so another
    // content's window is left in place.
    if (m_window && m_state.mainWindow == m_window)
        m_state.mainWindow = nullptr;
}

MainWindowSizer::Preference MainViewController::preferenceOf(const AppState &state)
{
    return {state.gridPreferredColumns(), state.gridPreferredRows(), state.layoutMode() == GridLayoutMode::Horizontal};
}

QString MainViewController::statusText() const
{
    return SupervisionStatusText::text(m_state.supervisionStatus());
}

bool MainViewController::statusActive() const
{
    return SupervisionStatusText::isActive(m_state.supervisionStatus());
}

double MainViewController::tabStripInset(double gridPaddingH)
{
    // The grid's horizontal padding, but never below the least inset: a padding of 25 gives 40, a
    // padding of 120 gives 120.
    return std::max(leastTabStripInset, gridPaddingH);
}

double MainViewController::tabStripInset() const
{
    const GridController &grid = m_state.layoutMode() == GridLayoutMode::Horizontal
                                     ? static_cast<const GridController &>(m_paged)
                                     : static_cast<const GridController &>(m_vertical);
    return tabStripInset(grid.paddingH());
}

void MainViewController::setCovered(bool covered)
{
    if (covered == m_covered)
        return;
    m_covered = covered;
    // While covered, the wheel stops paging and the zoom controller is told an overlay shows.
    m_paged.wheel()->setCovered(covered);
    if (m_zoom)
        m_zoom->setOverlayShown(covered);
    Q_EMIT coveredChanged();
}

void MainViewController::setWindow(QQuickWindow *window)
{
    // The old window's connections go first, so a replaced window no longer triggers focus
    // requests here.
    disconnect(m_windowActive);
    disconnect(m_focusMoved);
    // True only for a new, non-null window; calling again with the same window does not size it
    // again.
    const bool arrived = window && window != m_window;
    m_window = window;
    m_state.mainWindow = window;
    m_cover.setWindow(window);
    if (window) {
        m_windowActive = connect(window, &QWindow::activeChanged, this, [this, window] {
            if (window->isActive())
                requestSearchFocus();
        });
        // A menu or a popup that closes leaves the keyboard with the window's root item, where no key reaches a
        // handler. The field takes it back, once the popup's own hand-over (which may pick another popup) is done.
        m_focusMoved = connect(window, &QQuickWindow::activeFocusItemChanged, this, [this, window] {
            // Checked twice: now, and again after queued events run, once a closing popup has
            // passed its focus on. The QPointer catches a destroyed window, and the comparison
            // with m_window catches a replaced one.
            if (!isFocusLost(window))
                return;
            QMetaObject::invokeMethod(
                this,
                [this, window = QPointer<QQuickWindow>(window)] {
                    if (window && window == m_window && isFocusLost(window))
                        requestSearchFocus();
                },
                Qt::QueuedConnection);
        });
    }
    // The zoom controller is rebuilt only for a different window or when none exists; a null
    // window leaves it null, and zoomChanged tells QML either way.
    if (!m_zoom || window != m_zoomWindow) {
        m_zoom.reset();
        m_zoomWindow = window;
        if (window) {
            m_zoom = std::make_unique<IconZoomWheelController>(*window, m_clock);
            m_zoom->onZoom = [this](double step) { zoomBy(step); };
            m_zoom->setOverlayShown(m_covered);
            m_zoom->start();
        }
        Q_EMIT zoomChanged();
    }
    // The window's own sizing prepared this showing before the map; a content on its own, or in a window that nothing
    // prepared, sizes its window itself.
    if (arrived && (m_ownSizing || m_sizing->sizer().showing() == 0)) {
        m_sizing->showingUnprepared(*window, preferenceOf(m_state));
        m_showing = m_sizing->sizer().showing();
    }
}

void MainViewController::gridAreaHeightChanged(double height, double contentHeight, double bannerHeight)
{
    // The sizer ignores a layout unless the content is taller than a positive grid area, and only
    // while a showing is active.
    m_sizing->sizer().contentLaidOut(height, contentHeight, bannerHeight);
}

void MainViewController::preferenceChanged()
{
    m_sizing->sizer().setPreference(preferenceOf(m_state));
    // refit() does nothing until the content has been laid out at least once.
    m_sizing->sizer().refit();
}

bool MainViewController::arrowKey(int key, bool autoRepeat, bool composing)
{
    // Returns "not consumed" while covered, so the key stays with the popup layer.
    if (m_covered)
        return false;
    // MainKeyRules decides both the move and whether the key is consumed, so a key can be consumed
    // without moving the selection.
    const auto arrow = MainKeyRules::arrow(key, autoRepeat, m_state.selectedAppID().has_value(), composing);
    if (arrow.move)
        m_state.moveSelection(arrow.move->x(), arrow.move->y());
    return arrow.consumed;
}

void MainViewController::launchFirstMatch(bool composing)
{
    // Return while an input method composes text only confirms the text and launches nothing.
    if (composing || m_covered)
        return;
    const QList<AppInfo> visible = m_state.visibleApps();
    // The index refers to the same snapshot of visible apps that is read next, so the two cannot
    // disagree.
    if (const auto index = MainKeyRules::firstMatch(visible, m_state.selectedAppID()))
        m_state.requestLaunch(visible.at(*index));
}

void MainViewController::zoomBy(double step)
{
    // Clamped against the zoom ceiling; for example, 1.0 plus a step of 0.1 gives 1.1 unless the
    // ceiling is lower, and the setter runs only on a real change.
    const double scale = IconScale::clamped(m_state.gridIconScale() + step, m_state.gridZoomCeiling);
    if (scale != m_state.gridIconScale())
        m_state.setGridIconScale(scale);
}

void MainViewController::openSettings()
{
    // Settings stay closed while covered; openSupervision() below has no such check.
    if (!m_covered)
        m_state.setShowSettings(true);
}

void MainViewController::openSupervision()
{
    m_state.setShowSupervision(true);
}

void MainViewController::requestQuit()
{
    // The quit callback is optional; without one the request does nothing.
    if (m_requestQuit)
        m_requestQuit();
}

bool MainViewController::hasRenameTarget() const
{
    return m_state.renameTargetBundleID().has_value();
}

void MainViewController::focusSetupClosed()
{
    // Cleared only when set, so an empty field is not written again.
    if (m_state.pendingFocusApp())
        m_state.setPendingFocusApp(std::nullopt);
}

void MainViewController::renameClosed()
{
    if (m_state.renameTargetBundleID())
        m_state.setRenameTargetBundleID(std::nullopt);
}

void MainViewController::searchAppeared()
{
    m_state.setSearchText(QString());
    // Emitted directly, not through requestSearchFocus(), so this first request ignores the cover;
    // the delayed retry does check it.
    Q_EMIT searchFocusRequested();
    // Once more a moment later: the window may not take the focus while it is still being shown.
    m_refocus = m_timers.startAfter(refocusDelay, [this] { requestSearchFocus(); });
}

void MainViewController::overlayClosed()
{
    requestSearchFocus();
}

bool MainViewController::isFocusLost(const QQuickWindow *window) const
{
    const QQuickItem *focus = window->activeFocusItem();
    // `parent()` is the content's root, since the factory makes the content the controller's
    // owner.
    return !focus || focus == window->contentItem() || focus == parent();
}

void MainViewController::requestSearchFocus()
{
    // A sheet or an overlay keeps the keyboard while it shows; its closing brings the focus back.
    if (!m_covered)
        Q_EMIT searchFocusRequested();
}

MainViewFactory::MainViewFactory(MainViewController::Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

MainViewController *MainViewFactory::create(QObject *owner)
{
    // Each call makes a new controller from the same services, parented to `owner`, so Qt deletes
    // it together with the content.
    return new MainViewController(m_services, owner);
}

void MainViewFactory::requestQuit()
{
    // Uses the same optional quit callback that every controller was given.
    if (m_services.requestQuit)
        m_services.requestQuit();
}
