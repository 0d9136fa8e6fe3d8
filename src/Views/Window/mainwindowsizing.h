#pragma once

#include "mainwindowsizer.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

class WindowFrames;

// The launcher window's sizer over the real window: the window's screen, its geometry and, through `frames`, the frame
// the window manager gives it; without `frames` (no X11) Qt's own frame margins. One per window for the whole run,
// owned by main.cpp (or a test); the content made at each showing reports its layout to sizer(). Main thread.
class MainWindowSizing : public QObject, private SizingWindow
{
    Q_OBJECT
public:
    // What a showing is sized for: the grid preference, and whether the notification banner shows.
    struct Showing
    {
        MainWindowSizer::Preference preference;
        bool banner = false;
    };

    explicit MainWindowSizing(WindowFrames *frames, QObject *parent = nullptr);

    // From now on every showing of `window`, whoever asks for it, is prepared before the map for what `showing`
    // tells at that moment: Qt sends the show event after it made the native window and before it maps it.
    void prepareEveryShowing(QQuickWindow &window, std::function<Showing()> showing);
    // Before `window` is mapped: its size and place for this showing.
    void prepareShowing(QQuickWindow &window, const MainWindowSizer::Preference &p, bool banner);
    // A content shown in `window` that nothing prepared sizes it at its first layout.
    void showingUnprepared(QQuickWindow &window, const MainWindowSizer::Preference &p);
    [[nodiscard]] MainWindowSizer &sizer() { return m_sizer; }
    [[nodiscard]] const MainWindowSizer &sizer() const { return m_sizer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setWindow(QQuickWindow &window);
    std::optional<QRect> availableGeometry() const override;
    QRect geometry() const override;
    QSize minimumSize() const override;
    std::optional<WindowFrames::Frame> frame() const override;
    std::optional<QMargins> askExtents(std::chrono::milliseconds wait) override;
    void apply(QRect content, bool beforeMap) override;

    WindowFrames *m_frames = nullptr;
    QPointer<QQuickWindow> m_window;
    std::function<Showing()> m_showing;
    MainWindowSizer m_sizer{*this};
};
