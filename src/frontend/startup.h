// Program start: banner, configuration file, the engine's initial state,
// console colour hook.
#pragma once

extern const char version_text[];

constexpr int COLOR_NORMAL = 7;
constexpr int COLOR_BANNER = 14;
constexpr int COLOR_BOARD = 15;

// Console colour hook; plain text on this platform.
void set_color(int attribute);
// Unbuffered standard streams, the banner, the configuration file, then
// init_engine.
void start_engine();
// The engine's initial state, printing nothing: distance table, the
// transposition table at tt_megabytes (freed at exit), cleared, the
// thinking lines and the input poll, the session's settings and a new
// game, and an empty input buffer. Run once per process, once the
// protocol rooms are installed.
void init_engine();
