#include "eval/tuned.h"

#include <cstdint>
#include <initializer_list>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/material.h"
#include "board/squareset.h"
#include "eval/tuned_weights.h"

// What the evaluation reads of the position, all in these three: the
// square set of a piece code, a side's king square (by side index) and
// the side to move.
static inline uint64_t squares_of(int code) { return squares_of_code(code); }
static inline int king_of(int s) { return pos.king_square[s]; }
static inline bool white_to_move() { return pos.side_to_move == WHITE; }

// Sides go by index here: 0 White, 1 Black.
static inline int code_of(int s, int kind) { return s == 0 ? kind : -kind; }
static inline uint64_t bit(int sq) { return uint64_t{1} << sq; }
// Counted in registers: the build targets generic x86-64, where the
// builtin is a library call, and the evaluation counts often.
static inline int count(uint64_t set)
{
    set -= (set >> 1) & 0x5555555555555555ULL;
    set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
    set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((set * 0x0101010101010101ULL) >> 56);
}

constexpr uint64_t FILE_A = 0x0101010101010101ULL;
constexpr uint64_t FILE_H = FILE_A << 7;
// a8, the square 0, is a light square, and so is every square of even row + file.
constexpr uint64_t LIGHT_SQUARES = 0xAA55AA55AA55AA55ULL;

// Rank counted from the side's own first rank (0) to its eighth (7);
// squares run from a8 (0), so White's first rank is row 7.
static inline int relative_rank(int s, int sq) { return s == 0 ? 7 - (sq >> 3) : sq >> 3; }
// The square a side's piece tables read: Black reads White's mirror.
static inline int relative_square(int s, int sq) { return s == 0 ? sq : sq ^ 56; }

static inline uint64_t pawn_attacks(int s, uint64_t pawns)
{
    return s == 0 ? ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7)
                  : ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
}

// Fixed sets the terms look through.
struct tuned_masks {
    uint64_t front[2][64];        // the squares ahead on the file
    uint64_t passed_span[2][64];  // ahead on the file and both neighbours
    uint64_t neighbours[8];       // the files beside a file
    uint64_t from_rank[2][8];     // relative ranks at or above one
    int distance[64][64];         // king steps between two squares
    // The file, the diagonal and the anti-diagonal through a square, the
    // square itself left out: lines with one square a row, which the
    // byte-swap trick of line_reach can read.
    uint64_t lines[3][64];
    // A slider's reach along its row by its file and the row's six inner
    // squares (the edges never block anything beyond them), as a row byte.
    uint8_t row_reach[8][64];
};

static tuned_masks make_masks()
{
    tuned_masks m{};
    for (int f = 0; f < 8; f++)
        m.neighbours[f] = (f > 0 ? FILE_A << (f - 1) : 0) | (f < 7 ? FILE_A << (f + 1) : 0);
    for (int sq = 0; sq < 64; sq++) {
        const int row = sq >> 3, f = sq & 7;
        for (int other = 0; other < 64; other++) {
            const int r = other >> 3, g = other & 7;
            const int dr = r > row ? r - row : row - r, df = g > f ? g - f : f - g;
            m.distance[sq][other] = dr > df ? dr : df;
            const bool beside = df <= 1;
            if (r < row && g == f)
                m.front[0][sq] |= bit(other);
            if (r > row && g == f)
                m.front[1][sq] |= bit(other);
            if (r < row && beside)
                m.passed_span[0][sq] |= bit(other);
            if (r > row && beside)
                m.passed_span[1][sq] |= bit(other);
            if (r != row && g == f)
                m.lines[0][sq] |= bit(other);
            if (r != row && r - row == g - f)
                m.lines[1][sq] |= bit(other);
            if (r != row && r - row == f - g)
                m.lines[2][sq] |= bit(other);
        }
        for (int rank = 0; rank < 8; rank++) {
            if (relative_rank(0, sq) >= rank)
                m.from_rank[0][rank] |= bit(sq);
            if (relative_rank(1, sq) >= rank)
                m.from_rank[1][rank] |= bit(sq);
        }
    }
    for (int f = 0; f < 8; f++) {
        for (int inner = 0; inner < 64; inner++) {
            const int row = inner << 1;
            int reach = 0;
            for (int g = f + 1; g < 8; g++) {
                reach |= 1 << g;
                if (row & (1 << g))
                    break;
            }
            for (int g = f - 1; g >= 0; g--) {
                reach |= 1 << g;
                if (row & (1 << g))
                    break;
            }
            m.row_reach[f][inner] = static_cast<uint8_t>(reach);
        }
    }
    return m;
}
static const tuned_masks masks = make_masks();

