// "bench": three timed searches of one fixed position.
#pragma once

void WB_bench(char *line);
