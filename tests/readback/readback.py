#!/usr/bin/python3
"""Reads corrected drawings back with ezdxf, a DXF library in real use.

Every drawing of the corpus folder, a few drawings made here with ezdxf and
a few made by the drawing generator (polylines of the POLYLINE/VERTEX/SEQEND
form, block definitions, group codes without blanks) go through tarvilo-cli
with every fix on: removing every closed polyline, and removing only the
circles (--delete-circles); rounding POLYLINEs too (--r12-polylines) and
correcting block definitions (--blocks), or not. Input and output are then
loaded with ezdxf's recover reader and compared:

- the output loads with no more audit errors than the input;
- the output is the input line for line (CR LF line ends), except that
  every LWPOLYLINE vertex X and Y and constant width (after the flag line),
  every LINE start and end coordinate and, with --r12-polylines, every
  10/20/30 of a POLYLINE and of its VERTEXes equals the input's value
  rounded half away from zero to the chosen places, written with exactly
  that many places. The values are compared as decimals read from the raw
  text of both files, since a float cannot tell 2.675 from 2.67499999. The
  text is read in the form the tool must choose: as code/value pairs when a
  code line from the start through the first entity of ENTITIES is not
  right-justified in three characters, or from a corrected section on whose
  first code 0 is written otherwise;
- closed polylines are gone: LWPOLYLINEs whose flag line reads "     1"
  and, with --r12-polylines, POLYLINEs whose flags have bit 1 and no mesh
  bit (16, 64), with their VERTEXes and SEQEND. With --delete-circles only
  the circles go (two vertices with bulges both 1 or both -1, or eight and
  more without bulges all within 1 % of one distance from their centroid,
  a last vertex repeating the first not counted); the others stay, rounded.
  The circle test is this file's own, run on the decimals of the text and
  again on the floats ezdxf reads from the input;
- ezdxf counts exactly that many fewer polylines, and the closed ones it
  reads in the output are exactly those of the input that had to stay;
- with --blocks the entities between BLOCK and ENDBLK follow the same
  rules; without it the BLOCKS section is the input's byte for byte, but
  for the CR LF line ends;
- the tool's change report (--report json) agrees: its entity counts by
  kind, POLYLINEs and block entities are those of the text (LWPOLYLINE and
  LINE also ezdxf's), its closed polylines removed (circles and others) and
  kept are those of both readings, and its values rounded, values exact,
  largest change and reading are those of the decimals;
- the floats ezdxf reads for those coordinates, in the entities section
  and in the block definitions, are exactly the floats of the expected
  decimal texts.

Prints one row per run and exits 1 when any run fails a check or the
corpus folder holds no drawing, 77 when ezdxf is missing.
"""

import argparse
import concurrent.futures
import decimal
import fractions
import json
import logging
import os
import random
import subprocess
import sys
import time
import typing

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
R12_CODES = {10, 20, 30}
MESH_BITS = 16 | 64
COMPLETED = "Завершено успешно"
DIGITS = frozenset("0123456789")


class Run(typing.NamedTuple):
    """The places and options of one run of the tool."""
    poly: int
    line: int
    r12: int = 0  # places of POLYLINE/VERTEX; 0 leaves them alone
    blocks: bool = False
    circles: bool = False  # --delete-circles rather than --delete-closed

    def arguments(self):
        args = ["--polylines", str(self.poly), "--lines", str(self.line)]
        if self.r12:
            args += ["--r12-polylines", str(self.r12)]
        if self.blocks:
            args.append("--blocks")
        return args + ["--delete-circles" if self.circles else "--delete-closed"]

    def label(self):
        text = f"{self.poly}/{self.line}" + (f"/{self.r12}" if self.r12 else "")
        return text + (" blocks" if self.blocks else "") + (" circles" if self.circles else "")

    def tag(self):
        return self.label().replace("/", "-").replace(" ", "_")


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


def pair_code(line: str):
    """A code line as the pair reading takes it, an integer among spaces and
    tabs; None when it is none."""
    text = line.strip(" \t")
    digits = text[1:] if text[:1] in ("-", "+") else text
    if not digits or len(digits) > 9 or not DIGITS.issuperset(digits):
        return None
    return int(text)


