#!/usr/bin/env python3
"""Whole games of Quelmar against fairymax under xboard.

xboard runs without a window (-noGUI) on a private Xvfb display and plays a
short match per setting: by default 15 moves in 20 seconds with pondering
off and 10 seconds + 0.1 second per move with pondering on; with --full
(or QUELMAR_E2E=full) 40 moves in 1 minute and 1 minute + 1 second per
move, each with pondering off and on (xboard sends "easy" or "hard").
Colours alternate.  Quelmar is started as the plain executable; xboard's
"xboard" and "protover" commands put it into the WinBoard protocol.

xboard refuses an engine that writes certain words during start-up, and
the engine's first lines report its quelmar.ini; so the matches run with
no quelmar.ini, with one that lacks the setting and with a good one, and
the debug log must show the start-up line of each case.

Every game must end normally: a result in the PGN, closed by a comment that
is no time forfeit, illegal move, false claim or crash, and nothing of the
kind in xboard's debug log.  With pondering on the engine must be seen
thinking on the opponent's time, with pondering off never.

Usage: test_xboard_games.py <path-to-quelmar> [--games N] [--max-moves N]
                            [--settings TAG ...] [--full]
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "..", "scripts")]
import e2e_common as e2e  # noqa: E402
from matchkit.programs import require_tools  # noqa: E402


# quelmar.ini in the engine's directory per setting (none when absent), and
# the start-up line that the engine writes for it.
CONFIGS = {
    "mps-noponder": ("# the table size is left at its default\n",
                     "HASHTABLE_SIZE value missing, size set to default 16 Mb"),
    "inc-ponder": ("HASHTABLE_SIZE 32\n", "HASHTABLE_SIZE 32 Mb...\tOK"),
}
NO_CONFIG = (None, "Config file ./quelmar.ini missing")


def check_start_up(run, games, dbg):
    wanted = CONFIGS.get(run.setting.tag, NO_CONFIG)[1]
    said = [text for _, direction, who, text in dbg.traffic()
            if direction == "<" and who == "first"]
    if wanted not in said:
        return ["%s: the engine's start-up did not say %r" % (
            run.setting.title, wanted)]
    return []


def main(argv):
    args = e2e.parse_common_args(argv, __doc__)
    tools = require_tools(["xboard", "fairymax", "Xvfb"])

    def prepare(workdir, setting):
        ini = CONFIGS.get(setting.tag, NO_CONFIG)[0]
        if ini is not None:
            with open(os.path.join(workdir, "quelmar.ini"), "w") as f:
                f.write(ini)
        return args.quelmar, workdir

    return e2e.run_suite(args, tools, "quelmar-xboard-", "", prepare,
                         check_start_up)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
