#!/usr/bin/env python3
"""Runs a GoogleTest program once with all its cases inside and judges it by
its XML report, for the Windows build, where every start of wine costs
seconds:

    gtest_under_wine.py --report FILE -- COMMAND...

COMMAND starts the program (cmake/wine-run PREFIX program.exe); the
GoogleTest flags go after it. The program passes when every case it lists
is in its report, none failed, and it ended with status 0.

Wine's loader now and then fails as the process exits, after the program
has written its report ("Inconsistency detected by ld.so" on standard
error): when every case was in the report and passed, the whole program
runs again, up to three tries in all. A case that fails, a report that
lacks a case, or no report at all fails at once."""

import argparse
import os
import signal
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

TRIES = 3
# What glibc's dynamic loader prints when one of its own checks fails; in
# wine it is seen only as the process exits.
LOADER_FAILURE = "Inconsistency detected by ld.so"


def run(command):
    # A filter or a shard given in the environment would leave cases out
    # of the listing and the report alike, and both would still agree.
    env = {name: value for name, value in os.environ.items() if not name.startswith("GTEST_")}
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace")


def ending(status):
    if status < 0:
        try:
            return "signal %s" % signal.Signals(-status).name
        except ValueError:
            return "signal %d" % -status
    return "status %d" % status


def show_output(done):
    sys.stdout.write(done.stdout)
    sys.stdout.write(done.stderr)


def listed_cases(output):
    """The full names of the cases in --gtest_list_tests' output: each suite
    ends with a dot, its cases follow indented, a parameter after '#'."""
    cases, suite = [], None
    for line in output.splitlines():
        name = line.split("#", 1)[0].strip()
        if not line.startswith(" "):
            suite = name[:-1] if name.endswith(".") else None
        elif suite and name:
            cases.append(suite + "." + name)
    return cases


def list_cases(command):
    """The program's cases, or None after saying why there are none."""
    for _ in range(TRIES):
        done = run(command + ["--gtest_list_tests"])
        cases = listed_cases(done.stdout)
        if done.returncode == 0 and cases:
            return cases
        if not cases or LOADER_FAILURE not in done.stderr:
            break
        print("listing the cases: wine's loader failed as the program ended (%s); again"
              % ending(done.returncode))
    show_output(done)
    print("FAILED: no list of the program's cases (it listed %d, %s)"
          % (len(cases), ending(done.returncode)))
    return None


def read_report(path):
    """The cases in the report as (full name, parameter, result, text), or
    None when there is no report that can be read."""
    try:
        root = ElementTree.parse(path).getroot()
    except (OSError, ElementTree.ParseError):
        return None
    cases = []
    for case in root.iter("testcase"):
        name = "%s.%s" % (case.get("classname"), case.get("name"))
        failures = [f.get("message", "") for f in case if f.tag in ("failure", "error")]
        skipped = case.find("skipped")
        if failures:
            result, text = "failed", "\n".join(failures)
        elif case.get("status") == "notrun":
            result, text = "disabled", ""
        elif skipped is not None or case.get("result") == "skipped":
            result, text = "skipped", "" if skipped is None else skipped.get("message", "")
        else:
            result, text = "passed", ""
        cases.append((name, case.get("value_param", ""), result, text))
    return cases


def label(name, parameter):
    return "%s (%s)" % (name, parameter) if parameter else name


def judge(listed, report, done):
    """"pass", "retry" or "fail" for one run, and the lines that say why."""
    if report is None:
        return "fail", ["FAILED: no report: the program ended before writing it (%s)"
                        % ending(done.returncode)]
    reported = {name for name, _, _, _ in report}
    lines = ["FAILED %s\n%s" % (label(name, param), text) for name, param, result, text in report
             if result == "failed"]
    lines += ["FAILED %s: not in the report, so it did not run" % name for name in listed
              if name not in reported]
    if lines:
        return "fail", lines
    lines = [" ".join([result, label(name, param), text.replace("\n", " ")]).rstrip()
             for name, param, result, text in report if result != "passed"]
    passed = sum(1 for _, _, result, _ in report if result == "passed")
    lines.append("%d cases passed, %d not run" % (passed, len(report) - passed))
    if done.returncode == 0:
        return "pass", lines
    said = [line for line in done.stderr.splitlines() if LOADER_FAILURE in line]
    if said:
        return "retry", ["every case passed, then wine's loader failed as the program ended (%s):"
                         % ending(done.returncode), said[0]]
    return "fail", ["FAILED: every case passed, but the program ended with %s"
                    % ending(done.returncode)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--report", required=True, help="where the program writes its XML report")
    parser.add_argument("command", nargs="+", help="the program and what starts it")
    args = parser.parse_args()
    listed = list_cases(args.command)
    if listed is None:
        return 1
    for attempt in range(1, TRIES + 1):
        # A report left by an earlier try must not stand for this one.
        if os.path.exists(args.report):
            os.remove(args.report)
        # Relative, since GoogleTest on Windows takes a path without a drive
        # letter as one below its working folder.
        done = run(args.command + ["--gtest_color=no",
                                   "--gtest_output=xml:" + os.path.relpath(args.report)])
        verdict, lines = judge(listed, read_report(args.report), done)
        if verdict == "fail":
            show_output(done)
        print("try %d of %d:" % (attempt, TRIES))
        print("\n".join(lines))
        if verdict != "retry":
            break
    if verdict == "retry":
        print("FAILED: wine's loader failed as the program ended on every one of %d tries"
              % TRIES)
    return 0 if verdict == "pass" else 1


if __name__ == "__main__":
    sys.exit(main())
