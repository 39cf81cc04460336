/*
 * Keeps the shared input line and a ring of up to 16 lines put off for later, copied in by
 * defer_line and handed back oldest first through input_line.
 */
#include "frontend/input.h"

#include <cstdio>
#include <cstring>

char input_line[INPUT_LINE_SIZE];  // the last line read
int pending_chars;                    // characters known to wait beyond those read

constexpr int DEFERRED_MAX = 16;
static char deferred[DEFERRED_MAX][INPUT_LINE_SIZE];
static int deferred_first = 0;
static int deferred_count = 0;

void defer_line(const char *line)
{
    if (deferred_count == DEFERRED_MAX) {
        std::printf("Error (command not legal now): %s\n", line);
        return;
    }
    // The ring wraps: with deferred_first 14 and three lines kept, the next goes to slot 17 % 16 =
    // 1.
    char *slot = deferred[(deferred_first + deferred_count) % DEFERRED_MAX];
    std::snprintf(slot, INPUT_LINE_SIZE, "%s", line);
    deferred_count++;
}

char *next_deferred_line()
{
    if (deferred_count == 0)
        return nullptr;
    std::memcpy(input_line, deferred[deferred_first], INPUT_LINE_SIZE);
    deferred_first = (deferred_first + 1) % DEFERRED_MAX;
    deferred_count--;
    return input_line;
}

void drop_deferred_lines() { deferred_count = 0; }
