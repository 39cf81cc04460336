// The command loop and the three command tables.
#pragma once

// One row of a command table; the last row has no name and is the fallback.
struct command_entry {
    const char *name;
    void (*handler)(char *line);
};

extern const command_entry console_commands[];
extern const command_entry xboard_commands[];
extern const command_entry uci_commands[];

// Runs the handler the current mode's table names for word. A command that
// would search or change the position, arriving while a search runs, is
// kept and run by the command loop once that search has returned.
void execute_command(const char *word, char *line);
// Runs one line: its first word through execute_command, then the new game or
// position that "new" or "position" asked for. Lines without a word do nothing.
void dispatch_line(char *line);
// A line kept during a search, copied into input_line; nullptr when none.
char *next_deferred_line();
[[noreturn]] void command_loop();
