/*
 * Carries out the commands typed at the console: it prints the help, changes strength, clock and
 * search settings in the session's play options, starts Chess960 games and hands the session over
 * to another protocol. A line that reaches console_default is tried as a coordinate move, then as
 * algebraic notation, and otherwise goes to xboard_default as an error. Moves in either notation
 * are rewritten as a "usermove" line for execute_command, so one command plays them all.
 */
#include "xboard/console.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/notation.h"
#include "frontend/options.h"
#include "frontend/san.h"
#include "frontend/session.h"
#include "frontend/shared_commands.h"
#include "frontend/words.h"
#include "search/level.h"
#include "search/search.h"
#include "xboard/control.h"

// "xboard" and its eleven dots fill 17 characters, as does "option <n>=<v>..." at the head of the
// option list, which gets this indent to stay in line.
constexpr int HELP_INDENT = 17;  // the column of the explanations

void console_help(char *)
{
    // The text is a printf format: its two %d in the "elo" row take ELO_MIN and ELO_MAX, and a
    // literal percent sign added here would have to be doubled.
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
                "chess960 <n>.....Start a Chess960 game from start position n (0-959)\n"
                "variant <v>......Play normal chess or fischerandom (Chess960) until new\n"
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
                "seth <x>.........Set hash table size to x Mb (the table takes 0.44 x Mb)\n"
                "cores <x>........Search with x threads\n"
                "clearh...........Clear the hash table\n"
                "elo <n|off>......Play at the level of Elo n (%d to %d), or at full strength\n"
                "msclock <on|off>.Plan each move's time from the clock to the millisecond\n"
                "modern <on|off>..Play with the modern search and tuned evaluation\n",
                ELO_MIN, ELO_MAX);
    print_xboard_option_names(session_options, "option <n>=<v>...Set an option:", HELP_INDENT);
}

void console_elo(char *line)
{
    long long elo;
    const char *p = after_word(line, "elo");
    // The match is exact, one space and nothing behind "off". Turning the limit off leaves
    // play.elo as it was.
    if (p != nullptr && std::strcmp(p, " off") == 0) {
        play.limit_strength = false;
        std::printf("Playing at full strength\n");
    } else if (number_after_word(line, "elo", &elo) && elo >= ELO_MIN && elo <= ELO_MAX) {
        play.limit_strength = true;
        play.elo = static_cast<int>(elo);
        std::printf("Playing at Elo %d\n", play.elo);
    } else {
        std::printf("usage : elo <%d to %d|off>\n", ELO_MIN, ELO_MAX);
    }
}

void console_msclock(char *line)
{
    const char *p = after_word(line, "msclock");
    const bool on = p != nullptr && std::strcmp(p, " on") == 0;
    // When on is false the word may be "off" or something else; anything but an exact " off" gets
    // the usage line and leaves the clock setting alone.
    if (!on && (p == nullptr || std::strcmp(p, " off") != 0)) {
        std::printf("usage : msclock <on|off>\n");
        return;
    }
    play.millisecond_clock = on;
    std::printf(on ? "Millisecond clock is on\n" : "Millisecond clock is off\n");
}

void console_modern(char *line)
{
    const char *p = after_word(line, "modern");
    const bool on = p != nullptr && std::strcmp(p, " on") == 0;
    if (!on && (p == nullptr || std::strcmp(p, " off") != 0)) {
        std::printf("usage : modern <on|off>\n");
        return;
    }
    play.modern_search = on;
    std::printf(on ? "Modern search is on\n" : "Modern search is off\n");
}

void console_chess960(char *line)
{
    long long number;
    // Chess960 has 960 start positions, numbered from 0. The range is checked while the number is
    // still a long long, so the cast to int below cannot cut it.
    if (!number_after_word(line, "chess960", &number) || number < 0 || number > 959) {
        std::printf("Usage : chess960 <0-959>\n");
        return;
    }
    new_chess960_game(static_cast<int>(number));
    print_board(nullptr);
}

void console_xboard(char *line) { enter_protocol(PROTOCOL_WINBOARD, line); }

void console_uci(char *line) { enter_protocol(PROTOCOL_UCI, line); }

// A move in algebraic notation is read on the game's board, which a
// running search does not show: the line waits for the search, as a move
// does (the console neither ponders nor analyses). Read, it is played as
// the coordinate move. False when the word is not written as a move.
static bool read_san_move(const char *word, char *line)
{
    if (!is_san_text(word))
        return false;
    // The whole line is kept, not just the word, and the result is true so that the caller doesn't
    // report an unknown command for a move that is merely waiting.
    if (search_active > 0) {
        defer_line(line);
        return true;
    }
    move m;
    switch (read_san(word, &m)) {
    case SAN_ONE_MOVE: {
        // The prefix counts 10 - 1 = 9 characters, its own terminator left out.
        char usermove_line[sizeof("usermove ") - 1 + INPUT_LINE_SIZE];
        std::snprintf(usermove_line, sizeof(usermove_line), "usermove %s", format_move(m));
        execute_command("usermove", usermove_line);
        break;
    }
    case SAN_AMBIGUOUS:
        std::printf("Illegal move (ambiguous): %s\n", word);
        break;
    default:
        std::printf("Illegal move: %s\n", word);
        break;
    }
    // True after the error messages too: the word was written as a move and has had its answer, so
    // xboard_default must not add a second one.
    return true;
}

void console_default(char *line)
{
    char word[INPUT_WORD_SIZE];
    // The width 4095 leaves room for the terminator, so INPUT_WORD_SIZE must be at least 4096.
    // Castling text is taken here only in a Chess960 game; otherwise such a word goes on to
    // read_san_move.
    if (std::sscanf(line, "%4095s", word) == 1 && (is_move_text(word) || (pos.chess960 && is_castling_text(word)))) {
        char usermove_line[sizeof("usermove ") - 1 + INPUT_LINE_SIZE];
        std::snprintf(usermove_line, sizeof(usermove_line), "usermove %s", line);
        execute_command("usermove", usermove_line);
        return;
    }
    // Tried second, so a word that fits both notations is played as a coordinate move. A blank
    // line yields no word and falls through to xboard_default.
    if (std::sscanf(line, "%4095s", word) == 1 && read_san_move(word, line))
        return;
    xboard_default(line);
}
