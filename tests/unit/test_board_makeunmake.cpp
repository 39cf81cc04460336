// Making and taking back moves: every piece of state a move touches must
// come back bit for bit, and the incremental counters must always equal a
// full recount.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "board/material.h"
#include "board/movegen.h"
#include "engine_fixture.h"
#include "playout.h"

namespace {

// Everything make_move may change, copied out of the globals.
struct Snapshot {
    int board[64];
    int side, rights, ep, fifty_count;
    bool white_castled, black_castled;
    int king_black, king_white;
    // In the paired arrays index 0 is White and index 1 is Black. Pieces and pawns hold material
    // values; the minors and majors below are counts in which a queen adds two majors.
    int piece[2], pawn[2];
    int white_minors, black_minors, white_majors, black_majors;
    // Ten slots per side for eight files: file a is slot 1 and file h is slot 8, with a spare slot
    // at either end.
    int ranks[2][10];
    uint64_t hash;
    int hply_, ply_;
};

// Reads pos and changes nothing, so it can be called at any point between two moves. A field that
// make_move changes must be added here and in diff as well, or a faulty undo of it goes unnoticed.
Snapshot take()
{
    Snapshot s;
    // A raw byte copy, sized by the snapshot's own array. It is right only while both arrays have
    // the same element type and length.
    std::memcpy(s.board, pos.board, sizeof(s.board));
    s.side = pos.side_to_move;
    s.rights = pos.castling_rights;
    s.ep = pos.ep_square;
    s.fifty_count = pos.fifty;
    s.white_castled = pos.white_has_castled;
    s.black_castled = pos.black_has_castled;
    s.king_black = pos.king_square[side_index(BLACK)];
    s.king_white = pos.king_square[side_index(WHITE)];
    s.piece[0] = pos.material.pieces[0];
    s.piece[1] = pos.material.pieces[1];
    s.pawn[0] = pos.material.pawns[0];
    s.pawn[1] = pos.material.pawns[1];
    s.white_minors = pos.material.minors[0];
    s.black_minors = pos.material.minors[1];
    s.white_majors = pos.material.majors[0];
    s.black_majors = pos.material.majors[1];
    std::memcpy(s.ranks, pos.pawn_rank, sizeof(s.ranks));
    s.hash = pos.position_key;
    s.hply_ = pos.hply;
    s.ply_ = pos.ply;
    return s;
}

// Names every field that differs; empty when the two are equal.
std::string diff(const Snapshot &a, const Snapshot &b)
{
    std::ostringstream out;
    for (int sq = 0; sq < 64; sq++)
        if (a.board[sq] != b.board[sq])
            out << " board[" << sq << "] " << a.board[sq] << "->" << b.board[sq];
    // Taking long long lets one helper serve the int and the bool fields.
    auto field = [&out](const char *name, long long x, long long y) {
        if (x != y)
            out << ' ' << name << ' ' << x << "->" << y;
    };
    field("side_to_move", a.side, b.side);
    field("castling_rights", a.rights, b.rights);
    field("ep_square", a.ep, b.ep);
    field("fifty", a.fifty_count, b.fifty_count);
    field("white_has_castled", a.white_castled, b.white_castled);
    field("black_has_castled", a.black_castled, b.black_castled);
    field("king_square[side_index(BLACK)]", a.king_black, b.king_black);
    field("king_square[side_index(WHITE)]", a.king_white, b.king_white);
    field("material.pieces[0]", a.piece[0], b.piece[0]);
    field("material.pieces[1]", a.piece[1], b.piece[1]);
    field("material.pawns[0]", a.pawn[0], b.pawn[0]);
    field("material.pawns[1]", a.pawn[1], b.pawn[1]);
    field("white_minors", a.white_minors, b.white_minors);
    field("black_minors", a.black_minors, b.black_minors);
    field("white_majors", a.white_majors, b.white_majors);
    field("black_majors", a.black_majors, b.black_majors);
    for (int c = 0; c < 2; c++)
        for (int x = 0; x < 10; x++)
            if (a.ranks[c][x] != b.ranks[c][x])
                out << " pawn_rank[" << c << "][" << x << "] " << a.ranks[c][x] << "->" << b.ranks[c][x];
    // For the key only the fact of a difference is reported, not the two values.
    if (a.hash != b.hash)
        out << " position_key differs";
    field("hply", a.hply_, b.hply_);
    field("ply", a.ply_, b.ply_);
    return out.str();
}

// The counters as a fresh update_material computes them, the globals left as found.
std::string recount_diff()
{
    // update_material overwrites the live counters, so the incremental values are kept first, the
    // recount is copied out, and the kept values are written back. The comparison runs on the two
    // copies, so a text such as "white_majors 2->3" reads as incremental value, then recounted
    // value.
    const Snapshot kept = take();
    update_material();
    const Snapshot fresh = take();
    pos.material.pieces[0] = kept.piece[0];
    pos.material.pieces[1] = kept.piece[1];
    pos.material.pawns[0] = kept.pawn[0];
    pos.material.pawns[1] = kept.pawn[1];
    pos.material.minors[0] = kept.white_minors;
    pos.material.minors[1] = kept.black_minors;
    pos.material.majors[0] = kept.white_majors;
    pos.material.majors[1] = kept.black_majors;
    std::memcpy(pos.pawn_rank, kept.ranks, sizeof(pos.pawn_rank));
    return diff(kept, fresh);
}

// Generates the moves at the current ply and searches that ply's slice of move_stack, which runs
// from first_move[ply] up to first_move[ply + 1]. The result may still be refused by make_move,
// since generated moves can leave the king in check. Castling is looked up as the king's move onto
// its own rook, for example 60 to 63.
move find_move(int from, int to, int promote = 0)
{
    gen_all_moves();
    for (int i = pos.first_move[pos.ply]; i < pos.first_move[pos.ply + 1]; i++)
        if (pos.move_stack[i].from == from && pos.move_stack[i].to == to && pos.move_stack[i].promote == promote)
            return pos.move_stack[i];
    // ADD_FAILURE is used because the fatal ASSERT macros cannot stand in a function that returns
    // a value. The test is marked failed and goes on with a move built from the arguments.
    ADD_FAILURE() << "move " << from << "-" << to << " promote " << promote << " not generated";
    return {from, to, promote, 0};
}

// Plays one move at the root, as the game commands do.
bool play(int from, int to, int promote = 0)
{
    // A successful make_move raises both ply and hply. Only ply goes back to 0, so the next
    // generation starts at the root again while the undo stack keeps the whole game. A refused
    // move needs no reset.
    const bool ok = make_move(find_move(from, to, promote));
    if (ok)
        pos.ply = 0;
    return ok;
}

// The counterpart of play. The undo steps ply back too, although play has already put it at 0, so
// it is set to the root again here.
void take_back()
{
    unmake_move();
    pos.ply = 0;
}

// Runs reset_ordering on both sides of each test, so that the state it resets is not carried in
// from an earlier test or on to a later one.
class board_make_unmake : public testing::Test {
protected:
    void SetUp() override { reset_ordering(); }
    void TearDown() override { reset_ordering(); }
};

// Roots chosen to bring out the special moves: kings and rooks ready to castle, pawns one step
// from promotion on both sides, and in the last one an en-passant square on e3 with black pawns on
// both d4 and f4.
const char *const PLAYOUT_ROOTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "r3k2r/8/8/8/3pPp2/8/8/R3K1RR b KQkq e3 0 1",
};

