#include "search/poll.h"

#include "search/limits.h"
#include "search/searchline.h"
#include "search/threads.h"
#include "search/timecontrol.h"

void (*on_poll)();

bool poll_input_and_clock()
{
    // A stopping search reads no more input: the lines behind the one that
    // stopped it wait for the command loop and run after the search.
    if (sl.stop_search)
        return true;
    if (sl.helper_number != 0)
        return helper_poll();
    if (on_poll != nullptr)
        on_poll();
    // A stopped search returns before counting a node, so the count stays
    // on its poll point and every call on the way back out returns here.
    const long long node_limit = sl.active_limits->nodes;
    if (time_is_up() || (node_limit != 0 && sl.nodes + helper_nodes() >= node_limit))
        return true;
    sl.next_poll = (sl.nodes | POLL_MASK) + 1;
    if (node_limit != 0 && node_limit < sl.next_poll)
        sl.next_poll = node_limit;
    return false;
}