def code_of(line: str, pairs: bool):
    """A group code line's number, or None. Right-justified drawings have
    their codes in exactly three characters; the others any integer among
    blanks."""
    if pairs:
        return pair_code(line)
    if len(line) == 3 and line[0] == " " and line[2].isdigit() and \
            (line[1] == " " or line[1] in "123456789"):
        return int(line)
    return None


def right_justified(line: str) -> bool:
    """A code line (an integer among blanks) right-justified in three
    characters: blanks before it, none after, no leading zero; a code of four
    or more digits as it stands."""
    number = line.lstrip(" \t")
    if not number or number != number.rstrip(" \t") or (len(number) > 1 and number[0] == "0"):
        return False
    return len(line) == max(3, len(number))


def reads_as_pairs(lines):
    """The code lines from the start through the first entity of ENTITIES
    decide: the tool reads the drawing as pairs when one of them is not
    right-justified and a (0, SECTION) is among them. A code line that is no
    integer ends the look, and the ones before it decide."""
    other_form = saw_section = opened = False
    entity_starts = -1  # code 0 lines since (2, ENTITIES); -1 before it
    for i in range(0, len(lines), 2):
        code = pair_code(lines[i])
        if code is None:
            break
        if code == 0 and entity_starts >= 0:
            entity_starts += 1
            if entity_starts == 2:  # the second entity's start is no longer looked at
                break
        other_form = other_form or not right_justified(lines[i])
        value = lines[i + 1] if i + 1 < len(lines) else None
        if opened and code == 2 and value == "ENTITIES":
            entity_starts = 0
        opened = code == 0 and value == "SECTION"
        saw_section = saw_section or opened
    return other_form and saw_section


def number_of(text: str):
    """A value as an exact fraction, None when it is no finite number."""
    try:
        number = decimal.Decimal(text.strip(" \t"))
    except decimal.InvalidOperation:
        return None
    return fractions.Fraction(number) if number.is_finite() else None


def shape_of(groups, pairs: bool):
    """The vertices [x, y, bulge] that the groups 10 (a new vertex), 20 and
    42 give, in order; None when one of them is no number or a 20 or 42
    comes before any 10."""
    vertices = []
    for code_line, value in groups:
        code = code_of(code_line, pairs)
        if code not in (10, 20, 42):
            continue
        number = number_of(value)
        if number is None:
            return None
        if code == 10:
            vertices.append([number, 0, 0])
        elif not vertices:
            return None
        else:
            vertices[-1][1 if code == 20 else 2] = number
    return vertices


def is_circle(vertices) -> bool:
    """Two vertices whose bulges are both 1 or both -1, or eight or more
    without bulges that all lie within 1 % of one distance from their
    centroid; a last vertex repeating the first is not counted. Exact: the
    vertices are fractions, and the distances are compared as squares."""
    if vertices is None:
        return False
    count = len(vertices)
    if count > 2 and vertices[-1][:2] == vertices[0][:2]:
        count -= 1
    corners = vertices[:count]
    if count == 2:
        (ax, ay, a), (bx, by, b) = corners
        return (ax, ay) != (bx, by) and a == b and abs(a) == 1
    if count < 8 or any(bulge != 0 for _, _, bulge in corners):
        return False
    cx = sum(x for x, _, _ in corners) / count
    cy = sum(y for _, y, _ in corners) / count
    squares = [(x - cx) ** 2 + (y - cy) ** 2 for x, y, _ in corners]
    # Some r with 0.99 r <= d <= 1.01 r for every d: 0.99 max <= 1.01 min.
    return min(squares) > 0 and max(squares) * 99 ** 2 <= min(squares) * 101 ** 2


def flags_of(text: str):
    """A flag value as ezdxf and the POLYLINE rule read it: a whole number
    among blanks; None otherwise."""
    digits = text.strip(" \t")
    return int(digits) if 0 < len(digits) <= 6 and DIGITS.issuperset(digits) else None


MODEL_SPACE = ("entities", False)
PAPER_SPACE = ("entities", True)


