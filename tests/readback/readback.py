#!/usr/bin/python3
"""Reads corrected drawings back with ezdxf, a DXF library in real use.

Every drawing of the corpus folder, and a few drawings made here, goes
through tarvilo-cli with every fix on. Input and output are then loaded with
ezdxf's recover reader and compared:

- the output loads with no more audit errors than the input;
- the output is the input line for line (CR LF line ends), except that
  every LWPOLYLINE vertex X and Y and constant width (after the flag line)
  and every LINE start and end coordinate equals the input's value rounded
  half away from zero to the chosen places, written with exactly that many
  places. The values are compared as decimals read from the raw text of both
  files, since a float cannot tell 2.675 from 2.67499999;
- closed LWPOLYLINEs, whose flag line reads "     1", are gone, and ezdxf
  counts exactly that many fewer LWPOLYLINEs;
- the tool's change report (--report json) agrees: its LWPOLYLINE and LINE
  counts are ezdxf's, its closed polylines removed are ezdxf's difference,
  and its values rounded, values exact and largest change are those of the
  decimals;
- the floats ezdxf reads for those coordinates are exactly the floats of the
  expected decimal texts.

Prints one row per drawing and exits 1 when any drawing fails a check or
the corpus folder holds no drawing, 77 when ezdxf is missing.
"""

import argparse
import decimal
import json
import logging
import os
import random
import subprocess
import sys
import time

try:
    import ezdxf
    from ezdxf import recover
except ImportError:
    print("readback: the Python module ezdxf is missing (apt-get install python3-ezdxf)")
    sys.exit(77)

decimal.getcontext().prec = 400
logging.getLogger("ezdxf").setLevel(logging.CRITICAL)  # its repair notes are not ours to show

POLYLINE_CODES = {10, 20, 43}
LINE_CODES = {10, 20, 30, 11, 21, 31}
COMPLETED = "Завершено успешно"


def split_lines(data: bytes):
    """Lines as the tool reads them: byte 26 ends the input, CR LF and LF end
    a line, any other CR is data."""
    cut = data.find(b"\x1a")
    if cut >= 0:
        data = data[:cut]
    parts = data.split(b"\n")
    last = parts.pop()  # the bytes after the last line feed: a CR there is data
    lines = [part[:-1] if part.endswith(b"\r") else part for part in parts]
    if last:
        lines.append(last)
    return [line.decode("latin-1") for line in lines]


def rounded(text: str, places: int) -> decimal.Decimal:
    return decimal.Decimal(text.strip()).quantize(
        decimal.Decimal(1).scaleb(-places), rounding=decimal.ROUND_HALF_UP)


def code_of(line: str, pairs: bool):
    """A group code line's number, or None. Right-justified drawings have
    their codes in exactly three characters; the others any integer among
    blanks."""
    if pairs:
        try:
            return int(line.strip(" \t"))
        except ValueError:
            return None
    if len(line) == 3 and line[0] == " " and line[2].isdigit() and \
            (line[1] == " " or line[1] in "123456789"):
        return int(line)
    return None


def reads_as_pairs(lines):
    """The tool reads a drawing as pairs when the code line before its first
    SECTION is not right-justified."""
    for i, line in enumerate(lines[:5000]):
        if line == "SECTION":
            return i > 0 and lines[i - 1] != "  0"
    return False


