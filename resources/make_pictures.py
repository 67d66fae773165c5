#!/usr/bin/env python3
"""Draws the program icon and the two menu glyphs into this folder.

Each picture is a short list of layers (discs, rectangles, round-capped
strokes) in its own unit grid. The same layers are written out as SVG and
rasterised here: supersampled, then reduced to a small palette and stored as
an indexed PNG, so the scalable icon and the bitmaps agree. Standard library
only; the output is deterministic.

    python3 resources/make_pictures.py           # (re)writes the pictures
    python3 resources/make_pictures.py --check   # fails if they are stale
"""

import math
import pathlib
import struct
import sys
import zlib

HERE = pathlib.Path(__file__).resolve().parent
SUPERSAMPLE = 6


# ---------------------------------------------------------------- geometry

def arc(cx, cy, rx, ry, start_deg, end_deg, steps=24):
    """Points of an elliptic arc; angles in degrees, y pointing down."""
    return [(cx + rx * math.cos(math.radians(start_deg + (end_deg - start_deg) * i / steps)),
             cy + ry * math.sin(math.radians(start_deg + (end_deg - start_deg) * i / steps)))
            for i in range(steps + 1)]


def shifted(points, dx, dy):
    return [(x + dx, y + dy) for x, y in points]


def five(x, y, h):
    """A bold figure five, top-left at (x, y), h units tall (stroke centre)."""
    w = h * 0.62
    r = h * 0.3
    cx, cy = x + w - r * 1.05, y + h - r
    top = [(x + w, y), (x + w * 0.14, y), (x + w * 0.08, y + h * 0.45)]
    bowl = arc(cx, cy, r * 1.05, r, -128, 152)
    return [top + [bowl[0]] + bowl[1:]]


def letter_s(x, y, w, h):
    """Lower-case s in the box (x, y, w, h)."""
    rx, ry = w / 2, h / 4
    cx = x + rx
    upper = arc(cx, y + ry, rx, ry, -25, -270)
    lower = arc(cx, y + 3 * ry, rx, ry, -90, 155)
    return [upper + lower]


def letter_k(x, y, w, h, ascender):
    """Lower-case k whose x-height box is (x, y, w, h)."""
    return [[(x, y - ascender), (x, y + h)],
            [(x + w, y), (x, y + h * 0.62)],
            [(x + w * 0.38, y + h * 0.4), (x + w, y + h)]]


# ------------------------------------------------------------------- paint

def rgb(hex_colour):
    return tuple(int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))


class Linear:
    """A linear gradient between two points, padded beyond them as in SVG."""

    def __init__(self, x1, y1, x2, y2, stops):
        self.x1, self.y1, self.x2, self.y2 = x1, y1, x2, y2
        self.stops = [(offset, rgb(colour)) for offset, colour in stops]
        self.hex_stops = stops
        dx, dy = x2 - x1, y2 - y1
        self.scale = 1.0 / (dx * dx + dy * dy)

    def at(self, x, y):
        t = ((x - self.x1) * (self.x2 - self.x1) + (y - self.y1) * (self.y2 - self.y1)) * self.scale
        t = min(1.0, max(0.0, t))
        for (o0, c0), (o1, c1) in zip(self.stops, self.stops[1:]):
            if t <= o1:
                f = 0.0 if o1 == o0 else (t - o0) / (o1 - o0)
                return tuple(a + (b - a) * f for a, b in zip(c0, c1))
        return self.stops[-1][1]


def colour_at(paint, x, y):
    return paint.at(x, y) if isinstance(paint, Linear) else rgb(paint)


# ------------------------------------------------------------------ layers

