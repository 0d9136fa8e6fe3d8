#include "mainwindowsizer.h"

#include "gridpreferences.h"
#include "preferences.h"
#include "tilemetrics.h"

#include <algorithm>
#include <cmath>

QSizeF MainWindowSizer::contentSize(const Preference &p, double chrome)
{
    const double width = 80 + TileMetrics::width(1) * p.columns + 30.0 * (p.columns - 1);
    const double height = chrome + (p.paged ? 44 : 48) + TileMetrics::reservedHeight(1) * p.rows
        + (p.paged ? 20.0 : 24.0) * (p.rows - 1);
    return {width, height};
}

MainWindowSizer::Preference MainWindowSizer::storedPreference(const Preferences &preferences)
{
    return {GridPreferences::storedColumns(preferences), GridPreferences::storedRows(preferences),
            preferences.stringValue(GridPreferences::layoutModeKey).value_or(QString()) != QLatin1String("vertical")};
}

QSize MainWindowSizer::firstWindowSize(const Preferences &preferences)
{
    const QSizeF size = contentSize(storedPreference(preferences), firstChrome);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

MainWindowSizer::Placement MainWindowSizer::place(QSizeF content, QRect available, QRect frame, QMargins margins)
{
    Placement result;
    // The whole frame, title bar included, fits the available area: a window manager keeps a title bar on the
    // screen and would push a taller frame down, its bottom (the footer) out of sight.
    const int marginsWidth = margins.left() + margins.right();
    const int marginsHeight = margins.top() + margins.bottom();
    const int w = std::max(std::min(int(std::ceil(content.width())), available.width() - marginsWidth), 0);
    const int h = std::max(std::min(int(std::ceil(content.height())), available.height() - marginsHeight), 0);
    result.contentSize = QSize(w, h);
    const int frameWidth = w + marginsWidth;
    const int frameHeight = h + marginsHeight;
    int x = frame.x();
    x = std::min(x, available.x() + available.width() - frameWidth);
    x = std::max(x, available.x());
    int y = frame.y();
    y = std::min(y, available.y() + available.height() - frameHeight);
    y = std::max(y, available.y());
    result.framePosition = QPoint(x, y);
    return result;
}

MainWindowSizer::Placement MainWindowSizer::placeCentred(QSizeF content, QRect available, QMargins margins)
{
    Placement p = place(content, available, QRect(available.topLeft(), QSize()), margins);
    const QSize frame = p.contentSize.grownBy(margins);
    p.framePosition = available.topLeft()
        + QPoint((available.width() - frame.width()) / 2, (available.height() - frame.height()) / 2);
    return place(content, available, QRect(p.framePosition, frame), margins);
}

MainWindowSizer::MainWindowSizer(SizingWindow &window)
    : m_window(window)
{
}

QSizeF MainWindowSizer::preferredContentSize() const
{
    return contentSize(m_preference, m_chrome + (m_banner ? m_bannerChrome : 0));
}

void MainWindowSizer::prepareShowing(const Preference &p, bool banner)
{
    m_preference = p;
    m_banner = banner;
    ++m_showingCount;
    m_showing = true;
    m_laidOut = false;
    m_sizeAtFirstLayout = false;
    // What an unmapped window carries is not asked: a window manager leaves the extents of the last showing on a
    // window it withdraws, maximised ones too, while it takes the maximised state away.
    if (!m_margins && !m_askedExtents) {
        m_askedExtents = true;
        m_margins = m_window.askExtents(extentsWait);
    }
    sizeToPreference(true);
}

void MainWindowSizer::showingUnprepared(const Preference &p)
{
    m_preference = p;
    ++m_showingCount;
    m_showing = true;
    m_laidOut = false;
    m_sizeAtFirstLayout = true;
    m_placed = true; // where it was put
}

void MainWindowSizer::contentLaidOut(double gridAreaHeight, double contentHeight, double bannerHeight)
{
    if (!m_showing || !(contentHeight > 0 && gridAreaHeight > 0 && contentHeight > gridAreaHeight))
        return;
    const double banner = std::max(bannerHeight, 0.0);
    const bool bannerShown = banner > 0;
    const double chrome = contentHeight - gridAreaHeight - banner;
    if (!(chrome > 0))
        return;
    if (bannerShown)
        m_bannerChrome = banner;
    // A window of an odd height in the screen's pixels is a half point high at scale 2, and the layout rounds the
    // grid area to whole points: a chrome within a point of the last one is that one.
    const bool chromeDiffers = std::abs(chrome - m_chrome) > 1;
    if (chromeDiffers)
        m_chrome = chrome;
    const bool first = !m_laidOut;
    m_laidOut = true;
    if (bannerShown == m_banner && !(first && (chromeDiffers || m_sizeAtFirstLayout)))
        return;
    m_banner = bannerShown;
    // A maximised window keeps the window manager's size (mutter maximises one as large as the work area itself).
    const std::optional<WindowFrames::Frame> frame = m_window.frame();
    if (!(frame && frame->maximised))
        sizeToPreference(false);
}

void MainWindowSizer::contentGone(int showing)
{
    if (showing != m_showingCount)
        return;
    m_showing = false;
    m_laidOut = false;
}

void MainWindowSizer::refit()
{
    if (m_laidOut)
        sizeToPreference(false);
}

void MainWindowSizer::frameChanged()
{
    // A maximised frame may lack the borders of the normal one, which is the one a window shown again gets.
    const std::optional<WindowFrames::Frame> frame = m_window.frame();
    if (!frame || frame->maximised)
        return;
    // Once a window manager has framed the window, no frame is not its frame: kwin tells none for a moment as it
    // takes a window on or lets it go.
    if (frame->extents.isNull() && m_margins && !m_margins->isNull())
        return;
    m_margins = frame->extents;
    // Placed by other extents, or by none: the frame may stand outside the available area.
    if (m_showing && m_usedMargins != m_margins)
        sizeToPreference(false);
}

void MainWindowSizer::sizeToPreference(bool beforeMap)
{
    const std::optional<QRect> available = m_window.availableGeometry();
    if (!available)
        return;
    const QMargins margins = m_margins.value_or(QMargins());
    // A preference smaller than the window's least size gets that size, and the place is found for it.
    const QSizeF content = preferredContentSize().expandedTo(QSizeF(m_window.minimumSize()));
    Placement p;
    if (m_placed) {
        const QPoint frameTopLeft = m_window.geometry().topLeft() - QPoint(margins.left(), margins.top());
        p = place(content, *available, QRect(frameTopLeft, QSize()), margins);
    } else {
        p = placeCentred(content, *available, margins);
    }
    m_placed = true;
    m_usedMargins = m_margins;
    // The window is placed by its content, not by its frame. Qt's X11 side keeps a window once placed by its frame
    // so for good and, at every later showing, hands the window manager the content's place as the frame's: the
    // window would come back lower and to the right by the frame's extents each time it is shown again. Placed by
    // its content, it is mapped again exactly where it was, or where the user last moved it.
    m_window.apply(QRect(p.framePosition + QPoint(margins.left(), margins.top()), p.contentSize), beforeMap);
}
