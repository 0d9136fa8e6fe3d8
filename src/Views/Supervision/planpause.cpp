/*
 * Works out a pause-once: the block a plan's quit leaves, taken from its mode, is added to the
 * plan's next quit found by QuitPlanEngine with any current pause cleared.
 */
#include "planpause.h"

#include "schedulecalendar.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;

bool validMinute(int m)
{
    return m >= 0 && m < kMinutesPerDay;
}

} // namespace

namespace PlanPause {

int blockWindowMinutes(const QuitPlanSnapshot &plan)
{
    if (!validMinute(plan.quitMinute))
        return 0;
    switch (plan.blockMode) {
    case QuitPlanBlockMode::none:
        return 0;
    case QuitPlanBlockMode::minutes:
        return plan.blockMinutes < 0 ? 0 : plan.blockMinutes % kMinutesPerDay;
    case QuitPlanBlockMode::until:
        if (!validMinute(plan.blockUntilMinute))
            return 0;
        // Wraps past midnight: a quit at 1380 and an end at 420 give (420 − 1380 + 1440) % 1440 =
        // 480.
        return (plan.blockUntilMinute - plan.quitMinute + kMinutesPerDay) % kMinutesPerDay;
    }
    return 0;
}

std::optional<Instant> pauseEnd(QuitPlanSnapshot plan, Instant now, const ScheduleCalendar &calendar)
{
    // Cleared on the copy so an existing pause cannot push the next quit beyond the one being
    // paused.
    plan.pausedUntil.reset();
    const auto next = QuitPlanEngine::nextFireDate(now, {plan}, calendar);
    if (!next)
        return std::nullopt;
    const int window = blockWindowMinutes(plan);
    if (window == 0)
        return *next + 60s;
    return *next + std::chrono::minutes(window);
}

} // namespace PlanPause
