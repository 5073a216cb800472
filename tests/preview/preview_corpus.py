#!/usr/bin/python3
"""Draws the preview of every drawing of the corpus folder and reads it back.

Each drawing goes through tarvilo-cli with every fix on and --preview. Then:

- the SVG parses as XML (xml.etree);
- its kept shapes (subpaths of the paths in the group "kept") are the
  entities of the kinds it draws, counted here from the drawing (LWPOLYLINE,
  LINE, ARC, CIRCLE, ELLIPSE, SPLINE and POLYLINE, less meshes and those
  without a point to draw), less the closed polylines removed, and its
  removed shapes (group "removed") are those removed;
- its rings (group "moved") are the vertices that rounding moved by more
  than a tenth of the step, found here on the decimal text of the drawing
  and its corrected copy: the copy's entities are matched to the drawing's,
  and each LWPOLYLINE vertex (10, 20) and LINE end (10, 20 and 11, 21) is
  compared as decimals;
- the counts --report json gives for the preview are the picture's.

Prints one row per drawing and exits 1 when any drawing fails a check or
the corpus folder holds no drawing.
"""

import argparse
import decimal
import itertools
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SVG = "{http://www.w3.org/2000/svg}"
POLYLINE_PLACES = 2
LINE_PLACES = 3
# The groups the tool rounds, by kind.
ROUNDED = {"LWPOLYLINE": {10, 20, 43}, "LINE": {10, 20, 30, 11, 21, 31}}

decimal.getcontext().prec = 400


def groups(data: bytes):
    """The drawing's (code, value) pairs: lines alternate code and value
    from the first, whatever blanks pad the codes."""
    cut = data.find(b"\x1a")
    if cut >= 0:
        data = data[:cut]
    lines = [line[:-1] if line.endswith(b"\r") else line for line in data.split(b"\n")]
    pairs = []
    for i in range(0, len(lines) - 1, 2):
        try:
            code = int(lines[i].strip())
        except ValueError:
            return pairs
        pairs.append((code, lines[i + 1].decode("latin-1")))
    return pairs


def entities(data: bytes):
    """The entities of the first ENTITIES section: a type and its groups."""
    pairs = groups(data)
    found = []
    inside = False
    for i, (code, value) in enumerate(pairs):
        if not inside:
            inside = code == 2 and value == "ENTITIES" and i > 0 and pairs[i - 1] == (0, "SECTION")
            continue
        if code == 0:
            if value == "ENDSEC":
                break
            found.append((value, []))
        elif found:
            found[-1][1].append((code, value))
    return found


def signature(entity):
    """What rounding leaves alone: the type, every code, and every value
    that is not a coordinate."""
    kind, body = entity
    rounded = ROUNDED.get(kind, set())
    return (kind, tuple((c, None if c in rounded else v) for c, v in body))


def drawable(found, i):
    """Whether the picture draws entity i: a kind it knows, with a point to
    draw. A POLYLINE's VERTEXes are the entities after it."""
    kind, body = found[i]
    codes = [c for c, _ in body]
    if kind in ("LINE", "ARC", "CIRCLE", "ELLIPSE"):
        return True
    if kind == "LWPOLYLINE":
        return 10 in codes
    if kind == "SPLINE":
        return codes.count(10) >= 2 or codes.count(11) >= 2
    if kind == "POLYLINE":
        flags = next((int(v) for c, v in body if c == 70), 0)
        if flags & (16 | 64):
            return False
        for vertex_kind, vertex_body in itertools.islice(found, i + 1, None):
            if vertex_kind != "VERTEX":
                break
            vertex_flags = next((int(v) for c, v in vertex_body if c == 70), 0)
            if not vertex_flags & 16:
                return True
    return False


def shapes_drawn(data: bytes):
    found = entities(data)
    return sum(drawable(found, i) for i in range(len(found)))


def number(text: str) -> decimal.Decimal:
    return decimal.Decimal(text.strip())


