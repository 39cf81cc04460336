// The position's bookkeeping beside the board: the square sets of every
// piece code, the material counters and the rearmost-pawn rows. make_move
// and unmake_move keep them in step with the board, so that neither the
// evaluation nor the search recounts; a set-up recounts them all.
#pragma once

#include <cassert>
#include <cstdint>

#include "board/board.h"
#include "board/hash.h"

// Piece values by absolute code: empty, king, queen, bishop, knight, rook, pawn.
// The king's value only orders captures made by a king.
inline constexpr int piece_value[7] = {0, 1000, 900, 310, 300, 500, 100};

inline uint64_t &squares_of_code(int code) { return pos.piece_squares[code + 6]; }

// What one piece adds to its side's counters, by absolute code (a king
// counts for nothing), so that a board write changes them without a test.
struct material_share {
    int piece;
    int pawn;
    int minor;
    int major;
};
inline constexpr material_share material_shares[7] = {
    {0, 0, 0, 0},                     // empty
    {0, 0, 0, 0},                     // king
    {piece_value[QUEEN], 0, 0, 2},
    {piece_value[BISHOP], 0, 1, 0},
    {piece_value[KNIGHT], 0, 1, 0},
    {piece_value[ROOK], 0, 0, 1},
    {0, piece_value[PAWN], 0, 0},
};

// The counters of code's side as a piece of code enters (sign +1) or leaves
// (sign -1) the board.
inline void count_piece(int code, int sign)
{
    const material_share &share = material_shares[code < 0 ? -code : code];
    const int s = side_index(code);
    pos.material.pieces[s] += sign * share.piece;
    pos.material.pawns[s] += sign * share.pawn;
    pos.material.minors[s] += sign * share.minor;
    pos.material.majors[s] += sign * share.major;
}

// The board writes: every square make_move and unmake_move change goes
// through add_piece, remove_piece, move_piece or move_castling_pieces,
// which change the board, the square sets, the material counters and,
// when keyed, position_key together. make_move keys its writes.
// unmake_move does not: its undo record holds the key from before the
// move, and one load of it costs less than a table lookup per write. The
// choice is a template argument, so that neither pays a test for it.

// Puts code on the empty square sq.
template <bool keyed>
inline void add_piece(int sq, int code)
{
    assert(pos.board[sq] == 0 && code != 0);
    const uint64_t bit = uint64_t{1} << sq;
    squares_of_code(0) ^= bit;
    squares_of_code(code) ^= bit;
    pos.board[sq] = code;
    count_piece(code, +1);
    if constexpr (keyed)
        pos.position_key ^= zobrist.square[code + 6][sq];
}

// Takes the piece off sq.
template <bool keyed>
inline void remove_piece(int sq)
{
    const int code = pos.board[sq];
    assert(code != 0);
    const uint64_t bit = uint64_t{1} << sq;
    squares_of_code(code) ^= bit;
    squares_of_code(0) ^= bit;
    pos.board[sq] = 0;
    count_piece(code, -1);
    if constexpr (keyed)
        pos.position_key ^= zobrist.square[code + 6][sq];
}

// Moves the piece on from to the empty square to; the counters stay.
template <bool keyed>
inline void move_piece(int from, int to)
{
    const int code = pos.board[from];
    assert(code != 0 && pos.board[to] == 0);
    const uint64_t both = uint64_t{1} << from | uint64_t{1} << to;
    squares_of_code(code) ^= both;
    squares_of_code(0) ^= both;
    pos.board[to] = code;
    pos.board[from] = 0;
    if constexpr (keyed)
        pos.position_key ^= zobrist.square[code + 6][from] ^ zobrist.square[code + 6][to];
}

// Moves a king and a rook of one side at once, from king_from and
// rook_from to king_to and rook_to: either may go onto the other's square
// or stay where it is. The counters stay.
template <bool keyed>
inline void move_castling_pieces(int king_from, int king_to, int rook_from, int rook_to)
{
    const int king = pos.board[king_from], rook = pos.board[rook_from];
    assert((king == KING || king == -KING) && rook == ROOK * king);
    const uint64_t king_path = uint64_t{1} << king_from ^ uint64_t{1} << king_to;
    const uint64_t rook_path = uint64_t{1} << rook_from ^ uint64_t{1} << rook_to;
    squares_of_code(king) ^= king_path;
    squares_of_code(rook) ^= rook_path;
    // The two squares taken before, then the two after: the difference changes.
    squares_of_code(0) ^= (uint64_t{1} << king_from | uint64_t{1} << rook_from) ^
                          (uint64_t{1} << king_to | uint64_t{1} << rook_to);
    pos.board[king_from] = 0;
    pos.board[rook_from] = 0;
    pos.board[king_to] = king;
    pos.board[rook_to] = rook;
    if constexpr (keyed)
        pos.position_key ^= zobrist.square[king + 6][king_from] ^ zobrist.square[king + 6][king_to] ^
                        zobrist.square[rook + 6][rook_from] ^ zobrist.square[rook + 6][rook_to];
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
inline void update_pawn_rank_file(int sq) { count_pawn_file(pos.pawn_rank, sq); }
// All files of rows, sentinel columns included, from the pawn sets.
void count_pawn_rank(int rows[2][10]);
void update_pawn_rank();
// Recounts every counter, the square sets and then the pawn rows from the board.
void update_material();

// Neither side can mate: no pawns, and at most a bishop's worth of pieces
// against a bare king.
bool insufficient_material(int white_pieces, int black_pieces, int white_pawns, int black_pawns);