class Expected:
    """What the output must hold, line by line, derived from the input read
    as DXF group pairs, and what the report must count.

    Entities are kept by place: ("entities", in paper space) for the entities
    section, ("block", name) for a block definition."""

    def __init__(self, lines, run: Run):
        self.run = run
        self.pairs = reads_as_pairs(lines)
        self.lines = []  # (text, places or None): None means the same text
        self.removed_closed = 0
        self.removed_circles = 0  # of those, the circles by is_circle on the decimals
        self.kept_closed = 0  # closed but no circle, kept by --delete-circles
        self.without_flag = 0
        self.r12_polylines = 0
        self.r12_in_blocks = 0
        self.block_entities = 0
        self.blocks = []  # the names of the block definitions corrected, in order
        self.counts = {"polylines": 0, "lines": 0, "otherEntities": 0}  # of the entities section
        self.entities_by_handle = {}  # handle -> (type, [(code, Decimal)])
        self.entities_in_order = []  # the same, for drawings without handles
        self.kept = {}  # place -> [(type, values)] of the entities rounded there
        # place -> [(type, vertices, closed by the tool's rule, removed)] for
        # every polyline whose flags ezdxf reads as closed
        self.outlines = {}
        self.rounded_values = 0
        self.changed_values = 0  # of those, the ones whose number rounding changes
        self.largest_change = decimal.Decimal(0)
        self.entities = 0  # of the entities section, as the tool splits them
        self.complete = True
        self.note = ""
        self._build(lines)

    def places(self):
        return [MODEL_SPACE, PAPER_SPACE] + [("block", name) for name in self.blocks]

    def _build(self, lines):
        n = len(lines)
        starts = {}
        for i in range(0, n - 3, 2):
            name = lines[i + 3]
            if name in ("ENTITIES", "BLOCKS") and name not in starts and \
                    lines[i].strip() == "0" and lines[i + 1] == "SECTION" and \
                    lines[i + 2].strip() == "2":
                starts[name] = i + 4
        if "ENTITIES" not in starts:
            raise ValueError("no ENTITIES section")
        if not self.run.blocks:
            starts.pop("BLOCKS", None)
        sections = []
        for name, start in sorted(starts.items(), key=lambda item: item[1]):
            if lines.index(name) != start - 1:
                self.note = f"a line {name} before the section"
            end = next((i for i in range(start, n - 1, 2)
                        if lines[i].strip() == "0" and lines[i + 1] == "ENDSEC"), None)
            if end is None:
                raise ValueError(f"the {name} section never ends")
            sections.append((name, start, end))
        if self.pairs:
            self.note = "group codes read as pairs"

        copied = 0
        for name, start, end in sections:
            self.lines += [(line, None) for line in lines[copied:start]]
            # A section whose first code 0 is written otherwise is read as
            # pairs, and so is the rest of the drawing.
            if not self.pairs and start < end and lines[start] != "  0" and \
                    pair_code(lines[start]) == 0:
                self.pairs = True
                self.note = f"group codes read as pairs from {name} on"
            self._section(lines, start, end, name == "BLOCKS")
            if name == "ENTITIES" and not self.pairs and start < end and \
                    not any(lines[i] == "  0" for i in range(start, end, 2)):
                self.complete = False
                self.note = "group codes switch form after the start"
            copied = end
        for line in lines[copied:]:
            self.lines.append((line, None))
            if line == "EOF":
                break

    def _section(self, lines, start, end, blocks):
        # Entities are split where the tool splits them: at code lines that
        # read exactly "  0". A drawing that writes its codes otherwise is
        # one run of lines to the tool.
        entities, entity = [], []
        for i in range(start, end, 2):
            pair = (lines[i], lines[i + 1])
            if code_of(pair[0], self.pairs) == 0 and entity:
                entities.append(entity)
                entity = []
            entity.append(pair)
        if entity:
            entities.append(entity)

        place, k = None, 0
        while k < len(entities):
            entity, k = entities[k], k + 1
            kind = entity[0][1]
            if blocks:
                # Only what lies between a BLOCK and its ENDBLK is corrected.
                if kind in ("BLOCK", "ENDBLK"):
                    place = self._block_place(self._value(entity, 2)) if kind == "BLOCK" else None
                    self.lines += [(text, None) for pair in entity for text in pair]
                    continue
                if place is None:
                    self.lines += [(text, None) for pair in entity for text in pair]
                    continue
                self.block_entities += 1
            else:
                self.entities += 1
                place = PAPER_SPACE if (self._value(entity, 67) or "").strip(" \t") == "1" \
                    else MODEL_SPACE
            if kind == "POLYLINE" and self.run.r12:
                # Its VERTEXes and SEQEND go with it: up to the SEQEND, or to
                # any other entity when that is missing.
                group = [entity]
                while k < len(entities) and entities[k][0][1] in ("VERTEX", "SEQEND"):
                    group.append(entities[k])
                    k += 1
                    if group[-1][0][1] == "SEQEND":
                        break
                self._r12_polyline(group, place, blocks)
            else:
                self._entity(entity, place, blocks)

    def _block_place(self, name):
        # ezdxf merges the blocks of model space and of the active paper
        # space (empty in the drawings seen) into those spaces.
        if name is not None and name.upper() in ("*MODEL_SPACE", "$MODEL_SPACE"):
            return MODEL_SPACE
        if name is not None and name.upper() in ("*PAPER_SPACE", "$PAPER_SPACE"):
            return PAPER_SPACE
        self.blocks.append(name)
        return ("block", name)

    def _value(self, entity, code):
        return next((value for line, value in entity if code_of(line, self.pairs) == code), None)

    def _round(self, value, places, values, code):
        self.lines.append((value, places))
        target = rounded(value, places)
        values.append((code, target))
        self.rounded_values += 1
        change = abs(decimal.Decimal(value.strip()) - target)
        self.changed_values += change != 0
        self.largest_change = max(self.largest_change, change)

    def _removes(self, vertices):
        """Whether a polyline closed by the tool's rule goes, counted."""
        circle = is_circle(vertices)
        if self.run.circles and not circle:
            self.kept_closed += 1
            return False
        self.removed_closed += 1
        self.removed_circles += circle
        return True

    def _entity(self, pairs, place, blocks):
        kind = pairs[0][1]
        if not blocks:
            self.counts[{"LWPOLYLINE": "polylines", "LINE": "lines"}.get(kind, "otherEntities")] += 1
        rounding, places, after_flag = set(), None, 0
        codes = [code_of(code, self.pairs) for code, _ in pairs]
        if kind == "LWPOLYLINE":
            flag = next((k for k, code in enumerate(codes) if code == 70), None)
            closed = flag is not None and (pairs[flag][1].strip(" \t") == "1" if self.pairs
                                           else pairs[flag][1] == "     1")
            removed = closed and self._removes(shape_of(pairs, self.pairs))
            flags = None if flag is None else flags_of(pairs[flag][1])
            if flags is not None and flags & 1:
                vertices = sum(code == 10 for code in codes)
                self.outlines.setdefault(place, []).append((kind, vertices, closed, removed))
            if removed:
                return
            self.without_flag += flag is None
            rounding, places = POLYLINE_CODES, self.run.poly
            # Without a flag the polyline is open and rounded from its type on.
            after_flag = 1 if flag is None else flag + 1
        elif kind == "LINE":
            rounding, places = LINE_CODES, self.run.line
        handle, values = None, []
        for k, (code, value) in enumerate(pairs):
            if codes[k] == 5:
                handle = value
            self.lines.append((code, None))
            if codes[k] in rounding and k >= after_flag:
                self._round(value, places, values, codes[k])
            else:
                self.lines.append((value, None))
        if rounding:
            self.kept.setdefault(place, []).append((kind, values))
            if not blocks:
                self.entities_in_order.append((kind, values))
                if handle is not None:
                    self.entities_by_handle[handle] = (kind, values)

    def _r12_polyline(self, group, place, blocks):
        """A POLYLINE with the VERTEXes and SEQEND after it."""
        self.r12_polylines += 1
        self.r12_in_blocks += blocks
        head = group[0]
        flag = next((value for code, value in head if code_of(code, self.pairs) == 70), None)
        self.without_flag += flag is None
        flags = None if flag is None else flags_of(flag)
        closed = flags is not None and flags & 1 != 0 and flags & MESH_BITS == 0
        vertices = [entity for entity in group[1:] if entity[0][1] == "VERTEX"]
        removed = closed and self._removes(
            shape_of([pair for vertex in vertices for pair in vertex], self.pairs))
        if closed:
            self.outlines.setdefault(place, []).append(("POLYLINE", len(vertices), True, removed))
        if removed:
            return
        own, points = [], []
        for entity in group:
            kind = entity[0][1]
            values = own if entity is head else []
            for code, value in entity:
                self.lines.append((code, None))
                number = code_of(code, self.pairs)
                if kind != "SEQEND" and number in R12_CODES:
                    self._round(value, self.run.r12, values, number)
                else:
                    self.lines.append((value, None))
            if kind == "VERTEX":
                points.append(values)
        self.kept.setdefault(place, []).append(("POLYLINE", (own, points)))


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


