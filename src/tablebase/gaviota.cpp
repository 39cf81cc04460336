#include "tablebase/gaviota.h"

#include "board/makemove.h"

#ifdef QUELMAR_GAVIOTA
#include <gtb-probe.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#endif

char table_path[TABLE_PATH_SIZE];
int table_cache_mb = TABLE_CACHE_DEFAULT_MB;
int table_pieces;

#ifdef QUELMAR_GAVIOTA

// The folders handed to the library; nullptr while no tables are open.
static const char **open_paths;

// The library's codes by this engine's absolute piece code.
static const unsigned char library_piece[7] = {tb_NOPIECE, tb_KING, tb_QUEEN, tb_BISHOP, tb_KNIGHT, tb_ROOK, tb_PAWN};

// The library counts squares from a1 (0) to h8 (63), this engine from a8:
// the rank is mirrored.
static unsigned library_square(int sq) { return static_cast<unsigned>(sq ^ 56); }

// Why-texts outlive the call: the front end prints them afterwards.
static char why_text[TABLE_PATH_SIZE + 96];

bool tables_built() { return true; }

void close_tables()
{
    table_pieces = 0;
    if (open_paths == nullptr)
        return;
    tbcache_done();
    tb_done();
    open_paths = tbpaths_done(open_paths);
}

// The compression scheme of the table files in folder (their names end in
// ".gtb.cp1" to ".gtb.cp4"): 0 when it holds none, -1 when it cannot be read.
static int scheme_in(const std::string &folder)
{
    std::error_code failed;
    std::filesystem::directory_iterator it(folder, failed);
    if (failed)
        return -1;
    for (const auto &file : it) {
        const std::string name = file.path().filename().string();
        const size_t dot = name.rfind(".gtb.cp");
        if (dot != std::string::npos && dot + 8 == name.size() && name[dot + 7] >= '1' && name[dot + 7] <= '4')
            return name[dot + 7] - '0';
    }
    return 0;
}

const char *load_tables(const char *paths, int cache_mb)
{
    close_tables();
    if (paths[0] == '\0')
        return nullptr;
    int scheme = 0;
    const char **folders = tbpaths_init();
    for (const char *start = paths; *start != '\0';) {
        const char *end = std::strchr(start, ';');
        const std::string folder(start, end != nullptr ? static_cast<size_t>(end - start) : std::strlen(start));
        start = end != nullptr ? end + 1 : start + folder.size();
        if (folder.empty())
            continue;
        const int found = scheme_in(folder);
        if (found < 0) {
            std::snprintf(why_text, sizeof why_text, "%s cannot be read", folder.c_str());
            tbpaths_done(folders);
            return why_text;
        }
        if (scheme == 0)
            scheme = found;
        folders = tbpaths_add(folders, folder.c_str());
    }
    if (scheme == 0) {
        std::snprintf(why_text, sizeof why_text, "no Gaviota table files (*.gtb.cp1 to *.gtb.cp4) in %s", paths);
        tbpaths_done(folders);
        return why_text;
    }
    open_paths = folders;
    tb_init(0, scheme, open_paths);
    // Most of the cache keeps win-draw-loss blocks, as the library advises.
    tbcache_init(static_cast<size_t>(cache_mb) * 1024 * 1024, 96);
    const unsigned have = tb_availability();
    table_pieces = (have & 48) != 0 ? 5 : (have & 12) != 0 ? 4 : (have & 3) != 0 ? 3 : 0;
    if (table_pieces == 0) {
        close_tables();
        std::snprintf(why_text, sizeof why_text, "the library found no tables in %s", paths);
        return why_text;
    }
    return nullptr;
}

bool probe_table(table_result *result)
{
    // Each side's squares and pieces, its king first, ended by the
    // library's end marks.
    unsigned squares[2][17];
    unsigned char pieces[2][17];
    int count[2] = {1, 1};
    for (int sq = 0; sq < 64; sq++) {
        const int code = pos.board[sq];
        if (code == 0)
            continue;
        const int s = code > 0 ? 0 : 1;
        const int at = code == KING || code == -KING ? 0 : count[s]++;
        squares[s][at] = library_square(sq);
        pieces[s][at] = library_piece[code > 0 ? code : -code];
    }
    for (int s = 0; s < 2; s++) {
        squares[s][count[s]] = tb_NOSQUARE;
        pieces[s][count[s]] = tb_NOPIECE;
    }
    const unsigned to_move = pos.side_to_move == WHITE ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
    const unsigned ep = pos.ep_square >= 0 ? library_square(pos.ep_square) : static_cast<unsigned>(tb_NOSQUARE);
    unsigned info = 0, plies = 0;
    if (!tb_probe_hard(to_move, ep, tb_NOCASTLE, squares[0], squares[1], pieces[0], pieces[1], &info, &plies))
        return false;
    if (info == tb_DRAW) {
        *result = {0, 0};
        return true;
    }
    if (info != tb_WMATE && info != tb_BMATE)
        return false;
    const bool white_mates = info == tb_WMATE;
    *result = {white_mates == (pos.side_to_move == WHITE) ? 1 : -1, static_cast<int>(plies)};
    return true;
}

#else

bool tables_built() { return false; }

void close_tables() { table_pieces = 0; }

const char *load_tables(const char *paths, int)
{
    if (paths[0] == '\0')
        return nullptr;
    return "this build has no Gaviota tables (libgaviotatb was not found when it was built)";
}

bool probe_table(table_result *) { return false; }

#endif

bool probe_after(move m, table_result *result)
{
    if (!make_move(m))
        return false;
    // Two kings alone are a draw, which no table holds.
    table_result reply = {0, 0};
    const bool known = __builtin_popcountll(~squares_of_code(0)) == 2 || (in_tables() && probe_table(&reply));
    unmake_move();
    if (!known)
        return false;
    *result = {-reply.outcome, reply.outcome == 0 ? 0 : reply.plies + 1};
    return true;
}
