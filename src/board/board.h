// The position as the whole engine sees it: squares 0 (a8) .. 63 (h1),
// signed piece codes (positive White, negative Black), the move and
// history stacks and the game-state globals.
#pragma once

#include <cstdint>

constexpr int MAX_PLY = 64;            // per-ply tables: first_move, killers, pv rows
constexpr int GEN_STACK_SIZE = 2240;   // generated moves along one search path
constexpr int HIST_STACK_SIZE = 400;   // moves of the game plus the search path

constexpr int WHITE = 1;
constexpr int BLACK = -1;

constexpr int KING = 1;
constexpr int QUEEN = 2;
constexpr int BISHOP = 3;
constexpr int KNIGHT = 4;
constexpr int ROOK = 5;
constexpr int PAWN = 6;

// Named squares used by the rules.
constexpr int SQ_A8 = 0, SQ_C8 = 2, SQ_D8 = 3, SQ_E8 = 4, SQ_F8 = 5, SQ_G8 = 6, SQ_H8 = 7;
constexpr int SQ_A1 = 56, SQ_B1 = 57, SQ_C1 = 58, SQ_D1 = 59, SQ_E1 = 60, SQ_F1 = 61,
              SQ_G1 = 62, SQ_H1 = 63;

// One move. There are no flag bits: castling is a king move of two files
// with promote 0, en passant a pawn move onto g_enpassant. Remembered moves
// (hash move, killers, principal variation) are matched on from and to only.
// An all-zero move means "no move" for best_coup and ponder_coup; in the
// transposition table and hashmv, from == -1 means no move.
struct move {
    int from;
    int to;
    int promote;  // signed code of the new piece for a promotion, else 0
    int score;    // ordering score written by the generator
};

inline bool same_move(const move &a, const move &b) { return a.from == b.from && a.to == b.to; }

// What undomove needs to take the move back.
struct hist_rec {
    move m;
    uint64_t hash;       // g_hash before the move
    int capture;         // code on the destination before the move (0 for en passant)
    int castle;          // castling_rights before the move
    int ep;              // g_enpassant before the move
    int fifty;           // fifty before the move
    bool blanc_a_roque;  // castled flags before the move
    bool noir_a_roque;
};

extern int g_pions[64];
extern int g_side;
extern int castling_rights;
extern int g_enpassant;
extern int fifty;
extern int g_king_pos[3];
extern bool g_blanc_a_roque;
extern bool g_noir_a_roque;
extern bool g_end_game;
extern uint64_t g_hash;
extern int ply;
extern int hply;

extern move gen_dat[GEN_STACK_SIZE];
extern int first_move[MAX_PLY];
extern hist_rec hist_dat[HIST_STACK_SIZE];

extern const int init_piece[64];

void init_echiquier();

// Debug-build consistency checks. board_ok: king squares agree with the
// board, the material counters, pawn_rank and the piece square sets equal a
// recount. position_ok: board_ok, and g_hash equals set_hash.
bool board_ok();
bool position_ok();
