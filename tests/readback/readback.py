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
  decimal texts;
- the joints the report says rounding opened, and the segments it shrank
  to a point, are counted again here from both texts: the ends of LINEs,
  open polylines, arcs, elliptic arcs and open splines that met another
  entity's end in the input (within 1e-9) and are apart in the output, the
  entities paired across the two drawings by handle or by order. The
  counts and the widest gap (exact, or to 1e-12 where an end is computed)
  must be the report's; where the report says its check saw the start of
  the drawing only, its counts may not exceed these. Drawings made here
  with joints that open, counted by hand, hold the recount itself to what
  it must find;
- with --keep-joints, the ends of rounded entities that meet the end of an
  entity left unrounded in their space, or reach one through rounded ends
  that meet one another, are found here from the input's text, and the
  output must hold their X, Y and Z as read and every other value as
  above; the report's jointsKept is their number, and no joint between an
  entity rounded and one not may open. Past the ends the check holds the
  tool keeps those of the first part only, so there any of them may be
  kept, but each whole. The hand-counted drawings hold the ends found to
  their counts.

Prints one row per run and exits 1 when any run fails a check or the
corpus folder holds no drawing, 77 when ezdxf is missing.
"""

import argparse
import concurrent.futures
import decimal
import fractions
import json
import logging
import math
import os
import random
import subprocess
import sys
import time
import typing

try:
    import ezdxf
    import ezdxf.math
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
    line: int  # 0 leaves LINEs alone
    r12: int = 0  # places of POLYLINE/VERTEX; 0 leaves them alone
    blocks: bool = False
    circles: bool = False  # --delete-circles rather than --delete-closed
    keep: bool = False  # --keep-joints: ends that meet an unrounded entity are written as read

    def arguments(self):
        args = ["--polylines", str(self.poly)]
        args += ["--lines", str(self.line)] if self.line else ["--no-lines"]
        if self.r12:
            args += ["--r12-polylines", str(self.r12)]
        if self.blocks:
            args.append("--blocks")
        if self.keep:
            args.append("--keep-joints")
        return args + ["--delete-circles" if self.circles else "--delete-closed"]

    def label(self):
        text = f"{self.poly}/{self.line or '-'}" + (f"/{self.r12}" if self.r12 else "")
        return text + (" blocks" if self.blocks else "") + (" circles" if self.circles else "") + \
            (" keep" if self.keep else "")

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


def count_left(lines, pairs, run):
    """The POLYLINEs of the entities section (and of blocks, when blocks are
    corrected) and the entities between BLOCK and ENDBLK, counted from the
    group codes alone; a POLYLINE's VERTEXes and SEQEND are entities of
    their own unless POLYLINEs are corrected."""
    section, named, in_block, r12, block_entities = None, False, False, 0, 0
    for i in range(0, len(lines) - 1, 2):
        code, value = code_of(lines[i], pairs), lines[i + 1]
        if code == 2 and named:
            section, named = value, False
            continue
        named = False
        if code != 0:
            continue
        if value == "SECTION":
            named = True
        elif value == "ENDSEC":
            section, in_block = None, False
        elif section == "ENTITIES" and value == "POLYLINE":
            r12 += 1
        elif section == "BLOCKS":
            if value in ("BLOCK", "ENDBLK"):
                in_block = value == "BLOCK"
            elif in_block:
                r12 += value == "POLYLINE" and run.blocks
                block_entities += not (run.r12 and value in ("VERTEX", "SEQEND"))
    return r12, block_entities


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
        # What a run counts whatever its options: the POLYLINEs it leaves as
        # they are, and the entities of block definitions it only copies.
        self.left_r12, self.left_block_entities = count_left(lines, self.pairs, run)
        self.complete = True
        self.note = ""
        # With --keep-joints: the ends to write as read (the input lines of
        # their values), the ends of the drawing in all, and every rounded
        # value's (place in self.lines, list and slot of its entity's values,
        # change) by its input line, so that an end can be kept after all.
        self.ends_to_keep, self.ends_in_all = [], 0
        self.ends_kept = (0, 0)  # the fewest and the most the report may count
        self.exact_slack = 0  # values that are the same kept or rounded
        self._rounded_at = {}
        self._build(lines)
        if run.keep and self.complete:
            self.ends_to_keep, self.ends_in_all = ends_to_keep(lines, run, self.pairs)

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
        entities, entity, firsts = [], [], []
        for i in range(start, end, 2):
            pair = (lines[i], lines[i + 1])
            if code_of(pair[0], self.pairs) == 0 and entity:
                entities.append(entity)
                entity = []
            if not entity:
                firsts.append(i)
            entity.append(pair)
        if entity:
            entities.append(entity)

        place, k = None, 0
        while k < len(entities):
            entity, at, k = entities[k], firsts[k], k + 1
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
                group, ats = [entity], [at]
                while k < len(entities) and entities[k][0][1] in ("VERTEX", "SEQEND"):
                    group.append(entities[k])
                    ats.append(firsts[k])
                    k += 1
                    if group[-1][0][1] == "SEQEND":
                        break
                self._r12_polyline(group, ats, place, blocks)
            else:
                self._entity(entity, at, place, blocks)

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

    def _round(self, value, places, values, code, line):
        target = rounded(value, places)
        change = abs(decimal.Decimal(value.strip()) - target)
        if self.run.keep:
            self._rounded_at[line] = (len(self.lines), values, len(values), change)
        self.lines.append((value, places))
        values.append((code, target))
        self.rounded_values += 1
        self.changed_values += change != 0
        self.largest_change = max(self.largest_change, change)

    def write_as_read(self, output_lines):
        """Expects the ends to keep as read. Past the ends the tool's check
        holds it keeps those of the first part only, so there an end counts
        as kept when the output shows each of its values as read; one whose
        values read the same either way stays rounded, and the report may
        count it as kept or its values as exact."""
        limited = self.ends_in_all > JOINT_END_LIMIT
        kept, shown = set(), 0
        for end in self.ends_to_keep:
            slots = [self._rounded_at[line] for line in end if line in self._rounded_at]
            if limited:
                if not all(pos < len(output_lines) and output_lines[pos] == self.lines[pos][0]
                           for pos, *_ in slots):
                    continue
                if all(written_rounded(self.lines[pos][0], *self.lines[pos]) for pos, *_ in slots):
                    self.exact_slack += len(slots)
                    continue
            shown += 1
            for pos, values, slot, change in slots:
                text = self.lines[pos][0]
                self.lines[pos] = (text, None)
                values[slot] = (values[slot][0], decimal.Decimal(text.strip()))
                self.rounded_values -= 1
                self.changed_values -= change != 0
                kept.add(pos)
        self.largest_change = max((change for pos, _, _, change in self._rounded_at.values()
                                   if pos not in kept), default=decimal.Decimal(0))
        self.ends_kept = (shown, len(self.ends_to_keep) if limited else shown)

    def _removes(self, vertices):
        """Whether a polyline closed by the tool's rule goes, counted."""
        circle = is_circle(vertices)
        if self.run.circles and not circle:
            self.kept_closed += 1
            return False
        self.removed_closed += 1
        self.removed_circles += circle
        return True

    def _entity(self, pairs, at, place, blocks):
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
        elif kind == "LINE" and self.run.line:
            rounding, places = LINE_CODES, self.run.line
        handle, values = None, []
        for k, (code, value) in enumerate(pairs):
            if codes[k] == 5:
                handle = value
            self.lines.append((code, None))
            if codes[k] in rounding and k >= after_flag:
                self._round(value, places, values, codes[k], at + 2 * k + 1)
            else:
                self.lines.append((value, None))
        if rounding:
            self.kept.setdefault(place, []).append((kind, values))
            if not blocks:
                self.entities_in_order.append((kind, values))
                if handle is not None:
                    self.entities_by_handle[handle] = (kind, values)

    def _r12_polyline(self, group, ats, place, blocks):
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
        for entity, at in zip(group, ats):
            kind = entity[0][1]
            values = own if entity is head else []
            for k, (code, value) in enumerate(entity):
                self.lines.append((code, None))
                number = code_of(code, self.pairs)
                if kind != "SEQEND" and number in R12_CODES:
                    self._round(value, self.run.r12, values, number, at + 2 * k + 1)
                else:
                    self.lines.append((value, None))
            if kind == "VERTEX":
                points.append(values)
        self.kept.setdefault(place, []).append(("POLYLINE", (own, points)))


