"""Polyglot book files made by Debian's polyglot ("polyglot make-book"):
the engine plays the book's moves, weighted as the book says or the
heaviest, in UCI, xboard and at the console; damaged and missing files are
refused and the engine plays on; a standard book plays no Chess960 game.
The book is read here independently, with the format's numbers taken from
the document that the polyglot package installs."""

import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from engine_session import EngineSession, PROMPT, executable_from_argv

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.polyglot_book import FORMAT_DOC, book_key, format_numbers, read_book, write_games  # noqa: E402
from matchkit.rules import Position  # noqa: E402

EXE = None
POLYGLOT = shutil.which("polyglot") or ("/usr/games/polyglot" if os.path.exists("/usr/games/polyglot") else None)
DRAWS = 1000


@unittest.skipIf(POLYGLOT is None or not os.path.exists(FORMAT_DOC), "needs Debian's polyglot")
class BookFile(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="quelmar-book-")
        pgn = os.path.join(cls.scratch, "games.pgn")
        cls.book_path = os.path.join(cls.scratch, "games.bin")
        write_games(pgn, 48, 7)
        subprocess.run([POLYGLOT, "make-book", "-pgn", pgn, "-bin", cls.book_path, "-min-game", "1"],
                       cwd=cls.scratch, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.numbers = format_numbers()
        cls.book = read_book(cls.book_path)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch)

    def start_uci(self):
        s = EngineSession(EXE, cwd=self.scratch, name="uci")
        self.addCleanup(s.kill)
        s.read_text_until(PROMPT)
        s.send("uci")
        s.read_text_until("uciok\n")
        return s

    def booked(self, moves):
        return self.book.get(book_key(Position().play(moves), self.numbers), [])

    def book_answer(self, s, moves):
        s.send("position startpos" + (" moves " + moves if moves else ""), "go depth 6")
        lines = s.read_until(re.compile(r"^bestmove "))
        return lines[-1].split()[1], lines[:-1]

    def positions_in_book(self):
        """The lines of the games that reach positions the book holds."""
        found = [""]
        for first, _ in self.booked(""):
            if self.booked(first):
                found.append(first)
                reply = max(self.booked(first), key=lambda e: e[1])[0]
                if self.booked(first + " " + reply):
                    found.append(first + " " + reply)
        return found

    def test_book_best_move_plays_the_heaviest_move_of_each_position(self):
        s = self.start_uci()
        s.send("setoption name BookFile value " + self.book_path, "setoption name Book Best Move value true")
        lines = self.positions_in_book()
        self.assertGreaterEqual(len(lines), 4, lines)
        for moves in lines:
            entries = self.booked(moves)
            heaviest = max(w for _, w in entries)
            best, info = self.book_answer(s, moves)
            self.assertIn((best, heaviest), entries, moves)
            self.assertEqual(info, ["info depth 0 score cp 0 time 0 nodes 0 pv " + best], moves)

    def test_the_draw_follows_the_books_weights(self):
        entries = self.booked("")
        self.assertGreaterEqual(len(entries), 2, entries)
        s = self.start_uci()
        s.send("setoption name BookFile value " + self.book_path)
        s.send(*["position startpos\ngo depth 6"] * DRAWS)
        counts = collections.Counter()
        for _ in range(DRAWS):
            counts[s.read_until(re.compile(r"^bestmove "))[-1].split()[1]] += 1
        total = sum(w for _, w in entries)
        self.assertEqual(set(counts) - {m for m, _ in entries}, set(), counts)
        # Chi-square with len - 1 degrees of freedom (at most 3 here): below
        # 16.3 but for one run in a thousand.
        chi2 = sum((counts[m] - DRAWS * w / total) ** 2 / (DRAWS * w / total) for m, w in entries)
        self.assertLess(chi2, 16.3, (counts, entries))

    def test_a_position_out_of_the_book_is_searched(self):
        s = self.start_uci()
        s.send("setoption name BookFile value " + self.book_path)
        best, info = self.book_answer(s, "a2a3 h7h6")
        self.assertFalse(self.booked("a2a3 h7h6"))
        self.assertTrue(info[0].startswith("info depth 1 "), info)

    def test_a_standard_book_plays_no_chess960_game(self):
        s = self.start_uci()
        s.send("setoption name BookFile value " + self.book_path, "setoption name UCI_Chess960 value true")
        best, info = self.book_answer(s, "")
        self.assertTrue(info[0].startswith("info depth 1 "), info)

    def test_damaged_and_missing_files_are_refused_and_play_goes_on(self):
        odd = os.path.join(self.scratch, "odd.bin")
        with open(self.book_path, "rb") as f, open(odd, "wb") as out:
            out.write(f.read()[:-3])
        missing = os.path.join(self.scratch, "absent.bin")
        why = {odd: odd + " is not a Polyglot book: its size is not a positive multiple of 16 bytes",
               missing: missing + " cannot be opened: No such file or directory"}
        for path, text in why.items():
            s = self.start_uci()
            s.send("setoption name BookFile value " + self.book_path)
            s.send("setoption name BookFile value " + path, "isready")
            self.assertEqual(s.read_until("readyok")[:-1], ["info string BookFile refused: " + text])
            # no book file now: the built-in book plays, as with none set
            best, info = self.book_answer(s, "")
            self.assertIn(best, ["e2e4", "d2d4", "c2c4", "g1f3"])
            s.send("setoption name OwnBook value false")
            best, info = self.book_answer(s, "")
            self.assertTrue(info[0].startswith("info depth 1 "), info)
        for mode, lead in [("xboard", "tellusererror "), ("", "")]:
            s = EngineSession(EXE, cwd=self.scratch, name=mode or "console")
            self.addCleanup(s.kill)
            s.read_text_until(PROMPT)
            if mode:
                s.send("xboard", "protover 2")
                s.read_until("feature done=1")
            s.send("option BookFile=" + missing)
            s.expect(lead + "BookFile refused: " + why[missing])

    def test_xboard_plays_the_book_when_it_moves_first(self):
        s = EngineSession(EXE, cwd=self.scratch, name="xboard")
        self.addCleanup(s.kill)
        s.read_text_until(PROMPT)
        s.send("xboard", "protover 2")
        s.read_until("feature done=1")
        s.send("option BookFile=" + self.book_path, "option Book Best Move=1", "new", "st 1", "go")
        played = s.read_until(re.compile(r"^move "))[-1].split()[1]
        entries = self.booked("")
        self.assertIn((played, max(w for _, w in entries)), entries)


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
