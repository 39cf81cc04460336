// Move generation: which moves, in which order, with which ordering score.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "search/searchline.h"

namespace {

int square(const char *text) { return (text[0] - 'a') + (8 - (text[1] - '0')) * 8; }

move mv(const char *text) { return {square(text), square(text + 2), 0, 0}; }

// Whether the last generation met the line's move.
bool pv_found;

// The moves with the ordering the search's state gives them.
std::vector<move> all_moves()
{
    pv_found = gen_all_moves(hints_at_ply());
    return std::vector<move>(pos.move_stack + pos.first_move[pos.ply], pos.move_stack + pos.first_move[pos.ply + 1]);
}

std::vector<move> captures()
{
    pv_found = gen_quiesce_moves(hints_at_ply());
    return std::vector<move>(pos.move_stack + pos.first_move[pos.ply], pos.move_stack + pos.first_move[pos.ply + 1]);
}

std::string texts(const std::vector<move> &moves)
{
    std::string s;
    for (const move &m : moves)
        s += (s.empty() ? "" : " ") + move_text(m);
    return s;
}

// Scores of the moves written with text's squares (every promotion piece)
// in generation order.
std::vector<int> scores_of(const std::vector<move> &moves, const char *text)
{
    std::vector<int> out;
    for (const move &m : moves)
        if (move_text(m).compare(0, 4, text) == 0)
            out.push_back(m.score);
    return out;
}

int score_of(const std::vector<move> &moves, const char *text)
{
    const std::vector<int> s = scores_of(moves, text);
    EXPECT_EQ(s.size(), 1u) << text << " in " << texts(moves);
    return s.empty() ? -1 : s[0];
}

bool has(const std::vector<move> &moves, const char *text) { return !scores_of(moves, text).empty(); }

class board_move_gen : public testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        reset_ordering();
        pos.ply = 0;
    }
};

TEST_F(board_move_gen, start_position_order_and_zero_scores)
{
    set_start_position();
    const std::vector<move> moves = all_moves();
    EXPECT_EQ(pos.first_move[0], 0);
    EXPECT_EQ(texts(moves),
              "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
              "b1a3 b1c3 g1f3 g1h3");
    for (const move &m : moves) {
        EXPECT_EQ(m.score, 0) << move_text(m);
        EXPECT_EQ(m.promote, 0) << move_text(m);
    }
    EXPECT_FALSE(pv_found);
}

TEST_F(board_move_gen, black_start_moves_in_square_order)
{
    set_start_position();
    ASSERT_TRUE(play_moves("e2e4"));
    EXPECT_EQ(texts(all_moves()),
              "b8c6 b8a6 g8h6 g8f6 a7a6 a7a5 b7b6 b7b5 c7c6 c7c5 d7d6 d7d5 e7e6 e7e5 f7f6 f7f5 "
              "g7g6 g7g5 h7h6 h7h5");
}

// Each piece kind walks its directions in table order: rooks up, down,
// left, right; bishops up-right, down-right, down-left, up-left; queens the
// rook rays first; knights and kings their target lists.
TEST_F(board_move_gen, piece_directions_in_table_order)
{
    const struct {
        const char *fen;
        const char *moves;
    } cases[] = {
        {"k7/8/8/8/3R4/8/8/7K w - - 0 1",
         "d4d5 d4d6 d4d7 d4d8 d4d3 d4d2 d4d1 d4c4 d4b4 d4a4 d4e4 d4f4 d4g4 d4h4 h1g1 h1h2 h1g2"},
        {"k7/8/8/8/3B4/8/8/7K w - - 0 1",
         "d4e5 d4f6 d4g7 d4h8 d4e3 d4f2 d4g1 d4c3 d4b2 d4a1 d4c5 d4b6 d4a7 h1g1 h1h2 h1g2"},
        {"7k/8/8/8/8/8/1p6/QK6 w - - 0 1", "a1a2 a1a3 a1a4 a1a5 a1a6 a1a7 a1a8 a1b2 b1c1 b1b2 b1a2 b1c2"},
        {"k7/8/8/8/4N3/8/8/7K w - - 0 1", "e4d6 e4f2 e4g5 e4c3 e4c5 e4g3 e4f6 e4d2 h1g1 h1h2 h1g2"},
        {"k7/8/8/8/8/8/8/4K3 w - - 0 1", "e1d1 e1f1 e1e2 e1d2 e1f2"},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(texts(all_moves()), c.moves) << c.fen;
    }
}

