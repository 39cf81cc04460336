// A protocol's room: its command table, each row with its own rules, and
// what the command loop asks of the protocol around the commands.
#pragma once

// How a command behaves when it arrives while a search runs. Commands run
// inside the search's input poll, on the board of the searched line.
enum command_rules : unsigned {
    RUNS_AT_ONCE = 0,
    // It searches or changes the position: it waits until the search has
    // returned, stopping an analysis, which starts again afterwards.
    WAITS_FOR_SEARCH = 1,
    // As WAITS_FOR_SEARCH, except in analysis mode, where it only reads the
    // analysis and runs at once.
    WAITS_OUTSIDE_ANALYSIS = 2,
    // During pondering it runs at once and ends the pondering itself.
    ENDS_PONDERING = 4,
    // It stops the search, the room's before_waiting_command runs, and it
    // waits for the search's answer.
    STOPS_AND_WAITS = 8,
    // It changes what the search threads share (the table, the thread
    // count): it waits until the search has returned, and changes nothing
    // else.
    WAITS_QUIETLY = 16,
};

// One row of a command table; the last row has no name and is the fallback.
struct command_entry {
    const char *name;
    void (*handler)(char *line);
    unsigned rules;
};

struct protocol_room {
    const command_entry *commands;
    // Runs before every command that waits for a search; nullptr: nothing.
    void (*before_waiting_command)();
    // Runs after every command that waits for a search; nullptr: nothing.
    void (*after_waiting_command)();
    // A handler asked for a new game or position (new_game_pending): the
    // loop calls this once the handler has returned, with its line.
    void (*start_pending_game)(char *line);
    // Asked whenever no line waits: runs what the protocol does then and
    // returns true, or returns false; nullptr: nothing.
    bool (*run_idle_task)();
    // At the end of input, before the program exits; nullptr: nothing.
    void (*at_end_of_input)();
    // Puts the room's own state back as the program starts.
    void (*reset)();
};
