#include "search/level.h"

#include <algorithm>
#include <random>

#include "search/timecontrol.h"

// Lines a level chooses among: enough that a blurred or careless choice
// can be a poor one, and more below BLUNDER_FREE_ELO, one every
// ELO_PER_LINE points, so that a careless move there may leave a piece
// hanging; the lower levels search shallow, so their lines cost little.
constexpr int LEVEL_LINES = 6;
constexpr int ELO_PER_LINE = 150;
// One ply more every this many Elo points, from one ply (and captures)
// at the lowest level.
constexpr int ELO_PER_PLY = 150;
// The blur falls by a centipawn every few points, to none at the top.
constexpr int ELO_PER_BLUR_CP = 8;
// Blunders grow with the square of the distance below this level, to
// BLUNDER_PERCENT_MIN_ELO at the lowest: a 2000 player does not drop pieces.
constexpr int BLUNDER_FREE_ELO = 2000;
constexpr int BLUNDER_PERCENT_MIN_ELO = 40;
// From this level a mate in two is always seen; a mate in one at every level.
constexpr int MATE_IN_TWO_ELO = 1600;
// The share of the planned time a level spends, in percent, drawn anew
// for each move so that it does not move like a clock.
constexpr int THINK_PERCENT_LOW = 30;
constexpr int THINK_PERCENT_HIGH = 70;

static std::mt19937 think_random(std::random_device{}());

void limit_strength(search_limits &limits, int elo)
{
    limits.modern = true;
    // The planned time: the soft limit where the clock gives one, else
    // the whole budget of a fixed time a move; searches with no deadline
    // (fixed depth or nodes, pondering) wait for nothing.
    const long long planned = limits.soft_ms > 0 ? limits.soft_ms : limits.budget_ms;
    if (planned < PONDER_BUDGET_MS) {
        std::uniform_int_distribution<int> share(THINK_PERCENT_LOW, THINK_PERCENT_HIGH);
        limits.think_ms = planned * share(think_random) / 100;
    }
    if (elo >= ELO_MAX)
        return;
    const int depth = 1 + (elo - ELO_MIN) / ELO_PER_PLY;
    if (limits.depth > depth)
        limits.depth = depth;
    const int lines = LEVEL_LINES + std::max(0, BLUNDER_FREE_ELO - elo) / ELO_PER_LINE;
    if (limits.multipv < lines)
        limits.multipv = lines;
    limits.blur_cp = (ELO_MAX - elo) / ELO_PER_BLUR_CP;
    if (elo < BLUNDER_FREE_ELO) {
        const int below = BLUNDER_FREE_ELO - elo;
        const int span = BLUNDER_FREE_ELO - ELO_MIN;
        limits.blunder_percent = BLUNDER_PERCENT_MIN_ELO * below * below / (span * span);
    }
    limits.sure_mate = elo >= MATE_IN_TWO_ELO ? 2 : 1;
}
