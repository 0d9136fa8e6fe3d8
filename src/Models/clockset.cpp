/*
 * Caps an end already passed at the new time, else shifts grants on set backs and blocks on set
 * forwards.
 */
#include "clockset.h"

#include <algorithm>

Instant ClockSet::movedEnd(Instant end, EndKind kind, Instant before, Instant after)
{
    if (end <= before)
        return std::min(end, after);
    const bool setBack = after < before;
    const bool moves = kind == EndKind::grant ? setBack : !setBack;
    return moves ? end + (after - before) : end;
}
