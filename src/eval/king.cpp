#include "eval/king.h"

#include <cstdlib>

#include "board/board.h"
#include "board/geometry.h"
#include "board/material.h"
#include "eval/evaluate.h"

// A side's piece material at the start: queen, two rooks, two bishops, two knights.
constexpr int FULL_PIECE_MATERIAL =
    piece_value[QUEEN] + 2 * (piece_value[ROOK] + piece_value[BISHOP] + piece_value[KNIGHT]);
constexpr int STRONG_OPPOSITION = 1200;     // above this the king hides

// Bonuses and penalties in centipawns, each written as a positive number.
// Shelter: the own pawn of a file near the king, by its rank.
constexpr int SHELTER_PAWN_ON_THIRD = 30;
constexpr int SHELTER_PAWN_FURTHER = 60;
constexpr int SHELTER_PAWN_MISSING = 80;
// Storm: the enemy's rearmost pawn of the file, by how near it has come.
constexpr int STORM_FILE_OPEN = 15;        // no enemy pawn on the file
constexpr int STORM_PAWN_ON_THIRD = 10;    // on the king's third rank
constexpr int STORM_PAWN_ON_FOURTH = 5;
// King in the centre, per file of it and its neighbours.
constexpr int CENTRE_FILE_OPEN = 20;
constexpr int CENTRE_FILE_HALF_OPEN = 9;
constexpr int FLANK_PAWN_MOVED = 15;       // uncastled, per moved pawn of a flank it may castle to
// Castling not done, and the rights lost.
constexpr int NOT_CASTLED = 10;
constexpr int NO_QUEENSIDE_RIGHT = 4;
constexpr int NO_KINGSIDE_RIGHT = 6;
constexpr int NO_CASTLING_RIGHT = 20;
constexpr int KING_CLOSENESS = 6;          // times closeness to the bare enemy king

int closeness[64][64];

// King against strong opposition, White's view, 8 per rank from rank 8.
static const int king_square_bonus[64] = {
    -60, -60, -60, -60, -60, -60, -60, -60,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -40, -40, -40, -40, -40, -40, -40, -40,
      0,   0, -15, -15, -15, -15,   0,   0,
      0,  10,  10,   8,  10,   8,  10,   0,
};

// Endgame king: the centre is best.
static const int king_endgame_bonus[64] = {
     0, 10, 20, 30, 30, 20, 10,  0,
    10, 20, 30, 40, 40, 30, 20, 10,
    20, 30, 40, 50, 50, 40, 30, 20,
    30, 40, 50, 60, 60, 50, 40, 30,
    30, 40, 50, 60, 60, 50, 40, 30,
    20, 30, 40, 50, 50, 40, 30, 20,
    10, 20, 30, 40, 40, 30, 20, 10,
     0, 10, 20, 30, 30, 20, 10,  0,
};

void init_closeness()
{
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            int df = std::abs((a & 7) - (b & 7));
            int dr = std::abs((a >> 3) - (b >> 3));
            closeness[a][b] = 7 - (df > dr ? df : dr);
        }
    }
}

int white_king_file_cover(int x)
{
    int s = 0;
    switch (pos.pawn_rank[side_index(WHITE)][x]) {
    case 6: break;
    case 5: s -= SHELTER_PAWN_ON_THIRD; break;
    case 0: s -= SHELTER_PAWN_MISSING; break;
    default: s -= SHELTER_PAWN_FURTHER; break;
    }
    switch (pos.pawn_rank[side_index(BLACK)][x]) {
    case 7: s -= STORM_FILE_OPEN; break;
    case 5: s -= STORM_PAWN_ON_THIRD; break;
    case 4: s -= STORM_PAWN_ON_FOURTH; break;
    default: break;
    }
    return s;
}

int black_king_file_cover(int x)
{
    int s = 0;
    switch (pos.pawn_rank[side_index(BLACK)][x]) {
    case 1: break;
    case 2: s -= SHELTER_PAWN_ON_THIRD; break;
    case 7: s -= SHELTER_PAWN_MISSING; break;
    default: s -= SHELTER_PAWN_FURTHER; break;
    }
    switch (pos.pawn_rank[side_index(WHITE)][x]) {
    case 0: s -= STORM_FILE_OPEN; break;
    case 2: s -= STORM_PAWN_ON_THIRD; break;
    case 3: s -= STORM_PAWN_ON_FOURTH; break;
    default: break;
    }
    return s;
}

// Centre king: 0 for a file closed by both colours, less for an open or half
// open one, over the king's file and its two neighbours (columns f .. f + 2).
static int centre_files(int f)
{
    int s = 0;
    for (int x = f; x <= f + 2; x++) {
        bool white = pos.pawn_rank[side_index(WHITE)][x] != 0;
        bool black = pos.pawn_rank[side_index(BLACK)][x] != 7;
        if (!white && !black)
            s -= CENTRE_FILE_OPEN;
        else if (white != black)
            s -= CENTRE_FILE_HALF_OPEN;
    }
    return s;
}

