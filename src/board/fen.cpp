#include "board/fen.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/hash.h"
#include "board/material.h"
#include "board/squareset.h"

constexpr int FEN_FIELDS = 6;
constexpr int FEN_FIELD_LEN = 79;    // longer fields are cut
constexpr long FIFTY_BOUND = 1000000;
// Pieces and pawns of a side. No game gives a side more, and without a
// bound the material of a side of queens would reach the scores the search
// keeps for mates.
constexpr int MAX_PIECES_A_SIDE = 16;

// A position read from a FEN text, set up only once it has passed every test.
struct fen_position {
    int squares[64];
    int side;
    int rights;
    int ep;
    int fifty;
    int king[2];  // by side_index, as king_square
    // Chess960: the rook square of each right by right index, -1 for none.
    int rooks[CASTLING_RIGHT_COUNT];
};

// The reason for the last refusal.
static char refusal[96];

__attribute__((format(printf, 1, 2))) static const char *refuse(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(refusal, sizeof(refusal), format, args);
    va_end(args);
    return refusal;
}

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

// Tabs and carriage returns separate fields as spaces do: lines from files
// and other systems bring them.
static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits at runs of blanks into at most FEN_FIELDS fields of at most
// FEN_FIELD_LEN characters; missing fields are empty, extra ones ignored.
static void split_fields(const char *line, char fields[FEN_FIELDS][FEN_FIELD_LEN + 1])
{
    for (int i = 0; i < FEN_FIELDS; i++)
        fields[i][0] = '\0';
    int n = 0;
    const char *p = line;
    while (*p && n < FEN_FIELDS) {
        while (is_blank(*p))
            p++;
        if (!*p)
            break;
        int len = 0;
        while (*p && !is_blank(*p)) {
            if (len < FEN_FIELD_LEN)
                fields[n][len++] = *p;
            p++;
        }
        fields[n][len] = '\0';
        n++;
    }
}

// The ranks from the eighth down, '/' between them, up to the first
// blank. Writes at most 64 squares: a rank is refused as soon as it runs
// past its eighth square, the text as soon as it has a ninth rank.
static const char *read_placement(const char *text, int squares[64])
{
    if (*text == '\0')
        return refuse("no position given");
    int rank = 0, file = 0;  // rank 0 is the eighth rank
    for (const char *p = text; *p && !is_blank(*p); p++) {
        const char c = *p;
        if (c == '/') {
            if (file != 8)
                return refuse("rank %d has %d squares, not 8", 8 - rank, file);
            if (rank == 7)
                return refuse("more than 8 ranks");
            rank++;
            file = 0;
            continue;
        }
        const int code = piece_of_letter(c);
        const int width = c >= '1' && c <= '8' ? digit_value(c) : code != 0 ? 1 : 0;
        if (width == 0) {
            if (c > ' ' && c < 127)
                return refuse("'%c' is neither a piece letter nor a digit 1-8", c);
            return refuse("character %d is neither a piece letter nor a digit 1-8",
                          static_cast<unsigned char>(c));
        }
        if (file + width > 8)
            return refuse("rank %d has more than 8 squares", 8 - rank);
        for (int k = 0; k < width; k++)
            squares[rank * 8 + file + k] = code;
        file += width;
    }
    if (rank != 7)
        return refuse("%d ranks, not 8", rank + 1);
    if (file != 8)
        return refuse("rank 1 has %d squares, not 8", file);
    return nullptr;
}

// Whether a piece of side `by` attacks sq on the board read from the text
// (the tests of attacks.h read the engine's board, which keeps the old
// position until the text has passed).
static bool attacked_on(const int squares[64], int sq, int by)
{
    const uint64_t steps[3] = {attack_sets.pawn[side_index(-by)][sq], attack_sets.knight[sq],
                               attack_sets.king[sq]};
    const int codes[3] = {PAWN * by, KNIGHT * by, KING * by};
    for (int i = 0; i < 3; i++) {
        for (uint64_t set = steps[i]; set != 0;) {
            if (squares[pop_square(set)] == codes[i])
                return true;
        }
    }
    for (int d = 0; d < 8; d++) {
        const int slider = (d < RAY_UP_RIGHT ? ROOK : BISHOP) * by;
        for (const signed char *t = rays.sq[sq][d]; *t >= 0; t++) {
            const int code = squares[*t];
            if (code == slider || code == QUEEN * by)
                return true;
            if (code != 0)
                break;
        }
    }
    return false;
}

static const char *side_name(int side) { return side == WHITE ? "White" : "Black"; }

