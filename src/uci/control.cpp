#include "uci/control.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/fen.h"
#include "board/movegen.h"
#include "frontend/commands.h"
#include "frontend/input.h"
#include "frontend/notation.h"
#include "frontend/options.h"
#include "frontend/session.h"
#include "frontend/startup.h"
#include "frontend/words.h"
#include "search/gamemove.h"
#include "search/timecontrol.h"
#include "uci/go.h"

constexpr int FEN_START_INDEX = 13;   // behind "position fen "
constexpr int MOVE_TEXT_SIZE = 16;

void uci_identify(char *)
{
    protocol_mode = PROTOCOL_UCI;
    show_thinking = true;
    std::printf("\n");
    std::printf("id name Quelmar %s\n", version_text);
    std::printf("id author the Quelmar developers\n");
    print_uci_options(session_options);
    std::printf("uciok\n");
}

void uci_isready(char *) { std::printf("readyok\n"); }

void uci_newgame(char *) {}

void uci_setoption(char *line) { set_option_from_uci(session_options, line); }

// The command loop applies the line (uci_apply_position) once this handler has
// returned; during a search the line waits for the search's answer.
void uci_position(char *)
{
    stop_now();
    new_game_pending = true;
}

// Plays one move text of a position command. Interfaces send legal moves;
// a text that names no legal move is skipped. No legal move takes a king:
// one can only be generated in a set-up position whose side not to move
// is in check.
static void apply_move_text(const char *text)
{
    move m;
    if (!read_move_text(text, &m) || pos.board[m.to] == KING || pos.board[m.to] == -KING)
        return;
    if (!is_generated_move(m))
        return;
    play_game_move(m);
}

void uci_apply_position(char *line)
{
    const int len = static_cast<int>(std::strlen(line));
    const int moves_at = find_at(line, "moves");
    if (find_at(line, "fen") > 0 && find_at(line, "startpos") == 0) {
        int end = moves_at > 0 ? moves_at - 1 : len;
        int start = FEN_START_INDEX < len ? FEN_START_INDEX : len;
        if (end < start)
            end = start;
        char fen[INPUT_LINE_SIZE];
        std::snprintf(fen, sizeof(fen), "%.*s", end - start, line + start);
        // A refused position drops the whole command, moves and all.
        if (const char *why = new_game_from_fen(fen)) {
            std::printf("info string Illegal position: %s\n", why);
            return;
        }
        if (*dropped_castling_letters() != '\0')
            std::printf("info string Castling rights dropped (no rook to castle with): %s\n",
                        dropped_castling_letters());
    } else {
        new_game();
    }
    if (moves_at > 0) {
        const char *p = line + (moves_at + 6 < len ? moves_at + 6 : len);
        while (*p) {
            char text[MOVE_TEXT_SIZE];
            int n = 0;
            while (*p && *p != ' ') {
                if (n < MOVE_TEXT_SIZE - 1)
                    text[n++] = *p;
                p++;
            }
            text[n] = '\0';
            if (n > 0)
                apply_move_text(text);
            if (*p == ' ')
                p++;
        }
    }
}

void uci_stop(char *)
{
    stop_now();
    give_held_answer();
}

// The ponder search goes on as the engine's own, with the budget counted
// from its start; one that has ended answers at once.
void uci_ponderhit(char *) { play_on_after_ponderhit(); }

void uci_quit(char *) { quit_program(); }

void uci_default(char *line) { std::printf("Error (unknown command): %s\n", line); }