// Random games from each root. At every node each generated move is made
// and taken back (the position must come back bit for bit, also after an
// illegal move), then one legal move is played; after it the counters must
// equal a recount and the key must equal full_key. When a game ends or grows
// long it is unwound move by move, each undo restoring the position that
// stood before that move.
TEST_F(board_make_unmake, random_playouts_restore_every_field)
{
    // A fixed seed gives the same games on each run, so a failure can be repeated and the minimum
    // counts at the end do not vary by chance.
    Rng rng{777};
    long long made = 0, played = 0, captures = 0, en_passant = 0, promotions = 0, castles = 0;
    constexpr int GAMES_PER_ROOT = 3;
    constexpr int MAX_GAME_PLIES = 90;

    for (const char *root : PLAYOUT_ROOTS) {
        for (int game = 0; game < GAMES_PER_ROOT; game++) {
            // One snapshot for each move played, used as a stack when the game is unwound.
            std::vector<Snapshot> before;
            std::string line;
            // These variables link the three callbacks. The first fills here, pick sets the two
            // flags from the board before the move, and check_played reads all three, so playout
            // must call them in that order at each node.
            Snapshot here{};
            bool irreversible = false, double_step = false;
            const auto make_and_take_back_all = [&] {
                here = take();
                gen_all_moves();
                // The list is copied so that the loop does not depend on what happens to
                // move_stack while moves are made. Reading slots 0 and 1 of first_move requires
                // ply to be 0.
                const std::vector<move> moves(pos.move_stack + pos.first_move[0], pos.move_stack + pos.first_move[1]);
                for (const move &m : moves) {
                    const bool ok = make_move(m);
                    made++;
                    // A refused move has left nothing to undo. Calling unmake_move for it would
                    // take back the move played before.
                    if (ok)
                        unmake_move();
                    const std::string d = diff(here, take());
                    ASSERT_EQ(d, "") << root << " after" << line << " move " << move_text(m)
                                     << (ok ? " made and taken back" : " refused");
                }
            };
            // Favour the special moves so that every kind is exercised, en
            // passant above all since it is the rarest.
            const auto pick = [&](const std::vector<move> &legal) {
                std::vector<move> special, ep_captures;
                // A capture takes an enemy piece; castling is the king's move onto its own rook.
                for (const move &m : legal) {
                    const int piece = pos.board[m.from] < 0 ? -pos.board[m.from] : pos.board[m.from];
                    // When there is no en-passant square ep_square is -1, which no destination
                    // equals.
                    if (piece == PAWN && m.to == pos.ep_square)
                        ep_captures.push_back(m);
                    if (pos.board[m.to] != 0 || m.promote != 0 || (piece == PAWN && m.to == pos.ep_square))
                        special.push_back(m);
                }
                // The roll is 0 to 3. If an en-passant capture exists, 0 to 2 choose it, three
                // times in four. Otherwise 0 and 1 choose a special move if there is one. The
                // remaining rolls draw from all legal moves, which may turn out special as well.
                const unsigned roll = rng.next() % 4;
                const std::vector<move> &pool = !ep_captures.empty() && roll < 3 ? ep_captures
                                                : !special.empty() && roll < 2   ? special
                                                                                 : legal;
                // The remainder needs a pool that is not empty. The two special pools are checked
                // above, but legal itself must hold at least one move when pick is called.
                const move m = pool[rng.next() % pool.size()];
                const int piece = pos.board[m.from] < 0 ? -pos.board[m.from] : pos.board[m.from];
                // The product of the two codes tells the cases apart: negative for an enemy piece,
                // positive for an own piece, which means castling, and 0 for an empty square. A
                // white rook taking a rook gives 5 * -5 = -25, while the king going onto its rook
                // gives 1 * 5 = 5. This has to be read here, before the move changes the board.
                captures += pos.board[m.to] * pos.board[m.from] < 0;
                en_passant += piece == PAWN && m.to == pos.ep_square;
                promotions += m.promote != 0;
                castles += pos.board[m.to] * pos.board[m.from] > 0;
                // Castling is not counted as irreversible, so the fifty counter is expected to
                // rise on it.
                irreversible = piece == PAWN || pos.board[m.to] * pos.board[m.from] < 0;
                double_step = piece == PAWN && (m.to - m.from == 16 || m.from - m.to == 16);
                before.push_back(here);
                return m;
            };
            // After the move the counters must equal a recount and the key
            // must equal full_key.
            const auto check_played = [&](const move &m) {
                played++;
                line += " " + move_text(m);
                // The expected values come from here and the flags, not from the engine's own undo
                // record, so the check is independent of it.
                EXPECT_EQ(pos.fifty, irreversible ? 0 : here.fifty_count + 1) << root << " after" << line;
                // The en-passant square is the midpoint of the double step, as in (52 + 36) / 2 =
                // 44. It is expected after each double step, whether or not an enemy pawn could
                // take there.
                EXPECT_EQ(pos.ep_square, double_step ? (m.from + m.to) / 2 : -1) << root << " after" << line;
                // The two sides are opposite numbers, so changing the turn is a change of sign.
                EXPECT_EQ(pos.side_to_move, -here.side) << root << " after" << line;
                EXPECT_EQ(pos.hply, here.hply_ + 1) << root << " after" << line;
                ASSERT_EQ(recount_diff(), "") << root << " after" << line;
                ASSERT_EQ(pos.position_key, full_key()) << root << " after" << line;
                ASSERT_TRUE(position_ok()) << root << " after" << line;
                // The stored king squares are checked against the board itself, because attack
                // tests that start from a wrong king square would accept illegal moves.
                ASSERT_EQ(pos.board[pos.king_square[side_index(WHITE)]], KING) << root << " after" << line;
                ASSERT_EQ(pos.board[pos.king_square[side_index(BLACK)]], -KING) << root << " after" << line;
            };
            // A fatal ASSERT inside a callback ends only that callback. This wrapper makes such a
            // failure end the whole test.
            ASSERT_NO_FATAL_FAILURE(playout(root, MAX_GAME_PLIES, make_and_take_back_all, pick, check_played));
            while (!before.empty()) {
                take_back();
                // take_back leaves ply at 0, so the expected snapshot is given the same value
                // before the two are compared.
                Snapshot expected = before.back();
                expected.ply_ = 0;
                before.pop_back();
                ASSERT_EQ(diff(expected, take()), "") << root << " unwinding" << line;
            }
        }
    }
    // The checks above prove nothing for a kind of move that did not occur, so each kind must
    // reach a minimum. Eight roots with three games of up to 90 half-moves allow at most 2160
    // played moves, of which more than 1500 are required.
    EXPECT_GT(made, 20000);
    EXPECT_GT(played, 1500);
    EXPECT_GT(captures, 200);
    EXPECT_GT(en_passant, 2);
    EXPECT_GT(promotions, 10);
    EXPECT_GT(castles, 5);
}