class Expected:
    """What the output must hold, line by line, derived from the input read
    as DXF group pairs."""

    def __init__(self, lines, poly_places, line_places):
        self.pairs = reads_as_pairs(lines)
        self.lines = []  # (text, places or None): None means the same text
        self.removed_closed = 0
        self.entities_by_handle = {}  # handle -> (type, [(code, Decimal)])
        self.entities_in_order = []  # the same, for drawings without handles
        self.rounded_values = 0
        self.changed_values = 0  # of those, the ones whose number rounding changes
        self.largest_change = decimal.Decimal(0)
        self.entities = 0  # as the tool splits them
        self.complete = True
        self.note = ""
        self._build(lines, poly_places, line_places)

    def _build(self, lines, poly_places, line_places):
        n = len(lines)
        start = None
        for i in range(0, n - 3, 2):
            if lines[i].strip() == "0" and lines[i + 1] == "SECTION" and \
                    lines[i + 2].strip() == "2" and lines[i + 3] == "ENTITIES":
                start = i + 4
                break
        if start is None:
            raise ValueError("no ENTITIES section")
        if lines.index("ENTITIES") != start - 1:
            self.note = "a line ENTITIES before the section"
        if self.pairs:
            self.note = "group codes read as pairs"
        end = None
        for i in range(start, n - 1, 2):
            if lines[i].strip() == "0" and lines[i + 1] == "ENDSEC":
                end = i
                break
        if end is None:
            raise ValueError("the ENTITIES section never ends")
        self.lines = [(line, None) for line in lines[:start]]

        # Entities are split where the tool splits them: at code lines that
        # read exactly "  0". A drawing that writes its codes otherwise is
        # one run of lines to the tool.
        entity = []
        for i in range(start, end, 2):
            pair = (lines[i], lines[i + 1])
            if code_of(pair[0], self.pairs) == 0 and entity:
                self._entity(entity, poly_places, line_places)
                entity = []
            entity.append(pair)
        if entity:
            self._entity(entity, poly_places, line_places)
        if not self.pairs and not any(lines[i] == "  0" for i in range(start, end, 2)):
            self.complete = False
            self.note = "group codes switch form after the start"

        tail = []
        for line in lines[end:]:
            tail.append(line)
            if line == "EOF":
                break
        self.lines += [(line, None) for line in tail]

    def _entity(self, pairs, poly_places, line_places):
        self.entities += 1
        kind = pairs[0][1]
        rounding, places, after_flag = set(), None, 0
        codes = [code_of(code, self.pairs) for code, _ in pairs]
        if kind == "LWPOLYLINE":
            flag = next((k for k, code in enumerate(codes) if code == 70), None)
            closed = flag is not None and (pairs[flag][1].strip(" \t") == "1" if self.pairs
                                           else pairs[flag][1] == "     1")
            if closed:
                self.removed_closed += 1
                return
            rounding, places = POLYLINE_CODES, poly_places
            # Without a flag the polyline is open and rounded from its type on.
            after_flag = 1 if flag is None else flag + 1
        elif kind == "LINE":
            rounding, places = LINE_CODES, line_places
        handle, values = None, []
        for k, (code, value) in enumerate(pairs):
            if codes[k] == 5:
                handle = value
            self.lines.append((code, None))
            if codes[k] in rounding and k >= after_flag:
                self.lines.append((value, places))
                values.append((codes[k], rounded(value, places)))
                self.rounded_values += 1
                change = abs(decimal.Decimal(value.strip()) - rounded(value, places))
                self.changed_values += change != 0
                self.largest_change = max(self.largest_change, change)
            else:
                self.lines.append((value, None))
        if rounding:
            self.entities_in_order.append((kind, values))
            if handle is not None:
                self.entities_by_handle[handle] = (kind, values)


def compare_lines(expected: Expected, output_lines):
    """Returns the first difference, or None."""
    if len(output_lines) != len(expected.lines):
        return f"{len(output_lines)} output lines, {len(expected.lines)} expected"
    for number, (got, (want, places)) in enumerate(zip(output_lines, expected.lines), 1):
        if places is None:
            if got != want:
                return f"line {number}: {got!r}, expected {want!r}"
            continue
        whole, dot, fraction = got.partition(".")
        if not dot or len(fraction) != places or not fraction.isdigit():
            return f"line {number}: {got!r} does not have {places} decimal places"
        try:
            same = decimal.Decimal(got.strip()) == rounded(want, places)
        except decimal.InvalidOperation:
            same = False
        if not same:
            return f"line {number}: {got!r} for {want!r} at {places} places"
    return None


