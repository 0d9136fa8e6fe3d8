/*
 * Pure layout arithmetic for the vertical grid: geometry() fixes the column count, spacing and
 * padding for a width and scale, and the other functions derive the content height, cell
 * positions, the visible tile window and the auto-scroll direction from that record.
 */
#include "verticalgridlayout.h"

#include "iconscaleceiling.h"
#include "tilemetrics.h"

#include <algorithm>
#include <cmath>

namespace VerticalGridLayout {

namespace {
double leastSpacing(double s)
{
    // Scales up to 1 get a floor of 16 between columns, larger ones get 8.
    return s <= 1 ? 16 : 8;
}
} // namespace

double zoomCeiling(double w, int c)
{
    if (w <= 0)
        return 1.0;
    const double x = c < 1 ? 1.6 : std::min((w - 2 * paddingH - 8.0 * (c - 1)) / (TileMetrics::width(1) * c), 1.6);
    return IconScaleCeiling::wholeHundredth(x);
}

int preferredColumns(double w, double s, int preferred)
{
    if (w <= 0)
        return 5;
    const double m = leastSpacing(s);
    // Takes the largest count from min(preferred, 12) down to 6 that fits. Below 6, or for a
    // non-positive width, it returns 5 without checking the fit.
    for (int n = std::min(preferred, 12); n >= 6; --n) {
        if (2 * paddingH + TileMetrics::width(s) * n + (n - 1) * m <= w)
            return n;
    }
    return 5;
}

double columnSpacing(int n, double w, double s)
{
    if (n > 1 && w > 2 * paddingH)
        return std::min(std::max((w - 2 * paddingH - TileMetrics::width(s) * n) / (n - 1), leastSpacing(s)), 30.0);
    return 30;
}

GridLayoutGeometry geometry(double w, double s, int itemCount, int preferred)
{
    GridLayoutGeometry g;
    g.columns = preferredColumns(w, s, preferred);
    g.rows = 0;
    g.cellWidth = TileMetrics::width(s);
    g.cellHeight = TileMetrics::reservedHeight(s);
    g.columnSpacing = columnSpacing(g.columns, w, s);
    g.rowSpacing = rowSpacing;
    // Centres content narrower than the width, but never pads less than paddingH.
    g.paddingH = std::max(paddingH, (w - g.contentWidth()) / 2);
    g.paddingV = paddingV;
    g.pageWidth = 0;
    g.itemCount = itemCount;
    return g;
}

double contentHeight(const GridLayoutGeometry &g, int cellCount)
{
    const int columns = std::max(g.columns, 1);
    // Rows round up: 7 cells in 3 columns make 3 rows.
    const int rowCount = (std::max(cellCount, 0) + columns - 1) / columns;
    if (rowCount == 0)
        return 2 * g.paddingV;
    return 2 * g.paddingV + g.contentHeight(rowCount);
}

QPointF cellPosition(const GridLayoutGeometry &g, int index)
{
    const int columns = std::max(g.columns, 1);
    // Row-major: index 7 in 3 columns is column 1, row 2.
    return {g.paddingH + (index % columns) * g.columnPitch(), g.paddingV + (index / columns) * g.rowPitch()};
}

TileWindow tileWindow(const GridLayoutGeometry &g, double offset, double visibleHeight)
{
    const double pitch = g.rowPitch();
    if (g.columns < 1 || pitch <= 0 || visibleHeight <= 0)
        return {};
    // Row r covers [paddingV + r * pitch, paddingV + r * pitch + cellHeight].
    const double top = offset - pitch;
    const double bottom = offset + visibleHeight + pitch;
    // firstRow is the first row whose bottom reaches the widened top, and lastRow is the last row
    // whose top lies above the widened bottom. The window counts whole rows, so it may run past
    // itemCount.
    const int firstRow = std::max(0, int(std::ceil((top - g.paddingV - g.cellHeight) / pitch)));
    const int lastRow = int(std::floor((bottom - g.paddingV) / pitch));
    if (lastRow < firstRow)
        return {};
    return {firstRow * g.columns, (lastRow - firstRow + 1) * g.columns};
}

int autoScrollDirection(double pointerY, double offset, double visibleHeight)
{
    const double v = pointerY - offset;
    if (v < autoScrollZone)
        return -1;
    if (v > visibleHeight - autoScrollZone)
        return 1;
    return 0;
}

} // namespace VerticalGridLayout