def written_rounded(got, want, places):
    """Whether `got` is `want` rounded to `places`, written with exactly that
    many places."""
    whole, dot, fraction = got.partition(".")
    if not dot or len(fraction) != places or not fraction.isdigit():
        return False
    try:
        return decimal.Decimal(got.strip()) == rounded(want, places)
    except decimal.InvalidOperation:
        return False


def compare_lines(expected: Expected, output_lines):
    """Returns the first difference, or None."""
    if len(output_lines) != len(expected.lines):
        return f"{len(output_lines)} output lines, {len(expected.lines)} expected"
    for number, (got, (want, places)) in enumerate(zip(output_lines, expected.lines), 1):
        if places is None:
            if got != want:
                return f"line {number}: {got!r}, expected {want!r}"
            continue
        if not written_rounded(got, want, places):
            whole, dot, fraction = got.partition(".")
            if not dot or len(fraction) != places or not fraction.isdigit():
                return f"line {number}: {got!r} does not have {places} decimal places"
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
    rounded_kinds = ("LWPOLYLINE", "LINE") if expected.run.line else ("LWPOLYLINE",)
    read = [e for e in entity_spaces(out_doc) if e.dxftype() in rounded_kinds]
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
            kinds = rounded_kinds + (("POLYLINE",) if expected.run.r12 else ())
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
            "r12Polylines": expected.r12_polylines if expected.run.r12 else expected.left_r12,
            "blockEntities": expected.block_entities if expected.run.blocks
            else expected.left_block_entities,
            "leftR12Polylines": 0 if expected.run.r12 else expected.left_r12,
            "leftBlockEntities": 0 if expected.run.blocks else expected.left_block_entities,
            "polylinesWithoutFlag": expected.without_flag,
            "reading": "pairs" if expected.pairs else "lines",
            **expected.counts}
    # The values of an end kept are neither rounded nor exact. Past the ends
    # the check holds, an end the output shows the same kept or rounded may
    # have been either.
    exact = want.pop("valuesExact") if expected.exact_slack else None
    if exact is not None and not exact - expected.exact_slack <= report.get("valuesExact", -1) <= exact:
        problems.append(f"report valuesExact {report.get('valuesExact')}, expected "
                        f"{exact - expected.exact_slack} to {exact}")
    for source, values in (("", want), (" (ezdxf)", ezdxf_counts or {})):
        for key, value in values.items():
            if report.get(key) != value and (source == "" or want.get(key) != value):
                problems.append(f"report {key} {report.get(key)}, expected {value}{source}")
    # POLYLINEs are counted wherever they are, the other kinds in the
    # entities section only; POLYLINEs left as they are are "other" too.
    counted = report.get("polylines", 0) + report.get("lines", 0) + \
        report.get("otherEntities", 0)
    if expected.run.r12:
        counted += report.get("r12Polylines", 0) - expected.r12_in_blocks
    if counted != expected.entities:
        problems.append(f"report counts {counted} entities, the section holds {expected.entities}")
    largest = report.get("largestChange")
    if (decimal.Decimal(largest) if largest else decimal.Decimal(0)) != expected.largest_change:
        problems.append(f"report largest change {largest}, expected {expected.largest_change}")
    fewest, most = expected.ends_kept
    if expected.run.keep and "jointsKept" not in report:
        problems.append("report has no jointsKept")
    elif not fewest <= report.get("jointsKept", 0) <= most:
        problems.append(f"report jointsKept {report['jointsKept']}, expected "
                        f"{fewest if fewest == most else f'{fewest} to {most}'}")
    return problems


# Joints. Cutting software follows an outline from one entity to the next
# and stops where two ends no longer meet, so the report counts the joints
# rounding opened and the segments it shrank to a point. What follows counts
# them again, from the text of both drawings and the rules alone: the ends
# of every entity as read and as written, the entities of the input paired
# with those of the output by handle or by order.
JOINT_TOLERANCE = decimal.Decimal("1e-9")
# An end computed with floats (an arc's, an ellipse's, a polyline's turned
# out of a tilted plane) has no text: a gap it is part of is known this well.
COMPUTED_GAP_SLACK = decimal.Decimal("1e-12")
# The ends the tool's check holds at most: past them it sees the start of a
# drawing only, and says so.
JOINT_END_LIMIT = 16384
GRID_CELL = 1e-6  # far wider than the tolerance: partners lie in neighbouring cells


class Item(typing.NamedTuple):
    """An entity as the tool walks it: its type, its own (code line, value)
    pairs and, for a POLYLINE, the pairs of each VERTEX after it; with the
    line number of the first code line of each."""
    kind: str
    groups: list
    vertices: list
    at: int = 0
    vertices_at: tuple = ()


class JointEnd(typing.NamedTuple):
    item: int  # the entity's place in its space: its own ends never make a joint
    read: tuple  # (x, y) in the world, Decimal
    written: tuple
    exact: bool  # both taken from texts, not computed
    corrected: bool