def entity_spaces(doc):
    """The entities that the ENTITIES section holds: model space and the
    active paper space."""
    yield from doc.modelspace()
    yield from doc.layouts.active_layout()


def geometry(entity):
    if entity.dxftype() == "LWPOLYLINE":
        return entity.dxftype(), [c for p in entity.get_points("xy") for c in p]
    return entity.dxftype(), [*entity.dxf.start, *entity.dxf.end]


def check_floats(expected: Expected, in_doc, out_doc):
    """Compares the floats ezdxf reads with the floats of the expected
    decimals; returns (compared, first problem or None)."""
    compared = 0
    read = [e for e in entity_spaces(out_doc) if e.dxftype() in ("LWPOLYLINE", "LINE")]
    if not expected.complete:
        # The tool sees no entities here and must change nothing.
        before = [geometry(e) for e in entity_spaces(in_doc) if e.dxftype() in ("LWPOLYLINE", "LINE")]
        after = [geometry(e) for e in read]
        if before != after:
            return compared, "ezdxf reads other geometry than in the input"
        return sum(len(g[1]) for g in after), None
    if expected.entities_by_handle:
        pairs = [(e, expected.entities_by_handle.get(e.dxf.handle)) for e in read]
    else:
        # Without handles ezdxf makes up its own, so entities pair by order.
        if [e.dxftype() for e in read] != [k for k, _ in expected.entities_in_order]:
            return compared, "ezdxf reads other LWPOLYLINE and LINE entities"
        pairs = list(zip(read, expected.entities_in_order))
    for entity, want in pairs:
        if want is None:
            continue
        kind, values = entity.dxftype(), want[1]
        if kind == "LWPOLYLINE":
            xs = [float(v) for c, v in values if c == 10]
            ys = [float(v) for c, v in values if c == 20]
            widths = [float(v) for c, v in values if c == 43]
            points = [(p[0], p[1]) for p in entity.get_points("xy")]
            if points != list(zip(xs, ys)):
                return compared, f"LWPOLYLINE {entity.dxf.handle}: ezdxf reads other vertices"
            compared += 2 * len(points)
            if widths:
                if entity.dxf.const_width != widths[-1]:
                    return compared, f"LWPOLYLINE {entity.dxf.handle}: width differs"
                compared += 1
        else:
            by_code = {c: float(v) for c, v in values}
            start = (by_code.get(10), by_code.get(20), by_code.get(30, 0.0))
            end = (by_code.get(11), by_code.get(21), by_code.get(31, 0.0))
            if tuple(entity.dxf.start) != start or tuple(entity.dxf.end) != end:
                return compared, f"LINE {entity.dxf.handle}: ezdxf reads other points"
            compared += 6
    return compared, None


def load(path):
    """(document, auditor, None), or (None, None, the error) when ezdxf
    cannot read the file even in recover mode."""
    try:
        doc, auditor = recover.readfile(path)
        return doc, auditor, None
    except Exception as error:
        return None, None, f"{type(error).__name__}: {error}"


def count_lwpolylines(doc):
    return sum(1 for e in entity_spaces(doc) if e.dxftype() == "LWPOLYLINE")


def run_tool(cli, source, target, poly_places, line_places):
    """The tool's report on the run, as its --report json line gives it."""
    result = subprocess.run(
        [cli, "--polylines", str(poly_places), "--lines", str(line_places), "--delete-closed",
         "--report", "json", "-o", target, source], capture_output=True, text=True, timeout=300)
    return json.loads(result.stdout)


def check_report(report, expected: Expected, ezdxf_counts):
    """The report against the decimals and, where ezdxf read both files,
    against ezdxf's counts; returns the problems."""
    problems = []
    if not expected.complete:
        return problems
    want = {"valuesRounded": expected.changed_values,
            "valuesExact": expected.rounded_values - expected.changed_values,
            "closedRemoved": expected.removed_closed}
    if ezdxf_counts:
        want.update(ezdxf_counts)
    for key, value in want.items():
        if report.get(key) != value:
            problems.append(f"report {key} {report.get(key)}, expected {value}")
    counted = report.get("polylines", 0) + report.get("lines", 0) + report.get("otherEntities", 0)
    if counted != expected.entities:
        problems.append(f"report counts {counted} entities, the section holds {expected.entities}")
    largest = report.get("largestChange")
    if (decimal.Decimal(largest) if largest else decimal.Decimal(0)) != expected.largest_change:
        problems.append(f"report largest change {largest}, expected {expected.largest_change}")
    return problems


