#pragma once

#include <Qt>

class QWindow;

// How a floating window (the toast, the timer panel) is set up before it is first shown: frameless, above ordinary
// windows, never taking the focus, without a shadow, and letting clicks through when asked. This base does what Qt
// itself can; a desktop's side adds its own (on X11: on every desktop, out of the task bar and the pager, at every
// showing). Main thread; owned by main.cpp (or a test).
class FloatingWindowSetup
{
public:
    virtual ~FloatingWindowSetup() = default;

    virtual void prepare(QWindow &window, bool passClicks) const;

    // Whether the screen the window is on draws a translucent window over what lies below it. A display without a
    // compositing manager shows the clear parts of such a window black; the window is then drawn opaque. Asked at
    // every showing, so that a compositing manager started or ended meanwhile counts from the next one. True here:
    // Wayland and the offscreen platform always composite.
    [[nodiscard]] virtual bool composited(const QWindow &window) const;

    [[nodiscard]] static Qt::WindowFlags flags(bool passClicks);
};
