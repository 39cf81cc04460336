#include "search/level.h"

#include <algorithm>
#include <cassert>
#include <random>

#include "search/timecontrol.h"

// A level is a rank of effort and care, from 0 (a beginner) to RANK_FULL
// (the modern search at full strength), and every knob follows the rank.
// The Elo of a rank is not a formula's: it was measured by matches, and
// levels between two measured ranks lie between them on a straight line.
constexpr int RANK_FULL = 1600;
struct measured_rank {
    int elo;
    int rank;
};
constexpr measured_rank MEASURED[] = {
    {ELO_MIN, 450}, {1100, 600}, {1400, 817}, {1700, 1195}, {2000, 1560}, {ELO_MAX, RANK_FULL},
};

// One ply more every RANKS_PER_PLY ranks, from one ply (and captures) at
// rank 0, and faster above CAREFUL_RANK, where depth is the knob that
// still tells the levels apart.
constexpr int RANKS_PER_PLY = 150;
constexpr int RANKS_PER_PLY_ABOVE = 120;
// Lines a level chooses among: enough that a blurred or careless choice
// can be a poor one, more below CAREFUL_RANK (one every RANKS_PER_LINE,
// so that a careless move there may leave a piece hanging), and fewer
// above it, down to LINES_AT_TOP, so that the levels near the top do not
// spend their time on lines that their small blur seldom plays.
constexpr int LINES_AT_CAREFUL = 6;
constexpr int LINES_AT_TOP = 2;
constexpr int RANKS_PER_LINE_BELOW = 150;
constexpr int RANKS_PER_LINE_ABOVE = 100;
constexpr int CAREFUL_RANK = 1200;
// The blur falls by a centipawn every few ranks, to none at the top.
constexpr int RANKS_PER_BLUR_CP = 8;
// Blunders grow with the square of the distance below CAREFUL_RANK, to
// BLUNDER_PERCENT_AT_0 at rank 0: a careful player does not drop pieces.
constexpr int BLUNDER_PERCENT_AT_0 = 40;
// From this level a mate in two is always seen; a mate in one at every level.
constexpr int MATE_IN_TWO_ELO = 1600;
// The share of the planned time a level spends, in percent, drawn anew
// for each move so that it does not move like a clock.
constexpr int THINK_PERCENT_LOW = 30;
constexpr int THINK_PERCENT_HIGH = 70;

static std::mt19937 think_random(std::random_device{}());

// The rank of elo, between the two measured ranks around it.
static int rank_of(int elo)
{
    const int n = static_cast<int>(sizeof MEASURED / sizeof MEASURED[0]);
    assert(MEASURED[0].elo == ELO_MIN && MEASURED[n - 1].elo == ELO_MAX);
    int i = 1;
    while (i < n - 1 && MEASURED[i].elo < elo)
        i++;
    const measured_rank &a = MEASURED[i - 1], &b = MEASURED[i];
    return a.rank + (b.rank - a.rank) * (elo - a.elo) / (b.elo - a.elo);
}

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
    const int rank = rank_of(std::max(ELO_MIN, std::min(ELO_MAX, elo)));
    if (rank >= RANK_FULL)
        return;
    const int depth = rank < CAREFUL_RANK ? 1 + rank / RANKS_PER_PLY
                                          : 1 + CAREFUL_RANK / RANKS_PER_PLY + (rank - CAREFUL_RANK) / RANKS_PER_PLY_ABOVE;
    if (limits.depth > depth)
        limits.depth = depth;
    const int lines = rank < CAREFUL_RANK ? LINES_AT_CAREFUL + (CAREFUL_RANK - rank) / RANKS_PER_LINE_BELOW
                                          : LINES_AT_TOP + (RANK_FULL - rank) / RANKS_PER_LINE_ABOVE;
    if (limits.multipv < lines)
        limits.multipv = lines;
    limits.blur_cp = (RANK_FULL - rank) / RANKS_PER_BLUR_CP;
    if (rank < CAREFUL_RANK) {
        const int below = CAREFUL_RANK - rank;
        limits.blunder_percent = BLUNDER_PERCENT_AT_0 * below * below / (CAREFUL_RANK * CAREFUL_RANK);
    }
    limits.sure_mate = elo >= MATE_IN_TWO_ELO ? 2 : 1;
}
