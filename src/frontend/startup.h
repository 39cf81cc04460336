// Program start: banner, configuration file, console colour hook.
#pragma once

extern const char numversion[];
extern const char dateversion[];

constexpr int COLOR_NORMAL = 7;
constexpr int COLOR_BANNER = 14;
constexpr int COLOR_BOARD = 15;

void message_accueil();
// Reads quelmar.ini from the working directory for the table size.
void read_config();
// Console colour hook; plain text on this platform.
void setcolor(int attribute);
void start_engine();
