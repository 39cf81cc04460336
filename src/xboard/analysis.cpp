#include "xboard/analysis.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "book/book.h"
#include "frontend/input.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "frontend/words.h"
#include "search/clock.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"

static bool pending;   // the position waits for its analysis
static bool running;   // the analysis search runs
static bool searched;  // the analysis of the position has run and returned

// The position analysed: where its moves start in the game's history, its
// legal moves with their texts, written while the board shows the position
// (inside the search it shows another), and its book moves.
static int root_hply;
static move legal[ROOT_MOVES_MAX];
static char legal_text[ROOT_MOVES_MAX][6];
static int legal_count;
static int book_list[BOOK_LINES][2];
static int book_count;

// The root moves "exclude" leaves out of the analysis of one position, the
// one whose key is excluded_key; another position starts with none.
static move excluded[ROOT_MOVES_MAX];
static int excluded_count;
static uint64_t excluded_key;

// The figures of a returned analysis, for its status line.
static uint32_t final_ms;
static long long final_nodes;
static int final_depth;

void start_analysis()
{
    engine_side = NEITHER_SIDE;
    force_mode = true;
    analyze_mode = true;
    pending = true;
}

void end_analysis()
{
    analyze_mode = false;
    if (running)
        stop_now();
}

void analyse_again() { pending = true; }

bool analysis_due() { return analyze_mode && pending && !input_closed(); }

static void collect_legal_moves()
{
    legal_count = 0;
    gen_all_moves();
    for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
        const move m = pos.move_stack[i];
        if (make_move(m)) {
            unmake_move();
            std::snprintf(legal_text[legal_count], sizeof(legal_text[0]), "%s", format_coordinates(m));
            legal[legal_count++] = m;
        }
    }
}

// Where m is among the legal moves of the position analysed; -1 if not.
static int legal_index(const move &m)
{
    for (int i = 0; i < legal_count; i++) {
        if (same_move(legal[i], m) && legal[i].promote == m.promote)
            return i;
    }
    return -1;
}

static const char *legal_move_text(const move &m)
{
    const int i = legal_index(m);
    return i >= 0 ? legal_text[i] : format_squares(m);
}

static bool is_excluded(const move &m)
{
    for (int i = 0; i < excluded_count; i++) {
        if (same_move(excluded[i], m) && excluded[i].promote == m.promote)
            return true;
    }
    return false;
}

// Forgets the excluded moves of another position than the board's.
static void exclusions_for_board()
{
    if (excluded_key == pos.position_key)
        return;
    excluded_key = pos.position_key;
    excluded_count = 0;
}

void analyse()
{
    pending = false;
    searched = false;
    final_ms = 0;
    final_nodes = 0;
    final_depth = 0;
    root_hply = pos.hply;
    collect_legal_moves();
    book_count = use_book ? book_candidates(book_list) : 0;
    if (legal_count == 0 || insufficient_material(count_piece_material(WHITE), count_piece_material(BLACK),
                                                  count_pawn_material(WHITE), count_pawn_material(BLACK)))
        return;

    // No deadline, no depth limit but the search's own, no book; the
    // threads and lines of the session, and only the moves not excluded.
    search_limits limits;
    limits.threads = search_threads;
    add_play_options(limits, false);
    exclusions_for_board();
    if (excluded_count != 0) {
        for (int i = 0; i < legal_count; i++) {
            if (!is_excluded(legal[i]))
                limits.root_moves[limits.root_move_count++] = legal[i];
        }
        if (limits.root_move_count == 0)
            return;
    }
    running = true;
    search(limits);
    running = false;
    searched = true;
    final_ms = now_ms() - start_time;
    final_nodes = searched_nodes();
    final_depth = sl.root_depth;
}

void print_analysis_status()
{
    if (!running) {
        std::printf("stat01: %u %lld %d 0 %d\n", final_ms / 10, final_nodes, final_depth, legal_count);
        return;
    }
    // Inside the search the root move being searched is the first move of
    // the line on the board; the root's list holds the moves searched
    // before it, then it, then those still to come. At the root itself the
    // iteration is starting.
    int left = legal_count;
    const char *name = nullptr;
    if (pos.ply > 0) {
        const move current = pos.undo_stack[root_hply].m;
        bool behind = false;
        left = 0;
        for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
            if (behind && legal_index(pos.move_stack[i]) >= 0)
                left++;
            if (same_move(pos.move_stack[i], current) && pos.move_stack[i].promote == current.promote)
                behind = true;
        }
        name = legal_move_text(current);
    }
    std::printf("stat01: %u %lld %d %d %d", (now_ms() - start_time) / 10, searched_nodes(), sl.root_depth, left, legal_count);
    if (name != nullptr)
        std::printf(" %s", name);
    std::printf("\n");
}

void print_analysis_hint()
{
    if (pending || !(running || searched))
        return;
    const move best = running ? best_move_so_far() : best_move;
    if (is_no_move(best))
        return;
    std::printf("Hint: %s\n", legal_move_text(best));
}

void print_book_moves()
{
    // Outside the search the board shows the position: its book moves are
    // read afresh.
    if (!running)
        book_count = use_book ? book_candidates(book_list) : 0;
    for (int i = 0; i < book_count; i++)
        std::printf(" %s\n", format_squares({book_list[i][0], book_list[i][1], 0, 0}));
    if (book_count == 0)
        std::printf(" no book moves\n");
    std::printf("\n");
}

constexpr int MOVE_TEXT_SIZE = 16;

// "exclude MOVE|all" and "include MOVE|all": the root moves the analysis
// leaves out or takes back in. The command waits for the running analysis,
// which then starts again on the moves left.
static void change_exclusions(const char *line, const char *word, bool exclude)
{
    char text[MOVE_TEXT_SIZE] = "";
    const char *p = after_word(line, word);
    if (p != nullptr)
        std::sscanf(p, "%15s", text);
    exclusions_for_board();
    if (std::strcmp(text, "all") == 0) {
        collect_legal_moves();
        excluded_count = 0;
        for (int i = 0; exclude && i < legal_count; i++)
            excluded[excluded_count++] = legal[i];
        return;
    }
    move m;
    if (!read_move_text(text, &m) || !is_generated_move(m) || !make_move(m)) {
        std::printf("Error (illegal move): %s\n", line);
        return;
    }
    unmake_move();
    if (exclude && !is_excluded(m)) {
        excluded[excluded_count++] = m;
    } else if (!exclude) {
        int kept = 0;
        for (int i = 0; i < excluded_count; i++) {
            if (!(same_move(excluded[i], m) && excluded[i].promote == m.promote))
                excluded[kept++] = excluded[i];
        }
        excluded_count = kept;
    }
}

void xboard_exclude(char *line) { change_exclusions(line, "exclude", true); }

void xboard_include(char *line) { change_exclusions(line, "include", false); }