def walked_items(lines, pairs: bool, blocks: bool):
    """{space: [Item]}: 0 is the ENTITIES section, 1, 2, ... the block
    definitions in order, with `blocks` (without it the tool corrects none
    and none can open a joint). Entities are split where the tool splits
    them; a POLYLINE takes the VERTEXes and the SEQEND after it."""
    n = len(lines)
    starts = {}
    for i in range(0, n - 3, 2):
        name = lines[i + 3]
        if name in ("ENTITIES", "BLOCKS") and name not in starts and lines[i].strip() == "0" and \
                lines[i + 1] == "SECTION" and lines[i + 2].strip() == "2":
            starts[name] = i + 4
    if not blocks:
        starts.pop("BLOCKS", None)
    spaces, definitions = {}, 0
    for name, start in starts.items():
        end = next((i for i in range(start, n - 1, 2)
                    if lines[i].strip() == "0" and lines[i + 1] == "ENDSEC"), start)
        entities, firsts = [], []
        for i in range(start, end, 2):
            if code_of(lines[i], pairs) == 0 or not entities:
                entities.append([])
                firsts.append(i)
            entities[-1].append((lines[i], lines[i + 1]))
        space = 0 if name == "ENTITIES" else None
        k = 0
        while k < len(entities):
            entity, at, k = entities[k], firsts[k], k + 1
            kind = entity[0][1]
            if name == "BLOCKS" and kind in ("BLOCK", "ENDBLK"):
                definitions += kind == "BLOCK"
                space = definitions if kind == "BLOCK" else None
                continue
            if space is None:
                continue
            vertices, vertices_at = [], []
            if kind == "POLYLINE":
                while k < len(entities) and entities[k][0][1] in ("VERTEX", "SEQEND"):
                    k += 1
                    if entities[k - 1][0][1] == "SEQEND":
                        break
                    vertices.append(entities[k - 1])
                    vertices_at.append(firsts[k - 1])
            spaces.setdefault(space, []).append(Item(kind, entity, vertices, at, tuple(vertices_at)))
    return spaces


def decimal_of(text):
    try:
        number = decimal.Decimal(text.strip(" \t"))
    except decimal.InvalidOperation:
        return None
    return number if number.is_finite() else None


