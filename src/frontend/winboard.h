// WinBoard control commands, several of them also console commands.
#pragma once

extern int opt_outpost;       // thinking output on (1) or off (0)
extern bool analyze_mode;     // "analyze" until "exit": "new" keeps force mode
extern int force_mode;        // 1: moves are recorded, not answered
extern int g_computer_side;   // side the engine plays: 1, -1, or 8 for neither

constexpr int NEITHER_SIDE = 8;

void WB_xboard(char *line);
void WB_protover(char *line);
void WB_accepted(char *line);
void WB_ping(char *line);
void WB_name(char *line);
void WB_time(char *line);
void WB_otim(char *line);
void WB_level(char *line);
void WB_sd(char *line);
void WB_st(char *line);
void WB_post(char *line);
void WB_nopost(char *line);
void WB_hard(char *line);
void WB_easy(char *line);
void WB_force(char *line);
void WB_analyze(char *line);
void WB_exit(char *line);
void WB_new(char *line);
void WB_movenow(char *line);
void WB_quit(char *line);
void WB_default(char *line);

// Bounds what a clock or level command can put into the time settings, so
// that the budget arithmetic never overflows; ordinary values pass unchanged.
int clamp_clock_value(long long v);
