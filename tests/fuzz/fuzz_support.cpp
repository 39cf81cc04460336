#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include "frontend/clock.h"
#include "frontend/startup.h"
#include "session.h"
#include "search/ttable.h"

// Every reading of the clock moves it on by 20 minutes: a search polls the
// clock every 1024 nodes, so even a one-hour deadline passes within 2048
// nodes (a shorter one at the first poll) and every input runs quickly.
uint32_t GetTickCount()
{
    static uint32_t now = 0;
    now += 1200000;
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
