#include "eval/evaluate.h"

#include <cassert>
#include <cstring>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/material.h"
#include "board/squareset.h"
#include "eval/king.h"

// Square tables from White's point of view, 8 per rank from rank 8 down;
// a Black piece on s reads entry flip[s].
static const int pawn_square_bonus[64] = {
     0,  0,  0,   0,   0,  0,  0,  0,
     5, 10, 15,  20,  20, 15, 10,  5,
     4,  8, 12,  16,  16, 12,  8,  4,
     3,  6,  9,  12,  12,  9,  6,  3,
     2,  4,  6,   8,   8,  6,  4,  2,
     1,  2,  3, -10, -10,  3,  2,  1,
     0,  0,  0, -40, -40,  0,  0,  0,
     0,  0,  0,   0,   0,  0,  0,  0,
};

static const int knight_square_bonus[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};

static const int bishop_square_bonus[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,  10,  10,   5,   0, -10,
    -10,   0,   5,   5,   5,   5,   0, -10,
    -10,   0,   0,   0,   0,   0,   0, -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};

static const int outpost_square_bonus[64] = {
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 4,  8,  8, 4, 0, 0,
    0, 0, 8, 12, 12, 8, 0, 0,
    0, 0, 8, 10, 10, 8, 0, 0,
    0, 0, 0,  4,  4, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
    0, 0, 0,  0,  0, 0, 0, 0,
};

// Bonuses and penalties in centipawns, each written as a positive number;
// the term says whether it adds or subtracts.
constexpr int PAWN_MAJORITY = 30;          // more pawn material than the other side
constexpr int DOUBLED_PAWN = 10;           // an own pawn behind on the same file
constexpr int ISOLATED_PAWN = 25;          // no own pawn on either neighbouring file
constexpr int BACKWARD_PAWN = 8;           // the neighbours' rearmost pawns are all ahead
constexpr int UNSUPPORTED_PAWN = 5;        // advanced, no neighbour one rank behind
constexpr int PASSED_PAWN_PER_RANK = 20;   // times the ranks advanced from the first
constexpr int SUPPORTED_PASSER = 50;       // on the sixth or seventh, a neighbour one rank behind
constexpr int OUTPOST_SUPPORT = 6;         // per own pawn guarding an outpost piece
constexpr int TRAPPED_BISHOP = 200;        // on a7/h7 (a2/h2) behind a guarded enemy pawn
constexpr int BISHOP_PAIR = 20;
constexpr int ROOK_OPEN_FILE = 15;         // no pawn of either colour on the file
constexpr int ROOK_HALF_OPEN_FILE = 10;    // no own pawn on the file
constexpr int ROOK_ON_SEVENTH = 20;        // with the enemy king on the eighth or pawns on the seventh
constexpr int SECOND_ROOK_ON_SEVENTH = 20; // added to the first bonus when both rooks are there
constexpr int ROOK_TRAPPED_BY_KING = 30;   // in the corner behind an uncastled king
constexpr int ROOK_HEMMED_IN = 20;         // pieces on both sides along the rank
constexpr int QUEEN_AND_ROOK_ON_SEVENTH = 30;
constexpr int QUEEN_OUT_EARLY = 12;        // off its square while castling is still possible
constexpr int QUEEN_KING_CLOSENESS = 3;    // times closeness to the enemy king
constexpr int IMBALANCE_THRESHOLD = 300;   // piece material above which imbalance counts
constexpr int IMBALANCE_LONE_QUEEN = 70;   // minors and majors equal, one side alone has a queen
constexpr int IMBALANCE_PIECE = 140;       // a clear surplus of minors or majors
constexpr int IMBALANCE_MAJOR_FOR_MINOR = 35;

// Whether a piece of code stands on the seventh (on_seventh_rank) or the
// second rank (on_second_rank), counted from White's side.
static bool on_seventh_rank(int code)
{
    for (int sq = 8; sq <= 15; sq++) {
        if (pos.board[sq] == code)
            return true;
    }
    return false;
}

static bool on_second_rank(int code)
{
    for (int sq = 48; sq <= 55; sq++) {
        if (pos.board[sq] == code)
            return true;
    }
    return false;
}

// W(x) and B(x): rows of the rearmost white and black pawn of column x.
static inline int W(int x) { return pos.pawn_rank[side_index(WHITE)][x]; }
static inline int B(int x) { return pos.pawn_rank[side_index(BLACK)][x]; }