// The squares a slider reaches along four rays from first, up to and
// including the first piece on each, ray by ray. The trace goes this plain
// way, so that the tests hold the quicker sets below against it.
static inline uint64_t ray_walk_attacks(int sq, int first, uint64_t occupied)
{
    uint64_t set = 0;
    for (int d = first; d < first + 4; d++) {
        const int blocker = first_on_ray(sq, d, occupied);
        set |= blocker < 0 ? attack_sets.ray[sq][d] : attack_sets.ray[sq][d] & ~attack_sets.ray[blocker][d];
    }
    return set;
}

// The same reach along one line with a square a row, without a branch:
// subtracting twice the slider's bit from the pieces on the line borrows
// up to the first piece on a higher square; the byte swap turns the rows
// over, so the same subtraction finds the first piece on a lower one.
static inline uint64_t line_reach(int sq, uint64_t line, uint64_t occupied)
{
    const uint64_t on_line = occupied & line, slider = bit(sq);
    const uint64_t up = on_line - 2 * slider;
    const uint64_t down = __builtin_bswap64(__builtin_bswap64(on_line) - 2 * __builtin_bswap64(slider));
    return (up ^ down) & line;
}

static inline uint64_t row_reach(int sq, uint64_t occupied)
{
    const int shift = sq & ~7;
    return static_cast<uint64_t>(masks.row_reach[sq & 7][(occupied >> (shift + 1)) & 63]) << shift;
}

template <bool tracing>
static inline uint64_t bishop_attacks(int sq, uint64_t occupied)
{
    if constexpr (tracing)
        return ray_walk_attacks(sq, RAY_UP_RIGHT, occupied);
    return line_reach(sq, masks.lines[1][sq], occupied) | line_reach(sq, masks.lines[2][sq], occupied);
}

template <bool tracing>
static inline uint64_t rook_attacks(int sq, uint64_t occupied)
{
    if constexpr (tracing)
        return ray_walk_attacks(sq, 0, occupied);
    return line_reach(sq, masks.lines[0][sq], occupied) | row_reach(sq, occupied);
}

template <bool tracing>
static inline uint64_t piece_attacks(int kind, int sq, uint64_t occupied)
{
    switch (kind) {
    case KNIGHT:
        return attack_sets.knight[sq];
    case BISHOP:
        return bishop_attacks<tracing>(sq, occupied);
    case ROOK:
        return rook_attacks<tracing>(sq, occupied);
    default:
        return rook_attacks<tracing>(sq, occupied) | bishop_attacks<tracing>(sq, occupied);
    }
}

// Phase weight and king-attack units by piece code: empty, king, queen,
// bishop, knight, rook, pawn.
constexpr int phase_weight[7] = {0, 0, 4, 1, 1, 2, 0};
constexpr int attack_units[7] = {0, 0, 5, 2, 2, 3, 0};
constexpr int mobility_first[7] = {0, 0, term::QUEEN_MOBILITY, term::BISHOP_MOBILITY, term::KNIGHT_MOBILITY,
                                   term::ROOK_MOBILITY, 0};

// A piece's material and square weights in one, by kind index and square
// from White's side: the evaluation without a trace adds the pair at once.
struct placed_values {
    uint32_t value[PIECE_KINDS][64];
};
static constexpr placed_values make_placed_values()
{
    placed_values v{};
    for (int k = 0; k < PIECE_KINDS; k++)
        for (int sq = 0; sq < 64; sq++)
            v.value[k][sq] = static_cast<uint32_t>(tuned_weights[term::MATERIAL + k]) +
                             static_cast<uint32_t>(tuned_weights[term::PIECE_SQUARE + k * 64 + sq]);
    return v;
}
static constexpr placed_values placed = make_placed_values();

