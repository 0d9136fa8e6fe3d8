/*
 * Runs a vertically scrolling grid of app tiles: it turns the host's column preference, icon
 * scale, search and group state into a geometry, and moves the slice's window with the scroll
 * offset. Scroll metrics come in from the view, and the controller asks for scrolling through
 * scrollRequested, for the selection, the scrollbar knob and auto scroll. A drag reorder starts on
 * its first move, follows the pointer, with auto scroll while it lasts, and is committed or
 * discarded when the drag or gesture ends. relayout runs at construction, when the grid is shown
 * and after each refresh.
 */
#include "verticalgridcontroller.h"

#include "verticalgridlayout.h"

#include <algorithm>

VerticalGridController::VerticalGridController(GridHost &host, TimerService &timers, QObject *parent)
    : GridController(host, 1.0, parent)
    , m_autoScroll(timers, VerticalAutoScroll::Ports{
                               .metrics = [this] { return m_metrics; },
                               .scrollTo = [this](double y) { Q_EMIT scrollRequested(y); },
                               .pointerY = [this] { return m_drag.pointer().y(); },
                               .isReordering = [this] { return m_drag.draggingID().has_value(); },
                               .afterStep =
                                   [this](double dy) {
                                       // While auto scroll moves the content by dy, the pointer is
                                       // moved by the same amount, so the preview follows the tile
                                       // under the finger even though the finger stands still.
                                       m_drag.setPointer(m_drag.pointer() + QPointF(0, dy));
                                       m_drag.updatePreview(m_drag.pointer(), dragGeometry(m_geometry));
                                   },
                           })
{
    relayout();
}

double VerticalGridController::contentHeight() const
{
    // The add tile counts as one more cell when it is shown.
    return VerticalGridLayout::contentHeight(m_geometry, m_apps.count() + (m_showAddTile ? 1 : 0));
}

QPointF VerticalGridController::cellPosition(int index) const
{
    return VerticalGridLayout::cellPosition(m_geometry, index);
}

void VerticalGridController::shown()
{
    show();
    // Lays out again right after showing, so the grid starts from the current host settings.
    relayout();
}

void VerticalGridController::hidden()
{
    hide();
}

void VerticalGridController::updateTileWindow()
{
    const TileWindow window = VerticalGridLayout::tileWindow(m_geometry, m_metrics.offset, m_metrics.containerHeight);
    m_tiles.setWindow(window.first, window.count);
}

void VerticalGridController::relayout()
{
    const int c = m_host.preferredColumns();
    const double ceiling = VerticalGridLayout::zoomCeiling(m_width, c);
    // The host's icon scale is capped by what the width allows.
    const double scale = std::min(ceiling, m_host.iconScale());
    // Reordering is possible only with no search text and hidden apps not shown, and the add tile
    // appears only when a group is selected as well.
    const bool reorder = m_host.searchText().isEmpty() && !m_host.showHiddenApps();
    const bool showAdd = m_host.isGroupSelected() && reorder;
    const GridLayoutGeometry g = VerticalGridLayout::geometry(m_width, scale, m_apps.count(), c);
    // layoutChanged is emitted only when something a view draws from differs, but the write-back
    // and the tile window run each time.
    const bool changed = ceiling != m_ceiling || scale != m_scale || !(g == m_geometry) || showAdd != m_showAddTile;
    m_ceiling = ceiling;
    m_scale = scale;
    m_geometry = g;
    m_showAddTile = showAdd;
    m_reorderEnabled = reorder;
    writeBack(g.columns, ceiling);
    updateTileWindow();
    if (changed)
        Q_EMIT layoutChanged();
}

void VerticalGridController::afterRefresh()
{
    relayout();
    updateEmptyState();
}

void VerticalGridController::setScrollMetrics(double offset, double content, double visible, double trackHeight)
{
    const ScrollBarMetrics metrics{offset, content, visible};
    // Unchanged metrics and track leave the tile window and the knob untouched.
    if (metrics == m_metrics && trackHeight == m_trackHeight)
        return;
    m_metrics = metrics;
    m_trackHeight = trackHeight;
    updateTileWindow();
    updateKnob();
}