TEST_F(board_make_unmake, double_step_history_entry_and_undo)
{
    set_start_position();
    const Snapshot start = take();
    // Uses make_move directly and not play, because the raised ply is one of the values under
    // test.
    ASSERT_TRUE(make_move(find_move(52, 36)));
    EXPECT_EQ(pos.ep_square, 44);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.side_to_move, BLACK);
    EXPECT_EQ(pos.hply, 1);
    EXPECT_EQ(pos.ply, 1);
    // The record in slot 0 describes the position before the move: all four rights (15), no
    // en-passant square (-1) and the old key. Its values must not follow the new position, since
    // the undo reads them back.
    const undo_record &h = pos.undo_stack[0];
    EXPECT_EQ(h.m.from, 52);
    EXPECT_EQ(h.m.to, 36);
    EXPECT_EQ(h.m.promote, 0);
    EXPECT_EQ(h.capture, 0);
    EXPECT_EQ(h.castle, 15);
    EXPECT_EQ(h.ep, -1);
    EXPECT_EQ(h.fifty, 0);
    EXPECT_FALSE(h.white_castled);
    EXPECT_FALSE(h.black_castled);
    EXPECT_EQ(h.key, start.hash);
    unmake_move();
    EXPECT_EQ(diff(start, take()), "");
}

