"""UCI info lines beyond the score: the deepest ply, the hash table's use,
the root move a long search takes up, the scores of failed root searches,
and the Gaviota endgame tables with their hits."""

import os
import re
import sys
import unittest

import test_uci
from engine_session import MOVE, executable_from_argv
from test_uci import BESTMOVE, BOUND_RE, CURRMOVE_RE, UciCase

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from matchkit.rules import Position  # noqa: E402

DEBIAN_TABLES = "/usr/share/gaviotatb/gtb4"
FIELDS_RE = re.compile(r"^info depth (\d+) seldepth (\d+) score (cp|mate) (-?\d+) time (\d+) nodes \d+"
                       r"(?: nps \d+)? hashfull (\d+)(?: tbhits (\d+))? pv((?: %s)+)$" % MOVE)
MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ - 0 8"


class InfoFields(UciCase):
    def lines_of(self, fen, go, timeout=30):
        self.s.send("setoption name OwnBook value false", "position fen " + fen, go)
        return self.s.read_timed_until(BESTMOVE, timeout)

    def test_a_long_search_shows_its_progress(self):
        lines = self.lines_of(MIDDLEGAME, "go movetime 2500")
        pos = Position(MIDDLEGAME)
        numbers, hashfull, bounds = [], [], 0
        for stamp, line in lines[:-1]:
            m = CURRMOVE_RE.match(line)
            if m:
                # only after a second, then numbered on from 1 in each root search
                self.assertGreater(stamp, 0.9, line)
                self.assertIn(m.group(1), pos.legal_moves(), line)
                number = int(m.group(2))
                self.assertTrue(not numbers or number in (1, numbers[-1] + 1), (numbers[-3:], line))
                numbers.append(number)
                continue
            if BOUND_RE.match(line):
                self.assertGreater(stamp, 0.9, line)
                bounds += 1
                continue
            m = FIELDS_RE.match(line)
            self.assertIsNotNone(m, "not an info line: %r" % line)
            depth, seldepth, _, _, _, full, tbhits, pv = m.groups()
            self.assertGreaterEqual(int(seldepth), int(depth), line)
            self.assertLess(int(seldepth), 64, line)
            self.assertIsNone(tbhits, "no tables, no tbhits: %r" % line)
            self.assertIsNone(pos.first_illegal(pv.split()), line)
            hashfull.append(int(full))
        self.assertGreaterEqual(len(numbers), 10)  # a busy machine searches fewer
        self.assertEqual(hashfull, sorted(hashfull))  # entries are only ever filled
        self.assertTrue(0 < hashfull[-1] <= 1000, hashfull)

    def open_tables(self, path):
        self.s.send("setoption name GaviotaTbPath value " + path)
        return self.sync()

    def test_tables_give_exact_scores_and_count_their_hits(self):
        if not os.path.isdir(DEBIAN_TABLES):
            self.skipTest(DEBIAN_TABLES + " is missing (Debian package gaviotatb)")
        said = self.open_tables(DEBIAN_TABLES)
        if said and "has no Gaviota tables" in said[0]:
            self.skipTest("built without libgaviotatb")
        self.assertEqual(said, [])
        # (position, the mate the tables give or None for a draw)
        cases = [("8/4P3/8/8/8/8/k7/7K w - - 0 1", 9),
                 ("8/8/8/4k3/8/4K3/4P3/8 b - - 0 1", -20),
                 ("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", None)]
        for fen, mate in cases:
            with self.subTest(fen=fen):
                lines = [l for _, l in self.lines_of(fen, "go depth 5")]
                infos = [FIELDS_RE.match(l) for l in lines[:-1]]
                self.assertTrue(all(infos), lines)
                _, _, kind, score, _, _, tbhits, _ = infos[-1].groups()
                self.assertGreater(int(tbhits), 0, lines)
                self.assertEqual((kind, int(score)), ("mate", mate) if mate else ("cp", 0), lines)
        # closed again: no probe, no tbhits
        self.assertEqual(self.open_tables(""), [])
        lines = [l for _, l in self.lines_of(cases[0][0], "go depth 3")]
        self.assertTrue(all(FIELDS_RE.match(l) and " tbhits " not in l for l in lines[:-1]), lines)

    def test_a_folder_without_tables_is_refused(self):
        for path, why in [("/nonexistent-folder", "/nonexistent-folder cannot be read"),
                          ("/usr/share/doc", "no Gaviota table files (*.gtb.cp1 to *.gtb.cp4) in /usr/share/doc")]:
            with self.subTest(path=path):
                said = self.open_tables(path)
                if said and "has no Gaviota tables" in said[0]:
                    self.assertEqual(said, ["info string GaviotaTbPath refused: this build has no Gaviota tables "
                                            "(libgaviotatb was not found when it was built)"])
                    continue
                self.assertEqual(said, ["info string GaviotaTbPath refused: " + why])
                lines = [l for _, l in self.lines_of("8/4P3/8/8/8/8/k7/7K w - - 0 1", "go depth 3")]
                self.assertTrue(all(" tbhits " not in l for l in lines), lines)


if __name__ == "__main__":
    test_uci.EXE = executable_from_argv()
    unittest.main()
