#!/usr/bin/env python3
"""The checks of scripts/gauntlet.py on games and logs made up to hold
one fault each: a fault that the gauntlet misses or blames on the wrong
engine would go unseen in a long run.  No engine is started.

Usage: test_gauntlet.py [anything]   (CTest passes the engine's path)
"""

import json
import os
import sys
import tempfile
import time
import unittest

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import gauntlet as g  # noqa: E402
from matchkit import checks, logs, pgn, rules  # noqa: E402
from matchkit.elo import elo_estimate  # noqa: E402


def game(movetext, white="Quelmar v1", black="Opponent 2", fen=None):
    tags = {"White": white, "Black": black}
    m = pgn.TERMINATION.search(movetext)
    tags["Result"] = m.group(2) if m else "*"
    if fen:
        tags["FEN"] = fen
    return pgn.Game(tags, movetext)


def checked(g_):
    replay = rules.Replay(g_.tags.get("FEN"), pgn.movetext_tokens(g_.movetext))
    return replay, checks.rules_problems(g_, replay)


def causes(problems):
    return [p[1] for p in problems]


STALEMATE_FEN = "7k/8/5QK1/8/8/8/8/8 w - - 0 1"
CASTLE_FEN = "r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1"
NOTATION_FEN = "4k3/1P6/8/3pP3/8/8/8/R3K2R w KQ d6 0 1"
ROUND_TRIP = "Nf3 Nf6 Ng1 Ng8 " * 2


class MovesAndResults(unittest.TestCase):
    """Each move is replayed, and the result must follow from the rules."""

    def test_notation_of_every_kind_replays(self):
        # en passant, promotion to a knight with check (with and without
        # "="), castling, a rook move that needs its file
        for promo in ("b8=N+", "b8N+"):
            replay, problems = checked(game(
                "1. exd6 Kd7 2. %s Kxd6 3. O-O Ke5 4. Rad1 Ke6 {x} *" % promo,
                fen=NOTATION_FEN))
            self.assertIsNone(replay.illegal, promo)
            self.assertEqual(replay.plies, 8)
            self.assertEqual(replay.pos.board[rules.sq("g1")], "K")
            self.assertEqual(replay.pos.board[rules.sq("d1")], "R")
        # without its file the rook move is ambiguous, so refused
        replay, _ = checked(game("1. exd6 Kd7 2. b8=N+ Kxd6 3. O-O Ke5 "
                                 "4. Rd1 {x} *", fen=NOTATION_FEN))
        self.assertEqual(replay.illegal, (6, "Rd1"))

    def test_illegal_move_is_blamed_on_its_side(self):
        # castling through the attacked f1
        played = game("1. O-O Ke7 {White mates} 1-0", fen=CASTLE_FEN)
        _, problems = checked(played)
        self.assertEqual(problems[0][:2], ("w", "illegal move"))
        self.assertEqual(g.colour_owner(played, "w"), g.QUELMAR)
        # a king walking into a pawn's attack, by Black
        _, problems = checked(game(
            "1. e4 e5 2. Ke2 Ke7 3. Ke3 Kd6 4. Kd3 Kd5 {x} *"))
        self.assertEqual(problems[0][:2], ("b", "illegal move"))

    def test_mate_must_be_on_the_board_and_scored_for_the_mating_side(self):
        fools = "1. f3 e5 2. g4 Qh4# {%s} %s"
        self.assertEqual(checked(game(fools % ("Black mates", "0-1")))[1], [])
        self.assertIn("wrong result",
                      causes(checked(game(fools % ("White mates", "1-0")))[1]))
        _, problems = checked(game("1. f3 e5 2. g4 Qf6 {Black mates} 0-1"))
        self.assertIn("wrong result", causes(problems))

    def test_stalemate_is_a_draw(self):
        self.assertEqual(checked(game("1. Qf7 {Stalemate} 1/2-1/2",
                                      fen=STALEMATE_FEN))[1], [])
        _, problems = checked(game("1. Qf7 {White mates} 1-0",
                                   fen=STALEMATE_FEN))
        self.assertIn("wrong result", causes(problems))

    def test_draw_claims_need_their_rule(self):
        ok = "%s {Draw by repetition} 1/2-1/2" % ROUND_TRIP
        self.assertEqual(checked(game(ok))[1], [])
        early = "Nf3 Nf6 Ng1 Ng8 {Draw by repetition} 1/2-1/2"
        self.assertIn("wrong result", causes(checked(game(early))[1]))
        for words in ("Xboard adjudication: 50-move rule",
                      "Draw by fifty-move rule"):
            fifty = "%s {%s} 1/2-1/2" % (ROUND_TRIP, words)
            self.assertIn("wrong result", causes(checked(game(fifty))[1]))
        bare = "Nf3 Nf6 {Insufficient mating material} 1/2-1/2"
        self.assertIn("wrong result", causes(checked(game(bare))[1]))
        wins = "%s {Draw by repetition} 1-0" % ROUND_TRIP
        self.assertIn("wrong result", causes(checked(game(wins))[1]))

    def test_repetition_counts_en_passant_only_when_it_can_be_taken(self):
        # After 1.e4 no black pawn can take on e3: the position after
        # 1.e4 Nf6 2.Nf3 Ng8 3.Ng1 Nf6 ... repeats the first one.
        replay = rules.Replay(None, pgn.movetext_tokens(
            "1. e4 Nf6 2. Nf3 Ng8 3. Ng1 Nf6 4. Nf3 Ng8 5. Ng1"))
        self.assertEqual(replay.repetitions(), 3)
        pos = rules.Position(
            "4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1").play("e2e4")
        self.assertEqual(pos.key()[3], "e3")

    def test_insufficient_material(self):
        def bare(fen):
            return rules.Position(fen + " w").insufficient_material()
        self.assertTrue(bare("4k3/8/8/8/8/8/8/2B1K3"))
        # bishops on squares of one colour (b8, c1), then of both (c8, c1)
        self.assertTrue(bare("1b2k3/8/8/8/8/8/8/2B1K3"))
        self.assertFalse(bare("2b1k3/8/8/8/8/8/8/2B1K3"))
        self.assertFalse(bare("4k3/8/8/8/8/8/8/1NN1K3"))
        self.assertFalse(bare("4k3/8/8/8/8/8/4P3/4K3"))


