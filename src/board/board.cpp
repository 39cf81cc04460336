#include "board/board.h"

#include <cstring>

#include "board/hash.h"
#include "book/book.h"
#include "eval/material.h"
#include "search/ponder.h"
#include "search/search.h"

int g_pions[64];           // piece code of each square
int g_side;                // side to move: 1 White, -1 Black
int castling_rights;       // 1 White king side, 2 White queen side, 4 Black king side, 8 Black queen side
int g_enpassant;           // square passed over by the last double step, else -1
int fifty;                 // half-moves since the last capture or pawn move
int g_king_pos[3];         // king squares by side + 1: [0] Black, [2] White; [1] unused
bool g_blanc_a_roque;      // White has castled (or, after a setup, has no right left)
bool g_noir_a_roque;       // Black has castled (or, after a setup, has no right left)
bool g_end_game;           // a result has been announced; "go" does not think
uint64_t g_hash;           // Zobrist key of the position (set_hash()); see domove_unkeyed
int ply;                   // depth of the current search path, 0 at the root
int hply;                  // used entries of hist_dat

// The moves generated at ply p are gen_dat[first_move[p] .. first_move[p + 1] - 1].
move gen_dat[GEN_STACK_SIZE];
int first_move[MAX_PLY];

// Entry hply - 1 describes the last move made: the game, then the search path.
hist_rec hist_dat[HIST_STACK_SIZE];

// The start position, 8 per rank from rank 8 down.
const int init_piece[64] = {
    -5, -4, -3, -2, -1, -3, -4, -5,
    -6, -6, -6, -6, -6, -6, -6, -6,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     6,  6,  6,  6,  6,  6,  6,  6,
     5,  4,  3,  2,  1,  3,  4,  5,
};

void init_echiquier()
{
    if (option_use_book)
        use_book = true;
    g_side = WHITE;
    g_end_game = false;
    ply = 0;
    hply = 0;
    fifty = 0;
    first_move[0] = 0;
    ponder_coup.from = 0;
    ponder_coup.to = 0;
    ponder_coup.promote = 0;
    ponder_etait_juste = false;
    is_pondering = false;
    castling_rights = 15;
    g_blanc_a_roque = false;
    g_noir_a_roque = false;
    g_enpassant = -1;
    std::memcpy(g_pions, init_piece, sizeof(g_pions));
    g_king_pos[2] = SQ_E1;
    g_king_pos[0] = SQ_E8;
    maj_materiel();
    g_hash = set_hash();
}

// Counts the kings of a side and reports where the last one stands.
static int count_kings(int code, int *where)
{
    int n = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (g_pions[sq] == code) {
            n++;
            *where = sq;
        }
    }
    return n;
}

// A king can only be taken in a position set up with the side to move
// giving check.
static bool king_taken_in_history()
{
    for (int i = 0; i < hply; i++) {
        if (hist_dat[i].capture == KING || hist_dat[i].capture == -KING)
            return true;
    }
    return false;
}

// Set-ups are not validated, so the check holds the position only to what
// the rules keep true for any input: king squares while each side has
// exactly one king and none has been taken, and pawn_rank when no pawn
// stands on a back rank (the per-file rescan of domove looks at rows 1 to 6).
bool board_ok()
{
    int white_king = 0, black_king = 0;
    if (count_kings(KING, &white_king) == 1 && count_kings(-KING, &black_king) == 1 &&
        !king_taken_in_history() && (g_king_pos[2] != white_king || g_king_pos[0] != black_king))
        return false;

    bool back_rank_pawn = false;
    for (int f = 0; f < 8; f++) {
        int top = g_pions[f], bottom = g_pions[56 + f];
        if (top == PAWN || top == -PAWN || bottom == PAWN || bottom == -PAWN)
            back_rank_pawn = true;
    }

    const int piece[2] = {score_materiel_piece[0], score_materiel_piece[1]};
    const int pion[2] = {score_materiel_pion[0], score_materiel_pion[1]};
    const int minors[2] = {WhiteMinors, BlackMinors};
    const int majors[2] = {WhiteMajors, BlackMajors};
    int ranks[2][10];
    std::memcpy(ranks, pawn_rank, sizeof(ranks));
    uint64_t sets[13];
    std::memcpy(sets, piece_squares, sizeof(sets));

    maj_materiel();
    bool ok = piece[0] == score_materiel_piece[0] && piece[1] == score_materiel_piece[1] &&
              pion[0] == score_materiel_pion[0] && pion[1] == score_materiel_pion[1] &&
              minors[0] == WhiteMinors && minors[1] == BlackMinors &&
              majors[0] == WhiteMajors && majors[1] == BlackMajors &&
              (back_rank_pawn || std::memcmp(ranks, pawn_rank, sizeof(ranks)) == 0) &&
              std::memcmp(sets, piece_squares, sizeof(sets)) == 0;

    // Put back what the caller had, so the check changes nothing.
    score_materiel_piece[0] = piece[0];
    score_materiel_piece[1] = piece[1];
    score_materiel_pion[0] = pion[0];
    score_materiel_pion[1] = pion[1];
    WhiteMinors = minors[0];
    BlackMinors = minors[1];
    WhiteMajors = majors[0];
    BlackMajors = majors[1];
    std::memcpy(pawn_rank, ranks, sizeof(ranks));
    std::memcpy(piece_squares, sets, sizeof(sets));
    return ok;
}

bool position_ok() { return board_ok() && g_hash == set_hash(); }
