#pragma once

#include <QMargins>
#include <QObject>

#include <chrono>
#include <optional>

class QWindow;

// The frame a window manager draws around one of the program's top-level windows (title bar and borders, EWMH's
// frame extents) and whether it shows the window maximised, in the window's own device-independent pixels, each side
// rounded up to a whole pixel: a frame placed by these lies wholly where it is meant to. Where no window manager
// tells (no X11, none running, or a window it has not taken yet) there is no frame to know. Main thread; owned by
// main.cpp (or a test).
class WindowFrames : public QObject
{
    Q_OBJECT
public:
    struct Frame
    {
        QMargins extents;
        bool maximised = false; // maximised in either direction, or full screen: not the window's normal frame
        friend bool operator==(const Frame &, const Frame &) = default;
    };

    using QObject::QObject;

    // What the window manager says of the window now; none while it says nothing.
    [[nodiscard]] virtual std::optional<Frame> frame(QWindow &window) = 0;
    // Before the window's first map: asks the window manager which extents it will give the window (EWMH's
    // _NET_REQUEST_FRAME_EXTENTS) and waits at most `wait` for the answer. None when no answer came in time, and at
    // once when no window manager runs that says it answers.
    [[nodiscard]] virtual std::optional<QMargins> askExtents(QWindow &window, std::chrono::milliseconds wait) = 0;
    // From now on frameChanged comes for the window, whenever the window manager changes its extents or its state.
    virtual void watch(QWindow &window) = 0;

Q_SIGNALS:
    void frameChanged(QWindow *window);
};
