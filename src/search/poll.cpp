#include "search/poll.h"

#include <cstdio>

#include "frontend/commands.h"
#include "frontend/input.h"
#include "search/timecontrol.h"

constexpr int POLL_WORD_LEN = 512;

bool poll_input_and_clock()
{
    char *line = stdin_read(0);
    if (line != nullptr) {
        char word[POLL_WORD_LEN];
        if (std::sscanf(line, "%511s", word) == 1)
            exec_cmd(word, line);
    }
    // Once input has ended nobody can stop the search: answer now.
    if (input_closed())
        stop_now();
    return TimeOut();
}
