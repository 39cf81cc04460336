#include "board/makemove.h"

#include <cassert>
#include <algorithm>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hash.h"
#include "board/material.h"

// The history a game keeps once it has grown past GAME_HISTORY_LIMIT.
constexpr int GAME_HISTORY_LIMIT = UNDO_STACK_SIZE - 2 * MAX_PLY;
constexpr int GAME_HISTORY_KEEP = UNDO_STACK_SIZE / 2;

// The rearmost-pawn rows of the files a move touched, kept in the undo
// record so that unmake_move puts them back without a rescan. A push stays
// on its file: one rescan serves both squares.
static inline void rescan_pawn_files(undo_record &h, int from, int to)
{
    const int files[2] = {(from & 7) + 1, (to & 7) + 1};
    for (int i = 0; i < 2; i++)
        for (int c = 0; c < 2; c++)
            h.pawn_rows[i][c] = static_cast<signed char>(pos.pawn_rank[c][files[i]]);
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
            pos.pawn_rank[c][files[i]] = r.pawn_rows[i][c];
}

// Castling of the king on from with its rook on to.
static void castle(int from, int to)
{
    const int king = pos.board[from], king_to = castled_king_square(from, to);
    move_castling_pieces<true>(from, king_to, to, castled_rook_square(from, to));
    pos.king_square[side_index(king)] = king_to;
    if (king > 0)
        pos.white_has_castled = true;
    else
        pos.black_has_castled = true;
}

// Takes back castle (its castled flags come back with the record).
static void uncastle(int from, int to)
{
    const int king_to = castled_king_square(from, to);
    const int king = pos.board[king_to];
    move_castling_pieces<false>(king_to, from, castled_rook_square(from, to), to);
    pos.king_square[side_index(king)] = from;
}

bool make_move(move m)
{
    if (pos.hply >= UNDO_STACK_SIZE)
        return false;

    const int from = m.from, to = m.to;
    const int piece = pos.board[from], captured = pos.board[to];
    const int old_rights = pos.castling_rights, old_ep = pos.ep_square;
    assert(m.promote == 0 || piece == PAWN || piece == -PAWN);

    // Save what unmake_move cannot work out from the move itself.
    undo_record &h = pos.undo_stack[pos.hply];
    h.m = m;
    h.capture = captured;
    h.castle = pos.castling_rights;
    h.ep = pos.ep_square;
    h.fifty = pos.fifty;
    h.white_castled = pos.white_has_castled;
    h.black_castled = pos.black_has_castled;
    h.key = pos.position_key;
    pos.hply++;
    pos.ply++;
    pos.fifty++;

    // Castling, the king's move onto its own rook: both leave the first
    // rank's squares and stand on their castled squares.
    pos.ep_square = -1;
    bool pawns_changed = captured == PAWN || captured == -PAWN;
    if (captured * piece > 0) {
        castle(from, to);
        pos.castling_rights = old_rights & pos.castling_masks[from];
    } else {
        // Take the captured piece off. A king can only be taken in a set-up
        // where the side to move gives check; that does not reset the clock.
        if (captured != 0) {
            remove_piece<true>(to);
            if (captured != KING && captured != -KING)
                pos.fifty = 0;
        }

        // Move the piece; a promoting pawn leaves the board and its new piece
        // enters it on the last rank.
        if (m.promote != 0) {
            remove_piece<true>(from);
            add_piece<true>(to, m.promote);
        } else {
            move_piece<true>(from, to);
        }

        // What follows from the kind of piece: the king square, lost
        // castling rights, en passant and the double step. A king's move
        // from anywhere but its castling square leaves the rights alone.
        switch (piece) {
        case KING:
            pos.king_square[side_index(WHITE)] = to;
            if (from == pos.castling_king_start[side_index(WHITE)])
                pos.castling_rights = old_rights & pos.castling_masks[from] & pos.castling_masks[to];
            break;
        case -KING:
            pos.king_square[side_index(BLACK)] = to;
            if (from == pos.castling_king_start[side_index(BLACK)])
                pos.castling_rights = old_rights & pos.castling_masks[from] & pos.castling_masks[to];
            break;
        case ROOK:
        case -ROOK:
            pos.castling_rights = old_rights & pos.castling_masks[to] & pos.castling_masks[from];
            break;
        case PAWN:
        case -PAWN: {
            // Forward is towards row 0 for White: the pawn taken en passant
            // stands one row behind the destination, the passed square of a
            // double step one row behind the pawn.
            const int behind = piece == PAWN ? 8 : -8;
            if (to == old_ep)
                remove_piece<true>(to + behind);
            else if (to - from == -2 * behind)
                pos.ep_square = to + behind;
            pos.fifty = 0;
            pawns_changed = true;
            break;
        }
        default:
            break;
        }
    }

    // The rearmost-pawn rows of the files the move touched.
    if (pawns_changed)
        rescan_pawn_files(h, from, to);

    // The board writes have keyed the squares; the rest of the key follows.
    pos.position_key ^= side_key ^ pos.castling_keys[old_rights] ^ pos.castling_keys[pos.castling_rights];
    if (old_ep != -1)
        pos.position_key ^= ep_keys[old_ep];
    if (pos.ep_square != -1)
        pos.position_key ^= ep_keys[pos.ep_square];

    // A move that leaves the mover's king attacked is taken back.
    if (in_check(pos.side_to_move)) {
        pos.side_to_move = -pos.side_to_move;
        unmake_move();
        return false;
    }
    pos.side_to_move = -pos.side_to_move;
    assert(position_ok());
    return true;
}

