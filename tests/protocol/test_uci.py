"""UCI protocol: identification, isready, options, position, go with its
limits, pondering, info lines, the fallback and quitting."""

import os
import re
import sys
import time
import unittest

from engine_session import (ACCEPTED_FENS, BoardAssertions, CASTLING_BY_FILE, CASTLING_DROPPED, EngineSession,
                            FIRST_MOVES, MODERN, PROMPT, MOVE, REFUSED_FENS, SETH_USAGE, classic_only,
                            executable_from_argv)

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

EXE = None

ID_RE = re.compile(
    r"\A\nid name Quelmar v1\.64\nid author [^\n]+\n"
    + re.escape("option name OwnBook type check default true\n"
                "option name BookFile type string default <empty>\n"
                "option name Book Best Move type check default false\n"
                "option name Ponder type check default false\n"
                "option name Hash type spin default 16 min 1 max 1024\n"
                "option name Clear Hash type button\n"
                "option name Threads type spin default 1 min 1 max 64\n"
                "option name UCI_Chess960 type check default false\n"
                "option name MultiPV type spin default 1 min 1 max 64\n"
                "option name UCI_LimitStrength type check default false\n"
                "option name UCI_Elo type spin default 1500 min 800 max 2100\n"
                "option name Millisecond Clock type check default false\n"
                "option name Move Overhead type spin default 50 min 0 max 5000\n"
                "option name UCI_AnalyseMode type check default false\n"
                "option name Modern Search type check default false\n"
                "option name GaviotaTbPath type string default <empty>\n"
                "option name GaviotaTbCache type spin default 32 min 1 max 1024\n"
                "uciok\n") + r"\Z")
INFO_RE = re.compile(r"^info depth (\d+) seldepth \d+ score (cp|mate) (-?\d+) time (\d+) nodes (\d+)"
                     r"(?: nps (\d+))? hashfull \d+ pv((?: %s)+)$" % MOVE)
# what a long search says inside a depth: the root move it searches, and
# the score of a root search that failed high or low
CURRMOVE_RE = re.compile(r"^info currmove (%s) currmovenumber ([1-9]\d*)$" % MOVE)
BOUND_RE = re.compile(r"^info depth (\d+) seldepth \d+(?: multipv \d+)? score (?:cp|mate) -?\d+ (lowerbound|upperbound)"
                      r" time \d+ nodes \d+(?: nps \d+)? hashfull \d+ pv((?: %s)*)$" % MOVE)
BESTMOVE_RE = re.compile(r"^bestmove (%s)(?: ponder (%s))?$" % (MOVE, MOVE))
BESTMOVE = re.compile(r"^bestmove ")
# the one info line of a move from the book, which no search gave
BOOK_INFO_RE = re.compile(r"^info depth 0 score cp 0 time 0 nodes 0 pv (%s)$" % MOVE)