class Blame(unittest.TestCase):
    """Abnormal endings and log faults go to the engine that made them."""

    def test_endings(self):
        as_black = dict(white="Opponent 2", black="Quelmar v1")
        cases = [
            (game("1. e4 {White wins on time} 1-0", **as_black),
             (g.QUELMAR, "time forfeit")),
            (game("1. e4 {Black wins on time} 0-1", **as_black),
             (g.OPPONENT, "time forfeit")),
            (game("1. e4 {Error: first chess program (q) exited "
                  "unexpectedly} 1-0", **as_black), (g.QUELMAR, "crash")),
            (game("1. e4 {Error writing to first chess program} 0-1"),
             (g.QUELMAR, "crash")),
            (game("1. e4 {False illegal-move claim} 0-1"),
             (g.QUELMAR, "legal move refused")),
            (game("1. e4 {False win claim: '1-0'} 1-0"),
             (g.OPPONENT, "false claim")),
            (game("1. e4 {Xboard: Forfeit due to invalid move: e7e1} 1-0"),
             (g.OPPONENT, "illegal move")),
            (game("1. e4 {xboard exit} *"), (g.UNKNOWN, "unfinished")),
        ]
        for played, wanted in cases:
            faults = g.ending_faults(played, None)
            self.assertEqual([f[:2] for f in faults], [wanted],
                             played.termination)
        stalled = g.ending_faults(game("1. e4 {xboard exit} *"),
                                  (g.QUELMAR, "no move"))
        self.assertEqual(stalled, [(g.QUELMAR, "stall", "no move")])
        for normal in ("White mates", "White resigns", "Draw by repetition"):
            self.assertEqual(g.ending_faults(game("1. e4 {%s} 0-1" % normal),
                                             None), [])

    def test_debug_log(self):
        lines = [
            "100 >second: computer",
            "101 <second: Illegal move: computer",        # harmless
            "102 <first : Error (unknown command): random",  # harmless
            "103 >first : usermove e2e4",
            "104 <first : Illegal move: e2e4",
            "105 <first : Error (unknown command): usermove",
            "106 >second: e7e5",
            "107 <second: move d7d5",
            "108 <second: move c7c5",
            "Error: first chess program (quelmar) exited unexpectedly",
            "109 <second: tellusererror POLYGLOT: pipex_exit(): "
            "/usr/games/stockfish: child terminated with signal 11.",
        ]
        with tempfile.NamedTemporaryFile("w", suffix=".debug") as f:
            f.write("\n".join(lines) + "\n")
            f.flush()
            found = [(i, who, cause) for i, who, cause, _ in
                     g.debug_faults(logs.DebugLog(f.name))]
        self.assertEqual(found, [
            (4, g.QUELMAR, "legal move refused"),
            (5, g.QUELMAR, "protocol error"),
            (8, g.OPPONENT, "protocol error"),
            (9, g.QUELMAR, "crash"),
            (10, g.OPPONENT, "crash"),
        ])

    def test_polyglot_log_faults_land_in_their_game(self):
        lines = ["1.0 GUI->Adapter: new", "1.1 GUI->Adapter: new",
                 "1.2 Adapter->Engine: go wtime 1000",
                 "1.3 Engine->Adapter: bestmove e2e4",
                 "2.0 GUI->Adapter: new",
                 "2.1 Adapter->Engine: go wtime 1000",
                 "2.2 Engine->Adapter: bestmove (none)"]
        with tempfile.NamedTemporaryFile("w", suffix=".log") as f:
            f.write("\n".join(lines) + "\n")
            f.flush()
            found = g.polyglot_faults(logs.PolyglotLog(f.name), g.QUELMAR)
        self.assertEqual([x[:3] for x in found],
                         [(1, g.QUELMAR, "protocol error")])

    def test_watchdog_names_the_engine_that_does_not_answer(self):
        for last, wanted in (("5 >first : usermove e2e4", g.QUELMAR),
                             ("5 >second: ping 3", g.OPPONENT)):
            with tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "xboard.debug")
                with open(path, "w") as f:
                    f.write("1 <first : move e2e4\n%s\n" % last)
                dog = g.Watchdog(d, path, 1.0, "/nonexistent/xboard", poll=0.2)
                started = time.monotonic()
                dog.start()
                dog.join(20)
                self.assertIsNotNone(dog.fired)
                self.assertEqual(dog.fired[0], wanted)
                self.assertLess(time.monotonic() - started, 15)

    def test_time_of_each_move(self):
        lines = [
            "100 >first : new",
            "110 >first : go",                       # Quelmar starts
            "1115 <first : move e2e4",               # 1005 ms
            "1116 >second: e2e4",
            "2000 <second: move e7e5",
            "2001 >first : time 100",
            "2001 >first : usermove 2001 >first : e7e5",
            "2950 <first : 7 31 95 123456 Nf3",      # thinking, no move
            "3001 <first : move g1f3",               # 1000 ms
            "3002 >first : result 1-0 {x}",
            "3003 <first : move a2a3",               # not its turn: no time
        ]
        with tempfile.NamedTemporaryFile("w", suffix=".debug") as f:
            f.write("\n".join(lines) + "\n")
            f.flush()
            dbg = logs.DebugLog(f.name)
            self.assertEqual(dbg.think_times(), [(2, 1005), (8, 1000)])
            self.assertEqual(dbg.think_times("second"), [(4, 884)])

    def test_fixed_time_per_move(self):
        steady = [(k, 990 + k) for k in range(10)]
        self.assertEqual(g.fixed_time_faults(steady, 1, 0.1), [])
        late = steady + [(20, 1150)]
        self.assertEqual([c for c, _ in g.fixed_time_faults(late, 1, 0.1)],
                         ["time overrun"])
        # moves made at once, without a search, on 1 s per move
        instant = [(k, 3 + k % 5) for k in range(10)]
        self.assertEqual([c for c, _ in g.fixed_time_faults(instant, 1, 0.1)],
                         ["time unused"])

    def test_games_take_their_place_by_round(self):
        # xboard saves no game without a move: round 1 is missing here
        only = game("1. e4 {White wins on time} 1-0")
        only.tags["Round"] = "2"
        self.assertEqual(g.place_games([only], 2), [None, only])
        a, b = game("1. e4 {x} *"), game("1. d4 {x} *")
        self.assertEqual(g.place_games([a, b], 2), [a, b])


