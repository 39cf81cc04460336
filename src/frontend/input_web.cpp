// Reads the command lines in the browser, where the page hands the engine
// its lines as messages to the worker it runs in. They wait in a queue
// that read_input takes from as the descriptor reader takes from standard
// input, so the search's poll sees a "stop" as soon as it arrives.
//
// With threads, the engine runs in a thread of its own and the worker's
// message handler feeds the queue beside it. Without them the engine
// shares the worker's one thread with the handler: a wait, and now and then
// a poll, lets the browser run it (emscripten_sleep, through Asyncify).
#include "frontend/input.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#ifdef __EMSCRIPTEN_PTHREADS__
#include <condition_variable>
#endif

// Shared by the message handler (the writer) and the engine (the reader).
static std::mutex queue_lock;
static std::deque<std::string> queued_lines;
#ifdef __EMSCRIPTEN_PTHREADS__
static std::condition_variable line_arrived;
#else
constexpr double POLL_YIELD_MS = 10;  // a poll lets the handler run at most this long after the last
constexpr int WAIT_SLEEP_MS = 5;      // a wait for a line looks again after this long
static double last_yield_ms;          // when the handler last had its turn
#endif

// Called by the worker with the text of a message: one line or several,
// each ended by a line feed or the end of the text.
extern "C" EMSCRIPTEN_KEEPALIVE void quelmar_input(const char *text)
{
    std::lock_guard<std::mutex> hold(queue_lock);
    while (*text != '\0') {
        const char *end = std::strchr(text, '\n');
        size_t len = end != nullptr ? size_t(end - text) : std::strlen(text);
        queued_lines.emplace_back(text, len);
        text += end != nullptr ? len + 1 : len;
    }
#ifdef __EMSCRIPTEN_PTHREADS__
    line_arrived.notify_one();
#endif
}

// The page never closes the engine's input: "quit" ends it.
bool input_closed() { return false; }

// Takes the first queued line into input_line; false when none waits.
static bool take_line()
{
    std::lock_guard<std::mutex> hold(queue_lock);
    if (queued_lines.empty())
        return false;
    std::snprintf(input_line, INPUT_LINE_SIZE, "%s", queued_lines.front().c_str());
    queued_lines.pop_front();
    return true;
}

#ifdef __EMSCRIPTEN_PTHREADS__
char *read_input(int wait)
{
    if (wait != 0) {
        std::unique_lock<std::mutex> hold(queue_lock);
        line_arrived.wait(hold, [] { return !queued_lines.empty(); });
    }
    return take_line() ? input_line : nullptr;
}
#else
char *read_input(int wait)
{
    if (wait == 0) {
        if (take_line())
            return input_line;
        // The handler gets its turn only when the engine yields; yielding
        // at every poll would cost more time than the search.
        double now = emscripten_get_now();
        if (now - last_yield_ms < POLL_YIELD_MS)
            return nullptr;
        emscripten_sleep(0);
        last_yield_ms = emscripten_get_now();
        return take_line() ? input_line : nullptr;
    }
    while (!take_line())
        emscripten_sleep(WAIT_SLEEP_MS);
    return input_line;
}
#endif
