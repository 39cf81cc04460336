// Games longer than the history stack: the engine keeps playing.
#include <gtest/gtest.h>

#include "board/board.h"
#include "board/makemove.h"
#include "book/book.h"
#include "engine_fixture.h"
#include "frontend/commands.h"
#include "frontend/session.h"
#include "search/repetition.h"
#include "search/limits.h"
#include "search/search.h"
#include "search/timecontrol.h"

namespace {

TEST(long_game, history_is_trimmed_and_the_search_still_answers)
{
    set_start_position();
    use_book = false;
    const char *shuffle = "g1f3 g8f6 f3g1 f6g8";
    for (int i = 0; i < 150; i++) {  // 600 half-moves
        make_room_in_history();
        ASSERT_TRUE(play_moves(shuffle)) << "at round " << i;
        ASSERT_LT(pos.hply, UNDO_STACK_SIZE - MAX_PLY);
    }
    // The start position stands on the board again, seen within the window.
    EXPECT_GE(repetitions(), 1);
    EXPECT_EQ(pos.fifty, 600);

    search_limits limits;
    limits.depth = 4;
    limits.budget_ms = 60000;
    search(limits);
    EXPECT_FALSE(best_move.from == 0 && best_move.to == 0);

    // The moves kept can still be taken back.
    const int before = pos.hply;
    unmake_move();
    EXPECT_EQ(pos.hply, before - 1);
}

TEST(long_game, winboard_game_beyond_four_hundred_half_moves)
{
    set_start_position();
    protocol_mode = PROTOCOL_WINBOARD;
    run_command("force");
    for (int i = 0; i < 120; i++) {
        for (const char *m : {"usermove b1c3", "usermove b8c6", "usermove c3b1", "usermove c6b8"}) {
            const std::string out = run_command(m);
            ASSERT_EQ(out.find("Illegal"), std::string::npos) << m << " at round " << i;
        }
    }
    EXPECT_LT(pos.hply, UNDO_STACK_SIZE);
    protocol_mode = PROTOCOL_CONSOLE;
}

}  // namespace
