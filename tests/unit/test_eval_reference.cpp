// The static evaluation against a second, deliberately plain calculation of
// the same rules. The reference below reads nothing but the board, the side
// to move, the castling rights and the castled flags: it counts material and
// pawn files itself, carries its own copies of the square tables and its own
// attack test, and never touches the engine's counters. It is compared with
// evaluate() over a few thousand positions from random legal playouts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "eval/evaluate.h"
#include "playout.h"

namespace {

// ---------------------------------------------------------------------------
// Reference tables, white's point of view, rank 8 first (square 0 = a8).

const int REF_PAWN[64] = {
    0, 0,  0,  0,   0,   0,  0,  0,
    5, 10, 15, 20,  20,  15, 10, 5,
    4, 8,  12, 16,  16,  12, 8,  4,
    3, 6,  9,  12,  12,  9,  6,  3,
    2, 4,  6,  8,   8,   6,  4,  2,
    1, 2,  3,  -10, -10, 3,  2,  1,
    0, 0,  0,  -40, -40, 0,  0,  0,
    0, 0,  0,  0,   0,   0,  0,  0,
};

// The table is nearly symmetric; the exceptions are b1 and g1 (squares 57 and 62) at -30 instead
// of -10, so a knight still on its home square costs 20 more than one elsewhere on the edge. A
// black piece reads the table through mirror().
const int REF_KNIGHT[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10, 0,   0,   0,   0,   0,   0,   -10,
    -10, 0,   5,   5,   5,   5,   0,   -10,
    -10, 0,   5,   10,  10,  5,   0,   -10,
    -10, 0,   5,   10,  10,  5,   0,   -10,
    -10, 0,   5,   5,   5,   5,   0,   -10,
    -10, 0,   0,   0,   0,   0,   0,   -10,
    -10, -30, -10, -10, -10, -10, -30, -10,
};

// Same layout as the knight table, with -20 on c1 and f1 (squares 58 and 61) for a bishop that has
// not left home.
const int REF_BISHOP[64] = {
    -10, -10, -10, -10, -10, -10, -10, -10,
    -10, 0,   0,   0,   0,   0,   0,   -10,
    -10, 0,   5,   5,   5,   5,   0,   -10,
    -10, 0,   5,   10,  10,  5,   0,   -10,
    -10, 0,   5,   10,  10,  5,   0,   -10,
    -10, 0,   5,   5,   5,   5,   0,   -10,
    -10, 0,   0,   0,   0,   0,   0,   -10,
    -10, -10, -20, -10, -10, -20, -10, -10,
};

// Entries above zero lie only in rows 1 to 4 and on files c to f. The outpost functions return
// early on a zero, so this shape is also what keeps their diagonal look-ups inside the board.
const int REF_OUTPOST[64] = {
    0, 0, 0, 0,  0,  0, 0, 0,
    0, 0, 4, 8,  8,  4, 0, 0,
    0, 0, 8, 12, 12, 8, 0, 0,
    0, 0, 8, 10, 10, 8, 0, 0,
    0, 0, 0, 4,  4,  0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0,
    0, 0, 0, 0,  0,  0, 0, 0,
};

// Used while the enemy still has more than 1200 of piece material. It is added before the scaling
// by enemy material, so its weight fades as pieces come off.
const int REF_KING[64] = {
    -60, -60, -60, -60, -60, -60, -60, -60,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -60, -60, -60, -60, -60, -60, -60, -60,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -40, -40, -40, -40, -40, -40, -40, -40,
    0,   0,   -15, -15, -15, -15, 0,   0,
    0,   10,  10,  8,   10,  8,   10,  0,
};

// Endgame counterpart of REF_KING: values grow from 0 in the corners to 60 on the four centre
// squares, so the king is drawn forward instead of kept at home.
const int REF_KING_END[64] = {
    0,  10, 20, 30, 30, 20, 10, 0,
    10, 20, 30, 40, 40, 30, 20, 10,
    20, 30, 40, 50, 50, 40, 30, 20,
    30, 40, 50, 60, 60, 50, 40, 30,
    30, 40, 50, 60, 60, 50, 40, 30,
    20, 30, 40, 50, 50, 40, 30, 20,
    10, 20, 30, 40, 40, 30, 20, 10,
    0,  10, 20, 30, 30, 20, 10, 0,
};

// Row 0 is rank 8 and row 7 is rank 1, so white pawns move towards smaller rows and black pawns
// towards larger ones. Every comparison of rows below depends on this direction.
int row_of(int sq) { return sq / 8; }
int file_of(int sq) { return sq % 8; }
// Flips the rank and keeps the file, which lets black use the white tables: a2 is 48, row 6, and
// becomes row 1, square 8, which is a7.
int mirror(int sq) { return (7 - row_of(sq)) * 8 + file_of(sq); }

// Seven minus the number of king steps between two squares. From e1 (60) to e8 (4) the rows differ
// by 7, giving 0; from e1 to e6 (20) they differ by 5, giving 2.
int closeness(int a, int b)
{
    const int df = std::abs(file_of(a) - file_of(b));
    const int dr = std::abs(row_of(a) - row_of(b));
    return 7 - (df > dr ? df : dr);
}

// Takes either colour's code, since the sign is dropped. Kings and empty squares are worth 0.
int value_of(int code)
{
    switch (std::abs(code)) {
    case QUEEN: return 900;
    case ROOK: return 500;
    case BISHOP: return 310;
    case KNIGHT: return 300;
    case PAWN: return 100;
    default: return 0;
    }
}

// One position as the reference sees it.
struct Position {
    // Positive codes are white pieces, negative ones black, 0 is empty; the kind is the absolute
    // value.
    int board[64];
    int side;
    // Bit 1 is white's kingside right, 2 white's queenside, 4 black's kingside and 8 black's
    // queenside. The masks 3 and 12 below therefore ask whether a colour has either right left.
    int rights;
    // The rights alone cannot tell a king that has castled from one that lost its rights by
    // moving, and the king terms treat the two differently, so the flags are carried separately.
    bool white_castled;
    bool black_castled;
};

// Copies the values out of the engine's current position, so a Reference built from the result
// keeps its own board whatever moves are made on pos later.
Position capture_engine_position()
{
    Position p;
    for (int sq = 0; sq < 64; sq++)
        p.board[sq] = pos.board[sq];
    p.side = pos.side_to_move;
    p.rights = pos.castling_rights;
    p.white_castled = pos.white_has_castled;
    p.black_castled = pos.black_has_castled;
    return p;
}

// Row and file are tested separately because a plain index would wrap: one step right of h8 (7) is
// index 8, which is a7.
bool on_board(int r, int f) { return r >= 0 && r < 8 && f >= 0 && f < 8; }

// Whether a piece of colour `by` (1 or -1) could capture on sq.
bool attacked(const Position &p, int sq, int by)
{
    const int r = row_of(sq), f = file_of(sq);
    // A white pawn attacks the row above it (smaller row), a black one below.
    const int pr = r + (by == 1 ? 1 : -1);
    // The scan looks from the target back to the attacker. For b6 (17) and by = -1 it checks a7
    // and c7 in row 1, the squares from which a black pawn captures onto b6.
    for (int df : {-1, 1})
        if (on_board(pr, f + df) && p.board[pr * 8 + f + df] == by * PAWN)
            return true;
    static const int knight[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
    for (const auto &d : knight)
        if (on_board(r + d[0], f + d[1]) && p.board[(r + d[0]) * 8 + f + d[1]] == by * KNIGHT)
            return true;
    for (int dr = -1; dr <= 1; dr++)
        for (int df = -1; df <= 1; df++)
            if ((dr || df) && on_board(r + dr, f + df) && p.board[(r + dr) * 8 + f + df] == by * KING)
                return true;
    // The first four directions are straight and the last four diagonal. The test i < 4 below
    // picks rook or bishop from that order, so entries cannot be shuffled.
    static const int rays[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int i = 0; i < 8; i++) {
        const bool straight = i < 4;
        int rr = r + rays[i][0], ff = f + rays[i][1];
        // Walks outwards until the first occupied square. That piece either attacks along the ray
        // or blocks everything behind it, so the ray ends there in both cases.
        while (on_board(rr, ff)) {
            const int code = p.board[rr * 8 + ff];
            if (code != 0) {
                if (code == by * QUEEN || code == by * (straight ? ROOK : BISHOP))
                    return true;
                break;
            }
            rr += rays[i][0];
            ff += rays[i][1];
        }
    }
    // Only the geometry counts: a pinned piece is still reported as attacking.
    return false;
}

// The evaluation split into its terms, all from white's point of view.
struct Terms {
    // Piece and pawn material together, white minus black. A new term must be added here, in
    // white_total() and in describe(), or the printed parts no longer sum to the score.
    int material_sum = 0;
    // A flat 30 for the side with more pawns, however large the lead.
    int majority = 0;
    int pawns = 0;
    int knights = 0;
    int bishops = 0;
    int rooks = 0;
    int queens = 0;
    int kings = 0;
    int imbalance = 0;
    int pair = 0;
    int white_total() const
    {
        return material_sum + majority + pawns + knights + bishops + rooks + queens + kings + imbalance + pair;
    }
    std::string describe() const
    {
        std::ostringstream o;
        o << "material " << material_sum << ", majority " << majority << ", pawns " << pawns << ", knights "
          << knights << ", bishops " << bishops << ", rooks " << rooks << ", queens " << queens << ", kings "
          << kings << ", imbalance " << imbalance << ", pair " << pair;
        return o.str();
    }
};

// Which rules the reference applied, so that the random positions can be
// shown to reach them.
enum Rule {
    // The order must match RULE_NAMES, which is indexed by these values. RULE_COUNT stays last
    // because it sizes both that array and the counters.
    DOUBLED, ISOLATED, BACKWARD, UNSUPPORTED, PASSED, PASSED_BACKED, OUTPOST, OUTPOST_BACKED, TRAPPED,
    ROOK_OPEN, ROOK_HALF_OPEN, ROOK_SEVENTH, ROOK_SEVENTH_PAIR, ROOK_SHUT_IN, ROOK_HEMMED, QUEEN_SEVENTH,
    EARLY_QUEEN, KING_SAFETY, KING_CHASE, KING_ENDGAME, WING_SHELTER, CENTRE_FILES, FLANK_PAWN_GONE,
    SCALED_DOWN, UNCASTLED, NO_RIGHTS, IMBALANCE_QUEEN, IMBALANCE_140, IMBALANCE_35, IMBALANCE_SKIPPED,
    BISHOP_PAIR, RULE_COUNT
};
// A missing entry would still compile and leave a null pointer at the end of the array, so add a
// name together with each new rule.
const char *const RULE_NAMES[RULE_COUNT] = {
    "doubled", "isolated", "backward", "unsupported", "passed", "passed+50", "outpost", "outpost backed",
    "trapped bishop", "rook open file", "rook half-open file", "rook seventh", "two rooks seventh",
    "rook shut in", "rook hemmed in", "queen seventh", "early queen", "king safety", "king chase",
    "king endgame table", "wing shelter", "centre files", "flank pawn gone", "safety scaled down",
    "uncastled", "no rights left", "imbalance 70", "imbalance 140", "imbalance 35", "imbalance skipped",
    "bishop pair",
};
// One object is shared by all positions of the playout test, so the counts add up over the whole
// run.
struct Coverage {
    long count[RULE_COUNT] = {};
};

// Scores one position in two stages. The constructor makes a single pass for pawn structure, king
// squares and material counts; terms() then walks the board again and rates each piece from them.
// The split is needed because a piece's value depends on squares the walk has not reached yet.
// Both kings must be on the board, as the king squares are used as indices without a check.
class Reference {
public:
    explicit Reference(const Position &given, Coverage *coverage = nullptr) : p(given), cov(coverage)
    {
        // Per-file rearmost pawns, with the two sentinel files.
        for (int x = 0; x < 10; x++) {
            // The empty values sit on rows where no pawn of a legal position can stand: 0 means no
            // white pawn on the file, 7 no black one. Files 0 and 9 keep them for good, so a pawn
            // on the a or h file can look at both neighbours without an edge test.
            W[x] = 0;
            B[x] = 7;
        }
        for (int sq = 0; sq < 64; sq++) {
            const int code = p.board[sq], x = file_of(sq) + 1, r = row_of(sq);
            // The rearmost white pawn has the largest row, the rearmost black pawn the smallest.
            if (code == PAWN && r > W[x])
                W[x] = r;
            if (code == -PAWN && r < B[x])
                B[x] = r;
            if (code == KING)
                wk = sq;
            if (code == -KING)
                bk = sq;
            // An empty square falls into colour 1 here, but its kind is 0, so none of the counts
            // below is touched.
            const int colour = code > 0 ? 0 : 1;
            const int kind = std::abs(code);
            if (kind == PAWN)
                pawn_material[colour] += 100;
            else if (kind != KING && kind != 0)
                piece_material[colour] += value_of(code);
            if (kind == BISHOP || kind == KNIGHT)
                minors[colour]++;
            // A queen weighs as two rooks in this count, which makes queen against two rooks a
            // level balance that imbalance() then settles by looking at the queens.
            if (kind == QUEEN)
                majors[colour] += 2;
            if (kind == ROOK)
                majors[colour]++;
        }
    }

    // Shelter of one file for the white king, never above 0. An own pawn on its start row costs
    // nothing, one step forward 30, further 60, a missing one 80; the black pawn adds up to 15
    // more. With both pawns gone the file costs 80 + 15 = 95.
    int lkp(int x) const
    {
        int v = W[x] == 6 ? 0 : W[x] == 5 ? -30 : W[x] == 0 ? -80 : -60;
        v += B[x] == 7 ? -15 : B[x] == 5 ? -10 : B[x] == 4 ? -5 : 0;
        return v;
    }
    // The black king's version of lkp(): rows are mirrored, so black's start row is 1, and the two
    // pawn arrays swap roles.
    int dkp(int x) const
    {
        int v = B[x] == 1 ? 0 : B[x] == 2 ? -30 : B[x] == 7 ? -80 : -60;
        v += W[x] == 0 ? -15 : W[x] == 2 ? -10 : W[x] == 3 ? -5 : 0;
        return v;
    }

    // Pawns on the d or e file wing: each of the three files around the king.
    int centre_files(int f) const
    {
        int s = 0;
        // Array index x is the file number plus one, so f to f + 2 covers the king's own file and
        // its two neighbours. A file with no pawns costs 20, one with pawns of a single colour 9.
        for (int x = f; x <= f + 2; x++) {
            const bool white = W[x] != 0, black = B[x] != 7;
            if (!white && !black)
                s -= 20;
            else if (white != black)
                s -= 9;
        }
        return s;
    }

    int king_safety_white() const
    {
        const int f = file_of(wk);
        int s = REF_KING[wk];
        // A king on files a to c is judged by those three files, whichever it stands on, with the
        // c file at half weight. The halving truncates towards zero: -95 / 2 gives -47.
        if (f <= 2) {
            s += lkp(1) + lkp(2) + lkp(3) / 2;
            hit(WING_SHELTER);
        } else if (f >= 5) {
            s += lkp(8) + lkp(7) + lkp(6) / 2;
            hit(WING_SHELTER);
        } else {
            s += centre_files(f);
            hit(CENTRE_FILES);
            // Applies only while white may still castle. Every a, b, c, f, g or h file whose
            // rearmost white pawn is not on row 6, or that has none, costs 15, up to 90 in all.
            if (!p.white_castled && (p.rights & 3))
                for (int x : {1, 2, 3, 6, 7, 8})
                    if (W[x] != 6) {
                        s -= 15;
                        hit(FLANK_PAWN_GONE);
                    }
        }
        // Scales by the opponent's pieces; 3120 is a full set without pawns: 900 + 2 * 500 + 2 *
        // 310 + 2 * 300. The product must come before the division, since the ratio alone would
        // truncate to 0 for any smaller army.
        s = s * piece_material[1] / 3120;
        if (piece_material[1] < 3120)
            hit(SCALED_DOWN);
        // These penalties come after the scaling and so keep their full size. With no rights left
        // they add up to 10 + 4 + 6 + 20 = 40. In the start position the king's 10 for e1 and the
        // 10 here cancel out.
        if (!p.white_castled) {
            hit(UNCASTLED);
            s -= 10;
            if (!(p.rights & 2))
                s -= 4;
            if (!(p.rights & 1))
                s -= 6;
            if (!(p.rights & 3)) {
                s -= 20;
                hit(NO_RIGHTS);
            }
        }
        return s;
    }

    // Mirrors king_safety_white(): the table is read through mirror(), the scaling uses white's
    // pieces, and bits 8 and 4 stand where 2 and 1 did. The result is black's own gain, which
    // terms() subtracts.
    int king_safety_black() const
    {
        const int f = file_of(bk);
        int s = REF_KING[mirror(bk)];
        if (f <= 2) {
            s += dkp(1) + dkp(2) + dkp(3) / 2;
            hit(WING_SHELTER);
        } else if (f >= 5) {
            s += dkp(8) + dkp(7) + dkp(6) / 2;
            hit(WING_SHELTER);
        } else {
            s += centre_files(f);
            hit(CENTRE_FILES);
            if (!p.black_castled && (p.rights & 12))
                for (int x : {1, 2, 3, 6, 7, 8})
                    if (B[x] != 1) {
                        s -= 15;
                        hit(FLANK_PAWN_GONE);
                    }
        }
        s = s * piece_material[0] / 3120;
        if (piece_material[0] < 3120)
            hit(SCALED_DOWN);
        if (!p.black_castled) {
            hit(UNCASTLED);
            s -= 10;
            if (!(p.rights & 8))
                s -= 4;
            if (!(p.rights & 4))
                s -= 6;
            if (!(p.rights & 12)) {
                s -= 20;
                hit(NO_RIGHTS);
            }
        }
        return s;
    }

    // Three exclusive cases chosen by the enemy's pieces, pawns not counted: over 1200 the king
    // needs shelter; with none left, while white still has a piece, it closes in on the other
    // king; otherwise it heads for the centre. If neither side has pieces, the last case applies.
    int king_term_white() const
    {
        if (piece_material[1] > 1200) {
            hit(KING_SAFETY);
            return king_safety_white();
        }
        if (piece_material[1] == 0 && piece_material[0] > 0) {
            hit(KING_CHASE);
            // With kings on e1 and e6 the closeness is 2, so this gives 12.
            return 6 * closeness(wk, bk);
        }
        hit(KING_ENDGAME);
        return REF_KING_END[wk];
    }
    int king_term_black() const
    {
        if (piece_material[0] > 1200) {
            hit(KING_SAFETY);
            return king_safety_black();
        }
        if (piece_material[0] == 0 && piece_material[1] > 0) {
            hit(KING_CHASE);
            return 6 * closeness(bk, wk);
        }
        hit(KING_ENDGAME);
        return REF_KING_END[mirror(bk)];
    }

    // Recomputes everything on each call and counts rule hits as it goes, so calling it twice on
    // one object counts them twice. The coverage check only asks whether a count is zero, so
    // repeats do not change its result.
    Terms terms() const
    {
        Terms t;
        t.material_sum = piece_material[0] + pawn_material[0] - piece_material[1] - pawn_material[1];
        if (pawn_material[0] > pawn_material[1])
            t.majority = 30;
        else if (pawn_material[1] > pawn_material[0])
            t.majority = -30;

        int queens[2] = {0, 0}, bishops[2] = {0, 0};
        int rooks_on_7 = 0, rooks_on_2 = 0;
        // Row 1, squares 8 to 15, is the seventh rank for white; row 6, squares 48 to 55, is the
        // same for black.
        for (int sq = 8; sq < 16; sq++)
            rooks_on_7 += p.board[sq] == ROOK;
        for (int sq = 48; sq < 56; sq++)
            rooks_on_2 += p.board[sq] == -ROOK;
        // These flags are collected for the whole rank first. A rook on a7 is visited before a
        // pawn on h7, so the main loop could not answer the question on its way.
        bool black_pawn_on_7 = false, white_pawn_on_2 = false, white_rook_on_7 = false, black_rook_on_2 = false;
        for (int sq = 8; sq < 16; sq++) {
            black_pawn_on_7 |= p.board[sq] == -PAWN;
            white_rook_on_7 |= p.board[sq] == ROOK;
        }
        for (int sq = 48; sq < 56; sq++) {
            white_pawn_on_2 |= p.board[sq] == PAWN;
            black_rook_on_2 |= p.board[sq] == -ROOK;
        }

        for (int sq = 0; sq < 64; sq++) {
            const int code = p.board[sq];
            const int r = row_of(sq), f = file_of(sq), x = f + 1;
            switch (code) {
            case PAWN: {
                int v = REF_PAWN[sq];
                // True when another white pawn stands behind on the same file. The rearmost pawn
                // is not charged, so two pawns on a file cost 10 and three cost 20.
                if (W[x] > r) {
                    v -= 10;
                    hit(DOUBLED);
                }
                const int L = W[x - 1], R = W[x + 1];
                // At most one of these three applies. Isolated: no white pawn on either
                // neighbouring file. Next: every neighbour is further advanced. Last: some
                // neighbour is level or behind, but the rearmost of neither file is exactly one
                // row back. After 1.e4 the e-pawn has d2 and f2 two rows behind and loses 5.
                if (L == 0 && R == 0) {
                    v -= 25;
                    hit(ISOLATED);
                } else if (L < r && R < r) {
                    v -= 8;
                    hit(BACKWARD);
                } else if (r <= 5 && L != r + 1 && R != r + 1) {
                    v -= 5;
                    hit(UNSUPPORTED);
                }
                // Passed means no black pawn on the three files is still ahead. Level pawns do not
                // stop it: with white on e5 and black on d5 both count as passed, white for (7 -
                // 3) * 20 = 80.
                if (B[x - 1] >= r && B[x] >= r && B[x + 1] >= r) {
                    v += (7 - r) * 20;
                    hit(PASSED);
                    // Extra for a passed pawn on the seventh or sixth rank with a neighbour's
                    // rearmost pawn one row behind. With pawns on a7 and b6, the a-pawn gets 120 +
                    // 50, while the b-pawn gets 100 and no extra because a7 is ahead of it.
                    if ((r == 1 || r == 2) && (L == r + 1 || R == r + 1)) {
                        v += 50;
                        hit(PASSED_BACKED);
                    }
                }
                t.pawns += v;
                break;
            }
            case -PAWN: {
                // Here v is already from white's point of view, so the signs are reversed against
                // the white case: penalties are added and bonuses subtracted.
                int v = -REF_PAWN[mirror(sq)];
                if (B[x] < r) {
                    v += 10;
                    hit(DOUBLED);
                }
                const int L = B[x - 1], R = B[x + 1];
                if (L == 7 && R == 7) {
                    v += 25;
                    hit(ISOLATED);
                } else if (L > r && R > r) {
                    v += 8;
                    hit(BACKWARD);
                } else if (r >= 2 && L != r - 1 && R != r - 1) {
                    v += 5;
                    hit(UNSUPPORTED);
                }
                // Black advances towards larger rows, so the bonus is r * 20, from 20 on row 1 to
                // 120 on row 6.
                if (W[x - 1] <= r && W[x] <= r && W[x + 1] <= r) {
                    v -= r * 20;
                    hit(PASSED);
                    if ((r == 5 || r == 6) && (L == r - 1 || R == r - 1)) {
                        v -= 50;
                        hit(PASSED_BACKED);
                    }
                }
                t.pawns += v;
                break;
            }
            case KNIGHT:
                t.knights += REF_KNIGHT[sq] + outpost_white(sq);
                break;
            case -KNIGHT:
                // Both parts are black's gain, so the whole sum is subtracted.
                t.knights -= REF_KNIGHT[mirror(sq)] + outpost_black(sq);
                break;
            case BISHOP: {
                bishops[0]++;
                int v = REF_BISHOP[sq];
                // A bishop on a7 shut in by a black pawn on b6 that black protects; unprotected,
                // the pawn could simply be taken. With black pawns on b6 and c7 the c-pawn guards
                // b6, and the bishop is rated -10 - 200.
                if (sq == 8 && p.board[17] == -PAWN && attacked(p, 17, -1))
                    {
                    v -= 200;
                    hit(TRAPPED);
                }
                // The same pattern on the other wing: bishop h7, pawn g6.
                if (sq == 15 && p.board[22] == -PAWN && attacked(p, 22, -1))
                    {
                    v -= 200;
                    hit(TRAPPED);
                }
                t.bishops += v + outpost_white(sq);
                break;
            }
            case -BISHOP: {
                bishops[1]++;
                int v = REF_BISHOP[mirror(sq)];
                // Black's mirror images are a2 with a white pawn on b3, and below h2 with one on
                // g3. Here v stays black's own value until it is subtracted.
                if (sq == 48 && p.board[41] == PAWN && attacked(p, 41, 1))
                    {
                    v -= 200;
                    hit(TRAPPED);
                }
                if (sq == 55 && p.board[46] == PAWN && attacked(p, 46, 1))
                    {
                    v -= 200;
                    hit(TRAPPED);
                }
                t.bishops -= v + outpost_black(sq);
                break;
            }
            case ROOK: {
                int v = 0;
                // No white pawn on the file: 15 if black has none either, 10 if a black pawn
                // remains.
                if (W[x] == 0) {
                    v += B[x] == 7 ? 15 : 10;
                    hit(B[x] == 7 ? ROOK_OPEN : ROOK_HALF_OPEN);
                }
                // The seventh rank pays only with a target: the black king on its first row or a
                // black pawn on the seventh.
                if (r == 1 && (bk <= 7 || black_pawn_on_7)) {
                    v += 20;
                    hit(ROOK_SEVENTH);
                    // Both rooks pass through here and each gets the extra 20. Rooks on a7 and b7
                    // with the king on e8 earn 2 * (15 + 20 + 20) = 110. The count must be exactly
                    // two.
                    if (rooks_on_7 == 2) {
                        v += 20;
                        hit(ROOK_SEVENTH_PAIR);
                    }
                }
                // Rook on a1 or b1 with its own king on b1 or c1, between it and the centre; the
                // next test covers g1 and h1 with the king on f1 or g1.
                if ((sq == 56 || sq == 57) && (wk == 57 || wk == 58))
{
                    v -= 30;
                    hit(ROOK_SHUT_IN);
                }
                if ((sq == 62 || sq == 63) && (wk == 61 || wk == 62))
{
                    v -= 30;
                    hit(ROOK_SHUT_IN);
                }
                // Pieces of either colour count as neighbours. The file test comes first, or sq -
                // 1 and sq + 1 would reach another row or, on h1, leave the array.
                if (f != 0 && f != 7 && p.board[sq - 1] != 0 && p.board[sq + 1] != 0) {
                    v -= 20;
                    hit(ROOK_HEMMED);
                }
                t.rooks += v;
                break;
            }
            case -ROOK: {
                int v = 0;
                if (B[x] == 7) {
                    v += W[x] == 0 ? 15 : 10;
                    hit(W[x] == 0 ? ROOK_OPEN : ROOK_HALF_OPEN);
                }
                if (r == 6 && (wk >= 56 || white_pawn_on_2)) {
                    v += 20;
                    hit(ROOK_SEVENTH);
                    if (rooks_on_2 == 2) {
                        v += 20;
                        hit(ROOK_SEVENTH_PAIR);
                    }
                }
                // Black's corner cases: a8 or b8 with the king on b8 or c8, then g8 or h8 with the
                // king on f8 or g8.
                if ((sq == 0 || sq == 1) && (bk == 1 || bk == 2))
{
                    v -= 30;
                    hit(ROOK_SHUT_IN);
                }
                if ((sq == 6 || sq == 7) && (bk == 5 || bk == 6))
{
                    v -= 30;
                    hit(ROOK_SHUT_IN);
                }
                if (f != 0 && f != 7 && p.board[sq - 1] != 0 && p.board[sq + 1] != 0) {
                    v -= 20;
                    hit(ROOK_HEMMED);
                }
                t.rooks -= v;
                break;
            }
            case QUEEN: {
                queens[0]++;
                int v = 0;
                if (r == 1 && white_rook_on_7) {
                    v += 30;
                    hit(QUEEN_SEVENTH);
                }
                // While white can still castle, a queen anywhere but d1 (59) costs 12. The penalty
                // ends once white has castled or lost both rights.
                if (!p.white_castled && (p.rights & 3) && sq != 59) {
                    v -= 12;
                    hit(EARLY_QUEEN);
                }
                // Up to 18 for a queen right beside the enemy king. A queen on d4 with the king on
                // e8 is four rows away, so 3 * 3 = 9.
                v += 3 * closeness(sq, bk);
                t.queens += v;
                break;
            }
            case -QUEEN: {
                queens[1]++;
                int v = 0;
                if (r == 6 && black_rook_on_2) {
                    v += 30;
                    hit(QUEEN_SEVENTH);
                }
                // Square 3 is d8, black's counterpart of d1.
                if (!p.black_castled && (p.rights & 12) && sq != 3) {
                    v -= 12;
                    hit(EARLY_QUEEN);
                }
                v += 3 * closeness(sq, wk);
                t.queens -= v;
                break;
            }
            case KING:
                t.kings += king_term_white();
                break;
            case -KING:
                t.kings -= king_term_black();
                break;
            default:
                break;
            }
        }

        // One side must have more than a knight's worth of pieces. A lone knight on d4 stays at
        // 300 and is skipped, ending at 284; a lone bishop is worth 310, so it gets the 140 and
        // ends at 434.
        if (piece_material[0] > 300 || piece_material[1] > 300) {
            t.imbalance = imbalance(queens);
            const int size = std::abs(t.imbalance);
            if (size)
                hit(size == 70 ? IMBALANCE_QUEEN : size == 140 ? IMBALANCE_140 : IMBALANCE_35);
        } else {
            hit(IMBALANCE_SKIPPED);
        }
        // Exactly two bishops earn the pair; a third one from a promotion would lose it. The
        // colours of their squares are not looked at.
        if (bishops[0] == 2)
            t.pair += 20;
        if (bishops[1] == 2)
            t.pair -= 20;
        if (bishops[0] == 2 || bishops[1] == 2)
            hit(BISHOP_PAIR);
        return t;
    }

    // terms() speaks for white; the result is turned to the side to move, to be comparable with
    // evaluate(). After 1.e4 white is 43 ahead, so with black to move the score is -43.
    int score() const
    {
        const int s = terms().white_total();
        return p.side == 1 ? s : -s;
    }

    // Indexed by file plus one, with 0 and 9 as the edge files; the constructor fills them before
    // anything reads them.
    int W[10], B[10];
    int wk = -1, bk = -1;
    // Index 0 is white, 1 black, in all four arrays below. Pawns are kept apart because the king
    // terms and the imbalance gate look at pieces only.
    int piece_material[2] = {0, 0};
    int pawn_material[2] = {0, 0};
    int minors[2] = {0, 0};
    int majors[2] = {0, 0};

private:
    // The square counts only if neither neighbouring file has a black pawn still above it, since
    // such a pawn could advance and attack the piece. Pawns level with it or past it are no
    // danger.
    int outpost_white(int sq) const
    {
        const int o = REF_OUTPOST[sq], r = row_of(sq), x = file_of(sq) + 1;
        if (o <= 0 || B[x - 1] < r || B[x + 1] < r)
            return 0;
        // The two squares diagonally behind, from which a white pawn protects the piece. On d5
        // with pawns on c4 and e4 the bonus is 10 + 6 + 6 = 22.
        const bool left = p.board[sq + 7] == PAWN, right = p.board[sq + 9] == PAWN;
        hit(left || right ? OUTPOST_BACKED : OUTPOST);
        return o + (left || right ? 6 : 0) + (left && right ? 6 : 0);
    }
    // The black piece's own gain (the caller subtracts it).
    int outpost_black(int sq) const
    {
        // Black's support stands on the row above, hence the minus signs. Only rows 3 to 6 get
        // past the table test, so these indices stay in range.
        const int o = REF_OUTPOST[mirror(sq)], r = row_of(sq), x = file_of(sq) + 1;
        if (o <= 0 || W[x - 1] > r || W[x + 1] > r)
            return 0;
        const bool left = p.board[sq - 7] == -PAWN, right = p.board[sq - 9] == -PAWN;
        hit(left || right ? OUTPOST_BACKED : OUTPOST);
        return o + (left || right ? 6 : 0) + (left && right ? 6 : 0);
    }

    // Compares counts of minor and major pieces, not their values. The order of the tests matters:
    // equal minors are settled first, then equal majors, and only then the trades of one kind for
    // the other.
    int imbalance(const int queens[2]) const
    {
        const int white_min = minors[0], black_min = minors[1], white_maj = majors[0], black_maj = majors[1];
        if (white_min == black_min) {
            if (white_maj == black_maj) {
                // Minors and majors are both level, so a queen on one side only means she faces
                // two rooks: 70 for the queen's side.
                if (queens[0] > 0 && queens[1] == 0)
                    return 70;
                if (queens[1] > 0 && queens[0] == 0)
                    return -70;
                return 0;
            }
            return white_maj > black_maj ? 140 : -140;
        }
        if (white_maj == black_maj)
            return white_min > black_min ? 140 : -140;
        // White is one rook's weight short. Two or more extra minors make up for it and earn 140;
        // a single one, rook against minor piece, leaves white at -35; anything else is 0.
        if (black_maj == white_maj + 1) {
            if (white_min >= black_min + 2)
                return 140;
            if (white_min == black_min + 1)
                return -35;
            return 0;
        }
        if (white_maj == black_maj + 1) {
            if (black_min >= white_min + 2)
                return -140;
            if (black_min == white_min + 1)
                return 35;
            return 0;
        }
        // A gap of two is the queen's weight. It takes three extra minors to earn 140: a queen
        // against a bishop and two knights gives -140, against a bishop and one knight 0.
        if (std::abs(white_maj - black_maj) == 2) {
            if (white_min >= black_min + 3)
                return 140;
            if (black_min >= white_min + 3)
                return -140;
        }
        return 0;
    }

    // Can be const because only the object behind the pointer changes. Without a Coverage, as in
    // the worked positions, nothing is counted.
    void hit(Rule r) const
    {
        if (cov)
            cov->count[r]++;
    }

    // Held by value, so the temporary returned by capture_engine_position() may go away while the
    // Reference is in use.
    Position p;
    Coverage *cov;
};

// Text for the failure report only. After the placement, side and rights it appends the two
// castled flags, which a FEN cannot express although the score depends on them.
std::string board_fen()
{
    // The index is the absolute piece code, so the order must follow the board's numbering: king,
    // queen, bishop, knight, rook, pawn.
    static const char letters[] = " kqbnrp";
    std::string s;
    for (int r = 0; r < 8; r++) {
        int empty = 0;
        for (int f = 0; f < 8; f++) {
            const int code = pos.board[r * 8 + f];
            if (code == 0) {
                empty++;
                continue;
            }
            if (empty)
                s += char('0' + empty);
            empty = 0;
            const char c = letters[std::abs(code)];
            s += code > 0 ? char(c - 'a' + 'A') : c;
        }
        // Writes out a run of empty squares that reaches the h file; the counter starts afresh on
        // each row, so runs do not cross the slash.
        if (empty)
            s += char('0' + empty);
        if (r < 7)
            s += '/';
    }
    s += pos.side_to_move == WHITE ? " w " : " b ";
    std::string rights;
    if (pos.castling_rights & 1) rights += 'K';
    if (pos.castling_rights & 2) rights += 'Q';
    if (pos.castling_rights & 4) rights += 'k';
    if (pos.castling_rights & 8) rights += 'q';
    s += rights.empty() ? "-" : rights;
    s += " castled(w,b)=";
    s += pos.white_has_castled ? '1' : '0';
    s += pos.black_has_castled ? '1' : '0';
    return s;
}

// The mix is deliberate in its effect: castled and uncastled kings, pawn endings, unequal material
// and bare files each lead the playouts to different rules, which the coverage check at the end
// requires.
const char *const PLAYOUT_STARTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 9",
    "r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R b KQkq - 4 8",
    "2r2rk1/1p3ppp/p1n1b3/3p4/3P4/P1N1B3/1P3PPP/2R2RK1 w - - 0 20",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "4k3/pp3ppp/2p5/8/8/2P5/PP3PPP/4K3 w - - 0 1",
    "3rk3/1b3ppp/p7/1p6/8/1P2B3/P4PPP/2R3K1 b - - 0 30",
    "6k1/5pp1/4n2p/8/2B5/6P1/5P1P/6K1 w - - 0 40",
    "1q4k1/5ppp/8/8/8/8/5PPP/1R2R1K1 w - - 0 40",
    "r2q1rk1/pp3ppp/3p1n2/2pNp3/2P1P3/3P4/PP3PPP/R2Q1RK1 w - - 0 12",
    "r1b1k2r/pppp1ppp/2n2n2/2b1p3/4P3/3P4/PPP2PPP/R1BQK2R w KQkq - 0 6",
    // No pawns at all, strong opposition: every file open around both kings.
    "r2qk2r/8/8/8/8/8/8/R2QK2R w KQkq - 0 1",
};

}  // namespace

