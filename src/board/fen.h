// Position set-up from a FEN line ("setboard <fen>").
#pragma once

// Piece letter to signed code; 0 for any other character.
int piece_of_letter(char c);
int digit_value(char c);
void xboard_setboard(char *line);
