#!/usr/bin/env python3
"""Draws the program's pictures into this folder: the logo kelvaro.gif, the lamp pictures
MilOn.png and MilOff.png, the utilities window's UtilDefault.png, the driver's area with the
places of the diagnostic connector, Connector.png, and the program's icon for the desktop at the
sizes of the icon theme, icons/kelvaro-<size>.png.

Python 3 standard library only. Shapes are signed distance functions, so every edge is
anti-aliased from one sample per pixel; the GIF gets a median-cut palette and its own LZW
encoder. Run it again after changing a drawing; the output is the same on every machine.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# ---- Shapes: signed distance (negative inside) and a bounding box ----------------------------

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
    ex, ey = px - (ax + t * dx), py - (ay + t * dy)
    return math.sqrt(ex * ex + ey * ey)


class Polygon:
    def __init__(self, pts):
        self.pts = pts
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.box = (min(xs), min(ys), max(xs), max(ys))

    def sd(self, x, y):
        pts = self.pts
        d = 1e9
        inside = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            d = min(d, seg_dist(x, y, xi, yi, xj, yj))
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return -d if inside else d


class Strokes:
    """Polylines drawn with round ends and joints, radius r."""

    def __init__(self, lines, r):
        self.segs = [(a[0], a[1], b[0], b[1]) for line in lines for a, b in zip(line, line[1:])]
        self.r = r
        xs = [v for s in self.segs for v in (s[0], s[2])]
        ys = [v for s in self.segs for v in (s[1], s[3])]
        self.box = (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r)

    def sd(self, x, y):
        return min(seg_dist(x, y, *s) for s in self.segs) - self.r


class Circle:
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r
        self.box = (cx - r, cy - r, cx + r, cy + r)

    def sd(self, x, y):
        return math.hypot(x - self.cx, y - self.cy) - self.r


class RoundRect:
    def __init__(self, x0, y0, x1, y1, radius):
        self.c = ((x0 + x1) / 2, (y0 + y1) / 2)
        self.h = ((x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius)
        self.radius = radius
        self.box = (x0, y0, x1, y1)

    def sd(self, x, y):
        qx = abs(x - self.c[0]) - self.h[0]
        qy = abs(y - self.c[1]) - self.h[1]
        outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return outside + min(max(qx, qy), 0.0) - self.radius


class Union:
    def __init__(self, *shapes):
        self.shapes = shapes
        self.box = (min(s.box[0] for s in shapes), min(s.box[1] for s in shapes),
                    max(s.box[2] for s in shapes), max(s.box[3] for s in shapes))

    def sd(self, x, y):
        return min(s.sd(x, y) for s in self.shapes)


class Grown:
    """The shape made larger by d (smaller for a negative d)."""

    def __init__(self, shape, d):
        self.shape, self.d = shape, d
        b = shape.box
        self.box = (b[0] - d, b[1] - d, b[2] + d, b[3] + d)

    def sd(self, x, y):
        return self.shape.sd(x, y) - self.d


class Scaled:
    """The shape made k times larger about the point (cx, cy), then moved there to (x0, y0)."""

    def __init__(self, shape, k, cx=0.0, cy=0.0, x0=0.0, y0=0.0):
        self.shape, self.k, self.c, self.o = shape, k, (cx, cy), (x0, y0)
        b = shape.box
        self.box = (x0 + (b[0] - cx) * k, y0 + (b[1] - cy) * k, x0 + (b[2] - cx) * k, y0 + (b[3] - cy) * k)

    def sd(self, x, y):
        return self.shape.sd(self.c[0] + (x - self.o[0]) / self.k, self.c[1] + (y - self.o[1]) / self.k) * self.k


class Sheared:
    """The shape slanted to the right by k per unit of height above y0."""

    def __init__(self, shape, k, y0):
        self.shape, self.k, self.y0 = shape, k, y0
        b = shape.box
        dx = [k * (y0 - b[1]), k * (y0 - b[3])]
        self.box = (b[0] + min(dx), b[1], b[2] + max(dx), b[3])

    def sd(self, x, y):
        return self.shape.sd(x - self.k * (self.y0 - y), y)


# ---- Canvas -----------------------------------------------------------------------------------

def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def vertical(top, bottom, y0, y1):
    return lambda x, y: mix(top, bottom, max(0.0, min(1.0, (y - y0) / (y1 - y0))))


def radial(inner, outer, cx, cy, r):
    return lambda x, y: mix(inner, outer, max(0.0, min(1.0, math.hypot(x - cx, y - cy) / r)))


class Canvas:
    def __init__(self, w, h, rgba=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[tuple(float(v) for v in rgba) for _ in range(w)] for _ in range(h)]

    def fill(self, shape, paint, soft=1.0, alpha=1.0):
        """Paints shape over the picture; soft widens the edge (a blurred look for shadows)."""
        if not callable(paint):
            colour = paint
            paint = lambda x, y: colour
        x0, y0, x1, y1 = shape.box
        pad = soft + 1
        for j in range(max(0, int(y0 - pad)), min(self.h, int(y1 + pad) + 1)):
            row = self.px[j]
            for i in range(max(0, int(x0 - pad)), min(self.w, int(x1 + pad) + 1)):
                x, y = i + 0.5, j + 0.5
                cover = max(0.0, min(1.0, 0.5 - shape.sd(x, y) / soft))
                if cover <= 0:
                    continue
                c = paint(x, y)
                a = (c[3] / 255.0 if len(c) > 3 else 1.0) * cover * alpha
                r, g, b, da = row[i]
                da /= 255.0
                out_a = a + da * (1 - a)
                if out_a <= 0:
                    continue
                row[i] = tuple((c[k] * a + (r, g, b)[k] * da * (1 - a)) / out_a for k in range(3)) + (out_a * 255,)

    def rgba_rows(self):
        return [bytes(max(0, min(255, int(round(v)))) for p in row for v in p) for row in self.px]


# ---- Writers ----------------------------------------------------------------------------------

def write_png(path, canvas):
    raw = b''.join(b'\x00' + row for row in canvas.rgba_rows())

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(raw, 9)))
        f.write(chunk(b'IEND', b''))


def median_cut(colours, count):
    boxes = [sorted(colours)]
    while len(boxes) < count:
        best, best_range, best_channel = None, 0, 0
        for n, box in enumerate(boxes):
            if len(box) < 2:
                continue
            for ch in range(3):
                rng = max(c[ch] for c in box) - min(c[ch] for c in box)
                if rng > best_range:
                    best, best_range, best_channel = n, rng, ch
        if best is None:
            break
        box = sorted(boxes.pop(best), key=lambda c: c[best_channel])
        half = len(box) // 2
        boxes += [box[:half], box[half:]]
    return [tuple(sum(c[ch] for c in box) // len(box) for ch in range(3)) for box in boxes]


def lzw(indices, min_size=8):
    clear, end = 1 << min_size, (1 << min_size) + 1
    out = bytearray()
    acc = nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    size, nxt = min_size + 1, end + 1
    emit(clear, size)
    current = ()
    for k in indices:
        candidate = current + (k,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], size)
        if nxt < 4096:
            table[candidate] = nxt
            if nxt == (1 << size) and size < 12:
                size += 1
            nxt += 1
        else:
            emit(clear, size)
            table = {(i,): i for i in range(clear)}
            size, nxt = min_size + 1, end + 1
        current = (k,)
    emit(table[current], size)
    emit(end, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, canvas):
    pixels = [tuple(max(0, min(255, int(round(v)))) for v in p[:3]) for row in canvas.px for p in row]
    palette = median_cut(list(set(pixels)), 256)
    palette += [(0, 0, 0)] * (256 - len(palette))
    nearest = {}
    for c in set(pixels):
        nearest[c] = min(range(256), key=lambda n: sum((c[k] - palette[n][k]) ** 2 for k in range(3)))
    data = lzw([nearest[c] for c in pixels])
    with open(path, 'wb') as f:
        f.write(b'GIF89a' + struct.pack('<HHBBB', canvas.w, canvas.h, 0xF7, 0, 0))
        f.write(b''.join(bytes(c) for c in palette))
        f.write(b',' + struct.pack('<HHHHB', 0, 0, canvas.w, canvas.h, 0))
        f.write(b'\x08')
        for i in range(0, len(data), 255):
            block = data[i:i + 255]
            f.write(bytes([len(block)]) + block)
        f.write(b'\x00;')


# ---- Pictures ---------------------------------------------------------------------------------

def glyphs():
    """The letters of the logo as polylines in a box of height 1 (y down), with their widths."""
    arc = lambda cx, cy, rx, ry, a0, a1, n: [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * t / n)),
                                              cy - ry * math.sin(math.radians(a0 + (a1 - a0) * t / n)))
                                             for t in range(n + 1)]
    return {
        'K': ([[(0, 0), (0, 1)], [(0.62, 0), (0.06, 0.56)], [(0.24, 0.4), (0.64, 1)]], 0.64),
        'E': ([[(0.56, 0), (0, 0), (0, 1), (0.56, 1)], [(0, 0.5), (0.44, 0.5)]], 0.56),
        'L': ([[(0, 0), (0, 1), (0.52, 1)]], 0.52),
        'V': ([[(0, 0), (0.36, 1), (0.72, 0)]], 0.72),
        'A': ([[(0, 1), (0.36, 0), (0.72, 1)], [(0.15, 0.64), (0.57, 0.64)]], 0.72),
        'R': ([[(0, 1), (0, 0), (0.34, 0)] + arc(0.34, 0.25, 0.25, 0.25, 90, -90, 16) + [(0, 0.5)],
               [(0.3, 0.5), (0.62, 1)]], 0.62),
        'O': ([arc(0.4, 0.5, 0.4, 0.5, 0, 360, 48)], 0.8),
    }


def logo():
    w, h = 240, 60
    c = Canvas(w, h, (255, 255, 255, 255))
    c.fill(RoundRect(0, 0, w, h, 0), vertical((16, 42, 84), (34, 92, 160), 0, h))
    c.fill(RoundRect(2, 2, w - 2, h / 2, 7), (255, 255, 255, 28))   # glass shine on the upper half
    # amber sweep under the word
    sweep = [(14 + t * 2.1, 49 - 5 * math.sin(math.pi * t / 100)) for t in range(101)]
    c.fill(Strokes([sweep], 1.6), (255, 176, 32))

    size, top, stroke, gap = 30, 12, 3.1, 0.23
    letters = glyphs()
    kerning = {'L': -0.14}   # the open top right of L leaves a hole before V
    total = sum(letters[ch][1] + kerning.get(ch, 0) for ch in 'KELVARO') + gap * 6
    x = (w - total * size) / 2 - 3
    lines = []
    for ch in 'KELVARO':
        polylines, width = letters[ch]
        lines += [[(x + px * size, top + py * size) for px, py in line] for line in polylines]
        x += (width + gap + kerning.get(ch, 0)) * size
    word = Sheared(Strokes(lines, stroke), 0.18, top + size)
    shadow = Sheared(Strokes([[(px + 1.8, py + 2.2) for px, py in line] for line in lines], stroke), 0.18, top + size)
    c.fill(shadow, (4, 14, 32), soft=2.5, alpha=0.7)
    c.fill(word, vertical((255, 255, 255), (196, 210, 228), top, top + size))
    write_gif(os.path.join(HERE, 'kelvaro.gif'), c)


def engine():
    """The engine symbol of the malfunction lamp in a 32 x 32 box."""
    return Union(
        RoundRect(8, 11, 24, 24, 1.2),                                   # block
        RoundRect(10, 8, 21, 12, 1),                                     # valve cover
        RoundRect(13.5, 5, 16.5, 9, 0.5),                                # filler neck
        RoundRect(10.5, 3.5, 19.5, 6, 1),                                # filler cap
        RoundRect(4.5, 14, 9, 21, 0.8),                                  # front cover
        RoundRect(2, 12, 5, 23, 1),                                      # belt pulley
        Polygon([(23.5, 14), (26.5, 14), (30, 10.5), (30, 25.5), (26.5, 22), (23.5, 22)]),  # intake
        Polygon([(10, 23.5), (22, 23.5), (20, 27.5), (12, 27.5)]),       # oil pan
    )


def lamp(path, fill_top, fill_bottom, outline, glow):
    c = Canvas(32, 32)
    shape = engine()
    if glow:
        c.fill(Circle(16, 16, 16), radial((255, 200, 60, 255), (255, 150, 0, 0), 16, 16, 17))
    c.fill(Grown(shape, 1.0), outline)
    c.fill(shape, vertical(fill_top, fill_bottom, 3, 28))
    write_png(path, c)


def car():
    w, h = 200, 150
    c = Canvas(w, h, (255, 255, 255, 255))
    c.fill(RoundRect(0, 0, w, 112, 0), vertical((120, 170, 225), (225, 238, 250), 0, 112))
    c.fill(RoundRect(0, 108, w, h, 0), vertical((110, 112, 118), (70, 72, 78), 108, h))
    for x in range(8, w, 40):                                             # lane marks
        c.fill(RoundRect(x, 130, x + 22, 133, 1), (235, 235, 225))
    c.fill(RoundRect(22, 108, 182, 114, 3), (30, 30, 36, 120), soft=3)    # shadow under the car

    body = Union(
        RoundRect(18, 72, 184, 104, 10),
        Polygon([(52, 74), (72, 48), (82, 44), (128, 44), (140, 48), (162, 74)]),
    )
    c.fill(Grown(body, 1.2), (60, 14, 14))
    c.fill(body, vertical((236, 64, 52), (150, 20, 20), 44, 104))
    c.fill(RoundRect(20, 74, 182, 80, 3), (255, 255, 255, 40))            # shine along the side
    c.fill(Polygon([(60, 73), (76, 51), (102, 49), (102, 73)]), vertical((200, 226, 246), (120, 160, 200), 49, 73))
    c.fill(Polygon([(108, 73), (108, 49), (128, 49), (138, 52), (154, 73)]), vertical((200, 226, 246), (120, 160, 200), 49, 73))
    c.fill(RoundRect(103, 48, 107, 74, 1), (150, 20, 20))                 # door pillar
    c.fill(RoundRect(104, 84, 114, 87, 1.5), (90, 20, 20))                # door handle
    c.fill(RoundRect(176, 80, 185, 87, 2), (255, 226, 150))               # head lamp
    c.fill(RoundRect(17, 80, 23, 87, 2), (200, 40, 30))                   # tail lamp
    for cx in (54, 148):
        c.fill(Circle(cx, 102, 17), (28, 28, 32))
        c.fill(Circle(cx, 102, 9.5), radial((235, 238, 242), (140, 145, 152), cx - 2, 100, 10))
        c.fill(Circle(cx, 102, 3), (90, 94, 100))
    write_png(os.path.join(HERE, 'UtilDefault.png'), c)


def driver_area():
    """A left-hand-drive car's driver area, 341 x 226: windscreen, dashboard with the instrument
    cluster, steering wheel, knee panel, pedals and centre console. The vehicle information window
    puts its eight numbered markers on it: under the dashboard left of, at and right of the
    steering column, at both ends of the dashboard top, on both sides of the console and low on
    the console."""
    w, h = 341, 226
    c = Canvas(w, h, (40, 42, 46, 255))
    c.fill(RoundRect(0, 0, w, 40, 0), vertical((150, 190, 230), (215, 230, 245), 0, 40))        # windscreen
    dash = Polygon([(0, 28), (120, 20), (341, 26), (341, 108), (0, 104)])
    c.fill(dash, vertical((92, 94, 100), (58, 60, 66), 20, 108))                                # dashboard
    c.fill(RoundRect(108, 36, 182, 74, 16), (22, 22, 26))                                       # cluster hood
    for cx in (130, 160):                                                                       # dials
        c.fill(Circle(cx, 56, 13), (235, 235, 238))
        c.fill(Circle(cx, 56, 11), (18, 18, 22))
        c.fill(Strokes([[(cx, 56), (cx - 7, 50)]], 1.0), (240, 90, 40))
    c.fill(RoundRect(0, 104, 222, 152, 4), vertical((70, 72, 78), (50, 52, 58), 104, 152))     # knee panel
    c.fill(RoundRect(135, 74, 155, 118, 5), (30, 30, 34))                                       # steering column
    rim = [(145 + 39 * math.cos(a * math.pi / 32), 70 + 39 * math.sin(a * math.pi / 32)) for a in range(65)]
    c.fill(Strokes([rim], 3.5), (25, 25, 28))                                                  # steering wheel
    c.fill(Strokes([[(108, 74), (182, 74)], [(145, 78), (145, 106)]], 4.0), (25, 25, 28))      # spokes
    c.fill(RoundRect(131, 62, 159, 86, 8), (35, 35, 40))                                        # hub
    c.fill(Circle(145, 74, 4), (170, 170, 176))
    for x, y in ((118, 180), (150, 176), (182, 180)):                                          # pedals
        c.fill(Strokes([[(x, 152), (x, y)]], 2.0), (20, 20, 22))
        c.fill(RoundRect(x - 11, y, x + 11, y + 22, 3), (110, 112, 118))
    c.fill(RoundRect(222, 52, 326, 226, 6), vertical((80, 82, 88), (44, 46, 52), 52, 226))     # console
    c.fill(RoundRect(236, 60, 312, 92, 3), (20, 22, 26))                                        # radio
    c.fill(RoundRect(242, 66, 306, 76, 2), (60, 140, 180))
    for x in (190, 322):                                                                        # vents
        c.fill(RoundRect(x - 14, 36, x + 14, 50, 3), (30, 30, 34))
    c.fill(RoundRect(250, 150, 298, 176, 6), (30, 30, 34))                                      # gear gate
    c.fill(Strokes([[(274, 163), (274, 138)]], 2.5), (20, 20, 22))                             # gear lever
    c.fill(Circle(274, 134, 8), (25, 25, 28))
    write_png(os.path.join(HERE, 'Connector.png'), c)


ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def icon(size):
    """The lit engine lamp on a tile in the logo's blue, drawn on a 32-unit grid at every size, so
    that the small icons are drawn for their pixels, not shrunk."""
    k = size / 32
    c = Canvas(size, size)
    tile = Scaled(RoundRect(1, 1, 31, 31, 6), k)
    c.fill(tile, vertical((40, 104, 176), (14, 36, 74), 0, size))
    c.fill(Scaled(RoundRect(2, 2, 30, 15, 5), k), (255, 255, 255, 30))   # glass shine on the upper half
    lamp = Scaled(engine(), 0.78 * k, 16, 15.5, size / 2, size / 2)
    c.fill(Grown(lamp, 0.9 * k), (88, 40, 0))
    c.fill(lamp, vertical((255, 222, 80), (240, 140, 0), 4 * k, 28 * k))
    os.makedirs(os.path.join(HERE, 'icons'), exist_ok=True)
    write_png(os.path.join(HERE, 'icons', 'kelvaro-%d.png' % size), c)


if __name__ == '__main__':
    logo()
    lamp(os.path.join(HERE, 'MilOn.png'), (255, 214, 64), (240, 140, 0), (120, 60, 0), glow=True)
    lamp(os.path.join(HERE, 'MilOff.png'), (168, 168, 168), (118, 118, 118), (70, 70, 70), glow=False)
    car()
    driver_area()
    for size in ICON_SIZES:
        icon(size)
