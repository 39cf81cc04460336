#include "frontend/thinking.h"

#include <cstdio>

#include "frontend/notation.h"
#include "frontend/session.h"
#include "search/clock.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"

void print_thinking(int depth, int score, int line)
{
    // A stopped iteration is left out: its score is cut short. A line of
    // several comes only once its search is complete, so the lines of a
    // depth cut short are shown, the move played among them; not in
    // analysis, where a stop comes from a command that changes what is
    // analysed, and they would arrive after it.
    if (show_thinking == 0 || (sl.stop_search && (line == 0 || analyze_mode)))
        return;
    const uint32_t elapsed = now_ms() - start_time;
    const long long counted = searched_nodes();
    if (protocol_mode == PROTOCOL_UCI) {
        std::printf("info depth %d", depth / 10);
        if (line != 0)
            std::printf(" multipv %d", line);
        if (score > MATE_SCORE_BOUND)
            std::printf(" score mate %d", (INFINITE_SCORE + 1 - score) / 2);
        else if (score < -MATE_SCORE_BOUND)
            std::printf(" score mate -%d", (score + INFINITE_SCORE) / 2);
        else
            std::printf(" score cp %d", score);
        std::printf(" time %u nodes %lld", elapsed, counted);
        if (elapsed > 0)
            std::printf(" nps %lld", counted * 1000 / elapsed);
        std::printf(" pv");
    } else {
        const uint32_t shown = protocol_mode == PROTOCOL_WINBOARD ? elapsed / 10 : elapsed;
        std::printf("%d %d %u %lld", depth / 10, score, shown, counted);
    }
    // The line starts from the board's position, the root's.
    std::printf("%s\n", format_line(sl.pv[0], sl.pv_length[0]));
}