TEST_F(board_move_gen, hash_move_and_principal_variation_bonus)
{
    set_start_position();
    sl.hash_move[0] = mv("e2e4");
    std::vector<move> moves = all_moves();
    for (const move &m : moves)
        EXPECT_EQ(m.score, move_text(m) == "e2e4" ? 3000000 : 0) << move_text(m);
    EXPECT_FALSE(pv_found);

    // Only from and to are compared.
    sl.hash_move[0] = {square("e2"), square("e4"), 5, 77};
    EXPECT_EQ(score_of(all_moves(), "e2e4"), 3000000);

    sl.follow_pv = true;
    sl.pv[0][0] = mv("e2e4");
    moves = all_moves();
    EXPECT_EQ(score_of(moves, "e2e4"), 13000000);
    EXPECT_TRUE(pv_found);

    sl.hash_move[0] = {-1, -1, 0, 0};
    pv_found = false;
    EXPECT_EQ(score_of(all_moves(), "e2e4"), 10000000);
    EXPECT_TRUE(pv_found);

    // The bonus needs follow_pv, and the PV move of this very ply.
    pv_found = false;
    sl.follow_pv = false;
    EXPECT_EQ(score_of(all_moves(), "e2e4"), 0);
    EXPECT_FALSE(pv_found);
    sl.follow_pv = true;
    sl.pv[0][0] = mv("e2e5");
    for (const move &m : all_moves())
        EXPECT_EQ(m.score, 0) << move_text(m);
    EXPECT_FALSE(pv_found);
    sl.pv[0][0] = {0, 0, 0, 0};
    sl.pv[0][1] = mv("e2e4");
    all_moves();
    EXPECT_FALSE(pv_found);

    // At ply 1 the entries of ply 1 count, those of ply 0 do not.
    sl.hash_move[0] = mv("e2e4");
    sl.pv[0][0] = mv("e2e3");
    sl.hash_move[1] = mv("d2d4");
    sl.pv[0][1] = mv("g1f3");
    pos.ply = 1;
    pos.first_move[1] = 0;
    moves = all_moves();
    pos.ply = 0;
    EXPECT_EQ(score_of(moves, "d2d4"), 3000000);
    EXPECT_EQ(score_of(moves, "g1f3"), 10000000);
    EXPECT_EQ(score_of(moves, "e2e4"), 0);
    EXPECT_EQ(score_of(moves, "e2e3"), 0);
}

TEST_F(board_move_gen, capture_scores_by_victim_and_attacker)
{
    const struct {
        const char *fen;
        const char *capture;
        int score;
    } cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 2000899},   // pawn takes queen
        {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 2000091},    // queen takes pawn
        {"3rk3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d8", 2000495},     // rook takes rook
        {"4k3/8/8/3n4/8/1B6/8/4K3 w - - 0 1", "b3d5", 2000297},   // bishop takes knight
        {"4k3/8/8/3b4/8/4N3/8/4K3 w - - 0 1", "e3d5", 2000307},   // knight takes bishop
        {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", "e1e2", 2000890},     // king takes queen
        {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1e2", 2000090},     // king takes pawn
        {"4k3/8/8/8/8/3p4/4P3/4K3 b - - 0 1", "d3e2", 2000099},   // black pawn takes pawn
        {"4k3/8/8/3r4/8/8/8/3QK3 b - - 0 1", "d5d1", 2000895},    // black rook takes queen
        {"4k3/8/8/8/8/8/3B4/3qK3 b - - 0 1", "d1d2", 2000301},    // black queen takes bishop
    };
    for (const auto &c : cases) {
        // Past the FEN reader: in the last case the side not to move is in check.
        set_unchecked_position(c.fen);
        EXPECT_EQ(score_of(all_moves(), c.capture), c.score) << c.fen;
    }
}

