#include "board/movegen.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/material.h"
#include "board/squareset.h"

// Ordering score bands, highest first.
constexpr int SCORE_PV_BONUS = 10000000;
constexpr int SCORE_HASH_MOVE = 3000000;
constexpr int SCORE_CAPTURE = 2000000;
constexpr int SCORE_EN_PASSANT = 2000099;
constexpr int SCORE_KILLER1 = 1000010;
constexpr int SCORE_KILLER2 = 1000006;
constexpr int SCORE_PV_KNIGHT_PROMOTION = 12000010;

// What scoring reads at the current ply, read once per generation (the
// stores into move_stack would make the compiler read them again at every
// move), and the next free slot of move_stack.
struct generation {
    int n;
    move hash;         // the hints' table move
    move killer1;      // and their killers
    move killer2;
    move line;         // the previous iteration's move here, from -1 if not followed
    uint64_t enemies;  // the squares of the other side's pieces
    const int (*history)[64];
    bool line_found;   // the line's move was generated
};

static const int no_history[64][64] = {};
const ordering_hints no_hints = {{-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}, {-1, -1, 0, 0}, no_history};

static inline bool same_squares(const move &m, int from, int to) { return m.from == from && m.to == to; }

// Stores a move of the current ply with its ordering score, the line's move
// with the PV bonus on top. A full stack drops the move.
static inline void add_move(generation &g, int from, int to, int score)
{
    if (g.n >= MOVE_STACK_SIZE)
        return;
    if (same_squares(g.line, from, to)) {
        g.line_found = true;
        score += SCORE_PV_BONUS;
    }
    pos.move_stack[g.n++] = {from, to, 0, score};
}

// The score bands go, in order of precedence: the table's move, captures,
// en passant, the killers, history. capture_score and quiet_score serve the
// callers that know which kind of move they have; move_score any move.
// Most valuable victim first, then least valuable attacker, indexed by the
// victim's and the attacker's codes + 6; a table spares the division.
struct capture_table {
    int score[13][13];
};
static const capture_table capture_order = [] {
    capture_table t{};
    for (int victim = -PAWN; victim <= PAWN; victim++)
        for (int attacker = -PAWN; attacker <= PAWN; attacker++)
            t.score[victim + 6][attacker + 6] = SCORE_CAPTURE + piece_value[std::abs(victim)] -
                                                piece_value[std::abs(attacker)] / 100;
    return t;
}();

static inline int capture_score(const generation &g, int from, int to)
{
    if (same_squares(g.hash, from, to))
        return SCORE_HASH_MOVE;
    return capture_order.score[pos.board[to] + 6][pos.board[from] + 6];
}

// The memory of quiet moves: the killers, then history.
static inline int remembered_score(const generation &g, int from, int to)
{
    if (same_squares(g.killer1, from, to))
        return SCORE_KILLER1;
    if (same_squares(g.killer2, from, to))
        return SCORE_KILLER2;
    return g.history[from][to];
}

// A move onto an empty square other than en passant.
static inline int quiet_score(const generation &g, int from, int to)
{
    if (same_squares(g.hash, from, to))
        return SCORE_HASH_MOVE;
    return remembered_score(g, from, to);
}

static inline int move_score(const generation &g, int from, int to)
{
    if (pos.board[to] != 0)
        return capture_score(g, from, to);
    if (to == pos.ep_square && std::abs(pos.board[from]) == PAWN)
        return same_squares(g.hash, from, to) ? SCORE_HASH_MOVE : SCORE_EN_PASSANT;
    return quiet_score(g, from, to);
}

