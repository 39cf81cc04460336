// Position set-up from a FEN text.
#pragma once

// Piece letter to signed code; 0 for any other character.
int piece_of_letter(char c);
int digit_value(char c);

// Sets up the position of a FEN text (placement, side, castling, en
// passant, half-move clock; the move number is not kept) and returns
// nullptr. A text that gives no position the engine can play leaves the
// position as it was and returns why, as a short English phrase (valid
// until the next call).
//
// Refused: a placement other than 8 ranks of 8 squares, each written with
// the letters KQRBNPkqrbnp and the digits 1-8; a side field other than
// "w" or "b", or none; a side without exactly one king; more than 16
// pieces a side; the side not to move in check.
// Taken as they come: missing castling, en-passant and clock fields, and
// whatever follows the fourth field (EPD operations read as a clock of 0).
// Unknown characters in the castling field are skipped, and a right whose
// king is not on its start square is dropped; an en-passant square is
// kept only where a double step can have left it. In standard chess the
// castling field may also name the rooks by file, as Shredder-FEN does:
// the a- and h-file letters of a king on e1 or e8, with that rook in its
// corner, read as Q and K (q and k); any other file letter names no right
// and is dropped. Under the Chess960 rules (chess960) the castling field
// names rooks as X-FEN or Shredder-FEN does (KQkq for the outermost rook
// of a side, or the rook's file letter), and a right is kept only with its
// king and that rook on their first rank.
const char *set_position_from_fen(const char *fen);
// The file letters of the castling field that the last set_position_from_fen
// dropped in standard chess, as they came; empty when none, and after a
// refused text.
const char *dropped_castling_letters();

// Sets up Chess960 start position number 0 .. 959 (518 is standard chess's),
// castling by the Chess960 rules, which must be on (chess960).
void set_chess960_position(int number);
