// The command loop: each line through the command table of the current
// protocol's room, the rows' rules while a search runs, and the search's
// input poll.
#pragma once

// Runs the handler the current room's table names for word, by the row's
// rules when a search is running.
void execute_command(const char *word, char *line);
// Runs one line: its first word through execute_command, then the new game or
// position that "new" or "position" asked for. Lines without a word do nothing.
void dispatch_line(char *line);
// The search's input poll (on_poll): runs a waiting line, and stops a
// search that nobody can stop any more once input has ended.
void poll_commands();
// Switches to mode and runs the line in the new room's table: the console's
// "xboard" and "uci".
void enter_protocol(int mode, char *line);
[[noreturn]] void command_loop();
// Ends the process with status 0 ("quit", the end of input). The helper
// threads' exit handler stops and joins them before the table's frees what
// they read.
[[noreturn]] void quit_program();
