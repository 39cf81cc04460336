/*
 * Turns a typed word into a move in two stages. parse_san works on the text alone and fills a
 * san_text with what the word asks for; read_san then generates the moves of the current position,
 * keeps those that fits accepts, and tries each on the board to drop the illegal ones. The second
 * stage uses the shared pos, writing its move stack and making and unmaking moves there.
 */
#include "frontend/san.h"

#include <cstdlib>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"

constexpr int SAN_TEXT_SIZE = 16;

static int piece_of_letter(char c)
{
    switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    default: return 0;
    }
}

// What the text asks for. -1: not given.
struct san_text {
    int castling_side = 0;  // 1 the king's side, 2 the queen's side
    int piece = PAWN;
    int from_file = -1, from_rank = -1;
    int to = -1;
    int promote = 0;  // the piece's kind
};

static bool is_file(char c) { return c >= 'a' && c <= 'h'; }
static bool is_rank(char c) { return c >= '1' && c <= '8'; }
// Board squares run from a8 (0) to h1 (63).
static int square_of(char file, char rank) { return (7 - (rank - '1')) * 8 + (file - 'a'); }

// Works inward from both ends: marks, promotion and target square come off the back, piece letter
// and origin off the front. After false, *t may be partly filled.
static bool parse_san(const char *word, san_text *t)
{
    char text[SAN_TEXT_SIZE];
    int n = static_cast<int>(std::strlen(word));
    if (n == 0 || n >= SAN_TEXT_SIZE)
        return false;
    std::memcpy(text, word, static_cast<size_t>(n) + 1);
    while (n > 0 && std::strchr("+#!?", text[n - 1]) != nullptr)
        text[--n] = '\0';
    if (std::strcmp(text, "O-O") == 0 || std::strcmp(text, "0-0") == 0) {
        t->castling_side = 1;
        return true;
    }
    if (std::strcmp(text, "O-O-O") == 0 || std::strcmp(text, "0-0-0") == 0) {
        t->castling_side = 2;
        return true;
    }
    int at = 0;
    // Only capitals name a piece, so "bxc3" is a pawn from the b file and "Bxc3" a bishop.
    if (piece_of_letter(text[0]) != 0)
        t->piece = piece_of_letter(text[at++]);
    // A pawn's promotion at the end: "=Q" or "Q", in any case after "=".
    if (t->piece == PAWN && n - at >= 3) {
        const char last = text[n - 1];
        const int kind = piece_of_letter(last) != 0 ? piece_of_letter(last) : piece_of_letter(static_cast<char>(last - 'a' + 'A'));
        const bool marked = text[n - 2] == '=';
        if (kind != 0 && kind != KING && (marked || piece_of_letter(last) != 0)) {
            t->promote = kind;
            // Cuts the promotion off so that the square ends the text: "exd8=Q" goes from 7
            // characters to 5.
            n -= marked ? 2 : 1;
        }
    }
    if (n - at < 2 || !is_file(text[n - 2]) || !is_rank(text[n - 1]))
        return false;
    t->to = square_of(text[n - 2], text[n - 1]);
    int end = n - 2;
    if (end > at && text[end - 1] == 'x')
        end--;
    if (end > at && is_file(text[at]))
        t->from_file = text[at++] - 'a';
    if (end > at && is_rank(text[at]))
        t->from_rank = text[at++] - '1';
    // Between piece and square nothing may be left over: "Nbxd7" has end go from 3 to 2 and the
    // file b read, so both meet at 2; "Nxbd7" is refused.
    if (at != end)
        return false;
    // A pawn leaves only by its file, for a capture; a promotion is a pawn's.
    if (t->piece == PAWN && t->from_rank != -1)
        return false;
    return t->promote == 0 || t->piece == PAWN;
}

static bool fits(const san_text &t, const move &m)
{
    if (t.castling_side != 0)
        return is_castling(m) && (m.to % 8 > m.from % 8) == (t.castling_side == 1);
    // Castling fits only its own notation, never a plain king move such as "Kg1".
    if (is_castling(m) || pos.board[m.from] != pos.side_to_move * t.piece || m.to != t.to)
        return false;
    if (t.from_file != -1 && m.from % 8 != t.from_file)
        return false;
    // Rows count down from rank 8: square 52 (e2) gives 7 - 6 = 1, as the digit '2' does.
    if (t.from_rank != -1 && 7 - m.from / 8 != t.from_rank)
        return false;
    const bool reaches_last_rank = t.piece == PAWN && (m.to / 8 == 0 || m.to / 8 == 7);
    return t.promote == 0 || reaches_last_rank;
}

bool is_san_text(const char *word)
{
    san_text t;
    return parse_san(word, &t);
}

san_reading read_san(const char *word, move *found)
{
    san_text t;
    if (!parse_san(word, &t))
        return SAN_NOT_SAN;
    gen_all_moves();
    int count = 0;
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++) {
        move m = pos.move_stack[i];
        if (!fits(t, m))
            continue;
        const bool promotes = pos.board[m.from] == pos.side_to_move * PAWN && (m.to / 8 == 0 || m.to / 8 == 7);
        m.promote = promotes ? pos.side_to_move * (t.promote != 0 ? t.promote : QUEEN) : 0;
        // The generator may give a promotion once per piece: count squares.
        if (count > 0 && found->from == m.from && found->to == m.to)
            continue;
        // Only legal moves count, so a pinned second knight does not make "Nd2" ambiguous.
        if (!make_move(m))
            continue;
        unmake_move();
        *found = m;
        count++;
        if (count > 1)
            return SAN_AMBIGUOUS;
    }
    return count == 1 ? SAN_ONE_MOVE : SAN_NO_MOVE;
}
