#include "board/fen.h"

#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/hash.h"
#include "book/book.h"
#include "eval/material.h"
#include "frontend/winboard.h"
#include "search/ttable.h"

constexpr int FEN_FIELDS = 7;        // command word and six FEN fields
constexpr int FEN_FIELD_LEN = 79;    // longer fields are cut
constexpr long FIFTY_BOUND = 1000000;

int setboard_id_pion(char c)
{
    switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    case 'R': return ROOK;
    case 'P': return PAWN;
    case 'k': return -KING;
    case 'q': return -QUEEN;
    case 'b': return -BISHOP;
    case 'n': return -KNIGHT;
    case 'r': return -ROOK;
    case 'p': return -PAWN;
    default: return 0;
    }
}

int converti(char c) { return c - '0'; }

// Splits at runs of spaces into at most FEN_FIELDS fields of at most
// FEN_FIELD_LEN characters; missing fields are empty, extra ones ignored.
static void split_fields(const char *line, char fields[FEN_FIELDS][FEN_FIELD_LEN + 1])
{
    for (int i = 0; i < FEN_FIELDS; i++)
        fields[i][0] = '\0';
    int n = 0;
    const char *p = line;
    while (*p && n < FEN_FIELDS) {
        while (*p == ' ')
            p++;
        if (!*p)
            break;
        int len = 0;
        while (*p && *p != ' ') {
            if (len < FEN_FIELD_LEN)
                fields[n][len++] = *p;
            p++;
        }
        fields[n][len] = '\0';
        n++;
    }
}

static void place_pieces(const char *placement)
{
    int sq = 0;
    for (const char *p = placement; *p && sq < 64; p++) {
        char c = *p;
        if (c == '/')
            continue;
        if (c >= '1' && c <= '8') {
            for (int k = converti(c); k > 0 && sq < 64; k--)
                g_pions[sq++] = 0;
            continue;
        }
        int code = setboard_id_pion(c);
        g_pions[sq] = code;
        if (code == KING)
            g_king_pos[2] = sq;
        else if (code == -KING)
            g_king_pos[0] = sq;
        sq++;
    }
}

// The en-passant square is kept only where a double step can have left
// it: on the rank that fits the side to move, empty, with the enemy pawn
// that just made the step standing beyond it. Anything else would let
// domove take a piece that is not a pawn.
static int read_enpassant(const char *field)
{
    if (field[0] < 'a' || field[0] > 'h')
        return -1;
    const int file = field[0] - 'a';
    const int sq = field[1] == '3' ? file + 40 : file + 16;
    const int row = sq >> 3;
    if (g_pions[sq] != 0)
        return -1;
    if (g_side == WHITE && row == 2 && g_pions[sq + 8] == -PAWN)
        return sq;
    if (g_side == BLACK && row == 5 && g_pions[sq - 8] == PAWN)
        return sq;
    return -1;
}

void WB_setboard(char *line)
{
    init_echiquier();
    TTableClear();
    castling_rights = 0;
    g_blanc_a_roque = true;
    g_noir_a_roque = true;
    use_book = false;

    char fields[FEN_FIELDS][FEN_FIELD_LEN + 1];
    split_fields(line, fields);

    place_pieces(fields[1]);

    if (fields[2][0] == 'w') {
        g_side = WHITE;
        g_computer_side = BLACK;
    } else {
        g_side = BLACK;
        g_computer_side = WHITE;
    }

    for (const char *p = fields[3]; *p; p++) {
        switch (*p) {
        case 'K': castling_rights |= 1; g_blanc_a_roque = false; break;
        case 'Q': castling_rights |= 2; g_blanc_a_roque = false; break;
        case 'k': castling_rights |= 4; g_noir_a_roque = false; break;
        case 'q': castling_rights |= 8; g_noir_a_roque = false; break;
        default: break;
        }
    }

    g_enpassant = read_enpassant(fields[4]);
    // Bounded so that the move counter can never overflow.
    long clock = std::strtol(fields[5], nullptr, 10);
    fifty = static_cast<int>(clock < -FIFTY_BOUND ? -FIFTY_BOUND : clock > FIFTY_BOUND ? FIFTY_BOUND : clock);

    maj_materiel();
    g_hash = set_hash();
}
