// The position as the whole engine sees it: squares 0 (a8) .. 63 (h1),
// signed piece codes (positive White, negative Black), the move and
// history stacks and the game-state globals.
#pragma once

#include <cstdint>

constexpr int MAX_PLY = 64;            // per-ply tables: first_move, killers, pv rows
constexpr int MOVE_STACK_SIZE = 2240;   // generated moves along one search path
constexpr int UNDO_STACK_SIZE = 400;   // moves of the game plus the search path

constexpr int WHITE = 1;
constexpr int BLACK = -1;

// Every table kept per side (king squares, material counters, rearmost-pawn
// rows, pawn attack sets) has element 0 for White and 1 for Black. The
// argument is a side or a piece code, whose sign is its side.
constexpr int side_index(int side) { return side > 0 ? 0 : 1; }

constexpr int KING = 1;
constexpr int QUEEN = 2;
constexpr int BISHOP = 3;
constexpr int KNIGHT = 4;
constexpr int ROOK = 5;
constexpr int PAWN = 6;

// The bits of castling_rights: the castling moves the rules still allow.
constexpr int WHITE_KINGSIDE = 1, WHITE_QUEENSIDE = 2, BLACK_KINGSIDE = 4, BLACK_QUEENSIDE = 8;
constexpr int WHITE_CASTLING = WHITE_KINGSIDE | WHITE_QUEENSIDE;
constexpr int BLACK_CASTLING = BLACK_KINGSIDE | BLACK_QUEENSIDE;
constexpr int ALL_CASTLING = WHITE_CASTLING | BLACK_CASTLING;
// A right's index in the per-right tables: its bit is 1 << index.
constexpr int CASTLING_RIGHT_COUNT = 4;

// Named squares used by the rules.
constexpr int SQ_A8 = 0, SQ_C8 = 2, SQ_D8 = 3, SQ_E8 = 4, SQ_F8 = 5, SQ_G8 = 6, SQ_H8 = 7;
constexpr int SQ_A1 = 56, SQ_B1 = 57, SQ_C1 = 58, SQ_D1 = 59, SQ_E1 = 60, SQ_F1 = 61,
              SQ_G1 = 62, SQ_H1 = 63;

// One move. There are no flag bits: castling is the king's move onto its
// own castling rook with promote 0, in standard chess as in Chess960 (e1h1
// for the castling written e1g1), en passant a pawn move onto ep_square.
// Remembered moves (hash move, killers, principal variation) are matched
// on from and to only.
// An all-zero move means "no move" for best_move, ponder_move and the book
// (is_no_move); in the transposition table and hash_move, from == -1 means
// no move.
struct move {
    int from;
    int to;
    int promote;  // signed code of the new piece for a promotion, else 0
    int score;    // ordering score written by the generator
};

inline bool same_move(const move &a, const move &b) { return a.from == b.from && a.to == b.to; }
// The all-zero move: no answer (best_move, ponder_move). No move is a move
// from a8 to a8.
constexpr move no_move = {0, 0, 0, 0};
inline bool is_no_move(const move &m) { return m.from == 0 && m.to == 0; }

// What unmake_move needs to take the move back.
struct undo_record {
    move m;
    uint64_t key;        // position_key before the move
    int capture;         // code on the destination before the move (0 for en passant,
                         // the mover's own rook for castling)
    int castle;          // castling_rights before the move
    int ep;              // ep_square before the move
    int fifty;           // fifty before the move
    bool white_castled;  // castled flags before the move
    bool black_castled;
    // When the move changed the pawns: pawn_rank of the from file and the to
    // file before the move, [file][side_index].
    signed char pawn_rows[2][2];
};

// Each search thread has a position of its own: the position's globals,
// like the search's, are __thread. Not thread_local: an extern
// thread_local is reached through an initialisation wrapper at every
// access; this plain data has no initialiser. They are filled and copied
// with std::fill_n/std::copy, not memset/memcpy: GCC 12's UndefinedBehavior-
// Sanitizer tests a thread-local address passed to those for null on stale
// flags and reports a null pointer that is not there.
extern __thread int board[64];
extern __thread int side_to_move;
extern __thread int castling_rights;
extern __thread int ep_square;
extern __thread int fifty;
extern __thread int king_square[2];
extern __thread bool white_has_castled;
extern __thread bool black_has_castled;
extern __thread bool game_over;
extern __thread bool chess960;
extern __thread int castling_rook_square[CASTLING_RIGHT_COUNT];
extern __thread int castling_king_start[2];
extern __thread int castling_masks[64];
extern __thread uint64_t castling_empty_squares[CASTLING_RIGHT_COUNT];
extern __thread uint64_t castling_king_path[CASTLING_RIGHT_COUNT];
extern __thread uint64_t position_key;
extern __thread int ply;
extern __thread int hply;

extern __thread move move_stack[MOVE_STACK_SIZE];
extern __thread int first_move[MAX_PLY];
extern __thread undo_record undo_stack[UNDO_STACK_SIZE];

extern const int start_position[64];

// Whether m, on the board it is played from, is castling: the king onto its own rook.
inline bool is_castling(const move &m)
{
    const int piece = board[m.from];
    return (piece == KING || piece == -KING) && board[m.to] == ROOK * piece;
}

// Where castling the king on `king` with its rook on `rook` puts them: the
// g and f files with a rook on the king's h-side, the c and d files with
// one on its a-side.
inline int castled_king_square(int king, int rook) { return (king & ~7) + (rook > king ? 6 : 2); }
inline int castled_rook_square(int king, int rook) { return (king & ~7) + (rook > king ? 5 : 3); }

// The destination square the coordinate text of m names, m judged on the
// board it is played from: standard chess writes castling as the king's
// move of two files (e1g1), Chess960 as the move itself, the king taking
// its rook (e1h1).
inline int written_to(const move &m)
{
    return !chess960 && is_castling(m) ? castled_king_square(m.from, m.to) : m.to;
}

void set_start_position();

// The castling squares of the game: each side's king start square and the
// rook square of each right (-1 for a right the game never has). The masks
// and the castling keys follow them.
void set_castling_squares(const int king_start[2], const int rook_squares[CASTLING_RIGHT_COUNT]);

// The position as a value, for a search thread that searches the same
// root: the board, the game state and the game's history (for
// repetitions); the bookkeeping and the key are recounted from them.
struct position_copy {
    int board[64];
    int side_to_move;
    int castling_rights;
    int ep_square;
    int fifty;
    bool white_has_castled;
    bool black_has_castled;
    // The game's castling rules and squares, with what follows them.
    bool chess960;
    int castling_rook_square[CASTLING_RIGHT_COUNT];
    int castling_king_start[2];
    int castling_masks[64];
    uint64_t castling_keys[16];
    int hply;
    undo_record undo_stack[UNDO_STACK_SIZE];
};
void copy_position(position_copy &c);
// Sets up the copied position at ply 0 in the calling thread.
void load_position(const position_copy &c);

// Debug-build consistency check: king squares agree with the board, the
// material counters, pawn_rank and the piece square sets equal a recount,
// every castling right left has its rook square on its side's first rank,
// and position_key equals full_key.
bool position_ok();
