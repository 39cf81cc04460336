// UCI "go": search limits from the line, the search, "bestmove".
#pragma once

void uci_go(char *line);