// Worked positions whose full value is known by hand: they hold the reference
// itself to the rules before it is trusted as a judge of the engine.
TEST(eval_reference, matches_hand_computed_positions)
{
    struct Case {
        const char *fen;
        // From the side to move. For the pawns on a7 and b6: 200 material, 30 majority, 175 for
        // the a-pawn, 100 for the b-pawn, and king terms that cancel, 505 in all.
        int value;
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", -43},
        {"4k3/P7/1P6/8/8/8/8/4K3 w - - 0 1", 505},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 24},
        {"4k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", -74},
        {"4k3/8/2b2n2/8/3R4/8/8/4K3 w - - 0 1", -245},
        {"4k3/8/2b5/8/3R4/8/8/4K3 w - - 0 1", 235},
        {"4k3/8/2r2r2/8/3Q4/8/8/4K3 w - - 0 1", -51},
        {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", 284},
        {"4k3/8/8/8/3B4/8/8/4K3 w - - 0 1", 434},
        {"4k3/RR6/8/8/8/8/8/4K3 w - - 0 1", 1220},
        {"4k3/8/8/3N4/2P1P3/8/8/4K3 w - - 0 1", 616},
        {"4k3/8/2bnn3/8/8/8/8/3QK3 w - - 0 1", -165},
        {"4k3/8/2bn4/8/8/8/8/3QK3 w - - 0 1", 280},
        {"8/RR6/4k3/8/8/8/8/4K3 w - - 0 1", 1132},
    };
    for (const Case &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(Reference(capture_engine_position()).score(), c.value) << c.fen;
    }
}

