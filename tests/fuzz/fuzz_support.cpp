#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include "frontend/clock.h"
#include "frontend/startup.h"
#include "session.h"
#include "search/ttable.h"

// Every reading of the clock moves it on by 2^24 ms (4.7 hours): a search
// polls the clock every 1024 nodes, so a deadline of up to an hour passes at
// the first poll, and the longest the engine allows (24 days, for "st" or
// "level" at their bounds) within 120 polls, so every input runs quickly.
// The clock wraps every 256 readings, as the real one does every 49.7 days.
uint32_t GetTickCount()
{
    static uint32_t now = 0;
    now += uint32_t{1} << 24;
    return now;
}

void fuzz_startup()
{
    int fds[2];
    if (pipe(fds) == 0)
        dup2(fds[0], STDIN_FILENO);  // open and silent: polls find nothing
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0)
        dup2(null_fd, STDOUT_FILENO);
    g_TTable_memory_Mo = 1;  // set-ups clear the table: keep that quick
    init_engine();
    keep_session_defaults();
}