TEST_F(board_make_unmake, fifty_counter_rises_on_quiet_moves_and_resets)
{
    // The counter starts at 7, taken from the FEN, so the first quiet moves show it rising from a
    // value other than zero.
    set_fen("4k3/8/8/3p4/8/8/4P3/4K1N1 w - - 7 30");
    ASSERT_TRUE(play(62, 45));   // g1f3: 8
    EXPECT_EQ(pos.fifty, 8);
    ASSERT_TRUE(play(4, 3));     // e8d8: 9
    EXPECT_EQ(pos.fifty, 9);
    ASSERT_TRUE(play(52, 44));   // e2e3: pawn move
    EXPECT_EQ(pos.fifty, 0);
    ASSERT_TRUE(play(3, 4));     // d8e8
    ASSERT_TRUE(play(45, 35));   // f3d4
    EXPECT_EQ(pos.fifty, 2);
    // Besides checking that the counter falls back to 1, this frees d4, which the black pawn needs
    // for its step below.
    take_back();
    EXPECT_EQ(pos.fifty, 1);
    ASSERT_TRUE(play(45, 30));   // f3g5
    ASSERT_TRUE(play(27, 35));   // d5d4: pawn move
    EXPECT_EQ(pos.fifty, 0);
    // Both a pawn move and a capture; either would reset the counter.
    ASSERT_TRUE(play(44, 35));   // e3xd4: capture
    EXPECT_EQ(pos.fifty, 0);
}

struct castle_case {
    const char *fen;
    // king_to and rook_to are where the pieces end up. The move itself is looked up from king_from
    // to rook_from, which is how the generator writes castling.
    int king_from, king_to, rook_from, rook_to;
    int rights_after;
};

