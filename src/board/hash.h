// Zobrist keys and the full key of the position.
#pragma once

#include <cstdint>

extern const uint64_t piece_keys[12][64];
extern const uint64_t ep_keys[64];
extern const uint64_t side_key;
extern const uint64_t white_kingside_key;
extern const uint64_t white_queenside_key;
extern const uint64_t black_kingside_key;
extern const uint64_t black_queenside_key;
// The key of each castling right by the file of its rook, by right index
// then file; the four keys above on the files of standard chess.
extern const uint64_t castling_file_keys[4][8];

// Key set of a piece code: White code - 1, Black 5 + |code|.
inline int key_index(int code) { return code > 0 ? code - 1 : 5 - code; }

// The keys again, laid out for updating a key move by move: piece keys by
// code + 6 with the empty square's row all zero, so that a board write
// changes the key by two lookups and no test. Built at start-up from the
// tables above.
struct zobrist_tables {
    uint64_t square[13][64];
};
extern const zobrist_tables zobrist;

// Builds pos.castling_keys, the key of each of the sixteen sets of
// castling rights, for the rook squares of the game (castling_rook_square);
// called whenever they are set.
void set_castling_keys();

// The key of board, side_to_move, castling_rights and ep_square. The board is
// read through piece_squares, so whoever writes board directly recounts
// them (update_material) before asking for the key.
// make_move and unmake_move keep position_key equal to it move by move.
uint64_t full_key();