def section_bytes(raw: bytes, name: str, crlf: bool):
    """The bytes of the first section `name`, from its (0, SECTION) through
    its (0, ENDSEC) pair; with `crlf` as the tool writes them, every line
    ending in CR LF. None when the drawing has no such section."""
    pieces = raw.split(b"\n")
    texts = [piece[:-1] if piece.endswith(b"\r") else piece for piece in pieces]
    marker = name.encode("latin-1")
    start = next((i for i in range(0, len(texts) - 3, 2)
                  if texts[i].strip() == b"0" and texts[i + 1] == b"SECTION" and
                  texts[i + 2].strip() == b"2" and texts[i + 3] == marker), None)
    if start is None:
        return None
    end = next((i + 2 for i in range(start + 4, len(texts) - 1, 2)
                if texts[i].strip() == b"0" and texts[i + 1] == b"ENDSEC"), len(texts))
    if crlf:
        return b"".join(text + b"\r\n" for text in texts[start:end])
    return b"".join(piece + b"\n" for piece in pieces[start:end])


def entity_spaces(doc):
    """The entities that the ENTITIES section holds: model space and the
    active paper space."""
    yield from doc.modelspace()
    yield from doc.layouts.active_layout()


def layout_of(doc, place):
    """ezdxf's layout of a place; None for a block definition it lacks. It
    decodes names as the drawing's code page says, with the bytes it
    cannot decode kept as they were."""
    if place[0] == "entities":
        return doc.layouts.active_layout() if place[1] else doc.modelspace()
    if place[1] is None:
        return None
    return doc.blocks.get(place[1].encode("latin-1").decode(doc.encoding, "surrogateescape"))


