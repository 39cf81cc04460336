#include "search/level.h"

// Lines a level draws its move from: enough for a choice, few enough that
// the search stays deep.
constexpr int LEVEL_LINES = 4;
// Each step of this many Elo points is one ply more; the lowest level
// looks one ply ahead and then at captures.
constexpr int ELO_PER_PLY = 160;
// The margin falls by a centipawn every few Elo points, to none a little
// above the top level: a 2000 player may give away a pawn, never
// a piece.
constexpr int ELO_PER_CENTIPAWN = 5;
constexpr int MARGIN_ZERO_ELO = ELO_MAX + 100;

void limit_strength(search_limits &limits, int elo)
{
    const int depth = 1 + (elo - ELO_MIN) / ELO_PER_PLY;
    if (limits.depth > depth)
        limits.depth = depth;
    if (limits.multipv < LEVEL_LINES)
        limits.multipv = LEVEL_LINES;
    limits.pick_margin = (MARGIN_ZERO_ELO - elo) / ELO_PER_CENTIPAWN;
}
