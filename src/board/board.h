// The position as the whole engine sees it: squares 0 (a8) .. 63 (h1),
// signed piece codes (positive White, negative Black), the move and
// history stacks and the game state, all in one record per thread (pos).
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

// The counters of what each side has on the board, every array indexed by
// side_index. The debug check compares them with count_material as a whole.
struct material_counters {
    int pieces[2];  // value of the queens, rooks, bishops and knights
    int pawns[2];   // value of the pawns, piece_value[PAWN] each
    int minors[2];  // bishops plus knights
    int majors[2];  // 2 per queen plus 1 per rook
};

// The position with all its bookkeeping, as one value: the board, the game
// state, the game's castling squares with what follows them, the key, the
// move and history stacks and the material counters. A search thread takes
// the root as a whole by assignment, so no part of it can be left behind.
// The ints that make_move and unmake_move write together (the game state,
// ply and hply) are not neighbours: side by side, GCC merges their writes
// into vector stores assembled with shuffles, which made perft 5% slower.
struct position {
    int board[64];               // piece code of each square
    int side_to_move;            // side to move: 1 White, -1 Black
    bool white_has_castled;      // White has castled (or, after a setup, has no right left)
    int castling_rights;         // bits WHITE_KINGSIDE .. BLACK_QUEENSIDE above
    bool black_has_castled;      // Black has castled (or, after a setup, has no right left)
    int ep_square;               // square passed over by the last double step, else -1
    bool game_over;              // a result has been announced; "go" does not think
    int fifty;                   // half-moves since the last capture or pawn move
    int king_square[2];          // king squares by side_index
    // Chess960 rules, set by the protocols for the game: castling rights are
    // held by the rooks a set-up names, and the texts write castling as the
    // king taking its own rook (or O-O). Off, the king castles from e1 or e8
    // with a rook in the corner, and the texts write the king's move of two
    // files.
    bool chess960;
    // The rook square of each castling right, by right index (h1, a1, h8, a8
    // in standard chess), -1 when the game has none for that right.
    int castling_rook_square[CASTLING_RIGHT_COUNT];
    // The square each side's king castles from, by side_index (e1, e8 in standard chess).
    int castling_king_start[2];
    // ANDed into castling_rights when a king or rook moves from or to the square:
    // castling_right_masks in standard chess, else built for the game's castling squares.
    int castling_masks[64];
    // By right index, what castling asks of the board: the squares that must
    // be empty (all from the lowest of the king's and the rook's squares before
    // and after castling to the highest, the king's and the rook's own apart),
    // and the king's path, both ends included, that must not be attacked. 0
    // for a right the game never has.
    uint64_t castling_empty_squares[CASTLING_RIGHT_COUNT];
    uint64_t castling_king_path[CASTLING_RIGHT_COUNT];
    uint64_t castling_keys[16];  // key of each castling_rights value, for the game's rook squares
    uint64_t position_key;       // Zobrist key of the position (full_key()), kept by make_move and unmake_move
    // The moves generated at ply p are move_stack[first_move[p] .. first_move[p + 1] - 1].
    int ply;                     // depth of the current search path, 0 at the root
    int first_move[MAX_PLY];
    move move_stack[MOVE_STACK_SIZE];
    // Entry hply - 1 describes the last move made: the game, then the search path.
    int hply;                    // used entries of undo_stack
    undo_record undo_stack[UNDO_STACK_SIZE];
    // Kept by make_move and unmake_move, recounted by every set-up.
    material_counters material;
    // pawn_rank[colour][file + 1]: row of the rearmost pawn of that colour on the
    // file (White: greatest row, 0 if none; Black: smallest row, 7 if none).
    // Columns 0 and 9 are sentinel files without pawns.
    int pawn_rank[2][10];
    // Bit s of piece_squares[code + 6] is set when square s holds code (index
    // 6: the empty squares); kept by the board writes of material.h,
    // recounted with the other counters.
    uint64_t piece_squares[13];
};

// This thread's position: each search thread has its own. __thread, not
// thread_local: an extern thread_local is reached through an initialisation
// wrapper at every access; this plain data has no initialiser, and a field
// is reached at a fixed offset from the thread pointer as a lone global
// would be. Its arrays are filled and copied with std::fill_n/std::copy,
// not memset/memcpy: GCC 12's UndefinedBehaviorSanitizer tests a
// thread-local address passed to those for null on stale flags and reports
// a null pointer that is not there.
extern __thread position pos;

extern const int start_position[64];

// Whether m, on the board it is played from, is castling: the king onto its own rook.
inline bool is_castling(const move &m)
{
    const int piece = pos.board[m.from];
    return (piece == KING || piece == -KING) && pos.board[m.to] == ROOK * piece;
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
    return !pos.chess960 && is_castling(m) ? castled_king_square(m.from, m.to) : m.to;
}

void set_start_position();

// The castling squares of the game: each side's king start square and the
// rook square of each right (-1 for a right the game never has). The masks
// and the castling keys follow them.
void set_castling_squares(const int king_start[2], const int rook_squares[CASTLING_RIGHT_COUNT]);

// Debug-build consistency check: king squares agree with the board, the
// material counters, pawn_rank and the piece square sets equal a recount,
// every castling right left has its rook square on its side's first rank,
// and position_key equals full_key.
bool position_ok();
