#pragma once

#include "gridpreferences.h"
#include "windowframes.h"

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include <chrono>
#include <optional>

class Preferences;

// What the sizer needs of the main window: the screen's available area, where the window is, the frame the window
// manager gives it, and a way to give it a new size and place. The real one wraps the QQuickWindow; tests use a fake.
class SizingWindow
{
public:
    virtual ~SizingWindow() = default;
    // The available area of the window's screen, else of the primary screen; none without a screen.
    [[nodiscard]] virtual std::optional<QRect> availableGeometry() const = 0;
    // The content's place and size on the screen (inside the frame), as the window last had them.
    [[nodiscard]] virtual QRect geometry() const = 0;
    // The least size the window takes, whatever it is given.
    [[nodiscard]] virtual QSize minimumSize() const = 0;
    // The frame the window manager gives the window now; none while it says nothing.
    [[nodiscard]] virtual std::optional<WindowFrames::Frame> frame() const = 0;
    // Before the window's first map: the extents the window manager answers when asked, waited for at most `wait`.
    [[nodiscard]] virtual std::optional<QMargins> askExtents(std::chrono::milliseconds wait) = 0;
    // The content's new size and place on the screen: the window manager's frame goes around it. Before a map
    // (`beforeMap`) the window also leaves any maximised or full-screen state, so that it maps at that size.
    virtual void apply(QRect content, bool beforeMap) = 0;
};

// Sizes and places the main window for the preferred columns and rows. It lives as long as the window, while the
// window's content (and the controller that reports its layout) is made anew at every showing, so what it learns
// of one showing serves the next:
// - Before every map the window gets the size and the place it keeps: the size from the preference and the chrome
//   (everything in the content that is not the grid area) measured at the last showing, with the notification
//   banner's share when this showing shows the banner; the place where the window last was, or centred at its first
//   showing; both held to the available area with the window manager's frame around the content.
// - The frame is the window's normal one (not a maximised one, which may lack borders): as the window manager gives
//   it, else as it last gave it; before the first map of a run, as it answers when asked (waited for at most
//   `extentsWait`). Where it does not answer the window maps without a frame counted, and is placed again once its
//   frame is told.
// - Once a showing's content has laid out, its chrome is measured: the window is sized again only when the chrome
//   differs from the one it was sized by (a first showing whose fonts differ), when the banner comes or goes, and at
//   a refit for another preference or layout.
// Main thread; one per window, owned by its MainWindowSizing (or a test).
class MainWindowSizer
{
public:
    struct Preference
    {
        int columns = GridPreferences::defaultColumns;
        int rows = GridPreferences::defaultRows;
        bool paged = true;
        friend bool operator==(const Preference &, const Preference &) = default;
    };

    // The content size for a preference at icon scale 1, with `chrome` above and below the grid.
    [[nodiscard]] static QSizeF contentSize(const Preference &p, double chrome);
    // The chrome before any showing measured one: what the main view lays out around the grid area without the
    // banner (the top bar, the tab strip and the footer with their spacing). The title bar is the window manager's,
    // outside the content.
    static constexpr double firstChrome = 177;
    // The banner's share of the chrome before a showing measured it: the banner and the spacing below it.
    static constexpr double firstBannerChrome = 64;
    static constexpr std::chrono::milliseconds extentsWait{200};
    // The stored columns, rows and layout, as the state object will read them.
    [[nodiscard]] static Preference storedPreference(const Preferences &preferences);
    // The content size of the stored preference with the first chrome, whole pixels; 1030 x 737 with nothing stored.
    [[nodiscard]] static QSize firstWindowSize(const Preferences &preferences);

    struct Placement
    {
        QSize contentSize;
        QPoint framePosition;
        friend bool operator==(const Placement &, const Placement &) = default;
    };
    // The size capped so that the frame fits the available area; the frame keeps its top-left corner where it fits
    // and is pushed back inside the available area where it would not, so its bottom always stays on the screen.
    [[nodiscard]] static Placement place(QSizeF content, QRect available, QRect frame, QMargins margins);
    // As place(), with the frame centred in the available area.
    [[nodiscard]] static Placement placeCentred(QSizeF content, QRect available, QMargins margins);

    explicit MainWindowSizer(SizingWindow &window);

    // Before a map: sizes and places the window for the preference, with the banner's share when it shows.
    void prepareShowing(const Preference &p, bool banner);
    // A content shown in a window that nothing prepared (a content on its own, in a test): it sizes the window at
    // its first layout.
    void showingUnprepared(const Preference &p);
    // The grid area's height, the content's height and the banner's share (0 while hidden), from one and the same
    // finished layout. Heights taken at different moments would disagree while the layout settles, and the chrome
    // would come out wrong.
    void contentLaidOut(double gridAreaHeight, double contentHeight, double bannerHeight);
    // Counts the showings: a content tells which one it was made in when it goes.
    [[nodiscard]] int showing() const { return m_showingCount; }
    // The content of that showing went (the window closed). Its going may be noticed only after the next showing was
    // prepared; that one then stands.
    void contentGone(int showing);
    void setPreference(const Preference &p) { m_preference = p; }
    // The preferred columns or rows or the layout changed: size again, once the content laid out.
    void refit();
    // The window manager told another frame or state.
    void frameChanged();

    // The current showing's content has laid out and been measured.
    [[nodiscard]] bool didApplyInitialSize() const { return m_laidOut; }
    // Without the banner's share.
    [[nodiscard]] double chromeHeight() const { return m_chrome; }
    [[nodiscard]] double bannerChromeHeight() const { return m_bannerChrome; }
    [[nodiscard]] std::optional<QMargins> normalMargins() const { return m_margins; }
    [[nodiscard]] QSizeF preferredContentSize() const;

private:
    // Sizes to the preference where the window is now; before a map, also where it first shows.
    void sizeToPreference(bool beforeMap);

    SizingWindow &m_window;
    Preference m_preference;
    double m_chrome = firstChrome;
    double m_bannerChrome = firstBannerChrome;
    bool m_banner = false;                 // the size counts the banner
    std::optional<QMargins> m_margins;     // the normal frame's, last told
    std::optional<QMargins> m_usedMargins; // those the window's place counts, none when none were known
    bool m_askedExtents = false;
    bool m_placed = false;  // the window has had a place of its own
    bool m_showing = false; // from the preparation until the content goes
    bool m_laidOut = false;
    bool m_sizeAtFirstLayout = false;
    int m_showingCount = 0;
};