def vertices(kind, body):
    """The vertices as (x, y) texts, in order."""
    if kind == "LINE":
        value = {c: v for c, v in body}
        return [(value.get(10, "0"), value.get(20, "0")), (value.get(11, "0"), value.get(21, "0"))]
    points = []
    for code, value in body:
        if code == 10:
            points.append([value, "0"])
        elif code == 20 and points:
            points[-1][1] = value
    return points


def moved_vertices(original: bytes, corrected: bytes):
    """Vertices moved by more than a tenth of the step, and the entities of
    the drawing that the copy no longer has."""
    before, after = entities(original), entities(corrected)
    moved = removed = 0
    j = 0
    for entity in before:
        if j < len(after) and signature(entity) == signature(after[j]):
            kind = entity[0]
            if kind in ROUNDED:
                places = LINE_PLACES if kind == "LINE" else POLYLINE_PLACES
                limit = (decimal.Decimal(1).scaleb(-places) / 10) ** 2
                old, new = vertices(*entity), vertices(*after[j])
                for (x0, y0), (x1, y1) in zip(old, new):
                    dx, dy = number(x1) - number(x0), number(y1) - number(y0)
                    moved += dx * dx + dy * dy > limit
            j += 1
        else:
            removed += 1
    return moved, removed, j == len(after)


def subpaths(root, group):
    for g in root.iter(SVG + "g"):
        if g.get("id") == group:
            return sum(path.get("d", "").count("M") for path in g.iter(SVG + "path"))
    raise ValueError(f"no group {group}")


def check(cli, drawing, work):
    name = os.path.basename(drawing)[:-4]
    svg = os.path.join(work, name + "_fix.svg")
    output = os.path.join(work, name + "_fix.dxf")
    run = subprocess.run([cli, "--report", "json", "--polylines", str(POLYLINE_PLACES),
                          "--lines", str(LINE_PLACES), "-o", output, "--preview", svg, drawing],
                         capture_output=True)
    report = json.loads(run.stdout.decode("utf-8"))
    problems = []
    if report.get("preview") is None:
        return ["no preview: " + report["status"] + report.get("previewError", "")], report
    try:
        root = ElementTree.parse(svg).getroot()
    except ElementTree.ParseError as error:
        return [f"the SVG does not parse: {error}"], report
    kept, removed, rings = (subpaths(root, g) for g in ("kept", "removed", "moved"))
    with open(drawing, "rb") as f:
        original = f.read()
    expected_kept = shapes_drawn(original) - report["closedRemoved"]
    if not report["preview"]["complete"]:
        problems.append("the picture is cut at the vertex limit")
    if kept != expected_kept:
        problems.append(f"{kept} kept shapes drawn, the drawing has {expected_kept}")
    if removed != report["closedRemoved"]:
        problems.append(f"{removed} removed shapes drawn, the report has {report['closedRemoved']}")
    with open(output, "rb") as f:
        corrected = f.read()
    moved, dropped, matched = moved_vertices(original, corrected)
    if not matched or dropped != report["closedRemoved"]:
        problems.append(f"the copy's entities do not match the drawing's ({dropped} dropped)")
    if rings != moved:
        problems.append(f"{rings} rings drawn, {moved} vertices moved")
    told = report["preview"]
    if (told["kept"], told["removed"], told["moved"]) != (kept, removed, rings):
        problems.append(f"the report tells {told}, the picture has {kept}, {removed}, {rings}")
    return problems, report


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    if not os.path.isdir(args.corpus):
        print(f"preview_corpus: no corpus at {args.corpus}")
        return 1
    drawings = sorted(f for f in os.listdir(args.corpus) if f.lower().endswith(".dxf"))
    if not drawings:
        print(f"preview_corpus: no drawings in {args.corpus}")
        return 1
    os.makedirs(args.work, exist_ok=True)
    failed = 0
    for name in drawings:
        problems, report = check(args.cli, os.path.join(args.corpus, name), args.work)
        told = report.get("preview") or {}
        print(f"{'FAIL' if problems else 'ok  '} {name}: {told.get('kept')} kept, "
              f"{told.get('removed')} removed, {told.get('moved')} rings")
        for problem in problems:
            print("     " + problem)
        failed += bool(problems)
    print(f"preview_corpus: {len(drawings) - failed} of {len(drawings)} drawings drawn right")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
