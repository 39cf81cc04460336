// Test entry: the engine's start-up state, a standard input that stays open
// and silent so that searches polling it run to their own end, and every
// test beginning from the session settings the program starts with.
#include <gtest/gtest.h>
#include <unistd.h>

#include "frontend/session.h"
#include "frontend/startup.h"
#include "program.h"

namespace {

class session_reset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { reset_session(PROTOCOL_CONSOLE); }
};

}  // namespace

int main(int argc, char **argv)
{
    int fds[2];
    if (pipe(fds) == 0)
        dup2(fds[0], STDIN_FILENO);  // the write end stays open and unused
    testing::InitGoogleTest(&argc, argv);
    install_protocol_rooms();
    init_engine();
    testing::UnitTest::GetInstance()->listeners().Append(new session_reset);
    return RUN_ALL_TESTS();
}