class Disc:
    def __init__(self, cx, cy, r, paint):
        self.cx, self.cy, self.r, self.paint = cx, cy, r, paint
        self.box = (cx - r, cy - r, cx + r, cy + r)

    def covers(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r * self.r

    def svg(self, fill):
        return f'<circle cx="{self.cx:g}" cy="{self.cy:g}" r="{self.r:g}" fill="{fill}"/>'


class Rect:
    def __init__(self, x0, y0, x1, y1, paint):
        self.box = (x0, y0, x1, y1)
        self.paint = paint

    def covers(self, x, y):
        x0, y0, x1, y1 = self.box
        return x0 <= x < x1 and y0 <= y < y1

    def svg(self, fill):
        x0, y0, x1, y1 = self.box
        return f'<rect x="{x0:g}" y="{y0:g}" width="{x1 - x0:g}" height="{y1 - y0:g}" fill="{fill}"/>'


class Strokes:
    """Polylines drawn with round caps and joins."""

    def __init__(self, polylines, width, paint):
        self.polylines = polylines
        self.half = width / 2
        self.paint = paint
        self.segments = [(a, b) for line in polylines for a, b in zip(line, line[1:])]
        xs = [p[0] for line in polylines for p in line]
        ys = [p[1] for line in polylines for p in line]
        self.box = (min(xs) - self.half, min(ys) - self.half, max(xs) + self.half, max(ys) + self.half)

    def covers(self, x, y):
        limit = self.half * self.half
        for (ax, ay), (bx, by) in self.segments:
            dx, dy = bx - ax, by - ay
            length = dx * dx + dy * dy
            t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
            px, py = ax + t * dx - x, ay + t * dy - y
            if px * px + py * py <= limit:
                return True
        return False

    def svg(self, fill):
        d = ' '.join('M' + ' L'.join(f'{x:.2f} {y:.2f}' for x, y in line) for line in self.polylines)
        return (f'<path d="{d}" fill="none" stroke="{fill}" stroke-width="{self.half * 2:g}" '
                'stroke-linecap="round" stroke-linejoin="round"/>')


# -------------------------------------------------------------- rasterising

def render(layers, units_w, units_h, px_w, px_h):
    """Returns rows of straight-alpha RGBA pixels."""
    sx, sy = units_w / px_w, units_h / px_h
    n = SUPERSAMPLE
    rows = []
    for py in range(px_h):
        row = []
        for px in range(px_w):
            x0, y0 = px * sx, py * sy
            x1, y1 = x0 + sx, y0 + sy
            active = [layer for layer in layers
                      if layer.box[0] < x1 and layer.box[2] > x0 and layer.box[1] < y1 and layer.box[3] > y0]
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for j in range(n):
                y = y0 + (j + 0.5) * sy / n
                for i in range(n):
                    x = x0 + (i + 0.5) * sx / n
                    colour = None
                    for layer in reversed(active):  # topmost first: stop at the first hit
                        if layer.covers(x, y):
                            colour = colour_at(layer.paint, x, y)
                            break
                    if colour is not None:
                        covered += 1
                        for k in range(3):
                            acc[k] += colour[k]
            if covered:
                row.append(tuple(round(c / covered) for c in acc) + (round(255 * covered / (n * n)),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


# ----------------------------------------------------------- palette, PNG

def quantise(rows, colours):
    """Median cut plus a few k-means rounds; index 0 is fully transparent."""
    counts = {}
    for row in rows:
        for p in row:
            if p[3]:
                counts[p] = counts.get(p, 0) + 1
    points = sorted(counts)
    boxes = [points]
    while len(boxes) < colours - 1:
        splittable = [b for b in boxes if len(b) > 1]
        if not splittable:
            break
        box = max(splittable, key=lambda b: max(max(p[k] for p in b) - min(p[k] for p in b) for k in range(4))
                  * sum(counts[p] for p in b))
        axis = max(range(4), key=lambda k: max(p[k] for p in box) - min(p[k] for p in box))
        box.sort(key=lambda p: p[axis])
        half = sum(counts[p] for p in box) / 2
        running, cut = 0, 1
        for i, p in enumerate(box[:-1]):
            running += counts[p]
            if running >= half:
                cut = i + 1
                break
        boxes.remove(box)
        boxes += [box[:cut], box[cut:]]

    def mean(members):
        total = sum(counts[p] for p in members)
        return tuple(sum(p[k] * counts[p] for p in members) / total for k in range(4))

    def nearest(p, palette):
        return min(range(len(palette)), key=lambda i: sum((p[k] - palette[i][k]) ** 2 for k in range(4)))

    palette = [mean(b) for b in boxes]
    for _ in range(6):
        groups = [[] for _ in palette]
        for p in points:
            groups[nearest(p, palette)].append(p)
        palette = [mean(g) if g else c for g, c in zip(groups, palette)]
    palette = [(0, 0, 0, 0)] + sorted({tuple(round(v) for v in c) for c in palette}, key=lambda c: (-c[3], c))
    lookup = {p: 1 + nearest(p, palette[1:]) for p in points}
    indices = [[lookup[p] if p[3] else 0 for p in row] for row in rows]
    return palette, indices


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def png_bytes(palette, indices, depth):
    height, width = len(indices), len(indices[0])
    raw = bytearray()
    for row in indices:
        raw.append(0)
        if depth == 8:
            raw += bytes(row)
        else:  # 4 bits: two pixels a byte, high nibble first
            padded = row + [0] * (len(row) % 2)
            raw += bytes((padded[i] << 4) | padded[i + 1] for i in range(0, len(padded), 2))
    alphas = bytes(c[3] for c in palette).rstrip(b'\xff')
    png = b'\x89PNG\r\n\x1a\n'
    png += chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, depth, 3, 0, 0, 0))
    png += chunk(b'PLTE', b''.join(bytes(c[:3]) for c in palette))
    png += chunk(b'tRNS', alphas)
    png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
    png += chunk(b'IEND', b'')
    return png


def bitmaps(name, layers, units, sizes, colours):
    """The picture at 1x and 2x: {file name: PNG bytes}."""
    depth = 8 if colours > 16 else 4
    files = {}
    for suffix, (w, h) in zip(('', '@2x'), sizes):
        palette, indices = quantise(render(layers, units[0], units[1], w, h), colours)
        assert len(palette) <= colours
        files[f'{name}{suffix}.png'] = png_bytes(palette, indices, depth)
    return files


def svg(name, layers, units, title):
    """The picture as SVG: {file name: bytes}."""
    defs, body = [], []
    for layer in layers:
        if isinstance(layer.paint, Linear):
            g = layer.paint
            gid = f'g{len(defs)}'
            stops = ''.join(f'<stop offset="{o:g}" stop-color="{c}"/>' for o, c in g.hex_stops)
            defs.append(f'<linearGradient id="{gid}" gradientUnits="userSpaceOnUse" x1="{g.x1:g}" '
                        f'y1="{g.y1:g}" x2="{g.x2:g}" y2="{g.y2:g}">{stops}</linearGradient>')
            fill = f'url(#{gid})'
        else:
            fill = layer.paint
        body.append(layer.svg(fill))
    w, h = units
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n'
            f'<title>{title}</title>\n<defs>\n' + '\n'.join(defs) + '\n</defs>\n'
            + '\n'.join(body) + '\n</svg>\n')
    return {f'{name}.svg': text.encode()}


