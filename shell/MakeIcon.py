#!/usr/bin/env python3
"""Draws the program's 32x32 RGBA icon: a polyline snapped to a drawing grid,
the thing the tool tidies up. Writes MainIcon.png next to this script, and
MainIcon.ico, the same picture as Windows carries it in a program.

Pure standard library, so the picture can be redrawn anywhere; each pixel is
the average of an 8x8 block of samples, which smooths the edges."""

import math
import pathlib
import struct
import zlib

SIZE = 32
SAMPLES = 8

PAPER = (250, 248, 240, 255)
EDGE = (96, 104, 120, 255)
GRID = (150, 170, 205, 255)
LINE = (24, 64, 160, 255)
VERTEX = (214, 58, 32, 255)

# Grid step 5 px from 6 px; the polyline's vertices sit on grid points.
GRID_POINTS = [6 + 5 * i for i in range(5)]
POLYLINE = [(6, 26), (11, 16), (16, 21), (21, 11), (26, 6)]


def inside_rounded_square(x, y):
    left, top, right, bottom, radius = 0.5, 0.5, 31.5, 31.5, 4.0
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def distance_to_segment(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def sample(x, y):
    """The colour at a point, later features painted over earlier ones."""
    if not inside_rounded_square(x, y):
        return (0, 0, 0, 0)
    colour = PAPER
    if not inside_rounded_square_inset(x, y):
        colour = EDGE
    for gx in GRID_POINTS:
        for gy in GRID_POINTS:
            if abs(x - (gx + 0.5)) <= 0.6 and abs(y - (gy + 0.5)) <= 0.6:
                colour = GRID
    points = [(vx + 0.5, vy + 0.5) for vx, vy in POLYLINE]
    if any(distance_to_segment(x, y, a, b) <= 1.1 for a, b in zip(points, points[1:])):
        colour = LINE
    if any(abs(x - vx) <= 1.6 and abs(y - vy) <= 1.6 for vx, vy in points):
        colour = VERTEX
    return colour


def inside_rounded_square_inset(x, y):
    left, top, right, bottom, radius = 1.5, 1.5, 30.5, 30.5, 3.0
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def pixel(px, py):
    # Premultiplied averaging, so transparent samples do not darken edges.
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            r, g, b, a = sample(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
            total[0] += r * a
            total[1] += g * a
            total[2] += b * a
            total[3] += a
    if total[3] == 0:
        return (0, 0, 0, 0)
    return tuple(round(c / total[3]) for c in total[:3]) + (round(total[3] / SAMPLES ** 2),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(width, height, rows):
    """One 32-bit image: the pixels bottom row first, in blue, green, red,
    alpha order, then the 1-bit mask that older Windows draws transparency by."""
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for r, g, b, a in row)
    mask_row_bytes = (width + 31) // 32 * 4
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits |= 1 << (mask_row_bytes * 8 - 1 - x)
        mask += bits.to_bytes(mask_row_bytes, "big")
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def main():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    here = pathlib.Path(__file__)
    here.with_name("MainIcon.png").write_bytes(png(SIZE, SIZE, rows))
    here.with_name("MainIcon.ico").write_bytes(ico(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