TEST_F(board_make_unmake, castling_moves_the_rook_and_clears_both_rights_of_the_side)
{
    // The rights are a sum of bits, 1 and 2 for White, 4 and 8 for Black. White castling from 15
    // leaves 12 and Black castling leaves 3. The last row starts from "Kk", 1 + 4 = 5, and leaves
    // 4.
    const castle_case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 60, 62, 63, 61, 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 60, 58, 56, 59, 12},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 4, 6, 7, 5, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 4, 2, 0, 3, 3},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kk - 0 1", 60, 62, 63, 61, 4},
    };
    for (const castle_case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " king " + std::to_string(c.king_from) + "-" +
                     std::to_string(c.king_to));
        set_fen(c.fen);
        const Snapshot start = take();
        // Kept before the move, because side_to_move has passed to the opponent when the checks
        // run. The sign also turns KING and ROOK into the codes of the side that castled.
        const int side = pos.side_to_move;
        // The king's move onto its rook.
        ASSERT_TRUE(make_move(find_move(c.king_from, c.rook_from)));
        EXPECT_EQ(pos.board[c.king_to], KING * side);
        EXPECT_EQ(pos.board[c.rook_to], ROOK * side);
        EXPECT_EQ(pos.board[c.rook_from], 0);
        EXPECT_EQ(pos.board[c.king_from], 0);
        EXPECT_EQ(pos.king_square[side_index(side)], c.king_to);
        EXPECT_EQ(pos.castling_rights, c.rights_after);
        EXPECT_EQ(side == WHITE ? pos.white_has_castled : pos.black_has_castled, true);
        EXPECT_EQ(side == WHITE ? pos.black_has_castled : pos.white_has_castled, false);
        EXPECT_EQ(pos.ep_square, -1);
        unmake_move();
        EXPECT_EQ(diff(start, take()), "");
    }
}

struct rights_case {
    const char *fen;
    int from, to;
    int rights_after;
    const char *why;
};

TEST_F(board_make_unmake, rook_and_king_moves_clear_only_their_own_rights)
{
    // Starting from 15, a rook leaving a1 removes 2 and gives 13, one leaving h8 removes 4 and
    // gives 11, and the king leaving e1 removes 1 + 2 and gives 12. In the last row the king
    // starts on f1, so its step leaves the 3 untouched.
    const rights_case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 56, 57, 13, "rook leaves a1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 63, 55, 14, "rook leaves h1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 0, 1, 7, "rook leaves a8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 7, 6, 11, "rook leaves h8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 60, 52, 12, "king steps off e1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 4, 5, 3, "king steps off e8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 7, 63, 10, "black rook h8 takes rook h1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 56, 0, 5, "white rook a1 takes rook a8"},
        {"4k3/8/8/8/8/6n1/8/4K2R b K - 0 1", 46, 63, 1, "knight takes rook h1"},
        {"r3k3/8/8/8/8/8/6B1/4K3 w q - 0 1", 54, 0, 8, "bishop takes rook a8"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", 60, 61, 0, "king e1f1 with only White's rights"},
        {"4k3/8/8/8/8/8/8/R4K1R w KQ - 0 1", 61, 62, 3, "king off its start square"},
    };
    for (const rights_case &c : cases) {
        SCOPED_TRACE(c.why);
        // Past the FEN reader, which drops the rights of a king off its square.
        set_unchecked_position(c.fen);
        const Snapshot start = take();
        ASSERT_TRUE(make_move(find_move(c.from, c.to)));
        EXPECT_EQ(pos.castling_rights, c.rights_after);
        // The rights are part of the key, so a change in them that the incremental key missed
        // would show here.
        EXPECT_EQ(pos.position_key, full_key());
        unmake_move();
        EXPECT_EQ(diff(start, take()), "");
    }
}

