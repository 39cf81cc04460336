#!/usr/bin/env python3
"""Quelmar under pychess (Debian's pychess), as an xboard and as a UCI engine.

pychess_session.py runs pychess's own engine layer, without its windows,
once per protocol, each time with a fresh pychess home (HOME and the XDG
folders in the scratch directory) and a copy of the engine there: pychess
discovers the engine as its Engines dialog adds one, plays a game of five
moves each side between two Quelmar players from a set-up position,
runs the hint analyzer over two positions with one clearly best move, and
analyses the 12 positions of a game as pychess's "Analyze game" does:
every position analysed, and no warning window opened in the session.
Its checks are pychess's view (the discovery's outcome, the moves pychess
took, the hints); the moves are also checked by an independent model of
the rules.  Then the lines of pychess's own log (debug level) that show
each point are printed: the engine's start-up as pychess read it, the
moves pychess got from it and the analysis it gave.

pychess's modules set up GTK when they are imported, so they run on a
private Xvfb display.

Usage: test_pychess.py <path-to-quelmar>
Set E2E_KEEP=1 to keep the scratch directory with pychess's logs.
"""

import os
import re
import shutil
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPTS_DIR = os.path.join(HERE, "..", "..", "scripts")
sys.path.insert(0, SCRIPTS_DIR)
from matchkit.checks import verdict  # noqa: E402
from matchkit.programs import (ScratchDir, XServer,  # noqa: E402
                               gui_environment, install_signal_handlers, log, require_tools,
                               run_in_group)

SESSION = os.path.join(HERE, "pychess_session.py")
PROTOCOLS = ("xboard", "uci")
TIMEOUT = 240

# A line of pychess's log: time, task (an engine's is a tuple of its name
# and its start time), level, text.
LOG_LINE = re.compile(r"^(\d\d:\d\d:\d\d\.\d+) (\(.*?\)|\S+) ([A-Z]+): (.*)$")
XBOARD_THINKING = re.compile(r"^\d+ -?\d+ \d+ \d+ ")
UCI_THINKING = re.compile(r"^info .* pv ")


def pychess_python(launcher):
    """The interpreter pychess runs with: the one its launcher names."""
    with open(launcher, encoding="utf-8", errors="replace") as f:
        first = f.readline()
    words = first[2:].split() if first.startswith("#!") else []
    if not words:
        sys.exit("no interpreter line in %s" % launcher)
    if os.path.basename(words[0]) == "env" and len(words) > 1:
        return shutil.which(words[1]) or words[1]
    return words[0]


def read_log(folder):
    """(time, task, text) of every line of pychess's logs in folder."""
    entries = []
    if not os.path.isdir(folder):
        return entries
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".log"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8",
                  errors="replace") as f:
            for line in f:
                m = LOG_LINE.match(line.rstrip("\n"))
                if m:
                    entries.append((m.group(1), m.group(2), m.group(4).rstrip()))
    return entries


def proof_lines(entries, protocol):
    """The lines of pychess's log that show discovery, the game and the
    analysis, as three lists of printable lines."""
    engine_tasks = []
    for _, task, _ in entries:
        if task.startswith("('Quelmar'") and task not in engine_tasks:
            engine_tasks.append(task)
    discovery, game, analysis = [], [], []
    if not engine_tasks:
        return discovery, game, analysis
    first, analyzer = engine_tasks[0], engine_tasks[-1]
    players = engine_tasks[1:-1]
    if protocol == "xboard":
        start = re.compile(r"^feature |^Error")
        thinking = XBOARD_THINKING
        given = re.compile(r"^setboard (?!8/8/8/8/8/8/8/8 )|^analyze$|^tellusererror ")
        ends = re.compile(r"^exit$")
    else:
        start = re.compile(r"^id name |^uciok$|^Error")
        thinking = UCI_THINKING
        given = re.compile(r"^position |^go movetime ")
        ends = re.compile(r"^bestmove ")
    # The analysis pychess starts by itself when the analyzer is ready
    # comes before the positions the session gives it, and is left out.
    last_thinking = None
    given_yet = False
    for when, task, text in entries:
        shown = "%s %s %s" % (when, task, text)
        if task == first and start.search(text) or \
                task == "Default" and text.startswith("Engine finished quelmar"):
            discovery.append(shown)
        elif task in players and re.match(r"^(move|bestmove) ", text) or \
                task == "Default" and "got move=" in text:
            game.append("%s %s %s" % (when, task, re.sub(
                r"^GameModel\.run: id=\d+, ", "GameModel.run: ", text)))
        elif task == analyzer:
            if thinking.search(text):
                last_thinking = shown
            elif given.search(text) and given_yet:
                analysis.append(shown)
            elif ends.search(text):
                if last_thinking and given_yet:
                    analysis.append(last_thinking)
                    analysis.append(shown)
                last_thinking = None
                given_yet = True
    return discovery, game, analysis


