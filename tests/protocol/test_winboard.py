"""WinBoard (xboard) protocol: the handshake and control words, playing
moves, force mode, take-backs, promotions, illegal moves, hints, stopping
and restarting searches, result lines, thinking output and the effect of
the clock and limit commands."""

import os
import re
import sys
import time
import unittest

from engine_session import (ACCEPTED_FENS, BoardAssertions, CASTLING_BY_FILE, EngineSession, FEATURES, FIRST_MOVES,
                            MODERN, PROMPT, MOVE, REFUSED_FENS, SETH_USAGE, THINKING, classic_only, executable_from_argv,
                            parse_thinking)

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

BOOK_REPLIES_TO_E4 = {"e7e5", "c7c5", "e7e6", "c7c6", "d7d5", "d7d6"}
MOVE_LINE = re.compile(r"^move ")


class WinboardCase(BoardAssertions, unittest.TestCase):
    maxDiff = None
    book = True     # False: the book is switched off at the start

    def setUp(self):
        self.s = EngineSession(EXE, name="xboard")
        self.s.read_text_until(PROMPT)
        self.s.send("xboard", "protover 2")
        self.assertEqual(self.s.read_line(), "")
        self.assertEqual([self.s.read_line() for _ in FEATURES], FEATURES)
        if not self.book:
            self.s.send("book off")
            self.assertEqual(self.s.read_line(), "Book is off")

    def tearDown(self):
        self.s.kill()

    def sync(self, timeout=10):
        return self.s.ping(timeout)

    def read_search(self, pos, end=MOVE_LINE, timeout=20, first_depth=1):
        """Read the thinking lines and the final line of a search on pos.
        Checks the thinking lines: their format, consecutive depths from
        first_depth (from any when None), legal lines of play.  Returns
        (list of (seconds, parsed line), final line, seconds to it)."""
        begun = time.monotonic()
        lines = self.s.read_timed_until(end, timeout, since=begun)
        thinking = []
        for stamp, line in lines[:-1]:
            parsed = parse_thinking(line)
            self.assertIsNotNone(parsed, "not a thinking line: %r" % line)
            thinking.append((stamp, parsed))
            self.assertIsNone(pos.first_illegal(parsed[4]), "illegal line in %r" % line)
        depths = [t[1][0] for t in thinking]
        if depths and first_depth is None:
            first_depth = depths[0]
        self.assertEqual(depths, list(range(first_depth, first_depth + len(depths))),
                         "depths %s" % depths)
        return thinking, lines[-1][1], lines[-1][0]

    def engine_move(self, pos, timeout=20, first_depth=1):
        """Read a search that ends in a "move" line; check the move is legal
        and is the first move of the last thinking line.  Returns (move,
        thinking, seconds)."""
        thinking, line, took = self.read_search(pos, MOVE_LINE, timeout, first_depth)
        m = re.match(r"^move (%s)$" % MOVE, line)
        self.assertIsNotNone(m, "bad move line %r" % line)
        move = m.group(1)
        self.assertIn(move, pos.legal_moves(), "illegal engine move")
        if thinking:
            self.assertEqual(thinking[-1][1][4][0], move,
                             "the move is not the first of the last line")
        return move, thinking, took