class Statistics(unittest.TestCase):

    def test_elo(self):
        self.assertEqual(elo_estimate(0, 0, 0), (None, None))
        self.assertEqual(elo_estimate(3, 0, 0), (None, None))
        elo, margin = elo_estimate(10, 20, 10)
        self.assertAlmostEqual(elo, 0.0)
        elo, _ = elo_estimate(3, 0, 1)
        self.assertAlmostEqual(elo, 190.85, places=1)    # 75%
        elo, _ = elo_estimate(1, 0, 3)
        self.assertAlmostEqual(elo, -190.85, places=1)
        # four times the games, half the margin (nearly, on the Elo scale)
        _, m1 = elo_estimate(30, 40, 30)
        _, m4 = elo_estimate(120, 160, 120)
        self.assertAlmostEqual(m4 / m1, 0.5, places=2)
        # draws narrow the margin
        _, all_decided = elo_estimate(50, 0, 50)
        self.assertLess(m1, all_decided)
        self.assertEqual(g.format_elo(2, 0, 0), ("+inf", "n/a"))

    def test_report_adds_runs_up(self):
        def rec(run, opp, proto, score, faults=()):
            return {"run": run, "game": 1, "opponent": opp, "protocol": proto,
                    "clock": "10+0.1", "ponder": False, "score": score,
                    "faults": list(faults), "plies": 80, "seconds": 20.0,
                    "peak_kb": 18000, "date": "d", "engine_name": "Q"}
        first = [rec("0001", "fairymax", "xboard", 1.0),
                 rec("0001", "fairymax", "xboard", 0.5)]
        second = [rec("0002", "fairymax", "xboard", 0.0,
                      [{"who": g.QUELMAR, "cause": "time forfeit",
                        "detail": "White wins on time"}]),
                  rec("0003", "sjeng", "uci", 1.0)]
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "games.jsonl"), "w") as f:
                for r in first + second:
                    f.write(json.dumps(r) + "\n")
            text = g.report(g.load_records(d), d)
            self.assertTrue(os.path.exists(os.path.join(d, "results.md")))
        self.assertIn("| fairymax | xboard | 3 | 1 | 1 | 1 | 50.0% | +0 |",
                      text)
        self.assertIn("| all opponents | both | 4 | 2 | 1 | 1 | 62.5% | +89 |",
                      text)
        self.assertIn("| time forfeit | 1 | 0 | 0 |", text)

    def test_earlier_results_need_append(self):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, "games.jsonl"), "w") as f:
                f.write("{}\n")
            with self.assertRaises(SystemExit):
                g.main(["--out", d, "--engine", sys.executable])