def place_name(place):
    if place[0] == "entities":
        return "paper space" if place[1] else "model space"
    return f"block {place[1]!r}"


def geometry(entity):
    if entity.dxftype() == "LWPOLYLINE":
        return entity.dxftype(), [c for p in entity.get_points("xy") for c in p]
    return entity.dxftype(), [*entity.dxf.start, *entity.dxf.end]


def compare_geometry(entity, values):
    """Compares what ezdxf reads of one entity with the floats of its
    expected decimals; returns (values compared, problem or None)."""
    kind = entity.dxftype()
    if kind == "LWPOLYLINE":
        xs = [float(v) for c, v in values if c == 10]
        ys = [float(v) for c, v in values if c == 20]
        widths = [float(v) for c, v in values if c == 43]
        points = [(p[0], p[1]) for p in entity.get_points("xy")]
        if points != list(zip(xs, ys)):
            return 0, f"LWPOLYLINE {entity.dxf.handle}: ezdxf reads other vertices"
        if widths:
            if entity.dxf.const_width != widths[-1]:
                return 2 * len(points), f"LWPOLYLINE {entity.dxf.handle}: width differs"
            return 2 * len(points) + 1, None
        return 2 * len(points), None
    if kind == "POLYLINE":
        own, vertices = values
        compared = 0
        if own:
            by_code = {c: float(v) for c, v in own}
            point = (by_code.get(10, 0.0), by_code.get(20, 0.0), by_code.get(30, 0.0))
            if tuple(entity.dxf.elevation) != point:
                return 0, f"POLYLINE {entity.dxf.handle}: ezdxf reads another point of its own"
            compared += len(own)
        if len(entity.vertices) != len(vertices):
            return compared, f"POLYLINE {entity.dxf.handle}: {len(entity.vertices)} vertices, " \
                             f"{len(vertices)} expected"
        for vertex, want in zip(entity.vertices, vertices):
            by_code = {c: float(v) for c, v in want}
            point = (by_code.get(10, 0.0), by_code.get(20, 0.0), by_code.get(30, 0.0))
            if tuple(vertex.dxf.location) != point:
                return compared, f"POLYLINE {entity.dxf.handle}: ezdxf reads another vertex"
            compared += len(want)
        return compared, None
    by_code = {c: float(v) for c, v in values}
    start = (by_code.get(10), by_code.get(20), by_code.get(30, 0.0))
    end = (by_code.get(11), by_code.get(21), by_code.get(31, 0.0))
    if tuple(entity.dxf.start) != start or tuple(entity.dxf.end) != end:
        return 0, f"LINE {entity.dxf.handle}: ezdxf reads other points"
    return 6, None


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
        count, problem = compare_geometry(entity, want[1])
        compared += count
        if problem:
            return compared, problem
    # POLYLINEs have no handles in many drawings, and block definitions are
    # compared whole: both pair by order within their place.
    for place in expected.places():
        if place[0] == "entities":
            kinds = ("POLYLINE",) if expected.run.r12 else ()
        else:
            kinds = ("LWPOLYLINE", "LINE") + (("POLYLINE",) if expected.run.r12 else ())
        if not kinds:
            continue
        layout = layout_of(out_doc, place)
        if layout is None:
            return compared, f"ezdxf has no {place_name(place)} in the output"
        read = [e for e in layout if e.dxftype() in kinds]
        wanted = [(k, v) for k, v in expected.kept.get(place, []) if k in kinds]
        if [e.dxftype() for e in read] != [k for k, _ in wanted]:
            return compared, f"{place_name(place)}: ezdxf reads other {'/'.join(kinds)} entities"
        for entity, (_, values) in zip(read, wanted):
            count, problem = compare_geometry(entity, values)
            compared += count
            if problem:
                return compared, f"{place_name(place)}: {problem}"
    return compared, None


