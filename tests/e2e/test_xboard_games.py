#!/usr/bin/env python3
"""Whole games of Quelmar against fairymax under xboard.

xboard runs without a window (-noGUI) on a private Xvfb display and plays a
short match per setting: 40 moves in 1 minute and 1 minute + 1 second per
move, each with pondering off and on (xboard sends "easy" or "hard"),
colours alternating.  Quelmar is started as the plain executable; xboard's
"xboard" and "protover" commands put it into the WinBoard protocol.

Every game must end normally: a result in the PGN, closed by a comment that
is no time forfeit, illegal move, false claim or crash, and nothing of the
kind in xboard's debug log.  With pondering on the engine must be seen
thinking on the opponent's time, with pondering off never.

Usage: test_xboard_games.py <path-to-quelmar> [--games N] [--max-moves N]
                            [--settings TAG ...]
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_common as e2e  # noqa: E402


def prepare_engine_dir(directory):
    # xboard takes any engine line containing "not found" during start-up
    # for a failed start, and the engine reports a missing quelmar.ini in
    # those words; so the engine's directory gets one.
    with open(os.path.join(directory, "quelmar.ini"), "w") as f:
        f.write("HASHTABLE_SIZE 16\n")


def main(argv):
    args = e2e.parse_common_args(argv, __doc__)
    tools = e2e.require_tools(["xboard", "fairymax", "Xvfb"])

    def prepare(workdir):
        prepare_engine_dir(workdir)
        return args.quelmar, workdir

    return e2e.run_suite(args, tools, "quelmar-xboard-", "", prepare)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