def run_session(protocol, scratch, quelmar, display, python):
    workdir = os.path.join(scratch, protocol)
    home = os.path.join(workdir, "home")
    engines = os.path.join(workdir, "engine")
    os.makedirs(home)
    os.makedirs(engines)
    engine = os.path.join(engines, "quelmar")
    shutil.copy2(quelmar, engine)
    # pychess adds every engine it knows of that it finds on PATH (and its
    # own, through python3 on PATH) and discovers them all before it saves
    # its list; on two cores, with other chess engines installed, that
    # outlasts the discovery's wait.  The session's PATH is an empty folder
    # of its own: pychess sees the engine it is given and nothing else.
    path = os.path.join(workdir, "bin")
    os.makedirs(path)
    env = gui_environment(display, home)
    env.update({
        "PATH": path,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "PYTHONDONTWRITEBYTECODE": "1",
    })
    log("")
    log("== pychess, Quelmar as %s engine (pychess home %s)"
            % ("an xboard" if protocol == "xboard" else "a UCI", home))
    out_path = os.path.join(workdir, "session.out")
    err_path = os.path.join(workdir, "session.err")
    started = time.monotonic()
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        returncode, timed_out = run_in_group([python, SESSION, engine, protocol, SCRIPTS_DIR],
                                             "pychess session", TIMEOUT, cwd=workdir, env=env,
                                             stdout=out, stderr=err)
    seconds = time.monotonic() - started
    with open(out_path, encoding="utf-8", errors="replace") as f:
        out_lines = f.read().splitlines()
    for line in out_lines:
        log("  " + line)
    failures = ["%s: %s" % (protocol, l[len("FAIL: "):])
                for l in out_lines if l.startswith("FAIL: ")]
    if timed_out:
        failures.append("%s: the pychess session still ran after %d s, "
                        "stopped" % (protocol, TIMEOUT))
    elif returncode != 0 and not failures:
        failures.append("%s: the pychess session exited with status %s"
                        % (protocol, returncode))
    if failures or returncode != 0:
        with open(err_path, encoding="utf-8", errors="replace") as f:
            tail = f.read().splitlines()[-30:]
        if tail:
            log("  --- end of the session's error output ---")
            for line in tail:
                log("    " + line)

    # When the session passed, pychess's log must show each step.
    entries = read_log(os.path.join(home, ".local", "share", "pychess"))
    sections = zip(("discovery", "game", "analysis"),
                   proof_lines(entries, protocol))
    passed = not failures
    for title, lines in sections:
        log("  -- pychess's log, %s (%s):" % (title, protocol))
        for line in lines:
            log("    " + line)
        if not lines and passed:
            failures.append("%s: pychess's log shows nothing of the %s"
                            % (protocol, title))
    log("  %s session: %.1f s" % (protocol, seconds))
    return failures


def main(argv):
    if len(argv) != 1:
        sys.exit(__doc__)
    quelmar = os.path.abspath(argv[0])
    tools = require_tools(["pychess", "Xvfb"])
    python = pychess_python(tools["pychess"])
    install_signal_handlers()
    failures = []
    started = time.monotonic()
    with ScratchDir("quelmar-pychess-") as scratch, \
            XServer(tools["Xvfb"], scratch) as xserver:
        for protocol in PROTOCOLS:
            problems = run_session(protocol, scratch, quelmar,
                                   xserver.display, python)
            for p in problems:
                log("  FAIL: " + p)
            failures += problems
    log("")
    log("== wall time %.0f s" % (time.monotonic() - started))
    return verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
