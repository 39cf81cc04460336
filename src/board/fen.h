// Position set-up from a FEN text.
#pragma once

// Piece letter to signed code; 0 for any other character.
int piece_of_letter(char c);
int digit_value(char c);

// Sets up the position of a FEN text (placement, side, castling, en
// passant, half-move clock; the move number is not kept). Nothing is
// validated: missing fields read as empty, over-long ones are cut, and an
// en-passant square is kept only where a double step can have left it.
void set_position_from_fen(const char *fen);

// Sets up Chess960 start position number 0 .. 959 (518 is standard chess's),
// castling by the Chess960 rules, which must be on (chess960).
void set_chess960_position(int number);
