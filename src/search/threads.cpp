#include "search/threads.h"

#include <atomic>
#include <thread>

#include "board/board.h"
#include "search/poll.h"
#include "search/searchline.h"

__thread bool is_helper_thread;

// Shared by the main thread and the helpers: the stop, each helper's node
// and table-hit counts, and the root they copy (written before they start).
static std::atomic<bool> helpers_stop;
static std::atomic<long long> helper_node_counts[THREADS_MAX];
static std::atomic<long long> helper_tbhit_counts[THREADS_MAX];
static position_copy root;

// Owned by the main thread.
static std::thread helpers[THREADS_MAX];
static int helper_count;

static __thread int helper_number;

static void run_helper(int number, const search_limits *limits, void (*work)(const search_limits &, int))
{
    is_helper_thread = true;
    helper_number = number;
    load_position(root);
    work(*limits, number);
    helper_node_counts[number].store(nodes, std::memory_order_relaxed);
    helper_tbhit_counts[number].store(tbhits, std::memory_order_relaxed);
}

void start_helpers(int count, const search_limits &limits, void (*work)(const search_limits &, int))
{
    helper_count = count - 1;
    if (helper_count == 0)
        return;
    copy_position(root);
    helpers_stop.store(false, std::memory_order_relaxed);
    for (int i = 1; i <= helper_count; i++) {
        helper_node_counts[i].store(0, std::memory_order_relaxed);
        helper_tbhit_counts[i].store(0, std::memory_order_relaxed);
        helpers[i] = std::thread(run_helper, i, &limits, work);
    }
}

void stop_helpers()
{
    helpers_stop.store(true, std::memory_order_relaxed);
    for (int i = 1; i <= helper_count; i++) {
        // Leaving the program during a search stops them before the
        // search's own end does.
        if (helpers[i].joinable())
            helpers[i].join();
    }
}

long long helper_nodes()
{
    long long sum = 0;
    for (int i = 1; i <= helper_count; i++)
        sum += helper_node_counts[i].load(std::memory_order_relaxed);
    return sum;
}

long long helper_tbhits()
{
    long long sum = 0;
    for (int i = 1; i <= helper_count; i++)
        sum += helper_tbhit_counts[i].load(std::memory_order_relaxed);
    return sum;
}

bool helper_poll()
{
    helper_node_counts[helper_number].store(nodes, std::memory_order_relaxed);
    helper_tbhit_counts[helper_number].store(tbhits, std::memory_order_relaxed);
    if (helpers_stop.load(std::memory_order_relaxed))
        return true;
    next_poll = (nodes | POLL_MASK) + 1;
    return false;
}