// The running sums of one evaluation, a side each; with tracing, the
// coefficients too. Arithmetic on the packed sums is unsigned, so that it
// wraps as the two halves need and never overflows.
template <bool tracing>
struct tuned_sum {
    uint32_t side_sum[2] = {0, 0};
    tuned_trace *trace = nullptr;

    void add(int s, int index, int times = 1)
    {
        side_sum[s] += static_cast<uint32_t>(tuned_weights[index]) * static_cast<uint32_t>(times);
        if constexpr (tracing)
            trace->coefficient[index] = static_cast<int16_t>(trace->coefficient[index] + (s == 0 ? times : -times));
    }

    // The weight once per square of a set. Most of the sets counted so are
    // empty, and an empty one adds nothing: it is not counted.
    void add_count(int s, int index, uint64_t set)
    {
        if (set != 0)
            add(s, index, count(set));
    }

    // A piece of kind index k on sq: its material and its square.
    void add_piece(int s, int k, int sq)
    {
        if constexpr (tracing) {
            add(s, term::MATERIAL + k);
            add(s, term::PIECE_SQUARE + k * 64 + relative_square(s, sq));
        } else {
            side_sum[s] += placed.value[k][relative_square(s, sq)];
        }
    }

    uint32_t total() const { return side_sum[0] - side_sum[1]; }
};

// What the passes over the pieces learn for the later terms.
struct tuned_attacks {
    uint64_t occupied;
    uint64_t own[2];             // each side's pieces, pawns and king included
    uint64_t pawns[2];
    uint64_t by_kind[2][7];      // squares attacked, by piece code of the attacker
    uint64_t attacked[2];        // by any piece
    uint64_t twice[2];           // by two pieces or more
    uint64_t king_zone[2];       // a king's square and its neighbours
    int zone_attackers[2];       // enemy pieces reaching the zone of this side's king
    int zone_units[2];
    bool queen_in_zone[2];
};

// Side s's pieces of one kind: the kind a template argument, so that the
// terms of other kinds fall away when it is compiled.
template <bool tracing, int kind>
static void kind_term(tuned_sum<tracing> &sum, tuned_attacks &a, int s, uint64_t area, int &phase)
{
    const int enemy = 1 - s;
    const int k = kind_index(kind);
    for (uint64_t set = squares_of(code_of(s, kind)); set != 0;) {
        const int sq = pop_square(set);
        sum.add_piece(s, k, sq);
        phase += phase_weight[kind];
        const uint64_t reach = piece_attacks<tracing>(kind, sq, a.occupied);
        a.twice[s] |= a.attacked[s] & reach;
        a.attacked[s] |= reach;
        a.by_kind[s][kind] |= reach;
        sum.add(s, mobility_first[kind] + count(reach & area));
        if (const uint64_t zone = reach & a.king_zone[enemy]) {
            a.zone_attackers[enemy]++;
            a.zone_units[enemy] += attack_units[kind];
            a.queen_in_zone[enemy] |= kind == QUEEN;
            sum.add_count(s, term::KING_ZONE_ATTACKS + k, zone);
        }
        if (kind == KNIGHT || kind == BISHOP) {
            const int r = relative_rank(s, sq);
            const uint64_t reach_of_enemy_pawns = masks.passed_span[s][sq] & masks.neighbours[sq & 7];
            if (r >= 3 && r <= 5 && (reach_of_enemy_pawns & a.pawns[enemy]) == 0 &&
                (attack_sets.pawn[enemy][sq] & a.pawns[s]) != 0)
                sum.add(s, term::OUTPOST + k);
        }
        if (kind == BISHOP)
            sum.add_count(s, term::BISHOP_PAWNS, a.pawns[s] & ((bit(sq) & LIGHT_SQUARES) ? LIGHT_SQUARES : ~LIGHT_SQUARES));
        if (kind == ROOK || kind == QUEEN) {
            const uint64_t file = FILE_A << (sq & 7);
            if ((file & (a.pawns[0] | a.pawns[1])) == 0)
                sum.add(s, kind == ROOK ? term::ROOK_OPEN_FILE : term::QUEEN_OPEN_FILE);
            else if ((file & a.pawns[s]) == 0)
                sum.add(s, kind == ROOK ? term::ROOK_SEMI_OPEN_FILE : term::QUEEN_SEMI_OPEN_FILE);
        }
    }
}

