// Attack detection and the constant board geometry behind it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/geometry.h"
#include "board/material.h"
#include "engine_fixture.h"

namespace {

// Square 0 is a8 and 63 is h1, rows running down from rank 8: "e4" gives 4 + (8 - 4) * 8 = 36. The
// text is not checked, so it must be a valid name.
int square(const char *text) { return (text[0] - 'a') + (8 - (text[1] - '0')) * 8; }

// An empty board, written past the FEN reader, which wants the kings.
void clear_board()
{
    set_unchecked_position("8/8/8/8/8/8/8/8 w - - 0 1");
}

// Through the board writes, as the engine writes the board, so that the
// square sets the attack tests read stay in step; a piece already on the
// square is taken off first.
void put(const char *sq, int code)
{
    const int s = square(sq);
    if (pos.board[s] != 0)
        remove_piece<true>(s);
    add_piece<true>(s, code);
}

// The squares a side attacks, as a board-ordered list of names.
std::string attacked_by(int side)
{
    std::string out;
    // Runs from a8 to h1, so the names come out rank 8 first, each rank from a to h; expected
    // strings have to be written in that order.
    for (int sq = 0; sq < 64; sq++) {
        const bool hit = side == WHITE ? is_attacked_by_white(sq) : is_attacked_by_black(sq);
        if (hit) {
            out += out.empty() ? "" : " ";
            out += static_cast<char>('a' + (sq & 7));
            out += static_cast<char>('0' + 8 - (sq >> 3));
        }
    }
    return out;
}

// Gives each test an empty board and puts the start position back afterwards, so that no later
// test meets a board without kings.
class board_attacks : public testing::Test {
protected:
    void SetUp() override { clear_board(); }
    void TearDown() override { set_start_position(); }
};

// Single attackers on an empty board: the exact set of squares each covers.
TEST_F(board_attacks, single_attacker_coverage)
{
    // A positive code is a white piece, a negative one black. Pawns on the a- and h-files have a
    // single target, since their other diagonal leaves the board.
    const struct {
        const char *sq;
        int code;
        const char *covered;
    } cases[] = {
        {"a2", PAWN, "b3"},
        {"h2", PAWN, "g3"},
        {"e4", PAWN, "d5 f5"},
        {"d5", -PAWN, "c4 e4"},
        {"a7", -PAWN, "b6"},
        {"h7", -PAWN, "g6"},
        {"a8", KNIGHT, "c7 b6"},
        {"h1", -KNIGHT, "g3 f2"},
        {"e1", KING, "d2 e2 f2 d1 f1"},
        {"h8", -KING, "g8 g7 h7"},
        {"a1", ROOK, "a8 a7 a6 a5 a4 a3 a2 b1 c1 d1 e1 f1 g1 h1"},
        {"h8", -BISHOP, "g7 f6 e5 d4 c3 b2 a1"},
        {"b7", QUEEN,
         "a8 b8 c8 a7 c7 d7 e7 f7 g7 h7 a6 b6 c6 b5 d5 b4 e4 b3 f3 b2 g2 b1 h1"},
    };
    for (const auto &c : cases) {
        clear_board();
        put(c.sq, c.code);
        EXPECT_EQ(attacked_by(c.code > 0 ? WHITE : BLACK), c.covered) << c.sq << " " << c.code;
        EXPECT_EQ(attacked_by(c.code > 0 ? BLACK : WHITE), "") << c.sq << " " << c.code;
    }
}

TEST_F(board_attacks, pawns_attack_forward_diagonals_only)
{
    // a2 is square 48: its right diagonal is 48 - 7 = 41, b3, while 48 - 9 = 39 would be h4 if the
    // edge were ignored.
    put("a2", PAWN);
    EXPECT_TRUE(is_attacked_by_white(square("b3")));
    EXPECT_FALSE(is_attacked_by_white(square("b2")));
    EXPECT_FALSE(is_attacked_by_white(square("a3")));
    EXPECT_FALSE(is_attacked_by_white(square("b1")));
    // No wrap from the a-file to the h-file a row away.
    EXPECT_FALSE(is_attacked_by_white(square("h4")));
    EXPECT_FALSE(is_attacked_by_white(square("h3")));

    clear_board();
    put("h2", PAWN);
    EXPECT_TRUE(is_attacked_by_white(square("g3")));
    EXPECT_FALSE(is_attacked_by_white(square("a3")));
    EXPECT_FALSE(is_attacked_by_white(square("a4")));

    clear_board();
    put("d5", -PAWN);
    EXPECT_TRUE(is_attacked_by_black(square("c4")));
    EXPECT_TRUE(is_attacked_by_black(square("e4")));
    EXPECT_FALSE(is_attacked_by_black(square("d4")));
    EXPECT_FALSE(is_attacked_by_black(square("c6")));

    clear_board();
    put("a7", -PAWN);
    // h6 is square 23, and 23 - 7 = 16 would be a6 if the edge were ignored; 23 - 9 = 14 is the
    // real target g7.
    put("h6", PAWN);
    // Neither reaches round the edge to the other side of the board.
    EXPECT_FALSE(is_attacked_by_black(square("h5")));
    EXPECT_FALSE(is_attacked_by_black(square("h6")));
    EXPECT_FALSE(is_attacked_by_white(square("a6")));
    EXPECT_FALSE(is_attacked_by_white(square("a7")));
    EXPECT_FALSE(is_attacked_by_white(square("a8")));
    EXPECT_TRUE(is_attacked_by_white(square("g7")));
    EXPECT_TRUE(is_attacked_by_black(square("b6")));
}

TEST_F(board_attacks, rays_stop_at_the_first_piece_of_either_colour)
{
    put("a1", ROOK);
    EXPECT_TRUE(is_attacked_by_white(square("a8")));
    for (int blocker : {PAWN, -PAWN, KNIGHT, -KNIGHT, -ROOK}) {
        // put takes the previous blocker off first. No white blocker here attacks a8 itself, so
        // only the rook's ray decides; a4 stays attacked even when the piece on it is White's own.
        put("a4", blocker);
        EXPECT_FALSE(is_attacked_by_white(square("a8"))) << "blocker " << blocker;
        EXPECT_TRUE(is_attacked_by_white(square("a4"))) << "blocker " << blocker;
    }
    clear_board();

    put("b2", BISHOP);
    EXPECT_TRUE(is_attacked_by_white(square("h8")));
    EXPECT_FALSE(is_attacked_by_white(square("a8")));
    put("f6", -KNIGHT);
    EXPECT_FALSE(is_attacked_by_white(square("h8")));
    EXPECT_TRUE(is_attacked_by_white(square("f6")));
    clear_board();

    put("d1", QUEEN);
    EXPECT_TRUE(is_attacked_by_white(square("h5")));
    // The diagonal runs d1, e2, f3, g4, h5; a pawn on f3 attacks e4 and g4, so it cannot make h5
    // attacked itself.
    put("f3", PAWN);
    EXPECT_FALSE(is_attacked_by_white(square("h5")));
    clear_board();

    // A rook does not attack diagonally, a bishop not straight, a king not beyond one step.
    put("d4", -ROOK);
    EXPECT_FALSE(is_attacked_by_black(square("e5")));
    clear_board();
    put("d4", -BISHOP);
    EXPECT_FALSE(is_attacked_by_black(square("d5")));
    clear_board();
    put("d4", -KING);
    EXPECT_FALSE(is_attacked_by_black(square("d6")));
    EXPECT_TRUE(is_attacked_by_black(square("e5")));

    // The colour of the slider matters, not of the target.
    clear_board();
    // The queen covers its own rook along the h1-a8 diagonal. h1 stays unattacked: a piece does
    // not attack the square it stands on, and the rook on a8 does not reach it.
    put("h1", -QUEEN);
    put("a8", -ROOK);
    EXPECT_TRUE(is_attacked_by_black(square("a8")));
    EXPECT_FALSE(is_attacked_by_white(square("a8")));
    EXPECT_TRUE(is_attacked_by_black(square("h8")));
    EXPECT_FALSE(is_attacked_by_black(square("h1")));
}

TEST_F(board_attacks, rays_do_not_wrap_around_the_board_edge)
{
    // h4 is square 39, so one more step right would be 40, a3; a4 is the true end of the rank.
    put("h4", ROOK);
    EXPECT_FALSE(is_attacked_by_white(square("a5")));
    EXPECT_FALSE(is_attacked_by_white(square("a3")));
    EXPECT_TRUE(is_attacked_by_white(square("a4")));
    clear_board();
    // From a4, square 32, plain index steps of -9, -1 and +7 would land on h6, h5 and h4.
    put("a4", -BISHOP);
    EXPECT_FALSE(is_attacked_by_black(square("h4")));
    EXPECT_FALSE(is_attacked_by_black(square("h5")));
    EXPECT_FALSE(is_attacked_by_black(square("h6")));
    clear_board();
    // From h5, square 31, unguarded knight steps of -6, +10, -15 and +17 would give b5, b3, a6 and
    // a2.
    put("h5", -KNIGHT);
    for (const char *wrapped : {"b5", "b3", "a6", "a2", "a4"})
        EXPECT_FALSE(is_attacked_by_black(square(wrapped))) << wrapped;
    for (const char *target : {"g7", "g3", "f4", "f6"})
        EXPECT_TRUE(is_attacked_by_black(square(target))) << target;
    clear_board();
    put("a3", KING);
    EXPECT_FALSE(is_attacked_by_white(square("h3")));
    EXPECT_FALSE(is_attacked_by_white(square("h4")));
    EXPECT_FALSE(is_attacked_by_white(square("h5")));
}

TEST_F(board_attacks, kings_attack_their_neighbours)
{
    put("e3", -KING);
    EXPECT_TRUE(is_attacked_by_black(square("e2")));
    EXPECT_TRUE(is_attacked_by_black(square("d2")));
    EXPECT_TRUE(is_attacked_by_black(square("f4")));
    EXPECT_FALSE(is_attacked_by_black(square("e1")));
    EXPECT_FALSE(is_attacked_by_black(square("e3")));
}

TEST_F(board_attacks, in_check_reads_the_recorded_king_square)
{
    set_fen("4k3/8/8/8/8/5n2/8/4K3 w - - 0 1");
    EXPECT_TRUE(in_check(WHITE));
    EXPECT_FALSE(in_check(BLACK));

    // The recorded square is what counts, not where the king stands.
    set_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(in_check(BLACK));
    // Only the record changes: the king still stands on e8, but a8 lies on the open a-file of the
    // a1 rook, so the answer turns to true.
    pos.king_square[side_index(BLACK)] = square("a8");
    EXPECT_TRUE(in_check(BLACK));
    pos.king_square[side_index(BLACK)] = square("e8");

    set_fen("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
    EXPECT_TRUE(in_check(WHITE));
    EXPECT_FALSE(in_check(BLACK));
    set_fen("4k3/8/8/8/8/8/8/4KN1r w - - 0 1");
    EXPECT_FALSE(in_check(WHITE));

    // Every side value but 1 asks about the black king.
    set_unchecked_position("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
    // The rook on e1 checks e8 with White to move, a position set_fen would refuse; 0 gives the
    // same answer as BLACK.
    EXPECT_TRUE(in_check(BLACK));
    EXPECT_TRUE(in_check(0));
    EXPECT_FALSE(in_check(WHITE));
}

TEST(board_geometry, mailbox_round_trip)
{
    for (int sq = 0; sq < 64; sq++) {
        // The mailbox is 12 rows of 10 cells: a border of two rows above and below and one column
        // on either side. Square 0 sits at 21 and square 63 at 21 + 70 + 7 = 98.
        EXPECT_EQ(mailbox_index[sq], 21 + 10 * (sq >> 3) + (sq & 7)) << sq;
        EXPECT_EQ(mailbox[mailbox_index[sq]], sq) << sq;
    }
    int on_board = 0;
    for (int i = 0; i < 120; i++) {
        const int row = i / 10, col = i % 10;
        if (row >= 2 && row <= 9 && col >= 1 && col <= 8) {
            EXPECT_EQ(mailbox[i], (row - 2) * 8 + col - 1) << i;
            on_board++;
        } else {
            EXPECT_EQ(mailbox[i], -1) << i;
        }
    }
    EXPECT_EQ(on_board, 64);
    // Steps off the corners land in the border: 21 - 10 = 11, 21 - 1 = 20 and 98 + 11 = 109 all
    // hold -1, so one lookup tells that a step has left the board.
    EXPECT_EQ(mailbox[mailbox_index[0] - 10], -1);
    EXPECT_EQ(mailbox[mailbox_index[0] - 1], -1);
    EXPECT_EQ(mailbox[mailbox_index[63] + 11], -1);
}

TEST(board_geometry, slider_directions)
{
    // Mailbox offsets: 10 is one rank and 1 one file, so -9 is up and to the right. The comparison
    // pins their order as well as their values.
    EXPECT_EQ(std::vector<int>(rook_steps, rook_steps + 4), std::vector<int>({-10, 10, -1, 1}));
    EXPECT_EQ(std::vector<int>(bishop_steps, bishop_steps + 4), std::vector<int>({-9, 11, 9, -11}));
}

TEST(board_geometry, knight_and_king_target_lists)
{
    // Written-out rows pin the order of the entries, which the set comparison further down cannot
    // see; -1 fills up to eight.
    const struct {
        int sq;
        std::vector<int> knight, king;
    } rows[] = {
        {0, {17, 10, -1, -1, -1, -1, -1, -1}, {1, 8, 9, -1, -1, -1, -1, -1}},
        {1, {18, 11, 16, -1, -1, -1, -1, -1}, {0, 2, 9, 10, 8, -1, -1, -1}},
        {7, {13, 22, -1, -1, -1, -1, -1, -1}, {6, 15, 14, -1, -1, -1, -1, -1}},
        {10, {27, 4, 16, 0, 20, 25, -1, -1}, {9, 11, 2, 18, 1, 19, 3, 17}},
        {15, {21, 5, 30, -1, -1, -1, -1, -1}, {14, 7, 23, 6, 22, -1, -1, -1}},
        {36, {19, 53, 30, 42, 26, 46, 21, 51}, {35, 37, 28, 44, 27, 45, 29, 43}},
        {62, {45, 52, 47, -1, -1, -1, -1, -1}, {61, 63, 54, 53, 55, -1, -1, -1}},
        {63, {46, 53, -1, -1, -1, -1, -1, -1}, {62, 55, 54, -1, -1, -1, -1, -1}},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(std::vector<int>(knight_targets[r.sq], knight_targets[r.sq] + 8), r.knight) << r.sq;
        EXPECT_EQ(std::vector<int>(king_targets[r.sq], king_targets[r.sq] + 8), r.king) << r.sq;
    }

    // Every list holds exactly the on-board targets, packed to the front.
    for (int sq = 0; sq < 64; sq++) {
        const int row = sq >> 3, col = sq & 7;
        for (int kind = 0; kind < 2; kind++) {
            const int(*table)[8] = kind == 0 ? knight_targets : king_targets;
            std::set<int> expected;
            for (int dr = -2; dr <= 2; dr++)
                for (int dc = -2; dc <= 2; dc++) {
                    // Only offsets of 1 and 2 give 1 + 4 = 5, the knight's jump; the king takes
                    // the eight offsets of at most one in either direction.
                    const bool knight = dr * dr + dc * dc == 5;
                    const bool king = (dr != 0 || dc != 0) && dr * dr <= 1 && dc * dc <= 1;
                    if ((kind == 0 ? knight : king) && row + dr >= 0 && row + dr < 8 && col + dc >= 0 &&
                        col + dc < 8)
                        expected.insert((row + dr) * 8 + col + dc);
                }
            std::set<int> got;
            size_t n = 0;
            while (n < 8 && table[sq][n] != -1)
                got.insert(table[sq][n++]);
            EXPECT_EQ(got, expected) << (kind == 0 ? "knight " : "king ") << sq;
            // A duplicate target would vanish in the set but still count in n.
            EXPECT_EQ(n, expected.size()) << sq;
            for (size_t i = n; i < 8; i++)
                EXPECT_EQ(table[sq][i], -1) << sq;
        }
    }
}

TEST(board_geometry, castling_masks)
{
    // The rights are four bits, 1 and 2 for White's king and queen side, 4 and 8 for Black's;
    // ANDing with a square's mask drops what that square carries. Here e1 leaves 12 and h1 leaves
    // 14, together 12: both white rights gone.
    EXPECT_EQ(15 & castling_right_masks[60] & castling_right_masks[63], 12);
    EXPECT_EQ(15 & castling_right_masks[0], 7);
    EXPECT_EQ(15 & castling_right_masks[7], 11);
    EXPECT_EQ(15 & castling_right_masks[56], 13);
    EXPECT_EQ(15 & castling_right_masks[4], 3);
    EXPECT_EQ(15 & castling_right_masks[60], 12);
    EXPECT_EQ(15 & castling_right_masks[63], 14);
    for (int sq = 0; sq < 64; sq++) {
        if (sq != 0 && sq != 4 && sq != 7 && sq != 56 && sq != 60 && sq != 63) {
            // -1 has all bits set, so ANDing with it keeps the rights unchanged.
            EXPECT_EQ(castling_right_masks[sq], -1) << sq;
        }
    }
}

}  // namespace
