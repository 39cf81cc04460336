"""Finding and running programs: the chess programs Debian puts in
/usr/games, process groups that are stopped together (also when the
Python process dies), a private Xvfb, scratch folders, and the log line
every tool prints.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TOOL_DIRS = ("/usr/games", "/usr/local/games")


def log(msg=""):
    print(msg, flush=True)


def find_tool(name):
    """Absolute path of an installed program; Debian puts the chess ones in
    /usr/games, which is often not on PATH."""
    path = shutil.which(name)
    if path:
        return path
    return shutil.which(name, path=os.pathsep.join(TOOL_DIRS))


def require_tools(names):
    found = {}
    missing = []
    for name in names:
        path = find_tool(name)
        if path:
            found[name] = path
        else:
            missing.append(name)
    if missing:
        log("missing programs: %s (scripts/install-deps.sh installs them)"
            % ", ".join(missing))
        sys.exit(1)
    return found


def term_with_parent():
    """preexec_fn: have the kernel send SIGTERM to the child when the
    Python process dies, so that nothing outlives a killed test or run."""
    try:
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_PDEATHSIG = 1
        libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    except Exception:
        pass


def install_signal_handlers():
    """Turn SIGTERM and SIGHUP into SystemExit so that the clean-up in the
    finally blocks runs when CTest or a user stops the test or script."""
    def handler(signum, _frame):
        raise SystemExit("stopped by signal %d" % signum)
    for sig in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, handler)


def stop_group(proc, name, grace=5.0):
    """Stop a child that was started in its own session, together with
    everything it started (its process group, numbered after it), also when
    the child itself has already exited."""
    if proc is None:
        return
    pgid = proc.pid
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(pgid, sig)
        except ProcessLookupError:
            break
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            proc.poll()
            if not group_alive(pgid):
                break
            time.sleep(0.1)
        if not group_alive(pgid):
            break
    try:
        proc.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        log("warning: %s (pid %d) did not exit" % (name, proc.pid))


def run_in_group(args, name, timeout, **popen_args):
    """Runs a program in a session of its own, without input, until it
    ends or the timeout passes, then stops its whole process group (the
    program and all it started). Returns (exit status, whether the time
    ran out)."""
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, start_new_session=True,
                            preexec_fn=term_with_parent, **popen_args)
    timed_out = False
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        timed_out = True
    finally:
        stop_group(proc, name)
    return proc.returncode, timed_out


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False
    except PermissionError:
        return True


class XServer:
    """A private Xvfb.  -displayfd lets the server pick a free display
    number itself and report it, so parallel runs cannot collide."""

    def __init__(self, xvfb, workdir):
        self.xvfb = xvfb
        self.workdir = workdir
        self.proc = None
        self.display = None

    def __enter__(self):
        rfd, wfd = os.pipe()
        err = open(os.path.join(self.workdir, "xvfb.log"), "wb")
        try:
            self.proc = subprocess.Popen(
                [self.xvfb, "-displayfd", str(wfd), "-nolisten", "tcp",
                 "-screen", "0", "1024x768x24"],
                stdin=subprocess.DEVNULL, stdout=err, stderr=err,
                pass_fds=(wfd,), start_new_session=True,
                preexec_fn=term_with_parent, cwd=self.workdir)
        finally:
            os.close(wfd)
            err.close()
        text = b""
        deadline = time.monotonic() + 60
        try:
            while b"\n" not in text:
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    break
                ready, _, _ = select.select([rfd], [], [], left)
                if not ready:
                    break
                chunk = os.read(rfd, 64)
                if not chunk:
                    break
                text += chunk
        finally:
            os.close(rfd)
        number = text.strip().decode(errors="replace")
        if not number.isdigit():
            self.__exit__(None, None, None)
            with open(os.path.join(self.workdir, "xvfb.log"), "rb") as f:
                tail = f.read()[-2000:].decode(errors="replace")
            raise RuntimeError("Xvfb did not start (display %r):\n%s"
                               % (number, tail))
        self.display = ":" + number
        log("Xvfb running on display %s (pid %d)" % (self.display, self.proc.pid))
        return self

    def __exit__(self, *exc):
        stop_group(self.proc, "Xvfb")
        self.proc = None
        return False


class ScratchDir:
    """Temporary directory, removed at the end unless E2E_KEEP=1."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.path = None

    def __enter__(self):
        self.path = tempfile.mkdtemp(prefix=self.prefix)
        return self.path

    def __exit__(self, *exc):
        if os.environ.get("E2E_KEEP") == "1":
            log("scratch files kept in %s" % self.path)
        else:
            shutil.rmtree(self.path, ignore_errors=True)
        return False


def gui_environment(display, home):
    """The environment of a GUI started by a test or a match: the private
    display, a home of its own for the GUI and the engines it starts (the
    user's X authority left out), and Debian's game directories on the
    path, where the GUIs and engines are."""
    env = dict(os.environ)
    env["DISPLAY"] = display
    env["HOME"] = home
    env.pop("XAUTHORITY", None)
    env["PATH"] = os.pathsep.join([env.get("PATH", "")] + list(TOOL_DIRS))
    return env
