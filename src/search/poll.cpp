#include "search/poll.h"

#include "search/limits.h"
#include "search/searchline.h"
#include "search/threads.h"
#include "search/timecontrol.h"

__thread long long next_poll;
void (*on_poll)();

bool poll_input_and_clock()
{
    // A stopping search reads no more input: the lines behind the one that
    // stopped it wait for the command loop and run after the search.
    if (stop_search)
        return true;
    if (is_helper_thread)
        return helper_poll();
    if (on_poll != nullptr)
        on_poll();
    // A stopped search returns before counting a node, so the count stays
    // on its poll point and every call on the way back out returns here.
    const long long node_limit = active_limits->nodes;
    if (time_is_up() || (node_limit != 0 && nodes + helper_nodes() >= node_limit))
        return true;
    next_poll = (nodes | POLL_MASK) + 1;
    if (node_limit != 0 && node_limit < next_poll)
        next_poll = node_limit;
    return false;
}
