/*
 * Handlers for console commands that print the help text, resize or clear the hash table and draw
 * the position. They act on engine globals directly: a resize replaces the table in place, and the
 * diagram reads the board, the castling rights and the evaluation as they stand. Handlers that
 * need no argument still take the line, so that they share one signature.
 */
#include "frontend/console.h"

#include <cstdio>

#include "board/board.h"
#include "eval/evaluate.h"
#include "frontend/arguments.h"
#include "frontend/startup.h"
#include "search/ttable.h"

void console_help(char *)
{
    std::printf("xboard...........Switch to XBoard mode\n"
                "uci..............Switch to UCI mode\n"
                "new..............Start a new game\n"
                "book <on|off>....Use opening book or not\n"
                "post.............Show computer's thinking\n"
                "nopost...........Don't show computer's thinking\n"
                "sd <x>...........Set search depth to x\n"
                "st <x>...........Set search time to x seconds\n"
                "force............Set the engine to play neither color\n"
                "setboard <fen>...Set the board to the given FEN position\n"
                "go...............Quelmar starts thinking and play a move\n"
                "usermove <move>..Move a piece. Notation is : e2e4, promote is c7c8q or c7c8n...\n"
                "?................Stop thinking and play a move\n"
                "hint.............Suggest a move\n"
                "undo.............Undo the last move\n"
                "remove...........Undo the last 2 moves\n"
                "p................Print current board\n"
                "bench............Tests nodes per second\n"
                "perft............Tests the move generator\n"
                "help.............Show this help\n"
                "quit.............Exit the program\n"
                "seth <x>.........Set hash table size to x Mb\n"
                "clearh...........Clear the hash table\n");
}

void console_seth(char *line)
{
    long long size = 0;
    // The range check comes before the free, so a missing, zero or too large size leaves the
    // present table alone and prints the usage. tt_allocate takes no argument, so tt_megabytes
    // must hold the new size before the call.
    if (number_after_word(line, "seth", &size) && size >= 1 && size <= TT_MAX_MB) {
        tt_free();
        tt_megabytes = static_cast<int>(size);
        tt_allocate();
        tt_clear();
        return;
    }
    std::printf("usage : seth <size Mo>\nWith size<=%d and not 0\n", TT_MAX_MB);
}

void console_clearh(char *)
{
    tt_clear();
    std::printf("Hash table cleared\n");
}

// Codes run from -6 to 6, the sign giving the colour: 2 is a white queen, -2 a black one, 0 an
// empty square.
static const char *cell(int code)
{
    static const char *const white[7] = {"   ", " K ", " Q ", " B ", " N ", " R ", " P "};
    static const char *const black[7] = {"   ", " k ", " q ", " b ", " n ", " r ", " p "};
    return code >= 0 ? white[code] : black[-code];
}

static void print_castling_letters()
{
    // Each right is one bit, so 5 prints "Kk" and 0 prints nothing.
    if (castling_rights & 1)
        std::printf("K");
    if (castling_rights & 2)
        std::printf("Q");
    if (castling_rights & 4)
        std::printf("k");
    if (castling_rights & 8)
        std::printf("q");
}

void print_board(char *)
{
    set_color(COLOR_BOARD);
    std::printf("\n8 ");
    // Square 0 is a8, so row 0 is rank 8, whose label is printed before the loop; each later label
    // follows the row above it, 7 after row 0.
    for (int row = 0; row < 8; row++) {
        for (int f = 0; f < 8; f++)
            std::printf("%s", cell(board[row * 8 + f]));
        if (row == 1 && side_to_move == BLACK) {
            std::printf("\t  BLACK to move ");
            print_castling_letters();
        } else if (row == 6 && side_to_move == WHITE) {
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
