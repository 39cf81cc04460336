#include "board/board.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include "board/geometry.h"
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
// Chess960 rules, set by the protocols for the game: castling rights are
// held by the rooks a set-up names, and the texts write castling as the
// king taking its own rook (or O-O). Off, the king castles from e1 or e8
// with a rook in the corner, and the texts write the king's move of two
// files.
// This and the castling squares below are per thread as the board is: a
// helper thread takes them with the position it searches (load_position).
__thread bool chess960;
// The rook square of each castling right, by right index (h1, a1, h8, a8
// in standard chess), -1 when the game has none for that right.
__thread int castling_rook_square[CASTLING_RIGHT_COUNT];
// The square each side's king castles from, by side_index (e1, e8 in standard chess).
__thread int castling_king_start[2];
// ANDed into castling_rights when a king or rook moves from or to the square:
// castling_right_masks in standard chess, else built for the game's castling squares.
__thread int castling_masks[64];
// By right index, what castling asks of the board: the squares that must
// be empty (all from the lowest of the king's and the rook's squares before
// and after castling to the highest, the king's and the rook's own apart),
// and the king's path, both ends included, that must not be attacked. 0
// for a right the game never has.
__thread uint64_t castling_empty_squares[CASTLING_RIGHT_COUNT];
__thread uint64_t castling_king_path[CASTLING_RIGHT_COUNT];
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

// The squares castling asks about, from the castling squares.
static void set_castling_paths()
{
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
        const int king = castling_king_start[r / 2], rook = castling_rook_square[r];
        castling_empty_squares[r] = castling_king_path[r] = 0;
        if (king < 0 || rook < 0)
            continue;
        const int king_to = castled_king_square(king, rook), rook_to = castled_rook_square(king, rook);
        for (int sq = std::min({king, king_to, rook, rook_to}); sq <= std::max({king, king_to, rook, rook_to}); sq++) {
            if (sq != king && sq != rook)
                castling_empty_squares[r] |= uint64_t{1} << sq;
        }
        for (int sq = std::min(king, king_to); sq <= std::max(king, king_to); sq++)
            castling_king_path[r] |= uint64_t{1} << sq;
    }
}

void set_castling_squares(const int king_start[2], const int rook_squares[CASTLING_RIGHT_COUNT])
{
    static const int side_rights[2] = {WHITE_CASTLING, BLACK_CASTLING};
    for (int sq = 0; sq < 64; sq++)
        castling_masks[sq] = -1;
    for (int s = 0; s < 2; s++) {
        castling_king_start[s] = king_start[s];
        if (king_start[s] >= 0)
            castling_masks[king_start[s]] &= ~side_rights[s];
    }
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
        castling_rook_square[r] = rook_squares[r];
        if (rook_squares[r] >= 0)
            castling_masks[rook_squares[r]] &= ~(1 << r);
    }
    set_castling_paths();
    set_castling_keys();
}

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
    // Standard chess's castling squares, whose masks geometry keeps.
    castling_king_start[side_index(WHITE)] = SQ_E1;
    castling_king_start[side_index(BLACK)] = SQ_E8;
    castling_rook_square[0] = SQ_H1;
    castling_rook_square[1] = SQ_A1;
    castling_rook_square[2] = SQ_H8;
    castling_rook_square[3] = SQ_A8;
    std::copy(std::begin(castling_right_masks), std::end(castling_right_masks), castling_masks);
    set_castling_paths();
    set_castling_keys();
    std::copy(std::begin(start_position), std::end(start_position), board);
    king_square[side_index(WHITE)] = SQ_E1;
    king_square[side_index(BLACK)] = SQ_E8;
    update_material();
    position_key = full_key();
}

void copy_position(position_copy &c)
{
    std::copy(std::begin(board), std::end(board), c.board);
    c.side_to_move = side_to_move;
    c.castling_rights = castling_rights;
    c.ep_square = ep_square;
    c.fifty = fifty;
    c.white_has_castled = white_has_castled;
    c.black_has_castled = black_has_castled;
    c.chess960 = chess960;
    std::copy(std::begin(castling_rook_square), std::end(castling_rook_square), c.castling_rook_square);
    std::copy(std::begin(castling_king_start), std::end(castling_king_start), c.castling_king_start);
    std::copy(std::begin(castling_masks), std::end(castling_masks), c.castling_masks);
    std::copy(std::begin(castling_keys), std::end(castling_keys), c.castling_keys);
    c.hply = hply;
    std::copy_n(undo_stack, hply, c.undo_stack);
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

void load_position(const position_copy &c)
{
    std::copy(std::begin(c.board), std::end(c.board), board);
    side_to_move = c.side_to_move;
    castling_rights = c.castling_rights;
    ep_square = c.ep_square;
    fifty = c.fifty;
    white_has_castled = c.white_has_castled;
    black_has_castled = c.black_has_castled;
    chess960 = c.chess960;
    std::copy(std::begin(c.castling_rook_square), std::end(c.castling_rook_square), castling_rook_square);
    std::copy(std::begin(c.castling_king_start), std::end(c.castling_king_start), castling_king_start);
    std::copy(std::begin(c.castling_masks), std::end(c.castling_masks), castling_masks);
    std::copy(std::begin(c.castling_keys), std::end(c.castling_keys), castling_keys);
    set_castling_paths();
    game_over = false;
    hply = c.hply;
    std::copy_n(c.undo_stack, hply, undo_stack);
    ply = 0;
    first_move[0] = 0;
    count_kings(KING, &king_square[side_index(WHITE)]);
    count_kings(-KING, &king_square[side_index(BLACK)]);
    update_material();
    position_key = full_key();
    assert(position_ok());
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
    const material_counters kept = material;
    return std::memcmp(&counted, &kept, sizeof(counted)) == 0 &&
           std::equal(std::begin(sets), std::end(sets), piece_squares) &&
           std::equal(&rows[0][0], &rows[0][0] + 2 * 10, &pawn_rank[0][0]);
}

// A right's rook stands on its side's first rank (row 7 for White, 0 for
// Black; rights 0 and 1 are White's), and so does the king it castles with.
static bool castling_ok()
{
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
        const int row = r < 2 ? 7 : 0;
        const int rook = castling_rook_square[r], king = castling_king_start[r < 2 ? 0 : 1];
        if ((castling_rights & 1 << r) && (rook < 0 || king < 0 || rook >> 3 != row || king >> 3 != row))
            return false;
    }
    return true;
}

bool position_ok() { return board_ok() && castling_ok() && position_key == full_key(); }
