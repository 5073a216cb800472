#!/usr/bin/env python3
"""The corpus through tarvilo-cli.exe under wine and through the Linux
tarvilo-cli, with every fix on, with every fix off and more: each output,
each picture, each status line and each exit code must be the same bytes.

    corpus_test.py --linux tarvilo-cli --windows tarvilo-cli.exe
                   --wine-run cmake/wine-run --prefix PREFIX
                   --corpus FOLDER --work FOLDER

Each tool runs once per set of options on all drawings, from a folder of
its own holding copies of them (one under a Cyrillic name), so the lines
name the drawings alike."""

import argparse
import glob
import os
import shutil
import subprocess
import sys

# A folder of a Cyrillic name that --preview fills with one SVG per drawing.
PICTURES = "картинки"

# Each set runs with its messages in the language given (TARVILO_LANG).
OPTION_SETS = [
    ("every fix on", "en", ["--polylines", "2", "--lines", "3", "--delete-closed"]),
    ("every fix off", "en", ["--no-polylines", "--no-lines", "--keep-closed"]),
    ("other places", "en", ["--polylines", "3", "--lines", "1", "--keep-closed"]),
    ("every fix on, as JSON", "en", ["--polylines", "1", "--lines", "2", "--report", "json"]),
    # Reads each drawing twice and holds whole entities to drop points.
    ("joints kept, points dropped", "en", ["--lines", "2", "--r12-polylines", "3", "--keep-joints",
                                           "--drop-zero-length", "--report", "json"]),
    ("cutting drawings", "en", ["--r12-polylines", "3", "--blocks", "--delete-circles",
                                "--lines", "2", "--report", "json"]),
    ("every fix on, with pictures", "en", ["--polylines", "2", "--lines", "3", "--delete-closed",
                                           "--preview", PICTURES]),
    ("with pictures, in Russian", "ru", ["--lines", "2", "--preview", PICTURES]),
]


def run(command, folder, language):
    # Wine reads the command line in the locale's encoding.
    env = dict(os.environ, LC_ALL="C.UTF-8", TARVILO_LANG=language)
    done = subprocess.run(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=600)
    return done.returncode, done.stdout, done.stderr


def outputs(folder):
    found = {}
    for path in sorted(glob.glob(os.path.join(folder, "*_fix.dxf")) +
                       glob.glob(os.path.join(folder, PICTURES, "*.svg"))):
        with open(path, "rb") as data:
            found[os.path.relpath(path, folder)] = data.read()
        os.remove(path)
    return found


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--linux", "--windows", "--wine-run", "--prefix", "--work"):
        parser.add_argument(option, required=True)
    # The corpus, and the example drawings of cutting shops' kinds.
    parser.add_argument("--corpus", required=True, action="append")
    args = parser.parse_args()

    drawings = sorted(path for folder in args.corpus
                      for path in glob.glob(os.path.join(folder, "*.dxf")))
    if not drawings:
        print("no drawings in %s" % args.corpus, file=sys.stderr)
        return 1
    shutil.rmtree(args.work, ignore_errors=True)
    folders = {name: os.path.join(args.work, name) for name in ("linux", "windows")}
    for folder in folders.values():
        os.makedirs(folder)
        for drawing in drawings:
            shutil.copyfile(drawing, os.path.join(folder, os.path.basename(drawing)))
        shutil.copyfile(drawings[0], os.path.join(folder, "чертёж.dxf"))
    names = sorted(os.listdir(folders["linux"]))
    for folder in folders.values():
        os.makedirs(os.path.join(folder, PICTURES))

    failures = 0
    for title, language, options in OPTION_SETS:
        linux = run([args.linux, *options, *names], folders["linux"], language)
        windows = run([args.wine_run, args.prefix, args.windows, *options, *names],
                      folders["windows"], language)
        # A picture's path the tool joins of the folder and a name takes
        # each system's own separator.
        pictures = PICTURES.encode()
        expected = [linux[0],
                    *(text.replace(pictures + b"/", pictures + b"\\") for text in linux[1:])]
        if "--preview" in options and pictures + b"/" not in linux[1]:
            failures += 1
            print("%s: no picture's path on standard output" % title)
        for what, index in (("exit code", 0), ("standard output", 1), ("standard error", 2)):
            if expected[index] != windows[index]:
                failures += 1
                shown = [value if isinstance(value, int) else value[:300]
                         for value in (expected[index], windows[index])]
                print("%s: %s differs: Linux %r, Windows %r" % (title, what, *shown))
        linux_files, windows_files = outputs(folders["linux"]), outputs(folders["windows"])
        if sorted(linux_files) != sorted(windows_files):
            failures += 1
            print("%s: outputs written differ: Linux %s, Windows %s"
                  % (title, sorted(linux_files), sorted(windows_files)))
        for name in sorted(set(linux_files) & set(windows_files)):
            if linux_files[name] != windows_files[name]:
                failures += 1
                print("%s: %s differs from byte %d on" % (
                    title, name, first_difference(linux_files[name], windows_files[name])))
        print("%s: %d drawings, %d outputs, exit code %d, %d status bytes%s" % (
            title, len(names), len(linux_files), linux[0], len(linux[1]) + len(linux[2]),
            "" if failures else ", the same on both"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