TEST_F(board_move_gen, rule_order_hash_then_capture_then_killers_then_history)
{
    // e4d5 takes a queen; Nb1 has quiet moves.
    set_fen("4k3/8/8/3q4/4P3/8/8/1N2K3 w - - 0 1");
    sl.killer1[0] = mv("b1c3");
    sl.killer2[0] = mv("b1a3");
    sl.history[square("b1")][square("d2")] = 4321;
    sl.history[square("e4")][square("d5")] = 777;   // never used for a capture
    std::vector<move> moves = all_moves();
    EXPECT_EQ(score_of(moves, "e4d5"), 2000899);
    EXPECT_EQ(score_of(moves, "b1c3"), 1000010);
    EXPECT_EQ(score_of(moves, "b1a3"), 1000006);
    EXPECT_EQ(score_of(moves, "b1d2"), 4321);
    EXPECT_EQ(score_of(moves, "e4e5"), 0);

    // A killer that is also a capture scores as a capture; the hash move
    // beats everything below the principal variation.
    sl.killer1[0] = mv("e4d5");
    sl.killer2[0] = mv("b1c3");
    sl.hash_move[0] = mv("b1a3");
    moves = all_moves();
    EXPECT_EQ(score_of(moves, "e4d5"), 2000899);
    EXPECT_EQ(score_of(moves, "b1c3"), 1000006);
    EXPECT_EQ(score_of(moves, "b1a3"), 3000000);
    EXPECT_EQ(score_of(moves, "b1d2"), 4321);

    // The principal variation adds its bonus to a capture.
    sl.follow_pv = true;
    sl.pv[0][0] = mv("e4d5");
    EXPECT_EQ(score_of(all_moves(), "e4d5"), 12000899);
    EXPECT_TRUE(pv_found);

    // The first killer wins when both hold the same move.
    sl.hash_move[0] = {-1, -1, 0, 0};
    sl.killer1[0] = sl.killer2[0] = mv("b1c3");
    EXPECT_EQ(score_of(all_moves(), "b1c3"), 1000010);

    // Killers and history of another ply play no part.
    sl.follow_pv = false;
    sl.hash_move[0] = {-1, -1, 0, 0};
    sl.killer1[0] = sl.killer2[0] = {0, 0, 0, 0};
    sl.killer1[1] = mv("b1c3");
    sl.killer2[1] = mv("b1a3");
    moves = all_moves();
    EXPECT_EQ(score_of(moves, "b1c3"), 0);
    EXPECT_EQ(score_of(moves, "b1a3"), 0);
}

TEST_F(board_move_gen, en_passant_capture_score)
{
    set_fen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_TRUE(play_moves("d7d5"));
    ASSERT_EQ(pos.ep_square, 19);
    std::vector<move> moves = all_moves();
    EXPECT_EQ(score_of(moves, "e5d6"), 2000099);
    EXPECT_EQ(score_of(moves, "e5e6"), 0);

    set_fen("4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1");
    ASSERT_TRUE(play_moves("e2e4"));
    EXPECT_EQ(score_of(all_moves(), "f4e3"), 2000099);

    // Only a pawn captures en passant: a knight reaching the square is quiet.
    set_fen("4k3/3p4/8/4P3/2N5/8/8/4K3 b - - 0 1");
    ASSERT_TRUE(play_moves("d7d5"));
    EXPECT_EQ(score_of(all_moves(), "c4d6"), 0);
}

TEST_F(board_move_gen, promotion_order_and_scores)
{
    set_fen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<move> moves = all_moves();
    std::vector<move> promos;
    for (const move &m : moves)
        if (m.promote != 0)
            promos.push_back(m);
    ASSERT_EQ(promos.size(), 8u) << texts(moves);
    const int promote[8] = {2, 5, 3, 4, 2, 5, 3, 4};
    const int score[8] = {2000040, 2000030, 2000020, 2000010, 2000050, 2000030, 2000020, 2000010};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(move_text(promos[i]).substr(0, 4), i < 4 ? "a7a8" : "a7b8") << i;
        EXPECT_EQ(promos[i].promote, promote[i]) << i;
        EXPECT_EQ(promos[i].score, score[i]) << i;
    }

    // Black pawns promote with negative codes.
    set_fen("8/8/8/8/8/8/p6k/4K3 b - - 0 1");
    moves = all_moves();
    ASSERT_EQ(texts(moves).substr(0, 23), "a2a1q a2a1r a2a1b a2a1n");
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(moves[i].promote, std::vector<int>({-2, -5, -3, -4})[i]);

    // The hash, killer and history rules do not touch promotions; the
    // principal variation lifts only the knight.
    set_fen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
    sl.hash_move[0] = mv("a7a8");
    sl.killer1[0] = mv("a7a8");
    sl.history[square("a7")][square("a8")] = 99;
    EXPECT_EQ(scores_of(all_moves(), "a7a8"), std::vector<int>({2000040, 2000030, 2000020, 2000010}));
    EXPECT_FALSE(pv_found);
    sl.follow_pv = true;
    sl.pv[0][0] = {square("a7"), square("a8"), 2, 0};
    EXPECT_EQ(scores_of(all_moves(), "a7a8"), std::vector<int>({2000040, 2000030, 2000020, 12000010}));
    EXPECT_TRUE(pv_found);
}

