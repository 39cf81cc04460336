/*
 * Gives the tests ways to set up a position, play and write moves as coordinate text, run a
 * command with its output captured, and compare a search with pinned results. The helpers work on
 * the engine's global state, so a position must be set before moves are played, and what one
 * helper changes the next one sees. expect_search_tree joins several of them: it sets the
 * position, searches, and compares the printed line and the best move.
 */
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/king.h"
#include "frontend/commands.h"
#include "frontend/notation.h"
#include "frontend/session.h"
#include "search/search.h"
#include "search/searchline.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

// new_game_from_fen returns null on success and the reason on refusal; the failure is recorded but
// the test runs on.
void set_fen(const std::string &fen)
{
    // What setboard does behind its command word, with the refusal kept:
    // a case set up on the position before it would pass unseen.
    if (const char *why = new_game_from_fen(fen.c_str()))
        ADD_FAILURE() << "refused: " << fen << ": " << why;
}

// Writes the fields directly, so that a test can use positions that setboard would refuse.
void set_unchecked_position(const std::string &fen)
{
    // A plain legal position comes first, so that fields not written below hold valid values; a
    // side without a king in the new placement keeps this king square.
    set_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    std::istringstream in(fen);
    // The clock stays "0" when the text ends before it.
    std::string placement, side, castling, ep, clock = "0";
    in >> placement >> side >> castling >> ep >> clock;
    int sq = 0;
    for (char c : placement) {
        if (c == '/')
            continue;
        // A digit gives its count of empty squares, a letter gives 0. Squares run from a8 = 0 to
        // h1 = 63.
        const int empty = c >= '1' && c <= '8' ? c - '0' : 0;
        for (int k = 0; k < empty && sq < 64; k++)
            pos.board[sq++] = 0;
        // Placement text beyond the 64th square is dropped, never written past the board.
        if (empty != 0 || sq >= 64)
            continue;
        pos.board[sq] = piece_of_letter(c);
        if (pos.board[sq] == KING)
            pos.king_square[side_index(WHITE)] = sq;
        else if (pos.board[sq] == -KING)
            pos.king_square[side_index(BLACK)] = sq;
        sq++;
    }
    pos.side_to_move = side == "b" ? BLACK : WHITE;
    pos.castling_rights = 0;
    for (char c : castling) {
        // The index in this string is the bit: K is 1, Q 2, k 4 and q 8, so "KQ" gives 3; "-" is
        // not found and sets nothing.
        const char *letters = "KQkq";
        if (const char *at = std::strchr(letters, c))
            pos.castling_rights |= 1 << (at - letters);
    }
    // The text does not tell whether a side has castled, so one with no rights left counts as
    // having done so.
    pos.white_has_castled = (pos.castling_rights & WHITE_CASTLING) == 0;
    pos.black_has_castled = (pos.castling_rights & BLACK_CASTLING) == 0;
    // For "e3" this is 4 + 8 * 5 = 44.
    if (ep.size() >= 2 && ep[0] >= 'a' && ep[0] <= 'h' && ep[1] >= '1' && ep[1] <= '8')
        pos.ep_square = (ep[0] - 'a') + 8 * ('8' - ep[1]);
    pos.fifty = std::atoi(clock.c_str());
    engine_side = -pos.side_to_move;
    // Material and key are derived from the fields above and must be computed after them.
    update_material();
    pos.position_key = full_key();
}

