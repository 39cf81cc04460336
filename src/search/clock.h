// The one millisecond clock of the program.
#pragma once

#include <cstdint>

// Milliseconds of the time of day, wrapping in 32 bits; for durations and
// deadlines only (unsigned differences).
uint32_t now_ms();