TEST_F(board_move_gen, castling_conditions)
{
    const struct {
        const char *fen;
        const char *castle;
        bool generated;
        const char *why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true, "free king side"},
        {"4k3/8/8/8/2b5/8/8/4K2R w K - 0 1", "e1g1", false, "f1 attacked"},
        {"4k1r1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false, "g1 attacked"},
        {"4k3/4r3/8/8/8/8/8/4K2R w K - 0 1", "e1g1", false, "king in check"},
        {"4k2r/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true, "only the rook attacked"},
        {"4k3/8/8/8/8/8/8/4KN1R w K - 0 1", "e1g1", false, "f1 occupied"},
        {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "e1g1", false, "g1 occupied"},
        {"4k3/8/8/8/8/8/8/4K3 w K - 0 1", "e1g1", false, "rook missing"},
        {"4k3/8/8/8/8/8/8/4K2B w K - 0 1", "e1g1", false, "another piece on h1"},
        {"4k3/8/8/8/8/8/8/4K2r w K - 0 1", "e1g1", false, "black rook on h1"},
        {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", "e1g1", false, "no king-side right"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true, "free queen side"},
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true, "only b1 attacked"},
        {"2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false, "c1 attacked"},
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false, "d1 attacked"},
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false, "b1 occupied"},
        {"4k3/8/8/8/8/8/8/R2QK3 w Q - 0 1", "e1c1", false, "d1 occupied"},
        {"4k3/8/8/8/8/8/8/4K3 w Q - 0 1", "e1c1", false, "rook missing"},
        {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", "e1c1", false, "no queen-side right"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true, "black king side"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true, "black queen side"},
        {"r3k2r/8/8/8/8/8/8/4K3 b KQ - 0 1", "e8g8", false, "White's rights do not serve Black"},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", "e8g8", false, "f8 attacked"},
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8g8", false, "g8 attacked"},
        {"r3k2r/7P/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", false, "g8 attacked by a pawn"},
        {"r3k2r/8/8/8/8/8/8/4K2R b kq - 0 1", "e8g8", true, "only the rook on h8 attacked"},
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", true, "only b8 attacked"},
        {"r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", "e8c8", false, "c8 attacked"},
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "e8c8", false, "d8 attacked"},
        {"rn2k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", false, "b8 occupied"},
        {"r1b1k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", false, "c8 occupied"},
        {"r3kb1r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", false, "f8 occupied"},
        {"r3k1nr/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", false, "g8 occupied"},
        {"r3k2r/8/8/8/8/8/8/4K3 b k - 0 1", "e8c8", false, "no black queen-side right"},
        {"r3k2r/8/8/8/8/8/8/4K3 b q - 0 1", "e8g8", false, "no black king-side right"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true, "both ways"},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(has(all_moves(), c.castle), c.generated) << c.why << ": " << c.fen;
    }

    // Rights for a king off its square, or a second king (the FEN reader
    // lets neither through; they are written onto the board here): only the
    // king on e1 (e8) castles, and no move leaves the board.
    const struct {
        const char *fen;
        const char *castles;
    } set_ups[] = {
        {"4k3/8/8/8/8/8/8/3K3R w K - 0 1", ""},
        {"4k3/8/8/8/8/8/8/R4K2 w Q - 0 1", ""},
        {"4k3/8/8/8/8/8/8/K3K2R w K - 0 1", "e1g1"},
        {"4k2r/8/8/8/8/8/8/K5k1 b k - 0 1", "e8g8"},
        {"4k2r/8/8/8/8/8/8/K6k b k - 0 1", "e8g8"},
    };
    for (const auto &c : set_ups) {
        set_unchecked_position(c.fen);
        std::string castles;
        for (const move &m : all_moves()) {
            EXPECT_TRUE(m.to >= 0 && m.to < 64) << c.fen;
            if (std::abs(pos.board[m.from]) == KING && pos.board[m.to] == ROOK * pos.board[m.from])
                castles += move_text(m);
        }
        EXPECT_EQ(castles, c.castles) << c.fen;
    }

    // King side before queen side, after the ordinary king moves, scored like quiet moves.
    set_fen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    const std::string text = texts(all_moves());
    EXPECT_NE(text.find("e1d1 e1f1 e1e2 e1d2 e1f2 e1g1 e1c1 h1h2"), std::string::npos) << text;
    // Killers and history know castling by its text's squares, the king's
    // two files, not by the rook's square the move goes to (which a rook's
    // own move from e1 would share); the table's move is the move itself.
    sl.history[60][62] = 55;
    sl.history[60][63] = 77;
    sl.killer1[0] = mv("e1c1");
    sl.killer2[0] = mv("e1a1");
    std::vector<move> moves = all_moves();
    EXPECT_EQ(score_of(moves, "e1g1"), 55);
    EXPECT_EQ(score_of(moves, "e1c1"), 1000010);
    sl.hash_move[0] = mv("e1g1");
    EXPECT_EQ(score_of(all_moves(), "e1g1"), 55);
    sl.hash_move[0] = mv("e1h1");
    EXPECT_EQ(score_of(all_moves(), "e1g1"), 3000000);

    // In Chess960 castling is written, and known, as the king taking its rook.
    reset_ordering();
    pos.chess960 = true;
    set_fen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
    sl.history[60][62] = 55;
    sl.history[60][63] = 77;
    sl.killer1[0] = mv("e1a1");
    moves = all_moves();
    EXPECT_EQ(score_of(moves, "e1h1"), 77);
    EXPECT_EQ(score_of(moves, "e1a1"), 1000010);
}

