#pragma once

#include "instant.h"

// What a set of the wall clock does to an end that the program keeps as an instant. The instants a grant (a
// temporary override, a focus session) and a block (an ad-hoc block, a paused loan) end at were reckoned from the
// time the clock showed: a set back would make a grant last longer than it was granted, a set forward would make a
// block end before it was served. So a set back moves a running grant's end back by the set's size, and a set
// forward moves a running block's end forward by it; the other way round nothing moves, since the set only shortens
// the grant or lengthens the block. An end at or before the time shown before the set was over then, and stays over:
// it is kept when it lies at or before the new time, else it becomes the new time, never an end that a set back would
// bring to life again. Pure; any thread.
namespace ClockSet {

enum class EndKind { grant, block };

// The end `end` of a grant or a block after the clock, showing `before`, was set to `after`.
[[nodiscard]] Instant movedEnd(Instant end, EndKind kind, Instant before, Instant after);

} // namespace ClockSet
