#pragma once

#include "instant.h"
#include "linux/procfs.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <optional>
#include <thread>

// The process table's counters (ProcFs::TableMarks of <root>/loadavg) looked at on a thread of its own, which does
// nothing else: an idle table wakes neither the main thread nor its event loop. When they moved since the last look
// (with `Counters::lastPid`, when a pid was handed out: the thread count also moves at every end of a thread, which
// an owner that learns of ends otherwise need not hear of), moved() comes on the owner's thread; looks made before it
// was handled send nothing more, so a busy table costs one notice at a time. Counters that cannot be read count as
// moved each look. Looks come at the pace's short interval while the table moves, and at its long one once it has
// stood still for a while: each wake costs about as much as a look, and a still table is what an idle machine has.
// A table that moved at `busyAfter` looks in a row is busy: busy() comes, and the owner may pause() the watch and look
// itself while the table stays busy (a busy table wakes the owner at each look anyway, and one wake costs less than
// two), then resume() it. Made and destroyed on the owner's thread, which also calls start(), pause() and resume();
// the destructor stops the thread and waits for it.
class ProcessTableWatch : public QObject
{
    Q_OBJECT
public:
    struct Pace
    {
        Duration interval;   // between looks while the counters move
        Duration still;      // between looks once they have not moved for `stillAfter`
        Duration stillAfter;
    };
    static constexpr int busyAfter = 3;
    // The wait before the next look, `sinceMoved` after the counters last moved (or the watch started).
    [[nodiscard]] static Duration nextLook(const Pace &pace, Duration sinceMoved);

    enum class Counters { both, lastPid };
    ProcessTableWatch(QString procRoot, Pace pace, Counters counters = Counters::both, QObject *parent = nullptr);
    // Every look `interval` after the last.
    ProcessTableWatch(QString procRoot, Duration interval, QObject *parent = nullptr);
    ~ProcessTableWatch() override;

    // Once; its first look, made before it returns, sets the counters that later ones are compared with. False when
    // no thread could be made for it (no notice comes then).
    bool start();
    // No looks from the next one on, until resume(). A notice already on its way may still come.
    void pause();
    // Looks again, at the long interval (the owner has seen the table stand still), comparing with `lastSeen`, the
    // counters as the owner last saw them: whatever moved since is noticed at the first look.
    void resume(std::optional<ProcFs::TableMarks> lastSeen);
    [[nodiscard]] bool isPaused() const { return m_paused; }

Q_SIGNALS:
    void moved();
    void busy();

private:
    QString m_root;
    Pace m_pace;
    Counters m_counters = Counters::both;
    ProcFs::TableMarksReader m_reader; // start()'s, then the thread's alone
    std::thread m_thread;
    int m_wake = -1; // an eventfd: readable once the thread is to end, or to look again after a pause
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_paused = false;
    // The counters resume() hands over, written before m_paused is cleared and read by the thread after.
    std::atomic<bool> m_resumeValid = false;
    std::atomic<qint64> m_resumeThreads = 0;
    std::atomic<qint64> m_resumeLastPid = 0;
    std::atomic<bool> m_noticePending = false;
    std::atomic<bool> m_busyPending = false;

    void run(std::optional<ProcFs::TableMarks> last);
    [[nodiscard]] bool hasMoved(const std::optional<ProcFs::TableMarks> &marks,
                                const std::optional<ProcFs::TableMarks> &last) const;
    void notice();
    void noticeBusy();
};
