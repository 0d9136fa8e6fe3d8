/*
 * Keeps the armed timers and clock-set watchers that a timer service fires, and the handles that
 * let their owners cancel them. Timers live in one map by id plus a map per clock ordered by
 * deadline and then id. Clock-set watchers draw ids from the same counter. A TimerHandle holds
 * only a weak pointer and an id, so it outlives its queue harmlessly. Callbacks are destroyed only
 * after their entry is erased, so a callback that owns handles can re-enter remove(). Debounce
 * builds on startAfter by replacing its handle on each trigger.
 */
#include "timerservice.h"

#include <vector>

TimerHandle::TimerHandle(std::weak_ptr<TimerQueue> queue, std::uint64_t id)
    : m_queue(std::move(queue))
    , m_id(id)
{
}

TimerHandle::TimerHandle(TimerHandle &&other) noexcept
    : m_queue(std::move(other.m_queue))
    , m_id(std::exchange(other.m_id, 0))
{
}

TimerHandle &TimerHandle::operator=(TimerHandle &&other) noexcept
{
    if (this != &other) {
        // The timer this handle held is cancelled first; overwriting the fields would otherwise
        // leave it armed with no owner.
        cancel();
        m_queue = std::move(other.m_queue);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

TimerHandle::~TimerHandle()
{
    cancel();
}

void TimerHandle::cancel()
{
    if (m_id == 0)
        return;
    // Clear first: removing the entry destroys its callback, which may own (and so destroy) this very handle.
    const auto id = std::exchange(m_id, 0);
    // A queue that is already gone has nothing left to remove.
    if (auto queue = std::exchange(m_queue, {}).lock())
        queue->remove(id);
}

bool TimerHandle::isActive() const
{
    if (m_id == 0)
        return false;
    auto queue = m_queue.lock();
    return queue && queue->contains(m_id);
}

std::uint64_t TimerQueue::add(Entry entry)
{
    // Ids start at 1, so 0 can mark an empty handle.
    const auto id = m_nextId++;
    const auto kind = entry.kind;
    // Keying on deadline and id makes timers with equal deadlines fire in the order they were
    // armed.
    order(kind).emplace(Key{entry.deadline, id}, id);
    m_entries.emplace(id, std::move(entry));
    if (onAdded)
        onAdded(kind);
    return id;
}

std::uint64_t TimerQueue::addClockSetWatcher(TimerService::ClockSetCallback callback)
{
    const auto id = m_nextId++;
    m_clockSetWatchers.emplace(id, std::move(callback));
    return id;
}

void TimerQueue::notifyClockSet(Instant before)
{
    // Ids are gathered first because a watcher's call may add or drop watchers while the loop
    // runs.
    std::vector<std::uint64_t> ids;
    ids.reserve(m_clockSetWatchers.size());
    for (const auto &watcher : m_clockSetWatchers)
        ids.push_back(watcher.first);
    for (const auto id : ids) {
        const auto it = m_clockSetWatchers.find(id);
        if (it == m_clockSetWatchers.end())
            continue;
        const auto callback = it->second; // a copy: the call may drop the watcher
        callback(before);
    }
}

void TimerQueue::remove(std::uint64_t id)
{
    if (const auto watcher = m_clockSetWatchers.find(id); watcher != m_clockSetWatchers.end()) {
        auto callback = std::move(watcher->second); // destroyed after the erase: it may own handles of its own
        m_clockSetWatchers.erase(watcher);
        return;
    }
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    order(it->second.kind).erase(Key{it->second.deadline, id});
    // Move the callback out before erasing: destroying it may re-enter remove() for other timers.
    auto callback = std::move(it->second.callback);
    m_entries.erase(it);
}

bool TimerQueue::contains(std::uint64_t id) const
{
    return m_entries.contains(id) || m_clockSetWatchers.contains(id);
}

std::optional<std::int64_t> TimerQueue::earliest(Kind kind) const
{
    const auto &o = order(kind);
    if (o.empty())
        return std::nullopt;
    return o.begin()->first.deadline;
}

std::optional<TimerQueue::Next> TimerQueue::earliestOf(Kind kind) const
{
    const auto &o = order(kind);
    if (o.empty())
        return std::nullopt;
    return Next{o.begin()->second, kind, o.begin()->first.deadline};
}

std::optional<TimerService::Callback> TimerQueue::takeDue(Kind kind, std::int64_t now, std::uint64_t armedBefore)
{
    auto &o = order(kind);
    auto due = o.begin();
    // Due entries armed at or after armedBefore are stepped over. For example, with armedBefore 5
    // and due ids 3 and 6, id 3 is taken.
    while (due != o.end() && due->first.deadline <= now && due->second >= armedBefore)
        ++due;
    if (due == o.end() || due->first.deadline > now)
        return std::nullopt;
    const auto id = due->second;
    o.erase(due);
    auto it = m_entries.find(id);
    auto &entry = it->second;
    if (entry.interval > 0) {
        auto next = entry.deadline + entry.interval;
        // A repeating timer does not replay missed ticks. With deadline 100, interval 30 and now
        // 200, the next deadline is 230, not 130.
        if (next <= now)
            next = now + entry.interval;
        entry.deadline = next;
        o.emplace(Key{next, id}, id);
        return entry.callback;
    }
    auto callback = std::move(entry.callback);
    m_entries.erase(it);
    return callback;
}

Debounce::Debounce(TimerService &timers, Duration quiet, std::function<void()> action)
    : m_timers(timers)
    , m_quiet(quiet)
    , m_action(std::move(action))
{
}

void Debounce::trigger()
{
    // Assigning the new handle cancels the pending timer, which restarts the quiet wait.
    m_timer = m_timers.startAfter(m_quiet, [this] {
        // The one-shot has already left the queue, so clearing the handle only marks the debounce
        // idle, and the action may trigger again.
        m_timer = {};
        m_action();
    });
}

void Debounce::cancel()
{
    m_timer.cancel();
}
