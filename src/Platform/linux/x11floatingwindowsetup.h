#pragma once

#include "floatingwindowsetup.h"

// Floating windows on an X11 desktop: besides the flags, the window is sticky (on every desktop), kept out of the
// task bar and the pager, and kept above. A window manager drops these states when a window is hidden (withdrawn),
// so they are written as properties before every showing, while the window is still unmapped, and asked of the
// manager again once the window is mapped. The screen composites while a compositing manager owns the screen's
// _NET_WM_CM_S<n> selection (EWMH); that is looked up at each asking. Elsewhere (Wayland, offscreen) the base's
// answers. Main thread; owned by main.cpp.
class X11FloatingWindowSetup : public FloatingWindowSetup
{
public:
    void prepare(QWindow &window, bool passClicks) const override;
    [[nodiscard]] bool composited(const QWindow &window) const override;
};