# ---------------------------------------------------------------- pictures

def program_icon():
    """A gold coin bearing a large 5 and the letters sk, on a 64-unit grid."""
    ink, shine = '#6b4304', '#fff3b0'
    figure = five(24.5, 11, 21.5)
    letters = letter_s(23, 41, 6.8, 9) + letter_k(35, 41, 6.5, 9, 4)
    return [
        Disc(32, 32, 31, '#7a4f08'),
        Disc(32, 32, 29.6, Linear(10, 8, 54, 56, [(0, '#fff1a6'), (0.45, '#f2c232'), (1, '#b07a12')])),
        Disc(32, 32, 25.4, '#a9740f'),
        Disc(32, 32, 24.2, Linear(14, 12, 50, 52, [(0, '#d9a21f'), (0.55, '#f7cf45'), (1, '#ffe98a')])),
        Strokes([shifted(line, 0.8, 0.8) for line in figure], 5, shine),
        Strokes([shifted(line, 0.6, 0.6) for line in letters], 3.6, shine),
        Strokes(figure, 5, ink),
        Strokes(letters, 3.6, ink),
    ]


def glyph_about():
    """A yellow question mark with a dark rim, on a 16-unit grid."""
    hook = arc(8, 5.2, 3.3, 3.0, 185, 395, 20) + [(8.2, 8.6), (8, 10.2)]
    return [
        Strokes([hook], 4.2, '#5c4700'),
        Disc(8, 13.4, 2.1, '#5c4700'),
        Strokes([hook], 2.4, Linear(4, 2, 12, 11, [(0, '#fff38a'), (1, '#f0c000')])),
        Disc(8, 13.4, 1.2, '#f5cc10'),
    ]


