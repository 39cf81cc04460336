#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/king.h"
#include "frontend/commands.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "xboard/control.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

void set_fen(const std::string &fen)
{
    std::string line = "setboard " + fen;
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    xboard_setboard(buf.data());
}

bool play_moves(const std::string &moves)
{
    std::istringstream in(moves);
    std::string text;
    while (in >> text) {
        const int from = read_square(text[0], text[1]);
        const int to = read_square(text[2], text[3]);
        gen_all_moves();
        bool played = false;
        for (int i = first_move[ply]; i < first_move[ply + 1] && !played; i++) {
            move m = move_stack[i];
            if (m.from != from || m.to != to)
                continue;
            if (m.promote != 0 && text.size() > 4) {
                const char *letters = "?kqbnrp";
                if (std::strchr(letters, text[4]) - letters != (m.promote < 0 ? -m.promote : m.promote))
                    continue;
            }
            played = make_move(m);
        }
        if (!played)
            return false;
        ply = 0;
    }
    return true;
}

std::string run_command(const std::string &line)
{
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    char word[4096] = "";
    std::sscanf(buf.data(), "%4095s", word);
    testing::internal::CaptureStdout();
    execute_command(word, buf.data());
    return testing::internal::GetCapturedStdout();
}

std::string move_text(const move &m)
{
    std::string s;
    s += static_cast<char>('a' + (m.from & 7));
    s += static_cast<char>('0' + 8 - (m.from >> 3));
    s += static_cast<char>('a' + (m.to & 7));
    s += static_cast<char>('0' + 8 - (m.to >> 3));
    if (m.promote != 0)
        s += "?kqbnrp"[m.promote < 0 ? -m.promote : m.promote];
    return s;
}

void reset_ordering()
{
    for (int p = 0; p < MAX_PLY; p++) {
        hash_move[p] = {-1, -1, 0, 0};
        killer1[p] = killer2[p] = {0, 0, 0, 0};
        for (int q = 0; q < MAX_PLY; q++)
            pv[p][q] = {0, 0, 0, 0};
    }
    std::memset(history, 0, sizeof(history));
    follow_pv = false;
}

void expect_search_tree(const tree_case &c)
{
    const int saved_mode = protocol_mode;
    const int saved_post = show_thinking;
    const bool saved_book = use_book;
    set_fen(c.fen);
    protocol_mode = PROTOCOL_CONSOLE;
    show_thinking = 1;
    use_book = false;
    search_limits limits;
    limits.depth = c.depth;
    limits.budget_ms = 3600000;
    testing::internal::CaptureStdout();
    search(limits);
    const std::string out = testing::internal::GetCapturedStdout();
    protocol_mode = saved_mode;
    show_thinking = saved_post;
    use_book = saved_book;

    // The last line reads "depth score time nodes line...".
    std::istringstream lines(out);
    std::string line, last;
    while (std::getline(lines, line))
        last = line;
    std::istringstream fields(last);
    std::string depth, score, time, rest;
    fields >> depth >> score >> time;
    std::getline(fields, rest);
    EXPECT_EQ(depth, std::to_string(c.depth)) << c.fen << "\n" << out;
    EXPECT_EQ(score + rest, c.last) << c.fen << " depth " << c.depth;
    EXPECT_EQ(move_text(best_move), c.best) << c.fen << " depth " << c.depth;
}