class JointRecount:
    """The joints opened and the zero-length segments made by one run, from
    the lines of its input and its output."""

    def __init__(self, run: Run, pairs: bool):
        self.run = run
        self.pairs = pairs
        self.opened = 0
        self.opened_mixed = 0  # of those, between an entity rounded and one not
        self.zero_length = 0
        self.widest = None  # (gap, exact) of the widest opened joint
        self.ends = 0
        self.problems = []
        self._parsed = {}
        self._codes = {}

    def _code(self, line):
        """Any group code, of three digits too (210, 220, 230 give the
        extrusion), in the form the drawing is read."""
        if line not in self._codes:  # a drawing has few code lines, each read often
            self._codes[line] = pair_code(line) if self.pairs or right_justified(line) else None
        return self._codes[line]

    def _groups(self, groups):
        key = id(groups)  # the entity's list, alive while the recount runs
        if key not in self._parsed:
            self._parsed[key] = [(self._code(line), value) for line, value in groups]
        return self._parsed[key]

    def _value(self, groups, code, default=None):
        return next((value for number, value in self._groups(groups) if number == code), default)

    def _number(self, groups, code, default=None):
        text = self._value(groups, code)
        return default if text is None else decimal_of(text)

    def _flags(self, groups):
        return flags_of(self._value(groups, 70) or "") or 0

    def _normal(self, groups):
        numbers = [self._number(groups, code, decimal.Decimal(default))
                   for code, default in ((210, 0), (220, 0), (230, 1))]
        return tuple(float(v) if v is not None else 0.0 for v in numbers)

    def _removed(self, item: Item) -> bool:
        """Whether the run removes the entity: the same rules as above, on
        the entity's own text."""
        if item.kind == "LWPOLYLINE":
            flag = self._value(item.groups, 70)
            closed = flag is not None and (flag.strip(" \t") == "1" if self.pairs else flag == "     1")
            shape = item.groups
        elif item.kind == "POLYLINE" and self.run.r12:
            flags = flags_of(self._value(item.groups, 70) or "")
            closed = flags is not None and flags & 1 != 0 and flags & MESH_BITS == 0
            shape = [pair for vertex in item.vertices for pair in vertex]
        else:
            return False
        return closed and (not self.run.circles or is_circle(shape_of(shape, self.pairs)))

    def _corrected(self, item: Item) -> bool:
        return {"LINE": self.run.line, "LWPOLYLINE": self.run.poly,
                "POLYLINE": self.run.r12}.get(item.kind, 0) > 0

    def _points(self, groups, x_code, y_code):
        """The points that the groups x_code (a new point) and y_code give,
        as Decimal pairs; a point lacking a number is None."""
        points = []
        for code, value in self._groups(groups):
            if code == x_code:
                points.append([decimal_of(value), None])
            elif code == y_code and points and points[-1][1] is None:
                points[-1][1] = decimal_of(value)
        return [tuple(p) if None not in p else None for p in points]

    def _outline(self, item: Item):
        """(points in the entity's own plane, closed) of a LINE or a
        polyline; None for other kinds and for meshes, whose vertices make
        faces."""
        if item.kind == "LINE":
            return self._points(item.groups, 10, 20)[:1] + self._points(item.groups, 11, 21)[:1], False
        if item.kind == "LWPOLYLINE":
            return self._points(item.groups, 10, 20), self._flags(item.groups) & 1 != 0
        if item.kind == "POLYLINE":
            flags = self._flags(item.groups)
            if flags & MESH_BITS:
                return None
            points = [p for vertex in item.vertices for p in self._points(vertex, 10, 20)[:1]]
            return points, flags & 1 != 0
        return None

    def _to_world(self, point, normal, z):
        """A point of an entity's own plane on the world's X and Y, and
        whether it is still exact: a plane parallel to the drawing's is the
        world's, X negated when it faces away (extrusion 0, 0, -1)."""
        x, y = point
        nx, ny, nz = normal
        if nx == 0 and ny == 0:
            return ((-x if nz < 0 else x), y), True
        world = ezdxf.math.OCS(normal).to_wcs((float(x), float(y), float(z)))
        return (decimal.Decimal(world.x), decimal.Decimal(world.y)), False

    def _ends(self, item: Item):
        """[(world point, exact)] of the entity's ends."""
        kind, groups = item.kind, item.groups
        if kind in ("LINE", "LWPOLYLINE", "POLYLINE"):
            outline = self._outline(item)
            if outline is None or outline[1] or not outline[0]:
                return []
            points = outline[0][:1] + outline[0][1:][-1:]  # one vertex is one end
            if kind == "LINE" or (kind == "POLYLINE" and self._flags(groups) & 8):
                return [(p, True) for p in points if p is not None]  # world coordinates
            z = self._number(groups, 38 if kind == "LWPOLYLINE" else 30, decimal.Decimal(0)) or 0
            return [self._to_world(p, self._normal(groups), z) for p in points if p is not None]
        if kind == "SPLINE":
            if self._flags(groups) & 3:  # closed or periodic
                return []
            points = self._points(groups, 10, 20) or self._points(groups, 11, 21)
            return [(p, True) for p in points[:1] + points[1:][-1:] if p is not None]
        if kind == "ARC":
            numbers = [self._number(groups, code) for code in (10, 20, 40, 50, 51)]
            if None in numbers:
                return []
            cx, cy, r, start, end = (float(v) for v in numbers)
            z = self._number(groups, 30, decimal.Decimal(0)) or 0
            ends = []
            for degrees in (start, end):
                angle = math.radians(degrees)
                own = (decimal.Decimal(cx + r * math.cos(angle)), decimal.Decimal(cy + r * math.sin(angle)))
                point, _ = self._to_world(own, self._normal(groups), z)
                ends.append((point, False))
            return ends
        if kind == "ELLIPSE":
            numbers = [self._number(groups, code) for code in (10, 20, 11, 21, 40)]
            if None in numbers:
                return []
            cx, cy, mx, my, ratio = (float(v) for v in numbers)
            cz, mz = (float(self._number(groups, code, decimal.Decimal(0)) or 0) for code in (30, 31))
            start = float(self._number(groups, 41, decimal.Decimal(0)) or 0)
            end = float(self._number(groups, 42, decimal.Decimal(math.tau)) or 0)
            span = (end - start) % math.tau
            if min(span, math.tau - span) <= 1e-9:  # a whole ellipse has no ends
                return []
            shape = ezdxf.math.ConstructionEllipse((cx, cy, cz), (mx, my, mz), self._normal(groups),
                                                   ratio, start, end)
            return [((decimal.Decimal(p.x), decimal.Decimal(p.y)), False)
                    for p in (shape.start_point, shape.end_point)]
        return []

    def _paired(self, space, before, after):
        """The input's entities that stay, each with its output entity."""
        kept = [item for item in before if not self._removed(item)]

        def handle(item):
            return self._value(item.groups, 5)
        handles = [handle(item) for item in kept]
        written = {handle(item): item for item in after}
        if None not in handles and len(set(handles)) == len(handles) and \
                None not in written and len(written) == len(after):
            missing = [h for h in handles if h not in written]
            if missing or len(after) != len(kept):
                self.problems.append(f"joints: space {space}: {len(after)} entities written, "
                                     f"{len(kept)} kept, handles {missing[:3]} missing")
                return []
            pairs = [(item, written[h]) for item, h in zip(kept, handles)]
        else:
            if len(after) != len(kept):
                self.problems.append(f"joints: space {space}: {len(after)} entities written, "
                                     f"{len(kept)} kept")
                return []
            pairs = list(zip(kept, after))
        odd = next(((a.kind, b.kind) for a, b in pairs if a.kind != b.kind), None)
        if odd:
            self.problems.append(f"joints: space {space}: a {odd[0]} paired with a {odd[1]}")
            return []
        return pairs

    @staticmethod
    def _meet(a, b):
        return abs(a[0] - b[0]) <= JOINT_TOLERANCE and abs(a[1] - b[1]) <= JOINT_TOLERANCE

    def _zero_length(self, before: Item, after: Item):
        """Segments of a corrected entity whose two ends differ in the input
        and meet in the output, the closing one of a closed polyline too."""
        read, written = self._outline(before), self._outline(after)
        if read is None or written is None or len(read[0]) != len(written[0]):
            return 0
        points, closed = read
        segments = list(zip(range(len(points)), range(1, len(points))))
        if closed and len(points) > 1:
            segments.append((len(points) - 1, 0))
        made = 0
        for i, j in segments:
            a, b, c, d = points[i], points[j], written[0][i], written[0][j]
            if None not in (a, b, c, d) and not self._meet(a, b) and self._meet(c, d):
                made += 1
        return made

    def count(self, input_lines, output_lines, blocks: bool):
        before = walked_items(input_lines, self.pairs, blocks)
        after = walked_items(output_lines, self.pairs, blocks)
        for space in sorted(set(before) | set(after)):
            ends = []
            for index, (item, written) in enumerate(self._paired(space, before.get(space, []),
                                                                 after.get(space, []))):
                corrected = self._corrected(item)
                if corrected:
                    self.zero_length += self._zero_length(item, written)
                read_ends, written_ends = self._ends(item), self._ends(written)
                if len(read_ends) != len(written_ends):
                    self.problems.append(f"joints: a {item.kind} has {len(read_ends)} ends read, "
                                         f"{len(written_ends)} written")
                    continue
                for (a, exact_a), (b, exact_b) in zip(read_ends, written_ends):
                    ends.append(JointEnd(index, a, b, exact_a and exact_b, corrected))
            self.ends += len(ends)
            self._joints(ends)

    def _joints(self, ends):
        def cell(point):
            return math.floor(float(point[0]) / GRID_CELL), math.floor(float(point[1]) / GRID_CELL)
        grid = {}
        for k, end in enumerate(ends):
            grid.setdefault(cell(end.read), []).append(k)
        for k, a in enumerate(ends):
            cx, cy = cell(a.read)
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    for j in grid.get((cx + dx, cy + dy), ()):
                        b = ends[j]
                        if j <= k or a.item == b.item or not (a.corrected or b.corrected):
                            continue
                        if not self._meet(a.read, b.read) or self._meet(a.written, b.written):
                            continue
                        self.opened += 1
                        self.opened_mixed += a.corrected != b.corrected
                        gap = max(abs(a.written[0] - b.written[0]), abs(a.written[1] - b.written[1]))
                        if self.widest is None or gap > self.widest[0]:
                            self.widest = (gap, a.exact and b.exact)


# Keeping joints. With --keep-joints an end of a rounded entity that meets
# the end of an entity left unrounded is written as read, and so is one that
# reaches such an end only through rounded ends meeting one another: the
# ends that meet within the tolerance are joined, by the input's text alone.
class MeetingEnd(typing.NamedTuple):
    item: int  # the entity's place in its space: its own ends never join
    point: tuple  # (x, y) in the world, Decimal
    lines: tuple  # the input lines of its X, Y and Z values; () for an end left unrounded


def point_lines(recount, groups, at, x_code, y_code, z_code=None):
    """The input lines [x, y, z or None] of each point of an entity whose
    first code line is line `at`: an x_code starts a point, the first y_code
    and z_code after it complete it; a point without a Y is None."""
    points = []
    for k, (code, _) in enumerate(recount._groups(groups)):
        if code == x_code:
            points.append([at + 2 * k + 1, None, None])
        elif points and code == y_code and points[-1][1] is None:
            points[-1][1] = at + 2 * k + 1
        elif points and z_code is not None and code == z_code and points[-1][2] is None:
            points[-1][2] = at + 2 * k + 1
    return [p if p[1] is not None else None for p in points]


