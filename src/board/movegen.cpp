#include "board/movegen.h"

#include <cstdlib>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/material.h"
#include "board/squareset.h"
#include "search/searchline.h"

// Ordering score bands, highest first.
constexpr int SCORE_PV_BONUS = 10000000;
constexpr int SCORE_HASH_MOVE = 3000000;
constexpr int SCORE_CAPTURE = 2000000;
constexpr int SCORE_EN_PASSANT = 2000099;
constexpr int SCORE_KILLER1 = 1000010;
constexpr int SCORE_KILLER2 = 1000006;
constexpr int SCORE_PV_KNIGHT_PROMOTION = 12000010;

static inline bool pv_move_here(int from, int to)
{
    return follow_pv && pv[0][ply].from == from && pv[0][ply].to == to;
}

void gen_push(int from, int to)
{
    int n = first_move[ply + 1];
    if (n >= MOVE_STACK_SIZE)
        return;
    move &m = move_stack[n];
    m.from = from;
    m.to = to;
    m.promote = 0;
    if (hash_move[ply].from == from && hash_move[ply].to == to)
        m.score = SCORE_HASH_MOVE;
    else if (board[to] != 0)
        m.score = SCORE_CAPTURE + piece_value[std::abs(board[to])] -
                  piece_value[std::abs(board[from])] / 100;
    else if (to == ep_square && std::abs(board[from]) == PAWN)
        m.score = SCORE_EN_PASSANT;
    else if (killer1[ply].from == from && killer1[ply].to == to)
        m.score = SCORE_KILLER1;
    else if (killer2[ply].from == from && killer2[ply].to == to)
        m.score = SCORE_KILLER2;
    else
        m.score = history[from][to];
    if (pv_move_here(from, to)) {
        pv_found = true;
        m.score += SCORE_PV_BONUS;
    }
    first_move[ply + 1] = n + 1;
}