void VerticalGridController::updateKnob()
{
    const auto knob = FlatScrollbarLayout::knob(m_metrics, m_trackHeight);
    // Knobs count as the same when both are absent or share their top and height.
    const bool same = knob.has_value() == m_knob.has_value()
        && (!knob || (knob->top == m_knob->top && knob->height == m_knob->height));
    m_knob = knob;
    if (!same)
        Q_EMIT scrollbarChanged();
}

double VerticalGridController::revealOffset(const GridLayoutGeometry &g, int index, const ScrollBarMetrics &m)
{
    const double top = VerticalGridLayout::cellPosition(g, index).y();
    const double bottom = top + g.cellHeight;
    const double largest = std::max(m.contentHeight - m.containerHeight, 0.0);
    double offset = m.offset;
    // With a 500-point view at offset 0, a cell from 600 to 720 needs offset 220; the top check
    // comes second, so a cell taller than the view shows its top.
    if (bottom > offset + m.containerHeight)
        offset = bottom - m.containerHeight;
    if (top < offset)
        offset = top;
    // Clamped to the scrollable range, so the last row never scrolls past the content's end.
    return std::clamp(offset, 0.0, largest);
}

void VerticalGridController::selectionChanged()
{
    const std::optional<int> index = selectedIndex();
    if (!index)
        return;
    const double offset = revealOffset(m_geometry, *index, m_metrics);
    // A scroll is requested only when the selection is not already in view.
    if (offset != m_metrics.offset)
        Q_EMIT scrollRequested(offset);
}

void VerticalGridController::dragChanged(QPointF pressPosition, QPointF position)
{
    const GridDragGeometry geometry = dragGeometry(m_geometry);
    // The first move of a drag starts the reorder, from where the press was, not where the pointer
    // is now.
    if (!m_drag.draggingID()) {
        if (!m_reorderEnabled)
            return;
        const std::optional<int> hit = GridDragReorder::hitTestIndex(pressPosition, geometry);
        const QList<AppInfo> shown = m_apps.apps();
        // A press that misses every tile or lands past the apps, such as on the add tile, starts
        // nothing.
        if (!hit || *hit >= shown.size())
            return;
        m_drag.startReorder(shown, *hit);
    }
    m_drag.setPointer(position);
    m_drag.updatePreview(position, geometry);
    // Auto scroll is updated after the pointer and the preview, so it reads the new pointer.
    m_autoScroll.update();
}

void VerticalGridController::dragEnded()
{
    // Auto scroll stops first, so no further step moves the pointer after the drop.
    m_autoScroll.cancel();
    if (!m_drag.draggingID())
        return;
    // The order is committed only if reordering is still allowed and a preview order exists;
    // otherwise the drag is dropped without changes.
    if (m_reorderEnabled && m_drag.previewOrder()) {
        commitDrop(m_apps.apps());
    } else {
        m_drag.discard();
    }
}

void VerticalGridController::gestureEnded()
{
    if (!m_drag.draggingID())
        return;
    m_autoScroll.cancel();
    // An interrupted gesture never commits a reorder.
    m_drag.discard();
}

void VerticalGridController::knobDragChanged(double dy)
{
    if (!m_knob)
        return;
    // The offset at the first move of a knob drag is recorded, so that each later dy is applied
    // from that same start.
    if (!m_knobDragStart)
        m_knobDragStart = m_metrics.offset;
    Q_EMIT scrollRequested(FlatScrollbarLayout::dragOffset(*m_knobDragStart, dy, m_metrics, m_knob->travel));
}

void VerticalGridController::knobDragEnded()
{
    // Clearing the start makes the next knob drag record its own.
    m_knobDragStart.reset();
}

void VerticalGridController::addTileTapped()
{
    m_host.showGroupAddSheet();
}
