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
import re
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_common as e2e  # noqa: E402


def ini_value(text):
    # Characters with a meaning in polyglot's ini syntax are escaped.
    return re.sub(r"([;#\[\]=\\])", r"\\\1", text)


def write_polyglot_ini(workdir, quelmar):
    # The engine runs in workdir, which has no quelmar.ini: the start-up
    # without a configuration file is covered here (polyglot does not pass
    # the engine's start-up chatter on to xboard).
    path = os.path.join(workdir, "polyglot.ini")
    with open(path, "w") as f:
        f.write("[PolyGlot]\n")
        f.write("EngineDir = %s\n" % ini_value(workdir))
        f.write("EngineCommand = %s\n" % ini_value(quelmar))
        f.write("Log = true\n")
        f.write("LogFile = %s\n" % ini_value(os.path.join(workdir,
                                                          "polyglot.log")))
        f.write("Resign = false\n")
        f.write("[Engine]\n")
        f.write("Hash = 16\n")
        f.write("OwnBook = true\n")
    return path


# Lines of polyglot's log that mean trouble.  Its log lines read like
# "12.345 Engine->Adapter: bestmove e2e4" or "12.345 POLYGLOT ...".
POLYGLOT_FAULTS = [
    (re.compile(r"ILLEGAL MOVE|illegal engine move|Illegal move",
                re.IGNORECASE), "illegal move"),
    (re.compile(r"tellusererror"), "polyglot reported an error"),
    (re.compile(r"RECURSIVE ERROR"), "polyglot error"),
    (re.compile(r"child terminated with signal"), "engine killed by a signal"),
    (re.compile(r"child exited with status [1-9]"), "engine exit status"),
    (re.compile(r"Child wouldn't exit"), "engine did not quit"),
    (re.compile(r"Engine->Adapter: .*Error \(unknown command\): "
                r"(uci|isready|position|go|stop|ponderhit|quit|setoption)\b"),
     "engine refused a UCI command"),
    (re.compile(r"Engine->Adapter: bestmove (\(none\)|0000|a8a8)"),
     "engine gave no move"),
]


# polyglot puts "ponder" at the end: "go wtime 1 btime 2 movestogo 3 ponder".
GO_PONDER = r"Adapter->Engine: go\b.*\bponder\b"


NOISE = re.compile(r"Engine->Adapter: info |Adapter->GUI: +-?\d+ ")


class PolyglotLog(e2e.LogFile):
    """polyglot's log of one xboard run."""

    def faults(self):
        found = {}
        for i, line in enumerate(self.lines):
            for rx, what in POLYGLOT_FAULTS:
                if rx.search(line):
                    found.setdefault(what, []).append(i)
                    break
        return found

    def unanswered_go(self):
        """Indices of "go" commands that never got their "bestmove": UCI
        wants exactly one per "go", also for a stopped ponder search, and
        polyglot pairs them up in order.  At the end of the match polyglot
        sends "stop" and "quit" together: the engine may then answer the
        last search (the answer is logged after "quit") or quit at once, so
        only that one search may stay unanswered."""
        waiting = []
        quit_at = None
        self.overlaps = []
        for i, line in enumerate(self.lines):
            if re.search(r"Adapter->Engine: go\b", line):
                if waiting:
                    # A new search sent before the stopped one answered:
                    # where a lost "bestmove" most likely went missing.
                    self.overlaps.append(i)
                waiting.append(i)
            elif re.search(r"Engine->Adapter: bestmove\b", line) and waiting:
                waiting.pop(0)
            elif re.search(r"Adapter->Engine: quit\b", line):
                quit_at = i
        if len(waiting) == 1 and quit_at is not None and waiting[0] < quit_at:
            return []
        return waiting

    def count(self, rx):
        r = re.compile(rx)
        return sum(1 for line in self.lines if r.search(line))

    def excerpt(self, index, before=30, after=10):
        """Lines around index, without the engine's and polyglot's
        thinking output."""
        def noise(line):
            return NOISE.search(line) is not None
        picked = [index]
        i = index - 1
        while i >= 0 and len(picked) <= before:
            if not noise(self.lines[i]):
                picked.insert(0, i)
            i -= 1
        i = index + 1
        while i < len(self.lines) and len(picked) <= before + after:
            if not noise(self.lines[i]):
                picked.append(i)
            i += 1
        return "\n".join("    " + self.lines[j] for j in picked)


def check_polyglot(run, plog):
    failures = []
    title = run.setting.title
    if not plog.lines:
        failures.append("%s: polyglot wrote no log (%s)" % (title, plog.path))
        return failures
    for shown, (what, where) in enumerate(
            sorted(plog.faults().items(), key=lambda kv: kv[1][0])):
        at = where[0]
        failures.append("%s: polyglot log line %d: %s: %s"
                        % (title, at + 1, what, plog.lines[at].strip()[:200]))
        if shown < 4:
            e2e.log("  --- %s: %s, %s line %d ---"
                    % (title, what, plog.path, at + 1))
            e2e.log(plog.excerpt(at))
    lost = plog.unanswered_go()
    if lost:
        before = [i for i in plog.overlaps if i <= lost[0]]
        at = before[0] if before else lost[0]
        failures.append("%s: %d 'go' command(s) never answered with "
                        "'bestmove' (trouble from polyglot log line %d on)"
                        % (title, len(lost), at + 1))
        e2e.log("  --- %s: 'go' without its 'bestmove', %s line %d ---"
                % (title, plog.path, at + 1))
        e2e.log(plog.excerpt(at, before=25, after=15))
    ponder_go = plog.count(GO_PONDER)
    if run.setting.ponder and ponder_go == 0:
        failures.append("%s: polyglot never sent 'go ... ponder'" % title)
    if not run.setting.ponder and ponder_go:
        failures.append("%s: polyglot sent 'go ... ponder' %d time(s) with "
                        "pondering off" % (title, ponder_go))
    return failures


def main(argv):
    args = e2e.parse_common_args(argv, __doc__)
    tools = e2e.require_tools(["xboard", "polyglot", "fairymax", "Xvfb"])

    def prepare(workdir, _setting):
        write_polyglot_ini(workdir, args.quelmar)
        # Started in workdir (-fd), where it finds its ini.
        return "%s polyglot.ini" % tools["polyglot"], workdir

    def polyglot_checks(run, games, dbg):
        plog = PolyglotLog(os.path.join(run.workdir, "polyglot.log"))
        problems = check_polyglot(run, plog)
        e2e.log("  polyglot: %d ponder search(es), %d ponder hit(s), "
                "%d miss(es)" % (plog.count(GO_PONDER),
                                 plog.count(r"PONDER -> THINK \(\*\*\* HIT"),
                                 plog.count(r"PONDER -> THINK \(miss")))
        if problems and (run.timed_out or len(games) != args.games):
            e2e.log("  --- last lines of %s ---" % plog.path)
            e2e.log(plog.tail(40))
        return problems

    return e2e.run_suite(args, tools, "quelmar-uci-",
                         ", UCI through polyglot", prepare, polyglot_checks)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