TEST_F(board_make_unmake, en_passant_removes_the_pawn_beside_and_undo_puts_it_back)
{
    // Black takes: e2e4 then d4xe3.
    set_fen("4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1");
    // The double step is played and not set up by FEN, so the en-passant square used by the
    // capture comes from make_move itself.
    ASSERT_TRUE(play(52, 36));
    EXPECT_EQ(pos.ep_square, 44);
    const Snapshot before = take();
    ASSERT_TRUE(make_move(find_move(35, 44)));
    EXPECT_EQ(pos.board[44], -PAWN);
    EXPECT_EQ(pos.board[36], 0);
    EXPECT_EQ(pos.board[35], 0);
    // The only white pawn is gone while Black still has its 100, so the captured pawn was taken
    // from the right side's total.
    EXPECT_EQ(pos.material.pawns[0], 0);
    EXPECT_EQ(pos.material.pawns[1], 100);
    // Slot 5 is the e-file and slot 4 the d-file. Rows count down from the eighth rank, so the
    // black pawn now on e3 gives 5. A file without pawns holds 0 for White and 7 for Black, which
    // is what White's e-file and Black's d-file show.
    EXPECT_EQ(pos.pawn_rank[0][5], 0);
    EXPECT_EQ(pos.pawn_rank[1][4], 7);
    EXPECT_EQ(pos.pawn_rank[1][5], 5);
    // The record's capture is 0, because the destination square was empty. The undo therefore
    // cannot learn from this field that a pawn has to be put back on the square beside.
    EXPECT_EQ(pos.undo_stack[pos.hply - 1].capture, 0);
    EXPECT_EQ(pos.fifty, 0);
    EXPECT_EQ(pos.ep_square, -1);
    unmake_move();
    EXPECT_EQ(diff(before, take()), "");
    EXPECT_EQ(pos.board[36], PAWN);

    // White takes: d7d5 then e5xd6.
    set_fen("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1");
    // The same with colours reversed: d7 (11) to d5 (27) makes d6 (19) the en-passant square, and
    // the pawn on e5 (28) takes there.
    ASSERT_TRUE(play(11, 27));
    EXPECT_EQ(pos.ep_square, 19);
    const Snapshot before_white = take();
    ASSERT_TRUE(make_move(find_move(28, 19)));
    EXPECT_EQ(pos.board[19], PAWN);
    EXPECT_EQ(pos.board[27], 0);
    EXPECT_EQ(pos.material.pawns[1], 0);
    EXPECT_EQ(pos.pawn_rank[1][4], 7);
    // The white pawn has reached d6, row 2 counted from the eighth rank, so White's d-file slot
    // holds 2.
    EXPECT_EQ(pos.pawn_rank[0][4], 2);
    unmake_move();
    EXPECT_EQ(diff(before_white, take()), "");
}

struct promotion_case {
    const char *fen;
    int from, to, promote;
    // The d_ fields are changes, after minus before, with White at index 0 and Black at index 1.
    // Pawn value is kept apart from piece value, so a promotion lowers one total and raises the
    // other.
    int d_piece[2], d_pion[2];
    int d_white_minors, d_white_majors, d_black_minors, d_black_majors;
};

TEST_F(board_make_unmake, promotion_counters_and_undo)
{
    const char *white = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const char *black = "4k3/8/8/8/8/8/1p6/N3K3 b - - 0 1";
    // For e7xd8 with a queen, White gains 900 in pieces, loses 100 in pawns and gains two majors,
    // while Black loses the rook's 500 and one major. Promotion codes carry the sign of the side,
    // so Black's are negative.
    const promotion_case cases[] = {
        {white, 12, 4, QUEEN, {900, 0}, {-100, 0}, 0, 2, 0, 0},
        {white, 12, 4, ROOK, {500, 0}, {-100, 0}, 0, 1, 0, 0},
        {white, 12, 4, BISHOP, {310, 0}, {-100, 0}, 1, 0, 0, 0},
        {white, 12, 4, KNIGHT, {300, 0}, {-100, 0}, 1, 0, 0, 0},
        {white, 12, 3, QUEEN, {900, -500}, {-100, 0}, 0, 2, 0, -1},
        {white, 12, 3, KNIGHT, {300, -500}, {-100, 0}, 1, 0, 0, -1},
        {black, 49, 57, -QUEEN, {0, 900}, {0, -100}, 0, 0, 0, 2},
        {black, 49, 57, -ROOK, {0, 500}, {0, -100}, 0, 0, 0, 1},
        {black, 49, 56, -BISHOP, {-300, 310}, {0, -100}, -1, 0, 1, 0},
        {black, 49, 56, -KNIGHT, {-300, 300}, {0, -100}, -1, 0, 1, 0},
    };
    for (const promotion_case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " to " + std::to_string(c.to) + " promote " +
                     std::to_string(c.promote));
        set_fen(c.fen);
        const Snapshot s = take();
        // The promotion piece is part of the lookup, since four generated moves share the same two
        // squares.
        ASSERT_TRUE(make_move(find_move(c.from, c.to, c.promote)));
        EXPECT_EQ(pos.board[c.to], c.promote);
        EXPECT_EQ(pos.board[c.from], 0);
        EXPECT_EQ(pos.material.pieces[0] - s.piece[0], c.d_piece[0]);
        EXPECT_EQ(pos.material.pieces[1] - s.piece[1], c.d_piece[1]);
        EXPECT_EQ(pos.material.pawns[0] - s.pawn[0], c.d_pion[0]);
        EXPECT_EQ(pos.material.pawns[1] - s.pawn[1], c.d_pion[1]);
        EXPECT_EQ(pos.material.minors[0] - s.white_minors, c.d_white_minors);
        EXPECT_EQ(pos.material.majors[0] - s.white_majors, c.d_white_majors);
        EXPECT_EQ(pos.material.minors[1] - s.black_minors, c.d_black_minors);
        EXPECT_EQ(pos.material.majors[1] - s.black_majors, c.d_black_majors);
        EXPECT_EQ(pos.fifty, 0);
        EXPECT_EQ(recount_diff(), "");
        unmake_move();
        EXPECT_EQ(diff(s, take()), "");
    }
}

