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

// Castling of the king on from with its rook on to.
static void castle(int from, int to)
{
    const int king = board[from], king_to = castled_king_square(from, to);
    move_castling_pieces<true>(from, king_to, to, castled_rook_square(from, to));
    king_square[side_index(king)] = king_to;
    if (king > 0)
        white_has_castled = true;
    else
        black_has_castled = true;
}

// Takes back castle (its castled flags come back with the record).
static void uncastle(int from, int to)
{
    const int king_to = castled_king_square(from, to);
    const int king = board[king_to];
    move_castling_pieces<false>(king_to, from, castled_rook_square(from, to), to);
    king_square[side_index(king)] = from;
}

bool make_move(move m)
{
    if (hply >= UNDO_STACK_SIZE)
        return false;

    const int from = m.from, to = m.to;
    const int piece = board[from], captured = board[to];
    const int old_rights = castling_rights, old_ep = ep_square;
    assert(m.promote == 0 || piece == PAWN || piece == -PAWN);

    // Save what unmake_move cannot work out from the move itself.
    undo_record &h = undo_stack[hply];
    h.m = m;
    h.capture = captured;
    h.castle = castling_rights;
    h.ep = ep_square;
    h.fifty = fifty;
    h.white_castled = white_has_castled;
    h.black_castled = black_has_castled;
    h.key = position_key;
    hply++;
    ply++;
    fifty++;

    // Castling, the king's move onto its own rook: both leave the first
    // rank's squares and stand on their castled squares.
    ep_square = -1;
    bool pawns_changed = captured == PAWN || captured == -PAWN;
    if (captured * piece > 0) {
        castle(from, to);
        castling_rights = old_rights & castling_masks[from];
    } else {
        // Take the captured piece off. A king can only be taken in a set-up
        // where the side to move gives check; that does not reset the clock.
        if (captured != 0) {
            remove_piece<true>(to);
            if (captured != KING && captured != -KING)
                fifty = 0;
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
            king_square[side_index(WHITE)] = to;
            if (from == castling_king_start[side_index(WHITE)])
                castling_rights = old_rights & castling_masks[from] & castling_masks[to];
            break;
        case -KING:
            king_square[side_index(BLACK)] = to;
            if (from == castling_king_start[side_index(BLACK)])
                castling_rights = old_rights & castling_masks[from] & castling_masks[to];
            break;
        case ROOK:
        case -ROOK:
            castling_rights = old_rights & castling_masks[to] & castling_masks[from];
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
                ep_square = to + behind;
            fifty = 0;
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
    position_key ^= side_key ^ castling_keys[old_rights] ^ castling_keys[castling_rights];
    if (old_ep != -1)
        position_key ^= ep_keys[old_ep];
    if (ep_square != -1)
        position_key ^= ep_keys[ep_square];

    // A move that leaves the mover's king attacked is taken back.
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
    // Back to the mover's side and the scalars of the record.
    hply--;
    ply--;
    side_to_move = -side_to_move;
    const undo_record &r = undo_stack[hply];
    const int from = r.m.from, to = r.m.to, captured = r.capture;
    castling_rights = r.castle;
    white_has_castled = r.white_castled;
    black_has_castled = r.black_castled;
    fifty = r.fifty;
    ep_square = r.ep;

    // Castling took the mover's own rook.
    bool pawns_changed = captured == PAWN || captured == -PAWN;
    if (captured * side_to_move > 0) {
        uncastle(from, to);
    } else {
        // The piece goes back; a promoted piece goes back as the pawn it was.
        if (r.m.promote != 0) {
            remove_piece<false>(to);
            add_piece<false>(from, PAWN * side_to_move);
        } else {
            move_piece<false>(to, from);
        }

        // The captured piece comes back.
        if (captured != 0)
            add_piece<false>(to, captured);

        // What follows from the kind of piece: the king square, the pawn
        // taken en passant.
        switch (board[from]) {
        case KING:
            king_square[side_index(WHITE)] = from;
            break;
        case -KING:
            king_square[side_index(BLACK)] = from;
            break;
        case PAWN:
            if (to == ep_square)
                add_piece<false>(to + 8, -PAWN);
            pawns_changed = true;
            break;
        case -PAWN:
            if (to == ep_square)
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
    position_key = r.key;
    assert(position_ok());
}

void make_room_in_history()
{
    if (hply < GAME_HISTORY_LIMIT)
        return;
    const int drop = hply - GAME_HISTORY_KEEP;
    std::copy_n(undo_stack + drop, GAME_HISTORY_KEEP + 1, undo_stack);
    hply -= drop;
}
