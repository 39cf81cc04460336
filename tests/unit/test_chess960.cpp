// Chess960: the start positions by number, the castling fields of a set-up,
// castling itself (perft counts), its keys and its text in each protocol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/hash.h"
#include "board/makemove.h"
#include "engine_fixture.h"
#include "frontend/session.h"
#include "perft_check.h"
#include "playout.h"
#include "uci/control.h"

namespace {

// From the published table of Chess960 perft counts (its first positions,
// all with castling rights left on both sides or on one).
const perft_case PUBLISHED_CASES[] = {
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 1, 21},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 2, 528},
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 4, 326672},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 1, 21},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 2, 807},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9", 4, 667366},
    {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9", 4, 273318},
    {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9", 4, 382958},
    {"1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9", 4, 1171749},
    {"qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9", 3, 26578},
    {"q1bnrkr1/ppppp2p/2n2p2/4b1p1/2NP4/8/PPP1PPPP/QNB1RRKB w ge - 1 9", 4, 732757},
    {"qbn1brkr/ppp1p1p1/2n4p/3p1p2/P7/6PP/QPPPPP2/1BNNBRKR w HFhf - 0 9", 3, 17054},
    {"qnnbbrkr/1p2ppp1/2pp3p/p7/1P5P/2NP4/P1P1PPP1/Q1NBBRKR w HFhf - 0 9", 3, 15243},
    {"qn1rbbkr/ppp2p1p/1n1pp1p1/8/3P4/P6P/1PP1PPPK/QNNRBB1R w hd - 2 9", 4, 679699},
    {"qnr1bkrb/pppp2pp/3np3/5p2/8/P2P2P1/NPP1PP1P/QN1RBKRB w GDg - 3 9", 3, 26895},
    {"qb1nrkbr/1pppp1p1/1n3p2/p1B4p/8/3P1P1P/PPP1P1P1/QBNNRK1R w HEhe - 0 9", 3, 25620},
    {"qnnbrk1r/1p1ppbpp/2p5/p4p2/2NP3P/8/PPP1PPP1/Q1NBRKBR w HEhe - 0 9", 3, 21238},
    {"1qnrkbbr/1pppppp1/p1n4p/8/P7/1P1N1P2/2PPP1PP/QN1RKBBR w HDhd - 0 9", 3, 32187},
    {"qn1rkrbb/pp1p1ppp/2p1p3/3n4/4P2P/2NP4/PPP2PP1/Q1NRKRBB w FDfd - 1 9", 3, 14769},
    {"bb1qnrkr/pp1p1pp1/1np1p3/4N2p/8/1P4P1/P1PPPP1P/BBNQ1RKR w HFhf - 0 9", 3, 25747},
    {"bnqbnr1r/p1p1ppkp/3p4/1p4p1/P7/3NP2P/1PPP1PP1/BNQB1RKR w HF - 0 9", 3, 24353},
    {"bnqnrbkr/1pp2pp1/p7/3pP2p/4P1P1/8/PPPP3P/BNQNRBKR w HEhe d6 0 9", 3, 28677},
    {"b1qnrrkb/ppp1pp1p/n2p1Pp1/8/8/P7/1PPPP1PP/BNQNRKRB w GE - 0 9", 3, 10532},
    {"n1bqnrkr/pp1ppp1p/2p5/6p1/2P2b2/PN6/1PNPPPPP/1BBQ1RKR w HFhf - 2 9", 3, 17746},
    {"n1bb1rkr/qpnppppp/2p5/p7/P1P5/5P2/1P1PPRPP/NQBBN1KR w Hhf - 1 9", 3, 18724},
    {"nqb1rbkr/pppppp1p/4n3/6p1/4P3/1NP4P/PP1P1PP1/1QBNRBKR w HEhe - 1 9", 3, 18811},
    {"n1bnrrkb/pp1pp2p/2p2p2/6p1/5B2/3P4/PPP1PPPP/NQ1NRKRB w GE - 2 9", 3, 16883},
    {"nbqnbrkr/2ppp1p1/pp3p1p/8/4N2P/1N6/PPPPPPP1/1BQ1BRKR w HFhf - 0 9", 3, 17268},
};

// Castling at its edges, counted alike by Stockfish 15.1's "go perft" with
// UCI_Chess960 on: the king already on its destination, king and rook
// swapping squares, inner rooks, a rook shielding the king's destination
// from an enemy rook behind it, the king's path attacked, X-FEN's KQkq.
const perft_case CASTLING_CASES[] = {
    {"4k3/8/8/8/8/8/8/6KR w H - 0 1", 5, 102638},
    {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", 5, 105989},
    {"4k3/8/8/8/8/8/8/RK6 w A - 0 1", 5, 102165},
    {"4k3/8/8/8/8/8/8/2RK4 w C - 0 1", 5, 115433},
    {"4k3/8/8/8/8/8/8/rR3K2 w B - 0 1", 5, 375633},
    {"4k3/8/8/8/8/8/8/rR2K1Rr w GB - 0 1", 4, 80533},
    {"5rk1/8/8/8/8/8/8/3q1RK1 w F - 0 1", 4, 50856},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1", 4, 272627},
    {"2r1kr2/8/8/8/8/8/8/1R2K1R1 w GBfc - 0 1", 4, 264663},
    {"rkr5/8/8/8/8/8/8/RKR5 b CAca - 0 1", 4, 138584},
    {"rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w KQkq - 0 1", 4, 99262},
    {"r1k4r/8/8/8/2q5/8/8/R1K4R w HAha - 0 1", 4, 153761},
    {"1r3rkr/8/8/8/8/8/8/1R3RKR w HFhf - 0 1", 4, 567062},
};

TEST(chess960, perft_of_published_positions)
{
    pos.chess960 = true;
    for (const perft_case &c : PUBLISHED_CASES)
        expect_perft(c);
}

TEST(chess960, perft_of_castling_edge_cases)
{
    pos.chess960 = true;
    for (const perft_case &c : CASTLING_CASES)
        expect_perft(c);
}

std::string first_rank()
{
    std::string rank;
    for (int sq = 56; sq < 64; sq++)
        rank += " KQBNRP"[pos.board[sq]];
    return rank;
}

TEST(chess960, start_positions_by_number)
{
    const struct {
        int number;
        const char *rank;
    } cases[] = {
        {0, "BBQNNRKR"}, {1, "BQNBNRKR"}, {2, "BQNNRBKR"}, {3, "BQNNRKRB"}, {100, "QBBNRNKR"},
        {333, "NRQBKRBN"}, {518, "RNBQKBNR"}, {600, "RBQNBKRN"}, {777, "QRKBBNRN"}, {959, "RKRNNQBB"},
    };
    pos.chess960 = true;
    for (const auto &c : cases) {
        set_chess960_position(c.number);
        EXPECT_EQ(first_rank(), c.rank) << c.number;
    }
    // Every number gives its own position, by the rules of the draw: the
    // bishops on squares of both colours, the king between the rooks, Black
    // mirroring White, all castling rights there.
    std::set<std::string> seen;
    for (int n = 0; n < 960; n++) {
        set_chess960_position(n);
        const std::string rank = first_rank();
        seen.insert(rank);
        const size_t bishop = rank.find('B'), king = rank.find('K');
        EXPECT_NE(bishop % 2, rank.rfind('B') % 2) << n;
        EXPECT_LT(rank.find('R'), king) << n;
        EXPECT_GT(rank.rfind('R'), king) << n;
        for (int f = 0; f < 8; f++)
            EXPECT_EQ(pos.board[f], -pos.board[56 + f]) << n;
        EXPECT_EQ(pos.castling_rights, ALL_CASTLING) << n;
    }
    EXPECT_EQ(seen.size(), 960u);
}

// The castling field names rooks by X-FEN's KQkq (the outermost rook on
// that side) or by file; either way the same position and key.
TEST(chess960, castling_fields_name_the_same_rooks)
{
    const struct {
        const char *placement;
        const char *a;
        const char *b;
    } cases[] = {
        {"1r3rkr/8/8/8/8/8/8/1R3RKR", "KQkq", "HBhb"},
        {"1r3rkr/8/8/8/8/8/8/1R3RKR", "FQfq", "FBfb"},
        {"rk5r/pp4pp/8/8/8/8/PP4PP/RK5R", "KQkq", "HAha"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq", "HAha"},
        {"2r1kr2/8/8/8/8/8/8/1R2K1R1", "KQkq", "GBfc"},
    };
    pos.chess960 = true;
    for (const auto &c : cases) {
        set_fen(std::string(c.placement) + " w " + c.a + " - 0 1");
        const uint64_t key = pos.position_key;
        const int rights = pos.castling_rights;
        std::vector<int> rooks(pos.castling_rook_square, pos.castling_rook_square + CASTLING_RIGHT_COUNT);
        set_fen(std::string(c.placement) + " w " + c.b + " - 0 1");
        EXPECT_EQ(pos.position_key, key) << c.placement << " " << c.a << " " << c.b;
        EXPECT_EQ(pos.castling_rights, rights) << c.placement;
        EXPECT_EQ(std::vector<int>(pos.castling_rook_square, pos.castling_rook_square + CASTLING_RIGHT_COUNT), rooks)
            << c.placement;
    }
    // A right whose rook or king is not on its first rank is dropped.
    set_fen("4k3/8/8/8/8/8/4K3/R6R w HAha - 0 1");
    EXPECT_EQ(pos.castling_rights, 0);
    set_fen("4k3/8/8/8/8/8/8/4K2R w A - 0 1");
    EXPECT_EQ(pos.castling_rights, 0);
}

// The standard files keep standard chess's keys; another file has a key
// of its own, unlike any other key.
TEST(chess960, castling_keys)
{
    set_start_position();
    const uint64_t standard = pos.position_key;
    pos.chess960 = true;
    set_chess960_position(518);
    EXPECT_EQ(pos.position_key, standard);
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++) {
        EXPECT_EQ(pos.castling_keys[1 << r], castling_file_keys[r][pos.castling_rook_square[r] & 7]) << r;
    }
    EXPECT_EQ(castling_file_keys[0][7], white_kingside_key);
    EXPECT_EQ(castling_file_keys[1][0], white_queenside_key);
    EXPECT_EQ(castling_file_keys[2][7], black_kingside_key);
    EXPECT_EQ(castling_file_keys[3][0], black_queenside_key);

    std::vector<uint64_t> keys;
    for (int set = 0; set < 12; set++)
        keys.insert(keys.end(), piece_keys[set], piece_keys[set] + 64);
    keys.insert(keys.end(), ep_keys, ep_keys + 64);
    keys.push_back(side_key);
    for (int r = 0; r < CASTLING_RIGHT_COUNT; r++)
        keys.insert(keys.end(), castling_file_keys[r], castling_file_keys[r] + 8);
    ASSERT_EQ(keys.size(), 865u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), 0u), 0);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());

    // The same board with the inner rook's right keys apart.
    set_fen("1r3rkr/8/8/8/8/8/8/1R3RKR w H - 0 1");
    const uint64_t outer = pos.position_key;
    set_fen("1r3rkr/8/8/8/8/8/8/1R3RKR w F - 0 1");
    EXPECT_NE(pos.position_key, outer);
}