TEST(eval_reference, random_playouts_agree_with_reference)
{
    Rng rng{20240611};
    Coverage coverage;
    int positions = 0, mismatches = 0;
    std::ostringstream report;
    // Must run with no move made between the two calculations: evaluate() and the capture both
    // read the engine's current position.
    const auto compare = [&] {
        const int engine = evaluate();
        const Reference ref(capture_engine_position(), &coverage);
        const int expected = ref.score();
        positions++;
        // The counter goes up on every difference because the comparison is tested first, but only
        // the first twelve are written to the report.
        if (engine != expected && ++mismatches <= 12)
            report << board_fen() << ": evaluate " << engine << ", reference " << expected << " ("
                   << ref.terms().describe() << ")\n";
    };
    // Captures are preferred half of the time, so that games thin out into
    // endings and unequal material.
    const auto pick = [&](const std::vector<move> &all) {
        // A capture is a move whose two squares hold opposite signs. En passant lands on an empty
        // square, giving a product of 0, so it is left among the other moves.
        std::vector<move> captures;
        for (const move &m : all)
            if (pos.board[m.to] * pos.board[m.from] < 0)
                captures.push_back(m);
        const std::vector<move> &pool = (!captures.empty() && rng.next() % 2 == 0) ? captures : all;
        // Needs at least one legal move, since the size is the divisor. When the draw goes against
        // captures, the full list is used, so a capture can still be chosen.
        return pool[rng.next() % pool.size()];
    };
    for (const char *start : PLAYOUT_STARTS)
        for (int game = 0; game < 6; game++)
            ASSERT_NO_FATAL_FAILURE(playout(start, 70, compare, pick));
    EXPECT_GT(positions, 3000);
    // The positions must reach the rules, or agreement proves little.
    // Trapped bishops and two rooks on the seventh are left to the worked
    // positions: random play hardly ever sets them up.
    std::ostringstream unreached;
    for (int r = 0; r < RULE_COUNT; r++) {
        if (r == TRAPPED || r == ROOK_SEVENTH_PAIR)
            continue;
        // Collects all rules with a zero count, so one failure names every gap at once.
        if (coverage.count[r] == 0)
            unreached << " " << RULE_NAMES[r];
    }
    EXPECT_EQ(unreached.str(), "") << "rules never applied in the random positions";
    EXPECT_EQ(mismatches, 0) << mismatches << " of " << positions << " positions differ; first ones:\n"
                             << report.str();
}
