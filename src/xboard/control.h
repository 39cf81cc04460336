// WinBoard control commands, several of them also console commands.
#pragma once

// Declares command handlers that share one signature, so that the tables in room.cpp can hold them
// as pointers beside handlers from other headers. A handler gets its command's line, command word
// included; xboard_ignore answers for several words, and xboard_default is the WinBoard table's
// entry without a word.
void xboard_xboard(char *line);
void xboard_protover(char *line);
void xboard_ignore(char *line);
void xboard_result(char *line);
void xboard_ping(char *line);
void xboard_name(char *line);
void xboard_time(char *line);
void xboard_otim(char *line);
void xboard_level(char *line);
void xboard_sd(char *line);
void xboard_st(char *line);
void xboard_cores(char *line);
void xboard_memory(char *line);
void xboard_option(char *line);
void xboard_post(char *line);
void xboard_nopost(char *line);
void xboard_hard(char *line);
void xboard_easy(char *line);
void xboard_force(char *line);
void xboard_exit(char *line);
void xboard_new(char *line);
void xboard_variant(char *line);
void xboard_setboard(char *line);
void xboard_bk(char *line);
void xboard_movenow(char *line);
void xboard_status(char *line);
void xboard_quit(char *line);
void xboard_default(char *line);
