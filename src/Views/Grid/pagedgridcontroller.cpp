/*
 * The paged grid's logic. relayout derives the ceiling, the clamped scale, the geometry, the page
 * count and the add-tile flag from the host's preferences and the given width and height. It
 * writes them back, updates the pager and the tile window, and emits layoutChanged only when
 * something changed. dragChanged decides at the first move between a reorder, for a tile hit with
 * no search and with hidden apps not shown, and a pan of the pager; dragEnded and gestureEnded
 * wind either one up, and a reorder ends in commitDrop. The preview is recomputed on each move,
 * after each edge flip and after each pager settle, with the pointer shifted into strip
 * coordinates. Tiles are built only for the pages PageWindow reaches, and its reach widens after
 * the window's first frame.
 */
#include "pagedgridcontroller.h"

#include "pagedgridlayout.h"

#include <QQuickWindow>

#include <algorithm>

PagedGridController::PagedGridController(GridHost &host, TimerService &timers, const Clock &clock, QObject *parent)
    : GridController(host, 1.6, parent)
    , m_pager(timers)
    , m_wheel(clock)
    , m_edgeFlip(timers, PagedEdgeFlip::Ports{
                             .pageWidth = [this] { return m_pager.pageWidth(); },
                             .pageCount = [this] { return m_pager.pageCount(); },
                             .currentPage = [this] { return m_pager.currentPage(); },
                             .snapTo = [this](int page) { m_pager.snap(page, 0); },
                             .pointerX = [this] { return m_drag.pointer().x(); },
                             .isReordering = [this] { return m_drag.draggingID().has_value(); },
                             .afterFlip = [this] { updatePreviewAtPointer(); },
                         })
{
    // Reach 0: until shown sees a frame, only the current page builds its tiles.
    m_pageWindow.setReach(0);
    m_pager.setWindow(&m_pageWindow);
    // updatePreview writes nothing while pages animate, so the preview is recomputed once the
    // pager settles.
    m_pager.setOnSettle([this] {
        if (m_drag.draggingID())
            updatePreviewAtPointer();
    });
    m_wheel.setPager(&m_pager);
    m_wheel.setDrag(&m_drag);

    // A reset request snaps to the first page with no velocity.
    connect(&host, &GridHost::pagerResetRequested, this, [this] { m_pager.snap(0, 0); });
    connect(&m_pageWindow, &PageWindow::pagesChanged, this, &PagedGridController::updateTileWindow);
    // This first layout runs before any show, so its writeBack sends nothing to the host.
    relayout();
}

PagedGridController::~PagedGridController()
{
    // Drops a first-frame connection that is still waiting and stops the wheel panning.
    disconnect(m_firstFrame);
    m_wheel.stop();
}

void PagedGridController::setHeight(double height)
{
    if (height == m_height)
        return;
    m_height = height;
    relayout();
}

double PagedGridController::pageHeight() const
{
    return PagedGridLayout::pageAreaHeight(m_height);
}

int PagedGridController::perPage() const
{
    return PagedGridLayout::perPage(m_geometry);
}

QPointF PagedGridController::cellPosition(int index) const
{
    return PagedGridLayout::cellPosition(m_geometry, index);
}

void PagedGridController::shown(QWindow *window)
{
    show();
    relayout();
    // The pager gets the layout on every show, because relayout updates it only while the grid is
    // shown.
    m_pager.updateLayout(m_width, pageHeight(), m_pageCount);
    m_wheel.start(window);
    auto *quickWindow = qobject_cast<QQuickWindow *>(window);
    if (!quickWindow) {
        // Without a QQuickWindow, including a null window, all pages get full reach at once.
        m_pageWindow.setReach(PageWindow::fullReach); // no frame to wait for
    } else if (m_pageWindow.reach() < PageWindow::fullReach && !m_firstFrame) {
        // Queued: a threaded render loop swaps on its own thread.
        m_firstFrame = connect(
            quickWindow, &QQuickWindow::frameSwapped, this,
            [this] {
                // One-shot: the connection is dropped at the first swapped frame.
                disconnect(m_firstFrame);
                m_pageWindow.setReach(PageWindow::fullReach);
            },
            Qt::QueuedConnection);
    }
}

void PagedGridController::hidden()
{
    disconnect(m_firstFrame);
    m_wheel.stop();
    hide();
}

void PagedGridController::updateTileWindow()
{
    // The built tiles follow the page window's reach, in steps of perPage.
    const TileWindow window = m_pageWindow.tiles(perPage());
    m_tiles.setWindow(window.first, window.count);
}

