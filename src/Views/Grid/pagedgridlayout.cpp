/*
 * Works out the paged grid's arithmetic as free functions: a zoom ceiling from the page size and
 * the preferred columns and rows, a tile geometry for a chosen scale, and from that geometry the
 * page count, each page's slice of apps and the add tile, and where every tile index sits on the
 * page strip. It also classifies a pointer near the strip's edges and turns a pan's end into a
 * target page and a starting velocity. `geometry` must run first, since the page, slice and
 * position functions read the columns, rows, pitches and padding it fills in. Nothing here keeps
 * state.
 */
#include "pagedgridlayout.h"

#include "iconscaleceiling.h"
#include "tilemetrics.h"

#include <algorithm>
#include <cmath>

namespace PagedGridLayout {

double pageAreaHeight(double height)
{
    // A page area is never negative, even when the height is smaller than the dots' strip.
    return std::max(height - dotsHeight, 0.0);
}

double zoomCeiling(double width, double pageHeight, int c, int r)
{
    // 1.6 is the ceiling when neither width nor height limits it, for instance before the first
    // layout when both are 0.
    double x = 1.6;
    if (c >= 1 && width > 0)
        x = std::min((width - 2 * pagePaddingH - 8.0 * (c - 1)) / (TileMetrics::width(1) * c), 1.6);
    if (r >= 1 && pageHeight > 0) {
        // The scale at which a tile's reserved height fills a row's share of the page.
        const double rowShare = (pageHeight - (pagePaddingTop + pagePaddingBottom) - 8.0 * (r - 1)) / r;
        // The height ceiling is lower than the width one whenever the rows run out of room first;
        // the smaller of the two wins.
        const double y = (rowShare - TileMetrics::reservedHeight(0)) / TileMetrics::iconSide(1);
        if (x > y)
            x = y;
    }
    // The chosen value is handed to IconScaleCeiling::wholeHundredth before it is returned.
    return IconScaleCeiling::wholeHundredth(x);
}

GridLayoutGeometry geometry(double width, double pageHeight, double s, int itemCount, int c, int r)
{
    GridLayoutGeometry g;
    g.cellWidth = TileMetrics::width(s);
    g.cellHeight = TileMetrics::reservedHeight(s);
    // Below or at scale 1 the gaps may not fall under 16 and 20 points; above it they may shrink
    // to 8.
    const double leastColumn = s <= 1 ? 16 : 8;
    const double leastRow = s <= 1 ? 20 : 8;
    const double aw = width - 2 * pagePaddingH;
    const double ah = pageHeight - pagePaddingTop - pagePaddingBottom;
    // Counts how many cells fit: n cells need n × cell + (n − 1) × gap, so one extra gap is added
    // to the room before dividing.
    const int fittingColumns = int((aw + leastColumn) / (g.cellWidth + leastColumn));
    const int fittingRows = int((ah + leastRow) / (g.cellHeight + leastRow));
    // At least five columns and two rows are kept, so the spacing formulas below never divide by
    // zero.
    g.columns = std::max(5, std::min(c, std::max(fittingColumns, 1)));
    g.rows = std::max(2, std::min(r, std::max(fittingRows, 1)));
    // Spreads the spare width over the gaps, at least the least gap and at most 80 points.
    g.columnSpacing = std::min(80.0, std::max((aw - g.columns * g.cellWidth) / (g.columns - 1), leastColumn));
    g.rowSpacing = std::min(68.0, std::max((ah - g.rows * g.cellHeight) / (g.rows - 1), leastRow));
    // Centres the content when it is narrower than the page, and never lets the padding fall below
    // pagePaddingH.
    g.paddingH = std::max(pagePaddingH, (width - g.contentWidth()) / 2);
    g.paddingV = pagePaddingTop + std::max(0.0, (ah - g.contentHeight(g.rows)) / 2);
    g.pageWidth = width;
    g.itemCount = itemCount;
    return g;
}

int perPage(const GridLayoutGeometry &g)
{
    // Kept at least 1 so the divisions in pageCount and cellPosition never divide by zero.
    return std::max(g.columns * g.rows, 1);
}

int pageCount(const GridLayoutGeometry &g, int appCount, bool showAddTile)
{
    const int total = std::max(appCount, 0) + (showAddTile ? 1 : 0);
    const int per = perPage(g);
    // A ceiling division with at least one page; e.g. 23 apps plus the add tile at 10 per page
    // give (24 + 9) / 10 = 3 pages.
    return std::max((total + per - 1) / per, 1);
}

PageSlice page(const GridLayoutGeometry &g, int p, int appCount, bool showAddTile)
{
    const int per = perPage(g);
    PageSlice slice;
    slice.first = p * per;
    // The last page may be partly filled, and a page past the apps gets 0; e.g. 23 apps, 10 per
    // page, page 2 gives first 20 and count 3.
    slice.count = std::clamp(appCount - slice.first, 0, per);
    if (showAddTile && p == pageCount(g, appCount, showAddTile) - 1)
        slice.addTileCell = slice.count;
    return slice;
}

QPointF cellPosition(const GridLayoutGeometry &g, int index)
{
    const int per = perPage(g);
    const int p = index / per;
    const int cell = index % per;
    const int columns = std::max(g.columns, 1);
    const int row = cell / columns;
    const int column = cell % columns;
    // Index 13 with 10 per page and 5 columns lands on page 1, row 0, column 3: one page width
    // plus the padding and three column pitches across.
    return {p * g.pageWidth + g.paddingH + column * g.columnPitch(), g.paddingV + row * g.rowPitch()};
}

int edgeDirection(double x, double w)
{
    if (w <= 0)
        return 0;
    // −1 asks for the previous page, 1 for the next, 0 for neither; a strip with no width never
    // asks.
    if (x < edgeZone)
        return -1;
    if (x > w - edgeZone)
        return 1;
    return 0;
}

int roundHalfAway(double value)
{
    return int(std::round(value)); // std::round rounds halves away from zero
}

std::optional<PanEnd> panEnd(double panStartOffsetX, double translationX, double velocityX, double w)
{
    if (w <= 0)
        return std::nullopt;
    PanEnd result;
    const double predictedTranslation = translationX + velocityX * panPredictionHorizon;
    // The page under the predicted offset; e.g. start 400, predicted translation −250 and w 400
    // give 650 / 400 = 1.625, so page 2.
    result.page = roundHalfAway((panStartOffsetX - predictedTranslation) / w);
    // The predicted location lies velocity × horizon ahead; the strip moves against the pointer.
    result.velocity = (velocityX * panPredictionHorizon) * -4;
    return result;
}

} // namespace PagedGridLayout
