// The terms of the tuned evaluation: where each weight sits in the weight
// table, and the packed (middlegame, endgame) pair every weight is.
#pragma once

#include <cstdint>

// A weight or a sum of weights: the endgame value in the high half, the
// middlegame value in the low half, so that one addition adds both.
// Sums stay within 16 bits a half (the largest is a few thousand).
using score_pair = int32_t;

constexpr score_pair S(int mg, int eg)
{
    return static_cast<score_pair>(static_cast<uint32_t>(eg) << 16) + mg;
}
constexpr int mg_of(score_pair s) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(s))); }
// The low half borrowed from the high one when it was negative: adding
// 0x8000 first gives the borrow back.
constexpr int eg_of(score_pair s)
{
    return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uint32_t>(s) + 0x8000u) >> 16));
}

// The game phase: 24 with all the pieces on, 0 with none (pawns and kings
// only); a knight or bishop counts 1, a rook 2, a queen 4.
constexpr int PHASE_FULL = 24;

// Piece tables are indexed by the piece's code less one: king, queen,
// bishop, knight, rook, pawn (board.h's order).
constexpr int PIECE_KINDS = 6;
constexpr int kind_index(int code) { return (code < 0 ? -code : code) - 1; }

// Sizes of the tables that go by a count or a rank.
constexpr int KNIGHT_MOBILITY_COUNT = 9;
constexpr int BISHOP_MOBILITY_COUNT = 14;
constexpr int ROOK_MOBILITY_COUNT = 15;
constexpr int QUEEN_MOBILITY_COUNT = 28;
constexpr int KING_DANGER_COUNT = 32;  // attack units, the last entry for all beyond

// One named group of weights: its first index and its size.
struct term_group {
    const char *name;
    int first;
    int size;
};

// Every group in table order; each starts where the one before ends.
// A change of the layout wants the weights fitted again (scripts/tune.sh).
namespace term {
constexpr int MATERIAL = 0;                                            // [kind]
constexpr int PIECE_SQUARE = MATERIAL + PIECE_KINDS;                   // [kind][square from White's side]
constexpr int KNIGHT_MOBILITY = PIECE_SQUARE + PIECE_KINDS * 64;       // [reachable squares]
constexpr int BISHOP_MOBILITY = KNIGHT_MOBILITY + KNIGHT_MOBILITY_COUNT;
constexpr int ROOK_MOBILITY = BISHOP_MOBILITY + BISHOP_MOBILITY_COUNT;
constexpr int QUEEN_MOBILITY = ROOK_MOBILITY + ROOK_MOBILITY_COUNT;
constexpr int DOUBLED_PAWN = QUEEN_MOBILITY + QUEEN_MOBILITY_COUNT;     // behind an own pawn on its file
constexpr int ISOLATED_PAWN = DOUBLED_PAWN + 1;                        // no own pawn on a neighbouring file
constexpr int BACKWARD_PAWN = ISOLATED_PAWN + 1;                       // neighbours all ahead, stop square held by enemy pawns
constexpr int UNSUPPORTED_PAWN = BACKWARD_PAWN + 1;                    // none of the above, nor defended or beside a neighbour
constexpr int CONNECTED_PAWN = UNSUPPORTED_PAWN + 1;                   // [relative rank] defended by or beside an own pawn
constexpr int PASSED_PAWN = CONNECTED_PAWN + 8;                        // [relative rank]
constexpr int PASSED_BLOCKED = PASSED_PAWN + 8;                        // [relative rank] its stop square occupied
constexpr int PASSED_FREE = PASSED_BLOCKED + 8;                        // [relative rank] its path empty and not attacked
constexpr int PASSED_OWN_KING = PASSED_FREE + 8;                       // [king distance to the stop square]
constexpr int PASSED_ENEMY_KING = PASSED_OWN_KING + 8;                 // [king distance to the stop square]
constexpr int KING_ZONE_ATTACKS = PASSED_ENEMY_KING + 8;               // [kind] attacked squares around the enemy king
constexpr int KING_DANGER = KING_ZONE_ATTACKS + PIECE_KINDS;           // [attack units] on the side's own king
constexpr int SAFE_CHECK = KING_DANGER + KING_DANGER_COUNT;            // [kind] safe checking squares
constexpr int PAWN_SHELTER = SAFE_CHECK + PIECE_KINDS;                 // [relative rank of the own pawn, 0 none]
constexpr int PAWN_STORM = PAWN_SHELTER + 8;                           // [relative rank of the enemy pawn, 0 none]
constexpr int BISHOP_PAIR = PAWN_STORM + 8;
constexpr int ROOK_OPEN_FILE = BISHOP_PAIR + 1;                        // no pawn on the file
constexpr int ROOK_SEMI_OPEN_FILE = ROOK_OPEN_FILE + 1;                // no own pawn on the file
constexpr int QUEEN_OPEN_FILE = ROOK_SEMI_OPEN_FILE + 1;
constexpr int QUEEN_SEMI_OPEN_FILE = QUEEN_OPEN_FILE + 1;
constexpr int OUTPOST = QUEEN_SEMI_OPEN_FILE + 1;                      // [kind] on the 4th-6th rank, defended by a pawn, out of enemy pawns' reach
constexpr int BISHOP_PAWNS = OUTPOST + PIECE_KINDS;                    // own pawns on the bishop's colour, per bishop
constexpr int PAWN_THREAT = BISHOP_PAWNS + 1;                          // [kind] attacked by a pawn
constexpr int MINOR_THREAT = PAWN_THREAT + PIECE_KINDS;                // [kind] attacked by a knight or bishop
constexpr int ROOK_THREAT = MINOR_THREAT + PIECE_KINDS;                // [kind] attacked by a rook
constexpr int HANGING = ROOK_THREAT + PIECE_KINDS;                     // a piece attacked and not defended
constexpr int TEMPO = HANGING + 1;                                     // the side to move
constexpr int COUNT = TEMPO + 1;
}  // namespace term