null_move_record make_null_move()
{
    const null_move_record r = {pos.ep_square, pos.position_key};
    pos.position_key ^= side_key;
    if (pos.ep_square != -1)
        pos.position_key ^= ep_keys[pos.ep_square];
    pos.ep_square = -1;
    pos.side_to_move = -pos.side_to_move;
    assert(position_ok());
    return r;
}

void unmake_null_move(const null_move_record &r)
{
    pos.side_to_move = -pos.side_to_move;
    pos.ep_square = r.ep_square;
    pos.position_key = r.key;
    assert(position_ok());
}

void unmake_move()
{
    // Back to the mover's side and the scalars of the record.
    pos.hply--;
    pos.ply--;
    pos.side_to_move = -pos.side_to_move;
    const undo_record &r = pos.undo_stack[pos.hply];
    const int from = r.m.from, to = r.m.to, captured = r.capture;
    pos.castling_rights = r.castle;
    pos.white_has_castled = r.white_castled;
    pos.black_has_castled = r.black_castled;
    pos.fifty = r.fifty;
    pos.ep_square = r.ep;

    // Castling took the mover's own rook.
    bool pawns_changed = captured == PAWN || captured == -PAWN;
    if (captured * pos.side_to_move > 0) {
        uncastle(from, to);
    } else {
        // The piece goes back; a promoted piece goes back as the pawn it was.
        if (r.m.promote != 0) {
            remove_piece<false>(to);
            add_piece<false>(from, PAWN * pos.side_to_move);
        } else {
            move_piece<false>(to, from);
        }

        // The captured piece comes back.
        if (captured != 0)
            add_piece<false>(to, captured);

        // What follows from the kind of piece: the king square, the pawn
        // taken en passant.
        switch (pos.board[from]) {
        case KING:
            pos.king_square[side_index(WHITE)] = from;
            break;
        case -KING:
            pos.king_square[side_index(BLACK)] = from;
            break;
        case PAWN:
            if (to == pos.ep_square)
                add_piece<false>(to + 8, -PAWN);
            pawns_changed = true;
            break;
        case -PAWN:
            if (to == pos.ep_square)
                add_piece<false>(to - 8, PAWN);
            pawns_changed = true;
            break;
        default:
            break;
        }
    }

    // The rearmost-pawn rows as the record saved them.
    if (pawns_changed)
        restore_pawn_files(r, from, to);

    // The board writes were not keyed: the record holds the key from before the move.
    pos.position_key = r.key;
    assert(position_ok());
}

void make_room_in_history()
{
    if (pos.hply < GAME_HISTORY_LIMIT)
        return;
    const int drop = pos.hply - GAME_HISTORY_KEEP;
    std::copy_n(pos.undo_stack + drop, GAME_HISTORY_KEEP + 1, pos.undo_stack);
    pos.hply -= drop;
}
