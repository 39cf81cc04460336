#include "board/board.h"

#include <cassert>
#include <cstring>

#include "board/hash.h"
#include "board/material.h"

__thread int board[64];           // piece code of each square
__thread int side_to_move;                // side to move: 1 White, -1 Black
__thread int castling_rights;       // bits WHITE_KINGSIDE .. BLACK_QUEENSIDE of board.h
__thread int ep_square;           // square passed over by the last double step, else -1
__thread int fifty;                 // half-moves since the last capture or pawn move
__thread int king_square[2];         // king squares by side_index
__thread bool white_has_castled;      // White has castled (or, after a setup, has no right left)
__thread bool black_has_castled;       // Black has castled (or, after a setup, has no right left)
__thread bool game_over;           // a result has been announced; "go" does not think
__thread uint64_t position_key;           // Zobrist key of the position (full_key()), kept by make_move and unmake_move
__thread int ply;                   // depth of the current search path, 0 at the root
__thread int hply;                  // used entries of undo_stack

// The moves generated at ply p are move_stack[first_move[p] .. first_move[p + 1] - 1].
__thread move move_stack[MOVE_STACK_SIZE];
__thread int first_move[MAX_PLY];

// Entry hply - 1 describes the last move made: the game, then the search path.
__thread undo_record undo_stack[UNDO_STACK_SIZE];

// The start position, 8 per rank from rank 8 down.
const int start_position[64] = {
    -5, -4, -3, -2, -1, -3, -4, -5,
    -6, -6, -6, -6, -6, -6, -6, -6,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     6,  6,  6,  6,  6,  6,  6,  6,
     5,  4,  3,  2,  1,  3,  4,  5,
};

void set_start_position()
{
    side_to_move = WHITE;
    game_over = false;
    ply = 0;
    hply = 0;
    fifty = 0;
    first_move[0] = 0;
    castling_rights = ALL_CASTLING;
    white_has_castled = false;
    black_has_castled = false;
    ep_square = -1;
    std::memcpy(board, start_position, sizeof(board));
    king_square[side_index(WHITE)] = SQ_E1;
    king_square[side_index(BLACK)] = SQ_E8;
    update_material();
    position_key = full_key();
}

void copy_position(position_copy &c)
{
    std::memcpy(c.board, board, sizeof(board));
    c.side_to_move = side_to_move;
    c.castling_rights = castling_rights;
    c.ep_square = ep_square;
    c.fifty = fifty;
    c.white_has_castled = white_has_castled;
    c.black_has_castled = black_has_castled;
    c.hply = hply;
    std::memcpy(c.undo_stack, undo_stack, sizeof(undo_record) * static_cast<size_t>(hply));
}

void load_position(const position_copy &c)
{
    std::memcpy(board, c.board, sizeof(board));
    side_to_move = c.side_to_move;
    castling_rights = c.castling_rights;
    ep_square = c.ep_square;
    fifty = c.fifty;
    white_has_castled = c.white_has_castled;
    black_has_castled = c.black_has_castled;
    game_over = false;
    hply = c.hply;
    std::memcpy(undo_stack, c.undo_stack, sizeof(undo_record) * static_cast<size_t>(hply));
    ply = 0;
    first_move[0] = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (board[sq] == KING || board[sq] == -KING)
            king_square[side_index(board[sq])] = sq;
    }
    update_material();
    position_key = full_key();
    assert(position_ok());
}

// Counts the kings of a side and reports where the last one stands.
static int count_kings(int code, int *where)
{
    int n = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (board[sq] == code) {
            n++;
            *where = sq;
        }
    }
    return n;
}

// A king can only be taken in a position whose side not to move is in
// check, which no set-up gives but a test can write onto the board.
static bool king_taken_in_history()
{
    for (int i = 0; i < hply; i++) {
        if (undo_stack[i].capture == KING || undo_stack[i].capture == -KING)
            return true;
    }
    return false;
}

// Tests write positions that no set-up gives (no king, two kings, a king
// that can be taken), so the check holds the position only to what the
// rules keep true for any board: king squares while each side has exactly
// one king and none has been taken.
static bool board_ok()
{
    int white_king = 0, black_king = 0;
    if (count_kings(KING, &white_king) == 1 && count_kings(-KING, &black_king) == 1 &&
        !king_taken_in_history() &&
        (king_square[side_index(WHITE)] != white_king || king_square[side_index(BLACK)] != black_king))
        return false;

    // Recounts into locals, so the check changes nothing. The rows are read
    // off the kept pawn sets, which are compared with their own recount.
    const material_counters counted = count_material();
    uint64_t sets[13];
    count_piece_squares(sets);
    int rows[2][10];
    count_pawn_rank(rows);
    return std::memcmp(&counted, &material, sizeof(counted)) == 0 &&
           std::memcmp(sets, piece_squares, sizeof(sets)) == 0 &&
           std::memcmp(rows, pawn_rank, sizeof(rows)) == 0;
}

bool position_ok() { return board_ok() && position_key == full_key(); }
