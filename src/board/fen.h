// Position set-up from a FEN line ("setboard <fen>").
#pragma once

// Piece letter to signed code; 0 for any other character.
int setboard_id_pion(char c);
int converti(char c);
void WB_setboard(char *line);
