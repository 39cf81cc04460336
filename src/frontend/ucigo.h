// UCI "go": search limits from the line, the search, "bestmove".
#pragma once

void UCI_go(char *line);
