// Evaluation speed: evaluer over a fixed set of positions from a fixed-seed
// random playout, so that every run measures the same work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "perf_setup.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "eval/material.h"

namespace {

// Everything evaluer reads.
struct Snapshot {
    int board[64];
    int side, rights, king[3];
    bool white_castled, black_castled;
    int piece[2], pawn[2], minors[2], majors[2];
    int ranks[2][10];
};

Snapshot take()
{
    Snapshot s;
    std::memcpy(s.board, g_pions, sizeof s.board);
    s.side = g_side;
    s.rights = castling_rights;
    std::memcpy(s.king, g_king_pos, sizeof s.king);
    s.white_castled = g_blanc_a_roque;
    s.black_castled = g_noir_a_roque;
    std::memcpy(s.piece, score_materiel_piece, sizeof s.piece);
    std::memcpy(s.pawn, score_materiel_pion, sizeof s.pawn);
    s.minors[0] = WhiteMinors;
    s.minors[1] = BlackMinors;
    s.majors[0] = WhiteMajors;
    s.majors[1] = BlackMajors;
    std::memcpy(s.ranks, pawn_rank, sizeof s.ranks);
    return s;
}

void put(const Snapshot &s)
{
    std::memcpy(g_pions, s.board, sizeof s.board);
    g_side = s.side;
    castling_rights = s.rights;
    std::memcpy(g_king_pos, s.king, sizeof s.king);
    g_blanc_a_roque = s.white_castled;
    g_noir_a_roque = s.black_castled;
    std::memcpy(score_materiel_piece, s.piece, sizeof s.piece);
    std::memcpy(score_materiel_pion, s.pawn, sizeof s.pawn);
    WhiteMinors = s.minors[0];
    BlackMinors = s.minors[1];
    WhiteMajors = s.majors[0];
    BlackMajors = s.majors[1];
    std::memcpy(pawn_rank, s.ranks, sizeof s.ranks);
}

// 50 positions: every other position of two random games (fixed seed), one
// from the start position and one from a middlegame, so that openings,
// middlegames and thinned-out endings are all represented.
const std::vector<Snapshot> &positions()
{
    static std::vector<Snapshot> set;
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
            if (half_move % 2 == 0)
                set.push_back(take());
            gen_all_moves();
            std::vector<move> legal;
            for (int i = first_move[ply]; i < first_move[ply + 1]; i++)
                if (domove(gen_dat[i])) {
                    undomove();
                    legal.push_back(gen_dat[i]);
                }
            if (legal.empty())
                break;
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            domove(legal[(seed >> 33) % legal.size()]);
            ply = 0;
        }
    }
    return set;
}

void BM_EvalPositions(benchmark::State &state)
{
    const std::vector<Snapshot> &set = positions();
    long long sum = 0;
    for (auto _ : state) {
        for (const Snapshot &s : set) {
            put(s);
            sum += evaluer();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["positions"] = static_cast<double>(set.size());
    state.counters["evals/s"] = benchmark::Counter(static_cast<double>(set.size()) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EvalPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
