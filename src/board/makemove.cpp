#include "board/makemove.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hash.h"
#include "board/material.h"

// The history a game keeps once it has grown past GAME_HISTORY_LIMIT.
constexpr int GAME_HISTORY_LIMIT = UNDO_STACK_SIZE - 2 * MAX_PLY;
constexpr int GAME_HISTORY_KEEP = UNDO_STACK_SIZE / 2;

// Counter changes for a piece of code `code` leaving (sign -1) or
// entering (sign +1) the board, pawns and kings excluded.
static inline void count_piece(int code, int sign)
{
    int t = std::abs(code);
    int c = side_index(code);
    material.pieces[c] += sign * piece_value[t];
    int &majors = material.majors[c];
    int &minors = material.minors[c];
    if (t == QUEEN)
        majors += 2 * sign;
    else if (t == ROOK)
        majors += sign;
    else
        minors += sign;
}

// The rearmost-pawn rows of the files a move touched, kept in the undo
// record so that unmake_move puts them back without a rescan. A push stays
// on its file: one rescan serves both squares.
static inline void rescan_pawn_files(undo_record &h, int from, int to)
{
    const int files[2] = {(from & 7) + 1, (to & 7) + 1};
    for (int i = 0; i < 2; i++)
        for (int c = 0; c < 2; c++)
            h.pawn_rows[i][c] = static_cast<signed char>(pawn_rank[c][files[i]]);
    update_pawn_rank_file(from);
    if (files[0] != files[1])
        update_pawn_rank_file(to);
}

// The rows saved by rescan_pawn_files; on one file both entries are equal.
static inline void restore_pawn_files(const undo_record &r, int from, int to)
{
    const int files[2] = {(from & 7) + 1, (to & 7) + 1};
    for (int i = 0; i < 2; i++)
        for (int c = 0; c < 2; c++)
            pawn_rank[c][files[i]] = r.pawn_rows[i][c];
}

bool make_move(move m)
{
    if (hply >= UNDO_STACK_SIZE)
        return false;

    const int from = m.from, to = m.to;
    undo_record &h = undo_stack[hply];
    h.m = m;
    h.capture = board[to];
    h.castle = castling_rights;
    h.ep = ep_square;
    h.fifty = fifty;
    h.white_castled = white_has_castled;
    h.black_castled = black_has_castled;
    h.key = position_key;
    const int old_rights = castling_rights;
    const int old_ep = ep_square;

    hply++;
    fifty++;
    ply++;

    bool pawns_changed = false;
    const int captured = board[to];
    if (captured != 0 && captured != KING && captured != -KING) {
        fifty = 0;
        if (captured == PAWN || captured == -PAWN) {
            material.pawns[side_index(captured)] -= piece_value[PAWN];
            pawns_changed = true;
        } else {
            count_piece(captured, -1);
        }
    }

    put_piece(to, board[from]);
    put_piece(from, 0);

    switch (board[to]) {
    case KING:
        king_square[side_index(WHITE)] = to;
        if (from == SQ_E1) {
            castling_rights = old_rights & castling_right_masks[SQ_E1] & castling_right_masks[to];
            if (to == SQ_C1) {
                put_piece(SQ_A1, 0);
                put_piece(SQ_D1, ROOK);
                white_has_castled = true;
            } else if (to == SQ_G1) {
                put_piece(SQ_H1, 0);
                put_piece(SQ_F1, ROOK);
                white_has_castled = true;
            }
        }
        ep_square = -1;
        break;
    case -KING:
        king_square[side_index(BLACK)] = to;
        if (from == SQ_E8) {
            castling_rights = old_rights & castling_right_masks[SQ_E8] & castling_right_masks[to];
            if (to == SQ_C8) {
                put_piece(SQ_A8, 0);
                put_piece(SQ_D8, -ROOK);
                black_has_castled = true;
            } else if (to == SQ_G8) {
                put_piece(SQ_H8, 0);
                put_piece(SQ_F8, -ROOK);
                black_has_castled = true;
            }
        }
        ep_square = -1;
        break;
    case ROOK:
    case -ROOK:
        castling_rights = old_rights & castling_right_masks[to] & castling_right_masks[from];
        ep_square = -1;
        break;
    case PAWN:
    case -PAWN: {
        const int s = side_index(board[to]);       // mover's counter index
        const int behind = s == 0 ? 8 : -8;          // square of a pawn taken en passant
        ep_square = -1;
        if (to == old_ep) {
            put_piece(to + behind, 0);
            material.pawns[1 - s] -= piece_value[PAWN];
        } else if (m.promote != 0) {
            put_piece(to, m.promote);
            material.pawns[s] -= piece_value[PAWN];
            count_piece(m.promote, +1);
        } else if (s == 0 && (from >> 3) == 6 && (to >> 3) == 4) {
            ep_square = to + 8;
        } else if (s == 1 && (from >> 3) == 1 && (to >> 3) == 3) {
            ep_square = to - 8;
        }
        fifty = 0;
        pawns_changed = true;
        break;
    }
    default:
        ep_square = -1;
        break;
    }

    if (pawns_changed)
        rescan_pawn_files(h, from, to);

    // put_piece has keyed the squares; the rest of the key follows here.
    position_key ^= side_key ^ zobrist.castling[old_rights] ^ zobrist.castling[castling_rights];
    if (old_ep != -1)
        position_key ^= ep_keys[old_ep];
    if (ep_square != -1)
        position_key ^= ep_keys[ep_square];

    if (in_check(side_to_move)) {
        side_to_move = -side_to_move;
        unmake_move();
        return false;
    }
    side_to_move = -side_to_move;
    assert(position_ok());
    return true;
}

