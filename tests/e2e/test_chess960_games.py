#!/usr/bin/env python3
"""A few Chess960 games under xboard (variant fischerandom) against
Stockfish through polyglot: two with Quelmar speaking the xboard protocol
(castling as O-O), two with Quelmar behind polyglot (UCI_Chess960,
castling as the king taking its rook).  scripts/chess960_games.py plays
and checks them: normal endings, every move legal by the Chess960 rules
from xboard's start position, results by the rules.

Usage: test_chess960_games.py <path-to-quelmar>
Set E2E_KEEP=1 to keep the scratch directories with the logs.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "scripts", "chess960_games.py")


def main(argv):
    if len(argv) != 1:
        raise SystemExit(__doc__)
    status = 0
    for protocol in ([], ["--uci"]):
        command = [sys.executable, SCRIPT, argv[0], "--games", "2", "--opponents", "stockfish",
                   "--clock", "5+0.1"] + protocol
        status |= subprocess.call(command)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
