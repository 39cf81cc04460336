// Endgame tables in the Gaviota format, read through its probing library
// (libgaviotatb) when the build found it: the result of a position with
// few pieces and the distance to mate, for the search and its root.
#pragma once

#include "board/board.h"
#include "board/material.h"

constexpr int TABLE_PATH_SIZE = 1024;
constexpr int TABLE_CACHE_DEFAULT_MB = 32;
constexpr int TABLE_CACHE_MAX_MB = 1024;

extern char table_path[TABLE_PATH_SIZE];  // folders of table files, ';' between them; "": no tables
extern int table_cache_mb;                // the library's cache of decoded blocks
// The most pieces, kings included, of the positions the loaded tables
// hold; 0: no tables, and nothing is probed. Set between searches only.
extern int table_pieces;

// Whether the library was there when the engine was built.
bool tables_built();
// Opens the tables in the folders of paths (table_path's form) with a
// cache of cache_mb megabytes, closing those open before; "" only closes
// them. nullptr when tables were found (or paths is ""), else why none
// were, and none are open.
const char *load_tables(const char *paths, int cache_mb);
void close_tables();

// The position on the board may be in the tables: few enough pieces and
// no castling right (the tables have none).
inline bool in_tables()
{
    return pos.castling_rights == 0 && __builtin_popcountll(~squares_of_code(0)) <= table_pieces;
}

// What the tables say of a position for the side to move.
struct table_result {
    int outcome;  // 1: it mates, 0: a draw, -1: it is mated
    int plies;    // the plies to that mate with best play
};
// The result of the position on the board; false when the tables do not
// hold it. Called only while in_tables().
bool probe_table(table_result *result);
// The result for the side to move of playing m, a legal move of the
// position on the board; false when the tables do not hold the position
// it gives. The board is as before afterwards.
bool probe_after(move m, table_result *result);
