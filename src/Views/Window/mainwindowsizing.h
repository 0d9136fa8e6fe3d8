#pragma once

#include "mainwindowsizer.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class WindowFrames;

// The launcher window's sizer over the real window: the window's screen, its geometry and, through `frames`, the frame
// the window manager gives it; without `frames` (no X11) Qt's own frame margins. One per window for the whole run,
// owned by main.cpp (or a test); the content made at each showing reports its layout to sizer(). Main thread.
class MainWindowSizing : public QObject, private SizingWindow
{
    Q_OBJECT
public:
    explicit MainWindowSizing(WindowFrames *frames, QObject *parent = nullptr);

    // Before `window` is mapped: its size and place for this showing.
    void prepareShowing(QQuickWindow &window, const MainWindowSizer::Preference &p, bool banner);
    // A content shown in `window` that nothing prepared sizes it at its first layout.
    void showingUnprepared(QQuickWindow &window, const MainWindowSizer::Preference &p);
    [[nodiscard]] MainWindowSizer &sizer() { return m_sizer; }
    [[nodiscard]] const MainWindowSizer &sizer() const { return m_sizer; }

private:
    void setWindow(QQuickWindow &window);
    std::optional<QRect> availableGeometry() const override;
    QRect geometry() const override;
    std::optional<WindowFrames::Frame> frame() const override;
    std::optional<QMargins> askExtents(std::chrono::milliseconds wait) override;
    void apply(QRect content, bool beforeMap) override;

    WindowFrames *m_frames = nullptr;
    QPointer<QQuickWindow> m_window;
    MainWindowSizer m_sizer{*this};
};