null_move_record make_null_move()
{
    const null_move_record r = {ep_square, position_key};
    position_key ^= side_key;
    if (ep_square != -1)
        position_key ^= ep_keys[ep_square];
    ep_square = -1;
    side_to_move = -side_to_move;
    assert(position_ok());
    return r;
}

void unmake_null_move(const null_move_record &r)
{
    side_to_move = -side_to_move;
    ep_square = r.ep_square;
    position_key = r.key;
    assert(position_ok());
}

void unmake_move()
{
    hply--;
    ply--;
    side_to_move = -side_to_move;
    const undo_record &r = undo_stack[hply];
    const int from = r.m.from, to = r.m.to, promote = r.m.promote;

    castling_rights = r.castle;
    white_has_castled = r.white_castled;
    black_has_castled = r.black_castled;
    fifty = r.fifty;
    ep_square = r.ep;

    place_piece(from, board[to]);

    if (promote != 0) {
        place_piece(from, PAWN * side_to_move);
        material.pawns[side_index(side_to_move)] += piece_value[PAWN];
        count_piece(promote, -1);
    }

    const int captured = r.capture;
    place_piece(to, captured);
    bool pawns_changed = false;
    if (captured == PAWN || captured == -PAWN) {
        material.pawns[side_index(captured)] += piece_value[PAWN];
        pawns_changed = true;
    } else if (captured != 0 && captured != KING && captured != -KING) {
        count_piece(captured, +1);
    }

    // The rook goes back only when the king's move was a castling move,
    // that is two files from its start square.
    switch (board[from]) {
    case -KING:
        king_square[side_index(BLACK)] = from;
        if (from == SQ_E8 && to == SQ_C8) {
            place_piece(SQ_A8, -ROOK);
            place_piece(SQ_D8, 0);
        } else if (from == SQ_E8 && to == SQ_G8) {
            place_piece(SQ_H8, -ROOK);
            place_piece(SQ_F8, 0);
        }
        break;
    case KING:
        king_square[side_index(WHITE)] = from;
        if (from == SQ_E1 && to == SQ_C1) {
            place_piece(SQ_A1, ROOK);
            place_piece(SQ_D1, 0);
        } else if (from == SQ_E1 && to == SQ_G1) {
            place_piece(SQ_H1, ROOK);
            place_piece(SQ_F1, 0);
        }
        break;
    case PAWN:
        if (ep_square == to) {
            place_piece(to + 8, -PAWN);
            material.pawns[side_index(BLACK)] += piece_value[PAWN];
        }
        pawns_changed = true;
        break;
    case -PAWN:
        if (ep_square == to) {
            place_piece(to - 8, PAWN);
            material.pawns[side_index(WHITE)] += piece_value[PAWN];
        }
        pawns_changed = true;
        break;
    default:
        break;
    }
    if (pawns_changed)
        restore_pawn_files(r, from, to);
    // The record holds the key from before the move.
    position_key = r.key;
    assert(position_ok());
}

void make_room_in_history()
{
    if (hply < GAME_HISTORY_LIMIT)
        return;
    const int drop = hply - GAME_HISTORY_KEEP;
    std::memmove(undo_stack, undo_stack + drop, sizeof(undo_record) * (GAME_HISTORY_KEEP + 1));
    hply -= drop;
}