TEST_F(board_make_unmake, move_into_check_is_refused_and_changes_nothing)
{
    struct Refusal {
        const char *fen;
        int from, to;
        const char *why;
    };
    // In the en-passant row the white king on a5 and the rook on h5 share a rank with both pawns.
    // The capture removes b5 and c5 together and opens the line, though neither pawn is pinned
    // alone.
    const Refusal cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", 52, 42, "pinned knight leaves the file"},
        {"4k3/8/8/8/1b6/8/3P4/4K3 w - - 3 9", 51, 43, "pinned pawn steps"},
        {"4k3/8/8/8/8/8/8/r3K3 w - - 0 1", 60, 61, "king steps along the rook's rank"},
        {"4k3/8/8/8/8/3r4/8/4K3 w - - 0 1", 60, 59, "king steps onto an attacked square"},
        {"4k3/8/8/KPp4r/8/8/8/8 w - c6 0 1", 25, 18, "en passant uncovers the king"},
        {"4k3/4q3/8/8/8/8/4R3/4K3 w - - 0 1", 52, 51, "pinned rook leaves the file"},
        {"3qk3/4P3/8/8/8/8/8/4K2r w - - 0 1", 12, 3, "promotion while in check"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.why);
        set_fen(c.fen);
        const Snapshot s = take();
        gen_all_moves();
        bool found = false;
        // The search does not stop at the first match: the promotion row has several moves with
        // the same squares, and each has to be refused.
        for (int i = pos.first_move[0]; i < pos.first_move[1]; i++) {
            if (pos.move_stack[i].from != c.from || pos.move_stack[i].to != c.to)
                continue;
            found = true;
            EXPECT_FALSE(make_move(pos.move_stack[i]));
            // Compared after each refusal, so a partly undone move is caught before the next
            // attempt can hide it.
            EXPECT_EQ(diff(s, take()), "");
        }
        // The generator is expected to offer these moves and leave the king test to make_move.
        // Without this line the case would pass with nothing tried.
        EXPECT_TRUE(found);
    }
}

// A full history stack refuses further moves instead of running past it.
TEST_F(board_make_unmake, full_history_refuses_the_move)
{
    set_start_position();
    ASSERT_TRUE(play(52, 36));
    // Sets the counter by hand instead of playing that many moves. The next record would go to
    // index UNDO_STACK_SIZE, one past the last slot.
    pos.hply = UNDO_STACK_SIZE;
    const Snapshot s = take();
    EXPECT_FALSE(make_move(find_move(12, 28)));
    EXPECT_EQ(diff(s, take()), "");
    // One slot is left, so the move is accepted and fills the stack exactly. This pins the limit
    // from the other side.
    pos.hply = UNDO_STACK_SIZE - 1;
    EXPECT_TRUE(make_move(find_move(12, 28)));
    EXPECT_EQ(pos.hply, UNDO_STACK_SIZE);
    unmake_move();
    EXPECT_EQ(pos.hply, UNDO_STACK_SIZE - 1);
    // hply still has the value written by hand; loading the start position clears it for whatever
    // runs next.
    set_start_position();
}