// What the search can play from: one king a side, no more pieces than a
// side can have, and the king of the side that has just moved not left in
// check. Pawns on the back ranks are played: a white pawn on the eighth
// rank or a black one on the first has no move, one on its own first rank
// steps forward.
static const char *check_pieces(fen_position &p)
{
    int kings[2] = {0, 0}, pieces[2] = {0, 0};
    for (int sq = 0; sq < 64; sq++) {
        const int code = p.squares[sq];
        if (code == 0)
            continue;
        const int side = code > 0 ? WHITE : BLACK;
        pieces[side_index(side)]++;
        if (code == KING * side) {
            kings[side_index(side)]++;
            p.king[side_index(side)] = sq;
        }
    }
    const int sides[2] = {WHITE, BLACK};
    for (int side : sides) {
        if (kings[side_index(side)] == 0)
            return refuse("%s has no king", side_name(side));
        if (kings[side_index(side)] > 1)
            return refuse("%s has %d kings", side_name(side), kings[side_index(side)]);
        if (pieces[side_index(side)] > MAX_PIECES_A_SIDE)
            return refuse("%s has %d pieces and pawns, more than %d", side_name(side), pieces[side_index(side)],
                          MAX_PIECES_A_SIDE);
    }
    // The side to move could take the king.
    const int other = -p.side;
    if (attacked_on(p.squares, p.king[side_index(other)], p.side))
        return refuse("%s is in check with %s to move", side_name(other), side_name(p.side));
    return nullptr;
}

// The file letters of the castling field that the last set-up dropped.
static char dropped_letters[FEN_FIELD_LEN + 1];

// The right a file letter (A-H for White, a-h for Black) names in
// standard chess: the corner rook on the a or h file beside its king on
// e1 or e8, as Shredder-FEN writes KQkq; 0 for any other letter.
static int right_of_file_letter(char c, const int squares[64])
{
    const int side = c >= 'A' && c <= 'H' ? WHITE : BLACK;
    const int file = c - (side == WHITE ? 'A' : 'a');
    const int king = side == WHITE ? SQ_E1 : SQ_E8;
    const int rook = (king & ~7) + file;
    if ((file != 0 && file != 7) || squares[king] != KING * side || squares[rook] != ROOK * side)
        return 0;
    if (side == WHITE)
        return file == 7 ? WHITE_KINGSIDE : WHITE_QUEENSIDE;
    return file == 7 ? BLACK_KINGSIDE : BLACK_QUEENSIDE;
}

// A right is kept only with its king on the start square: a king set up
// elsewhere could step back onto it later and castle, as nothing but a
// king move from there takes the rights away. A right without its rook is
// harmless: castling wants the rook, and a rook reaching the corner takes
// the right away. A file letter that names no castling rook is dropped.
static int read_castling(const char *field, const int squares[64])
{
    int rights = 0;
    int dropped = 0;
    for (const char *p = field; *p; p++) {
        switch (*p) {
        case 'K': rights |= WHITE_KINGSIDE; break;
        case 'Q': rights |= WHITE_QUEENSIDE; break;
        case 'k': rights |= BLACK_KINGSIDE; break;
        case 'q': rights |= BLACK_QUEENSIDE; break;
        default:
            if ((*p >= 'A' && *p <= 'H') || (*p >= 'a' && *p <= 'h')) {
                const int right = right_of_file_letter(*p, squares);
                rights |= right;
                if (right == 0)
                    dropped_letters[dropped++] = *p;
            }
            break;
        }
    }
    dropped_letters[dropped] = '\0';
    if (squares[SQ_E1] != KING)
        rights &= ~WHITE_CASTLING;
    if (squares[SQ_E8] != -KING)
        rights &= ~BLACK_CASTLING;
    return rights;
}

// A Chess960 castling right of side (WHITE or BLACK) with the rook on
// file_or_side: a file 0 .. 7, or -1 for the outermost rook on the
// kingside (K, k), -2 on the queenside (Q, q). The king must stand on its
// first rank and the rook beside it there; otherwise the right is dropped.
static void add_chess960_right(int side, int file_or_side, fen_position &p)
{
    const int king = p.king[side_index(side)];
    const int row_start = side == WHITE ? 56 : 0;
    if (p.squares[king] != KING * side || (king & ~7) != row_start)
        return;
    int rook = -1;
    if (file_or_side >= 0) {
        rook = row_start + file_or_side;
    } else if (file_or_side == -1) {
        for (int sq = row_start + 7; sq > king && rook == -1; sq--)
            rook = p.squares[sq] == ROOK * side ? sq : -1;
    } else {
        for (int sq = row_start; sq < king && rook == -1; sq++)
            rook = p.squares[sq] == ROOK * side ? sq : -1;
    }
    if (rook == -1 || rook == king || p.squares[rook] != ROOK * side)
        return;
    const int right = 2 * side_index(side) + (rook > king ? 0 : 1);
    p.rooks[right] = rook;
    p.rights |= 1 << right;
}

