"""The switch of the modern search in the three protocols: UCI's option,
xboard's option and the console's command each turn it on and off, and
bench, which every mode knows, tells which search plays by its node
count."""

import re
import sys
import unittest

from engine_session import PROMPT, EngineSession, executable_from_argv

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree

EXE = None
CLASSIC_NODES = 215771
MODERN_NODES = 95500
NODES = re.compile(r"^(\d+) nodes$", re.M)

# (mode, the lines that enter it, switch on, switch off)
MODES = [
    ("uci", ["uci"], "setoption name Modern Search value true", "setoption name Modern Search value false"),
    ("xboard", ["xboard", "protover 2"], "option Modern Search=1", "option Modern Search=0"),
    ("console", [], "modern on", "modern off"),
]


class Switch(unittest.TestCase):
    def bench_nodes(self, s):
        s.send("bench")
        text, _ = s.read_text_until_re(re.compile(r"\d+ nps\n"), timeout=60)
        return int(NODES.findall(text)[-1])

    def test_the_switch_changes_the_search_in_every_protocol(self):
        for mode, enter, on, off in MODES:
            with self.subTest(mode=mode):
                with EngineSession(EXE, name="modern-" + mode) as s:
                    s.read_text_until(PROMPT)
                    if enter:
                        s.send(*enter)
                    self.assertEqual(self.bench_nodes(s), CLASSIC_NODES)
                    s.send(on)
                    self.assertEqual(self.bench_nodes(s), MODERN_NODES)
                    s.send(off)
                    self.assertEqual(self.bench_nodes(s), CLASSIC_NODES)

    def test_the_console_names_the_state_and_refuses_other_words(self):
        cases = [
            ("modern on", "Modern search is on\n"),
            ("modern off", "Modern search is off\n"),
            ("modern", "usage : modern <on|off>\n"),
            ("modern yes", "usage : modern <on|off>\n"),
            ("option Modern Search=1", ""),
        ]
        with EngineSession(EXE, name="modern-console") as s:
            s.read_text_until(PROMPT)
            for line, reply in cases:
                with self.subTest(line=line):
                    self.assertEqual(s.command(line), reply)


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
