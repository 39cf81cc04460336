// WinBoard control commands, several of them also console commands.
#pragma once

extern int show_thinking;       // thinking output on (1) or off (0)
extern bool analyze_mode;     // "analyze" until "exit": "new" keeps force mode
extern int force_mode;        // 1: moves are recorded, not answered
extern int engine_side;   // side the engine plays: 1, -1, or 8 for neither

constexpr int NEITHER_SIDE = 8;

void xboard_xboard(char *line);
void xboard_protover(char *line);
void xboard_accepted(char *line);
void xboard_ping(char *line);
void xboard_name(char *line);
void xboard_time(char *line);
void xboard_otim(char *line);
void xboard_level(char *line);
void xboard_sd(char *line);
void xboard_st(char *line);
void xboard_post(char *line);
void xboard_nopost(char *line);
void xboard_hard(char *line);
void xboard_easy(char *line);
void xboard_force(char *line);
void xboard_analyze(char *line);
void xboard_exit(char *line);
void xboard_new(char *line);
void xboard_movenow(char *line);
void xboard_quit(char *line);
void xboard_default(char *line);

// Bounds what a clock or level command can put into the time settings, so
// that the budget arithmetic never overflows; ordinary values pass unchanged.
int clamp_clock_value(long long v);