def rounded_ends(recount, item: Item, lines):
    """[(world point, input lines of its values)] of the ends of an entity
    the run rounds: a LINE's start and end, an open polyline's first and last
    vertex (one vertex is one end)."""
    if item.kind == "LINE":
        ends = point_lines(recount, item.groups, item.at, 10, 20, 30)[:1] + \
            point_lines(recount, item.groups, item.at, 11, 21, 31)[:1]
    else:
        flags = recount._flags(item.groups)
        if flags & 1 or (item.kind == "POLYLINE" and flags & MESH_BITS):
            return []
        if item.kind == "LWPOLYLINE":
            points = point_lines(recount, item.groups, item.at, 10, 20)
        else:
            points = [p for vertex, at in zip(item.vertices, item.vertices_at)
                      for p in point_lines(recount, vertex, at, 10, 20, 30)[:1]]
        ends = points[:1] + points[1:][-1:]
    found = []
    for end in ends:
        if end is None:
            continue
        x, y = decimal_of(lines[end[0]]), decimal_of(lines[end[1]])
        if x is None or y is None:
            continue
        point = (x, y)
        if item.kind == "LWPOLYLINE" or (item.kind == "POLYLINE" and not recount._flags(item.groups) & 8):
            elevation = recount._number(item.groups, 38 if item.kind == "LWPOLYLINE" else 30,
                                        decimal.Decimal(0)) or 0
            point, _ = recount._to_world(point, recount._normal(item.groups), elevation)
        found.append((point, tuple(line for line in end if line is not None)))
    return found


def ends_to_keep(lines, run: Run, pairs: bool):
    """(the ends --keep-joints writes as read, each as the input lines of its
    values; the ends of the drawing, of every entity, in all)."""
    recount = JointRecount(run, pairs)
    kept, total = [], 0
    for items in walked_items(lines, pairs, run.blocks).values():
        ends = []
        for index, item in enumerate(items):
            if recount._removed(item):
                continue
            if recount._corrected(item):
                ends += [MeetingEnd(index, point, at) for point, at in rounded_ends(recount, item, lines)]
            else:
                ends += [MeetingEnd(index, point, ()) for point, _ in recount._ends(item)]
        total += len(ends)
        kept += joined_to_unrounded(ends)
    return kept, total


def joined_to_unrounded(ends):
    """The lines of the rounded ends that meet an unrounded end, directly or
    through rounded ends that meet one another."""
    def cell(point):
        return math.floor(float(point[0]) / GRID_CELL), math.floor(float(point[1]) / GRID_CELL)
    root = list(range(len(ends)))

    def find(k):
        while root[k] != k:
            root[k] = root[root[k]]
            k = root[k]
        return k
    grid = {}
    for k, end in enumerate(ends):
        grid.setdefault(cell(end.point), []).append(k)
    anchored = []
    for k, a in enumerate(ends):
        if not a.lines:
            continue
        cx, cy = cell(a.point)
        for j in (j for dx in (-1, 0, 1) for dy in (-1, 0, 1) for j in grid.get((cx + dx, cy + dy), ())):
            b = ends[j]
            if b.item == a.item or not JointRecount._meet(a.point, b.point):
                continue
            if b.lines:
                root[find(j)] = find(k)
            else:
                anchored.append(k)
    anchors = {find(k) for k in anchored}
    return [end.lines for k, end in enumerate(ends) if end.lines and find(k) in anchors]


def check_joints(report, expected: Expected, input_lines, output_lines):
    """The report's joints against the recount; returns (cell, problems,
    the recount or None)."""
    keys = ("jointsOpened", "largestGap", "zeroLengthMade", "jointsChecked")
    missing = [key for key in keys if key not in report]
    if missing:
        return "", [f"report has no {', '.join(missing)}"], None
    opened, zero, gap = report["jointsOpened"], report["zeroLengthMade"], report["largestGap"]
    if not expected.complete:
        # The tool sees no entity in the section, so it can open nothing.
        if (opened, zero, gap) != (0, 0, None):
            return "0 / 0", [f"report joints {opened} / {zero} / {gap}, but no entity is read"], None
        return "0 / 0", [], None
    recount = JointRecount(expected.run, expected.pairs)
    recount.count(input_lines, output_lines, expected.run.blocks)
    problems = recount.problems
    cell = f"{recount.opened} / {recount.zero_length}"
    checked = report["jointsChecked"]
    if checked is not (recount.ends <= JOINT_END_LIMIT):
        problems.append(f"report joints checked {checked}, for {recount.ends} ends")
    if checked is not True:
        # The check held as many ends as it may and saw the start only.
        cell += f" ({recount.ends} ends; report {opened} / {zero})"
        if opened > recount.opened or zero > recount.zero_length:
            problems.append(f"report joints {opened} / {zero} checked in part, "
                            f"recount {recount.opened} / {recount.zero_length}")
        return cell, problems, recount
    if (opened, zero) != (recount.opened, recount.zero_length):
        problems.append(f"report joints opened / zero length {opened} / {zero}, "
                        f"recount {recount.opened} / {recount.zero_length}")
    if expected.run.keep and recount.opened_mixed:
        problems.append(f"{recount.opened_mixed} joints between entities rounded and not opened, "
                        f"though kept")
    if recount.widest is None or gap is None:
        if gap is not None or recount.widest is not None:
            problems.append(f"report largest gap {gap}, recount {recount.widest and recount.widest[0]}")
        return cell, problems, recount
    widest, exact = recount.widest
    if decimal_of(gap) is None or abs(decimal_of(gap) - widest) > (0 if exact else COMPUTED_GAP_SLACK):
        problems.append(f"report largest gap {gap}, recount {widest.normalize()}"
                        f"{'' if exact else ' (computed)'}")
    return cell + f", gap {widest:.15g}", problems, recount


