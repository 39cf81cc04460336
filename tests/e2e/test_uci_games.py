#!/usr/bin/env python3
"""Whole games of Quelmar in UCI mode, behind polyglot, against fairymax.

xboard runs without a window (-noGUI) on a private Xvfb display with
polyglot as its first engine; polyglot reads an ini file written here that
starts Quelmar (polyglot sends it "uci" itself).  The settings are those of
the xboard test (xboard sends "easy" or "hard", which polyglot turns into
the Ponder option and "go ponder"/"ponderhit"), colours alternating.

Every game must end normally (PGN result and termination comment), xboard's
debug log and polyglot's log must show no illegal move, no time loss, no
engine crash; with pondering on polyglot must have started ponder searches,
with it off never.

Usage: test_uci_games.py <path-to-quelmar> [--games N] [--max-moves N]
                         [--settings TAG ...] [--full]
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "..", "scripts")]
import e2e_common as e2e  # noqa: E402
from matchkit.checks import check_polyglot  # noqa: E402
from matchkit.logs import GO_PONDER, PolyglotLog  # noqa: E402
from matchkit.programs import log, require_tools  # noqa: E402
from matchkit.xboard import write_polyglot_ini  # noqa: E402


def main(argv):
    args = e2e.parse_common_args(argv, __doc__)
    tools = require_tools(["xboard", "polyglot", "fairymax", "Xvfb"])

    def prepare(workdir, _setting):
        write_polyglot_ini(workdir, args.quelmar)
        # Started in workdir (-fd), where it finds its ini.
        return "%s polyglot.ini" % tools["polyglot"], workdir

    def polyglot_checks(run, games, dbg):
        plog = PolyglotLog(os.path.join(run.workdir, "polyglot.log"))
        problems = check_polyglot(run, plog)
        log("  polyglot: %d ponder search(es), %d ponder hit(s), "
            "%d miss(es)" % (plog.count(GO_PONDER),
                             plog.count(r"PONDER -> THINK \(\*\*\* HIT"),
                             plog.count(r"PONDER -> THINK \(miss")))
        if problems and (run.timed_out or len(games) != args.games):
            log("  --- last lines of %s ---" % plog.path)
            log(plog.tail(40))
        return problems

    return e2e.run_suite(args, tools, "quelmar-uci-",
                         ", UCI through polyglot", prepare, polyglot_checks)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
