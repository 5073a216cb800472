#!/usr/bin/env python3
"""Draws the program's icon: a polyline snapped to a drawing grid, the thing
the tool tidies up. One drawing on a 32-unit square gives every file:

- MainIcon.png, 32x32, which the window carries, and MainIcon.ico, the same
  picture as Windows carries it in a program;
- icons/hicolor/NxN/apps/tarvilo.png at each size a Linux desktop asks for,
  and icons/hicolor/scalable/apps/tarvilo.svg, the drawing itself.

Pure standard library, so the pictures can be redrawn anywhere; each pixel
is the average of a block of samples (8x8 at 32 pixels), which smooths the
edges.

    MakeIcon.py [FOLDER]    writes into FOLDER, by default beside itself"""

import math
import pathlib
import struct
import sys
import zlib

SIZE = 32
HICOLOR_SIZES = (16, 24, 32, 48, 64, 128, 256)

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


def pixel(px, py, scale, samples):
    """Pixel (px, py) of a picture `scale` pixels to a unit of the drawing."""
    # Premultiplied averaging, so transparent samples do not darken edges.
    total = [0.0, 0.0, 0.0, 0.0]
    for sy in range(samples):
        for sx in range(samples):
            r, g, b, a = sample((px + (sx + 0.5) / samples) / scale,
                                (py + (sy + 0.5) / samples) / scale)
            total[0] += r * a
            total[1] += g * a
            total[2] += b * a
            total[3] += a
    if total[3] == 0:
        return (0, 0, 0, 0)
    return tuple(round(c / total[3]) for c in total[:3]) + (round(total[3] / samples ** 2),)


def picture(size):
    """The rows of the icon at `size` pixels: some 256 samples across at any
    size, and at least 2x2 to a pixel."""
    samples = max(2, 256 // size)
    return [[pixel(x, y, size / SIZE, samples) for x in range(size)] for y in range(size)]


def colour(rgba):
    return "#%02x%02x%02x" % rgba[:3]


def svg():
    """The drawing sample() paints, as shapes: the same squares, grid points,
    line and vertices, in the same order."""
    points = [(vx + 0.5, vy + 0.5) for vx, vy in POLYLINE]
    grid = "".join(
        f'<rect x="{gx - 0.1:g}" y="{gy - 0.1:g}" width="1.2" height="1.2"/>'
        for gx in GRID_POINTS for gy in GRID_POINTS)
    vertices = "".join(
        f'<rect x="{vx - 1.6:g}" y="{vy - 1.6:g}" width="3.2" height="3.2"/>' for vx, vy in points)
    line = " ".join(f"{x:g},{y:g}" for x, y in points)
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
        f'viewBox="0 0 {SIZE} {SIZE}">\n'
        f'<rect x="0.5" y="0.5" width="31" height="31" rx="4" fill="{colour(EDGE)}"/>\n'
        f'<rect x="1.5" y="1.5" width="29" height="29" rx="3" fill="{colour(PAPER)}"/>\n'
        f'<g fill="{colour(GRID)}">{grid}</g>\n'
        f'<polyline points="{line}" fill="none" stroke="{colour(LINE)}" stroke-width="2.2" '
        f'stroke-linecap="round" stroke-linejoin="round"/>\n'
        f'<g fill="{colour(VERTEX)}">{vertices}</g>\n'
        "</svg>\n"
    )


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
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).parent
    hicolor = folder / "icons" / "hicolor"
    for size in HICOLOR_SIZES:
        rows = picture(size)
        target = hicolor / f"{size}x{size}" / "apps" / "tarvilo.png"
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(png(size, size, rows))
        if size == SIZE:
            (folder / "MainIcon.png").write_bytes(png(size, size, rows))
            (folder / "MainIcon.ico").write_bytes(ico(size, size, rows))
    scalable = hicolor / "scalable" / "apps" / "tarvilo.svg"
    scalable.parent.mkdir(parents=True, exist_ok=True)
    scalable.write_text(svg(), encoding="utf-8")


if __name__ == "__main__":
    main()