static int white_pawn(int sq, int r, int x)
{
    int s = pawn_square_bonus[sq];
    if (W(x) > r)
        s -= DOUBLED_PAWN;
    const int L = W(x - 1), R = W(x + 1);
    if (L == 0 && R == 0)
        s -= ISOLATED_PAWN;
    else if (L < r && R < r)
        s -= BACKWARD_PAWN;
    else if (r <= 5 && L != r + 1 && R != r + 1)
        s -= UNSUPPORTED_PAWN;
    if (B(x - 1) >= r && B(x) >= r && B(x + 1) >= r) {
        s += (7 - r) * PASSED_PAWN_PER_RANK;
        if ((r == 1 || r == 2) && (L == r + 1 || R == r + 1))
            s += SUPPORTED_PASSER;
    }
    return s;
}

// The black pawn's terms from White's point of view (so mostly negative).
static int black_pawn(int sq, int r, int x)
{
    int s = -pawn_square_bonus[flip[sq]];
    if (B(x) < r)
        s += DOUBLED_PAWN;
    const int L = B(x - 1), R = B(x + 1);
    if (L == 7 && R == 7)
        s += ISOLATED_PAWN;
    else if (L > r && R > r)
        s += BACKWARD_PAWN;
    else if (r >= 2 && L != r - 1 && R != r - 1)
        s += UNSUPPORTED_PAWN;
    if (W(x - 1) <= r && W(x) <= r && W(x + 1) <= r) {
        s -= r * PASSED_PAWN_PER_RANK;
        if ((r == 5 || r == 6) && (L == r - 1 || R == r - 1))
            s -= SUPPORTED_PASSER;
    }
    return s;
}

static inline int white_outpost(int sq, int r, int x)
{
    const int o = outpost_square_bonus[sq];
    if (o <= 0 || B(x - 1) < r || B(x + 1) < r)
        return 0;
    int s = o;
    const bool left = pos.board[sq + 7] == PAWN, right = pos.board[sq + 9] == PAWN;
    if (left || right)
        s += OUTPOST_SUPPORT;
    if (left && right)
        s += OUTPOST_SUPPORT;
    return s;
}

static inline int black_outpost(int sq, int r, int x)
{
    const int o = outpost_square_bonus[flip[sq]];
    if (o <= 0 || W(x - 1) > r || W(x + 1) > r)
        return 0;
    int s = o;
    const bool left = pos.board[sq - 7] == -PAWN, right = pos.board[sq - 9] == -PAWN;
    if (left || right)
        s += OUTPOST_SUPPORT;
    if (left && right)
        s += OUTPOST_SUPPORT;
    return s;
}

static int count_on_rank(int code, int first)
{
    int n = 0;
    for (int sq = first; sq < first + 8; sq++) {
        if (pos.board[sq] == code)
            n++;
    }
    return n;
}

static inline bool hemmed_in(int sq, int f)
{
    return f != 0 && f != 7 && pos.board[sq - 1] != 0 && pos.board[sq + 1] != 0;
}

static int white_rook(int sq, int r, int x, int f)
{
    int s = 0;
    if (W(x) == 0)
        s += B(x) == 7 ? ROOK_OPEN_FILE : ROOK_HALF_OPEN_FILE;
    // The second rook on the seventh adds to the first bonus, not on its own.
    if (r == 1 && (pos.king_square[side_index(BLACK)] <= 7 || on_seventh_rank(-PAWN))) {
        s += ROOK_ON_SEVENTH;
        if (count_on_rank(ROOK, 8) == 2)
            s += SECOND_ROOK_ON_SEVENTH;
    }
    const int k = pos.king_square[side_index(WHITE)];
    if ((sq == 56 || sq == 57) && (k == 57 || k == 58))
        s -= ROOK_TRAPPED_BY_KING;
    if ((sq == 62 || sq == 63) && (k == 61 || k == 62))
        s -= ROOK_TRAPPED_BY_KING;
    if (hemmed_in(sq, f))
        s -= ROOK_HEMMED_IN;
    return s;
}

