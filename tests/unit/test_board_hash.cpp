// The Zobrist key: the constants, and the key of positions reached by
// different roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/board.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/material.h"
#include "engine_fixture.h"
#include "playout.h"

namespace {

// The start position as text. The tests below load it to compare it with set_start_position, so a
// difference between the two ways in would show up in the key.
const char *const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(board_zobrist, all_keys_are_distinct_and_non_zero)
{
    std::vector<uint64_t> keys;
    // Twelve sets of 64 squares make 768 keys; 64 en-passant keys and five single keys bring the
    // total to the 837 asserted below.
    for (int set = 0; set < 12; set++)
        for (int sq = 0; sq < 64; sq++)
            keys.push_back(piece_keys[set][sq]);
    for (int sq = 0; sq < 64; sq++)
        keys.push_back(ep_keys[sq]);
    keys.push_back(side_key);
    keys.push_back(white_kingside_key);
    keys.push_back(white_queenside_key);
    keys.push_back(black_kingside_key);
    keys.push_back(black_queenside_key);
    ASSERT_EQ(keys.size(), 837u);
    // A zero key would leave the XOR unchanged, so positions with and without that feature would
    // share one key.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0u), 0);
    // adjacent_find sees only neighbours, so equal keys must first be brought side by side by
    // sorting.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(board_zobrist, key_sets_of_the_piece_codes)
{
    // The codes stand in index order: 1 to 6 map to sets 0 to 5 and -1 to -6 map to sets 6 to 11.
    // Later tests write set numbers directly, such as 5 for code 6 and 9 for code -4.
    const int codes[12] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(key_index(codes[i]), i) << "code " << codes[i];
}

TEST(board_zobrist, key_is_the_xor_of_its_parts)
{
    // With no pieces, no rights, no en-passant square and White to move, nothing is XORed in.
    // White to move therefore has no key of its own, and each check below can expect a single bare
    // key.
    set_unchecked_position("8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(full_key(), 0u);
    EXPECT_EQ(pos.position_key, 0u);

    // One piece at a time on the empty board: exactly that piece's key.
    for (int code : {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6}) {
        // The four corners and one square in the middle. Each piece is taken off again before the
        // next is added, so two keys are not mixed.
        for (int sq : {0, 7, 36, 56, 63}) {
            add_piece<true>(sq, code);
            EXPECT_EQ(full_key(), piece_keys[key_index(code)][sq]) << "code " << code << " sq " << sq;
            remove_piece<true>(sq);
        }
    }
    // From here the fields are written directly, which bypasses the incremental key. That is why
    // full_key is checked and not pos.position_key.
    pos.side_to_move = BLACK;
    EXPECT_EQ(full_key(), side_key);
    pos.side_to_move = WHITE;
    // The order follows the bits of castling_rights: 1 and 2 are White's kingside and queenside, 4
    // and 8 are Black's.
    const uint64_t rights[4] = {white_kingside_key, white_queenside_key, black_kingside_key, black_queenside_key};
    for (int bit = 0; bit < 4; bit++) {
        pos.castling_rights = 1 << bit;
        EXPECT_EQ(full_key(), rights[bit]) << "bit " << (1 << bit);
    }
    pos.castling_rights = 15;
    EXPECT_EQ(full_key(), white_kingside_key ^ white_queenside_key ^ black_kingside_key ^ black_queenside_key);
    pos.castling_rights = 0;
    // Squares count from a8 = 0 to h1 = 63, so 16 to 23 is the sixth rank and 40 to 47 the third.
    // No pawn stands nearby: the key takes in ep_square as it is set.
    for (int sq : {16, 19, 23, 40, 44, 47}) {
        pos.ep_square = sq;
        EXPECT_EQ(full_key(), ep_keys[sq]) << "ep " << sq;
    }
    pos.ep_square = -1;
    EXPECT_EQ(full_key(), 0u);
    // Puts a normal position back, since pos is shared and would otherwise keep the board without
    // kings.
    set_start_position();
}

TEST(board_zobrist, side_to_move_flips_by_the_side_key)
{
    set_fen(START_FEN);
    const uint64_t white = pos.position_key;
    set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(white ^ pos.position_key, side_key);
    set_start_position();
    EXPECT_EQ(pos.position_key, white);
}

TEST(board_zobrist, double_step_key)
{
    set_start_position();
    const uint64_t start = pos.position_key;
    ASSERT_TRUE(play_moves("e2e4"));
    // Set 5 is the white pawn. It leaves e2 (52) and lands on e4 (36), the turn passes to Black,
    // and e3 (44) becomes the en-passant square.
    EXPECT_EQ(pos.position_key, start ^ piece_keys[5][52] ^ piece_keys[5][36] ^ side_key ^ ep_keys[44]);
    // The same position set up from its FEN.
    set_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(pos.position_key, start ^ piece_keys[5][52] ^ piece_keys[5][36] ^ side_key ^ ep_keys[44]);
    // The reply clears the en-passant square again.
    set_start_position();
    ASSERT_TRUE(play_moves("e2e4 g8f6"));
    // Two half-moves cancel the side key, and the key of e3 is gone. What remains is the pawn's
    // step and the black knight (set 9) going from g8 (6) to f6 (21).
    EXPECT_EQ(pos.position_key, start ^ piece_keys[5][52] ^ piece_keys[5][36] ^ piece_keys[9][6] ^
                          piece_keys[9][21]);
}

TEST(board_zobrist, each_castling_letter_contributes_its_own_key)
{
    set_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const uint64_t all = pos.position_key;
    // Each row gives the rights that are kept and the XOR of the keys of those left out.
    // Everything else in the two positions is equal and cancels.
    const struct {
        const char *rights;
        uint64_t missing;
    } cases[] = {
        {"Qkq", white_kingside_key}, {"Kkq", white_queenside_key}, {"KQq", black_kingside_key},
        {"KQk", black_queenside_key},  {"kq", white_kingside_key ^ white_queenside_key},
        {"-", white_kingside_key ^ white_queenside_key ^ black_kingside_key ^ black_queenside_key},
    };
    for (const auto &c : cases) {
        set_fen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.rights + " - 0 1");
        EXPECT_EQ(all ^ pos.position_key, c.missing) << c.rights;
    }
}

TEST(board_zobrist, losing_rights_by_a_move_changes_the_key_by_those_rights_alone)
{
    // The rights column holds the keys that must drop out with the move. In the last row White has
    // no kingside right to begin with, so moving the h1 rook drops nothing and the column is 0.
    const struct {
        const char *fen;
        const char *move_text;
        int code, from, to;
        uint64_t rights;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", 5, 56, 57, white_queenside_key},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1g1", 5, 63, 62, white_kingside_key},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8b8", -5, 0, 1, black_queenside_key},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8g8", -5, 7, 6, black_kingside_key},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 1, 60, 61, white_kingside_key ^ white_queenside_key},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", -1, 4, 3, black_kingside_key ^ black_queenside_key},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "h1g1", 5, 63, 62, 0},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        const uint64_t before = pos.position_key;
        ASSERT_TRUE(play_moves(c.move_text)) << c.fen << " " << c.move_text;
        // Moving a piece XORs its key out at the old square and in at the new one. None of the
        // rows captures, so no third piece key is needed.
        const uint64_t placement = piece_keys[key_index(c.code)][c.from] ^ piece_keys[key_index(c.code)][c.to];
        EXPECT_EQ(before ^ pos.position_key, placement ^ side_key ^ c.rights) << c.fen << " " << c.move_text;
    }
}

