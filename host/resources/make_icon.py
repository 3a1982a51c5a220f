#!/usr/bin/env python3
"""Draws the program icon (a white Q on the brand colour) into quorval.ico.

Run by hand when the icon changes; the .ico is committed. Small sizes are
32-bit DIBs, the 256-pixel one is PNG, as Windows expects.
"""
import math
import struct
import sys
import zlib

BRAND = (0x5B, 0x6E, 0xF5)
WHITE = (0xFF, 0xFF, 0xFF)
SUPERSAMPLE = 4


def coverage(size, inside):
    """Anti-aliased coverage of a shape given as inside(x, y) on [0, 1]^2."""
    grid = [[0.0] * size for _ in range(size)]
    step = 1.0 / (size * SUPERSAMPLE)
    for py in range(size):
        for px in range(size):
            hits = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = (px * SUPERSAMPLE + sx + 0.5) * step
                    y = (py * SUPERSAMPLE + sy + 0.5) * step
                    hits += inside(x, y)
            grid[py][px] = hits / SUPERSAMPLE ** 2
    return grid


def rounded_square(x, y, radius=0.22, margin=0.03):
    lo, hi = margin + radius, 1 - margin - radius
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    return dx * dx + dy * dy <= radius * radius


def letter_q(x, y):
    cx, cy = 0.5, 0.47
    r = math.hypot(x - cx, y - cy)
    ring = 0.19 <= r <= 0.30
    # Tail: a thick stroke from inside the ring down to the right.
    ax, ay, bx, by = 0.53, 0.52, 0.76, 0.78
    t = max(0.0, min(1.0, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) /
                     ((bx - ax) ** 2 + (by - ay) ** 2)))
    tail = math.hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= 0.055
    return ring or tail


def pixels(size):
    """Rows of RGBA tuples, top row first."""
    square = coverage(size, rounded_square)
    glyph = coverage(size, letter_q)
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            g = glyph[y][x]
            rgb = tuple(round(WHITE[i] * g + BRAND[i] * (1 - g)) for i in range(3))
            row.append(rgb + (round(255 * square[y][x]),))
        rows.append(row)
    return rows


def dib(size):
    rows = pixels(size)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + xor + bytes(mask_row * size)


def png(size):
    rows = pixels(size)
    raw = b''.join(b'\x00' + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(path):
    images = [(s, dib(s)) for s in (16, 24, 32, 48, 64)] + [(256, png(256))]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b''.join(data for _, data in images)
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'quorval.ico')