def check_drawing(cli, source, work, run: Run, loaded):
    """Returns (row cells, passed). `loaded` holds what ezdxf read of the
    inputs, each read once for all its runs."""
    name = os.path.basename(source)
    target = os.path.join(work, f"{name}.{run.tag()}.out.dxf")
    with open(source, "rb") as f:
        before = f.read()
    report = run_tool(cli, source, target, run)
    status = report["status"]
    with open(source, "rb") as f:
        if f.read() != before:
            return [name, run.label(), status, "", "", "", "", "", "the input changed"], False
    problems = []
    with open(target, "rb") as f:
        raw = f.read()
    if raw and (not raw.endswith(b"\r\n") or raw.count(b"\n") != raw.count(b"\r\n")):
        problems.append("a line end other than CR LF")

    input_lines = split_lines(before)
    expected = Expected(input_lines, run)
    if status != COMPLETED and expected.complete:
        problems.append("not completed")
    output_lines = split_lines(raw)
    if run.keep:
        expected.write_as_read(output_lines)
    difference = compare_lines(expected, output_lines)
    if difference:
        problems.append(difference)
    if not run.blocks and section_bytes(before, "BLOCKS", True) != section_bytes(raw, "BLOCKS", False):
        problems.append("the BLOCKS section differs from the input's")

    if source not in loaded:
        loaded[source] = load(source)
    in_doc, in_audit, in_failure = loaded[source]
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
    joints = ""
    if status == COMPLETED or not expected.complete:
        joints, joint_problems, recount = check_joints(report, expected, input_lines, output_lines)
        problems += joint_problems
        # The recount itself, and the ends found to keep, on the drawings
        # counted by hand.
        hand = HAND_COUNTS.get(os.path.splitext(name)[0], (None, {}))[1].get(run.label())
        if hand is not None and recount is not None:
            found = (recount.opened, recount.zero_length) + (expected.ends_kept[:1] if run.keep else ())
            if hand != found:
                problems.append(f"recount {' / '.join(map(str, found))}, "
                                f"counted by hand {' / '.join(map(str, hand))}")
        if run.keep:
            fewest, most = expected.ends_kept
            joints += f"; {fewest}{f' to {most}' if most != fewest else ''} kept"
    os.remove(target)
    verdict = "; ".join(problems) if problems else ("ok" + (f" ({expected.note})" if expected.note else ""))
    row = [name, run.label(), status, f"{errors_in} -> {errors_out}",
           f"{poly_in} -> {poly_out} ({expected.removed_closed} closed)",
           f"{expected.removed_circles} / {expected.removed_closed - expected.removed_circles} / "
           f"{expected.kept_closed}",
           f"{expected.rounded_values} / {floats}", joints, verdict]
    return row, not problems


def check_runs(cli, path, work, runs):
    """[(row cells, passed)] of the runs of one drawing."""
    results, loaded = [], {}
    for run in runs:
        try:
            results.append(check_drawing(cli, path, work, run, loaded))
        except Exception as error:  # a drawing that breaks the checker is a failure too
            results.append(([os.path.basename(path), run.label(), "", "", "", "", "", "",
                             f"checker error: {error!r}"], False))
    return results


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


# Drawings whose joints open, counted by hand. Each case stands alone in its
# drawing so that the report's largest gap is that case's own. Every value
# with a fourth decimal moves when rounded to 1, 2 or 3 places, while two
# equal texts rounded to the same places stay equal: a joint opens where
# the two sides are rounded differently, or one of them not at all. Runs:
# "2/3" (LWPOLYLINE 2 places, LINE 3), "1/1", "3/2", "2/3/2 blocks circles"
# (POLYLINE 2 places, blocks, closed polylines kept unless circles) and
# "2/-" (LINEs not rounded). The counts, (joints opened, zero-length
# segments made), are checked against the recount, which the report is
# checked against.
#
# With --keep-joints the runs are "2/3 blocks keep" (LINEs kept at arcs,
# elliptic arcs, splines and POLYLINEs left alone) and "2/-/2 blocks circles
# keep" (LWPOLYLINEs and POLYLINEs kept at LINEs left alone), where a drawing
# has something to keep in them. Their counts, (joints opened, zero-length
# segments made, ends kept), hold the recount and the ends this file finds
# to keep, which the output and the report's jointsKept are checked against.
JOINT_RUNS = [Run(2, 3), Run(1, 1), Run(3, 2), Run(2, 3, 2, blocks=True, circles=True), Run(2, 0)]
KEEP_RUNS = [Run(2, 3, blocks=True, keep=True), Run(2, 0, 2, blocks=True, circles=True, keep=True)]
HAND_COUNTS = {}


def joints_drawing(name, counts, kept=()):
    """Registers a drawing maker under its counts, run by run: `counts` for
    the first of JOINT_RUNS, `kept` for the first of KEEP_RUNS."""
    def register(make):
        HAND_COUNTS[name] = (make, dict(zip([run.label() for run in JOINT_RUNS], counts)) |
                             dict(zip([run.label() for run in KEEP_RUNS], kept)))
        return make
    return register


# An arc from (110.0004, 0.0003) to (100.0004, 10.0003). Two LINEs end at
# its start and one at its end: the arc keeps its ends, the LINEs' ends
# move, 3 joints open; the two LINEs that meet each other round alike.
# Keeping joints, the 3 LINE ends are written as read and none opens.
@joints_drawing("joints_line_arc", [(3, 0)] * 4 + [(0, 0)], kept=[(0, 0, 3)])
def make_joints_line_arc(msp):
    msp.add_arc((100.0004, 0.0003), 10, 0, 90)
    msp.add_line((90, 0), (110.0004, 0.0003))
    msp.add_line((110.0004, 0.0003), (120, 5))
    msp.add_line((100.0004, 10.0003), (100.0004, 20))


# A spline by control points ends at (210.0006, 0.0002), one by fit points
# at (310.0007, 0.0001): the LINEs there open, 2 joints. The LINEs at their
# starts, (200, 0) and (300, 0), round onto themselves. A closed spline has
# no ends, so the LINE at its first control point meets nothing. Keeping
# joints, the 4 LINE ends at the splines' ends are written as read, the two
# that rounding would not move too; the one at the closed spline is rounded.
@joints_drawing("joints_line_spline", [(2, 0)] * 4 + [(0, 0)], kept=[(0, 0, 4)])
def make_joints_line_spline(msp):
    msp.add_open_spline([(200, 0), (203, 4), (207, 4), (210.0006, 0.0002)])
    msp.add_line((190, 0), (200, 0))
    msp.add_line((210.0006, 0.0002), (220, 0))
    msp.add_spline(fit_points=[(300, 0), (305, 5), (310.0007, 0.0001)])
    msp.add_line((290, 0), (300, 0))
    msp.add_line((310.0007, 0.0001), (320, 0))
    closed = msp.add_open_spline([(400.0003, 0.0001), (405, 5), (410, 0), (405, -5)])
    closed.closed = True
    msp.add_line((390, 0), (400.0003, 0.0001))


# An open LWPOLYLINE ends at an arc's start, (510.0004, 0.0007): 1 joint,
# opened whatever the places, LWPOLYLINEs being rounded in every run. A
# closed LWPOLYLINE with a vertex on the arc's end has no ends (kept in the
# run that keeps outlines, removed in the others). Keeping joints, the
# open LWPOLYLINE's last vertex is written as read in either run.
@joints_drawing("joints_polyline_arc", [(1, 0)] * 5, kept=[(0, 0, 1), (0, 0, 1)])
def make_joints_polyline_arc(msp):
    msp.add_lwpolyline([(500, 0), (510.0004, 0.0007)])
    msp.add_arc((520.0004, 0.0007), 10, 180, 270)
    msp.add_lwpolyline([(520.0004, -9.9993), (530, -10), (530, -20), (520, -20)], close=True)