TEST(board_zobrist, transpositions_meet_on_one_key)
{
    set_start_position();
    ASSERT_TRUE(play_moves("g1f3 g8f6 b1c3 b8c6"));
    const uint64_t first = pos.position_key;
    const int first_fifty = pos.fifty;
    set_start_position();
    ASSERT_TRUE(play_moves("b1c3 b8c6 g1f3 g8f6"));
    EXPECT_EQ(pos.position_key, first);
    EXPECT_EQ(pos.fifty, first_fifty);

    // Knights out and back: the start key again, though fifty and hply differ.
    set_start_position();
    const uint64_t start = pos.position_key;
    ASSERT_TRUE(play_moves("g1f3 g8f6 f3g1 f6g8"));
    EXPECT_EQ(pos.position_key, start);
    EXPECT_EQ(pos.fifty, 4);

    // Pawns on e4 and e6 reached in one step or in two: the same placement,
    // keys apart only by the side to move (no en-passant key is left over).
    set_start_position();
    ASSERT_TRUE(play_moves("e2e4 e7e6"));
    const uint64_t by_double = pos.position_key;
    set_start_position();
    // The slow road takes seven half-moves against two, so Black is to move instead of White. The
    // knights go out and home to pass the turns without changing the placement.
    ASSERT_TRUE(play_moves("e2e3 e7e6 e3e4 g8f6 g1f3 f6g8 f3g1"));
    EXPECT_EQ(pos.position_key, by_double ^ side_key);
}

