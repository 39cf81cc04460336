#include "board/fen.h"

#include <cassert>
#include <cstdio>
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

// A Chess960 castling right of side (WHITE or BLACK) with the rook on
// file_or_side: a file 0 .. 7, or -1 for the outermost rook on the
// kingside (K, k), -2 on the queenside (Q, q). The king must stand on its
// first rank and the rook beside it there; otherwise the right is dropped.
static void add_chess960_right(int side, int file_or_side, int rooks[CASTLING_RIGHT_COUNT])
{
    const int king = king_square[side_index(side)];
    const int row_start = side == WHITE ? 56 : 0;
    if (board[king] != KING * side || (king & ~7) != row_start)
        return;
    int rook = -1;
    if (file_or_side >= 0) {
        rook = row_start + file_or_side;
    } else if (file_or_side == -1) {
        for (int sq = row_start + 7; sq > king && rook == -1; sq--)
            rook = board[sq] == ROOK * side ? sq : -1;
    } else {
        for (int sq = row_start; sq < king && rook == -1; sq++)
            rook = board[sq] == ROOK * side ? sq : -1;
    }
    if (rook == -1 || rook == king || board[rook] != ROOK * side)
        return;
    const int right = 2 * side_index(side) + (rook > king ? 0 : 1);
    rooks[right] = rook;
    castling_rights |= 1 << right;
    if (side == WHITE)
        white_has_castled = false;
    else
        black_has_castled = false;
}

// The castling field of a Chess960 set-up: KQkq (the outermost rook on
// that side) or the rook files (Shredder-FEN's HAha, X-FEN's mixed forms).
static void read_chess960_castling(const char *field)
{
    int rooks[CASTLING_RIGHT_COUNT] = {-1, -1, -1, -1};
    for (const char *p = field; *p; p++) {
        const char c = *p;
        if (c == 'K' || c == 'Q')
            add_chess960_right(WHITE, c == 'K' ? -1 : -2, rooks);
        else if (c == 'k' || c == 'q')
            add_chess960_right(BLACK, c == 'k' ? -1 : -2, rooks);
        else if (c >= 'A' && c <= 'H')
            add_chess960_right(WHITE, c - 'A', rooks);
        else if (c >= 'a' && c <= 'h')
            add_chess960_right(BLACK, c - 'a', rooks);
    }
    const int kings[2] = {king_square[0], king_square[1]};
    set_castling_squares(kings, rooks);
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

    for (const char *p = fields[2]; *p && !chess960; p++) {
        switch (*p) {
        case 'K': castling_rights |= WHITE_KINGSIDE; white_has_castled = false; break;
        case 'Q': castling_rights |= WHITE_QUEENSIDE; white_has_castled = false; break;
        case 'k': castling_rights |= BLACK_KINGSIDE; black_has_castled = false; break;
        case 'q': castling_rights |= BLACK_QUEENSIDE; black_has_castled = false; break;
        default: break;
        }
    }

    if (chess960)
        read_chess960_castling(fields[2]);

    ep_square = read_enpassant(fields[3]);
    // Bounded so that the move counter can never overflow.
    long clock = std::strtol(fields[4], nullptr, 10);
    fifty = static_cast<int>(clock < -FIFTY_BOUND ? -FIFTY_BOUND : clock > FIFTY_BOUND ? FIFTY_BOUND : clock);

    update_material();
    position_key = full_key();
}

// The k-th free file of a first rank being filled, counting from 0.
static int free_file(const char *rank, int k)
{
    for (int f = 0; f < 8; f++) {
        if (rank[f] == ' ' && k-- == 0)
            return f;
    }
    return -1;
}

// Scharnagl's numbering: the number's digits in bases 4, 4, 6 and 10 place
// the light-squared bishop, the dark-squared bishop, the queen on the n-th
// free square and the knights by the table; rook, king, rook fill the rest.
void set_chess960_position(int number)
{
    static const int knight_pairs[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                            {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    assert(chess960 && number >= 0 && number < 960);
    char rank[9] = "        ";
    int n = number;
    rank[2 * (n % 4) + 1] = 'B';
    n /= 4;
    rank[2 * (n % 4)] = 'B';
    n /= 4;
    rank[free_file(rank, n % 6)] = 'Q';
    n /= 6;
    const int first = free_file(rank, knight_pairs[n][0]), second = free_file(rank, knight_pairs[n][1]);
    rank[first] = 'N';
    rank[second] = 'N';
    rank[free_file(rank, 0)] = 'R';
    rank[free_file(rank, 0)] = 'K';
    rank[free_file(rank, 0)] = 'R';
    char lower[9];
    for (int f = 0; f < 9; f++)
        lower[f] = rank[f] == '\0' ? '\0' : static_cast<char>(rank[f] - 'A' + 'a');
    char fen[96];
    std::snprintf(fen, sizeof(fen), "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1", lower, rank);
    set_position_from_fen(fen);
}