class Handshake(WinboardCase):
    def test_control_words(self):
        cases = [
            # (line, lines written in reply)
            ("accepted usermove", []),
            ("accepted ping", []),
            # the protocol's words that ask nothing of the engine, in silence
            ("rejected analyze", []),
            ("rejected reuse", []),
            ("random", []),
            ("computer", []),
            ("result 1-0 {White mates}", []),
            ("result 1/2-1/2 {Draw by repetition}", []),
            ("ping 7", ["pong 7"]),
            ("ping -3", ["pong -3"]),
            ("bk", ["tellopponent Book is off"]),
            ("bk", ["tellopponent Book is on"]),
            ("book off", ["Book is off"]),
            ("book on", ["Book is on"]),
            ("clearh", ["Hash table cleared"]),
            ("seth 0", SETH_USAGE),
            ("seth 8", []),
            ("post", []), ("nopost", []), ("hard", []), ("easy", []),
            ("time 30000", []), ("otim 25000", []), ("level 40 5 0", []),
            ("sd 4", []), ("st 2", []), ("force", []), ("analyze", []), ("exit", []),
            # xboard's memory for the table, and the engine's own options
            ("memory 64", []), ("memory 0", []), ("memory 5000", []), ("memory 16", []),
            ("memory", ["Error (bad size): memory"]),
            ("option MultiPV=3", []), ("option MultiPV=0", []), ("option MultiPV=1", []),
            ("option Limit Strength=1", []), ("option Elo=100", []), ("option Limit Strength=0", []),
            ("option Millisecond Clock=1", []), ("option Move Overhead=9999", []),
            ("option Millisecond Clock=0", []),
            ("cores 0", []), ("cores 99", []), ("cores 1", []),
            ("option Elo", ["Error (bad option): option Elo"]),
            ("option Style=1", ["Error (unknown option): option Style=1"]),
            # the names whole, in any case; out of range in silence
            ("option multipv=0", []), ("option MOVE  OVERHEAD=9999", []),
            ("option Multi=2", ["Error (unknown option): option Multi=2"]),
            ("option UCI_Elo=1000", ["Error (unknown option): option UCI_Elo=1000"]),
            ("exclude e2e4", []), ("include e2e4", []), ("exclude all", []), ("include all", []),
            ("exclude e2e5", ["Error (illegal move): exclude e2e5"]),
            ("include z9", ["Error (illegal move): include z9"]),
            # no analysis, no status
            (".", []),
            ("protover 2", FEATURES),
            # console and UCI words are not WinBoard commands
            ("help", ["Error (unknown command): help"]),
            ("uci", ["Error (unknown command): uci"]),
            ("isready", ["Error (unknown command): isready"]),
            ("Ping 3", ["Error (unknown command): Ping 3"]),
        ]
        for line, reply in cases:
            with self.subTest(line=line):
                self.s.send(line)
                self.assertEqual(self.sync(), reply)
        self.s.send("name Fairy")
        greeting = self.sync()
        self.assertEqual(len(greeting), 1, greeting)
        self.assertRegex(greeting[0], r"^tell Fairy Hi Fairy ! I'm a free chess engine "
                                          r"available on \S.*\. Also with a 3D GUI !$")
        # none of this touched the position
        self.assert_board(Position())
        self.s.quit()

    def test_end_of_input_during_a_search_plays_and_exits(self):
        # the search has a deadline of its own: it goes on to it, plays its
        # answer, and the engine exits
        self.s.send("book off", "st 2", "usermove e2e4")
        self.s.expect(re.compile(r"^1 "))
        begun = time.monotonic()
        rest = self.s.close(timeout=10)
        self.assertGreater(time.monotonic() - begun, 1.0)
        moves = re.findall(r"^move (%s)$" % MOVE, rest, re.M)
        self.assertEqual(len(moves), 1, rest)
        self.assertIn(moves[0], Position().play("e2e4").legal_moves())
        thinking = [parse_thinking(l) for l in rest.split("\n") if parse_thinking(l)]
        self.assertTrue(thinking, rest)
        self.assertEqual(thinking[-1][4][0], moves[0])

    def test_quit_during_a_search(self):
        self.s.send("book off", "st 30", "usermove e2e4")
        self.s.expect(re.compile(r"^1 "))
        begun = time.monotonic()
        rest = self.s.quit()
        self.assertLess(time.monotonic() - begun, 2.0)
        self.assertNotRegex(rest, r"(?m)^move ")


