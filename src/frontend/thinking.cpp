#include "frontend/thinking.h"

#include <cstdio>

#include "frontend/notation.h"
#include "frontend/session.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "tablebase/gaviota.h"

// UCI interfaces hear of the root move searched, and of a failed root
// search, only in searches that have run this long: shorter ones would
// flood them with lines they cannot show.
constexpr uint32_t LONG_SEARCH_MS = 1000;

// UCI's info line of a score: depth, deepest ply, line number, score and
// bound, then the counts and the line from the root.
static void print_uci_info(int depth, int score, score_bound bound, int line, const move *moves, int length)
{
    const uint32_t elapsed = now_ms() - start_time;
    const long long counted = searched_nodes();
    std::printf("info depth %d seldepth %d", depth / 10, sl.seldepth);
    if (line != 0)
        std::printf(" multipv %d", line);
    if (score > MATE_SCORE_BOUND)
        std::printf(" score mate %d", (INFINITE_SCORE + 1 - score) / 2);
    else if (score < -MATE_SCORE_BOUND)
        std::printf(" score mate -%d", (score + INFINITE_SCORE) / 2);
    else
        std::printf(" score cp %d", score);
    if (bound != score_bound::exact)
        std::printf(bound == score_bound::lower ? " lowerbound" : " upperbound");
    std::printf(" time %u nodes %lld", elapsed, counted);
    if (elapsed > 0)
        std::printf(" nps %lld", counted * 1000 / elapsed);
    std::printf(" hashfull %d", tt_hashfull());
    if (table_pieces != 0)
        std::printf(" tbhits %lld", searched_tbhits());
    // The line starts from the board's position, the root's.
    std::printf(" pv%s\n", format_line(moves, length));
}

void print_thinking(int depth, int score, int line)
{
    // A stopped iteration is left out: its score is cut short. A line of
    // several comes only once its search is complete, so the lines of a
    // depth cut short are shown, the move played among them; not in
    // analysis, where a stop comes from a command that changes what is
    // analysed, and they would arrive after it.
    if (show_thinking == 0 || (sl.stop_search && (line == 0 || analyze_mode)))
        return;
    if (protocol_mode == PROTOCOL_UCI) {
        print_uci_info(depth, score, score_bound::exact, line, sl.pv[0], sl.pv_length[0]);
        return;
    }
    const uint32_t elapsed = now_ms() - start_time;
    const uint32_t shown = protocol_mode == PROTOCOL_WINBOARD ? elapsed / 10 : elapsed;
    std::printf("%d %d %u %lld", depth / 10, score, shown, searched_nodes());
    std::printf("%s\n", format_line(sl.pv[0], sl.pv_length[0]));
}

// Whether a UCI interface is shown the progress of a search inside a
// depth: only once it has run a while.
static bool shows_progress()
{
    return protocol_mode == PROTOCOL_UCI && show_thinking && now_ms() - start_time >= LONG_SEARCH_MS;
}

void print_root_move(move m, int number)
{
    if (shows_progress())
        std::printf("info currmove %s currmovenumber %d\n", format_coordinates(m), number);
}

void print_failed_score(int depth, int score, score_bound bound, const move *line, int length, int number)
{
    if (shows_progress())
        print_uci_info(depth, score, bound, number, line, length);
}
