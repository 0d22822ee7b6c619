#!/usr/bin/env python3
"""Draws the web page's home-screen icon (a red barn with a hay loft door on a green
field under a pale sky) as PNGs of the sizes the manifest lists. The icons are kept in
src/backend/web/; run this again after changing the drawing:
    python3 tools/web_icon.py src/backend/web
"""
import struct
import sys
import zlib

SKY = (170, 214, 240)
FIELD = (127, 184, 90)
DARK_FIELD = (96, 150, 66)
BARN = (196, 58, 46)
ROOF = (122, 40, 34)
TRIM = (250, 244, 230)
HAY = (245, 197, 66)


def inside_polygon(x, y, points):
    hit = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def colour_at(u, v):
    """The icon in unit coordinates (0..1, v down); the important part stays inside the
    middle 80 % so that a round or squircle mask keeps it."""
    c = SKY if v < 0.62 else (FIELD if v < 0.8 or (u * 7 + v * 3) % 1 > 0.15 else DARK_FIELD)
    # The barn's body and its roof with a ridge.
    if 0.26 <= u <= 0.74 and 0.44 <= v <= 0.78:
        c = BARN
        # White trim round the big door and its cross.
        if 0.40 <= u <= 0.60 and 0.58 <= v <= 0.78:
            d1 = abs((u - 0.40) / 0.20 - (v - 0.58) / 0.20)
            d2 = abs((u - 0.40) / 0.20 - (1 - (v - 0.58) / 0.20))
            edge = min(u - 0.40, 0.60 - u, v - 0.58) < 0.018
            c = TRIM if edge or d1 < 0.09 or d2 < 0.09 else BARN
    if inside_polygon(u, v, [(0.20, 0.46), (0.5, 0.22), (0.80, 0.46), (0.74, 0.46), (0.5, 0.28), (0.26, 0.46)]):
        c = ROOF
    elif inside_polygon(u, v, [(0.26, 0.46), (0.5, 0.28), (0.74, 0.46)]):
        c = BARN
    # The loft door with hay showing.
    if 0.45 <= u <= 0.55 and 0.36 <= v <= 0.46:
        c = TRIM if min(u - 0.45, 0.55 - u, v - 0.36, 0.46 - v) < 0.012 else HAY
    # A round bale beside the barn.
    if (u - 0.83) ** 2 + (v - 0.74) ** 2 < 0.065 ** 2:
        c = HAY if (u - 0.83) ** 2 + (v - 0.74) ** 2 > 0.03 ** 2 else (222, 170, 48)
    return c


def draw(size, samples=3):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = colour_at((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size)
                    acc = [a + b for a, b in zip(acc, c)]
            row += bytes(round(a / samples / samples) for a in acc)
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size, draw(size)))
