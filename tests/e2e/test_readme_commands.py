#!/usr/bin/env python3
"""The README's xboard commands, run as a user pastes them.

Every indented README line that starts with "xboard" is run by bash, word
for word, in a fresh directory laid out like the repository after the
quick-start build (the engine under test copied to build/release/quelmar),
so "$PWD" means what it means at the repository root.  Nowhere is there a
quelmar.ini.  A command that opens a window gets the options of a short
headless match (-noGUI, one game against fairymax at 10 s + 0.1 s,
-xexit) and a match
command is run as written; xboard also gets a debug log and a game file,
and saves no settings on exit (it would write them in the real home).
The user's PATH on Debian holds /usr/games, where fairymax and polyglot
live.

Each command must start the engine, play its games to a normal end and
let xboard exit by itself; the xboard protocol commands must show the
start-up line of an engine without quelmar.ini.  At least one command of
each protocol must be in the README.

Usage: test_readme_commands.py <path-to-quelmar>
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from matchkit.checks import check_match, summarize_match, verdict  # noqa: E402
from matchkit.programs import (ScratchDir, XServer,  # noqa: E402
                               gui_environment, install_signal_handlers, log, require_tools,
                               run_in_group)
from matchkit.xboard import (MatchRun, Setting,  # noqa: E402
                             SettingsFileWatch)

README = os.path.join(HERE, "..", "..", "README.md")

# Turns a command that opens a window into a short match against fairymax
# that ends.
HEADLESS = ["-noGUI", "-scp", "fairymax", "-matchGames", "1", "-tc", "0:10",
            "-inc", "0.1", "-xexit"]
TIMEOUT = 300
NO_CONFIG_LINE = "Config file ./quelmar.ini missing"


def readme_commands(path):
    with open(path, encoding="utf-8") as f:
        return [m.group(1).strip() for m in
                re.finditer(r"^    (xboard\s.*)$", f.read(), re.MULTILINE)]


def option_value(words, name, default):
    """The last value given to an xboard option, as xboard takes it."""
    value = default
    for i, word in enumerate(words[:-1]):
        if word == name:
            value = words[i + 1]
    return value


def run_command(command, n, scratch, quelmar, display, xboard):
    root = os.path.join(scratch, "run%d" % n)
    os.makedirs(os.path.join(root, "build", "release"))
    shutil.copy2(quelmar, os.path.join(root, "build", "release", "quelmar"))
    pgn = os.path.join(root, "games.pgn")
    debug = os.path.join(root, "xboard.debug")
    words = shlex.split(command)
    extra = [] if "-noGUI" in words else list(HEADLESS)
    # xboard would save its settings on exit in the real ~/.xboardrc (see
    # matchkit.xboard.SettingsFileWatch).
    extra += ["-saveGameFile", pgn, "-debug", "-nameOfDebugFile", debug,
              "-engineDebugOutput", "1", "-saveSettingsOnExit", "false"]
    words += extra
    games = int(option_value(words, "-matchGames", "0"))
    line = "exec %s %s" % (command, " ".join(shlex.quote(a) for a in extra))
    log("")
    log("== README: %s" % command)
    log("   run as: %s" % line)
    env = gui_environment(display, root)  # the engines' home; xboard's is the password file's
    # xboard's own executable by the name the README uses.
    env["PATH"] = os.path.dirname(xboard) + os.pathsep + env["PATH"]
    started = time.monotonic()
    settings = SettingsFileWatch(root)
    out = os.path.join(root, "xboard.out")
    with open(out, "wb") as outf:
        returncode, timed_out = run_in_group(["bash", "-c", line], "xboard", TIMEOUT, cwd=root, env=env,
                                             stdout=outf, stderr=subprocess.STDOUT)
    with open(out, "rb") as f:
        stdout = f.read().decode(errors="replace")
    setting = Setting("readme%d" % n, "README command %d" % (n + 1), 0)
    run = MatchRun(setting, root, pgn, debug, stdout, returncode,
                   timed_out, time.monotonic() - started, settings.problem())
    played, dbg, failures = check_match(run, games)
    summarize_match(run, played, dbg)
    if games == 0:
        failures.append("%s: no -matchGames, so no game" % setting.title)
    if "-fUCI" not in words:
        said = [text for _, direction, who, text in dbg.traffic()
                if direction == "<" and who == "first"]
        if NO_CONFIG_LINE not in said:
            failures.append("%s: the engine's start-up did not say %r"
                            % (setting.title, NO_CONFIG_LINE))
    return failures


def main(argv):
    if len(argv) != 1:
        raise SystemExit(__doc__)
    quelmar = os.path.abspath(argv[0])
    tools = require_tools(["xboard", "polyglot", "fairymax", "Xvfb"])
    commands = readme_commands(README)
    failures = []
    if not any("-fUCI" in shlex.split(c) for c in commands):
        failures.append("the README has no xboard command for a UCI engine")
    if not any("-fUCI" not in shlex.split(c) for c in commands):
        failures.append("the README has no xboard command for the xboard "
                        "protocol")
    install_signal_handlers()
    with ScratchDir("quelmar-readme-") as scratch, \
            XServer(tools["Xvfb"], scratch) as xserver:
        for n, command in enumerate(commands):
            problems = run_command(command, n, scratch, quelmar,
                                   xserver.display, tools["xboard"])
            for p in problems:
                log("  FAIL: " + p)
            failures += problems
    log("")
    log("== summary: %d README command(s), %d failed check(s)"
        % (len(commands), len(failures)))
    return verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
