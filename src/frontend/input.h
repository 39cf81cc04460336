// The one input-line reader and its non-blocking poll.
#pragma once

constexpr int INPUT_LINE_SIZE = 4096;  // a line holds at most 4095 characters, line feed included
constexpr int INPUT_WORD_SIZE = INPUT_LINE_SIZE;

extern char input_line[INPUT_LINE_SIZE];
extern int pending_chars;

// wait != 0: read the next line, waiting for it. wait == 0: a poll that
// returns nullptr at once when no input is pending. nullptr also at the
// end of input.
char *read_input(int wait);
// Standard input has reached its end.
bool input_closed();

// Lines kept while a search runs, to run once it has returned, in arrival
// order. A line kept when the queue is full is refused with an error line.
void defer_line(const char *line);
// The next kept line, copied into input_line; nullptr when none.
char *next_deferred_line();
void drop_deferred_lines();
