// Test entry: the engine's start-up state, and a standard input that stays
// open and silent so that searches polling it run to their own end.
#include <gtest/gtest.h>
#include <unistd.h>

#include "frontend/startup.h"

int main(int argc, char **argv)
{
    int fds[2];
    if (pipe(fds) == 0)
        dup2(fds[0], STDIN_FILENO);  // the write end stays open and unused
    testing::InitGoogleTest(&argc, argv);
    init_engine();
    return RUN_ALL_TESTS();
}