static void gen_push_promote(generation &g, int from, int to, int side)
{
    const int s = side > 0 ? 1 : -1;
    const int pieces[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
    const int scores[4] = {pos.board[to] != 0 ? 2000050 : 2000040, 2000030, 2000020, 2000010};
    for (int i = 0; i < 4; i++) {
        if (g.n >= MOVE_STACK_SIZE)
            return;
        pos.move_stack[g.n++] = {from, to, pieces[i] * s, scores[i]};
    }
    if (same_squares(g.line, from, to)) {
        g.line_found = true;
        pos.move_stack[g.n - 1].score = SCORE_PV_KNIGHT_PROMOTION;
    }
}

static inline bool is_enemy(const generation &g, int sq) { return (g.enemies >> sq & 1) != 0; }

// Pawn moves of side S (side_to_move) from sq. `quiet` adds the non-promoting
// pushes; `victims` holds the enemy pieces and the en-passant square.
template <int S>
static void gen_pawn(generation &g, int sq, bool quiet, uint64_t victims)
{
    const int m = mailbox_index[sq];
    constexpr int up = S == WHITE ? -10 : 10;         // mailbox step forward
    constexpr int last_row = S == WHITE ? 0 : 7;
    constexpr int start_row = S == WHITE ? 6 : 1;
    constexpr int caps[2] = {up - 1, up + 1};         // left, then right

    int t = mailbox[m + up];
    if (t != -1 && (quiet || (t >> 3) == last_row) && pos.board[t] == 0) {
        if ((t >> 3) == last_row)
            gen_push_promote(g, sq, t, S);
        else
            add_move(g, sq, t, move_score(g, sq, t));
        if (quiet && (sq >> 3) == start_row) {
            int two = sq + 16 * (S == WHITE ? -1 : 1);
            if (pos.board[two] == 0)
                add_move(g, sq, two, move_score(g, sq, two));
        }
    }
    if ((attack_sets.pawn[side_index(S)][sq] & victims) == 0)
        return;
    for (int c : caps) {
        t = mailbox[m + c];
        if (t == -1 || (victims >> t & 1) == 0)
            continue;
        if ((t >> 3) == last_row)
            gen_push_promote(g, sq, t, S);
        else
            add_move(g, sq, t, move_score(g, sq, t));
    }
}

// Knight or king moves from sq, in the order of the table's row, which
// lists its squares first and -1 after them.
static void gen_targets(generation &g, int sq, const int (*table)[8], bool quiet)
{
    for (int i = 0; i < 8 && table[sq][i] >= 0; i++) {
        const int t = table[sq][i];
        if (is_enemy(g, t))
            add_move(g, sq, t, capture_score(g, sq, t));
        else if (quiet && pos.board[t] == 0)
            add_move(g, sq, t, quiet_score(g, sq, t));
    }
}

// Slider moves from sq along the rays first .. last - 1, ray by ray: the
// empty squares before the first piece, nearest first, then that piece if
// it is an enemy. Without quiet moves only a ray that holds an enemy matters.
static void gen_slider(generation &g, int sq, int first, int last, bool quiet)
{
    const uint64_t occupied = ~squares_of_code(0);
    for (int d = first; d < last; d++) {
        if (!quiet && (attack_sets.ray[sq][d] & g.enemies) == 0)
            continue;
        const int blocker = first_on_ray(sq, d, occupied);
        if (quiet) {
            // The ray's list ends with -1, as blocker does at the board's edge.
            for (const signed char *t = rays.sq[sq][d]; *t != blocker; t++)
                add_move(g, sq, *t, quiet_score(g, sq, *t));
        }
        if (blocker >= 0 && is_enemy(g, blocker))
            add_move(g, sq, blocker, capture_score(g, sq, blocker));
    }
}

// Castling of the king on `king`, kingside first, each the king's move
// onto its rook. The king starts from its own square: a set-up keeps
// rights only for a king there, but a board written by a test can give
// them to a king standing elsewhere, or to a second king. The squares
// between the king and its destination and between the rook and its
// destination hold nothing else, and no square of the king's path, both
// ends included, is attacked; make_move's test of the king covers a line
// the rook alone had blocked. The table's move is matched on the move
// itself, the killers and history on the squares its text names. Kept
// out of line: inlined, its attack tests cost the generator registers at
// every node.
[[gnu::noinline]] static void gen_castling(generation &g, int king)
{
    const int s = side_index(pos.side_to_move);
    if (king != pos.castling_king_start[s])
        return;
    const uint64_t occupied = ~squares_of_code(0);
    for (int r = 2 * s; r < 2 * s + 2; r++) {
        const int rook = pos.castling_rook_square[r];
        if (!(pos.castling_rights & 1 << r) || pos.board[rook] != ROOK * pos.side_to_move ||
            (occupied & pos.castling_empty_squares[r]) != 0)
            continue;
        bool safe = true;
        for (uint64_t path = pos.castling_king_path[r]; path != 0 && safe;) {
            const int sq = pop_square(path);
            safe = pos.side_to_move == WHITE ? !is_attacked_by_black(sq) : !is_attacked_by_white(sq);
        }
        if (!safe)
            continue;
        const int score = same_squares(g.hash, king, rook) ? SCORE_HASH_MOVE
                                                           : remembered_score(g, king, written_to({king, rook, 0, 0}));
        add_move(g, king, rook, score);
    }
}

// The pawns of side_to_move that attack a square of `victims` or stand one
// step from promotion.
static inline uint64_t pawns_with_captures_or_promotions(uint64_t victims)
{
    constexpr uint64_t FILE_A = 0x0101010101010101ULL;
    constexpr uint64_t FILE_H = FILE_A << 7;
    if (pos.side_to_move == WHITE) {
        // A White pawn on s takes on s - 9 and s - 7, and promotes from row 1.
        const uint64_t from = (victims & ~FILE_H) << 9 | (victims & ~FILE_A) << 7 | 0xFFULL << 8;
        return squares_of_code(PAWN) & from;
    }
    // A Black pawn on s takes on s + 7 and s + 9, and promotes from row 6.
    const uint64_t from = (victims & ~FILE_H) >> 7 | (victims & ~FILE_A) >> 9 | 0xFFULL << 48;
    return squares_of_code(-PAWN) & from;
}

static bool generate(bool quiet, const ordering_hints &hints)
{
    // A side's codes are neighbours: KING .. PAWN for White, -PAWN .. -KING for Black.
    static_assert(KING == 1 && PAWN == 6, "the six codes of a side follow each other");
    const uint64_t *sets = &squares_of_code(pos.side_to_move == WHITE ? KING : -PAWN);
    uint64_t own = sets[0] | sets[1] | sets[2] | sets[3] | sets[4] | sets[5];
    const uint64_t enemies = ~(own | squares_of_code(0));
    generation g = {pos.first_move[pos.ply], hints.table_move, hints.killer1, hints.killer2, hints.line_move,
                    enemies, hints.history, false};
    const uint64_t victims = pos.ep_square >= 0 ? enemies | uint64_t{1} << pos.ep_square : enemies;
    // Without quiet moves a piece that reaches no enemy on an empty board
    // has nothing to do, nor a pawn that neither captures nor promotes.
    const uint64_t targets = quiet ? ~uint64_t{0} : enemies;
    if (!quiet)
        own &= ~squares_of_code(PAWN * pos.side_to_move) | pawns_with_captures_or_promotions(victims);
    while (own != 0) {
        const int sq = pop_square(own);
        switch (pos.board[sq] * pos.side_to_move) {
        case PAWN:
            if (pos.side_to_move == WHITE)
                gen_pawn<WHITE>(g, sq, quiet, victims);
            else
                gen_pawn<BLACK>(g, sq, quiet, victims);
            break;
        case KNIGHT:
            if (attack_sets.knight[sq] & targets)
                gen_targets(g, sq, knight_targets, quiet);
            break;
        case BISHOP:
            if (attack_sets.bishop[sq] & targets)
                gen_slider(g, sq, RAY_UP_RIGHT, 8, quiet);
            break;
        case ROOK:
            if (attack_sets.rook[sq] & targets)
                gen_slider(g, sq, 0, RAY_UP_RIGHT, quiet);
            break;
        case QUEEN:
            if ((attack_sets.rook[sq] | attack_sets.bishop[sq]) & targets)
                gen_slider(g, sq, 0, 8, quiet);
            break;
        case KING:
            if (attack_sets.king[sq] & targets)
                gen_targets(g, sq, king_targets, quiet);
            if (quiet)
                gen_castling(g, sq);
            break;
        default:
            break;
        }
    }
    pos.first_move[pos.ply + 1] = g.n;
    return g.line_found;
}

bool gen_all_moves(const ordering_hints &hints) { return generate(true, hints); }

bool gen_quiesce_moves(const ordering_hints &hints) { return generate(false, hints); }

bool is_generated_move(const move &m)
{
    gen_all_moves();
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        const move &g = pos.move_stack[i];
        if (g.from == m.from && g.to == m.to && g.promote == m.promote)
            return true;
    }
    return false;
}
