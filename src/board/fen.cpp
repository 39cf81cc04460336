#include "board/fen.h"

#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/hash.h"
#include "board/material.h"

constexpr int FEN_FIELDS = 6;
constexpr int FEN_FIELD_LEN = 79;    // longer fields are cut
constexpr long FIFTY_BOUND = 1000000;

int piece_of_letter(char c)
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

int digit_value(char c) { return c - '0'; }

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
            for (int k = digit_value(c); k > 0 && sq < 64; k--)
                board[sq++] = 0;
            continue;
        }
        int code = piece_of_letter(c);
        board[sq] = code;
        if (code == KING)
            king_square[side_index(WHITE)] = sq;
        else if (code == -KING)
            king_square[side_index(BLACK)] = sq;
        sq++;
    }
}

// The en-passant square is kept only where a double step can have left
// it: on the rank that fits the side to move, empty, with the enemy pawn
// that just made the step standing beyond it. Anything else would let
// make_move take a piece that is not a pawn.
static int read_enpassant(const char *field)
{
    if (field[0] < 'a' || field[0] > 'h')
        return -1;
    const int file = field[0] - 'a';
    const int sq = field[1] == '3' ? file + 40 : file + 16;
    const int row = sq >> 3;
    if (board[sq] != 0)
        return -1;
    if (side_to_move == WHITE && row == 2 && board[sq + 8] == -PAWN)
        return sq;
    if (side_to_move == BLACK && row == 5 && board[sq - 8] == PAWN)
        return sq;
    return -1;
}

void set_position_from_fen(const char *fen)
{
    set_start_position();
    castling_rights = 0;
    white_has_castled = true;
    black_has_castled = true;

    char fields[FEN_FIELDS][FEN_FIELD_LEN + 1];
    split_fields(fen, fields);

    place_pieces(fields[0]);
    side_to_move = fields[1][0] == 'w' ? WHITE : BLACK;

    for (const char *p = fields[2]; *p; p++) {
        switch (*p) {
        case 'K': castling_rights |= WHITE_KINGSIDE; white_has_castled = false; break;
        case 'Q': castling_rights |= WHITE_QUEENSIDE; white_has_castled = false; break;
        case 'k': castling_rights |= BLACK_KINGSIDE; black_has_castled = false; break;
        case 'q': castling_rights |= BLACK_QUEENSIDE; black_has_castled = false; break;
        default: break;
        }
    }

    ep_square = read_enpassant(fields[3]);
    // Bounded so that the move counter can never overflow.
    long clock = std::strtol(fields[4], nullptr, 10);
    fifty = static_cast<int>(clock < -FIFTY_BOUND ? -FIFTY_BOUND : clock > FIFTY_BOUND ? FIFTY_BOUND : clock);

    update_material();
    position_key = full_key();
}
