#include "board/board.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include "board/geometry.h"
#include "board/hash.h"
#include "board/material.h"

__thread position pos;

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
        const int king = pos.castling_king_start[r / 2], rook = pos.castling_rook_square[r];
        pos.castling_empty_squares[r] = pos.castling_king_path[r] = 0;
        if (king < 0 || rook < 0)
            continue;
        const int king_to = castled_king_square(king, rook), rook_to = castled_rook_square(king, rook);
        for (int sq = std::min({king, king_to, rook, rook_to}); sq <= std::max({king, king_to, rook, rook_to}); sq++) {
            if (sq != king && sq != rook)
                pos.castling_empty_squares[r] |= uint64_t{1} << sq;
        }
        for (int sq = std::min(king, king_to); sq <= std::max(king, king_to); sq++)
            pos.castling_king_path[r] |= uint64_t{1} << sq;
    }
}

void set_castling_squares(const int king_start[2], const int rook_squares[CASTLING_RIGHT_COUNT])
{
    static const int side_rights[2] = {WHITE_CASTLING, BLACK_CASTLING};
    for (int sq = 0; sq < 64; sq++)
        pos.castling_masks[sq] = -1;
    for (int s = 0; s < 2; s++) {
        pos.castling_king_start[s] = king_start[s];
        if (king_start[s] >= 0)
            pos.castling_masks[king_start[s]] &= ~side_rights[s];
    }
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
        pos.castling_rook_square[r] = rook_squares[r];
        if (rook_squares[r] >= 0)
            pos.castling_masks[rook_squares[r]] &= ~(1 << r);
    }
    set_castling_paths();
    set_castling_keys();
}

void set_start_position()
{
    pos.side_to_move = WHITE;
    pos.game_over = false;
    pos.ply = 0;
    pos.hply = 0;
    pos.fifty = 0;
    pos.first_move[0] = 0;
    pos.castling_rights = ALL_CASTLING;
    pos.white_has_castled = false;
    pos.black_has_castled = false;
    pos.ep_square = -1;
    // Standard chess's castling squares, whose masks geometry keeps.
    pos.castling_king_start[side_index(WHITE)] = SQ_E1;
    pos.castling_king_start[side_index(BLACK)] = SQ_E8;
    pos.castling_rook_square[0] = SQ_H1;
    pos.castling_rook_square[1] = SQ_A1;
    pos.castling_rook_square[2] = SQ_H8;
    pos.castling_rook_square[3] = SQ_A8;
    std::copy(std::begin(castling_right_masks), std::end(castling_right_masks), pos.castling_masks);
    set_castling_paths();
    set_castling_keys();
    std::copy(std::begin(start_position), std::end(start_position), pos.board);
    pos.king_square[side_index(WHITE)] = SQ_E1;
    pos.king_square[side_index(BLACK)] = SQ_E8;
    update_material();
    pos.position_key = full_key();
}

// Counts the kings of a side and reports where the last one stands.
static int count_kings(int code, int *where)
{
    int n = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (pos.board[sq] == code) {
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
    for (int i = 0; i < pos.hply; i++) {
        if (pos.undo_stack[i].capture == KING || pos.undo_stack[i].capture == -KING)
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
        (pos.king_square[side_index(WHITE)] != white_king || pos.king_square[side_index(BLACK)] != black_king))
        return false;

    // Recounts into locals, so the check changes nothing. The rows are read
    // off the kept pawn sets, which are compared with their own recount.
    const material_counters counted = count_material();
    uint64_t sets[13];
    count_piece_squares(sets);
    int rows[2][10];
    count_pawn_rank(rows);
    const material_counters kept = pos.material;
    return std::memcmp(&counted, &kept, sizeof(counted)) == 0 &&
           std::equal(std::begin(sets), std::end(sets), pos.piece_squares) &&
           std::equal(&rows[0][0], &rows[0][0] + 2 * 10, &pos.pawn_rank[0][0]);
}

// A right's rook stands on its side's first rank (row 7 for White, 0 for
// Black; rights 0 and 1 are White's), and so does the king it castles with.
static bool castling_ok()
{
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
        const int row = r < 2 ? 7 : 0;
        const int rook = pos.castling_rook_square[r], king = pos.castling_king_start[r < 2 ? 0 : 1];
        if ((pos.castling_rights & 1 << r) && (rook < 0 || king < 0 || rook >> 3 != row || king >> 3 != row))
            return false;
    }
    return true;
}

bool position_ok() { return board_ok() && castling_ok() && pos.position_key == full_key(); }