template <bool tracing>
static void pieces_term(tuned_sum<tracing> &sum, tuned_attacks &a, int s, int &phase)
{
    const int enemy = 1 - s;
    const uint64_t area = ~(pawn_attacks(enemy, a.pawns[enemy]) | a.pawns[s] | bit(king_of(s)));
    kind_term<tracing, KNIGHT>(sum, a, s, area, phase);
    kind_term<tracing, BISHOP>(sum, a, s, area, phase);
    kind_term<tracing, ROOK>(sum, a, s, area, phase);
    kind_term<tracing, QUEEN>(sum, a, s, area, phase);
    const uint64_t bishops = squares_of(code_of(s, BISHOP));
    if ((bishops & (bishops - 1)) != 0)  // two or more
        sum.add(s, term::BISHOP_PAIR);
}

// The terms of side s's pawns that depend on the pawns alone; returns
// its passed pawns.
template <bool tracing>
static uint64_t pawn_structure_term(tuned_sum<tracing> &sum, int s, uint64_t own, uint64_t theirs)
{
    const int enemy = 1 - s;
    const int k = kind_index(PAWN);
    const uint64_t enemy_pawn_attacks = pawn_attacks(enemy, theirs);
    uint64_t passed = 0;
    for (uint64_t set = own; set != 0;) {
        const int sq = pop_square(set);
        const int r = relative_rank(s, sq), f = sq & 7;
        const int stop = s == 0 ? sq - 8 : sq + 8;
        sum.add_piece(s, k, sq);
        const uint64_t neighbours = own & masks.neighbours[f];
        const uint64_t defenders = attack_sets.pawn[enemy][sq] & own;
        const uint64_t beside = neighbours & (uint64_t{0xFF} << (sq & ~7));
        const bool doubled = (masks.front[s][sq] & own) != 0;
        if (doubled)
            sum.add(s, term::DOUBLED_PAWN);
        if (neighbours == 0)
            sum.add(s, term::ISOLATED_PAWN);
        else if ((defenders | beside) != 0)
            sum.add(s, term::CONNECTED_PAWN + r);
        else if ((neighbours & ~masks.passed_span[s][sq]) == 0 && (enemy_pawn_attacks & bit(stop)) != 0)
            sum.add(s, term::BACKWARD_PAWN);
        else
            sum.add(s, term::UNSUPPORTED_PAWN);
        if (!doubled && (masks.passed_span[s][sq] & theirs) == 0) {
            sum.add(s, term::PASSED_PAWN + r);
            passed |= bit(sq);
        }
    }
    return passed;
}

// The pawn structure changes in few moves, so its sum and the passed pawns
// are remembered by the pawn sets (per thread). A trace bypasses the cache.
struct pawn_cache_entry {
    uint64_t white, black;
    uint64_t passed[2];
    uint32_t sum;
    bool used;  // an unused entry must not pass for a position without pawns
};
constexpr int PAWN_CACHE_BITS = 13;
static __thread pawn_cache_entry pawn_cache[1 << PAWN_CACHE_BITS];

