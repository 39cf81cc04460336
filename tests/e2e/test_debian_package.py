#!/usr/bin/env python3
"""The Debian package: built, installed, played and removed.

CPack builds the .deb from the build directory of the engine under test.
lintian must find no error in it; its warnings are only logged.  dpkg
installs it into a scratch root (its own package database, so the machine
is left alone), where it must hold the program in /usr/games, the manual
page in section 6, xboard's registration file in the form of the ones
Debian's engines ship, and the copyright file and changelog in
/usr/share/doc/quelmar; the changelog's latest entry must be for the
package's version.  The manual page must render without warnings.
The installed program must search bench's tree: bench prints the node
count 215771.
One game under xboard (no window, Xvfb) against fairymax starts the engine
by its installed name from a directory without quelmar.ini.  Removing the
package must leave no file of it behind.

Usage: test_debian_package.py <path-to-quelmar>
Set E2E_KEEP=1 to keep the scratch directory with the logs.
"""

import glob
import gzip
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..", "scripts"))
from matchkit.checks import check_match, summarize_match, verdict  # noqa: E402
from matchkit.programs import (ScratchDir, XServer,  # noqa: E402
                               install_signal_handlers, log, require_tools)
from matchkit.xboard import Setting, run_xboard_match  # noqa: E402

FILES = ["usr/games/quelmar", "usr/share/man/man6/quelmar.6.gz",
         "usr/share/games/plugins/xboard/quelmar.eng",
         "usr/share/doc/quelmar/copyright",
         "usr/share/doc/quelmar/changelog.gz"]
REGISTRATION = ["plugin spec 0.0", "quelmar", "chess"]
MANUAL_SECTIONS = ["CONSOLE COMMANDS", "XBOARD PROTOCOL", "UCI PROTOCOL",
                   "quelmar.ini", "OPENING BOOK", "EXIT STATUS", "COPYRIGHT"]
BENCH_NODES = "215771"
SETTING = Setting("installed", "installed engine, 10 s + 0.1 s", 10,
                  increment=0.1, max_moves=30)


def run(args, **kw):
    log("$ " + " ".join(args))
    done = subprocess.run(args, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, **kw)
    if done.returncode != 0:
        raise SystemExit("failed (status %d):\n%s%s" % (
            done.returncode, done.stdout[-3000:], done.stderr[-3000:]))
    return done


def lintian_problems(lintian, deb):
    """Runs lintian on the package and logs what it says; returns its
    errors (lines "E: ...") as failures, and a failure if it could not
    check the package."""
    args = [lintian]
    if os.geteuid() == 0:
        args.append("--allow-root")  # else it only warns that it runs as root
    args.append(deb)
    log("$ " + " ".join(args))
    done = subprocess.run(args, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True)
    tags = done.stdout.splitlines()
    errors = [t for t in tags if t.startswith("E: ")]
    warnings = [t for t in tags if t.startswith("W: ")]
    log("lintian: %d error(s), %d warning(s), exit status %d"
        % (len(errors), len(warnings), done.returncode))
    for line in tags + done.stderr.splitlines():
        log("  " + line)
    failures = ["lintian: " + t for t in errors]
    # 2 is its status for errors found, anything else but 0 a failure to run.
    if done.returncode not in (0, 2) or (done.returncode == 2 and not errors):
        failures.append("lintian exit status %d:\n%s"
                        % (done.returncode, done.stderr[-3000:]))
    return failures


def changelog_version(path):
    """The version of the latest entry of a Debian changelog, or None."""
    with gzip.open(path, "rt", encoding="utf-8") as f:
        m = re.match(r"quelmar \(([^()\s]+)\) ", f.readline())
    return m.group(1) if m else None


def files_under(top):
    return sorted(os.path.relpath(os.path.join(d, f), top)
                  for d, _, names in os.walk(top) for f in names)


