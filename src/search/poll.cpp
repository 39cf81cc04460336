#include "search/poll.h"

#include <cstdint>
#include <cstdio>

#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/ponder.h"
#include "frontend/session.h"
#include "search/searchline.h"
#include "search/timecontrol.h"

constexpr int POLL_WORD_LEN = 512;

long long next_poll;

// Whether something besides the input can end the running search: a depth
// limit, a node limit or a deadline of its own. Pondering waits for the
// opponent, and analysis, "go infinite" and the other searches of an hour
// or more wait for a stop.
static bool search_ends_by_itself()
{
    if (is_pondering && protocol_mode != PROTOCOL_UCI)
        return false;
    return depth_limit < FULL_DEPTH || node_limit != 0 ||
           static_cast<uint32_t>(stop_time - start_time) < UNBOUNDED_BUDGET_MS;
}

bool poll_input_and_clock()
{
    // A stopping search reads no more input: the lines behind the one that
    // stopped it wait for the command loop and run after the search.
    if (stop_search)
        return true;
    char *line = read_input(0);
    if (line != nullptr) {
        char word[POLL_WORD_LEN];
        if (std::sscanf(line, "%511s", word) == 1)
            execute_command(word, line);
    }
    // Once input has ended nobody can stop the search any more: a search
    // with an end of its own goes on to it, any other answers now.
    if (input_closed() && !search_ends_by_itself())
        stop_now();
    // A stopped search returns before counting a node, so the count stays
    // on its poll point and every call on the way back out returns here.
    if (time_is_up() || (node_limit != 0 && nodes >= node_limit))
        return true;
    next_poll = (nodes | POLL_MASK) + 1;
    if (node_limit != 0 && node_limit < next_poll)
        next_poll = node_limit;
    return false;
}
