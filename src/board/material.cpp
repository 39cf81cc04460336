#include "board/material.h"

#include "board/board.h"
#include "board/squareset.h"

// Piece values by absolute code: empty, king, queen, bishop, knight, rook, pawn.
// The king's value only orders captures made by a king.
const int piece_value[7] = {0, 1000, 900, 310, 300, 500, 100};

// Element 0 White, element 1 Black.
int piece_material[2];  // queens, rooks, bishops and knights
int pawn_material[2];   // 100 per pawn
int white_minors, black_minors; // bishops plus knights
int white_majors, black_majors; // 2 per queen plus 1 per rook

// pawn_rank[colour][file + 1]: row of the rearmost pawn of that colour on the
// file (White: greatest row, 0 if none; Black: smallest row, 7 if none).
// Columns 0 and 9 are sentinel files without pawns.
int pawn_rank[2][10];

// Bit s of piece_squares[code + 6] is set when square s holds code; kept by
// put_piece, recounted with the other counters.
uint64_t piece_squares[13];

static inline bool owns(int side, int code) { return side * code > 0; }

int count_piece_material(int side)
{
    int total = 0;
    for (int sq = 0; sq < 64; sq++) {
        int code = board[sq];
        if (owns(side, code)) {
            int t = code < 0 ? -code : code;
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
        if (board[sq] * side == PAWN)
            count++;
    }
    return count * piece_value[PAWN];
}

int count_minors(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        int t = board[sq] * side;
        if (t == BISHOP || t == KNIGHT)
            count++;
    }
    return count;
}

int count_majors(int side)
{
    int count = 0;
    for (int sq = 0; sq < 64; sq++) {
        int t = board[sq] * side;
        if (t == QUEEN)
            count += 2;
        else if (t == ROOK)
            count += 1;
    }
    return count;
}

// Columns 0 and 9 are the sentinel files without pawns.
void update_pawn_rank()
{
    pawn_rank[side_index(WHITE)][0] = pawn_rank[side_index(WHITE)][9] = 0;
    pawn_rank[side_index(BLACK)][0] = pawn_rank[side_index(BLACK)][9] = 7;
    for (int f = 0; f < 8; f++)
        update_pawn_rank_file(f);
}

void update_piece_squares()
{
    for (uint64_t &set : piece_squares)
        set = 0;
    for (int sq = 0; sq < 64; sq++)
        squares_of_code(board[sq]) |= uint64_t{1} << sq;
}

void update_material()
{
    piece_material[0] = count_piece_material(WHITE);
    piece_material[1] = count_piece_material(BLACK);
    pawn_material[0] = count_pawn_material(WHITE);
    pawn_material[1] = count_pawn_material(BLACK);
    white_minors = count_minors(WHITE);
    black_minors = count_minors(BLACK);
    white_majors = count_majors(WHITE);
    black_majors = count_majors(BLACK);
    update_piece_squares();
    update_pawn_rank();
}

bool insufficient_material(int white_pieces, int black_pieces, int white_pawns, int black_pawns)
{
    if (white_pawns != 0 || black_pawns != 0)
        return false;
    if (white_pieces == 0 && black_pieces == 0)
        return true;
    if (black_pieces == 0 && white_pieces <= piece_value[BISHOP])
        return true;
    if (white_pieces == 0 && black_pieces <= piece_value[BISHOP])
        return true;
    return false;
}
