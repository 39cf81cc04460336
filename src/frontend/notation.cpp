/*
 * Translates between moves and their text, using squares numbered from a8 = 0 to h1 = 63. Inside,
 * castling is the king moving onto its own rook; reading and writing coordinates convert it from
 * and to the two-file king move of standard chess. Much of this reads pos, so the board must show
 * the position before the move.
 */
#include "frontend/notation.h"

#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "frontend/session.h"

char file_letter(int sq) { return static_cast<char>('a' + (sq & 7)); }

int rank_digit(int sq) { return 8 - (sq >> 3); }

int file_of_letter(char c) { return c >= 'a' && c <= 'h' ? c - 'a' : -1; }

int rank_offset_of_digit(char c) { return c >= '1' && c <= '8' ? (8 - (c - '0')) * 8 : -1; }

// For "e2" the file gives 4 and the rank (8 - 2) * 8 = 48, so the square is 52.
int read_square(char file, char rank)
{
    const int f = file_of_letter(file), r = rank_offset_of_digit(rank);
    return f == -1 || r == -1 ? -1 : f + r;
}

bool is_move_text(const char *word)
{
    const size_t len = std::strlen(word);
    if (len != 4 && len != 5)
        return false;
    if (read_square(word[0], word[1]) == -1 || read_square(word[2], word[3]) == -1)
        return false;
    return len == 4 || std::strchr("qrbn", word[4]) != nullptr;
}

int promotion_piece(int from, int to, char letter)
{
    int s;
    if (pos.board[from] == PAWN && to >= 0 && to <= 7)
        s = 1;
    else if (pos.board[from] == -PAWN && to >= 56 && to <= 63)
        s = -1;
    else
        return 0;
    switch (letter) {
    case 'n': return KNIGHT * s;
    case 'r': return ROOK * s;
    case 'b': return BISHOP * s;
    default: return QUEEN * s;
    }
}

bool is_castling_text(const char *word)
{
    return std::strcmp(word, "O-O") == 0 || std::strcmp(word, "O-O-O") == 0 ||
           std::strcmp(word, "0-0") == 0 || std::strcmp(word, "0-0-0") == 0;
}

bool read_castling_text(const char *word, move *m)
{
    if (!is_castling_text(word))
        return false;
    const bool queenside = std::strlen(word) == 5;
    const int s = side_index(pos.side_to_move);
    const int king = pos.castling_king_start[s];
    // castling_rook_square holds a kingside and then a queenside entry for each side; a negative
    // square here makes the text fail.
    const int to = pos.chess960 ? pos.castling_rook_square[2 * s + (queenside ? 1 : 0)] : king + (queenside ? -2 : 2);
    if (king < 0 || to < 0)
        return false;
    *m = {king, to, 0, 0};
    return true;
}

move move_of_text_squares(int from, int to, char letter)
{
    if (from == -1 || to == -1)
        return {from, to, 0, 0};
    const int piece = pos.board[from];
    if (!pos.chess960 && (piece == KING || piece == -KING)) {
        if (is_castling({from, to, 0, 0}))
            return {from, -1, 0, 0};
        // The king's move of two files from its castling square: the right's rook.
        const int s = side_index(piece);
        // e1g1 is 60 to 62: to is above from, so the kingside rook's square replaces it. A king
        // move of another shape falls through with its squares unchanged.
        if (from == pos.castling_king_start[s] && (to == from + 2 || to == from - 2))
            return {from, pos.castling_rook_square[2 * s + (to < from ? 1 : 0)], 0, 0};
    }
    return {from, to, promotion_piece(from, to, letter), 0};
}

bool read_move_text(const char *text, move *m)
{
    // Four characters are enough: text[4] is then the terminator, which promotion_piece reads as a
    // queen when a pawn reaches its last rank.
    if (std::strlen(text) < 4)
        return false;
    *m = move_of_text_squares(read_square(text[0], text[1]), read_square(text[2], text[3]), text[4]);
    return m->from != -1 && m->to != -1;
}

// Writes into the buffer of format_move, format_coordinates and format_squares.
static const char *move_text(move m, bool promotion)
{
    static char text[6];
    char letter;
    switch (m.promote) {
    case 5: case -5: letter = 'r'; break;
    case 4: case -4: letter = 'n'; break;
    case 3: case -3: letter = 'b'; break;
    default: letter = 'q'; break;
    }
    text[0] = file_letter(m.from);
    text[1] = static_cast<char>('0' + rank_digit(m.from));
    text[2] = file_letter(m.to);
    text[3] = static_cast<char>('0' + rank_digit(m.to));
    text[4] = promotion ? letter : '\0';
    text[5] = '\0';
    return text;
}

const char *format_move(move m)
{
    if (is_castling(m)) {
        if (pos.chess960 && protocol_mode != PROTOCOL_UCI)
            return m.to > m.from ? "O-O" : "O-O-O";
        return move_text({m.from, written_to(m), 0, 0}, false);
    }
    // The pawn decides whether a letter is written, the promote field only which one: a promoting
    // pawn with promote 0 gets "q".
    const bool promotion = (pos.board[m.from] == PAWN && m.to >= 0 && m.to <= 7) ||
                           (pos.board[m.from] == -PAWN && m.to >= 56 && m.to <= 63);
    return move_text(m, promotion);
}

const char *format_coordinates(move m) { return move_text({m.from, written_to(m), m.promote, 0}, m.promote != 0); }

const char *format_line(const move *line, int count)
{
    // A blank and at most five characters for each move, plus the terminator.
    static char written[MAX_PLY * 6 + 1];
    int made = 0, length = 0;
    written[0] = '\0';
    for (int j = 0; j < count && j < MAX_PLY; j++) {
        // made equals j only while every earlier move was played. The first refused move is still
        // written from the board, those after it by their squares alone.
        const bool on_board = made == j;
        const char *t = on_board ? format_coordinates(line[j]) : format_squares(line[j]);
        length += std::snprintf(written + length, sizeof(written) - length, " %s", t);
        if (on_board && make_move(line[j]))
            made++;
    }
    // Takes back just the moves that make_move accepted, so the caller's position returns.
    for (; made > 0; made--)
        unmake_move();
    return written;
}

const char *format_squares(move m) { return move_text(m, m.promote != 0); }