def closed_outlines(layout, r12):
    """The polylines ezdxf reads as closed outlines, in order: (type,
    vertices as exact (x, y, bulge) fractions)."""
    exact = fractions.Fraction
    for e in layout:
        if e.dxftype() == "LWPOLYLINE" and e.closed:
            yield "LWPOLYLINE", [[exact(x), exact(y), exact(b)] for x, y, b in e.get_points("xyb")]
        elif r12 and e.dxftype() == "POLYLINE" and e.is_closed and not e.dxf.flags & MESH_BITS:
            yield "POLYLINE", [[exact(v.dxf.location.x), exact(v.dxf.location.y),
                                exact(v.dxf.bulge)] for v in e.vertices]


def check_outlines(expected: Expected, in_doc, out_doc):
    """The closed polylines as ezdxf reads them: the input's, each told
    circle or not by is_circle on ezdxf's floats, must be the text's; those
    that had to stay must be the output's. Returns the problems and the
    report's removal counts as this reading gives them."""
    problems = []
    counts = {"closedRemovedCircles": 0, "closedRemovedOther": 0, "closedKept": 0}
    for place in expected.places():
        before_layout, after_layout = layout_of(in_doc, place), layout_of(out_doc, place)
        if before_layout is None or after_layout is None:
            problems.append(f"ezdxf has no {place_name(place)}")
            continue
        before = list(closed_outlines(before_layout, expected.run.r12))
        after = list(closed_outlines(after_layout, expected.run.r12))
        text = expected.outlines.get(place, [])
        if [(kind, len(v)) for kind, v in before] != [(kind, n) for kind, n, _, _ in text]:
            problems.append(f"{place_name(place)}: ezdxf reads other closed polylines than the text")
            continue
        stay = []
        for (kind, vertices), (_, _, closed, removed) in zip(before, text):
            circle = is_circle(vertices)
            goes = closed and (circle or not expected.run.circles)
            if goes != removed:
                problems.append(f"{place_name(place)}: a closed {kind} of {len(vertices)} "
                                f"vertices is {'no ' * (not circle)}circle in ezdxf's floats")
            if goes:
                counts["closedRemovedCircles" if circle else "closedRemovedOther"] += 1
            else:
                counts["closedKept"] += closed
                stay.append((kind, len(vertices)))
        left = [(kind, len(v)) for kind, v in after]
        if left != stay:
            problems.append(f"{place_name(place)}: ezdxf reads {len(left)} closed polylines "
                            f"in the output, {len(stay)} had to stay")
    return problems, counts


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