void gen_push_promote(int from, int to, int side)
{
    const int s = side > 0 ? 1 : -1;
    const int pieces[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
    const int scores[4] = {board[to] != 0 ? 2000050 : 2000040, 2000030, 2000020, 2000010};
    for (int i = 0; i < 4; i++) {
        int n = first_move[ply + 1];
        if (n >= MOVE_STACK_SIZE)
            return;
        move_stack[n] = {from, to, pieces[i] * s, scores[i]};
        first_move[ply + 1] = n + 1;
    }
    if (pv_move_here(from, to)) {
        pv_found = true;
        move_stack[first_move[ply + 1] - 1].score = SCORE_PV_KNIGHT_PROMOTION;
    }
}

static inline bool is_enemy(int code) { return code * side_to_move < 0; }

// Pawn moves of side S (side_to_move) from sq. `quiet` adds the non-promoting
// pushes; `victims` holds the enemy pieces and the en-passant square.
template <int S>
static void gen_pawn(int sq, bool quiet, uint64_t victims)
{
    const int m = mailbox_index[sq];
    constexpr int up = S == WHITE ? -10 : 10;         // mailbox step forward
    constexpr int last_row = S == WHITE ? 0 : 7;
    constexpr int start_row = S == WHITE ? 6 : 1;
    constexpr int caps[2] = {up - 1, up + 1};         // left, then right

    int t = mailbox[m + up];
    if (t != -1 && (quiet || (t >> 3) == last_row) && board[t] == 0) {
        if ((t >> 3) == last_row)
            gen_push_promote(sq, t, S);
        else
            gen_push(sq, t);
        if (quiet && (sq >> 3) == start_row) {
            int two = sq + 16 * (S == WHITE ? -1 : 1);
            if (board[two] == 0)
                gen_push(sq, two);
        }
    }
    if ((attack_sets.pawn[S == WHITE ? 0 : 1][sq] & victims) == 0)
        return;
    for (int c : caps) {
        t = mailbox[m + c];
        if (t == -1 || !(is_enemy(board[t]) || t == ep_square))
            continue;
        if ((t >> 3) == last_row)
            gen_push_promote(sq, t, S);
        else
            gen_push(sq, t);
    }
}

static void gen_targets(int sq, const int (*table)[8], bool quiet)
{
    for (int i = 0; i < 8; i++) {
        int t = table[sq][i];
        if (t == -1)
            continue;
        if (is_enemy(board[t]) || (quiet && board[t] == 0))
            gen_push(sq, t);
    }
}

static void gen_ray(int sq, int d, bool quiet)
{
    // Without quiet moves only the first piece on the ray matters.
    if (!quiet) {
        const int t = first_on_ray(sq, d, ~squares_of_code(0));
        if (t >= 0 && is_enemy(board[t]))
            gen_push(sq, t);
        return;
    }
    for (const signed char *t = rays.sq[sq][d]; *t >= 0; t++) {
        const int code = board[*t];
        if (code == 0) {
            if (quiet)
                gen_push(sq, *t);
            continue;
        }
        if (is_enemy(code))
            gen_push(sq, *t);
        return;
    }
}

// Castling starts from the king's own square: a set-up position can give
// castling rights to a king standing elsewhere, or to a second king.
static void gen_castling(int king)
{
    if (king != (side_to_move == WHITE ? SQ_E1 : SQ_E8))
        return;
    if (side_to_move == WHITE) {
        if ((castling_rights & 1) && board[SQ_H1] == ROOK && board[SQ_F1] == 0 &&
            board[SQ_G1] == 0 && !is_attacked_by_black(SQ_F1) && !is_attacked_by_black(SQ_G1) &&
            !is_attacked_by_black(king))
            gen_push(king, king + 2);
        if ((castling_rights & 2) && board[SQ_A1] == ROOK && board[SQ_B1] == 0 &&
            board[SQ_C1] == 0 && board[SQ_D1] == 0 && !is_attacked_by_black(SQ_C1) &&
            !is_attacked_by_black(SQ_D1) && !is_attacked_by_black(king))
            gen_push(king, king - 2);
    } else {
        if ((castling_rights & 4) && board[SQ_H8] == -ROOK && board[SQ_F8] == 0 &&
            board[SQ_G8] == 0 && !is_attacked_by_white(SQ_F8) && !is_attacked_by_white(SQ_G8) &&
            !is_attacked_by_white(king))
            gen_push(king, king + 2);
        if ((castling_rights & 8) && board[SQ_A8] == -ROOK && board[1] == 0 &&
            board[SQ_C8] == 0 && board[SQ_D8] == 0 && !is_attacked_by_white(SQ_C8) &&
            !is_attacked_by_white(SQ_D8) && !is_attacked_by_white(king))
            gen_push(king, king - 2);
    }
}

static void generate(bool quiet)
{
    first_move[ply + 1] = first_move[ply];
    uint64_t own = 0;
    for (int kind = KING; kind <= PAWN; kind++)
        own |= squares_of_code(kind * side_to_move);
    const uint64_t enemies = ~(own | squares_of_code(0));
    const uint64_t victims = ep_square >= 0 ? enemies | uint64_t{1} << ep_square : enemies;
    // Without quiet moves a piece that reaches no enemy on an empty board
    // has nothing to do.
    const uint64_t targets = quiet ? ~uint64_t{0} : enemies;
    while (own != 0) {
        const int sq = pop_square(own);
        switch (board[sq] * side_to_move) {
        case PAWN:
            if (side_to_move == WHITE)
                gen_pawn<WHITE>(sq, quiet, victims);
            else
                gen_pawn<BLACK>(sq, quiet, victims);
            break;
        case KNIGHT:
            if (attack_sets.knight[sq] & targets)
                gen_targets(sq, knight_targets, quiet);
            break;
        case BISHOP:
            if (attack_sets.bishop[sq] & targets)
                for (int d = RAY_UP_RIGHT; d < 8; d++)
                    gen_ray(sq, d, quiet);
            break;
        case ROOK:
            if (attack_sets.rook[sq] & targets)
                for (int d = 0; d < RAY_UP_RIGHT; d++)
                    gen_ray(sq, d, quiet);
            break;
        case QUEEN:
            if ((attack_sets.rook[sq] | attack_sets.bishop[sq]) & targets)
                for (int d = 0; d < 8; d++)
                    gen_ray(sq, d, quiet);
            break;
        case KING:
            if (attack_sets.king[sq] & targets)
                gen_targets(sq, king_targets, quiet);
            if (quiet)
                gen_castling(sq);
            break;
        default:
            break;
        }
    }
}

void gen_all_moves() { generate(true); }

void gen_quiesce_moves() { generate(false); }

bool is_generated_move(const move &m)
{
    gen_all_moves();
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        const move &g = move_stack[i];
        if (g.from == m.from && g.to == m.to && g.promote == m.promote)
            return true;
    }
    return false;
}
