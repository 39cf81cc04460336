#include "frontend/shared_commands.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/perft.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "frontend/session.h"
#include "frontend/startup.h"
#include "frontend/words.h"
#include "search/bench.h"
#include "search/clock.h"
#include "search/searchline.h"
#include "search/ttable.h"

void console_seth(char *line)
{
    long long size = 0;
    if (number_after_word(line, "seth", &size) && tt_resize(size))
        return;
    std::printf("usage : seth <size Mo>\nWith size<=%d and not 0\n", TT_MAX_MB);
}

void console_clearh(char *)
{
    tt_clear();
    std::printf("Hash table cleared\n");
}

static const char *cell(int code)
{
    static const char *const white[7] = {"   ", " K ", " Q ", " B ", " N ", " R ", " P "};
    static const char *const black[7] = {"   ", " k ", " q ", " b ", " n ", " r ", " p "};
    return code >= 0 ? white[code] : black[-code];
}

// Chess960 names each right by its rook's file, as Shredder-FEN does.
static void print_castling_letters()
{
    if (pos.chess960) {
        for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
            if (pos.castling_rights & 1 << r)
                std::printf("%c", (r < 2 ? 'A' : 'a') + (pos.castling_rook_square[r] & 7));
        }
        return;
    }
    if (pos.castling_rights & WHITE_KINGSIDE)
        std::printf("K");
    if (pos.castling_rights & WHITE_QUEENSIDE)
        std::printf("Q");
    if (pos.castling_rights & BLACK_KINGSIDE)
        std::printf("k");
    if (pos.castling_rights & BLACK_QUEENSIDE)
        std::printf("q");
}

void print_board(char *)
{
    set_color(COLOR_BOARD);
    std::printf("\n8 ");
    for (int row = 0; row < 8; row++) {
        for (int f = 0; f < 8; f++)
            std::printf("%s", cell(pos.board[row * 8 + f]));
        if (row == 1 && pos.side_to_move == BLACK) {
            std::printf("\t  BLACK to move ");
            print_castling_letters();
        } else if (row == 6 && pos.side_to_move == WHITE) {
            std::printf("\t  WHITE to move ");
            print_castling_letters();
        }
        std::printf("\n                          \n");
        if (row < 7)
            std::printf("%d ", 7 - row);
    }
    std::printf("   a  b  c  d  e  f  g  h\n\n");
    std::printf("Eval : %.2f\n\n", evaluate() / 100.0);
    set_color(COLOR_NORMAL);
}

// Long enough to tell "on" from every other word.
constexpr int BOOK_WORD_SIZE = 8;

void xboard_book(char *line)
{
    char word[BOOK_WORD_SIZE] = "";
    std::sscanf(line, "book %7s", word);
    const bool on = std::strcmp(word, "on") == 0;
    std::printf(on ? "Book is on\n" : "Book is off\n");
    book_enabled = on;
    use_book = on;
}

void xboard_perft(char *line)
{
    long long n = 0;
    const char *typed = "";
    int typed_len = 0;
    number_after_word(line, "perft", &n, &typed, &typed_len);
    if (n == 0) {
        std::printf("Usage : perft <depth>\n");
        return;
    }
    // The depth as typed: a number beyond long long reads as its bound.
    if (n > max_perft_depth()) {
        std::printf("perft: depth %.*s is too deep, at most %d here\n", typed_len, typed, max_perft_depth());
        return;
    }
    for (int depth = 1; depth <= n; depth++) {
        uint32_t t0 = now_ms();
        long long count = perft_count(0, depth - 1);
        uint32_t elapsed = now_ms() - t0;
        std::printf("depth %d - total moves=%lld (time=%.2f s)\n", depth, count, elapsed / 1000.0);
    }
}

// Bench leaves the game it interrupted at the start position, with the
// user's settings as they were.
void xboard_bench(char *)
{
    const bool saved_book = use_book;
    const bool saved_post = show_thinking;
    const int saved_side = engine_side;
    const bool modern = play.modern_search;

    new_game();
    tt_clear();
    show_thinking = false;
    use_book = false;
    set_position_from_fen(BENCH_FEN);
    std::printf("setboard %s\n", BENCH_FEN);

    uint32_t best = 0;
    long long total_ms = 0;
    for (int run = 0; run < BENCH_RUNS; run++) {
        std::printf("Searching to depth %d... ", modern ? MODERN_BENCH_DEPTH : BENCH_DEPTH);
        const uint32_t elapsed = timed_bench_search(modern);
        std::printf("Time: %u ms\n", elapsed);
        if (run == 0 || elapsed < best)
            best = elapsed;
        total_ms += elapsed;
    }
    // One search takes a few dozen milliseconds, too short for a steady
    // speed: the same search is repeated until about a second has been
    // timed, and the speed is taken over all of them.
    long long searches = BENCH_RUNS;
    while (total_ms < BENCH_TIMING_MS) {
        total_ms += timed_bench_search(modern);
        searches++;
    }
    std::printf("Best time: %u ms\n", best);
    std::printf("Nodes: %lld\n", sl.nodes);
    if (best == 0)
        std::printf("(invalid)\n");
    else
        std::printf("Nodes per second: %.2f kn/s\n", static_cast<float>(static_cast<double>(sl.nodes) / best));
    // Last, the node count and the speed in the lines that testing
    // frameworks read.
    std::printf("%lld nodes\n", sl.nodes);
    std::printf("%lld nps\n", sl.nodes * searches * 1000LL / total_ms);

    new_game();
    tt_clear();
    show_thinking = saved_post;
    use_book = saved_book;
    engine_side = saved_side;
    // The bench's depth stays the depth of later searches until a command
    // sets another.
    play.depth = modern ? MODERN_BENCH_DEPTH : BENCH_DEPTH;
}