def count_polylines(doc, expected: Expected):
    """LWPOLYLINEs and, with --r12-polylines, POLYLINEs in the places the run
    corrects; None when ezdxf lacks one of them."""
    kinds = ("LWPOLYLINE", "POLYLINE") if expected.run.r12 else ("LWPOLYLINE",)
    total = 0
    for place in expected.places():
        layout = layout_of(doc, place)
        if layout is None:
            return None
        total += sum(1 for e in layout if e.dxftype() in kinds)
    return total


def run_tool(cli, source, target, run: Run):
    """The tool's report on the run, as its --report json line gives it."""
    result = subprocess.run([cli, *run.arguments(), "--report", "json", "-o", target, source],
                            capture_output=True, text=True, timeout=300)
    return json.loads(result.stdout)


def check_report(report, expected: Expected, ezdxf_counts):
    """The report against the decimals and, where ezdxf read both files,
    against ezdxf's counts; returns the problems."""
    problems = []
    if not expected.complete:
        return problems
    want = {"valuesRounded": expected.changed_values,
            "valuesExact": expected.rounded_values - expected.changed_values,
            "closedRemoved": expected.removed_closed,
            "closedRemovedCircles": expected.removed_circles,
            "closedRemovedOther": expected.removed_closed - expected.removed_circles,
            "closedKept": expected.kept_closed,
            "r12Polylines": expected.r12_polylines,
            "blockEntities": expected.block_entities,
            "polylinesWithoutFlag": expected.without_flag,
            "reading": "pairs" if expected.pairs else "lines",
            **expected.counts}
    for source, values in (("", want), (" (ezdxf)", ezdxf_counts or {})):
        for key, value in values.items():
            if report.get(key) != value and (source == "" or want.get(key) != value):
                problems.append(f"report {key} {report.get(key)}, expected {value}{source}")
    # POLYLINEs are counted wherever they are, the other kinds in the
    # entities section only.
    counted = report.get("polylines", 0) + report.get("lines", 0) + \
        report.get("otherEntities", 0) + report.get("r12Polylines", 0) - expected.r12_in_blocks
    if counted != expected.entities:
        problems.append(f"report counts {counted} entities, the section holds {expected.entities}")
    largest = report.get("largestChange")
    if (decimal.Decimal(largest) if largest else decimal.Decimal(0)) != expected.largest_change:
        problems.append(f"report largest change {largest}, expected {expected.largest_change}")
    return problems


def check_drawing(cli, source, work, run: Run):
    """Returns (row cells, passed)."""
    name = os.path.basename(source)
    target = os.path.join(work, f"{name}.{run.tag()}.out.dxf")
    with open(source, "rb") as f:
        before = f.read()
    report = run_tool(cli, source, target, run)
    status = report["status"]
    with open(source, "rb") as f:
        if f.read() != before:
            return [name, run.label(), status, "", "", "", "", "the input changed"], False
    problems = []
    with open(target, "rb") as f:
        raw = f.read()
    if raw and (not raw.endswith(b"\r\n") or raw.count(b"\n") != raw.count(b"\r\n")):
        problems.append("a line end other than CR LF")

    expected = Expected(split_lines(before), run)
    if status != COMPLETED and expected.complete:
        problems.append("not completed")
    difference = compare_lines(expected, split_lines(raw))
    if difference:
        problems.append(difference)
    if not run.blocks and section_bytes(before, "BLOCKS", True) != section_bytes(raw, "BLOCKS", False):
        problems.append("the BLOCKS section differs from the input's")

    in_doc, in_audit, in_failure = load(source)
    out_doc, out_audit, out_failure = load(target)
    errors_in = errors_out = poly_in = poly_out = "-"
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
        poly_in, poly_out = count_polylines(in_doc, expected), count_polylines(out_doc, expected)
        if poly_in is None or poly_out is None:
            problems.append("ezdxf lacks a block definition of the text")
        else:
            ezdxf_counts = {"polylines": count_lwpolylines(in_doc), "closedRemoved": poly_in - poly_out,
                            "lines": sum(1 for e in entity_spaces(in_doc) if e.dxftype() == "LINE")}
            if poly_in - poly_out != expected.removed_closed:
                problems.append(f"ezdxf counts {poly_in - poly_out} fewer polylines, "
                                f"{expected.removed_closed} closed ones were removed")
            if expected.complete:
                outline_problems, split = check_outlines(expected, in_doc, out_doc)
                problems += outline_problems
                ezdxf_counts.update(split)
        floats, problem = check_floats(expected, in_doc, out_doc)
        if problem:
            problems.append(problem)

    problems += check_report(report, expected, ezdxf_counts)
    os.remove(target)
    verdict = "; ".join(problems) if problems else ("ok" + (f" ({expected.note})" if expected.note else ""))
    row = [name, run.label(), status, f"{errors_in} -> {errors_out}",
           f"{poly_in} -> {poly_out} ({expected.removed_closed} closed)",
           f"{expected.removed_circles} / {expected.removed_closed - expected.removed_circles} / "
           f"{expected.kept_closed}",
           f"{expected.rounded_values} / {floats}", verdict]
    return row, not problems