def glyph_exit():
    """A red cross on a raised button face, on a 24 x 22 grid."""
    cross = [[(7.5, 6.5), (16.5, 15.5)], [(16.5, 6.5), (7.5, 15.5)]]
    return [
        Rect(1, 1, 23, 21, '#404040'),   # outer dark edge (bottom and right show)
        Rect(1, 1, 22, 20, '#ffffff'),   # light edge (top and left show)
        Rect(2, 2, 22, 20, '#808080'),   # inner shadow (bottom and right show)
        Rect(2, 2, 21, 19, '#d4d0c8'),   # the face
        Strokes(cross, 4.4, '#7a0c0c'),
        Strokes(cross, 2.6, '#e02020'),
    ]


def png_header(data):
    """Width, height, colour type and palette size of an indexed PNG."""
    width, height, _, colour_type = struct.unpack('>IIBB', data[16:26])
    at = data.index(b'PLTE') - 4
    return width, height, colour_type, struct.unpack('>I', data[at:at + 4])[0] // 3


def check(files, limits):
    """True when the stored pictures are exactly what this script draws."""
    ok = True
    for name, data in files.items():
        path = HERE / name
        if not path.exists() or path.read_bytes() != data:
            print(f'{name}: differs from what make_pictures.py draws; run it again')
            ok = False
    for name, (width, height, colours) in limits.items():
        got = png_header((HERE / name).read_bytes())
        if got[0:2] != (width, height) or got[2] != 3 or got[3] > colours:
            print(f'{name}: {got[0]}x{got[1]}, colour type {got[2]}, {got[3]} colours; '
                  f'wanted {width}x{height} with at most {colours} palette colours')
            ok = False
    return ok


def main():
    icon = program_icon()
    files = {}
    files.update(svg('program-icon', icon, (64, 64), 'KavloTRIMESK'))
    files.update(bitmaps('program-icon', icon, (64, 64), [(32, 32), (64, 64)], 256))
    files.update(bitmaps('glyph-about', glyph_about(), (16, 16), [(16, 16), (32, 32)], 16))
    files.update(bitmaps('glyph-exit', glyph_exit(), (24, 22), [(24, 22), (48, 44)], 16))
    if sys.argv[1:] == ['--check']:
        # Sizes and colour counts the program's resources are made for.
        limits = {'program-icon.png': (32, 32, 256), 'program-icon@2x.png': (64, 64, 256),
                  'glyph-about.png': (16, 16, 16), 'glyph-about@2x.png': (32, 32, 16),
                  'glyph-exit.png': (24, 22, 16), 'glyph-exit@2x.png': (48, 44, 16)}
        sys.exit(0 if check(files, limits) else 1)
    for name, data in files.items():
        (HERE / name).write_bytes(data)


if __name__ == '__main__':
    main()
