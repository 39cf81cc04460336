#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include "frontend/startup.h"
#include "program.h"
#include "search/clock.h"
#include "search/ttable.h"

static int readings_this_input;

// A search polls the clock every 1024 nodes. Each of the first 64 readings
// of an input moves the clock on by 20 minutes, so a one-hour deadline
// passes within 2048 nodes (a shorter one at the first poll) and searches
// still go a few plies deep; later readings move it on by 2^27 ms (37
// hours), so that even the longest deadline the engine allows (24 days, for
// "st" or "level" at their bounds) passes within 15 more polls.
uint32_t now_ms()
{
    static uint32_t now = 0;
    now += readings_this_input++ < 64 ? 1200000u : uint32_t{1} << 27;
    return now;
}

void fuzz_next_input() { readings_this_input = 0; }

void fuzz_startup()
{
    int fds[2];
    if (pipe(fds) == 0)
        dup2(fds[0], STDIN_FILENO);  // open and silent: polls find nothing
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0)
        dup2(null_fd, STDOUT_FILENO);
    tt_megabytes = 1;  // set-ups clear the table: keep that quick
    install_protocol_rooms();
    init_engine();
}
