// The position's bookkeeping beside the board: the square sets of every
// piece code, the material counters and the rearmost-pawn rows. make_move
// and unmake_move keep them in step with the board, so that neither the
// evaluation nor the search recounts; a set-up recounts them all.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/hash.h"

extern const int piece_value[7];

// The counters of what each side has on the board, every array indexed by
// side_index. The debug check compares them with count_material as a whole.
struct material_counters {
    int pieces[2];  // value of the queens, rooks, bishops and knights
    int pawns[2];   // value of the pawns, piece_value[PAWN] each
    int minors[2];  // bishops plus knights
    int majors[2];  // 2 per queen plus 1 per rook
};
extern material_counters material;
extern int pawn_rank[2][10];
// The squares of every piece code, indexed by code + 6 (index 6: the empty squares).
extern uint64_t piece_squares[13];

inline uint64_t &squares_of_code(int code) { return piece_squares[code + 6]; }

// Puts code on sq: the board and the square sets change together. Every
// board write of make_move and unmake_move goes through here or put_piece.
inline void place_piece(int sq, int code)
{
    const uint64_t bit = uint64_t{1} << sq;
    squares_of_code(board[sq]) &= ~bit;
    squares_of_code(code) |= bit;
    board[sq] = code;
}

// place_piece that keys the change into position_key as well. unmake_move
// places without keying: it takes the key back from its undo record.
inline void put_piece(int sq, int code)
{
    position_key ^= zobrist.square[board[sq] + 6][sq] ^ zobrist.square[code + 6][sq];
    place_piece(sq, code);
}

// Recounts from the board: one side's counters, all of them, the square sets.
int count_piece_material(int side);
int count_pawn_material(int side);
int count_minors(int side);
int count_majors(int side);
material_counters count_material();
void count_piece_squares(uint64_t sets[13]);

// The rearmost-pawn rows of one file (the file of sq) into rows, read off
// the pawn sets, one rule for every caller: the rearmost white pawn is the
// highest square of the file, the rearmost black pawn the lowest; a file
// without one reads 0 for White, 7 for Black. Inline: make_move calls it
// (through update_pawn_rank_file) for every pawn move.
inline void count_pawn_file(int rows[2][10], int sq)
{
    constexpr uint64_t FILE_A = 0x0101010101010101ULL;
    const int f = sq & 7;
    const uint64_t file = FILE_A << f;
    const uint64_t white = squares_of_code(PAWN) & file;
    const uint64_t black = squares_of_code(-PAWN) & file;
    rows[side_index(WHITE)][f + 1] = white != 0 ? (63 - __builtin_clzll(white)) >> 3 : 0;
    rows[side_index(BLACK)][f + 1] = black != 0 ? __builtin_ctzll(black) >> 3 : 7;
}
inline void update_pawn_rank_file(int sq) { count_pawn_file(pawn_rank, sq); }
// All files of rows, sentinel columns included, from the pawn sets.
void count_pawn_rank(int rows[2][10]);
void update_pawn_rank();
// Recounts every counter, the square sets and then the pawn rows from the board.
void update_material();

// Neither side can mate: no pawns, and at most a bishop's worth of pieces
// against a bare king.
bool insufficient_material(int white_pieces, int black_pieces, int white_pawns, int black_pawns);