class UciCase(BoardAssertions, unittest.TestCase):
    maxDiff = None

    ini = None

    def setUp(self):
        self.s = EngineSession(EXE, ini=self.ini, name="uci")
        self.s.read_text_until(PROMPT)
        self.s.send("uci")
        self.id_text = self.s.read_text_until("uciok\n")

    def tearDown(self):
        self.s.kill()

    def sync(self, timeout=10):
        """Send isready and return the lines written before readyok."""
        self.s.send("isready")
        return self.s.read_until("readyok", timeout)[:-1]

    def is_progress_line(self, pos, line):
        """Whether line is a long search's report inside a depth (a root
        move, a failed score), checked against the root pos."""
        m = CURRMOVE_RE.match(line)
        if m:
            self.assertIn(m.group(1), pos.legal_moves(), line)
            return True
        m = BOUND_RE.match(line)
        if m:
            self.assertIsNone(pos.first_illegal(m.group(3).split()), "illegal line in %r" % line)
            return True
        return False

    def search(self, pos, timeout=20, first_depth=1):
        """Read the info lines and the bestmove line of a search on pos and
        check them.  Returns (info list of (seconds, depth, kind, score,
        nodes, pv), best move, ponder move or None, seconds taken)."""
        lines = self.s.read_timed_until(BESTMOVE, timeout)
        infos = []
        for stamp, line in lines[:-1]:
            if self.is_progress_line(pos, line):
                continue
            m = INFO_RE.match(line)
            self.assertIsNotNone(m, "not an info line: %r" % line)
            depth, kind, score, ms, nodes, nps, pv = m.groups()
            ms, nodes = int(ms), int(nodes)
            if ms > 0:
                self.assertEqual(nps, str(nodes * 1000 // ms), line)
            else:
                self.assertIsNone(nps, line)
            pv = pv.split()
            self.assertIsNone(pos.first_illegal(pv), "illegal line in %r" % line)
            infos.append((stamp, int(depth), kind, int(score), nodes, pv))
        depths = [i[1] for i in infos]
        if depths:
            start = depths[0] if first_depth is None else first_depth
            self.assertEqual(depths, list(range(start, start + len(depths))), depths)
        m = BESTMOVE_RE.match(lines[-1][1])
        self.assertIsNotNone(m, "bad bestmove line %r" % lines[-1][1])
        best, ponder = m.groups()
        self.assertIn(best, pos.legal_moves())
        if ponder is not None:
            self.assertIn(ponder, pos.copy().push(best).legal_moves(),
                          "ponder move not legal after the best move")
        if infos:
            self.assertEqual(infos[-1][5][0], best)
            if len(infos[-1][5]) >= 2:
                self.assertEqual(ponder, infos[-1][5][1])
        return infos, best, ponder, lines[-1][0]


class Identification(UciCase):
    def test_identification_block(self):
        self.assertRegex(self.id_text, ID_RE)
        # nothing follows, not even a prompt
        self.assertEqual(self.sync(), [])

    def test_fallback_and_mode(self):
        for line in ["debug on", "register later", "xboard", "help",
                     "protover 2", "new", "usermove e2e4", "Stop", "pos"]:
            with self.subTest(line=line):
                self.s.send(line)
                self.assertEqual(self.sync(), ["Error (unknown command): " + line])
        self.s.send("uci")
        self.assertRegex(self.s.read_text_until("uciok\n"), ID_RE)

    def test_ucinewgame_is_accepted_in_silence(self):
        self.s.send("ucinewgame")
        self.assertEqual(self.sync(), [])
        self.s.send("position startpos moves e2e4", "go depth 2")
        lines = self.s.read_until(BESTMOVE, 10)
        self.assertIn(BESTMOVE_RE.match(lines[-1]).group(1), Position().play("e2e4").legal_moves())

    def test_quit(self):
        self.assertEqual(self.sync(), [])
        self.s.quit()

    def test_quit_during_a_search(self):
        self.s.send("setoption name OwnBook value false",
                    "position startpos moves e2e4", "go infinite")
        self.s.expect(re.compile(r"^info depth 2 "))
        begun = time.monotonic()
        rest = self.s.quit()
        self.assertLess(time.monotonic() - begun, 2.0)
        self.assertNotIn("bestmove", rest)

    def test_end_of_input_during_a_search_answers_and_exits(self):
        self.s.send("setoption name OwnBook value false",
                    "position startpos moves e2e4", "go infinite")
        self.s.expect(re.compile(r"^info depth 2 "))
        rest = self.s.close(timeout=5)
        best = re.findall(r"^bestmove (%s)" % MOVE, rest, re.M)
        self.assertEqual(len(best), 1, rest)
        self.assertIn(best[0], Position().play("e2e4").legal_moves())


class IdentificationWithConfig(UciCase):
    ini = "HASHTABLE_SIZE 64\n"

    def test_hash_option_always_says_16(self):
        self.assertRegex(self.id_text, ID_RE)


class Options(UciCase):
    def book_answers(self, go="go depth 1"):
        """Does the start position's first move come from the book?  Its
        answer is one info line that shows the move, then the move."""
        self.s.send("position startpos", go)
        lines = self.s.read_until(BESTMOVE, 20)
        book = BOOK_INFO_RE.match(lines[0])
        if book:
            self.assertEqual(lines[1:], ["bestmove " + book.group(1)])
            self.assertIn(book.group(1), FIRST_MOVES)
        else:
            self.assertTrue(all(INFO_RE.match(l) and not l.startswith("info depth 0 ") for l in lines[:-1]),
                            lines)
        return bool(book)

    def test_option_lines_and_their_replies(self):
        cases = [
            ("setoption name Hash value 64", []),
            ("setoption name Hash value 1", []),
            # out of range: the nearest size, said in an info line, never console text
            ("setoption name Hash value 2000", ["info string Hash 2000 is out of range, set to 1024 MB"]),
            ("setoption name Hash value 0", ["info string Hash 0 is out of range, set to 1 MB"]),
            ("setoption name Hash value -5", ["info string Hash -5 is out of range, set to 1 MB"]),
            ("setoption name Hash", ["info string Hash needs a size in MB, from 1 to 1024"]),
            ("setoption name Clear Hash", []),
            ("setoption name Ponder value true", []),
            ("setoption name Ponder value false", []),
            ("setoption name OwnBook value true", []),
            ("setoption name Threads value 1", []),
            ("setoption name Threads value 64", []),
            ("setoption name Threads value 65", ["info string Threads 65 is out of range, set to 64"]),
            ("setoption name Threads value 0", ["info string Threads 0 is out of range, set to 1"]),
            ("setoption name Threads", ["info string Threads needs a count, from 1 to 64"]),
            ("setoption name Threads value 1", []),
            ("setoption name Style value Risky", ["info string No such option: Style"]),
            ("setoption name MultiPV value 64", []),
            ("setoption name MultiPV value 1", []),
            ("setoption name MultiPV value 0", ["info string MultiPV 0 is out of range, set to 1"]),
            ("setoption name MultiPV value 65", ["info string MultiPV 65 is out of range, set to 64"]),
            ("setoption name MultiPV", ["info string MultiPV needs a number from 1 to 64"]),
            ("setoption name UCI_LimitStrength value true", []),
            ("setoption name UCI_LimitStrength value false", []),
            ("setoption name UCI_Elo value 800", []),
            ("setoption name UCI_Elo value 2100", []),
            ("setoption name UCI_Elo value 799", ["info string UCI_Elo 799 is out of range, set to 800"]),
            ("setoption name UCI_Elo value 3000", ["info string UCI_Elo 3000 is out of range, set to 2100"]),
            ("setoption name UCI_Elo value strong", ["info string UCI_Elo needs a number from 800 to 2100"]),
            ("setoption name Millisecond Clock value true", []),
            ("setoption name Millisecond Clock value false", []),
            ("setoption name Move Overhead value 0", []),
            ("setoption name Move Overhead value 5000", []),
            ("setoption name Move Overhead value -1", ["info string Move Overhead -1 is out of range, set to 0"]),
            ("setoption name Move Overhead value 5001",
             ["info string Move Overhead 5001 is out of range, set to 5000"]),
            ("setoption name UCI_AnalyseMode value true", []),
            ("setoption name UCI_AnalyseMode value false", []),
        ]
        for line, reply in cases:
            with self.subTest(line=line):
                self.s.send(line)
                # a table of 1024 MB takes a while to clear on a loaded machine
                self.assertEqual(self.sync(timeout=60), reply)

    def test_an_option_is_named_by_its_whole_name_in_any_case(self):
        cases = [
            # another option's name inside a value or a longer name names nothing
            ("setoption name Bar value /x/Hash", ["info string No such option: Bar"]),
            ("setoption name SyzygyPath value /tb/Threads", ["info string No such option: SyzygyPath"]),
            ("setoption name Foo value 3", ["info string No such option: Foo"]),
            ("setoption name Hash Size value 3000", ["info string No such option: Hash Size"]),
            ("setoption name MultiPVs value 0", ["info string No such option: MultiPVs"]),
            ("setoption name Clear", ["info string No such option: Clear"]),
            ("setoption name Clear Hash value 5", []),
            ("setoption name", ["info string setoption needs the name of an option"]),
            # any case, runs of blanks as one; the reply names the option as listed
            ("setoption name multipv value 0", ["info string MultiPV 0 is out of range, set to 1"]),
            ("setoption name MOVE   overhead   value 6000",
             ["info string Move Overhead 6000 is out of range, set to 5000"]),
            ("setoption name threads", ["info string Threads needs a count, from 1 to 64"]),
            ("setoption name uci_elo value 3000", ["info string UCI_Elo 3000 is out of range, set to 2100"]),
        ]
        for line, reply in cases:
            with self.subTest(line=line):
                self.s.send(line)
                self.assertEqual(self.sync(), reply)

    def test_own_book(self):
        self.assertTrue(self.book_answers())
        cases = [
            ("setoption name OwnBook value false", False),
            ("setoption name OwnBook value true", True),
            ("setoption name OwnBook value True", False),
            ("setoption name OwnBook value true", True),
            ("setoption name OwnBook value true\r", False),   # the CR stays in the value
            ("setoption name OwnBook value true", True),
            ("setoption name OwnBook", False),
            ("setoption name ownbook value true", True),
            ("setoption name OWNBOOK value false", False),
        ]
        for line, on in cases:
            with self.subTest(line=line):
                self.s.send(line)
                self.assertEqual(self.sync(), [])
                self.assertEqual(self.book_answers(), on)

    def test_analyse_mode_keeps_the_book_out(self):
        # pychess analyses with "go movetime": the book must not answer it
        cases = [
            ("setoption name UCI_AnalyseMode value true", False),
            ("setoption name UCI_AnalyseMode value false", True),
            ("setoption name UCI_AnalyseMode value true", False),
            ("setoption name UCI_AnalyseMode", True),
        ]
        for line, book in cases:
            with self.subTest(line=line):
                self.s.send(line)
                self.assertEqual(self.sync(), [])
                self.assertEqual(self.book_answers("go movetime 300"), book)

    def test_clear_hash_forgets_the_previous_search(self):
        # a search from an empty table is repeated exactly after Clear Hash;
        # without it the table left by the last search changes the counts
        self.s.send("setoption name OwnBook value false")
        pos = Position().play("e2e4 e7e5")

        def search_counts():
            self.s.send("position startpos moves e2e4 e7e5", "go depth 6")
            infos, _, _, _ = self.search(pos)
            return [(i[1], i[2], i[3], i[4], i[5]) for i in infos]

        first = search_counts()
        self.s.send("setoption name Clear Hash")
        self.assertEqual(search_counts(), first)
        self.assertNotEqual(search_counts(), first)


INFO_LINE_RE = re.compile(r"^info depth (\d+) seldepth \d+ multipv (\d+) score (cp|mate) (-?\d+) time \d+ nodes \d+"
                          r"(?: nps \d+)? hashfull \d+ pv((?: %s)+)$" % MOVE)


class SeveralLines(UciCase):
    def lines_of_search(self, pos, go):
        """The (depth, line number, first move) of each numbered info line of
        a "go" on pos, and its best move."""
        self.s.send(go)
        lines = self.s.read_until(BESTMOVE, 20)
        shown = []
        for line in lines[:-1]:
            if self.is_progress_line(pos, line):
                continue
            m = INFO_LINE_RE.match(line)
            self.assertIsNotNone(m, "not a numbered info line: %r" % line)
            moves = m.group(5).split()
            self.assertIsNone(pos.first_illegal(moves), line)
            shown.append((int(m.group(1)), int(m.group(2)), moves[0]))
        return shown, BESTMOVE_RE.match(lines[-1]).group(1)

    def test_multipv_reports_the_best_lines_of_each_depth_and_plays_the_first(self):
        self.s.send("setoption name OwnBook value false", "setoption name MultiPV value 3",
                    "position startpos moves e2e4")
        pos = Position().play("e2e4")
        shown, best = self.lines_of_search(pos, "go depth 5")
        self.assertEqual([(d, k) for d, k, _ in shown], [(d, k) for d in range(1, 6) for k in (1, 2, 3)])
        for d in range(1, 6):
            self.assertEqual(len({m for dd, _, m in shown if dd == d}), 3, shown)
        self.assertEqual(best, shown[-3][2])
        # more lines than moves: every legal move once per depth
        king = "4k3/8/8/8/8/8/8/4K2R w - - 0 1"
        self.s.send("setoption name MultiPV value 64", "position fen " + king)
        shown, best = self.lines_of_search(Position(king), "go depth 2")
        moves = len(Position(king).legal_moves())
        self.assertEqual([(d, k) for d, k, _ in shown], [(d, k) for d in (1, 2) for k in range(1, moves + 1)])
        # the name in any case
        self.s.send("setoption name multipv value 2", "position startpos moves e2e4")
        shown, best = self.lines_of_search(pos, "go depth 2")
        self.assertEqual([(d, k) for d, k, _ in shown], [(1, 1), (1, 2), (2, 1), (2, 2)])
        # back to one line: today's info lines, without "multipv"
        self.s.send("setoption name MultiPV value 1", "position startpos moves e2e4", "go depth 4")
        infos, best, _, _ = self.search(pos)
        self.assertEqual([i[1] for i in infos], [1, 2, 3, 4])

    def test_a_weak_level_caps_the_depth_and_draws_among_lines(self):
        self.s.send("setoption name OwnBook value false", "setoption name UCI_LimitStrength value true",
                    "setoption name UCI_Elo value 800", "position startpos moves e2e4")
        pos = Position().play("e2e4")
        shown, best = self.lines_of_search(pos, "go depth 20")
        # the lowest level searches four plies, several lines at each
        self.assertEqual(sorted({d for d, _, _ in shown}), [1, 2, 3, 4])
        self.assertGreater(len({m for _, _, m in shown}), 3)
        self.assertIn(best, [m for _, _, m in shown])
        # off, the same "go" searches every depth, one line each
        self.s.send("setoption name UCI_LimitStrength value false", "position startpos moves e2e4", "go depth 5")
        infos, _, _, _ = self.search(pos)
        self.assertEqual([i[1] for i in infos], [1, 2, 3, 4, 5])


class Positions(UciCase):
    def test_position_commands(self):
        fen_e4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"
        promo = "8/4P1k1/8/8/8/8/P7/4K3 w - - 0 1"
        cases = [
            # (command, position expected)
            ("position startpos", Position()),
            ("position startpos moves", Position()),
            ("position startpos moves e2e4 e7e5", Position().play("e2e4 e7e5")),
            ("position fen " + fen_e4, Position(fen_e4)),
            ("position fen " + fen_e4 + " moves e7e5", Position(fen_e4).play("e7e5")),
            ("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1",
             Position().play("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1")),
            ("position startpos moves e2e4 a7a6 e4e5 d7d5 e5d6",
             Position().play("e2e4 a7a6 e4e5 d7d5 e5d6")),
            ("position fen %s moves e7e8" % promo, Position(promo).play("e7e8q")),
            ("position fen %s moves e7e8n" % promo, Position(promo).play("e7e8n")),
            ("position fen %s moves e7e8Q" % promo, Position(promo).play("e7e8q")),
            ("position fen %s moves e7e8r g7g6" % promo, Position(promo).play("e7e8r g7g6")),
            # empty move texts
            ("position startpos moves e2e4  e7e5 ", Position().play("e2e4 e7e5")),
        ]
        for line, pos in cases:
            with self.subTest(line=line):
                self.s.send(line)
                self.assert_board(pos)

    def test_absurd_moves_are_skipped(self):
        king_on_d1 = "4k3/4r3/8/8/8/8/8/3K4 w - - 0 1"
        cases = [
            ("position startpos moves e2e4 e1e8 e7e5", Position().play("e2e4 e7e5")),
            ("position startpos moves e2e4 d2d4 e7e5", Position().play("e2e4 e7e5")),
            ("position startpos moves e3e4 e2e4", Position().play("e2e4")),
            ("position startpos moves e2e4 zz e7e5 e9e5 i7i5 e7 g1f3",
             Position().play("e2e4 e7e5 g1f3")),
            ("position startpos moves e2e4 e8e7 e7e5", Position().play("e2e4 e7e5")),
            ("position startpos moves b1b3 b1c3", Position().play("b1c3")),
            # an en-passant square without a pawn beyond it is ignored
            ("position fen 4k3/8/8/4P3/8/8/8/4K3 w - d6 0 1 moves e5d6 e1d1",
             Position("4k3/8/8/4P3/8/8/8/4K3 w - - 0 1").play("e1d1")),
            # a move into check is skipped; the list goes on without it
            ("position fen %s moves d1e1 d1c1 e7e1" % king_on_d1,
             Position(king_on_d1).play("d1c1 e7e1")),
        ]
        for line, pos in cases:
            with self.subTest(line=line):
                self.s.send(line)
                self.assert_board(pos)

    def test_a_refused_position_is_ignored_whole(self):
        self.s.send("setoption name OwnBook value false", "position startpos moves e2e4 c7c5")
        pos = Position().play("e2e4 c7c5")
        self.assert_board(pos)
        for fen, why in REFUSED_FENS:
            with self.subTest(fen=fen):
                # the moves are not played either, though g1f3 is legal here
                self.s.send("position fen %s moves g1f3" % fen)
                self.assertEqual(self.sync(), ["info string Illegal position: " + why])
                self.assert_board(pos)
        # a king cannot be taken: the position where it could is refused
        self.s.send("position fen 4k3/8/8/8/8/8/4r3/4K3 b - - 0 1 moves e2e1")
        self.assertEqual(self.sync(), ["info string Illegal position: White is in check with Black to move"])
        self.assert_board(pos)
        self.s.send("go depth 2")
        self.search(pos)

    def test_castling_rights_by_file(self):
        for sent, read, dropped in CASTLING_BY_FILE:
            with self.subTest(fen=sent):
                self.s.send("position fen " + sent)
                self.assertEqual(self.sync(), ["info string " + CASTLING_DROPPED + dropped] if dropped else [])
                self.assert_board(Position(read))
        # the root moves of HAha include both castlings
        self.s.send("position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", "perft 1")
        self.assertRegex(self.s.read_until(re.compile(r"^depth 1 "))[-1], r"^depth 1 - total moves=26 ")
        # Chess960 reads the letters by its own rules and says nothing
        self.s.send("setoption name UCI_Chess960 value true", "position fen 1r2k2r/8/8/8/8/8/8/1R2K2R w HBhb - 0 1")
        self.assertEqual(self.sync(), [])

    def test_position_fen_takes_what_interfaces_and_files_write(self):
        for sent, read in ACCEPTED_FENS:
            with self.subTest(fen=sent):
                self.s.send("position fen " + sent)
                self.assertEqual(self.sync(), [])
                self.assert_board(Position(read))

    def test_bestmove_is_played_on_the_engine_board(self):
        self.s.send("setoption name OwnBook value false", "position startpos", "go depth 2")
        _, best, _, _ = self.search(Position())
        self.assert_board(Position().play([best]))
        # without a new position the next go continues that game
        self.s.send("go depth 2")
        _, reply, _, _ = self.search(Position().play([best]))
        self.assert_board(Position().play([best, reply]))

    def test_position_during_a_search_stops_it_and_applies_after_bestmove(self):
        # Every "go" is answered: interfaces send "stop", "position" and "go"
        # in one write and count the answers.
        self.s.send("setoption name OwnBook value false", "position startpos", "go infinite")
        self.s.expect(re.compile(r"^info depth 3 "))
        self.s.send("position startpos moves d2d4 g8f6")
        self.s.expect(re.compile(r"^bestmove "))
        self.assert_board(Position().play("d2d4 g8f6"))

    def test_stop_position_go_in_one_write_answers_both(self):
        self.s.send("setoption name OwnBook value false", "position startpos",
                    "go ponder wtime 60000 btime 60000")
        self.s.expect(re.compile(r"^info depth 2 "))
        self.s.send("stop", "position startpos moves e2e4", "go depth 2")
        self.s.expect(re.compile(r"^bestmove "))
        reply = self.s.expect(re.compile(r"^bestmove (\S+)")).group(1)
        self.assertIn(reply, Position().play("e2e4").legal_moves())


class Go(UciCase):
    def setUp(self):
        super().setUp()
        self.s.send("setoption name OwnBook value false")
        self.pos = Position().play("e2e4 e7e5")
        self.s.send("position startpos moves e2e4 e7e5")

    def test_go_depth(self):
        self.s.send("go depth 3")
        infos, best, ponder, took = self.search(self.pos)
        self.assertEqual([i[1] for i in infos], [1, 2, 3])
        self.assertTrue(all(i[2] == "cp" for i in infos))
        self.assertLess(took, 1.0)

    def test_go_movetime(self):
        # The move time is the interface's: the answer arrives within it,
        # after a search of most of it, also below a second (polyglot asks
        # for 980 ms when xboard gives a second a move).
        for ms in (1000, 980, 500, 200):
            with self.subTest(movetime=ms):
                self.s.send("position startpos moves e2e4 e7e5", "go movetime %d" % ms)
                infos, best, ponder, took = self.search(self.pos)
                self.assertGreater(took, ms / 1000 * 0.8)
                self.assertLess(took, ms / 1000)
                self.assertGreater(len(infos), 1)

    @classic_only
    def test_go_with_clocks(self):
        # 60 s each, no increment: 60 / 45 = 1 s
        self.s.send("go wtime 60000 btime 60000 winc 0 binc 0")
        infos, best, ponder, took = self.search(self.pos)
        self.assertGreater(took, 0.9)
        self.assertLess(took, 1.5)

    def test_a_move_never_takes_more_than_the_clock_leaves(self):
        # The whole-second rules give a second, or an increment larger than
        # the time left; the answer comes within the time left, after a
        # search of most of it when the move has the clock to itself.
        cases = [
            ("go wtime 800 btime 800 movestogo 1", 0.5, 0.8),
            ("go wtime 1000 btime 1000 movestogo 40", 0, 0.2),
            ("go wtime 3000 btime 3000 winc 5000 binc 5000", 2.0, 3.0),
        ]
        for line, at_least, below in cases:
            with self.subTest(line=line):
                self.s.send("position startpos moves e2e4 e7e5", line)
                infos, best, ponder, took = self.search(self.pos)
                if not MODERN:  # the modern search's clock keeps more in hand
                    self.assertGreaterEqual(took, at_least)
                self.assertLess(took, below)

    @classic_only
    def test_the_increment_is_that_of_the_side_the_engine_plays(self):
        # White to move with no increment of its own: 100 / 45 = 2 s, never
        # Black's 30 s increment on top.
        pos = Position().play("e2e4 e7e5 g1f3")
        for line in ("go wtime 100000 btime 100000 winc 0 binc 30000",
                     "go wtime 100000 btime 100000 binc 30000"):
            with self.subTest(line=line):
                self.s.send("position startpos moves e2e4 e7e5", line)
                infos, best, ponder, took = self.search(self.pos, timeout=40)
                self.assertLess(took, 10)
        # Black to move gets its own increment: 100 / 45 + 5 = 7 s
        self.s.send("position startpos moves e2e4 e7e5 g1f3", "go wtime 100000 btime 100000 winc 0 binc 5000")
        infos, best, ponder, took = self.search(pos, timeout=40)
        self.assertGreater(took, 5)

    def test_no_legal_move_gives_one_line_and_the_answer(self):
        cases = [
            ("7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "info depth 0 score mate 0"),   # mated
            ("7k/8/6QK/8/8/8/8/8 b - - 0 1", "info depth 0 score cp 0"),       # stalemated
        ]
        for fen, info in cases:
            for go in ("go depth 5", "go wtime 1000 btime 1000", "go movetime 5000"):
                with self.subTest(fen=fen, go=go):
                    self.s.send("position fen " + fen, go)
                    self.assertEqual(self.s.read_until(BESTMOVE, 5), [info, "bestmove 0000"])
        # an infinite search still waits for its stop
        self.s.send("go infinite")
        self.assertEqual(self.sync(), ["info depth 0 score cp 0"])
        self.s.send("stop")
        self.assertEqual(self.s.read_until(BESTMOVE, 5), ["bestmove 0000"])

    def test_clocks_override_depth(self):
        self.s.send("go depth 2 wtime 60000 btime 60000")
        infos, best, ponder, took = self.search(self.pos)
        self.assertGreater(len(infos), 2)
        self.assertGreater(took, 0.9)

    def test_isready_and_stop_during_go_infinite(self):
        self.s.send("go infinite")
        self.s.expect(re.compile(r"^info depth 3 "))
        time.sleep(0.5)
        sent = time.monotonic()
        self.s.send("isready")
        lines = self.s.read_timed_until("readyok", 5, since=sent)
        self.assertLess(lines[-1][0], 0.3)
        self.assertFalse([l for _, l in lines if l.startswith("bestmove")], lines)
        time.sleep(0.3)
        sent = time.monotonic()
        self.s.send("stop")
        infos, best, ponder, took = self.search(self.pos, first_depth=None)
        self.assertLess(time.monotonic() - sent, 0.3)

    @classic_only
    def test_ponder_then_ponderhit(self):
        sent = time.monotonic()
        self.s.send("go ponder wtime 60000 btime 60000")
        time.sleep(0.4)
        self.assertNotIn("bestmove", self.s.peek())
        self.s.send("ponderhit")
        infos, best, ponder, took = self.search(self.pos)
        # the budget of 1 s counts from the start of the pondering
        self.assertGreater(time.monotonic() - sent, 0.9)
        self.assertLess(time.monotonic() - sent, 1.5)

    def test_ponderhit_after_the_budget_answers_at_once(self):
        self.s.send("go ponder movetime 1000")
        time.sleep(1.5)
        self.assertNotIn("bestmove", self.s.peek())
        sent = time.monotonic()
        self.s.send("ponderhit")
        infos, best, ponder, took = self.search(self.pos)
        self.assertLess(time.monotonic() - sent, 0.3)

    def test_ponder_then_stop(self):
        self.s.send("go ponder")
        time.sleep(0.5)
        self.assertNotIn("bestmove", self.s.peek())
        sent = time.monotonic()
        self.s.send("stop")
        infos, best, ponder, took = self.search(self.pos)
        self.assertLess(time.monotonic() - sent, 0.3)
        # ponder and stop leave the depth limit alone: a later go depth works
        self.s.send("position startpos moves e2e4 e7e5", "go depth 2")
        infos, _, _, _ = self.search(self.pos)
        self.assertEqual(len(infos), 2)


class GoPerft(UciCase):
    DIVIDE_RE = re.compile(r"^(%s): (\d+)$" % MOVE)

    def divide(self, depth):
        """Send "go perft depth"; returns ({move: count}, total)."""
        self.s.send("go perft %d" % depth)
        return self.divide_lines()

    def divide_lines(self):
        lines = self.s.read_until(re.compile(r"^Nodes searched: \d+$"), 60)
        self.assertEqual(lines[-2], "", lines)
        counts = {}
        for line in lines[:-2]:
            m = self.DIVIDE_RE.match(line)
            self.assertIsNotNone(m, "not a divide line: %r" % line)
            counts[m.group(1)] = int(m.group(2))
        return counts, int(lines[-1].split()[-1])

    def test_divide_of_the_start_position_at_depth_5(self):
        self.s.send("position startpos")
        counts, total = self.divide(5)
        self.assertEqual(total, 4865609)
        self.assertEqual(sum(counts.values()), total)
        self.assertEqual(sorted(counts), sorted(Position().legal_moves()))
        self.assertEqual((counts["e2e4"], counts["g1f3"], counts["a2a3"]), (405385, 233491, 181046))
        # It plays nothing: no answer, and the position stays as it was set.
        self.assertEqual(self.sync(), [])
        counts, total = self.divide(1)
        self.assertEqual(sorted(counts), sorted(Position().legal_moves()))

    def test_chess960_castling_is_written_as_the_king_taking_its_rook(self):
        fen = "1r2k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1"
        self.s.send("setoption name UCI_Chess960 value true", "position fen " + fen)
        counts, total = self.divide(2)
        self.assertIn("e1h1", counts)
        self.assertIn("e1a1", counts)
        pos = Position(fen, chess960=True)
        self.assertEqual(sorted(counts), sorted(pos.legal_moves()))
        for m, n in counts.items():
            self.assertEqual(n, len(pos.copy().push(m).legal_moves()), m)

    def test_a_bad_depth_is_answered_with_an_info_string(self):
        for depth in ["", " 0", " -1", " 11", " x", " 3 4", " 99999999999999999999"]:
            self.s.send("go perft" + depth)
            self.assertEqual(self.sync(), ["info string go perft needs a depth from 1 to 10"], depth)

    def test_it_waits_for_a_running_search(self):
        self.s.send("setoption name OwnBook value false", "position startpos", "go infinite")
        self.s.expect(re.compile(r"^info depth 2 "))
        self.s.send("go perft 2")
        time.sleep(0.3)
        self.s.send("stop")
        infos, best, ponder, took = self.search(Position(), first_depth=None)
        # The count runs on the engine's board, where the answer is played.
        counts, total = self.divide_lines()
        after = Position().push(best)
        self.assertEqual(counts, {m: len(after.copy().push(m).legal_moves()) for m in after.legal_moves()})


class MateScores(UciCase):
    def test_mate_scores(self):
        cases = [
            # (position, best move, score shown at the last depth)
            ("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 1),
            ("k7/8/1K6/8/8/8/8/7R b - - 0 1", "a8b8", -1),
            ("7k/8/5KP1/8/8/8/8/8 w - - 0 1", None, 0),   # no mate: centipawns
        ]
        self.s.send("setoption name OwnBook value false")
        for fen, move, mate in cases:
            with self.subTest(fen=fen):
                self.s.send("position fen " + fen, "go depth 4")
                infos, best, ponder, _ = self.search(Position(fen))
                kind, score = infos[-1][2], infos[-1][3]
                if mate:
                    self.assertEqual((kind, score), ("mate", mate))
                    self.assertEqual(best, move)
                else:
                    self.assertEqual(kind, "cp")
        # after the mating move there is no reply to expect
        self.s.send("position fen 6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "go depth 2")
        _, best, ponder, _ = self.search(Position("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"))
        self.assertIsNone(ponder)


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
