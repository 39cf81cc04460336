// "bench": three timed searches of one fixed position.
#pragma once

void xboard_bench(char *line);
