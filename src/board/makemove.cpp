#include "board/makemove.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hash.h"
#include "eval/material.h"

// The history a game keeps once it has grown past GAME_HISTORY_LIMIT.
constexpr int GAME_HISTORY_LIMIT = HIST_STACK_SIZE - 2 * MAX_PLY;
constexpr int GAME_HISTORY_KEEP = HIST_STACK_SIZE / 2;

// Counter changes for a piece of code `code` leaving (sign -1) or
// entering (sign +1) the board, pawns and kings excluded.
static inline void count_piece(int code, int sign)
{
    int t = std::abs(code);
    int c = code > 0 ? 0 : 1;
    score_materiel_piece[c] += sign * g_valeur_piece[t];
    int &majors = c == 0 ? WhiteMajors : BlackMajors;
    int &minors = c == 0 ? WhiteMinors : BlackMinors;
    if (t == QUEEN)
        majors += 2 * sign;
    else if (t == ROOK)
        majors += sign;
    else
        minors += sign;
}

// The rearmost-pawn ranks of the files a move touched. A push stays on its
// file: one rescan serves both squares.
static inline void rescan_pawn_files(int from, int to)
{
    update_pawn_rank_col(from);
    if (((from ^ to) & 7) != 0)
        update_pawn_rank_col(to);
}

// Everything of domove but the new key.
static bool make_move(move m)
{
    if (hply >= HIST_STACK_SIZE)
        return false;

    const int from = m.from, to = m.to;
    hist_rec &h = hist_dat[hply];
    h.m = m;
    h.capture = g_pions[to];
    h.castle = castling_rights;
    h.ep = g_enpassant;
    h.fifty = fifty;
    h.blanc_a_roque = g_blanc_a_roque;
    h.noir_a_roque = g_noir_a_roque;
    h.hash = g_hash;
    const int old_rights = castling_rights;
    const int old_ep = g_enpassant;

    hply++;
    fifty++;
    ply++;

    bool pawns_changed = false;
    const int captured = g_pions[to];
    if (captured != 0 && captured != KING && captured != -KING) {
        fifty = 0;
        if (captured == PAWN || captured == -PAWN) {
            score_materiel_pion[captured > 0 ? 0 : 1] -= g_valeur_piece[PAWN];
            pawns_changed = true;
        } else {
            count_piece(captured, -1);
        }
    }

    put_piece(to, g_pions[from]);
    put_piece(from, 0);

    switch (g_pions[to]) {
    case KING:
        g_king_pos[2] = to;
        if (from == SQ_E1) {
            castling_rights = old_rights & castling_right_masks[SQ_E1] & castling_right_masks[to];
            if (to == SQ_C1) {
                put_piece(SQ_A1, 0);
                put_piece(SQ_D1, ROOK);
                g_blanc_a_roque = true;
            } else if (to == SQ_G1) {
                put_piece(SQ_H1, 0);
                put_piece(SQ_F1, ROOK);
                g_blanc_a_roque = true;
            }
        }
        g_enpassant = -1;
        break;
    case -KING:
        g_king_pos[0] = to;
        if (from == SQ_E8) {
            castling_rights = old_rights & castling_right_masks[SQ_E8] & castling_right_masks[to];
            if (to == SQ_C8) {
                put_piece(SQ_A8, 0);
                put_piece(SQ_D8, -ROOK);
                g_noir_a_roque = true;
            } else if (to == SQ_G8) {
                put_piece(SQ_H8, 0);
                put_piece(SQ_F8, -ROOK);
                g_noir_a_roque = true;
            }
        }
        g_enpassant = -1;
        break;
    case ROOK:
    case -ROOK:
        castling_rights = old_rights & castling_right_masks[to] & castling_right_masks[from];
        g_enpassant = -1;
        break;
    case PAWN:
    case -PAWN: {
        const int s = g_pions[to] > 0 ? 0 : 1;       // mover's counter index
        const int behind = s == 0 ? 8 : -8;          // square of a pawn taken en passant
        g_enpassant = -1;
        if (to == old_ep) {
            put_piece(to + behind, 0);
            score_materiel_pion[1 - s] -= g_valeur_piece[PAWN];
        } else if (m.promote != 0) {
            put_piece(to, m.promote);
            score_materiel_pion[s] -= g_valeur_piece[PAWN];
            count_piece(m.promote, +1);
        } else if (s == 0 && (from >> 3) == 6 && (to >> 3) == 4) {
            g_enpassant = to + 8;
        } else if (s == 1 && (from >> 3) == 1 && (to >> 3) == 3) {
            g_enpassant = to - 8;
        }
        fifty = 0;
        pawns_changed = true;
        break;
    }
    default:
        g_enpassant = -1;
        break;
    }

    if (pawns_changed)
        rescan_pawn_files(from, to);

    if (in_check(g_side)) {
        g_side = -g_side;
        undomove();
        return false;
    }
    g_side = -g_side;
    return true;
}