class Options(WinboardCase):
    book = False

    def test_multipv_gives_thinking_lines_per_depth_and_plays_the_first(self):
        self.s.send("option MultiPV=2", "sd 4", "usermove e2e4")
        pos = Position().play("e2e4")
        lines = self.s.read_until(MOVE_LINE, 20)
        thinking = [parse_thinking(l) for l in lines[:-1]]
        self.assertNotIn(None, thinking, lines)
        for t in thinking:
            self.assertIsNone(pos.first_illegal(t[4]), t)
        self.assertEqual([t[0] for t in thinking], [1, 1, 2, 2, 3, 3, 4, 4])
        for d in range(4):
            self.assertNotEqual(thinking[2 * d][4][0], thinking[2 * d + 1][4][0])
        self.assertEqual(lines[-1], "move " + thinking[-2][4][0])


class Playing(WinboardCase):
    def test_usermove_gets_a_book_reply(self):
        self.s.send("new", "usermove e2e4")
        move, thinking, took = self.engine_move(Position().play("e2e4"))
        self.assertEqual(thinking, [], "the book answers without thinking")
        self.assertIn(move, BOOK_REPLIES_TO_E4)
        self.assertLess(took, 0.99)
        self.assert_board(Position().play(["e2e4", move]))

    def test_setboard_switches_the_book_off(self):
        self.s.send("new", "sd 2",
                    "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                    "usermove e2e4")
        move, thinking, _ = self.engine_move(Position().play("e2e4"))
        self.assertEqual(len(thinking), 2)
        # a new game switches it back on
        self.s.send("new", "usermove d2d4")
        move, thinking, _ = self.engine_move(Position().play("d2d4"))
        self.assertEqual(thinking, [])

    def test_a_refused_setboard_is_reported_and_keeps_the_game(self):
        self.s.send("new", "force", "usermove e2e4")
        self.assertEqual(self.sync(), [])
        pos = Position().play("e2e4")
        for fen, why in REFUSED_FENS:
            with self.subTest(fen=fen):
                self.s.send("setboard " + fen)
                self.assertEqual(self.sync(), ["tellusererror Illegal position: " + (fen or why)])
                self.assert_board(pos)
        # still the game of "new": the book answers, without thinking
        self.s.send("go")
        move, thinking, _ = self.engine_move(pos)
        self.assertEqual(thinking, [])
        self.assertIn(move, BOOK_REPLIES_TO_E4)

    def test_setboard_takes_what_interfaces_and_files_write(self):
        for sent, read in ACCEPTED_FENS:
            with self.subTest(fen=sent):
                self.s.send("setboard " + sent)
                self.assertEqual(self.sync(), [])
                self.assert_board(Position(read))

    def test_castling_rights_by_file(self):
        # xboard has no reply for a dropped right: the set-up is silent
        for sent, read, _ in CASTLING_BY_FILE:
            with self.subTest(fen=sent):
                self.s.send("new", "setboard " + sent)
                self.assertEqual(self.sync(), [])
                self.assert_board(Position(read))

    def test_force_mode_and_go(self):
        self.s.send("new", "sd 2", "book off", "force", "usermove e2e4", "usermove e7e5")
        self.assertEqual(self.sync(), ["Book is off"], "force mode must not answer")
        pos = Position().play("e2e4 e7e5")
        self.assert_board(pos)
        # go: the engine plays the side to move, here White, and keeps it
        self.s.send("go")
        move, thinking, _ = self.engine_move(pos)
        self.assertEqual(len(thinking), 2)
        pos.push(move)
        reply = "b8c6" if "b8c6" in pos.legal_moves() else sorted(pos.legal_moves())[0]
        self.s.send("usermove " + reply)
        pos.push(reply)
        move, _, _ = self.engine_move(pos)
        pos.push(move)
        self.assert_board(pos)

    def test_undo_and_remove(self):
        self.s.send("new", "force", "undo", "remove", "usermove e2e4", "remove")
        self.assertEqual(self.sync(), [], "take-backs print nothing under WinBoard")
        self.assert_board(Position().play("e2e4"))
        self.s.send("usermove e7e5", "usermove g1f3", "undo")
        self.assertEqual(self.sync(), [])
        self.assert_board(Position().play("e2e4 e7e5"))
        self.s.send("remove")
        self.assert_board(Position())
        self.s.send("undo")
        self.assert_board(Position())

    def test_promotion_letters(self):
        white = "8/4P1k1/8/8/8/8/P7/4K3 w - - 0 1"
        black = "4k3/8/8/8/8/7P/p5K1/8 b - - 0 1"
        cases = [
            # (position, move text, the move it stands for)
            (white, "e7e8", "e7e8q"),
            (white, "e7e8q", "e7e8q"),
            (white, "e7e8n", "e7e8n"),
            (white, "e7e8r", "e7e8r"),
            (white, "e7e8b", "e7e8b"),
            (white, "e7e8x", "e7e8q"),
            (white, "e7e8N", "e7e8q"),
            (black, "a2a1", "a2a1q"),
            (black, "a2a1r", "a2a1r"),
            (black, "a2a1n", "a2a1n"),
            (black, "a2a1b", "a2a1b"),
            # a letter behind a move that is no promotion is ignored
            (white, "a2a3n", "a2a3"),
            (black, "e8d8q", "e8d8"),
        ]
        for fen, text, meant in cases:
            with self.subTest(fen=fen, move=text):
                self.s.send("setboard " + fen, "force", "usermove " + text)
                self.assertEqual(self.sync(), [])
                self.assert_board(Position(fen).push(meant))

    def test_illegal_moves(self):
        start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
        cases = [
            (start, "e2e5"),        # no such pawn move
            (start, "e7e5"),        # the other side's piece
            (start, "e3e4"),        # empty origin
            (start, "a1a3"),        # blocked
            (start, "e1e2"),        # onto an own piece
            (start, "i1h3"),        # not a square
            (start, "e2"),
            (start, "e2e"),
            ("4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3"),      # pinned bishop
            ("4r1k1/8/8/8/8/8/8/3K4 w - - 0 1", "d1e1"),        # into check
            ("5rk1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1"),        # castling through check
            ("4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1"),         # castling without right
            ("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6"),       # en passant, no square
            # en-passant squares that the position cannot have are ignored:
            # no pawn beyond the square, or the square on the wrong rank
            ("4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1", "e5d6"),
            ("4k3/8/8/8/8/8/3NP3/4K3 w - d3 0 1", "e2d3"),
            ("4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", "e1e2xq"),      # into check, long text
        ]
        for fen, text in cases:
            with self.subTest(fen=fen, move=text):
                self.s.send("setboard " + fen, "force", "usermove " + text)
                self.assertEqual(self.sync(), ["Illegal move: " + text])
                self.assert_board(Position(fen))
        # a move that is illegal changes nothing: the engine does not answer
        self.s.send("new", "usermove e2e5")
        self.assertEqual(self.sync(), ["Illegal move: e2e5"])
        self.assert_board(Position())

    def test_special_moves_are_played(self):
        cases = [
            # (position, move, the position as the engine should read it)
            ("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", None),
            ("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", None),
            # an occupied en-passant square is no en-passant square: the
            # knight is taken and the pawn beside stays
            ("4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6",
             "4k3/8/3n4/3pP3/8/8/8/4K3 w - - 0 1"),
            ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", None),
            ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", None),
            ("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", None),
            ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", None),   # takes a right each
        ]
        for fen, text, meant in cases:
            with self.subTest(fen=fen, move=text):
                self.s.send("setboard " + fen, "force", "usermove " + text)
                self.assertEqual(self.sync(), [])
                self.assert_board(Position(meant or fen).push(text))


class Hints(WinboardCase):
    def test_hint_from_the_book_then_by_search(self):
        self.s.send("new", "sd 2", "hint")
        lines = self.sync()
        self.assertEqual(len(lines), 1, lines)
        m = re.match(r"^Hint: (%s)$" % MOVE, lines[0])
        self.assertIsNotNone(m, lines)
        self.assertIn(m.group(1), FIRST_MOVES)
        self.assert_board(Position())
        # without the book: a one-second search at full depth
        self.s.send("book off", "force", "usermove e2e4")
        self.assertEqual(self.sync(), ["Book is off"])
        pos = Position().play("e2e4")
        self.s.send("hint")
        thinking, line, took = self.read_search(pos, re.compile(r"^Hint: "))
        self.assertRegex(line, r"^Hint: %s$" % MOVE)
        self.assertIn(line.split()[1], pos.legal_moves())
        self.assertGreater(len(thinking), 2, "the hint search ignores the depth limit")
        self.assertGreater(took, 0.8)
        self.assertLess(took, 1.6)
        self.assert_board(pos)
        # ... and leaves the limit of sd 2 in force
        self.s.send("go")
        move, thinking, _ = self.engine_move(pos)
        self.assertEqual(len(thinking), 2)


class Interrupting(WinboardCase):
    book = False

    def test_ping_while_thinking(self):
        begun = time.monotonic()
        self.s.send("st 3", "usermove e2e4")
        self.s.expect(re.compile(r"^1 "))
        time.sleep(0.5)
        sent = time.monotonic()
        self.s.send("ping 7")
        lines = self.s.read_timed_until("pong 7", 5, since=sent)
        self.assertLess(lines[-1][0], 0.3, "pong came late")
        # several lines in one write are all taken during the search
        time.sleep(0.2)
        sent = time.monotonic()
        self.s.send("ping 8", "ping 9", "ping 10")
        lines += self.s.read_timed_until(MOVE_LINE, 10, since=sent)
        pongs = [(stamp, line) for stamp, line in lines if line.startswith("pong")]
        self.assertEqual([line for _, line in pongs], ["pong 7", "pong 8", "pong 9", "pong 10"],
                         "pongs before the move: %s" % lines)
        self.assertLess(pongs[-1][0], 0.3, "pong came late")
        self.assertFalse([l for _, l in lines if not (l.startswith("pong") or l.startswith("move")
                                                      or parse_thinking(l))], lines)
        took = time.monotonic() - begun
        self.assertGreater(took, 2.8)
        self.assertLess(took, 3.6)

    def test_thinking_time_is_in_centiseconds(self):
        pos = Position().play("e2e4")
        self.s.send("st 2", "usermove e2e4")
        move, thinking, took = self.engine_move(pos)
        self.assertGreater(took, 1.8)
        self.assertLess(took, 2.6)
        late = [t for t in thinking if t[0] > 0.3]
        self.assertTrue(late, "no thinking line after 0.3 s: %s" % thinking)
        for stamp, (depth, score, cs, nodes, pv) in thinking:
            self.assertLessEqual(abs(stamp * 100 - cs), 20,
                                 "line at %.2fs says %d" % (stamp, cs))
        nodes = [t[1][3] for t in thinking]
        self.assertEqual(nodes, sorted(nodes))

    def test_move_now(self):
        self.s.send("st 30", "usermove e2e4")
        self.s.expect(re.compile(r"^3 "))
        time.sleep(0.3)
        sent = time.monotonic()
        self.s.send("?")
        move, _, _ = self.engine_move(Position().play("e2e4"), first_depth=None)
        self.assertLess(time.monotonic() - sent, 0.5)
        self.assert_board(Position().play(["e2e4", move]))

    def test_new_during_a_search(self):
        self.s.send("st 30", "usermove e2e4")
        self.s.expect(re.compile(r"^2 "))
        time.sleep(0.3)
        self.s.send("new")
        time.sleep(0.5)
        lines = self.sync()
        self.assertFalse([l for l in lines if l.startswith("move")], lines)
        self.assert_board(Position())
        # the engine plays Black again, out of force mode
        self.s.send("st 1", "usermove d2d4")
        move, _, took = self.engine_move(Position().play("d2d4"))
        self.assertLess(took, 1.6)

    def test_new_drops_what_was_kept_before_it(self):
        # Commands that would search or change the position wait for the
        # running search; a "new" behind them ends the game they were for.
        ruy = "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4"
        kept_lines = [
            ["go"],
            ["setboard 8/8/8/4k3/8/8/8/4K2R w K - 0 1"],
            ["usermove e2e4"],
            ["undo", "hint"],
            ["go", "setboard 8/8/8/4k3/8/8/8/4K2R w K - 0 1", "go"],
        ]
        for kept in kept_lines:
            with self.subTest(kept=kept):
                self.s.send("setboard " + ruy, "st 30", "go")
                self.s.expect(THINKING)
                time.sleep(0.3)
                # "st 1" acts at once: a kept search would answer within 2 s
                self.s.send(*(kept + ["st 1", "new"]))
                time.sleep(2.5)
                lines = self.sync()
                self.assertFalse([l for l in lines if l.startswith(("move", "Hint"))], lines)
                self.assert_board(Position())
                # the engine plays Black in the new game
                self.s.send("st 1", "usermove d2d4")
                self.engine_move(Position().play("d2d4"))
                self.sync()

    def test_force_right_behind_new_during_a_search_survives_the_reset(self):
        # xboard ends a game with "new" and "force" in one write, often while
        # the engine still thinks: force mode must hold for the next game.
        self.s.send("book off", "st 5", "force", "usermove e2e4", "go")
        self.s.expect(THINKING)
        self.s.send("new", "force", "ping 99")
        lines = self.s.read_until("pong 99", 10)
        self.assertFalse([l for l in lines if l.startswith("move ")], lines)
        self.s.send("usermove e2e4")
        self.assertFalse([l for l in self.sync() if l.startswith("move ")])


class Results(WinboardCase):
    def test_result_lines(self):
        cases = [
            ("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "1-0 {White mates}"),
            ("r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", "0-1 {Black mates}"),
            ("7k/8/6K1/5Q2/8/8/8/8 w - - 0 1", "f5f7", "1/2-1/2 {Stalemate}"),
            ("k7/8/8/8/8/8/r7/KN6 w - - 0 1", "a1a2",
             "1/2-1/2 {Draw by insufficient material}"),
            ("k7/8/8/8/8/8/r7/KB6 w - - 0 1", "a1a2",
             "1/2-1/2 {Draw by insufficient material}"),
            ("k7/8/8/8/8/8/q7/K7 w - - 0 1", "a1a2",
             "1/2-1/2 {Draw by insufficient material}"),
            ("k7/8/8/8/8/8/8/KR6 w - - 99 80", "b1b2", "1/2-1/2 {Draw by fifty move rule}"),
            # mate on the hundredth half-move is still mate
            ("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", "a1a8", "1-0 {White mates}"),
            # no result: enough material, or a pawn left
            ("k7/8/8/8/8/8/r7/KR6 w - - 0 1", "a1a2", None),
            ("k7/8/8/8/8/8/n7/KBN5 w - - 0 1", "a1a2", None),
            ("k7/8/8/8/8/8/r7/K6P w - - 0 1", "a1a2", None),
            ("k7/8/8/8/8/8/8/KR6 w - - 98 80", "b1b2", None),
        ]
        for fen, move, result in cases:
            with self.subTest(fen=fen, move=move):
                self.s.send("setboard " + fen, "force", "usermove " + move)
                self.assertEqual(self.sync(), [result] if result else [])

    def test_threefold_repetition(self):
        self.s.send("new", "force")
        moves = "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8".split()
        for i, move in enumerate(moves):
            self.s.send("usermove " + move)
            expected = ["1/2-1/2 {Draw by repetition}"] if i == 7 else []
            self.assertEqual(self.sync(), expected, "after %s" % moves[:i + 1])

    def test_no_search_after_the_end_until_a_take_back(self):
        self.s.send("sd 3", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "usermove a1a8")
        # the user's mate ends the game: the engine does not answer
        time.sleep(0.3)
        self.assertEqual(self.sync(), ["1-0 {White mates}"])
        self.s.send("go")
        time.sleep(0.3)
        self.assertEqual(self.sync(), [])
        # after undo it plays again, here for White, and finds the mate
        self.s.send("undo", "go")
        move, _, _ = self.engine_move(Position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"))
        self.assertEqual(move, "a1a8")
        self.assertEqual(self.s.read_line(), "1-0 {White mates}")
        self.assertEqual(self.sync(), [])


class Limits(WinboardCase):
    book = False

    def test_sd_limits_the_depth(self):
        for depth in (1, 2, 4):
            with self.subTest(depth=depth):
                self.s.send("new", "sd %d" % depth, "usermove e2e4")
                _, thinking, _ = self.engine_move(Position().play("e2e4"))
                self.assertEqual(len(thinking), depth)

    def test_st_limits_the_time(self):
        # The move arrives within its second, with a margin for the way to
        # the interface: xboard's flag falls at 1 s.
        self.s.send("st 1", "usermove e2e4")
        move, thinking, took = self.engine_move(Position().play("e2e4"))
        self.assertGreater(took, 0.9)
        self.assertLess(took, 0.99)
        self.assertGreater(len(thinking), 3)

    @classic_only
    def test_level_brings_back_the_clock(self):
        # sd 2 first; level switches the clock-driven budget on again, and
        # with 8 s left the budget is 1 s with the depth limited to 6
        pos = Position().play("e2e4")
        self.s.send("sd 2", "level 0 1 0", "time 800", "otim 800", "usermove e2e4")
        move, thinking, took = self.engine_move(pos)
        # How deep a second goes depends on the build: check the limits only.
        self.assertGreater(len(thinking), 2)
        self.assertLessEqual(len(thinking), 6)
        pos.push(move)
        # 15 s left: depth limit 7
        reply = sorted(pos.legal_moves())[0]
        pos.push(reply)
        self.s.send("time 1500", "otim 1500", "usermove " + reply)
        move, thinking, took = self.engine_move(pos)
        self.assertLessEqual(len(thinking), 7)

    @classic_only
    def test_clock_budget(self):
        # the whole game in the clock: 90 s / 45 = 2 s per move
        pos = Position().play("e2e4")
        self.s.send("level 0 2 0", "time 9000", "otim 9000", "usermove e2e4")
        move, thinking, took = self.engine_move(pos)
        self.assertGreater(took, 1.8)
        self.assertLess(took, 2.6)
        self.assertGreater(len(thinking), 3)

    @classic_only
    def test_moves_to_go_counts_down(self):
        # 3 moves in the control and 6 s left: 2 s; then 2 moves to go: 3 s
        pos = Position().play("d2d4")
        self.s.send("level 3 1 0", "time 600", "otim 600", "usermove d2d4")
        move, _, took = self.engine_move(pos)
        self.assertGreater(took, 1.8)
        self.assertLess(took, 2.6)
        pos.push(move)
        reply = sorted(pos.legal_moves())[0]
        pos.push(reply)
        self.s.send("time 600", "otim 600", "usermove " + reply)
        move, _, took = self.engine_move(pos)
        self.assertGreater(took, 2.8)
        self.assertLess(took, 3.6)

    def test_a_move_never_takes_more_than_the_clock_leaves(self):
        # One second left for 40 moves: its share; 800 ms left for the last
        # move of a control: most of it, and the move arrives within it.
        pos = Position().play("e2e4")
        self.s.send("level 40 5 0", "time 100", "otim 100", "usermove e2e4")
        move, _, took = self.engine_move(pos)
        # the modern search may run to its hard limit, four times its share
        self.assertLess(took, 0.3 if MODERN else 0.2)
        pos.push(move)
        reply = sorted(pos.legal_moves())[0]
        pos.push(reply)
        self.s.send("level 1 5 0", "time 80", "otim 80", "usermove " + reply)
        move, _, took = self.engine_move(pos)
        if not MODERN:  # the modern search's clock keeps more in hand
            self.assertGreater(took, 0.5)
        self.assertLess(took, 0.8)

    def test_analyze_keeps_force_mode_over_new(self):
        # the analysis of the game after "new" shows its thinking, no move
        self.s.send("sd 2", "analyze", "new", "usermove e2e4")
        time.sleep(0.3)
        lines = self.sync()
        self.assertFalse([l for l in lines if not parse_thinking(l)], lines)
        self.s.send("exit")
        self.sync()
        self.s.send("new", "usermove e2e4")
        self.engine_move(Position().play("e2e4"))


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
