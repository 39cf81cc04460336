#include "frontend/commands.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/input.h"
#include "frontend/session.h"
#include "search/search.h"
#include "search/timecontrol.h"

constexpr int POLL_WORD_LEN = 512;

static const protocol_room &current_room() { return *protocol_rooms[protocol_mode]; }

static bool waits_for_search(const command_entry &row)
{
    return (row.rules & WAITS_FOR_SEARCH) || ((row.rules & WAITS_OUTSIDE_ANALYSIS) && !analyze_mode);
}

void execute_command(const char *word, char *line)
{
    const protocol_room &room = current_room();
    const command_entry *row = room.commands;
    while (row->name != nullptr && std::strcmp(row->name, word) != 0)
        row++;
    const bool waits = waits_for_search(*row);
    if (search_active > 0) {
        // Once "new" has stopped the search, what follows it waits for the
        // new game, or the reset would undo it ("new" then "force").
        if (new_game_pending) {
            defer_line(line);
            return;
        }
        if (row->rules & WAITS_QUIETLY) {
            defer_line(line);
            return;
        }
        if (row->rules & STOPS_AND_WAITS) {
            stop_now();
            if (room.before_waiting_command != nullptr)
                room.before_waiting_command();
            defer_line(line);
            return;
        }
        // Inside a search the board holds the search line: a command that
        // would search or change the position waits until it has returned.
        // It stops an analysis, which starts again once it has run.
        if (waits && !(is_pondering && (row->rules & ENDS_PONDERING))) {
            if (analyze_mode)
                stop_now();
            defer_line(line);
            return;
        }
    }
    if ((waits || (row->rules & STOPS_AND_WAITS)) && room.before_waiting_command != nullptr)
        room.before_waiting_command();
    row->handler(line);
    if (waits && room.after_waiting_command != nullptr)
        room.after_waiting_command();
}

void dispatch_line(char *line)
{
    char word[INPUT_WORD_SIZE];
    if (std::sscanf(line, "%4095s", word) != 1)
        return;
    execute_command(word, line);
    if (new_game_pending) {
        new_game_pending = false;
        current_room().start_pending_game(line);
    }
}

// Whether something besides the input can end the running search: a depth
// limit, a node limit or a deadline of its own. Pondering under the console
// and WinBoard waits for the opponent.
static bool search_ends_by_itself()
{
    if (is_pondering && protocol_mode != PROTOCOL_UCI)
        return false;
    return search_has_own_end();
}

void poll_commands()
{
    char *line = read_input(0);
    if (line != nullptr) {
        char word[POLL_WORD_LEN];
        if (std::sscanf(line, "%511s", word) == 1)
            execute_command(word, line);
    }
    // Once input has ended nobody can stop the search any more: a search
    // with an end of its own goes on to it, any other answers now.
    if (input_closed() && !search_ends_by_itself())
        stop_now();
}

void enter_protocol(int mode, char *line)
{
    protocol_mode = mode;
    char word[INPUT_WORD_SIZE];
    if (std::sscanf(line, "%4095s", word) == 1)
        execute_command(word, line);
}

void command_loop()
{
    for (;;) {
        if (protocol_mode == PROTOCOL_CONSOLE)
            std::printf("Quelmar> ");
        const protocol_room &room = current_room();
        char *line = next_deferred_line();
        if (line == nullptr && room.run_idle_task != nullptr && room.run_idle_task())
            continue;
        if (line == nullptr)
            line = read_input(1);
        if (line == nullptr) {
            // At a terminal the prompt's line is ended, so that what the
            // shell writes next starts a line of its own.
            if (protocol_mode == PROTOCOL_CONSOLE && isatty(STDOUT_FILENO))
                std::printf("\n");
            if (room.at_end_of_input != nullptr)
                room.at_end_of_input();
            quit_program();  // end of input: leave as "quit" does
        }
        dispatch_line(line);
    }
}

void quit_program() { std::exit(0); }
