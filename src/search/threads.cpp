#include "search/threads.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "board/board.h"
#include "search/poll.h"
#include "search/searchline.h"

// What the main thread and the helpers share. The stop and the node and
// table-hit counts are read and written at any time. The root position, its limits and the
// work each helper runs are written by the main thread while every helper
// waits, and read by the woken ones. Under mutex: helpers 1 .. wanted run
// search number search_number, busy counts those that have not finished
// it, and closing tells every helper to end.
struct helper_pool {
    std::atomic<bool> stop;
    std::atomic<long long> node_counts[THREADS_MAX];
    std::atomic<long long> tbhit_counts[THREADS_MAX];  // endgame-table hits
    position root;
    const search_limits *limits;
    void (*work)(const search_limits &, int);
    std::mutex mutex;
    std::condition_variable wake;  // a search to join, or closing
    std::condition_variable idle;  // busy fell to 0
    unsigned search_number;
    int wanted;
    int busy;
    bool closing;
};
static helper_pool shared;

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
            std::unique_lock<std::mutex> lock(shared.mutex);
            shared.wake.wait(lock, [&] {
                return shared.closing || (shared.search_number != joined && number <= shared.wanted);
            });
            if (shared.closing)
                return;
            joined = shared.search_number;
        }
        pos = shared.root;
        sl = search_line{};
        sl.helper_number = number;
        shared.work(*shared.limits, number);
        shared.node_counts[number].store(sl.nodes, std::memory_order_relaxed);
        shared.tbhit_counts[number].store(sl.tbhits, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(shared.mutex);
        if (--shared.busy == 0)
            shared.idle.notify_all();
    }
}

// Ends every helper and joins it: an exit handler, registered after the
// table's (at start-up), so that it runs before the table is freed, and no
// std::thread is left joinable when the statics are destroyed.
static void close_helpers()
{
    stop_helpers();
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.closing = true;
    }
    shared.wake.notify_all();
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
    shared.root = pos;
    shared.limits = &limits;
    shared.work = work;
    shared.stop.store(false, std::memory_order_relaxed);
    for (int i = 1; i <= helper_count; i++) {
        shared.node_counts[i].store(0, std::memory_order_relaxed);
        shared.tbhit_counts[i].store(0, std::memory_order_relaxed);
    }
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.wanted = shared.busy = helper_count;
        shared.search_number++;
    }
    shared.wake.notify_all();
}

void stop_helpers()
{
    shared.stop.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.idle.wait(lock, [] { return shared.busy == 0; });
}

long long helper_nodes()
{
    long long sum = 0;
    for (int i = 1; i <= helper_count; i++)
        sum += shared.node_counts[i].load(std::memory_order_relaxed);
    return sum;
}

long long helper_tbhits()
{
    long long sum = 0;
    for (int i = 1; i <= helper_count; i++)
        sum += shared.tbhit_counts[i].load(std::memory_order_relaxed);
    return sum;
}

bool helper_poll()
{
    shared.node_counts[sl.helper_number].store(sl.nodes, std::memory_order_relaxed);
    shared.tbhit_counts[sl.helper_number].store(sl.tbhits, std::memory_order_relaxed);
    if (shared.stop.load(std::memory_order_relaxed))
        return true;
    sl.next_poll = (sl.nodes | POLL_MASK) + 1;
    return false;
}