template <bool tracing>
static void pawns_term(tuned_sum<tracing> &sum, const tuned_attacks &a, uint64_t passed[2])
{
    if constexpr (tracing) {
        for (int s = 0; s < 2; s++)
            passed[s] = pawn_structure_term(sum, s, a.pawns[s], a.pawns[1 - s]);
    } else {
        const uint64_t white = a.pawns[0], black = a.pawns[1];
        const uint64_t mix = (white * 0x9E3779B97F4A7C15ULL) ^ (black * 0xC2B2AE3D27D4EB4FULL);
        pawn_cache_entry &e = pawn_cache[mix >> (64 - PAWN_CACHE_BITS)];
        if (!e.used || e.white != white || e.black != black) {
            tuned_sum<false> part;
            e.passed[0] = pawn_structure_term(part, 0, white, black);
            e.passed[1] = pawn_structure_term(part, 1, black, white);
            e.white = white;
            e.black = black;
            e.sum = part.total();
            e.used = true;
        }
        sum.side_sum[0] += e.sum;
        passed[0] = e.passed[0];
        passed[1] = e.passed[1];
    }
}

// What a passed pawn gains from the pieces: its stop square, its path,
// the kings' distances.
template <bool tracing>
static void passed_term(tuned_sum<tracing> &sum, const tuned_attacks &a, int s, uint64_t passed)
{
    const int enemy = 1 - s;
    for (uint64_t set = passed; set != 0;) {
        const int sq = pop_square(set);
        const int r = relative_rank(s, sq);
        const int stop = s == 0 ? sq - 8 : sq + 8;
        if (a.occupied & bit(stop))
            sum.add(s, term::PASSED_BLOCKED + r);
        if ((masks.front[s][sq] & (a.occupied | a.attacked[enemy])) == 0)
            sum.add(s, term::PASSED_FREE + r);
        sum.add(s, term::PASSED_OWN_KING + masks.distance[king_of(s)][stop]);
        sum.add(s, term::PASSED_ENEMY_KING + masks.distance[king_of(enemy)][stop]);
    }
}

// The nearest pawn of a set to side s's first rank, as s's relative rank
// (0 when there is none).
static inline int nearest_rank(int s, uint64_t set)
{
    if (set == 0)
        return 0;
    return relative_rank(s, s == 0 ? 63 - __builtin_clzll(set) : __builtin_ctzll(set));
}

// The safety of side s's king: safe checks and zone attacks of the enemy,
// the pawns in front of it.
template <bool tracing>
static void king_term(tuned_sum<tracing> &sum, const tuned_attacks &a, int s)
{
    const int enemy = 1 - s;
    const int ksq = king_of(s);
    sum.add(s, term::PIECE_SQUARE + kind_index(KING) * 64 + relative_square(s, ksq));

    const uint64_t safe = ~a.attacked[s] & ~a.own[enemy];
    const uint64_t bishop_rays = bishop_attacks<tracing>(ksq, a.occupied);
    const uint64_t rook_rays = rook_attacks<tracing>(ksq, a.occupied);
    struct check_squares {
        int kind;
        uint64_t set;
    };
    const check_squares checks[4] = {
        {KNIGHT, attack_sets.knight[ksq] & a.by_kind[enemy][KNIGHT] & safe},
        {BISHOP, bishop_rays & a.by_kind[enemy][BISHOP] & safe},
        {ROOK, rook_rays & a.by_kind[enemy][ROOK] & safe},
        {QUEEN, (bishop_rays | rook_rays) & a.by_kind[enemy][QUEEN] & safe},
    };
    int check_count = 0;
    for (const check_squares &c : checks) {
        if (c.set == 0)
            continue;
        const int n = count(c.set);
        check_count += n;
        sum.add(enemy, term::SAFE_CHECK + kind_index(c.kind), n);
    }
    // Many attackers weigh more than their sum: the table by attack units
    // is fitted as a curve. One attacker alone (unless a queen) is not an attack.
    if (a.zone_attackers[s] >= 2 || a.queen_in_zone[s]) {
        const int weak = count(a.king_zone[s] & a.attacked[enemy] & ~a.twice[s]);
        const int units = a.zone_units[s] + 2 * check_count + weak;
        sum.add(s, term::KING_DANGER + (units < KING_DANGER_COUNT ? units : KING_DANGER_COUNT - 1));
    }

    const int file = ksq & 7;
    const int centre = file < 1 ? 1 : file > 6 ? 6 : file;
    const uint64_t in_front = masks.from_rank[s][relative_rank(s, ksq)];
    for (int f = centre - 1; f <= centre + 1; f++) {
        const uint64_t column = (FILE_A << f) & in_front;
        sum.add(s, term::PAWN_SHELTER + nearest_rank(s, column & a.pawns[s]));
        sum.add(s, term::PAWN_STORM + nearest_rank(s, column & a.pawns[enemy]));
    }
}