bool domove(move m)
{
    // The record keeps the key for the repetition test: it must be right.
    assert(g_hash == set_hash());
    if (!make_move(m))
        return false;
    g_hash = set_hash();
    assert(position_ok());
    return true;
}

bool domove_unkeyed(move m)
{
    if (!make_move(m))
        return false;
    assert(board_ok());
    return true;
}

void undomove()
{
    hply--;
    ply--;
    g_side = -g_side;
    const hist_rec &r = hist_dat[hply];
    const int from = r.m.from, to = r.m.to, promote = r.m.promote;

    castling_rights = r.castle;
    g_blanc_a_roque = r.blanc_a_roque;
    g_noir_a_roque = r.noir_a_roque;
    g_hash = r.hash;
    fifty = r.fifty;
    g_enpassant = r.ep;

    put_piece(from, g_pions[to]);

    if (promote != 0) {
        put_piece(from, PAWN * g_side);
        score_materiel_pion[g_side == WHITE ? 0 : 1] += g_valeur_piece[PAWN];
        count_piece(promote, -1);
    }

    const int captured = r.capture;
    put_piece(to, captured);
    if (captured == PAWN) {
        score_materiel_pion[0] += g_valeur_piece[PAWN];
        int &entry = pawn_rank[0][(to & 7) + 1];
        if ((to >> 3) > entry)
            entry = to >> 3;
    } else if (captured == -PAWN) {
        score_materiel_pion[1] += g_valeur_piece[PAWN];
        int &entry = pawn_rank[1][(to & 7) + 1];
        if ((to >> 3) < entry)
            entry = to >> 3;
    } else if (captured != 0 && captured != KING && captured != -KING) {
        count_piece(captured, +1);
    }

    // The rook goes back only when the king's move was a castling move,
    // that is two files from its start square.
    switch (g_pions[from]) {
    case -KING:
        g_king_pos[0] = from;
        if (from == SQ_E8 && to == SQ_C8) {
            put_piece(SQ_A8, -ROOK);
            put_piece(SQ_D8, 0);
        } else if (from == SQ_E8 && to == SQ_G8) {
            put_piece(SQ_H8, -ROOK);
            put_piece(SQ_F8, 0);
        }
        break;
    case KING:
        g_king_pos[2] = from;
        if (from == SQ_E1 && to == SQ_C1) {
            put_piece(SQ_A1, ROOK);
            put_piece(SQ_D1, 0);
        } else if (from == SQ_E1 && to == SQ_G1) {
            put_piece(SQ_H1, ROOK);
            put_piece(SQ_F1, 0);
        }
        break;
    case PAWN:
        if (g_enpassant == to) {
            put_piece(to + 8, -PAWN);
            score_materiel_pion[1] += g_valeur_piece[PAWN];
        }
        rescan_pawn_files(from, to);
        break;
    case -PAWN:
        if (g_enpassant == to) {
            put_piece(to - 8, PAWN);
            score_materiel_pion[0] += g_valeur_piece[PAWN];
        }
        rescan_pawn_files(from, to);
        break;
    default:
        break;
    }
    assert(board_ok());
}

void make_room_in_history()
{
    if (hply < GAME_HISTORY_LIMIT)
        return;
    const int drop = hply - GAME_HISTORY_KEEP;
    std::memmove(hist_dat, hist_dat + drop, sizeof(hist_rec) * (GAME_HISTORY_KEEP + 1));
    hply -= drop;
}
