// The Zobrist key: the constants, and the key of positions reached by
// different roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "board/board.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "engine_fixture.h"
#include "eval/material.h"

namespace {

const char *const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(BoardZobrist, AllKeysAreDistinctAndNonZero)
{
    std::vector<uint64_t> keys;
    for (int set = 0; set < 12; set++)
        for (int sq = 0; sq < 64; sq++)
            keys.push_back(hash_piece[set][sq]);
    for (int sq = 0; sq < 64; sq++)
        keys.push_back(hash_ep[sq]);
    keys.push_back(hash_side);
    keys.push_back(Castlehash63);
    keys.push_back(Castlehash56);
    keys.push_back(Castlehash7);
    keys.push_back(Castlehash0);
    ASSERT_EQ(keys.size(), 837u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0u), 0);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
}

TEST(BoardZobrist, KeySetsOfThePieceCodes)
{
    const int codes[12] = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(hash_set(codes[i]), i) << "code " << codes[i];
}

TEST(BoardZobrist, KeyIsTheXorOfItsParts)
{
    set_fen("8/8/8/8/8/8/8/8 w - - 0 1");
    EXPECT_EQ(set_hash(), 0u);
    EXPECT_EQ(g_hash, 0u);

    // One piece at a time on the empty board: exactly that piece's key.
    for (int code : {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6}) {
        for (int sq : {0, 7, 36, 56, 63}) {
            put_piece(sq, code);
            EXPECT_EQ(set_hash(), hash_piece[hash_set(code)][sq]) << "code " << code << " sq " << sq;
            put_piece(sq, 0);
        }
    }
    g_side = BLACK;
    EXPECT_EQ(set_hash(), hash_side);
    g_side = WHITE;
    const uint64_t rights[4] = {Castlehash63, Castlehash56, Castlehash7, Castlehash0};
    for (int bit = 0; bit < 4; bit++) {
        castling_rights = 1 << bit;
        EXPECT_EQ(set_hash(), rights[bit]) << "bit " << (1 << bit);
    }
    castling_rights = 15;
    EXPECT_EQ(set_hash(), Castlehash63 ^ Castlehash56 ^ Castlehash7 ^ Castlehash0);
    castling_rights = 0;
    for (int sq : {16, 19, 23, 40, 44, 47}) {
        g_enpassant = sq;
        EXPECT_EQ(set_hash(), hash_ep[sq]) << "ep " << sq;
    }
    g_enpassant = -1;
    EXPECT_EQ(set_hash(), 0u);
    init_echiquier();
}

TEST(BoardZobrist, SideToMoveFlipsByTheSideKey)
{
    set_fen(START_FEN);
    const uint64_t white = g_hash;
    set_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    EXPECT_EQ(white ^ g_hash, hash_side);
    init_echiquier();
    EXPECT_EQ(g_hash, white);
}

TEST(BoardZobrist, DoubleStepKey)
{
    init_echiquier();
    const uint64_t start = g_hash;
    ASSERT_TRUE(play_moves("e2e4"));
    EXPECT_EQ(g_hash, start ^ hash_piece[5][52] ^ hash_piece[5][36] ^ hash_side ^ hash_ep[44]);
    // The same position set up from its FEN.
    set_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    EXPECT_EQ(g_hash, start ^ hash_piece[5][52] ^ hash_piece[5][36] ^ hash_side ^ hash_ep[44]);
    // The reply clears the en-passant square again.
    init_echiquier();
    ASSERT_TRUE(play_moves("e2e4 g8f6"));
    EXPECT_EQ(g_hash, start ^ hash_piece[5][52] ^ hash_piece[5][36] ^ hash_piece[9][6] ^
                          hash_piece[9][21]);
}

TEST(BoardZobrist, EachCastlingLetterContributesItsOwnKey)
{
    set_fen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const uint64_t all = g_hash;
    const struct {
        const char *rights;
        uint64_t missing;
    } cases[] = {
        {"Qkq", Castlehash63}, {"Kkq", Castlehash56}, {"KQq", Castlehash7},
        {"KQk", Castlehash0},  {"kq", Castlehash63 ^ Castlehash56},
        {"-", Castlehash63 ^ Castlehash56 ^ Castlehash7 ^ Castlehash0},
    };
    for (const auto &c : cases) {
        set_fen(std::string("r3k2r/8/8/8/8/8/8/R3K2R w ") + c.rights + " - 0 1");
        EXPECT_EQ(all ^ g_hash, c.missing) << c.rights;
    }
}

