#pragma once

#include <functional>

// What a writer of supervision data calls once it has saved: writers of rules re-arm the launch guards (the
// embedded-app guard refreshes, then the external-launch guard quits running blocked apps and schedules its next
// sweep), writers of plans reschedule the quit timers. The supervision panel's hooks forward to its re-arm of the
// state object's services; tests hand in hooks that record.
struct SupervisionWriteHooks
{
    std::function<void()> rearmGuards;
    std::function<void()> reschedulePlans;
};
