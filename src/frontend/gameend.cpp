/*
 * Finds whether the side to move has a legal move and, from that and the draw rules, announces the
 * end of the game. Each announcement sets pos.game_over; a game that goes on prints nothing.
 */
#include "frontend/gameend.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "search/repetition.h"

bool find_legal_move(move *found)
{
    gen_all_moves();
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        // A refused move is not unmade here: make_move must leave the position as it was when it
        // returns false.
        if (make_move(pos.move_stack[i])) {
            unmake_move();
            *found = pos.move_stack[i];
            return true;
        }
    }
    return false;
}

void print_result()
{
    move legal;
    // Mate is tested before the draws, so a mating move that brings fifty to 100 still wins.
    if (!find_legal_move(&legal)) {
        pos.game_over = true;
        if (in_check(pos.side_to_move))
            std::printf(pos.side_to_move == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            std::printf("1/2-1/2 {Stalemate}\n");
        return;
    }
    if (game_repetitions() == 3) {
        pos.game_over = true;
        std::printf("1/2-1/2 {Draw by repetition}\n");
        return;
    }
    if (pos.fifty >= 100) {
        pos.game_over = true;
        std::printf("1/2-1/2 {Draw by fifty move rule}\n");
        return;
    }
    if (insufficient_material(count_piece_material(WHITE), count_piece_material(BLACK),
                      count_pawn_material(WHITE), count_pawn_material(BLACK))) {
        pos.game_over = true;
        std::printf("1/2-1/2 {Draw by insufficient material}\n");
    }
}
