#include "book/book.h"

#include <cstdlib>
#include <ctime>

#include "board/board.h"
#include "book/polyglot.h"

// 22 lines from the start position as {from, to} plies; the plies not
// written are {0, 0}, so every line ends with one.
const int book[BOOK_LINES][BOOK_LINE_PLIES][2] = {
    {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}},  // 0: e2e4 e7e5 g1f3 b8c6 f1c4
    {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {51, 35}},  // 1: e2e4 e7e5 g1f3 b8c6 d2d4
    {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {5, 26}, {50, 42}},  // 2: e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3
    {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {6, 21}},  // 3: e2e4 e7e5 g1f3 b8c6 f1c4 g8f6
    {{52, 36}, {12, 28}, {62, 45}, {6, 21}},  // 4: e2e4 e7e5 g1f3 g8f6
    {{52, 36}, {12, 28}, {62, 45}, {11, 19}, {51, 35}},  // 5: e2e4 e7e5 g1f3 d7d6 d2d4
    {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {5, 26}, {49, 33}},  // 6: e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 b2b4
    {{52, 36}, {10, 26}},  // 7: e2e4 c7c5
    {{52, 36}, {12, 20}},  // 8: e2e4 e7e6
    {{52, 36}, {10, 18}, {51, 35}, {11, 27}, {57, 42}, {27, 36}, {42, 36}},  // 9: e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4
    {{52, 36}, {11, 27}, {36, 27}},  // 10: e2e4 d7d5 e4d5
    {{52, 36}, {11, 19}},  // 11: e2e4 d7d6
    {{51, 35}, {6, 21}, {50, 34}, {14, 22}, {57, 42}, {5, 14}},  // 12: d2d4 g8f6 c2c4 g7g6 b1c3 f8g7
    {{51, 35}, {6, 21}, {50, 34}, {12, 20}, {57, 42}, {5, 33}},  // 13: d2d4 g8f6 c2c4 e7e6 b1c3 f8b4
    {{51, 35}, {6, 21}, {50, 34}, {14, 22}, {57, 42}, {11, 27}},  // 14: d2d4 g8f6 c2c4 g7g6 b1c3 d7d5
    {{51, 35}, {6, 21}, {50, 34}, {12, 20}, {62, 45}, {9, 17}},  // 15: d2d4 g8f6 c2c4 e7e6 g1f3 b7b6
    {{51, 35}, {6, 21}, {50, 34}, {10, 26}},  // 16: d2d4 g8f6 c2c4 c7c5
    {{51, 35}, {6, 21}, {50, 34}, {10, 26}, {35, 27}, {9, 25}, {34, 25}, {8, 16}},  // 17: d2d4 g8f6 c2c4 c7c5 d4d5 b7b5 c4b5 a7a6
    {{51, 35}, {13, 29}},  // 18: d2d4 f7f5
    {{51, 35}, {13, 29}, {52, 36}},  // 19: d2d4 f7f5 e2e4
    {{50, 34}},  // 20: c2c4
    {{62, 45}},  // 21: g1f3
};

// Both set by the session's reset at start-up.
bool book_enabled;
bool use_book;

// Whether line l's first hply plies are the moves of the game.
static bool line_matches_game(int l)
{
    for (int i = 0; i < pos.hply; i++) {
        if (book[l][i][0] != pos.undo_stack[i].m.from || book[l][i][1] != pos.undo_stack[i].m.to)
            return false;
    }
    return true;
}

// The book file's moves, when one is set, as the candidates.
static int book_file_candidates(int candidates[BOOK_LINES][2])
{
    if (pos.chess960 && !book_file_is_chess960())
        return 0;
    move moves[BOOK_FILE_MOVES_MAX];
    int weights[BOOK_FILE_MOVES_MAX];
    const int found = book_file_moves(moves, weights);
    int count = 0;
    for (int i = 0; i < found && count < BOOK_LINES; i++) {
        if (weights[i] == 0)
            continue;
        candidates[count][0] = moves[i].from;
        candidates[count][1] = moves[i].to;
        count++;
    }
    return count;
}

int book_candidates(int candidates[BOOK_LINES][2])
{
    if (book_file_loaded())
        return book_file_candidates(candidates);
    int count = 0;
    // A line has BOOK_LINE_PLIES plies; past them there is nothing to offer.
    // The lines start from standard chess's start position: a Chess960
    // game, whose history starts at its own, has none.
    if (pos.hply >= BOOK_LINE_PLIES || pos.chess960)
        return 0;
    for (int l = 0; l < BOOK_LINES; l++) {
        const int from = book[l][pos.hply][0], to = book[l][pos.hply][1];
        if ((from == 0 && to == 0) || !line_matches_game(l))
            continue;
        bool seen = false;
        for (int c = 0; c < count; c++) {
            if (candidates[c][0] == from && candidates[c][1] == to)
                seen = true;
        }
        if (!seen) {
            candidates[count][0] = from;
            candidates[count][1] = to;
            count++;
        }
    }
    return count;
}

static int random_index(int low, int count)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return low + std::rand() % count;
}

bool book_move(move *chosen)
{
    // A book file, once set, is the whole book: where it has no move the
    // engine searches.
    if (book_file_loaded())
        return book_file_move(chosen);
    int candidates[BOOK_LINES][2];
    const int count = book_candidates(candidates);
    if (count == 0)
        return false;
    const int i = random_index(0, count);
    chosen->from = candidates[i][0];
    chosen->to = candidates[i][1];
    chosen->promote = 0;
    return true;
}