TEST(board_zobrist, castled_and_walked_kings_share_the_key)
{
    // Castling, against king and rook walking to g1 and f1 (the rights are
    // gone either way). The castled flags are not in the key.
    set_fen("rn2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(play_moves("e1g1"));
    const uint64_t castled = pos.position_key;
    EXPECT_TRUE(pos.white_has_castled);
    // 12 is 4 + 8: both of Black's rights remain and both of White's are gone.
    EXPECT_EQ(pos.castling_rights, 12);

    set_fen("rn2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // White needs five moves to reach the castled placement. Black fills the gaps with the b8
    // knight, because a king or rook move would cost the rights that the castled position still
    // has. The ninth half-move leaves Black to move, as after castling.
    ASSERT_TRUE(play_moves("e1f1 b8c6 f1g1 c6b8 h1h2 b8c6 h2f2 c6b8 f2f1"));
    EXPECT_FALSE(pos.white_has_castled);
    EXPECT_EQ(pos.castling_rights, 12);
    EXPECT_EQ(pos.board[62], KING);
    EXPECT_EQ(pos.board[61], ROOK);
    EXPECT_EQ(pos.position_key, castled);

    // The same placement from a FEN, with another half-move clock.
    set_fen("rn2k2r/8/8/8/8/8/8/R4RK1 b kq - 37 60");
    EXPECT_EQ(pos.position_key, castled);
}

TEST(board_zobrist, undo_restores_the_key_without_recomputing)
{
    set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const uint64_t before = pos.position_key;
    ASSERT_TRUE(play_moves("a2a4"));
    // The double step to a4 also sets a3 as the en-passant square, which the pawn on b4 then uses.
    EXPECT_NE(pos.position_key, before);
    EXPECT_EQ(pos.position_key, full_key());
    ASSERT_TRUE(play_moves("b4a3"));  // en passant
    EXPECT_EQ(pos.position_key, full_key());
    unmake_move();
    unmake_move();
    pos.ply = 0;
    EXPECT_EQ(pos.position_key, before);
}

// The search asks the memory for a table entry with the key a move usually
// gives, before making it: every move that neither castles, promotes, steps
// two squares, takes en passant nor changes the castling rights must give
// exactly that key, or the early request goes to the wrong entry.
TEST(board_zobrist, usual_key_after_is_the_key_of_usual_moves)
{
    const char *const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (const char *fen : fens) {
        set_fen(fen);
        int usual = 0;
        for (const move &m : legal_moves()) {
            const int piece = std::abs(pos.board[m.from]);
            const bool two_squares = std::abs(m.to - m.from) == 16 || std::abs(m.to - m.from) == 2;
            const bool unusual = m.promote != 0 || ((piece == PAWN || piece == KING) && two_squares) ||
                                 (piece == PAWN && m.to == pos.ep_square);
            // Must be asked before make_move, while pos still holds the position the move starts
            // from.
            const uint64_t expected = usual_key_after(m);
            const int rights = pos.castling_rights;
            ASSERT_TRUE(make_move(m));
            // Lost rights can be seen only once the move is made. Castling drops out here as well,
            // since it clears the rights of its side.
            if (!unusual && pos.castling_rights == rights) {
                EXPECT_EQ(pos.position_key, expected) << fen << " " << m.from << "-" << m.to;
                usual++;
            }
            unmake_move();
        }
        // Without this floor the test would pass even if every move were filtered out as unusual.
        EXPECT_GT(usual, 3) << fen;
    }
    pos.ply = 0;
}

}  // namespace
