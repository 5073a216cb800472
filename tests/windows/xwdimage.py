"""Pictures of an X display: the window dumps `xwd` writes, read into rows of
(red, green, blue) pixels, and written out as PNG. Standard library only."""

import struct
import subprocess
import zlib


class Image:
    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows  # rows[y][x] = (red, green, blue)

    def crop(self, left, top, right, bottom):
        left, top = max(left, 0), max(top, 0)
        right, bottom = min(right, self.width), min(bottom, self.height)
        return Image(right - left, bottom - top, [row[left:right] for row in self.rows[top:bottom]])

    def png(self):
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in self.rows)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)  # 8-bit RGB
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_xwd(data):
    """A ZPixmap dump of a 24- or 32-bit TrueColor screen, as Xvfb makes."""
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, pixmap_format, depth, width, height, _xoffset, byte_order,
     _unit, _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class,
     red_mask, green_mask, blue_mask, _bits_per_rgb, _colormap_entries, ncolors,
     _window_width, _window_height, _x, _y, _border) = fields
    if pixmap_format != 2 or depth not in (24, 32) or bits_per_pixel not in (24, 32):
        raise ValueError("unexpected xwd format %r" % (fields,))
    size = bits_per_pixel // 8
    start = header_size + ncolors * 12
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        values = (int.from_bytes(line[x:x + size], order) for x in range(0, width * size, size))
        rows.append([tuple((v >> s) & 0xFF for s in shifts) for v in values])
    return Image(width, height, rows)


def capture(env=None):
    """The picture of the whole screen as it is now."""
    dump = subprocess.run(["xwd", "-silent", "-root"], env=env, check=True,
                          stdout=subprocess.PIPE, timeout=30).stdout
    return read_xwd(dump)