// Random games from several start positions: after every move the key is
// the full key, and taking the move back restores the position exactly.
TEST(chess960, make_and_unmake_keep_the_position)
{
    pos.chess960 = true;
    Rng rng{960};
    int castlings = 0;
    const char *const starts[] = {
        "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
        "nrqbkrbn/pppppppp/8/8/8/8/PPPPPPPP/NRQBKRBN w KQkq - 0 1",
        "qrkbbnrn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBNRN w KQkq - 0 1",
        "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w KQkq - 0 1",
        "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
        "rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w KQkq - 0 1",
    };
    for (const char *start : starts) {
        std::vector<int> before(64);
        playout(
            start, 160,
            [&] {
                ASSERT_EQ(pos.position_key, full_key());
                for (const move &m : legal_moves()) {
                    std::copy(pos.board, pos.board + 64, before.begin());
                    const uint64_t key = pos.position_key;
                    const int rights = pos.castling_rights;
                    ASSERT_TRUE(make_move(m));
                    unmake_move();
                    EXPECT_TRUE(std::equal(pos.board, pos.board + 64, before.begin()));
                    EXPECT_EQ(pos.position_key, key);
                    EXPECT_EQ(pos.castling_rights, rights);
                }
            },
            [&](const std::vector<move> &legal) {
                // Castling whenever it can: the games castle early and often.
                for (const move &m : legal) {
                    if (pos.board[m.to] * pos.board[m.from] > 0) {
                        castlings++;
                        return m;
                    }
                }
                return legal[rng.next() % legal.size()];
            });
    }
    // Castling came up in most of the games.
    EXPECT_GE(castlings, 4);
}