# A LINE, a second LINE and an LWPOLYLINE meet at (610.0042, 0.0031): 3
# joints. Rounded to different places, the LWPOLYLINE parts from both
# LINEs: 2 open, none at 1 place for both; with LINEs not rounded only the
# LWPOLYLINE moves, 2 open. Two LWPOLYLINEs meeting round alike. Keeping
# joints keeps nothing where both kinds are rounded: the 2 stay open. With
# LINEs left alone, the LWPOLYLINE's first vertex is written as read, and
# its last, which meets only the other LWPOLYLINE, is rounded: 1 kept.
@joints_drawing("joints_line_polyline_places", [(2, 0), (0, 0), (2, 0), (2, 0), (2, 0)],
                kept=[(2, 0, 0), (0, 0, 1)])
def make_joints_line_polyline_places(msp):
    msp.add_line((600, 0), (610.0042, 0.0031))
    msp.add_line((610.0042, 0.0031), (615, 10))
    msp.add_lwpolyline([(610.0042, 0.0031), (620, 0), (630.0049, 5.0051)])
    msp.add_lwpolyline([(630.0049, 5.0051), (640, 0)])


# Mirrored (extrusion 0, 0, -1): an arc whose centre is (-710.0004, 0.0002)
# in its own plane runs in the world from (700.0004, 0.0002) to (710.0004,
# 10.0002), and an LWPOLYLINE whose own first vertex is (-800.0042, 0.0031)
# starts at (800.0042, 0.0031). A LINE ends at each of those three: the two
# at the arc open whenever LINEs are rounded, the one at the LWPOLYLINE when
# the two are rounded differently. The LINEs at the unmirrored points meet
# nothing. Keeping joints: the 2 LINE ends at the arc are kept and the one
# at the LWPOLYLINE stays open; with LINEs left alone, the LWPOLYLINE's
# first vertex, -800.0042 in its own plane, is written as read.
@joints_drawing("joints_mirrored", [(3, 0), (2, 0), (3, 0), (3, 0), (1, 0)],
                kept=[(1, 0, 2), (0, 0, 1)])
def make_joints_mirrored(msp):
    mirrored = {"extrusion": (0, 0, -1)}
    msp.add_arc((-710.0004, 0.0002), 10, 0, 90, dxfattribs=mirrored)
    msp.add_line((690, 0), (700.0004, 0.0002))
    msp.add_line((710.0004, 10.0002), (720, 10))
    msp.add_line((-700.0004, 0.0002), (-690, 0))
    msp.add_lwpolyline([(-800.0042, 0.0031), (-790, 0)], dxfattribs=mirrored)
    msp.add_line((810, 0), (800.0042, 0.0031))
    msp.add_line((-800.0042, 0.0031), (-810, 0))


# A LINE from (900.0001, 0.0002) to (900.0003, 0.0004) shrinks to a point at
# any places, as does the first segment of an open LWPOLYLINE and of an open
# POLYLINE (only rounded with --r12-polylines), and the closing segment of a
# closed LWPOLYLINE that is kept (in the run that keeps outlines). A LINE
# that was a point already is none made. The LINE that ends at the shrunk
# one's start rounds alike: no joint opens.
@joints_drawing("joints_zero_length", [(0, 2), (0, 2), (0, 2), (0, 4), (0, 1)])
def make_joints_zero_length(msp):
    msp.add_line((900.0001, 0.0002), (900.0003, 0.0004))
    msp.add_line((890, 0), (900.0001, 0.0002))
    msp.add_line((905, 5), (905, 5))
    msp.add_lwpolyline([(910, 0), (910.0001, 0.0001), (920, 0)])
    msp.add_polyline2d([(970, 0), (970.0001, 0.0001), (980, 0)])
    msp.add_lwpolyline([(930, 0), (940, 0), (940, 10), (930.0001, 0.0001)], close=True)


