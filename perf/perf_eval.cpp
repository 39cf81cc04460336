// Evaluation speed: evaluate over a fixed set of positions from a fixed-seed
// random playout, so that every run measures the same work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "board/board.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/tuned.h"
#include "perf_setup.h"

namespace {

// Everything the evaluations read.
struct Snapshot {
    int board[64];
    int side, rights, king[2];
    bool white_castled, black_castled;
    material_counters counters;
    int ranks[2][10];
    uint64_t sets[13];  // piece_squares: both evaluations walk them
};

// Has to stay in step with put: a field copied in only one of the two would reach the evaluation
// with a wrong or stale value.
Snapshot take()
{
    Snapshot s;
    std::memcpy(s.board, pos.board, sizeof s.board);
    s.side = pos.side_to_move;
    s.rights = pos.castling_rights;
    std::memcpy(s.king, pos.king_square, sizeof s.king);
    s.white_castled = pos.white_has_castled;
    s.black_castled = pos.black_has_castled;
    s.counters = pos.material;
    std::memcpy(s.ranks, pos.pawn_rank, sizeof s.ranks);
    std::memcpy(s.sets, pos.piece_squares, sizeof s.sets);
    return s;
}

// Restores only the fields of Snapshot. The position key, ep_square, ply and both stacks keep
// their old contents, so the result suits evaluation but not make_move or position_ok.
void put(const Snapshot &s)
{
    std::memcpy(pos.board, s.board, sizeof s.board);
    pos.side_to_move = s.side;
    pos.castling_rights = s.rights;
    std::memcpy(pos.king_square, s.king, sizeof s.king);
    pos.white_has_castled = s.white_castled;
    pos.black_has_castled = s.black_castled;
    pos.material = s.counters;
    std::memcpy(pos.pawn_rank, s.ranks, sizeof s.ranks);
    std::memcpy(pos.piece_squares, s.sets, sizeof s.sets);
}

// 50 positions: every other position of two random games (fixed seed), one
// from the start position and one from a middlegame, so that openings,
// middlegames and thinned-out endings are all represented.
const std::vector<Snapshot> &positions()
{
    static std::vector<Snapshot> set;
    // Built on the first call and then shared, so both benchmarks evaluate the same positions.
    if (!set.empty())
        return set;
    uint64_t seed = 12345;
    const char *const starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    };
    for (const char *start : starts) {
        perf_setboard(start);
        for (int half_move = 0; half_move < 50; half_move++) {
            // Half-moves 0, 2 .. 48 give 25 snapshots a game; a game that runs out of legal moves
            // early adds fewer.
            if (half_move % 2 == 0)
                set.push_back(take());
            gen_all_moves();
            std::vector<move> legal;
            for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++)
                if (make_move(pos.move_stack[i])) {
                    unmake_move();
                    legal.push_back(pos.move_stack[i]);
                }
            if (legal.empty())
                break;
            // A linear congruential step modulo 2^64 by unsigned wrap-around; the second game
            // carries on from the first one's seed.
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            // The shift drops the low bits, the least random ones of such a generator. With 20
            // legal moves, a shifted value of 45 picks index 5.
            make_move(legal[(seed >> 33) % legal.size()]);
            // Makes the position just reached the new root, so the next moves are generated at the
            // bottom of move_stack again, not above the old ones.
            pos.ply = 0;
        }
    }
    return set;
}

void eval_positions(benchmark::State &state)
{
    const std::vector<Snapshot> &set = positions();
    long long sum = 0;
    // One iteration is a pass over the whole set, the copying by put included; the set was built
    // before timing starts.
    for (auto _ : state) {
        for (const Snapshot &s : set) {
            put(s);
            sum += evaluate();
        }
        // Keeps the compiler from dropping the evaluations as dead work.
        benchmark::DoNotOptimize(sum);
    }
    state.counters["positions"] = static_cast<double>(set.size());
    state.counters["evals/s"] = benchmark::Counter(static_cast<double>(set.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(eval_positions)->Unit(benchmark::kMicrosecond);

void tuned_eval_positions(benchmark::State &state)
{
    const std::vector<Snapshot> &set = positions();
    long long sum = 0;
    // Pays the same put cost as eval_positions, so the two timings differ by the evaluation
    // function.
    for (auto _ : state) {
        for (const Snapshot &s : set) {
            put(s);
            sum += evaluate_tuned();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["positions"] = static_cast<double>(set.size());
    state.counters["evals/s"] = benchmark::Counter(static_cast<double>(set.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(tuned_eval_positions)->Unit(benchmark::kMicrosecond);

}  // namespace