static int black_rook(int sq, int r, int x, int f)
{
    int s = 0;
    if (B(x) == 7)
        s -= W(x) == 0 ? ROOK_OPEN_FILE : ROOK_HALF_OPEN_FILE;
    if (r == 6 && (pos.king_square[side_index(WHITE)] >= 56 || on_second_rank(PAWN))) {
        s -= ROOK_ON_SEVENTH;
        if (count_on_rank(-ROOK, 48) == 2)
            s -= SECOND_ROOK_ON_SEVENTH;
    }
    const int k = pos.king_square[side_index(BLACK)];
    if ((sq == 0 || sq == 1) && (k == 1 || k == 2))
        s += ROOK_TRAPPED_BY_KING;
    if ((sq == 6 || sq == 7) && (k == 5 || k == 6))
        s += ROOK_TRAPPED_BY_KING;
    if (hemmed_in(sq, f))
        s += ROOK_HEMMED_IN;
    return s;
}

// The pawn terms, which depend on nothing but where the pawns stand.
static int pawn_structure()
{
    int s = 0;
    for (uint64_t set = squares_of_code(PAWN); set != 0;) {
        const int sq = pop_square(set);
        s += white_pawn(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(-PAWN); set != 0;) {
        const int sq = pop_square(set);
        s += black_pawn(sq, sq >> 3, (sq & 7) + 1);
    }
    return s;
}

// The pawns change in few moves, so their terms are remembered, and with
// them the king cover. Both read nothing but the pawn sets and the
// rearmost-pawn rows, which follow from the sets. An entry takes half a
// cache line: the score of even 64 pawns (at most 210 each way) fits 16 bits.
// The table is each thread's own and outside the thread's records: an entry
// is keyed by the whole pawn sets, so it stays right from search to search
// and a helper takes nothing of it from the root.
struct alignas(32) pawn_entry {
    uint64_t white;
    uint64_t black;
    king_cover cover;
    int16_t score;
    bool used;  // an unused entry must not pass for a position without pawns
};
static_assert(sizeof(pawn_entry) == 32, "a pawn entry takes half a cache line");
constexpr int PAWN_TABLE_BITS = 14;
static __thread pawn_entry pawn_table[1 << PAWN_TABLE_BITS];

[[maybe_unused]] static bool same_cover(const king_cover &a, const king_cover &b)
{
    return std::memcmp(&a, &b, sizeof(king_cover)) == 0;
}

static const pawn_entry &pawn_terms()
{
    const uint64_t white = squares_of_code(PAWN), black = squares_of_code(-PAWN);
    const uint64_t mix = (white * 0x9E3779B97F4A7C15ULL) ^ (black * 0xC2B2AE3D27D4EB4FULL);
    pawn_entry &e = pawn_table[mix >> (64 - PAWN_TABLE_BITS)];
    if (!e.used || e.white != white || e.black != black)
        e = {white, black, king_cover_of_pawns(), static_cast<int16_t>(pawn_structure()), true};
    assert(e.score == pawn_structure());
    assert(same_cover(e.cover, king_cover_of_pawns()));
    return e;
}

// One row of the imbalance table: minors equal or not, majors compared;
// queens holds the queens per side, by side_index.
static int imbalance(const int queens[2])
{
    const int white_min = pos.material.minors[side_index(WHITE)];
    const int black_min = pos.material.minors[side_index(BLACK)];
    const int white_maj = pos.material.majors[side_index(WHITE)];
    const int black_maj = pos.material.majors[side_index(BLACK)];
    if (white_min == black_min) {
        if (white_maj == black_maj) {
            if (queens[side_index(WHITE)] > 0 && queens[side_index(BLACK)] == 0)
                return IMBALANCE_LONE_QUEEN;
            if (queens[side_index(BLACK)] > 0 && queens[side_index(WHITE)] == 0)
                return -IMBALANCE_LONE_QUEEN;
            return 0;
        }
        return white_maj > black_maj ? IMBALANCE_PIECE : -IMBALANCE_PIECE;
    }
    if (white_maj == black_maj)
        return white_min > black_min ? IMBALANCE_PIECE : -IMBALANCE_PIECE;
    if (black_maj == white_maj + 1) {
        if (white_min >= black_min + 2)
            return IMBALANCE_PIECE;
        if (white_min == black_min + 1)
            return -IMBALANCE_MAJOR_FOR_MINOR;
        return 0;
    }
    if (white_maj == black_maj + 1) {
        if (black_min >= white_min + 2)
            return -IMBALANCE_PIECE;
        if (black_min == white_min + 1)
            return IMBALANCE_MAJOR_FOR_MINOR;
        return 0;
    }
    if (white_maj - black_maj == 2 || black_maj - white_maj == 2) {
        if (white_min >= black_min + 3)
            return IMBALANCE_PIECE;
        if (black_min >= white_min + 3)
            return -IMBALANCE_PIECE;
    }
    return 0;
}

int evaluate()
{
    int queens[2] = {0, 0};
    int bishop_count[2] = {0, 0};

    const int white_pawns = pos.material.pawns[side_index(WHITE)];
    const int black_pawns = pos.material.pawns[side_index(BLACK)];
    int s = pos.material.pieces[side_index(WHITE)] + white_pawns - pos.material.pieces[side_index(BLACK)] - black_pawns;
    if (white_pawns > black_pawns)
        s += PAWN_MAJORITY;
    else if (black_pawns > white_pawns)
        s -= PAWN_MAJORITY;

    // Piece by piece, one kind at a time; the order does not change the sum.
    const pawn_entry &pawns = pawn_terms();
    s += pawns.score;
    for (uint64_t set = squares_of_code(KNIGHT); set != 0;) {
        const int sq = pop_square(set);
        s += knight_square_bonus[sq] + white_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(-KNIGHT); set != 0;) {
        const int sq = pop_square(set);
        s -= knight_square_bonus[flip[sq]] + black_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(BISHOP); set != 0;) {
        const int sq = pop_square(set);
        s += bishop_square_bonus[sq];
        bishop_count[side_index(WHITE)]++;
        if (sq == 8 && pos.board[17] == -PAWN && is_attacked_by_black(17))
            s -= TRAPPED_BISHOP;
        if (sq == 15 && pos.board[22] == -PAWN && is_attacked_by_black(22))
            s -= TRAPPED_BISHOP;
        s += white_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(-BISHOP); set != 0;) {
        const int sq = pop_square(set);
        s -= bishop_square_bonus[flip[sq]];
        bishop_count[side_index(BLACK)]++;
        if (sq == 48 && pos.board[41] == PAWN && is_attacked_by_white(41))
            s += TRAPPED_BISHOP;
        if (sq == 55 && pos.board[46] == PAWN && is_attacked_by_white(46))
            s += TRAPPED_BISHOP;
        s -= black_outpost(sq, sq >> 3, (sq & 7) + 1);
    }
    for (uint64_t set = squares_of_code(ROOK); set != 0;) {
        const int sq = pop_square(set);
        s += white_rook(sq, sq >> 3, (sq & 7) + 1, sq & 7);
    }
    for (uint64_t set = squares_of_code(-ROOK); set != 0;) {
        const int sq = pop_square(set);
        s += black_rook(sq, sq >> 3, (sq & 7) + 1, sq & 7);
    }
    for (uint64_t set = squares_of_code(QUEEN); set != 0;) {
        const int sq = pop_square(set);
        queens[side_index(WHITE)]++;
        if ((sq >> 3) == 1 && on_seventh_rank(ROOK))
            s += QUEEN_AND_ROOK_ON_SEVENTH;
        if (!pos.white_has_castled && (pos.castling_rights & WHITE_CASTLING) && sq != SQ_D1)
            s -= QUEEN_OUT_EARLY;
        s += QUEEN_KING_CLOSENESS * closeness[sq][pos.king_square[side_index(BLACK)]];
    }
    for (uint64_t set = squares_of_code(-QUEEN); set != 0;) {
        const int sq = pop_square(set);
        queens[side_index(BLACK)]++;
        if ((sq >> 3) == 6 && on_second_rank(-ROOK))
            s -= QUEEN_AND_ROOK_ON_SEVENTH;
        if (!pos.black_has_castled && (pos.castling_rights & BLACK_CASTLING) && sq != SQ_D8)
            s += QUEEN_OUT_EARLY;
        s -= QUEEN_KING_CLOSENESS * closeness[sq][pos.king_square[side_index(WHITE)]];
    }
    for (uint64_t set = squares_of_code(KING); set != 0;)
        s += king_term_white(pop_square(set), pawns.cover);
    for (uint64_t set = squares_of_code(-KING); set != 0;)
        s -= king_term_black(pop_square(set), pawns.cover);

    if (pos.material.pieces[side_index(WHITE)] > IMBALANCE_THRESHOLD ||
        pos.material.pieces[side_index(BLACK)] > IMBALANCE_THRESHOLD)
        s += imbalance(queens);

    if (bishop_count[side_index(WHITE)] == 2)
        s += BISHOP_PAIR;
    if (bishop_count[side_index(BLACK)] == 2)
        s -= BISHOP_PAIR;

    return pos.side_to_move == WHITE ? s : -s;
}
