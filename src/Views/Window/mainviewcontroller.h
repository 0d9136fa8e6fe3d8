#pragma once

#include "appcontextmenumodel.h"
#include "appstategridhost.h"
#include "clock.h"
#include "grouptabsmodel.h"
#include "iconzoomwheelcontroller.h"
#include "mainwindowsizer.h"
#include "mainwindowsizing.h"
#include "overlaycover.h"
#include "pagedgridcontroller.h"
#include "renamesheetmodel.h"
#include "timerservice.h"
#include "verticalgridcontroller.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class AppActivation;
class AppState;
class IconCache;

// The launcher window's content rules: the window's size for the preferred grid, the arrow keys and Return, the icon
// zoom step, when the search field takes the focus, the footer's status line, and the two grids' controllers. While
// anything of the window's popup layer covers the content (`covered`: a sheet, a card, a menu, a drop-down, a dialog),
// the content takes no input, and the window's own keys, the wheel paging and the zoom rest; when any popup closes and
// leaves the keyboard with nothing, the search field takes it back.
// Main thread; one per window content, made through MainViewFactory when the content is made and gone with it.
class MainViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MainViewFactory for each window content")
    Q_PROPERTY(PagedGridController *pagedGrid READ pagedGrid CONSTANT)
    Q_PROPERTY(VerticalGridController *verticalGrid READ verticalGrid CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusActive READ statusActive NOTIFY statusChanged)
    Q_PROPERTY(bool covered READ isCovered NOTIFY coveredChanged)
    // The group strip, the tiles' menu and the rename sheet.
    Q_PROPERTY(GroupTabsModel *groupTabs READ groupTabs CONSTANT)
    Q_PROPERTY(AppContextMenuModel *contextMenu READ contextMenu CONSTANT)
    Q_PROPERTY(RenameSheetModel *renameSheet READ renameSheet CONSTANT)
    // Ctrl with the wheel over the grid area; there while the content is in a window.
    Q_PROPERTY(IconZoomWheelController *zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(bool hasRenameTarget READ hasRenameTarget NOTIFY renameTargetChanged)
    // How far the group tabs stand in from the window's sides: with the grid's left edge.
    Q_PROPERTY(double tabStripInset READ tabStripInset NOTIFY tabStripInsetChanged)
public:
    // The tab strip's least inset, that of a grid filling the window.
    static constexpr double leastTabStripInset = 40;
    static constexpr Duration refocusDelay = 350ms;

    struct Services
    {
        AppState &state;
        AppActivation &activation;
        TimerService &timers;
        const Clock &clock;
        IconCache *icons = nullptr;
        AppStateGridHost::IconUrl iconUrl;
        // A quit request through the application delegate (Ctrl+Q).
        std::function<void()> requestQuit;
        // The tiles' right-click menu, shared by both grids; made by main.cpp.
        AppContextMenuModel *contextMenu = nullptr;
        // The window's sizing for the run, which prepares each showing; without it (a content on its own) the
        // content sizes its window at its first layout.
        MainWindowSizing *sizing = nullptr;
    };
    explicit MainViewController(const Services &services, QObject *parent = nullptr);
    ~MainViewController() override;

    [[nodiscard]] PagedGridController *pagedGrid() { return &m_paged; }
    [[nodiscard]] VerticalGridController *verticalGrid() { return &m_vertical; }
    [[nodiscard]] GroupTabsModel *groupTabs() { return &m_groupTabs; }
    [[nodiscard]] AppContextMenuModel *contextMenu() const { return m_contextMenu; }
    [[nodiscard]] RenameSheetModel *renameSheet() { return &m_renameSheet; }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] bool statusActive() const;
    [[nodiscard]] bool isCovered() const { return m_covered; }
    [[nodiscard]] IconZoomWheelController *zoom() const { return m_zoom.get(); }
    [[nodiscard]] double tabStripInset() const;
    // The tabs start where the shown grid's first column starts: a grid centred in a wide (maximised) window takes
    // them along, rather than leaving them at the window's edge.
    [[nodiscard]] static double tabStripInset(double gridPaddingH);

    // The grid preference as the state object holds it.
    [[nodiscard]] static MainWindowSizer::Preference preferenceOf(const AppState &state);

    // The content is in `window` (or in none). Hands the window to the state object.
    Q_INVOKABLE void setWindow(QQuickWindow *window);
    // The grid area's height, the content's height and the banner's share of it (0 while it is hidden) that the same
    // layout gave them.
    Q_INVOKABLE void gridAreaHeightChanged(double height, double contentHeight, double bannerHeight);

    // A key press in the content. True when it is consumed.
    Q_INVOKABLE bool arrowKey(int key, bool autoRepeat, bool composing);
    // Return in the search field: open the selected app when it is shown, else the first one.
    Q_INVOKABLE void launchFirstMatch(bool composing);
    // One zoom step of the icon size (Ctrl with the wheel over the grid).
    Q_INVOKABLE void zoomBy(double step);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openSupervision();
    Q_INVOKABLE void requestQuit();

    [[nodiscard]] bool hasRenameTarget() const;
    // The sheets closed: their fields go back to none.
    Q_INVOKABLE void focusSetupClosed();
    Q_INVOKABLE void renameClosed();

    // The search bar appeared / a sheet or an overlay closed.
    Q_INVOKABLE void searchAppeared();
    Q_INVOKABLE void overlayClosed();

    [[nodiscard]] const MainWindowSizer &sizer() const { return m_sizing->sizer(); }

Q_SIGNALS:
    void statusChanged();
    void coveredChanged();
    void zoomChanged();
    void renameTargetChanged();
    void tabStripInsetChanged();
    // The search field takes the keyboard focus (its text is left as it is).
    void searchFocusRequested();

private:
    void setCovered(bool covered);
    void preferenceChanged();
    void requestSearchFocus();
    // Whether the keyboard is with nothing that takes keys: the window's root item or this content's own root.
    [[nodiscard]] bool isFocusLost(const QQuickWindow *window) const;

    AppState &m_state;
    AppStateGridHost m_host;
    PagedGridController m_paged;
    VerticalGridController m_vertical;
    TimerService &m_timers;
    const Clock &m_clock;
    std::function<void()> m_requestQuit;
    GroupTabsModel m_groupTabs;
    RenameSheetModel m_renameSheet;
    AppContextMenuModel *m_contextMenu = nullptr;
    std::unique_ptr<IconZoomWheelController> m_zoom;
    QPointer<QQuickWindow> m_zoomWindow;
    OverlayCover m_cover;
    std::unique_ptr<MainWindowSizing> m_ownSizing; // without the window's own
    MainWindowSizing *m_sizing = nullptr;
    QPointer<QQuickWindow> m_window;
    int m_showing = 0; // the sizer's showing this content was made in
    TimerHandle m_refocus;
    QMetaObject::Connection m_windowActive;
    QMetaObject::Connection m_focusMoved;
    bool m_covered = false;
    double m_tabStripInset = leastTabStripInset;
};

// Makes the content's controller; main.cpp makes one and hands it to the window. Main thread.
class MainViewFactory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by main.cpp")
public:
    explicit MainViewFactory(MainViewController::Services services, QObject *parent = nullptr);
    // A new controller owned by `owner` (the content), so that it goes with it.
    Q_INVOKABLE MainViewController *create(QObject *owner);
    // Ctrl+Q, wherever the focus is.
    Q_INVOKABLE void requestQuit();

private:
    MainViewController::Services m_services;
};
