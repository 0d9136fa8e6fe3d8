/*
 * The shared base of both grids. It feeds a ShownAppsModel through lambdas that read the host,
 * passing the host's visible apps through the drag state so that a reorder preview shows in the
 * list. Host and drag signals schedule model refreshes, and each finished refresh calls the
 * subclass's afterRefresh; width and preference changes call relayout. The model stays paused
 * except between show and hide. writeBack sends columns and ceiling to the host only while shown
 * and only when they differ from the last values written.
 */
#include "gridcontroller.h"

GridController::GridController(GridHost &host, double ceiling, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_apps(ShownAppsModel::Source{
          .apps = [this] { return m_drag.displayApps(m_host.visibleApps()); },
          .shownName = [this](const AppInfo &app) { return m_host.shownName(app); },
          .isPinned = [this](const QString &id) { return m_host.isPinned(id); },
          .isBlocked = [this](const QString &id) { return m_host.isBlocked(id); },
          .selectedID = [this] { return m_host.selectedAppID(); },
          .iconSource = [this](const AppInfo &app) { return m_host.iconSource(app); },
          .isIconCached = [this](const QString &id) { return m_host.isIconCached(id); },
          .launch = [this](const AppInfo &app) { m_host.requestLaunch(app); },
      })
    , m_tiles(m_apps)
    , m_ceiling(ceiling)
{
    connect(&host, &GridHost::appsChanged, &m_apps, &ShownAppsModel::scheduleRefresh);
    connect(&host, &GridHost::gridPreferenceChanged, this, [this] { relayout(); });
    // The selection is read by the model's rows through selectedID and is also handed to the
    // subclass, which may react to it, as the paged grid does by turning to the selected app's
    // page.
    connect(&host, &GridHost::selectedAppIDChanged, this, [this] {
        m_apps.scheduleRefresh();
        selectionChanged();
    });
    connect(&host, &GridHost::initialScanDoneChanged, this, &GridController::updateEmptyState);
    // Both drag signals change what displayApps returns, so the list is rebuilt after each of
    // them.
    connect(&m_drag, &GridDragState::previewOrderChanged, &m_apps, &ShownAppsModel::scheduleRefresh);
    connect(&m_drag, &GridDragState::draggingIDChanged, &m_apps, &ShownAppsModel::scheduleRefresh);
    connect(&m_apps, &ShownAppsModel::refreshed, this, [this] { afterRefresh(); });
    // The list is made when a view first shows the grid: the main view makes both grids and shows one.
    m_apps.setPaused(true);
    m_apps.scheduleRefresh();
}

void GridController::setWidth(double width)
{
    // Exact comparison: an unchanged width skips the relayout.
    if (width == m_width)
        return;
    m_width = width;
    relayout();
}

void GridController::show()
{
    m_shown = true;
    // Forgetting the last written values makes the next writeBack send both to the host even when
    // they are unchanged.
    m_writtenColumns.reset();
    m_writtenCeiling.reset();
    m_apps.setPaused(false);
}

void GridController::hide()
{
    m_shown = false;
    m_apps.setPaused(true);
}

void GridController::writeBack(int columns, double ceiling)
{
    // A hidden grid never writes, so only the shown grid's column count and ceiling reach the
    // host.
    if (!m_shown)
        return;
    // An empty optional never equals an int, so the first write after show always goes through.
    if (m_writtenColumns != columns) {
        m_writtenColumns = columns;
        m_host.setGridColumns(columns);
    }
    if (m_writtenCeiling != ceiling) {
        m_writtenCeiling = ceiling;
        m_host.setGridZoomCeiling(ceiling);
    }
}

void GridController::commitDrop(const QList<AppInfo> &rendered)
{
    // commit clears the drag state for every kind, None included.
    const GridDragCommit commit = m_drag.commit(m_host.isGroupSelected(), rendered);
    switch (commit.kind) {
    case GridDragCommit::Kind::None:
        break;
    case GridDragCommit::Kind::CustomOrder:
        m_host.commitCustomOrder(commit.apps);
        break;
    case GridDragCommit::Kind::GroupOrder:
        m_host.commitGroupOrder(commit.bundleIDs);
        break;
    }
}

void GridController::updateEmptyState()
{
    auto state = GridEmptyState::forInput({m_apps.count() == 0, m_host.isInitialScanDone(), m_host.showHiddenApps(),
                                           m_host.searchText(), m_host.isGroupSelected()});
    // Equal states emit nothing.
    if (state == m_emptyState)
        return;
    m_emptyState = std::move(state);
    Q_EMIT emptyStateChanged();
}

std::optional<int> GridController::selectedIndex() const
{
    const std::optional<QString> id = m_host.selectedAppID();
    if (!id)
        return std::nullopt;
    // Searches the list as the grid shows it, so during a reorder the index is the preview
    // position: an app moved from 0 to 3 returns 3.
    const QList<AppInfo> shown = m_drag.displayApps(m_host.visibleApps());
    for (int i = 0; i < shown.size(); ++i) {
        if (shown.at(i).bundleID == *id)
            return i;
    }
    // The selected app is not among the shown ones, for example because it is filtered out.
    return std::nullopt;
}