// Side s's attacks on the enemy's pieces.
template <bool tracing>
static void threats_term(tuned_sum<tracing> &sum, const tuned_attacks &a, int s)
{
    const int enemy = 1 - s;
    const uint64_t minors = a.by_kind[s][KNIGHT] | a.by_kind[s][BISHOP];
    for (int kind : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN}) {
        const uint64_t targets = squares_of(code_of(enemy, kind));
        const int k = kind_index(kind);
        if (kind != PAWN)
            sum.add_count(s, term::PAWN_THREAT + k, a.by_kind[s][PAWN] & targets);
        sum.add_count(s, term::MINOR_THREAT + k, minors & targets);
        sum.add_count(s, term::ROOK_THREAT + k, a.by_kind[s][ROOK] & targets);
    }
    const uint64_t pieces = a.own[enemy] & ~a.pawns[enemy] & ~bit(king_of(enemy));
    sum.add_count(s, term::HANGING, pieces & a.attacked[s] & ~a.attacked[enemy]);
}

template <bool tracing>
static int evaluate_with(tuned_trace *trace)
{
    tuned_sum<tracing> sum;
    sum.trace = trace;
    tuned_attacks a{};
    a.occupied = ~squares_of(0);
    for (int s = 0; s < 2; s++) {
        for (int kind = KING; kind <= PAWN; kind++)
            a.own[s] |= squares_of(code_of(s, kind));
        a.pawns[s] = squares_of(code_of(s, PAWN));
        const uint64_t king_reach = attack_sets.king[king_of(s)];
        const uint64_t pawn_reach = pawn_attacks(s, a.pawns[s]);
        a.king_zone[s] = king_reach | bit(king_of(s));
        a.by_kind[s][KING] = king_reach;
        a.by_kind[s][PAWN] = pawn_reach;
        a.attacked[s] = king_reach | pawn_reach;
        a.twice[s] = king_reach & pawn_reach;
    }
    for (int s = 0; s < 2; s++)
        sum.add_count(s, term::KING_ZONE_ATTACKS + kind_index(PAWN), a.by_kind[s][PAWN] & a.king_zone[1 - s]);

    int phase = 0;
    for (int s = 0; s < 2; s++)
        pieces_term(sum, a, s, phase);
    uint64_t passed[2];
    pawns_term(sum, a, passed);
    for (int s = 0; s < 2; s++) {
        passed_term(sum, a, s, passed[s]);
        king_term(sum, a, s);
        threats_term(sum, a, s);
    }
    sum.add(white_to_move() ? 0 : 1, term::TEMPO);

    if (phase > PHASE_FULL)
        phase = PHASE_FULL;
    if constexpr (tracing)
        trace->phase = phase;
    const score_pair total = static_cast<score_pair>(sum.total());
    const int white_view = tapered(mg_of(total), eg_of(total), phase);
    return white_to_move() ? white_view : -white_view;
}

int evaluate_tuned() { return evaluate_with<false>(nullptr); }

int evaluate_tuned_traced(tuned_trace &trace)
{
    trace = tuned_trace{};
    return evaluate_with<true>(&trace);
}

int score_of_trace(const tuned_trace &trace, const score_pair *weights)
{
    int mg = 0, eg = 0;
    for (int i = 0; i < term::COUNT; i++) {
        mg += trace.coefficient[i] * mg_of(weights[i]);
        eg += trace.coefficient[i] * eg_of(weights[i]);
    }
    return tapered(mg, eg, trace.phase);
}
