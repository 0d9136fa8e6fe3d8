/*
 * Decides which pages build their tiles and which are shown: a centre page and the range the strip
 * is drawn over, widened by a reach for building. setPages stores the drawn range, so setReach can
 * recompute with the same centre and drawn pages. Signals go out only for the ranges that actually
 * moved. tiles turns the building pages into a run of app rows for a slice.
 */
#include "pagewindow.h"

#include <algorithm>

PageWindow::PageWindow(QObject *parent)
    : QObject(parent)
{
}

void PageWindow::setReach(int reach)
{
    m_reach = std::clamp(reach, 0, fullReach);
    // Recomputes with the stored centre and drawn pages, so a new reach takes effect at once.
    setPages(m_center, m_drawnFirst, m_drawnLast);
}

void PageWindow::setPages(int center, int drawnFirst, int drawnLast)
{
    m_drawnFirst = drawnFirst;
    m_drawnLast = drawnLast;
    // Centre 3 drawn over 2…3 with reach 2 gives pages 0…5 building and 2…3 shown; the first page
    // never goes below 0.
    const int first = std::max(std::min(center, drawnFirst) - m_reach, 0);
    const int last = std::max(std::max(center, drawnLast) + m_reach, first);
    const bool centerMoved = center != m_center;
    const bool pagesMoved = first != m_firstPage || last != m_lastPage;
    const int shownFirst = std::max(std::min(center, drawnFirst), 0);
    const int shownLast = std::max(std::max(center, drawnLast), shownFirst);
    const bool shownMoved = shownFirst != m_shownFirst || shownLast != m_shownLast;
    m_center = center;
    m_firstPage = first;
    m_lastPage = last;
    m_shownFirst = shownFirst;
    m_shownLast = shownLast;
    // The signals go out after every field is written, so a handler reads one consistent state.
    if (pagesMoved)
        Q_EMIT pagesChanged();
    if (shownMoved)
        Q_EMIT shownChanged();
    if (centerMoved)
        Q_EMIT centerChanged();
}

TileWindow PageWindow::tiles(int perPage) const
{
    if (perPage < 1)
        return {};
    // With 20 per page and pages 1…5 building, this gives rows 20 onwards, 100 of them.
    return {m_firstPage * perPage, (m_lastPage - m_firstPage + 1) * perPage};
}
