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
// kept only where a double step can have left it.
const char *set_position_from_fen(const char *fen);