TEST(BoardZobrist, LosingRightsByAMoveChangesTheKeyByThoseRightsAlone)
{
    const struct {
        const char *fen;
        const char *move_text;
        int code, from, to;
        uint64_t rights;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", 5, 56, 57, Castlehash56},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1g1", 5, 63, 62, Castlehash63},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8b8", -5, 0, 1, Castlehash0},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8g8", -5, 7, 6, Castlehash7},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 1, 60, 61, Castlehash63 ^ Castlehash56},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", -1, 4, 3, Castlehash7 ^ Castlehash0},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "h1g1", 5, 63, 62, 0},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        const uint64_t before = g_hash;
        ASSERT_TRUE(play_moves(c.move_text)) << c.fen << " " << c.move_text;
        const uint64_t placement = hash_piece[hash_set(c.code)][c.from] ^ hash_piece[hash_set(c.code)][c.to];
        EXPECT_EQ(before ^ g_hash, placement ^ hash_side ^ c.rights) << c.fen << " " << c.move_text;
    }
}

TEST(BoardZobrist, TranspositionsMeetOnOneKey)
{
    init_echiquier();
    ASSERT_TRUE(play_moves("g1f3 g8f6 b1c3 b8c6"));
    const uint64_t first = g_hash;
    const int first_fifty = fifty;
    init_echiquier();
    ASSERT_TRUE(play_moves("b1c3 b8c6 g1f3 g8f6"));
    EXPECT_EQ(g_hash, first);
    EXPECT_EQ(fifty, first_fifty);

    // Knights out and back: the start key again, though fifty and hply differ.
    init_echiquier();
    const uint64_t start = g_hash;
    ASSERT_TRUE(play_moves("g1f3 g8f6 f3g1 f6g8"));
    EXPECT_EQ(g_hash, start);
    EXPECT_EQ(fifty, 4);

    // Pawns on e4 and e6 reached in one step or in two: the same placement,
    // keys apart only by the side to move (no en-passant key is left over).
    init_echiquier();
    ASSERT_TRUE(play_moves("e2e4 e7e6"));
    const uint64_t by_double = g_hash;
    init_echiquier();
    ASSERT_TRUE(play_moves("e2e3 e7e6 e3e4 g8f6 g1f3 f6g8 f3g1"));
    EXPECT_EQ(g_hash, by_double ^ hash_side);
}

TEST(BoardZobrist, CastledAndWalkedKingsShareTheKey)
{
    // Castling, against king and rook walking to g1 and f1 (the rights are
    // gone either way). The castled flags are not in the key.
    set_fen("rn2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(play_moves("e1g1"));
    const uint64_t castled = g_hash;
    EXPECT_TRUE(g_blanc_a_roque);
    EXPECT_EQ(castling_rights, 12);

    set_fen("rn2k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(play_moves("e1f1 b8c6 f1g1 c6b8 h1h2 b8c6 h2f2 c6b8 f2f1"));
    EXPECT_FALSE(g_blanc_a_roque);
    EXPECT_EQ(castling_rights, 12);
    EXPECT_EQ(g_pions[62], KING);
    EXPECT_EQ(g_pions[61], ROOK);
    EXPECT_EQ(g_hash, castled);

    // The same placement from a FEN, with another half-move clock.
    set_fen("rn2k2r/8/8/8/8/8/8/R4RK1 b kq - 37 60");
    EXPECT_EQ(g_hash, castled);
}

TEST(BoardZobrist, UndoRestoresTheKeyWithoutRecomputing)
{
    set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const uint64_t before = g_hash;
    ASSERT_TRUE(play_moves("a2a4"));
    EXPECT_NE(g_hash, before);
    EXPECT_EQ(g_hash, set_hash());
    ASSERT_TRUE(play_moves("b4a3"));  // en passant
    EXPECT_EQ(g_hash, set_hash());
    undomove();
    undomove();
    ply = 0;
    EXPECT_EQ(g_hash, before);
}

}  // namespace
