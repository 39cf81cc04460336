#include "eval/material.h"

#include "board/board.h"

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
// make_move and unmake_move, recounted with the other counters.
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

static inline void note_pawn(int sq)
{
    int r = sq >> 3, x = (sq & 7) + 1;
    if (board[sq] == PAWN) {
        if (r > pawn_rank[0][x])
            pawn_rank[0][x] = r;
    } else if (board[sq] == -PAWN) {
        if (r < pawn_rank[1][x])
            pawn_rank[1][x] = r;
    }
}

void update_pawn_rank()
{
    for (int x = 0; x < 10; x++) {
        pawn_rank[0][x] = 0;
        pawn_rank[1][x] = 7;
    }
    for (int sq = 63; sq >= 0; sq--)
        note_pawn(sq);
}

// Rows 1 to 6 of file a, where pawns stand; shifted by the file for the others.
constexpr uint64_t PAWN_ROWS_OF_FILE_A = 0x0001010101010100ULL;

// The rescan of one file, read off the pawns' square sets: the rearmost
// white pawn is the highest square of the file, the rearmost black pawn
// the lowest.
void update_pawn_rank_file(int sq)
{
    const int f = sq & 7;
    const uint64_t file = PAWN_ROWS_OF_FILE_A << f;
    const uint64_t white = squares_of_code(PAWN) & file;
    const uint64_t black = squares_of_code(-PAWN) & file;
    pawn_rank[0][f + 1] = white != 0 ? (63 - __builtin_clzll(white)) >> 3 : 0;
    pawn_rank[1][f + 1] = black != 0 ? __builtin_ctzll(black) >> 3 : 7;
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
    update_pawn_rank();
    update_piece_squares();
}