# Elliptic arcs, in world coordinates: one from (1210.0004, 0.0003), a LINE
# ending there; one turned over (extrusion 0, 0, -1), whose minor axis
# then points down, ending at (1300.0004, -4.9997), a LINE ending there:
# 2 joints open whenever LINEs are rounded. The LINE at the point the
# turned arc would reach facing up, and the one at a whole ellipse, meet
# nothing. Keeping joints, the 2 LINE ends at the arcs are written as read.
@joints_drawing("joints_ellipse", [(2, 0)] * 4 + [(0, 0)], kept=[(0, 0, 2)])
def make_joints_ellipse(msp):
    msp.add_ellipse((1200.0004, 0.0003), (10, 0), 0.5, 0, math.pi / 2)
    msp.add_line((1190, 0), (1210.0004, 0.0003))
    msp.add_ellipse((1300.0004, 0.0003), (10, 0), 0.5, 0, math.pi / 2,
                    dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_line((1300.0004, -4.9997), (1290, -10))
    msp.add_line((1300.0004, 5.0003), (1290, 10))
    msp.add_ellipse((1400.0004, 0.0003), (10, 0), 0.5)
    msp.add_line((1410.0004, 0.0003), (1420, 0))


# A closed POLYLINE whose last vertex rounds onto its first: its closing
# segment shrinks to a point where it is rounded and kept, with
# --r12-polylines and --delete-circles.
@joints_drawing("joints_zero_r12_closed", [(0, 0)] * 3 + [(0, 1), (0, 0)])
def make_joints_zero_r12_closed(msp):
    msp.add_polyline2d([(950, 0), (960, 0), (960, 10), (950.0001, 0.0001)], close=True)


# A closed LWPOLYLINE of two vertices with bulges, no circle (bulges 0.5):
# both its segments, the one there and the closing one back, shrink to a
# point where it is kept.
@joints_drawing("joints_zero_two_vertices", [(0, 0)] * 3 + [(0, 2), (0, 0)])
def make_joints_zero_two_vertices(msp):
    msp.add_lwpolyline([(990, 0, 0, 0, 0.5), (990.0001, 0.0001, 0, 0, 0.5)], close=True)


# Spaces: the LINE and the arc of block PART meet at (1010.0004, 0.0003), and
# so do a LINE and an arc in the entities section; a LINE of block PART2
# ends there too. Joints open within the entities section and, with
# --blocks, within PART: never across a block's edge. Keeping joints with
# --blocks, the LINE ends at the arcs of the entities section and of PART
# are written as read, 2, and PART2's is rounded.
@joints_drawing("joints_blocks", [(1, 0)] * 3 + [(2, 0), (0, 0)], kept=[(0, 0, 2)])
def make_joints_blocks(msp):
    doc = msp.doc
    part = doc.blocks.new("PART")
    part.add_line((1000, 0), (1010.0004, 0.0003))
    part.add_arc((1020.0004, 0.0003), 10, 180, 270)
    doc.blocks.new("PART2").add_line((1010.0004, 0.0003), (1000, 10))
    msp.add_blockref("PART", (0, 0))
    msp.add_blockref("PART2", (0, 50))
    msp.add_line((1010.0004, 0.0003), (1030, 0))
    msp.add_arc((1020.0004, 0.0003), 10, 180, 270)


# An open POLYLINE ends at (1110.0042, 0.0031), where a LINE ends: 1 joint,
# open when the two are rounded differently or only the LINE is. A closed
# POLYLINE has no ends: the LINE at its first vertex meets nothing. Keeping
# joints, whichever of the two is rounded keeps its end as read: the LINE's
# start without --r12-polylines, the last VERTEX with it and LINEs left
# alone; 1 each time, and the LINE at the closed POLYLINE stays rounded.
@joints_drawing("joints_r12", [(1, 0)] * 4 + [(0, 0)], kept=[(0, 0, 1), (0, 0, 1)])
def make_joints_r12(msp):
    msp.add_polyline2d([(1100, 0), (1110.0042, 0.0031)])
    msp.add_line((1110.0042, 0.0031), (1120, 0))
    msp.add_polyline2d([(1130.0004, 0.0002), (1140, 0), (1140, 10), (1130, 10)], close=True)
    msp.add_line((1120, 5), (1130.0004, 0.0002))


# Keeping joints along a chain: an arc from (1500.0042, 0.0031) to
# (1490.0042, 10.0031); a LINE ends 8e-10 right of its start, a second LINE
# 8e-10 further and an LWPOLYLINE 8e-10 further still, so that each meets
# the one before it and only the first meets the arc. Another LINE starts
# at the arc's end with Z 0.0004, and one starts at an open spline's end,
# (1610.0004, 0.0003), and ends at (1610.0001, 0.0001). In "2/3", 4 joints
# open (the first LINE with the arc, the second LINE with the LWPOLYLINE,
# the LINEs at the arc's end and at the spline's) and the last LINE shrinks
# to a point. Keeping joints, the 3 ends of the chain, the LINE's start with
# its Z, and the last LINE's start are written as read: 5 kept, none open,
# and the last LINE keeps its length. With LINEs left alone, only the
# LWPOLYLINE's end, which meets the second LINE, is kept.
@joints_drawing("joints_keep_chain", [(4, 1)], kept=[(0, 0, 5), (0, 0, 1)])
def make_joints_keep_chain(msp):
    msp.add_arc((1490.0042, 0.0031), 10, 0, 90)
    msp.add_line((1480, 0), (1500.0042000008, 0.0031))
    msp.add_line((1500.0042000016, 0.0031), (1510, -10))
    msp.add_lwpolyline([(1500.0042000024, 0.0031), (1520, 0)])
    msp.add_line((1490.0042, 10.0031, 0.0004), (1490.0042, 20))
    msp.add_open_spline([(1600, 0), (1603, 4), (1607, 4), (1610.0004, 0.0003)])
    msp.add_line((1610.0004, 0.0003), (1610.0001, 0.0001))


# A chain of 17000 entities, LINEs and LWPOLYLINEs in turn, each ending where
# the next starts, at X and Y with a fourth decimal: 34000 ends, more than
# the tool's check holds, and 16999 joints, all opened when the two kinds are
# rounded to different places, none when to the same.
@joints_drawing("joints_past_limit", [(16999, 0), (0, 0)])
def make_joints_past_limit(msp):
    points = [(10 * k + 0.0042, (k % 2) * 5 + 0.0031) for k in range(17001)]
    for k in range(17000):
        if k % 2:
            msp.add_lwpolyline(points[k:k + 2])
        else:
            msp.add_line(points[k], points[k + 1])


def make_joint_drawing(path, make):
    doc = ezdxf.new("R2010")
    make(doc.modelspace())
    doc.saveas(path)
    # LWPOLYLINE flags right-justified, as CAD programs write them and as
    # the removal of closed polylines reads them.
    with open(path, "rb") as f:
        lines = split_lines(f.read())
    kind = None
    for i in range(0, len(lines) - 1, 2):
        if lines[i] == "  0":
            kind = lines[i + 1]
        elif kind == "LWPOLYLINE" and lines[i] == " 70":
            lines[i + 1] = f"{int(lines[i + 1]):6d}"
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("latin-1"))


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
              "values rounded / floats checked", "joints opened / zero length (recount); ends kept",
              "result"]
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
    joint_drawings = []
    for stem, (make, _) in HAND_COUNTS.items():
        path = os.path.join(args.work, f"{stem}.dxf")
        make_joint_drawing(path, make)
        joint_drawings.append(path)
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
    # And keeping joints: the corpus's arcs, splines and block definitions
    # give ends to keep, and every drawing must change in those alone.
    runs += [(d, Run(2, 3, 2, blocks=True, circles=True, keep=True)) for d in drawings]
    # The drawings whose joints open, in every run their counts are given for.
    runs += [(d, run) for d in joint_drawings for run in JOINT_RUNS + KEEP_RUNS
             if run.label() in HAND_COUNTS[os.path.splitext(os.path.basename(d))[0]][1]]
    # Past the ends the check holds, the tool keeps the ends of the first
    # part only: of the chain's LWPOLYLINE ends, all at LINEs left alone,
    # some are written as read, each whole, and the report counts no fewer
    # than the output shows and no more than there are.
    runs.append((os.path.join(args.work, "joints_past_limit.dxf"), Run(2, 0, keep=True)))
    for path, has_blocks in generated:
        runs += [(path, Run(2, 3, 2, blocks=True)), (path, Run(3, 1, 1, blocks=True, circles=True))]
        if has_blocks:
            runs.append((path, Run(1, 2, 3)))
    # Read twice, a drawing whose code form changes at ENTITIES must still
    # be read alike: the generator's drawings have no joints, so nothing is
    # kept and the copy is that of the run without keeping.
    runs.append((generated[-1][0], Run(2, 3, 2, blocks=True, keep=True)))
    # The runs are independent and mostly Python's work: one process a core.
    # A drawing's runs go to one process, which reads the input with ezdxf
    # once for them all; the largest drawings first, so that no process is
    # left with a large one at the end.
    by_drawing = {}
    for k, (path, run) in enumerate(runs):
        by_drawing.setdefault(path, []).append((k, run))
    order = sorted(by_drawing, key=lambda path: -os.path.getsize(path) * len(by_drawing[path]))
    results = [None] * len(runs)
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        done = pool.map(check_runs, *zip(*[(args.cli, path, args.work, [run for _, run in by_drawing[path]])
                                           for path in order]))
        for path, checked in zip(order, done):
            for (k, _), result in zip(by_drawing[path], checked):
                results[k] = result
    rows = [row for row, _ in results]
    failures = sum(not passed for _, passed in results)
    print_table(rows)
    print(f"\n{len(rows) - failures} passed, {failures} failed ({time.time() - started:.0f} s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
