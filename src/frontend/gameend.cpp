#include "frontend/gameend.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/material.h"
#include "search/repetition.h"

bool find_legal_move(move *found)
{
    gen_all_moves();
    for (int i = first_move[ply]; i < first_move[ply + 1]; i++) {
        if (domove(gen_dat[i])) {
            undomove();
            *found = gen_dat[i];
            return true;
        }
    }
    return false;
}

void print_result()
{
    move legal;
    if (!find_legal_move(&legal)) {
        g_end_game = true;
        if (in_check(g_side))
            std::printf(g_side == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
        else
            std::printf("1/2-1/2 {Stalemate}\n");
        return;
    }
    if (hist_reps() == 3) {
        g_end_game = true;
        std::printf("1/2-1/2 {Draw by repetition}\n");
        return;
    }
    if (fifty >= 100) {
        g_end_game = true;
        std::printf("1/2-1/2 {Draw by fifty move rule}\n");
        return;
    }
    if (draw_materiel(fn_score_materiel_piece(WHITE), fn_score_materiel_piece(BLACK),
                      fn_score_materiel_pion(WHITE), fn_score_materiel_pion(BLACK))) {
        g_end_game = true;
        std::printf("1/2-1/2 {Draw by insufficient material}\n");
    }
}

bool draw_materiel(int white_pieces, int black_pieces, int white_pawns, int black_pawns)
{
    if (white_pawns != 0 || black_pawns != 0)
        return false;
    if (white_pieces == 0 && black_pieces == 0)
        return true;
    if (black_pieces == 0 && white_pieces <= g_valeur_piece[BISHOP])
        return true;
    if (white_pieces == 0 && black_pieces <= g_valeur_piece[BISHOP])
        return true;
    return false;
}
