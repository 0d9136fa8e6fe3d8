#pragma once

#include "windowframes.h"

#include <QHash>
#include <QPointer>
#include <QWindow>

// Window frames for tests: a frame per window set by the test, an answer to the asking before the map (or none, as
// a window manager that does not answer), and the changes sent on request.
class FakeWindowFrames : public WindowFrames
{
    Q_OBJECT
public:
    using WindowFrames::WindowFrames;

    std::optional<Frame> frame(QWindow &window) override { return m_frames.value(&window); }
    std::optional<QMargins> askExtents(QWindow &, std::chrono::milliseconds wait) override
    {
        ++m_asked;
        m_lastWait = wait;
        return m_answer;
    }
    void watch(QWindow &window) override { m_watched.append(&window); }

    // The window manager gives the window this frame (or takes it back: none), and says so when it is watched.
    void setFrame(QWindow &window, std::optional<Frame> frame)
    {
        if (frame)
            m_frames.insert(&window, *frame);
        else
            m_frames.remove(&window);
        if (m_watched.contains(&window))
            Q_EMIT frameChanged(&window);
    }
    // What the asking before the map answers.
    void setAnswer(std::optional<QMargins> answer) { m_answer = answer; }
    [[nodiscard]] int askedCount() const { return m_asked; }
    [[nodiscard]] std::chrono::milliseconds lastWait() const { return m_lastWait; }

private:
    QHash<QWindow *, Frame> m_frames;
    QList<QPointer<QWindow>> m_watched;
    std::optional<QMargins> m_answer;
    int m_asked = 0;
    std::chrono::milliseconds m_lastWait{0};
};
