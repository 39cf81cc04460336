#!/usr/bin/env python3
"""Games of Quelmar under xboard with a Polyglot book file made by
Debian's polyglot.

A PGN of short games along common openings (drawn at random, with random
results, so the book's weights differ) becomes a book by "polyglot
make-book"; Quelmar plays a match against fairymax under xboard (no
window, a private Xvfb) with its BookFile option set to it. Every move
Quelmar plays in a position the book holds must be one of the book's
moves there, and over the match the moves it drew are set beside the
book's weights. The book is read here independently (matchkit's
polyglot_book).

Not part of the test command; run it by hand after a release build:
    scripts/build.sh release && scripts/book_games.py
Usage: book_games.py [quelmar] [--games N] [--seed N]
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import argparse
import collections
import os
import random
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, HERE)  # matchkit sits beside this script
from matchkit.checks import check_match  # noqa: E402
from matchkit.pgn import movetext_tokens  # noqa: E402
from matchkit.polyglot_book import book_key, format_numbers, read_book  # noqa: E402
from matchkit.programs import ScratchDir, XServer, install_signal_handlers, log, require_tools  # noqa: E402
from matchkit.rules import Position  # noqa: E402
from matchkit.xboard import Setting, run_xboard_match  # noqa: E402

# Lines of common openings the made-up games follow before they go their
# own way.
OPENINGS = [
    "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6",
    "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6",
    "e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4 g8f6",
    "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6",
    "e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g7g6",
    "e2e4 e7e6 d2d4 d7d5 b1c3 g8f6 c1g5 f8e7",
    "e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5",
    "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7",
    "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 e2e3 e8g8",
    "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6",
    "c2c4 e7e5 b1c3 g8f6 g1f3 b8c6 g2g3 d7d5",
    "g1f3 d7d5 g2g3 g8f6 f1g2 e7e6 e1g1 f8e7",
]


def opening_games(path, count, seed):
    """PGN games that each follow a prefix of one of the openings."""
    rng = random.Random(seed)
    with open(path, "w") as f:
        for g in range(count):
            moves = rng.choice(OPENINGS).split()[:rng.randint(4, 8)]
            pos = Position()
            sans = []
            for ply, m in enumerate(moves):
                sans.append(("%d. " % (ply // 2 + 1) if ply % 2 == 0 else "") + pos.san(m))
                pos.push(m)
            result = rng.choice(["1-0", "1-0", "0-1", "1/2-1/2", "0-1"])
            f.write('[Event "book %d"]\n[White "a"]\n[Black "b"]\n[Result "%s"]\n\n%s %s\n\n'
                    % (g, result, " ".join(sans), result))


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("quelmar", nargs="?", default=os.path.join(HERE, "..", "build", "release", "quelmar"))
    ap.add_argument("--games", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args(argv)
    quelmar = os.path.abspath(args.quelmar)
    tools = require_tools(["xboard", "fairymax", "Xvfb", "polyglot"])
    install_signal_handlers()
    numbers = format_numbers()
    failures = []
    with ScratchDir("quelmar-book-games-") as scratch, XServer(tools["Xvfb"], scratch) as xserver:
        pgn = os.path.join(scratch, "openings.pgn")
        book_path = os.path.join(scratch, "openings.bin")
        opening_games(pgn, 600, args.seed)
        subprocess.run([tools["polyglot"], "make-book", "-pgn", pgn, "-bin", book_path, "-min-game", "1"],
                       cwd=scratch, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        book = read_book(book_path)
        log("book: %d entries, %d positions" % (sum(len(v) for v in book.values()), len(book)))
        workdir = os.path.join(scratch, "match")
        os.mkdir(workdir)
        setting = Setting("book", "10 s + 0.1 s, book file", 10, increment=0.1, max_moves=20)
        run = run_xboard_match(tools["xboard"], xserver.display, workdir, setting, args.games,
                               first_cmd=quelmar, first_dir=workdir, fairymax=tools["fairymax"],
                               timeout=60 * args.games + 120,
                               extra_args=["-firstOptions", "BookFile=%s" % book_path])
        games, dbg, problems = check_match(run, args.games)
        failures += problems
        in_book = outside = 0
        drawn = collections.defaultdict(collections.Counter)
        for n, game in enumerate(games):
            white = "Quelmar" in game.tags.get("White", "")
            pos = Position()
            book_moves = 0
            for ply, token in enumerate(movetext_tokens(game.movetext)):
                move = pos.parse_san(token)
                if move is None:
                    failures.append("game %d: cannot read %s" % (n + 1, token))
                    break
                ours = (ply % 2 == 0) == white
                key = book_key(pos, numbers)
                if ours and key in book:
                    if move in [m for m, _ in book[key]]:
                        in_book += 1
                        book_moves += 1
                        drawn[key][move] += 1
                    else:
                        failures.append("game %d, ply %d: %s is not among the book's %s"
                                        % (n + 1, ply + 1, move, book[key]))
                elif ours:
                    outside += 1
                pos.push(move)
            log("game %d (%s): %d book move(s) by Quelmar, %s" % (
                n + 1, "White" if white else "Black", book_moves, game.tags.get("Result")))
        log("Quelmar's moves in book positions: %d, all book moves: %s" % (in_book, not failures))
        log("Quelmar's moves out of the book: %d" % outside)
        start = book_key(Position(), numbers)
        if start in drawn:
            total = sum(w for _, w in book[start])
            log("first moves as White: %s; the book's shares: %s" % (
                dict(drawn[start]), {m: "%.2f" % (w / total) for m, w in book[start]}))
    for f in failures:
        log("FAIL: " + f)
    log("book games: %s" % ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
