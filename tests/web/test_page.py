#!/usr/bin/python3
"""Quelmar's page in a real browser: Debian's chromium, headless, driven
through Debian's chromedriver by selenium (python3-selenium), as a person
uses it: clicks on the board and the page's controls.

The page is the one scripts/web.sh build leaves in build/web/site, served
by web/serve.py as `scripts/web.sh serve` serves it (cross-origin
isolated, so the engine has its threads), and once more without those
headers, where the engine runs in its worker's one thread.  Every move the
page shows is checked by scripts/matchkit's model of the rules.  The
scratch folder (the browser's profile, the screenshots of a game and of
an analysis, the speed figures) is emptied at the start and kept after.

Usage: test_page.py SITE_DIR SCRATCH_DIR NATIVE_ENGINE
"""

import json
import os
import random
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
from matchkit.rules import Position, sq  # noqa: E402

from selenium import webdriver  # noqa: E402
from selenium.webdriver.chrome.service import Service  # noqa: E402
from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.support.ui import Select  # noqa: E402

SITE = SCRATCH = NATIVE = None
START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
LOAD_BUDGET_S = 30       # the page and its engine ready
GAME_BUDGET_S = 150      # a whole game at 15 s + 0.1 s, both sides' moves
BENCH_TIMEOUT_S = 120
LOAD_SIZE_MAX = 1 << 20  # bytes the page fetches, the engine included


def start_server(site, isolated):
    args = [sys.executable, os.path.join(ROOT, "web", "serve.py"), site, "0"]
    if not isolated:
        args.append("--not-isolated")
    server = subprocess.Popen(args, stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    match = re.search(r"http://\S+", line)
    if match is None:
        server.kill()
        raise RuntimeError("the server printed no address: %r" % line)
    return server, match.group(0)


def stop_server(server):
    server.kill()
    server.wait()
    server.stdout.close()


def start_browser(name):
    """Chromium with a profile of its own in the scratch folder, and
    chromedriver's log beside it."""
    profile = os.path.join(SCRATCH, name)
    os.makedirs(profile)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--disable-extensions", "--window-size=1100,800",
                "--user-data-dir=" + profile):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service("/usr/bin/chromedriver", log_path=profile + ".chromedriver.log")
    return webdriver.Chrome(service=service, options=options)


def wait_for(what, test, timeout):
    deadline = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("waited %.0f s for %s" % (timeout, what))
        time.sleep(0.05)


