// The command loop and the three command tables.
#pragma once

constexpr int PROTOCOL_CONSOLE = 0;
constexpr int PROTOCOL_WINBOARD = 1;
constexpr int PROTOCOL_UCI = 2;

extern int protocol_mode;      // 0 console, 1 WinBoard, 2 UCI; never goes back to 0
extern int cmd_new_requested;  // "new" or UCI "position" waits for the command loop

// One row of a command table; the last row has no name and is the fallback.
struct command_entry {
    const char *name;
    void (*handler)(char *line);
};

extern const command_entry DFLTcommands[];
extern const command_entry WBcommands[];
extern const command_entry UCIcommands[];

void exec_cmd(const char *word, char *line);
[[noreturn]] void command_loop();

// A command that would start a search or change the position, arriving
// while a search runs on the board of its search line, is kept and run
// by the command loop once that search has returned. Returns true when
// the handler must stop here because its line was kept.
bool defer_during_search(const char *line);
