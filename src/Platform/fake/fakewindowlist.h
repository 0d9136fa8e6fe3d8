/*
 * Holds the windows a test sets or appends, and returns a copy of them, in order, from each
 * allWindows() call.
 */
#pragma once

#include "windowlist.h"

// A window list the test fills.
class FakeWindowList : public WindowList
{
public:
    void setWindows(QList<WindowInfo> windows) { m_windows = std::move(windows); }
    void addWindow(const WindowInfo &w) { m_windows.append(w); }
    [[nodiscard]] QList<WindowInfo> allWindows() const override { return m_windows; }

private:
    QList<WindowInfo> m_windows;
};
