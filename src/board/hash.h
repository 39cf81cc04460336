// Zobrist keys and the full key of the position.
#pragma once

#include <cstdint>

extern const uint64_t hash_piece[12][64];
extern const uint64_t hash_ep[64];
extern const uint64_t hash_side;
extern const uint64_t Castlehash63;
extern const uint64_t Castlehash56;
extern const uint64_t Castlehash7;
extern const uint64_t Castlehash0;

// Key set of a piece code: White code - 1, Black 5 + |code|.
inline int hash_set(int code) { return code > 0 ? code - 1 : 5 - code; }

// The key of g_pions, g_side, castling_rights and g_enpassant. The board is
// read through piece_squares, so whoever writes g_pions directly recounts
// them (maj_materiel or update_piece_squares) before asking for the key.
uint64_t set_hash();