def check_drawing(cli, source, work, poly_places, line_places):
    """Returns (row cells, passed)."""
    name = os.path.basename(source)
    target = os.path.join(work, f"{name}.p{poly_places}l{line_places}.out.dxf")
    with open(source, "rb") as f:
        before = f.read()
    report = run_tool(cli, source, target, poly_places, line_places)
    status = report["status"]
    with open(source, "rb") as f:
        if f.read() != before:
            return [name, status, "", "", "", "", "the input changed"], False
    problems = []
    with open(target, "rb") as f:
        raw = f.read()
    if raw and (not raw.endswith(b"\r\n") or raw.count(b"\n") != raw.count(b"\r\n")):
        problems.append("a line end other than CR LF")

    expected = Expected(split_lines(before), poly_places, line_places)
    if status != COMPLETED and expected.complete:
        problems.append("not completed")
    difference = compare_lines(expected, split_lines(raw))
    if difference:
        problems.append(difference)

    in_doc, in_audit, in_failure = load(source)
    out_doc, out_audit, out_failure = load(target)
    errors_in = errors_out = lw_in = lw_out = "-"
    floats = 0
    ezdxf_counts = None
    if in_failure or out_failure:
        # ezdxf has drawings it cannot read at all; the output must then fail
        # the same way, and the line comparison above has checked the rest.
        if in_failure != out_failure:
            problems.append(f"ezdxf reads the input with {in_failure or 'no error'} "
                            f"but the output with {out_failure or 'no error'}")
        else:
            expected.note = f"ezdxf cannot read the input either: {in_failure}"
    else:
        errors_in, errors_out = len(in_audit.errors), len(out_audit.errors)
        if errors_out > errors_in:
            problems.append(f"audit errors {errors_in} -> {errors_out}")
        lw_in, lw_out = count_lwpolylines(in_doc), count_lwpolylines(out_doc)
        ezdxf_counts = {"polylines": lw_in, "closedRemoved": lw_in - lw_out,
                        "lines": sum(1 for e in entity_spaces(in_doc) if e.dxftype() == "LINE")}
        if lw_in - lw_out != expected.removed_closed:
            problems.append(f"ezdxf counts {lw_in - lw_out} fewer LWPOLYLINEs, "
                            f"{expected.removed_closed} closed ones were removed")
        floats, problem = check_floats(expected, in_doc, out_doc)
        if problem:
            problems.append(problem)

    problems += check_report(report, expected, ezdxf_counts)
    os.remove(target)
    verdict = "; ".join(problems) if problems else ("ok" + (f" ({expected.note})" if expected.note else ""))
    row = [name, f"{poly_places}/{line_places}", status, f"{errors_in} -> {errors_out}",
           f"{lw_in} -> {lw_out} ({expected.removed_closed} closed)",
           f"{expected.rounded_values} / {floats}", verdict]
    return row, not problems


# Drawings made here: ezdxf writes them (so they are valid), then their
# values and flags are rewritten into the forms the tool meets in real files.
AWKWARD_VALUES = ["2.675", "-12.995", "9.9995", "99.996", "-0.04", "0.05", "1.005",
                  "1.5E+02", "-1.234E-05", "2.5e-1", "7", "-3", "0.0", "123456789.123456789",
                  "-0.0005", "1e-05", "1.23456789"]


def random_decimal(rng):
    whole = rng.choice(["0", "1", "12", "-7", "2048", "-99999", "314159"])
    fraction = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 9)))
    if rng.random() < 0.2:
        fraction = fraction[:rng.randint(0, 2)] + "5"
    return f"{whole}.{fraction}"