class Page:
    """The page in one browser tab, read and clicked as a person would."""

    def __init__(self, driver, url):
        self.driver = driver
        driver.get(url)
        wait_for("the engine to start", lambda: "Quelmar" in self.text("engine-name"), LOAD_BUDGET_S)

    def el(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def text(self, element_id):
        return self.el(element_id).text

    def choose(self, element_id, value):
        Select(self.el(element_id)).select_by_value(value)

    def click(self, element_id):
        self.el(element_id).click()

    # Read in one script, as the page may redraw a list between two reads.
    def moves(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#moves .move')].map(m => m.dataset.uci)")

    def sans(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#moves .move')].map(m => m.textContent)")

    def lines(self):
        return self.driver.execute_script(
            "return [...document.querySelectorAll('#lines li')].map(li => li.textContent)")

    def status(self):
        return self.text("status")

    def orientation(self):
        wrap = self.driver.find_element(By.CSS_SELECTOR, "#board .cg-wrap, #board")
        return "black" if "orientation-black" in wrap.get_attribute("class") else "white"

    def click_square(self, name):
        board = self.driver.find_element(By.CSS_SELECTOR, "#board cg-board")
        size = board.size["width"] / 8
        f, r = ord(name[0]) - ord("a"), int(name[1]) - 1
        if self.orientation() == "black":
            f, r = 7 - f, 7 - r
        x = (f + 0.5) * size - board.size["width"] / 2
        y = (7 - r + 0.5) * size - board.size["height"] / 2
        ActionChains(self.driver).move_to_element_with_offset(board, int(x), int(y)).click().perform()

    def play(self, move):
        """Clicks the move's two squares (castling: the king, then its
        destination as the page shows it, the rook's square in Chess960)."""
        self.click_square(move[:2])
        self.click_square(move[2:4])


def replay(moves, fen=START_FEN, chess960=False):
    """The position after the moves, each checked legal; the first illegal
    move fails the test."""
    pos = Position(fen, chess960=chess960)
    for i, move in enumerate(moves):
        if not pos.is_legal(move):
            raise AssertionError("move %d, %s, is illegal in %s" % (i + 1, move, pos.fen()))
        pos.push(move)
    return pos


class SiteInBrowser:
    """A test case's server and browser, one of each for all its cases:
    the server cross-origin isolated or not, the browser's profile named
    by the case."""
    isolated = True
    profile = ""

    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = start_server(SITE, isolated=cls.isolated)
        cls.addClassCleanup(stop_server, cls.server)
        cls.driver = start_browser(cls.profile)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()


class PageTest(SiteInBrowser, unittest.TestCase):
    """One browser for all the cases, on the isolated server."""

    isolated = True
    profile = "profile-page"

    def open(self, clock="movetime:1000", level="full"):
        page = Page(self.driver, self.url)
        self.assertTrue(self.driver.execute_script("return self.crossOriginIsolated"))
        page.choose("clock", clock)
        page.choose("level", level)
        page.click("newgame")
        wait_for("a new game", lambda: page.status() == "Your move.", 10)
        return page

    def test_a_move_is_answered_by_a_legal_move_within_its_time(self):
        page = self.open(clock="movetime:1000", level="1500")
        page.play("e2e4")
        started = time.monotonic()
        wait_for("the engine's answer", lambda: len(page.moves()) == 2, 10)
        took = time.monotonic() - started
        moves = page.moves()
        self.assertEqual(moves[0], "e2e4")
        replay(moves)
        self.assertLess(took, 3.0, "a second a move took %.1f s" % took)
        self.assertEqual(page.status(), "Your move.")

    def test_take_back_flip_and_new_game(self):
        page = self.open()
        page.play("d2d4")
        wait_for("the engine's answer", lambda: len(page.moves()) == 2, 10)
        page.click("takeback")
        wait_for("the take-back", lambda: page.moves() == [], 5)
        self.assertEqual(page.el("fen").get_attribute("value"), START_FEN)
        page.click("flip")
        self.assertEqual(page.orientation(), "black")
        page.click("flip")
        page.choose("color", "black")
        page.click("newgame")
        # The engine has White now and opens the game.
        wait_for("the engine's first move", lambda: len(page.moves()) == 1, 10)
        self.assertEqual(page.orientation(), "black")
        replay(page.moves())

    def test_a_whole_game_at_a_fast_clock_plays_to_its_end(self):
        page = self.open(clock="clock:15:0.1", level="full")
        rng = random.Random(7)
        started = time.monotonic()
        shot = False
        while "Game over" not in page.status():
            self.assertLess(time.monotonic() - started, GAME_BUDGET_S, "the game did not end")
            moves = page.moves()
            pos = replay(moves)
            if page.status() != "Your move." or len(moves) % 2 == 1:
                time.sleep(0.05)
                continue
            if len(moves) >= 12 and not shot:
                page.driver.save_screenshot(os.path.join(SCRATCH, "game.png"))
                shot = True
            # The person plays a random legal move, a capture when one is
            # there; the page promotes to a queen.
            legal = sorted(m for m in pos.legal_moves() if len(m) == 4 or m[4] == "q")
            captures = [m for m in legal if pos.board[sq(m[2:4])] != "."]
            move = rng.choice(captures or legal)
            page.play(move)
            wait_for("the move on the page", lambda: len(page.moves()) > len(moves), 5)
        moves = page.moves()
        pos = replay(moves)
        status = page.status()
        result = re.search(r"Game over: (\S+) \((.*)\)", status)
        self.assertIsNotNone(result, status)
        by_rules = {"checkmate": pos.final_state() == "mate",
                    "stalemate": pos.final_state() == "stalemate",
                    "insufficient material": pos.insufficient_material()}
        self.assertTrue(by_rules.get(result.group(2), True), status)
        self.assertIn(result.group(1), page.text("moves"))
        log("game: %d plies, %s, in %.0f s" % (len(moves), status, time.monotonic() - started))
        self.assertTrue(shot or len(moves) < 12)

    def test_analysis_shows_several_lines_that_follow_the_position(self):
        page = self.open()
        page.choose("mode", "analyse")
        page.choose("multipv", "3")
        def deep_lines():
            lines = page.lines()
            depths = [int(d) for d in re.findall(r"depth (\d+)", " ".join(lines))]
            return len(lines) == 3 and len(depths) == 3 and min(depths) >= 6
        wait_for("three lines of depth 6", deep_lines, 20)
        page.play("e2e4")
        # White has moved: the lines follow when each starts with one of
        # Black's replies.
        pos = replay(["e2e4"])
        black_sans = {pos.san(m) for m in pos.legal_moves()}

        def lines_of_black():
            lines = page.lines()
            firsts = [line.split(")")[1].split()[:1] for line in lines]
            return len(lines) == 3 and all(f and f[0] in black_sans for f in firsts)
        wait_for("three lines of the new position", lines_of_black, 20)
        bar = page.el("evalbar-white").get_attribute("style")
        self.assertRegex(bar, r"height: [0-9.]+%")
        self.assertGreater(len(page.driver.find_elements(By.CSS_SELECTOR, "#graph polyline")), 0)
        page.driver.save_screenshot(os.path.join(SCRATCH, "analysis.png"))

    def test_a_pgn_loads_and_exports(self):
        page = self.open()
        pgn = ('[Event "Test"]\n[White "A"]\n[Black "B"]\n[Result "*"]\n\n'
               '1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *\n')
        page.el("pgn").clear()
        page.el("pgn").send_keys(pgn)
        page.click("loadpgn")
        wait_for("the game's moves", lambda: len(page.moves()) == 10, 5)
        self.assertEqual(page.sans(), ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7"])
        pos = replay(page.moves())
        self.assertEqual(page.moves()[8], "e1g1")
        self.assertEqual(page.el("fen").get_attribute("value"), pos.fen())
        wait_for("the analysis", lambda: len(page.lines()) >= 1, 20)
        page.click("exportpgn")
        exported = page.el("pgn").get_attribute("value")
        self.assertIn("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *", exported)
        self.assertIn('[Result "*"]', exported)

    def test_a_fen_loads_and_chess960_starts_from_its_own_position(self):
        page = self.open()
        fen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
        page.el("fen").clear()
        page.el("fen").send_keys(fen)
        page.click("loadfen")
        wait_for("the set-up", lambda: page.el("fen").get_attribute("value") == fen, 5)
        page.play("a1a8")
        wait_for("the mate", lambda: "Game over: 1-0 (checkmate)" in page.status(), 5)
        page.el("chess960").click()
        page.click("newgame")
        fen = wait_for("the Chess960 start", lambda: page.el("fen").get_attribute("value"), 5)
        back_rank = fen.split("/")[0]
        self.assertEqual(sorted(back_rank), sorted("rnbqkbnr"))
        self.assertTrue(re.match(r"[rnbq]*r[rnbq]*k[rnbq]*r[rnbq]*$", back_rank), back_rank)
        bishops = [i for i, c in enumerate(back_rank) if c == "b"]
        self.assertNotEqual(bishops[0] % 2, bishops[1] % 2, back_rank)
        pos = Position(fen, chess960=True)
        move = sorted(pos.legal_moves())[0]
        page.play(move)
        wait_for("the engine's answer", lambda: len(page.moves()) == 2, 10)
        replay(page.moves(), fen, chess960=True)
        page.el("chess960").click()


BENCH_FEN = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1"
BENCH_NODES = 215771
SPEED_MOVETIME_MS = 3000
STOP_ANSWER_S = 1.0      # a "stop" during "go infinite" is answered within this

# Runs steps in a worker of the page's engine, as the page's own: a line
# sent, a wait for a line that matches, or a pause. Returns each line the
# engine wrote with the milliseconds since the start.
WORKER_SCRIPT = """
const steps = arguments[0], done = arguments[arguments.length - 1];
const worker = new Worker('engine-worker.js');
const lines = [], t0 = performance.now();  // a line sent is kept as '> ' and the line
let waiter = null;
worker.onmessage = (e) => {
  lines.push([performance.now() - t0, e.data]);
  if (waiter && new RegExp(waiter.re).test(e.data)) { const w = waiter; waiter = null; w.resolve(); }
};
(async () => {
  for (const step of steps) {
    if (step.send !== undefined) {
      lines.push([performance.now() - t0, '> ' + step.send]);
      worker.postMessage(step.send);
    }
    if (step.sleep !== undefined) await new Promise((r) => setTimeout(r, step.sleep));
    if (step.until !== undefined) await new Promise((resolve) => { waiter = { re: step.until, resolve }; });
  }
  worker.terminate();
  done(lines);
})();
"""


def speed_steps(threads):
    return [{"send": "uci"}, {"until": "^uciok"},
            {"send": "setoption name Threads value %d" % threads},
            {"send": "position fen " + BENCH_FEN},
            {"send": "go movetime %d" % SPEED_MOVETIME_MS}, {"until": "^bestmove"}]


STOP_STEPS = [{"send": "uci"}, {"until": "^uciok"}, {"send": "position startpos"},
              {"send": "go infinite"}, {"sleep": 500}, {"send": "stop"}, {"until": "^bestmove"}]
BENCH_STEPS = [{"send": "bench"}, {"until": r"^\d+ nps"}]


def last_nps(lines):
    return [int(m.group(1)) for m in (re.search(r" nps (\d+)", t) for t in lines) if m][-1]


def native_lines(engine, steps):
    """The same steps with the native engine, through a pipe."""
    proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    lines = []
    for step in steps:
        if "send" in step:
            proc.stdin.write(step["send"] + "\n")
        if "sleep" in step:
            time.sleep(step["sleep"] / 1000)
        if "until" in step:
            while True:
                raw = proc.stdout.readline()
                lines.append(raw.rstrip("\n"))
                if raw == "" or re.search(step["until"], lines[-1]):
                    break
    proc.stdin.write("quit\n")
    proc.stdin.close()
    proc.wait()
    proc.stdout.close()
    return lines


class EngineTest:
    """The engine in the page's worker: the bench signature, a stop during
    a search, and the speed beside the native engine's. A mixin of the
    isolated and the plain server's cases."""

    def worker(self, steps, timeout=BENCH_TIMEOUT_S):
        self.driver.set_script_timeout(timeout)
        self.driver.get(self.url)
        return self.driver.execute_async_script(WORKER_SCRIPT, steps)

    def test_bench_has_the_native_node_count(self):
        lines = [t for _, t in self.worker(BENCH_STEPS)]
        self.assertIn("%d nodes" % BENCH_NODES, lines)
        note_speed("%s bench: %s" % (self.build, lines[-1]))

    def test_a_stop_during_an_infinite_search_is_answered_at_once(self):
        lines = self.worker(STOP_STEPS, timeout=30)
        stop = [ms for ms, t in lines if t == "> stop"]
        best = [ms for ms, t in lines if t.startswith("bestmove")]
        self.assertEqual(len(best), 1)
        self.assertTrue(any(t.startswith("info depth") for _, t in lines if _ < stop[0]),
                        "the search showed no thinking before the stop")
        answer_s = (best[0] - stop[0]) / 1000
        self.assertLess(answer_s, STOP_ANSWER_S)
        note_speed("%s: a stop answered in %.0f ms" % (self.build, answer_s * 1000))


class IsolatedEngineTest(SiteInBrowser, EngineTest, unittest.TestCase):
    build = "wasm, threads build"

    isolated = True
    profile = "profile-engine"

    def test_the_page_loads_less_than_a_megabyte(self):
        # What the isolated page fetches: the page, its script and styles,
        # the engine's worker and the engine with threads.
        files = ["index.html", "page.css", "app.js", "engine-worker.js",
                 "threads/quelmar.js", "threads/quelmar.wasm", "threads/quelmar.worker.js"]
        self.driver.get(self.url)
        wait_for("the engine", lambda: "Quelmar" in self.driver.find_element(By.ID, "engine-name").text,
                 LOAD_BUDGET_S)
        # The page itself fetches its script, styles and worker, all from
        # the site (the worker fetches the engine).
        fetched = self.driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        self.assertTrue(all(name.startswith(self.url) for name in fetched), fetched)
        self.assertEqual(sorted(name[len(self.url):] for name in fetched),
                         ["app.js", "engine-worker.js", "page.css"])
        size = sum(os.path.getsize(os.path.join(SITE, f)) for f in files)
        note_speed("the page loads %d bytes (%d KB)" % (size, size // 1024))
        self.assertLess(size, LOAD_SIZE_MAX)

    def test_speed_with_one_thread_and_several_beside_the_native_engine(self):
        threads = min(4, len(os.sched_getaffinity(0)))
        for count in sorted({1, threads}):
            wasm = last_nps([t for _, t in self.worker(speed_steps(count))])
            native = last_nps(native_lines(NATIVE, speed_steps(count)))
            note_speed("bench position, %d thread(s), %d ms: wasm %d nps, native %d nps (%.0f%%)"
                       % (count, SPEED_MOVETIME_MS, wasm, native, 100.0 * wasm / native))
            self.assertGreater(wasm, 0)


class PlainServerTest(SiteInBrowser, EngineTest, unittest.TestCase):
    """Served without cross-origin isolation, the page's engine has one
    thread, in its worker's own, and still reads a stop while it thinks."""
    build = "wasm, one-thread build"

    isolated = False
    profile = "profile-plain"

    def test_the_page_plays_with_one_thread(self):
        page = Page(self.driver, self.url)
        self.assertFalse(self.driver.execute_script("return self.crossOriginIsolated"))
        self.assertIn("one thread", page.text("engine-name"))
        page.choose("clock", "movetime:1000")
        page.click("newgame")
        page.play("g1f3")
        wait_for("the engine's answer", lambda: len(page.moves()) == 2, 10)
        replay(page.moves())

    def test_speed_of_one_thread(self):
        wasm = last_nps([t for _, t in self.worker(speed_steps(1))])
        note_speed("bench position, 1 thread, %d ms: wasm one-thread build %d nps" % (SPEED_MOVETIME_MS, wasm))
        self.assertGreater(wasm, 0)


def note_speed(text):
    """Speed figures go to the output and to speed.txt in the scratch folder."""
    log(text)
    with open(os.path.join(SCRATCH, "speed.txt"), "a") as f:
        f.write(text + "\n")


def log(text):
    print(text, flush=True)


if __name__ == "__main__":
    SITE, SCRATCH, NATIVE = sys.argv[1], sys.argv[2], sys.argv[3]
    if not os.path.exists(os.path.join(SITE, "index.html")):
        sys.exit("no page in %s: scripts/web.sh build makes it" % SITE)
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    unittest.main(argv=[sys.argv[0], "-v"])