static const int flank_columns[6] = {1, 2, 3, 6, 7, 8};  // files a, b, c, f, g, h

// Moved flank pawns of one side: its rearmost pawn is off the home rank.
static int flank_pawns_moved(int side, int home)
{
    int n = 0;
    for (int x : flank_columns) {
        if (pos.pawn_rank[side_index(side)][x] != home)
            n++;
    }
    return n;
}

king_cover king_cover_of_pawns()
{
    king_cover c;
    c.wing[side_index(WHITE)][0] = static_cast<int16_t>(white_king_file_cover(1) + white_king_file_cover(2) + white_king_file_cover(3) / 2);
    c.wing[side_index(WHITE)][1] = static_cast<int16_t>(white_king_file_cover(8) + white_king_file_cover(7) + white_king_file_cover(6) / 2);
    c.wing[side_index(BLACK)][0] = static_cast<int16_t>(black_king_file_cover(1) + black_king_file_cover(2) + black_king_file_cover(3) / 2);
    c.wing[side_index(BLACK)][1] = static_cast<int16_t>(black_king_file_cover(8) + black_king_file_cover(7) + black_king_file_cover(6) / 2);
    c.centre[0] = static_cast<int8_t>(centre_files(3));
    c.centre[1] = static_cast<int8_t>(centre_files(4));
    c.flank[side_index(WHITE)] = static_cast<int8_t>(flank_pawns_moved(WHITE, 6));
    c.flank[side_index(BLACK)] = static_cast<int8_t>(flank_pawns_moved(BLACK, 1));
    return c;
}

int white_king_safety(const king_cover &c)
{
    const int k = pos.king_square[side_index(WHITE)];
    const int f = k & 7;
    int s = king_square_bonus[k];
    if (f <= 2) {
        s += c.wing[side_index(WHITE)][0];
    } else if (f >= 5) {
        s += c.wing[side_index(WHITE)][1];
    } else {
        s += c.centre[f - 3];
        if (!pos.white_has_castled && (pos.castling_rights & WHITE_CASTLING))
            s -= c.flank[side_index(WHITE)] * FLANK_PAWN_MOVED;
    }
    s = s * pos.material.pieces[side_index(BLACK)] / FULL_PIECE_MATERIAL;
    if (!pos.white_has_castled) {
        s -= NOT_CASTLED;
        if (!(pos.castling_rights & WHITE_QUEENSIDE))
            s -= NO_QUEENSIDE_RIGHT;
        if (!(pos.castling_rights & WHITE_KINGSIDE))
            s -= NO_KINGSIDE_RIGHT;
        if (!(pos.castling_rights & WHITE_CASTLING))
            s -= NO_CASTLING_RIGHT;
    }
    return s;
}

int black_king_safety(const king_cover &c)
{
    const int k = pos.king_square[side_index(BLACK)];
    const int f = k & 7;
    int s = king_square_bonus[flip[k]];
    if (f <= 2) {
        s += c.wing[side_index(BLACK)][0];
    } else if (f >= 5) {
        s += c.wing[side_index(BLACK)][1];
    } else {
        s += c.centre[f - 3];
        if (!pos.black_has_castled && (pos.castling_rights & BLACK_CASTLING))
            s -= c.flank[side_index(BLACK)] * FLANK_PAWN_MOVED;
    }
    s = s * pos.material.pieces[side_index(WHITE)] / FULL_PIECE_MATERIAL;
    if (!pos.black_has_castled) {
        s -= NOT_CASTLED;
        if (!(pos.castling_rights & BLACK_QUEENSIDE))
            s -= NO_QUEENSIDE_RIGHT;
        if (!(pos.castling_rights & BLACK_KINGSIDE))
            s -= NO_KINGSIDE_RIGHT;
        if (!(pos.castling_rights & BLACK_CASTLING))
            s -= NO_CASTLING_RIGHT;
    }
    return s;
}

int king_term_white(int k, const king_cover &c)
{
    const int b = pos.king_square[side_index(BLACK)];
    if (pos.material.pieces[side_index(BLACK)] > STRONG_OPPOSITION)
        return white_king_safety(c);
    if (pos.material.pieces[side_index(BLACK)] == 0 && pos.material.pieces[side_index(WHITE)] > 0)
        return KING_CLOSENESS * closeness[k][b];
    return king_endgame_bonus[k];
}

int king_term_black(int k, const king_cover &c)
{
    const int w = pos.king_square[side_index(WHITE)];
    if (pos.material.pieces[side_index(WHITE)] > STRONG_OPPOSITION)
        return black_king_safety(c);
    if (pos.material.pieces[side_index(WHITE)] == 0 && pos.material.pieces[side_index(BLACK)] > 0)
        return KING_CLOSENESS * closeness[k][w];
    return king_endgame_bonus[flip[k]];
}