def make_drawing(path, seed, right_justified_flags, line_end, bare_codes=False):
    rng = random.Random(seed)
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for k in range(60):
        points = [(rng.uniform(-1e4, 1e4), rng.uniform(-1e4, 1e4)) for _ in range(rng.randint(2, 6))]
        attribs = {"const_width": rng.choice([0.0, 0.25, 1.125])} if k % 3 == 0 else {}
        msp.add_lwpolyline(points, close=(k % 4 == 1), dxfattribs=attribs)
        msp.add_line((rng.uniform(-1e3, 1e3), rng.uniform(-1e3, 1e3), rng.uniform(-9, 9)),
                     (rng.uniform(-1e3, 1e3), rng.uniform(-1e3, 1e3), 0))
        if k % 5 == 0:
            msp.add_circle((rng.uniform(0, 10), rng.uniform(0, 10)), radius=1.23456)
    doc.saveas(path)

    with open(path, "rb") as f:
        lines = split_lines(f.read())
    values = iter(AWKWARD_VALUES * 100)
    in_entities, kind = False, None
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i], lines[i + 1]
        if value == "ENTITIES":
            in_entities = True
        elif code == "  0" and value == "ENDSEC":
            in_entities = False
        if not in_entities:
            continue
        if code == "  0":
            kind = value
        elif kind in ("LWPOLYLINE", "LINE") and code_of(code, False) in LINE_CODES | POLYLINE_CODES:
            lines[i + 1] = next(values) if rng.random() < 0.5 else random_decimal(rng)
        elif kind == "LWPOLYLINE" and code == " 70" and right_justified_flags:
            lines[i + 1] = f"{int(value):6d}"
    if bare_codes:
        # As some writers do: group codes without their blanks, every one.
        for i in range(0, len(lines) - 1, 2):
            lines[i] = lines[i].strip()
    with open(path, "wb") as f:
        f.write("".join(line + line_end for line in lines).encode("latin-1"))


def print_table(rows):
    header = ["drawing", "places P/L", "status", "audit errors in -> out",
              "LWPOLYLINE in -> out", "values rounded / floats checked", "result"]
    widths = [max(len(str(r[c])) for r in rows + [header]) for c in range(len(header))]
    for r in [header, ["-" * w for w in widths]] + rows:
        print(" | ".join(str(cell).ljust(w) for cell, w in zip(r, widths)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    drawings = []
    if os.path.isdir(args.corpus):
        drawings = [os.path.join(args.corpus, n) for n in sorted(os.listdir(args.corpus))
                    if n.lower().endswith(".dxf")]
    if not drawings:
        print(f"readback: no drawings in {args.corpus}")
        return 1
    made = []
    for seed, justified, line_end, bare in [(1, True, "\r\n", False), (2, True, "\n", False),
                                            (3, False, "\n", False), (4, False, "\r\n", True)]:
        flags = "rj" if justified else "plain"
        codes = "_bare_codes" if bare else ""
        path = os.path.join(args.work, f"made_{seed}_{flags}_flags{codes}.dxf")
        make_drawing(path, seed, justified, line_end, bare)
        made.append(path)

    rows, failures = [], 0
    started = time.time()
    # The window's LWPOLYLINE default with the finest LINE places, then the
    # coarsest places, where carries into the integer part are most common.
    runs = [(d, 2, 3) for d in drawings + made] + [(d, 1, 1) for d in drawings + made] + \
        [(d, 3, 2) for d in made]
    for path, poly_places, line_places in runs:
        try:
            row, passed = check_drawing(args.cli, path, args.work, poly_places, line_places)
        except Exception as error:  # a drawing that breaks the checker is a failure too
            row, passed = [os.path.basename(path), f"{poly_places}/{line_places}", "", "", "", "",
                           f"checker error: {error!r}"], False
        rows.append(row)
        failures += not passed
    print_table(rows)
    print(f"\n{len(rows) - failures} passed, {failures} failed ({time.time() - started:.0f} s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