std::vector<std::string> sorted_legal_moves()
{
    std::vector<std::string> texts;
    for (const move &m : legal_moves())
        texts.push_back(move_text(m));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A search thread that takes the position of the main thread plays by the
// same castling rules: the same moves, castling onto the rooks included,
// and the same keys.
TEST(chess960, a_search_thread_copies_the_castling_rules)
{
    pos.chess960 = true;
    set_fen("1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1");
    const std::vector<std::string> moves = sorted_legal_moves();
    ASSERT_NE(std::find(moves.begin(), moves.end(), "e1b1"), moves.end());
    ASSERT_NE(std::find(moves.begin(), moves.end(), "e1g1"), moves.end());
    const uint64_t key = pos.position_key;
    auto copy = std::make_unique<position>(pos);

    std::vector<std::string> helper_moves;
    uint64_t helper_key = 0, castled_key = 0, castled_full_key = 1;
    bool helper_chess960 = false;
    int rights_after = -1;
    std::thread helper([&] {
        pos = *copy;
        helper_chess960 = pos.chess960;
        helper_key = pos.position_key;
        helper_moves = sorted_legal_moves();
        for (const move &m : legal_moves()) {
            if (move_text(m) == "e1b1" && make_move(m)) {
                castled_key = pos.position_key;
                castled_full_key = full_key();
                rights_after = pos.castling_rights;
                unmake_move();
            }
        }
    });
    helper.join();
    EXPECT_TRUE(helper_chess960);
    EXPECT_EQ(helper_key, key);
    EXPECT_EQ(helper_moves, moves);
    EXPECT_EQ(castled_key, castled_full_key);
    EXPECT_EQ(rights_after, BLACK_CASTLING);
}

// A search whose line castles: the tree it walks, with castling written as
// the king taking its rook and not credited as a quiet move (its square
// holds the rook).
TEST(chess960, a_search_tree_with_castling)
{
    pos.chess960 = true;
    expect_search_tree({"rk5r/pp4pp/8/8/8/8/PP4PP/RK5R w KQkq - 0 1", 6, "b1h1",
                        "50 10769 b1h1 h8c8 f1f7 c8c7 f7f8 c7c8 f8f7"});
}

// A refused text leaves the Chess960 game as it was, castling squares and all.
TEST(chess960, a_refused_fen_keeps_the_castling_squares)
{
    pos.chess960 = true;
    set_fen("1r2k1r1/8/8/8/8/8/8/1R2K1R1 w GBgb - 0 1");
    const uint64_t key = pos.position_key;
    const int rights = pos.castling_rights;
    const std::vector<int> rooks(pos.castling_rook_square, pos.castling_rook_square + CASTLING_RIGHT_COUNT);
    const std::vector<int> kings(pos.castling_king_start, pos.castling_king_start + 2);
    const std::vector<int> masks(pos.castling_masks, pos.castling_masks + 64);
    const std::vector<std::string> moves = sorted_legal_moves();
    EXPECT_NE(set_position_from_fen("r3k2r/8/8/8/8/8/8/RR4R1 w HAha - 0 1"), nullptr);
    EXPECT_NE(set_position_from_fen("rk5r/8/8/8/8/8/8/RK5R"), nullptr);
    EXPECT_EQ(pos.position_key, key);
    EXPECT_EQ(pos.castling_rights, rights);
    EXPECT_EQ(std::vector<int>(pos.castling_rook_square, pos.castling_rook_square + CASTLING_RIGHT_COUNT), rooks);
    EXPECT_EQ(std::vector<int>(pos.castling_king_start, pos.castling_king_start + 2), kings);
    EXPECT_EQ(std::vector<int>(pos.castling_masks, pos.castling_masks + 64), masks);
    EXPECT_EQ(sorted_legal_moves(), moves);
}

// UCI writes and reads castling as the king taking its rook; xboard and
// the console as O-O and O-O-O.
TEST(chess960, castling_text_in_each_protocol)
{
    const char *const fen = "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1";
    pos.chess960 = true;
    set_fen(fen);
    run_command("force");
    EXPECT_EQ(run_command("usermove O-O-O"), "");
    EXPECT_EQ(pos.board[SQ_C1], KING);
    EXPECT_EQ(pos.board[SQ_D1], ROOK);
    // A king's move of two files is no castling here.
    EXPECT_EQ(run_command("usermove e8c8"), "Illegal move: e8c8\n");
    EXPECT_EQ(run_command("usermove O-O"), "");
    EXPECT_EQ(pos.board[SQ_G8], -KING);
    EXPECT_EQ(pos.board[SQ_F8], -ROOK);

    reset_session(PROTOCOL_UCI);
    run_command("setoption name UCI_Chess960 value true");
    EXPECT_TRUE(pos.chess960);
    std::string position = std::string("position fen ") + fen + " moves e1g1 e8b8";
    uci_apply_position(&position[0]);
    EXPECT_EQ(pos.board[SQ_G1], KING);
    EXPECT_EQ(pos.board[SQ_F1], ROOK);
    EXPECT_EQ(pos.board[SQ_C8], -KING);
    EXPECT_EQ(pos.board[SQ_D8], -ROOK);
    run_command("setoption name UCI_Chess960 value false");
    EXPECT_FALSE(pos.chess960);
}

}  // namespace