// Only a king move of two files from its start square is castling: taking
// back an ordinary king move onto g1, c1, g8 or c8 moves no rook.
TEST_F(board_make_unmake, undo_of_an_ordinary_king_move_never_moves_a_rook)
{
    struct king_case {
        const char *fen;
        int from, to;
    };
    // The rows cover a king arriving beside a rook in its corner and one arriving with no rook at
    // all, for both sides. An undo that judged castling by the destination alone would shift that
    // rook, or write one onto an empty corner.
    const king_case cases[] = {
        {"4k3/8/8/8/8/8/8/5K2 w - - 0 1", 61, 62},
        {"4k3/8/8/8/8/8/8/5K1R w - - 0 1", 61, 62},
        {"4k3/8/8/8/8/8/7K/8 w - - 0 1", 55, 62},
        {"4k3/8/8/8/8/8/8/R2K4 w - - 0 1", 59, 58},
        {"4k3/8/8/8/8/8/8/1K6 w - - 0 1", 57, 58},
        {"5k2/8/8/8/8/8/8/4K3 b - - 0 1", 5, 6},
        {"5k1r/8/8/8/8/8/8/4K3 b - - 0 1", 5, 6},
        {"3k4/8/8/8/8/8/8/4K3 b - - 0 1", 3, 2},
        {"r2k4/8/8/8/8/8/8/4K3 b - - 0 1", 3, 2},
    };
    for (const king_case &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + std::to_string(c.from) + "-" + std::to_string(c.to));
        set_fen(c.fen);
        const Snapshot s = take();
        ASSERT_TRUE(play(c.from, c.to));
        take_back();
        EXPECT_EQ(diff(s, take()), "");
        // Also with a move of the other side in between.
        ASSERT_TRUE(play(c.from, c.to));
        const Snapshot mid = take();
        gen_all_moves();
        bool replied = false;
        // Tries the generated moves in order until make_move accepts one. A refused move leaves
        // the position as it was, so the next can be tried directly.
        for (int i = pos.first_move[0]; i < pos.first_move[1] && !replied; i++)
            replied = make_move(pos.move_stack[i]);
        ASSERT_TRUE(replied);
        pos.ply = 0;
        // The first undo must lead back to the position after the king move, and the second to the
        // start. This shows that the king move's record has survived the reply.
        take_back();
        EXPECT_EQ(diff(mid, take()), "");
        take_back();
        EXPECT_EQ(diff(s, take()), "");
    }
}

TEST_F(board_make_unmake, captures_adjust_the_victims_counters)
{
    struct capture_case {
        const char *fen;
        int from, to;
        int d_piece[2], d_pion[2];
        int d_minors[2], d_majors[2];
    };
    // The half-move clock starts at 9 so that its reset to 0 can be seen. Taking the queen costs
    // Black 900 and two majors; taking a pawn touches the pawn total alone. In the fifth row the
    // black rook on d1 already attacks the king on h1 with Black to move.
    const capture_case cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 9 30", 36, 27, {0, -900}, {0, 0}, {0, 0}, {0, -2}},
        {"4k3/8/8/4r3/4N3/8/8/4K3 b - - 9 30", 28, 36, {-300, 0}, {0, 0}, {-1, 0}, {0, 0}},
        {"4k3/8/8/3b4/8/8/8/3QK3 w - - 9 30", 59, 27, {0, -310}, {0, 0}, {0, -1}, {0, 0}},
        {"4k3/8/8/8/8/8/3p4/3RK3 w - - 9 30", 59, 51, {0, 0}, {0, -100}, {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/8/3P4/3r3K b - - 9 30", 59, 51, {0, 0}, {-100, 0}, {0, 0}, {0, 0}},
        {"4k3/8/8/8/8/8/4p3/4K3 w - - 9 30", 60, 52, {0, 0}, {0, -100}, {0, 0}, {0, 0}},
    };
    for (const capture_case &c : cases) {
        SCOPED_TRACE(c.fen);
        // Past the FEN reader: in one case the side not to move is in check.
        set_unchecked_position(c.fen);
        const Snapshot s = take();
        ASSERT_TRUE(make_move(find_move(c.from, c.to)));
        EXPECT_EQ(pos.material.pieces[0] - s.piece[0], c.d_piece[0]);
        EXPECT_EQ(pos.material.pieces[1] - s.piece[1], c.d_piece[1]);
        EXPECT_EQ(pos.material.pawns[0] - s.pawn[0], c.d_pion[0]);
        EXPECT_EQ(pos.material.pawns[1] - s.pawn[1], c.d_pion[1]);
        EXPECT_EQ(pos.material.minors[0] - s.white_minors, c.d_minors[0]);
        EXPECT_EQ(pos.material.minors[1] - s.black_minors, c.d_minors[1]);
        EXPECT_EQ(pos.material.majors[0] - s.white_majors, c.d_majors[0]);
        EXPECT_EQ(pos.material.majors[1] - s.black_majors, c.d_majors[1]);
        EXPECT_EQ(pos.fifty, 0);
        // The undo record keeps the counter from before the capture, as the reset to 0 could not
        // be reversed otherwise.
        EXPECT_EQ(pos.undo_stack[pos.hply - 1].fifty, 9);
        EXPECT_EQ(recount_diff(), "");
        unmake_move();
        EXPECT_EQ(diff(s, take()), "");
    }
}

}  // namespace