class Openings(unittest.TestCase):

    def test_the_file(self):
        openings = g.load_openings()
        fens = [fen for fen, _ in openings]
        self.assertGreaterEqual(len(fens), 40)
        self.assertEqual(len(set(" ".join(f.split()[:4]) for f in fens)),
                         len(fens))
        for fen in fens:
            self.assertEqual(fen.split()[1], "w")

    def test_a_position_that_its_line_does_not_reach_is_refused(self):
        good = ('rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - '
                'fmvn 2; id "Open"; c0 "1. e4 e5";\n')
        bad = good.replace('"1. e4 e5"', '"1. e4 e6"')
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "o.epd")
            with open(path, "w") as f:
                f.write(good)
            self.assertEqual(len(g.load_openings(path)), 1)
            with open(path, "w") as f:
                f.write(bad)
            with self.assertRaises(ValueError):
                g.load_openings(path)

    def test_pairings_move_on_through_the_file(self):
        first = g.opening_index("fairymax/uci/st1/False", 0, 50)
        self.assertEqual(g.opening_index("fairymax/uci/st1/False", 4, 50),
                         (first + 2) % 50)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "p.fen")
            chosen = g.write_positions(path, g.load_openings(), 49, 4)
            self.assertEqual(chosen, [49, 0])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