// Stops with false at the first text that is no legal move; the moves before it stay played.
bool play_moves(const std::string &moves)
{
    std::istringstream in(moves);
    std::string text;
    while (in >> text) {
        const int from = read_square(text[0], text[1]);
        int to = read_square(text[2], text[3]);
        // Standard chess writes castling as the king's move of two files
        // from e1 or e8, and the king taking its rook is no move there; the
        // engine's castling is the king's move onto the rook in the corner.
        if (!pos.chess960 && from != -1 && to != -1 && std::abs(pos.board[from]) == KING) {
            // A king is stored as 1 or -1, so the product is a rook of its own colour.
            if (pos.board[to] == ROOK * pos.board[from])
                return false;
            // e1g1 is 60 to 62 and becomes 63, the h1 rook; e1c1 becomes 56, the a1 rook.
            if ((from == SQ_E1 || from == SQ_E8) && std::abs(to - from) == 2)
                to = to > from ? from + 3 : from - 4;
        }
        gen_all_moves();
        bool played = false;
        for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1] && !played; i++) {
            move m = pos.move_stack[i];
            if (m.from != from || m.to != to)
                continue;
            // Without a fifth letter, the first promotion that make_move accepts is played.
            if (m.promote != 0 && text.size() > 4) {
                const char *letters = "?kqbnrp";
                if (std::strchr(letters, text[4]) - letters != (m.promote < 0 ? -m.promote : m.promote))
                    continue;
            }
            played = make_move(m);
        }
        if (!played)
            return false;
        // The move belongs to the game, not to a search, so the next generation must start from
        // ply 0 again.
        pos.ply = 0;
    }
    return true;
}

std::string run_command(const std::string &line)
{
    // Handlers take a writable, zero-terminated line, hence the copy.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    char word[4096] = "";
    std::sscanf(buf.data(), "%4095s", word);
    // GoogleTest allows one stdout capture at a time, so the caller must not have one open.
    testing::internal::CaptureStdout();
    execute_command(word, buf.data());
    return testing::internal::GetCapturedStdout();
}

std::string move_text(const move &m)
{
    // Castling in standard chess, the king onto its own rook on the board
    // it is played from, is written as the king's move to the g or c file.
    int to = m.to;
    // For e1h1, 60 & ~7 is 56, and adding 6 gives 62, which is g1.
    if (!pos.chess960 && std::abs(pos.board[m.from]) == KING && pos.board[m.to] == ROOK * pos.board[m.from])
        to = (m.from & ~7) + (m.to > m.from ? 6 : 2);
    std::string s;
    s += static_cast<char>('a' + (m.from & 7));
    s += static_cast<char>('0' + 8 - (m.from >> 3));
    s += static_cast<char>('a' + (to & 7));
    s += static_cast<char>('0' + 8 - (to >> 3));
    if (m.promote != 0)
        s += "?kqbnrp"[m.promote < 0 ? -m.promote : m.promote];
    return s;
}

// Clears what earlier searches left for move ordering, so that a test does not depend on those run
// before it.
void reset_ordering()
{
    for (int p = 0; p < MAX_PLY; p++) {
        // Squares of -1 match no generated move.
        sl.hash_move[p] = {-1, -1, 0, 0};
        sl.killer1[p] = sl.killer2[p] = {0, 0, 0, 0};
        for (int q = 0; q < MAX_PLY; q++)
            sl.pv[p][q] = {0, 0, 0, 0};
    }
    std::memset(sl.history, 0, sizeof(sl.history));
    sl.follow_pv = false;
}

void expect_search_tree(const tree_case &c)
{
    const int saved_mode = protocol_mode;
    const int saved_post = show_thinking;
    const bool saved_book = use_book;
    set_fen(c.fen);
    protocol_mode = PROTOCOL_CONSOLE;
    show_thinking = 1;
    // The book could otherwise answer the starting position without a search.
    use_book = false;
    search_limits limits;
    limits.depth = c.depth;
    // One hour, so that the depth ends the search and not the clock, which would make node counts
    // vary by machine.
    limits.budget_ms = 3600000;
    testing::internal::CaptureStdout();
    search(limits);
    const std::string out = testing::internal::GetCapturedStdout();
    // Restored before the checks, so that later tests find their settings whatever the outcome.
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
    // The rest keeps its leading space, so score + rest has the form of c.last; the time is read
    // only to be dropped, as it differs between runs.
    std::getline(fields, rest);
    EXPECT_EQ(depth, std::to_string(c.depth)) << c.fen << "\n" << out;
    EXPECT_EQ(score + rest, c.last) << c.fen << " depth " << c.depth;
    EXPECT_EQ(move_text(best_move), c.best) << c.fen << " depth " << c.depth;
}