inline constexpr term_group term_groups[] = {
    {"material", term::MATERIAL, PIECE_KINDS},
    {"piece_square", term::PIECE_SQUARE, PIECE_KINDS * 64},
    {"knight_mobility", term::KNIGHT_MOBILITY, KNIGHT_MOBILITY_COUNT},
    {"bishop_mobility", term::BISHOP_MOBILITY, BISHOP_MOBILITY_COUNT},
    {"rook_mobility", term::ROOK_MOBILITY, ROOK_MOBILITY_COUNT},
    {"queen_mobility", term::QUEEN_MOBILITY, QUEEN_MOBILITY_COUNT},
    {"doubled_pawn", term::DOUBLED_PAWN, 1},
    {"isolated_pawn", term::ISOLATED_PAWN, 1},
    {"backward_pawn", term::BACKWARD_PAWN, 1},
    {"unsupported_pawn", term::UNSUPPORTED_PAWN, 1},
    {"connected_pawn", term::CONNECTED_PAWN, 8},
    {"passed_pawn", term::PASSED_PAWN, 8},
    {"passed_blocked", term::PASSED_BLOCKED, 8},
    {"passed_free", term::PASSED_FREE, 8},
    {"passed_own_king", term::PASSED_OWN_KING, 8},
    {"passed_enemy_king", term::PASSED_ENEMY_KING, 8},
    {"king_zone_attacks", term::KING_ZONE_ATTACKS, PIECE_KINDS},
    {"king_danger", term::KING_DANGER, KING_DANGER_COUNT},
    {"safe_check", term::SAFE_CHECK, PIECE_KINDS},
    {"pawn_shelter", term::PAWN_SHELTER, 8},
    {"pawn_storm", term::PAWN_STORM, 8},
    {"bishop_pair", term::BISHOP_PAIR, 1},
    {"rook_open_file", term::ROOK_OPEN_FILE, 1},
    {"rook_semi_open_file", term::ROOK_SEMI_OPEN_FILE, 1},
    {"queen_open_file", term::QUEEN_OPEN_FILE, 1},
    {"queen_semi_open_file", term::QUEEN_SEMI_OPEN_FILE, 1},
    {"outpost", term::OUTPOST, PIECE_KINDS},
    {"bishop_pawns", term::BISHOP_PAWNS, 1},
    {"pawn_threat", term::PAWN_THREAT, PIECE_KINDS},
    {"minor_threat", term::MINOR_THREAT, PIECE_KINDS},
    {"rook_threat", term::ROOK_THREAT, PIECE_KINDS},
    {"hanging", term::HANGING, 1},
    {"tempo", term::TEMPO, 1},
};
