#include "perf_setup.h"

#include <string>
#include <vector>

#include "board/fen.h"
#include "frontend/startup.h"

void perf_setboard(const char *fen)
{
    static bool started = false;
    if (!started) {
        init_engine();
        started = true;
    }
    std::string line = std::string("setboard ") + fen;
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    xboard_setboard(buf.data());
}
