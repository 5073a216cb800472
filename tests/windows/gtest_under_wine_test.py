#!/usr/bin/env python3
"""gtest_under_wine.py on Linux, without wine: a stand-in program lists
three cases and, on each start, writes the listing or the report, the
standard error and the exit status a row gives it.

    gtest_under_wine_test.py           runs the table
    gtest_under_wine_test.py fake ...  is the stand-in program"""

import json
import os
import pathlib
import signal
import subprocess
import sys
import tempfile
import unittest
from xml.sax.saxutils import quoteattr

RUNNER = pathlib.Path(__file__).resolve().parent / "gtest_under_wine.py"
CASES = ["Text.Trims", "Text.Splits", "Table/Rounding.Rounds/0"]
LISTING = ("Running main() from gtest_main.cc\nText.\n  Trims\n  Splits\n"
           "Table/Rounding.\n  Rounds/0  # GetParam() = '-0.04' at 1\n")
LOADER = ("Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: "
          "Assertion `ns != LM_ID_BASE || i == nloaded' failed!\n")


def report(cases, failed=(), skipped=()):
    """A report as GoogleTest writes it, one suite per case for brevity."""
    rows = []
    for name in cases:
        suite, test = name.split(".")
        inner = ""
        if name in failed:
            inner = '<failure message=%s type="" />' % quoteattr("Expected equality, got 7")
        if name in skipped:
            inner = '<skipped message="needs a console" />'
        rows.append('<testsuite name="%s"><testcase name="%s" status="run" result="%s" '
                    'classname="%s">%s</testcase></testsuite>'
                    % (suite, test, "skipped" if name in skipped else "completed", suite, inner))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="%d" name="AllTests">%s'
            "</testsuites>" % (len(cases), "".join(rows)))


PASSED = {"report": report(CASES), "status": 0}
AFTER_PASSING_LOADER_FAILS = {"report": report(CASES), "status": 127, "stderr": LOADER}

# name, the program's tries (its listings apart), the runner's exit
# status, the program's starts, what the runner's output must say
ROWS = [
    ("every case passes", [PASSED], 0, "list run", "3 cases passed"),
    ("a skipped case passes the program",
     [{"report": report(CASES, skipped=CASES[1:2]), "status": 0}], 0, "list run",
     "skipped Text.Splits"),
    ("a case fails", [{"report": report(CASES, failed=CASES[2:]), "status": 1}], 1, "list run",
     "FAILED Table/Rounding.Rounds/0"),
    ("a case fails and the loader too: no second try",
     [{"report": report(CASES, failed=CASES[:1]), "status": 127, "stderr": LOADER}], 1,
     "list run", "Expected equality, got 7"),
    ("the loader fails after every case passed, then all is well",
     [AFTER_PASSING_LOADER_FAILS, PASSED], 0, "list run run", "_dl_fini: Assertion"),
    ("the loader aborts after every case passed, then all is well",
     [{"report": report(CASES), "signal": True, "stderr": LOADER}, PASSED], 0, "list run run",
     "signal SIGABRT"),
    ("the loader fails on every try", [AFTER_PASSING_LOADER_FAILS] * 3, 1, "list run run run",
     "on every one of 3 tries"),
    ("the report lacks a case", [{"report": report(CASES[:2]), "status": 0}], 1, "list run",
     "Table/Rounding.Rounds/0: not in the report"),
    ("the report lacks a case and the loader fails",
     [{"report": report(CASES[1:]), "status": 127, "stderr": LOADER}], 1, "list run",
     "Text.Trims: not in the report"),
    ("no report", [{"status": 0}], 1, "list run", "no report"),
    ("no report on the try after a loader failure",
     [AFTER_PASSING_LOADER_FAILS, {"status": 0}], 1, "list run run", "no report"),
    ("every case passes but the program ends badly", [{"report": report(CASES), "status": 3}],
     1, "list run", "ended with status 3"),
    ("the loader fails after the listing, then all is well",
     [{"list": True, "status": 127, "stderr": LOADER}, PASSED], 0, "list list run",
     "3 cases passed"),
    ("the listing ends badly", [{"list": True, "status": 3}], 1, "list", "it listed 3, status 3"),
    ("nothing is listed", [{"list": True, "listing": "Running main()\n", "status": 0}], 1,
     "list", "it listed 0, status 0"),
]


def fake(scenario_path, flags):
    """The stand-in program: it takes the next try of the scenario that
    fits its flags, a listing or a run, and notes the start in the log. A
    filter in its environment leaves cases out."""
    with open(scenario_path) as file:
        scenario = json.load(file)
    listing = "--gtest_list_tests" in flags
    with open(scenario["log"], "a+") as log:
        log.seek(0)
        done = log.read().split()
        log.write("list\n" if listing else "run\n")
    tries = [t for t in scenario["tries"] if t.get("list", False) == listing]
    start = done.count("list" if listing else "run")
    try_ = tries[start] if start < len(tries) else {"status": 0}
    keep = os.environ.get("GTEST_FILTER")
    if listing:
        sys.stdout.write(try_.get("listing", LISTING if keep is None else "Text.\n  Trims\n"))
    elif "report" in try_:
        path = next(f.split(":", 1)[1] for f in flags if f.startswith("--gtest_output=xml:"))
        # As GoogleTest on Windows: a path without a drive letter is taken
        # below the working folder.
        path = os.path.join(os.getcwd(), path.lstrip("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as file:
            file.write(try_["report"] if keep is None else report(["Text.Trims"]))
    sys.stdout.flush()
    sys.stderr.write(try_.get("stderr", ""))
    sys.stderr.flush()
    if try_.get("signal"):
        os.kill(os.getpid(), signal.SIGABRT)
    return try_["status"]


class RunnerTest(unittest.TestCase):
    def run_runner(self, tries, env=None):
        """The runner's exit status, output and the starts of the program."""
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "starts")
            scenario = os.path.join(folder, "scenario.json")
            with open(scenario, "w") as file:
                json.dump({"log": log, "tries": tries}, file)
            done = subprocess.run(
                [sys.executable, str(RUNNER), "--report", os.path.join(folder, "report.xml"), "--",
                 sys.executable, str(pathlib.Path(__file__).resolve()), "fake", scenario],
                cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            with open(log) as file:
                starts = file.read().split()
        return done.returncode, done.stdout, starts

    def test_rows(self):
        for name, tries, status, starts, says in ROWS:
            with self.subTest(name):
                code, output, started = self.run_runner(tries)
                self.assertEqual(code, status, output)
                self.assertEqual(" ".join(started), starts, output)
                self.assertIn(says, output)

    def test_a_filter_in_the_environment_leaves_no_case_out(self):
        code, output, _ = self.run_runner([PASSED], dict(os.environ, GTEST_FILTER="Text.Trims"))
        self.assertEqual(code, 0, output)
        self.assertIn("3 cases passed", output)


if __name__ == "__main__":
    if sys.argv[1:2] == ["fake"]:
        sys.exit(fake(sys.argv[2], sys.argv[3:]))
    unittest.main()