TEST_F(board_move_gen, blocked_pawns)
{
    const struct {
        const char *fen;
        const char *pawn_moves;
    } cases[] = {
        {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", ""},
        {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", "e2e3"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3 e2e4"},
        {"4k3/8/8/8/8/4N3/4P3/4K3 w - - 0 1", ""},
        {"4k3/8/8/8/8/3nbn2/4P3/4K3 w - - 0 1", "e2d3 e2f3"},
        {"4k3/8/8/8/8/P7/8/4K3 w - - 0 1", "a3a4"},
        {"4k3/4p3/4N3/8/8/8/8/4K3 b - - 0 1", ""},
        {"4k3/4p3/8/4N3/8/8/8/4K3 b - - 0 1", "e7e6"},
        {"4k3/4p3/3NbN2/8/8/8/8/4K3 b - - 0 1", "e7d6 e7f6"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", ""},
        {"k3n3/4P3/8/8/8/8/8/4K3 w - - 0 1", ""},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        std::string pawns;
        for (const move &m : all_moves()) {
            const int piece = pos.board[m.from] < 0 ? -pos.board[m.from] : pos.board[m.from];
            if (piece == PAWN)
                pawns += (pawns.empty() ? "" : " ") + move_text(m);
        }
        EXPECT_EQ(pawns, c.pawn_moves) << c.fen;
    }
}

TEST_F(board_move_gen, generation_at_a_ply_appends_after_the_parent_range)
{
    set_start_position();
    gen_all_moves();
    ASSERT_EQ(pos.first_move[1], 20);
    pos.ply = 1;
    gen_all_moves();
    EXPECT_EQ(pos.first_move[2], 40);
    EXPECT_EQ(texts(std::vector<move>(pos.move_stack, pos.move_stack + 20)), texts(std::vector<move>(pos.move_stack + 20, pos.move_stack + 40)));
    pos.ply = 0;
    gen_quiesce_moves();
    EXPECT_EQ(pos.first_move[1], 0);
}

// Near the end of the move stack the generators stop storing rather than
// write past it (the sanitizer builds would catch an overrun).
TEST_F(board_move_gen, move_stack_never_overflows)
{
    set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (int room : {0, 1, 3, 10, 47}) {
        pos.ply = 1;
        pos.first_move[1] = MOVE_STACK_SIZE - room;
        gen_all_moves();
        EXPECT_EQ(pos.first_move[2], MOVE_STACK_SIZE) << room;
        pos.first_move[1] = MOVE_STACK_SIZE - room;
        gen_quiesce_moves();
        EXPECT_LE(pos.first_move[2], MOVE_STACK_SIZE) << room;
    }
    pos.ply = 0;
    pos.first_move[1] = 0;
}

TEST_F(board_move_gen, capture_generator)
{
    set_start_position();
    EXPECT_EQ(texts(captures()), "");

    // Push to e8, then the captures left and right, four pieces each.
    set_fen("3r1r1k/4P3/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<move> moves = captures();
    ASSERT_EQ(texts(moves), "e7e8q e7e8r e7e8b e7e8n e7d8q e7d8r e7d8b e7d8n e7f8q e7f8r e7f8b e7f8n");
    const int score[12] = {2000040, 2000030, 2000020, 2000010, 2000050, 2000030,
                           2000020, 2000010, 2000050, 2000030, 2000020, 2000010};
    const int promote[4] = {2, 5, 3, 4};
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(moves[i].score, score[i]) << i;
        EXPECT_EQ(moves[i].promote, promote[i % 4]) << i;
    }

    const struct {
        const char *fen;
        const char *moves;
    } cases[] = {
        {"4n2k/4P3/8/8/8/8/8/4K3 w - - 0 1", ""},
        {"7k/8/8/8/8/8/4P3/4K3 w - - 0 1", ""},
        {"n6k/8/8/8/8/8/8/R6K w - - 0 1", "a1a8"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", ""},
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5"},
        {"4k3/8/8/8/8/5n2/8/3QK1N1 w - - 0 1", "d1f3 g1f3"},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", "e1d2"},
        {"4k3/8/8/8/8/2p5/8/2R1K3 w - - 0 1", "c1c3"},
        {"4k3/8/8/8/8/8/p7/1N2K3 b - - 0 1", "a2a1q a2a1r a2a1b a2a1n a2b1q a2b1r a2b1b a2b1n"},
        {"4k3/8/8/8/8/8/8/b3K3 w - - 0 1", ""},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(texts(captures()), c.moves) << c.fen;
    }
    set_fen("n6k/8/8/8/8/8/8/R6K w - - 0 1");
    EXPECT_EQ(score_of(captures(), "a1a8"), 2000295);

    // En passant, and the hash and principal-variation rules apply as in the full generator.
    set_fen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    ASSERT_TRUE(play_moves("d7d5"));
    EXPECT_EQ(texts(captures()), "e5d6");
    EXPECT_EQ(score_of(captures(), "e5d6"), 2000099);
    sl.hash_move[0] = mv("e5d6");
    EXPECT_EQ(score_of(captures(), "e5d6"), 3000000);
    sl.follow_pv = true;
    sl.pv[0][0] = mv("e5d6");
    EXPECT_EQ(score_of(captures(), "e5d6"), 13000000);
    EXPECT_TRUE(pv_found);
}

// The capture generator is the full generator without its quiet moves: the
// same moves in the same order with the same scores.
TEST_F(board_move_gen, capture_generator_is_the_noisy_subset_of_the_full_one)
{
    const char *const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 b kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "r3k2r/8/8/8/3pPp2/8/8/R3K1RR b KQkq e3 0 1",
    };
    for (const char *fen : fens) {
        // Past the FEN reader: with Black to move in the third, White's
        // king stands in check and can be taken.
        set_unchecked_position(fen);
        std::vector<move> noisy;
        const int ep = pos.ep_square;
        for (const move &m : all_moves()) {
            const int piece = pos.board[m.from] < 0 ? -pos.board[m.from] : pos.board[m.from];
            // Not castling, the king's move onto its own rook.
            if (pos.board[m.to] * pos.board[m.from] < 0 || m.promote != 0 || (piece == PAWN && m.to == ep))
                noisy.push_back(m);
        }
        const std::vector<move> q = captures();
        ASSERT_EQ(texts(q), texts(noisy)) << fen;
        for (size_t i = 0; i < q.size(); i++)
            EXPECT_EQ(q[i].score, noisy[i].score) << fen << " " << move_text(q[i]);
    }
}

}  // namespace