def main(argv):
    if len(argv) != 1:
        raise SystemExit(__doc__)
    build_dir = os.path.dirname(os.path.abspath(argv[0]))
    tools = require_tools(["xboard", "fairymax", "Xvfb", "cpack",
                           "dpkg", "man", "lintian"])
    install_signal_handlers()
    failures = []
    with ScratchDir("quelmar-package-") as scratch:
        # What the test starts keeps its temporary files in the scratch
        # directory: lintian leaves some behind (mldbm-elf-*).
        tmp = os.path.join(scratch, "tmp")
        os.mkdir(tmp)
        os.environ["TMPDIR"] = tmp
        run([tools["cpack"], "-G", "DEB", "-B", os.path.join(scratch, "deb")],
            cwd=build_dir)
        debs = glob.glob(os.path.join(scratch, "deb", "*.deb"))
        if len(debs) != 1:
            raise SystemExit("cpack made %d .deb files" % len(debs))
        log(run(["dpkg-deb", "-c", debs[0]]).stdout)
        failures += lintian_problems(tools["lintian"], debs[0])
        version = run(["dpkg-deb", "-f", debs[0], "Version"]).stdout.strip()

        # A scratch root with an empty package database; dpkg wants the
        # system's tools on the path even there.
        root = os.path.join(scratch, "root")
        for d in ("var/lib/dpkg/info", "var/lib/dpkg/updates"):
            os.makedirs(os.path.join(root, d))
        for f in ("status", "available"):
            open(os.path.join(root, "var/lib/dpkg", f), "w").close()
        env = dict(os.environ)
        env["PATH"] = os.pathsep.join(
            [env.get("PATH", ""), "/usr/sbin", "/sbin"])
        dpkg = [tools["dpkg"], "--root=" + root, "--force-not-root",
                "--force-depends", "--log=/dev/null"]
        run(dpkg + ["--install", debs[0]], env=env)

        for f in FILES:
            if not os.path.isfile(os.path.join(root, f)):
                failures.append("not installed: /" + f)
        eng = os.path.join(root, FILES[2])
        if os.path.isfile(eng):
            with open(eng) as f:
                lines = f.read().splitlines()
            if lines != REGISTRATION:
                failures.append("registration file holds %r, not %r"
                                % (lines, REGISTRATION))
            shipped = os.path.join("/usr/share/games/plugins/xboard",
                                   "fairymax.eng")
            if os.path.isfile(shipped):
                with open(shipped) as f:
                    if f.readline().rstrip("\n") != REGISTRATION[0]:
                        failures.append("fairymax's registration file has "
                                        "another form")

        changelog = os.path.join(root, FILES[4])
        if os.path.isfile(changelog):
            latest = changelog_version(changelog)
            if latest != version:
                failures.append("the changelog's latest entry is for version "
                                "%s, the package's version is %s"
                                % (latest, version))

        manual = os.path.join(root, FILES[1])
        if os.path.isfile(manual):
            shown = run([tools["man"], "--warnings", "-l", manual],
                        env=dict(env, MANWIDTH="80", MANPAGER="cat",
                                 PAGER="cat"))
            if shown.stderr.strip():
                failures.append("the manual page renders with warnings:\n"
                                + shown.stderr)
            for section in MANUAL_SECTIONS:
                if section not in shown.stdout:
                    failures.append("the manual page has no %r" % section)

        program = os.path.join(root, FILES[0])
        if os.path.isfile(program):
            bench = subprocess.run([program], input="bench\n", cwd=scratch,
                                   stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True,
                                   timeout=120)
            log("\n".join(l for l in bench.stdout.splitlines()
                          if "Nodes" in l))
            if not re.search(r"^(Quelmar> )*Nodes: %s$" % BENCH_NODES,
                             bench.stdout, re.M):
                failures.append("the installed engine's bench does not "
                                "count %s nodes:\n%s"
                                % (BENCH_NODES, bench.stdout[-1500:]))

        installed = os.path.join(root, "usr", "games")
        workdir = os.path.join(scratch, "game")
        os.mkdir(workdir)
        # The game finds the engine by its name, as a user's path would.
        os.environ["PATH"] = os.pathsep.join(
            [installed, os.environ.get("PATH", "")])
        with XServer(tools["Xvfb"], scratch) as xserver:
            match = run_xboard_match(
                tools["xboard"], xserver.display, workdir, SETTING, 1,
                first_cmd="quelmar", first_dir=workdir,
                fairymax=tools["fairymax"], timeout=300,
                extra_args=["-xexit"])
        games, dbg, problems = check_match(match, 1)
        summarize_match(match, games, dbg)
        failures += problems

        run(dpkg + ["--remove", "quelmar"], env=env)
        left = files_under(os.path.join(root, "usr"))
        if left:
            failures.append("files left after removal: %s" % ", ".join(left))

    log("")
    return verdict(failures)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