// The castling field of a Chess960 set-up: KQkq (the outermost rook on
// that side) or the rook files (Shredder-FEN's HAha, X-FEN's mixed forms).
// Unknown characters are skipped.
static void read_chess960_castling(const char *field, fen_position &p)
{
    p.rights = 0;
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++)
        p.rooks[r] = -1;
    for (const char *c = field; *c; c++) {
        if (*c == 'K' || *c == 'Q')
            add_chess960_right(WHITE, *c == 'K' ? -1 : -2, p);
        else if (*c == 'k' || *c == 'q')
            add_chess960_right(BLACK, *c == 'k' ? -1 : -2, p);
        else if (*c >= 'A' && *c <= 'H')
            add_chess960_right(WHITE, *c - 'A', p);
        else if (*c >= 'a' && *c <= 'h')
            add_chess960_right(BLACK, *c - 'a', p);
    }
}

// The en-passant square is kept only where a double step can have left
// it: on the rank that fits the side to move, empty, with the enemy pawn
// that just made the step standing beyond it. Anything else would let
// make_move take a piece that is not a pawn.
static int read_enpassant(const char *field, const fen_position &p)
{
    if (field[0] < 'a' || field[0] > 'h')
        return -1;
    const int file = field[0] - 'a';
    const int sq = field[1] == '3' ? file + 40 : file + 16;
    const int row = sq >> 3;
    if (p.squares[sq] != 0)
        return -1;
    if (p.side == WHITE && row == 2 && p.squares[sq + 8] == -PAWN)
        return sq;
    if (p.side == BLACK && row == 5 && p.squares[sq - 8] == PAWN)
        return sq;
    return -1;
}

static const char *read_fen(const char *fen, fen_position &p)
{
    char fields[FEN_FIELDS][FEN_FIELD_LEN + 1];
    split_fields(fen, fields);

    // The placement is read from the text itself, not from its field,
    // which is cut to FEN_FIELD_LEN characters.
    const char *placement = fen;
    while (is_blank(*placement))
        placement++;
    if (const char *why = read_placement(placement, p.squares))
        return why;

    if (fields[1][0] == '\0')
        return refuse("no side to move (w or b)");
    if (std::strcmp(fields[1], "w") != 0 && std::strcmp(fields[1], "b") != 0)
        return refuse("the side to move is neither w nor b");
    p.side = fields[1][0] == 'w' ? WHITE : BLACK;

    if (const char *why = check_pieces(p))
        return why;

    if (pos.chess960)
        read_chess960_castling(fields[2], p);
    else
        p.rights = read_castling(fields[2], p.squares);
    p.ep = read_enpassant(fields[3], p);
    // Bounded so that the move counter can never overflow.
    const long clock = std::strtol(fields[4], nullptr, 10);
    p.fifty = static_cast<int>(clock < -FIFTY_BOUND ? -FIFTY_BOUND : clock > FIFTY_BOUND ? FIFTY_BOUND : clock);
    return nullptr;
}

const char *set_position_from_fen(const char *fen)
{
    dropped_letters[0] = '\0';
    fen_position p{};
    if (const char *why = read_fen(fen, p))
        return why;

    set_start_position();
    if (pos.chess960)
        set_castling_squares(p.king, p.rooks);
    std::copy(std::begin(p.squares), std::end(p.squares), pos.board);
    pos.side_to_move = p.side;
    pos.castling_rights = p.rights;
    // A side without a right left counts as castled: it has nothing to keep.
    pos.white_has_castled = (p.rights & WHITE_CASTLING) == 0;
    pos.black_has_castled = (p.rights & BLACK_CASTLING) == 0;
    pos.ep_square = p.ep;
    pos.fifty = p.fifty;
    pos.king_square[side_index(WHITE)] = p.king[side_index(WHITE)];
    pos.king_square[side_index(BLACK)] = p.king[side_index(BLACK)];
    update_material();
    pos.position_key = full_key();
    return nullptr;
}

const char *dropped_castling_letters() { return dropped_letters; }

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
    assert(pos.chess960 && number >= 0 && number < 960);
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
    const char *why = set_position_from_fen(fen);
    assert(why == nullptr);
    (void)why;
}
