#include "search/threads.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "board/board.h"
#include "search/poll.h"
#include "search/searchline.h"

// Shared by the main thread and the helpers: the stop and each helper's
// node count.
static std::atomic<bool> helpers_stop;
static std::atomic<long long> helper_node_counts[THREADS_MAX];

// The search the helpers are woken for, written by the main thread while
// every helper waits, read by the woken ones: the root position, its
// limits and the work each runs.
static position root;
static const search_limits *root_limits;
static void (*root_work)(const search_limits &, int);

// The pool, under pool_mutex: helpers 1 .. wanted run search number
// search_number; busy counts those that have not finished it; closing
// tells every helper to end.
static std::mutex pool_mutex;
static std::condition_variable wake_helpers;  // a search to join, or closing
static std::condition_variable helpers_idle;  // busy fell to 0
static unsigned search_number;
static int wanted;
static int busy;
static bool closing;

// Owned by the main thread: the helpers made so far (1 .. pool_size, kept
// between searches) and those of the current search.
static std::thread helpers[THREADS_MAX];
static int pool_size;
static int helper_count;

// A helper's life: it waits for a search that wants it, searches its root
// with a fresh search line, and waits again.
static void helper_loop(int number)
{
    unsigned joined = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(pool_mutex);
            wake_helpers.wait(lock, [&] { return closing || (search_number != joined && number <= wanted); });
            if (closing)
                return;
            joined = search_number;
        }
        pos = root;
        sl = search_line{};
        sl.helper_number = number;
        root_work(*root_limits, number);
        helper_node_counts[number].store(sl.nodes, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(pool_mutex);
        if (--busy == 0)
            helpers_idle.notify_all();
    }
}

// Ends every helper and joins it: an exit handler, registered after the
// table's (at start-up), so that it runs before the table is freed, and no
// std::thread is left joinable when the statics are destroyed.
static void close_helpers()
{
    stop_helpers();
    {
        std::lock_guard<std::mutex> lock(pool_mutex);
        closing = true;
    }
    wake_helpers.notify_all();
    for (int i = 1; i <= pool_size; i++)
        helpers[i].join();
}

void start_helpers(int count, const search_limits &limits, void (*work)(const search_limits &, int))
{
    helper_count = count - 1;
    if (helper_count == 0)
        return;
    if (pool_size == 0)
        std::atexit(close_helpers);
    while (pool_size < helper_count) {
        pool_size++;
        helpers[pool_size] = std::thread(helper_loop, pool_size);
    }
    root = pos;
    root_limits = &limits;
    root_work = work;
    helpers_stop.store(false, std::memory_order_relaxed);
    for (int i = 1; i <= helper_count; i++)
        helper_node_counts[i].store(0, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(pool_mutex);
        wanted = busy = helper_count;
        search_number++;
    }
    wake_helpers.notify_all();
}

void stop_helpers()
{
    helpers_stop.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(pool_mutex);
    helpers_idle.wait(lock, [] { return busy == 0; });
}

long long helper_nodes()
{
    long long sum = 0;
    for (int i = 1; i <= helper_count; i++)
        sum += helper_node_counts[i].load(std::memory_order_relaxed);
    return sum;
}

bool helper_poll()
{
    helper_node_counts[sl.helper_number].store(sl.nodes, std::memory_order_relaxed);
    if (helpers_stop.load(std::memory_order_relaxed))
        return true;
    sl.next_poll = (sl.nodes | POLL_MASK) + 1;
    return false;
}
