"""Start-up of the engine: the banner, the reading of quelmar.ini and the
first prompt, checked byte for byte, and the exit at the end of input."""

import os
import re
import resource
import subprocess
import tempfile
import time
import unittest

from engine_session import EngineSession, PROMPT, executable_from_argv

EXE = None

BANNER_HEAD = "\nQuelmar v1.64   ...\n\n2004 September 15th, "
# the four credit lines are free text, but four of them, then the help hint
BANNER_RE = (re.escape(BANNER_HEAD) + r"[^\n]+\n[^\n]+\n[^\n]+\n[^\n]+\n"
             + re.escape("\nType 'help' to display commands\n\n"))

NO_FILE = ("Config file ./quelmar.ini missing\n"
             "Default hash table size : 16\n")
READING = "Reading from config file ./quelmar.ini...\n"


def ok(n):
    return READING + "HASHTABLE_SIZE %d Mb...\tOK\n" % n


def wrong(n):
    return READING + "WRONG HASHTABLE_SIZE VALUE: %d, size set to default 16 Mb\n" % n


NO_SETTING = READING + "HASHTABLE_SIZE value missing, size set to default 16 Mb\n"

# xboard takes an engine line holding any of these during start-up for a
# failed start and refuses the engine.
XBOARD_FAILURE_PHRASES = ("not found", "No such file", "Permission denied",
                          "unknown host", "can't alloc", "No remote directory")


class StartupText(unittest.TestCase):
    maxDiff = None

    def start_up(self, ini):
        """Start the engine with the given quelmar.ini text (None: no file)
        and return everything it writes up to and including its first
        prompt; also checks that nothing follows the prompt."""
        with EngineSession(EXE, ini=ini) as s:
            text = s.read_text_until(PROMPT, timeout=30)
            s.assert_silent(0.2)
            s.close()
        return text

    def check(self, ini, config_text):
        text = self.start_up(ini)
        m = re.match(BANNER_RE, text)
        self.assertIsNotNone(m, "banner not as expected: %r" % text)
        self.assertEqual(text[m.end():], config_text + "\n" + PROMPT,
                         "start-up text for quelmar.ini %r" % (ini,))
        for phrase in XBOARD_FAILURE_PHRASES:
            self.assertNotIn(phrase, text)

    def test_without_config_file(self):
        self.check(None, NO_FILE)

    def test_config_file_cases(self):
        cases = [
            # (file contents, configuration text)
            ("HASHTABLE_SIZE 64\n", ok(64)),
            ("HASHTABLE_SIZE 1\n", ok(1)),
            ("HASHTABLE_SIZE 1024\n", ok(1024)),
            ("HASHTABLE_SIZE 1025\n", wrong(1025)),
            ("HASHTABLE_SIZE 0\n", wrong(0)),
            ("HASHTABLE_SIZE -5\n", wrong(-5)),
            ("HASHTABLE_SIZE\n", wrong(0)),
            ("HASHTABLE_SIZE lots\n", wrong(0)),
            # name then the number directly, or further words behind it
            ("HASHTABLE_SIZE64\n", ok(64)),
            ("HASHTABLE_SIZE 48 megabytes please\n", ok(48)),
            ("HASHTABLE_SIZE +32\n", ok(32)),
            ("HASHTABLE_SIZE 64\r\n", ok(64)),
            # no line feed at the end of the file
            ("HASHTABLE_SIZE 8", ok(8)),
            # the value is read at a fixed place behind the name
            ("HASHTABLE_SIZE=64\n", wrong(0)),
            ("   HASHTABLE_SIZE 64\n", wrong(0)),
            # only the first setting line counts, good or bad
            ("HASHTABLE_SIZE 0\nHASHTABLE_SIZE 64\n", wrong(0)),
            ("HASHTABLE_SIZE 2000\nHASHTABLE_SIZE 64\n", wrong(2000)),
            ("HASHTABLE_SIZE 32\nHASHTABLE_SIZE 0\n", ok(32)),
            # comments, empty lines and other lines are passed over
            ("#HASHTABLE_SIZE 64\n", NO_SETTING),
            ("# tuning\n\nOTHER 5\n#HASHTABLE_SIZE 1\nHASHTABLE_SIZE 128\n", ok(128)),
            ("", NO_SETTING),
            ("\n\n\n", NO_SETTING),
            # a line of more than 255 characters is read as several lines
            ("x" * 255 + "HASHTABLE_SIZE 8\n", ok(8)),
        ]
        for ini, expected in cases:
            with self.subTest(ini=ini[:60]):
                self.check(ini, expected)

    def test_prompt_has_no_line_feed_and_input_end_exits(self):
        with EngineSession(EXE) as s:
            s.read_text_until(PROMPT)
            begun = time.monotonic()
            rest = s.close(timeout=5)
            self.assertLess(time.monotonic() - begun, 2.0,
                            "the engine took long to exit at the end of input")
            # nothing but possibly a fresh prompt or a line feed at the end
            self.assertRegex(rest, r"\A(\n|%s)*\Z" % re.escape(PROMPT))

    def test_failed_table_allocation_ends_with_status_1(self):
        # An address-space limit below the table's size makes the allocation
        # fail: the 1024 MB table of quelmar.ini at start-up, or "seth 1024"
        # after a start with the default 16 MB.
        limit = 400 * 1024 * 1024

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        cases = [("HASHTABLE_SIZE 1024\n", ""), (None, "seth 1024\n")]
        for ini, commands in cases:
            with self.subTest(ini=ini, commands=commands), tempfile.TemporaryDirectory() as d:
                if ini is not None:
                    with open(os.path.join(d, "quelmar.ini"), "w") as f:
                        f.write(ini)
                run = subprocess.run([EXE], cwd=d, input=commands, capture_output=True,
                                     text=True, timeout=30, preexec_fn=limit_memory)
                if "Sanitizer" in run.stderr:
                    self.skipTest("the sanitizers need more address space than the limit")
                self.assertTrue(run.stdout.endswith("Transposition table memory allocation failed\n"),
                                run.stdout[-300:])
                self.assertEqual(run.returncode, 1)

    def test_quit_at_the_prompt(self):
        with EngineSession(EXE) as s:
            s.read_text_until(PROMPT)
            s.quit()


if __name__ == "__main__":
    EXE = executable_from_argv()
    unittest.main()
