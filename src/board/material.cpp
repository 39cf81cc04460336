/*
 * Recounts the bookkeeping of material.h from scratch by scanning pos.board, where the make and
 * unmake writes only adjust it piece by piece. update_material refreshes all of it after a set-up;
 * the count functions return or fill their results without storing them in pos. Both ways must
 * give equal numbers, so a changed weight here needs the same change in material_shares.
 */
#include "board/material.h"

#include <initializer_list>

#include "board/board.h"
#include "board/squareset.h"

static inline bool owns(int side, int code) { return side * code > 0; }

int count_piece_material(int side)
{
    int total = 0;
    for (int sq = 0; sq < 64; sq++) {
        int code = pos.board[sq];
        if (owns(side, code)) {
            int t = code < 0 ? -code : code;
            // Codes 2 to 5 are queen, bishop, knight and rook, so this range leaves out the king
            // (1) and the pawn (6).
            if (t >= QUEEN && t <= ROOK)
                total += piece_value[t];
        }
    }
    return total;
}

int count_pawn_material(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (pos.board[sq] * side == PAWN)
            count++;
    }
    return count * piece_value[PAWN];
}

int count_minors(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        int t = pos.board[sq] * side;
        if (t == BISHOP || t == KNIGHT)
            count++;
    }
    return count;
}

int count_majors(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        int t = pos.board[sq] * side;
        // A queen weighs two rooks: a queen and one rook give 3.
        if (t == QUEEN)
            count += 2;
        else if (t == ROOK)
            count += 1;
    }
    return count;
}

material_counters count_material()
{
    material_counters counted;
    for (int side : {WHITE, BLACK}) {
        const int s = side_index(side);
        counted.pieces[s] = count_piece_material(side);
        counted.pawns[s] = count_pawn_material(side);
        counted.minors[s] = count_minors(side);
        counted.majors[s] = count_majors(side);
    }
    return counted;
}

// Columns 0 and 9 are the sentinel files without pawns.
void count_pawn_rank(int rows[2][10])
{
    rows[side_index(WHITE)][0] = rows[side_index(WHITE)][9] = 0;
    rows[side_index(BLACK)][0] = rows[side_index(BLACK)][9] = 7;
    for (int f = 0; f < 8; f++)
        count_pawn_file(rows, f);
}

void update_pawn_rank() { count_pawn_rank(pos.pawn_rank); }

void count_piece_squares(uint64_t sets[13])
{
    // The sets are only ORed into below, so old bits must go first. Codes -6 to 6 land on indices
    // 0 to 12, with the empty squares at 6.
    for (int code = -PAWN; code <= PAWN; code++)
        sets[code + 6] = 0;
    for (int sq = 0; sq < 64; sq++)
        sets[pos.board[sq] + 6] |= uint64_t{1} << sq;
}

// The pawn rows are read off the square sets, so those come first.
void update_material()
{
    pos.material = count_material();
    count_piece_squares(pos.piece_squares);
    update_pawn_rank();
}

bool insufficient_material(int white_pieces, int black_pieces, int white_pawns, int black_pawns)
{
    if (white_pawns != 0 || black_pawns != 0)
        return false;
    if (white_pieces == 0 && black_pieces == 0)
        return true;
    // The limit is 310: a lone bishop or knight (300) passes, a rook (500) or two knights (600) do
    // not.
    if (black_pieces == 0 && white_pieces <= piece_value[BISHOP])
        return true;
    if (white_pieces == 0 && black_pieces <= piece_value[BISHOP])
        return true;
    return false;
}