void PagedGridController::relayout()
{
    const int c = m_host.preferredColumns();
    const int r = m_host.preferredRows();
    const double h = pageHeight();
    const double ceiling = PagedGridLayout::zoomCeiling(m_width, h, c, r);
    const double scale = std::min(ceiling, m_host.iconScale());
    // The add tile shows only inside a group, with no search and with hidden apps not shown.
    const bool showAdd = m_host.isGroupSelected() && m_host.searchText().isEmpty() && !m_host.showHiddenApps();
    const GridLayoutGeometry g = PagedGridLayout::geometry(m_width, h, scale, m_apps.count(), c, r);
    const int pages = PagedGridLayout::pageCount(g, m_apps.count(), showAdd);
    // The change is measured against the stored values before they are overwritten.
    const bool changed = ceiling != m_ceiling || scale != m_scale || !(g == m_geometry) || pages != m_pageCount
        || showAdd != m_showAddTile;
    m_ceiling = ceiling;
    m_scale = scale;
    m_geometry = g;
    m_pageCount = pages;
    m_showAddTile = showAdd;
    writeBack(g.columns, ceiling);
    // The pager is updated only while the grid is shown and only when its width, height or page
    // count differs.
    if (isShown() && (m_pager.pageWidth() != m_width || m_pager.gridHeight() != h || m_pager.pageCount() != pages))
        m_pager.updateLayout(m_width, h, pages);
    updateTileWindow();
    if (changed)
        Q_EMIT layoutChanged();
}

void PagedGridController::afterRefresh()
{
    // This snapshot of the rendered apps is what the drag's hit tests and commit use.
    m_drag.setRenderedApps(m_apps.apps());
    relayout();
    updateEmptyState();
}

void PagedGridController::selectionChanged()
{
    // The page is the index divided by perPage: index 25 with 20 per page snaps to page 1.
    if (const std::optional<int> index = selectedIndex())
        m_pager.snap(*index / perPage(), 0);
}

PagedGridController::DragContext PagedGridController::liveDragContext() const
{
    DragContext context;
    context.apps = m_drag.renderedApps();
    // The geometry is built from the pager's own size, so it matches the strip the pager lays out.
    const double w = m_pager.pageWidth();
    const double h = m_pager.gridHeight();
    const int c = m_host.preferredColumns();
    const int r = m_host.preferredRows();
    const double scale = std::min(PagedGridLayout::zoomCeiling(w, h, c, r), m_host.iconScale());
    context.geometry = dragGeometry(PagedGridLayout::geometry(w, h, scale, int(context.apps.size()), c, r));
    return context;
}

void PagedGridController::updatePreviewAtPointer()
{
    const DragContext context = liveDragContext();
    // The pointer is relative to the viewport; adding the pager's offset gives strip coordinates,
    // so with an offset of 1600 a pointer at x 100 targets strip x 1700.
    m_drag.updatePreview(m_drag.pointer() + QPointF(m_pager.offsetX(), 0), context.geometry,
                         m_pager.isPagingAnimating());
}

void PagedGridController::dragChanged(QPointF pressPosition, QPointF position, QPointF translation)
{
    // A pager without a page width ignores the drag.
    if (m_pager.pageWidth() <= 0)
        return;
    const DragContext context = liveDragContext();
    // The mode is chosen only while neither a reorder nor a pan runs; later moves keep it.
    if (!m_drag.draggingID() && !m_drag.isPanning()) {
        const QPointF start(pressPosition.x() + m_pager.offsetX(), pressPosition.y());
        const std::optional<int> hit = GridDragReorder::hitTestIndex(start, context.geometry);
        if (!m_host.searchText().isEmpty() || m_host.showHiddenApps() || !hit) {
            m_drag.setPanning(true);
            m_drag.setPanStartOffsetX(m_pager.offsetX());
        } else {
            // If startReorder refuses the index, neither mode is set, and the next move decides
            // again.
            m_drag.startReorder(context.apps, *hit);
        }
    }
    if (m_drag.draggingID()) {
        m_drag.setPointer(position);
        m_drag.updatePreview(position + QPointF(m_pager.offsetX(), 0), context.geometry,
                             m_pager.isPagingAnimating());
        m_edgeFlip.update();
    } else if (m_drag.isPanning()) {
        // The pan offset is the start offset minus the translation: a start of 800 and a
        // translation of −120 give 920.
        m_pager.setDragOffset(m_drag.panStartOffsetX() - translation.x());
    }
}

void PagedGridController::dragEnded(QPointF translation, QPointF velocity)
{
    // A reorder ends the same way whatever the velocity.
    if (m_drag.draggingID()) {
        finishReorder();
        return;
    }
    if (!m_drag.isPanning())
        return;
    m_drag.setPanning(false);
    // panEnd may give nothing, and then the pager is not snapped.
    if (const auto end =
            PagedGridLayout::panEnd(m_drag.panStartOffsetX(), translation.x(), velocity.x(), m_pager.pageWidth()))
        m_pager.snap(end->page, end->velocity);
}

void PagedGridController::gestureEnded()
{
    // After a normal end both are already wound up; what is left here was cancelled. A cancelled reorder commits.
    if (m_drag.draggingID())
        finishReorder();
    if (m_drag.isPanning()) {
        m_drag.setPanning(false);
        // A cancelled pan snaps back to the current page with no velocity.
        m_pager.snap(m_pager.currentPage(), 0);
    }
}

void PagedGridController::finishReorder()
{
    // The edge flip is cancelled and the pager settled before the drop is committed from the
    // rendered apps.
    m_edgeFlip.cancel();
    m_pager.settleNow();
    commitDrop(m_drag.renderedApps());
}

void PagedGridController::addTileTapped()
{
    m_host.showGroupAddSheet();
}