def check_run(cli, path, work, run):
    try:
        return check_drawing(cli, path, work, run)
    except Exception as error:  # a drawing that breaks the checker is a failure too
        return [os.path.basename(path), run.label(), "", "", "", "", "",
                f"checker error: {error!r}"], False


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


# Drawings of the generator: POLYLINEs of every kind (open, closed, 3D,
# meshes, two-bulge circles, polygons that are round and that are not), and
# parts as block definitions placed by INSERTs. The last has its header and
# blocks, more than the tool looks at to choose the code form, right-justified
# and its entities without blanks: the tool must turn to pairs at ENTITIES.
GENERATED = [("gen_r12", ["--r12"], "300k", False),
             ("gen_r12_blocks", ["--r12", "--blocks", "--seed", "2"], "300k", False),
             ("gen_r12_blocks_bare_codes", ["--r12", "--blocks", "--bare-codes", "--seed", "3"],
              "300k", False),
             ("gen_blocks_lf", ["--blocks", "--lf", "--seed", "4"], "300k", False),
             ("gen_r12_blocks_bare_entities", ["--r12", "--blocks", "--seed", "5"], "400k", True)]


def generate_drawing(gen, path, arguments, size, bare_entities):
    subprocess.run([gen, *arguments, "-o", path, size], check=True, timeout=60)
    if not bare_entities:
        return
    with open(path, "rb") as f:
        lines = split_lines(f.read())
    start = lines.index("ENTITIES") + 1
    end = next(i for i in range(start, len(lines) - 1, 2) if lines[i + 1] == "ENDSEC")
    for i in range(start, end + 1, 2):
        lines[i] = lines[i].strip()
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


def print_table(rows):
    header = ["drawing", "places P/L/R12, options", "status", "audit errors in -> out",
              "polylines in -> out", "closed removed circles / other / kept",
              "values rounded / floats checked", "result"]
    widths = [max(len(str(r[c])) for r in rows + [header]) for c in range(len(header))]
    for r in [header, ["-" * w for w in widths]] + rows:
        print(" | ".join(str(cell).ljust(w) for cell, w in zip(r, widths)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cli", required=True)
    parser.add_argument("--gen", required=True, help="the drawing generator, gen_dxf")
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
    generated = []
    for stem, arguments, size, bare_entities in GENERATED:
        path = os.path.join(args.work, f"{stem}.dxf")
        generate_drawing(args.gen, path, arguments, size, bare_entities)
        generated.append((path, "--blocks" in arguments))

    started = time.time()
    # The window's LWPOLYLINE default with the finest LINE places, then the
    # coarsest places, where carries into the integer part are most common.
    runs = [(d, Run(2, 3)) for d in drawings + made] + [(d, Run(1, 1)) for d in drawings + made] + \
        [(d, Run(3, 2)) for d in made]
    # Every fix at once, removing only circles: the corpus holds POLYLINEs
    # and blocks of many writers.
    runs += [(d, Run(2, 3, 2, blocks=True, circles=True)) for d in drawings + made]
    for path, has_blocks in generated:
        runs += [(path, Run(2, 3, 2, blocks=True)), (path, Run(3, 1, 1, blocks=True, circles=True))]
        if has_blocks:
            runs.append((path, Run(1, 2, 3)))
    # The runs are independent and mostly Python's work: one process a core.
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        results = list(pool.map(check_run, *zip(*[(args.cli, path, args.work, run)
                                                   for path, run in runs])))
    rows = [row for row, _ in results]
    failures = sum(not passed for _, passed in results)
    print_table(rows)
    print(f"\n{len(rows) - failures} passed, {failures} failed ({time.time() - started:.0f} s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
