#!/usr/bin/env python3
"""Draws the built-in animations of the "more games" wall as frame strips.

Each promoted game gets <name>.png (its frames side by side, left to right) and <name>.json
(the frame size, the speed and the frame ranges of the "idle" and "action" animations), the
format the wall plays. Plain shapes only, drawn with anti-aliased distance fields; the standard
library is enough (zlib for the PNG).

    scripts/draw-promotion-art.py [output folder]   (default: data/crosspromotion/DefaultMoreGames)
"""

import json
import math
import os
import struct
import sys
import zlib

SIZE = 240          # the drawing's own square, in which the shapes are placed
SCALE = 1.25        # output pixels per drawing unit (frames of 300 x 300)
OUT = int(SIZE * SCALE)
IDLE_FRAMES = 4
ACTION_FRAMES = 8
FPS = 8


def hex_colour(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def lerp(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Canvas:
    def __init__(self):
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(OUT * OUT)]

    def shape(self, sdf, colour, box, alpha=1.0):
        """Paints `colour` (a colour or a function of (x, y)) where sdf(x, y) < 0, in `box`."""
        x0, y0, x1, y1 = (max(0, int(box[0] * SCALE) - 2), max(0, int(box[1] * SCALE) - 2),
                          min(OUT, int(box[2] * SCALE) + 3), min(OUT, int(box[3] * SCALE) + 3))
        for y in range(y0, y1):
            for x in range(x0, x1):
                cx, cy = (x + 0.5) / SCALE, (y + 0.5) / SCALE
                d = sdf(cx, cy) * SCALE
                cover = min(1.0, max(0.0, 0.5 - d)) * alpha
                if cover <= 0:
                    continue
                c = colour(cx, cy) if callable(colour) else colour
                p = self.px[y * OUT + x]
                out_a = cover + p[3] * (1 - cover)
                for i in range(3):
                    p[i] = (c[i] * cover + p[i] * p[3] * (1 - cover)) / out_a
                p[3] = out_a

    def rows(self):
        for y in range(OUT):
            row = bytearray()
            for x in range(OUT):
                p = self.px[y * OUT + x]
                row += bytes(int(round(min(1.0, max(0.0, v)) * 255)) for v in p)
            yield row


def circle(cx, cy, r):
    return (lambda x, y: math.hypot(x - cx, y - cy) - r), (cx - r, cy - r, cx + r, cy + r)


def ellipse(cx, cy, rx, ry):
    k = min(rx, ry)
    return (lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k,
            (cx - rx, cy - ry, cx + rx, cy + ry))


def rounded(cx, cy, w, h, r, angle=0.0):
    ca, sa = math.cos(-angle), math.sin(-angle)

    def sdf(x, y):
        dx, dy = x - cx, y - cy
        lx, ly = dx * ca - dy * sa, dx * sa + dy * ca
        qx, qy = abs(lx) - w / 2 + r, abs(ly) - h / 2 + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r

    reach = math.hypot(w, h) / 2 + 1
    return sdf, (cx - reach, cy - reach, cx + reach, cy + reach)


def tile(canvas, top, bottom):
    """The game's rounded icon face with a soft shadow."""
    sdf, box = rounded(SIZE / 2, SIZE / 2 + 6, 204, 204, 50)
    canvas.shape(sdf, (0, 0, 0), box, 0.22)
    sdf, box = rounded(SIZE / 2, SIZE / 2, 200, 200, 48)
    canvas.shape(sdf, lambda x, y: lerp(top, bottom, (y - 20) / 200), box)


WHITE = (1, 1, 1)
CREAM = hex_colour("#FFF4DC")
SUN = hex_colour("#FFC145")


def draw_nest(canvas, frame, action):
    tile(canvas, hex_colour("#FFA94D"), hex_colour("#EE6A2F"))
    # The nest: a wide bowl with two rims.
    sdf, box = ellipse(120, 160, 70, 30)
    canvas.shape(sdf, hex_colour("#8A4B2A"), box)
    sdf, box = ellipse(120, 150, 62, 14)
    canvas.shape(sdf, hex_colour("#B86B3C"), box)
    for i, x in enumerate((86, 120, 154)):
        if action:
            phase = (frame - i * 2) % ACTION_FRAMES
            lift = 22 * math.sin(math.pi * phase / 4) if phase < 4 else 0
        else:
            lift = 3 * math.sin(2 * math.pi * (frame + i) / IDLE_FRAMES)
        sdf, box = ellipse(x, 124 - lift, 19, 25)
        canvas.shape(sdf, CREAM, box)
        sdf, box = circle(x - 6, 114 - lift, 5)
        canvas.shape(sdf, WHITE, box, 0.8)
    sdf, box = ellipse(120, 168, 66, 16)
    canvas.shape(sdf, hex_colour("#8A4B2A"), box)


def draw_garden(canvas, frame, action):
    tile(canvas, hex_colour("#3FD68A"), hex_colour("#1C965A"))
    turn = (frame / ACTION_FRAMES) * (math.pi / 3) if action else 0.0
    grow = 1.0 + (0.08 * math.sin(2 * math.pi * frame / ACTION_FRAMES) if action else
                  0.03 * math.sin(2 * math.pi * frame / IDLE_FRAMES))
    sdf, box = rounded(120, 172, 10, 70, 5)
    canvas.shape(sdf, hex_colour("#146B40"), box)
    sdf, box = ellipse(140, 178, 20, 9)
    canvas.shape(sdf, hex_colour("#146B40"), box)
    for k in range(6):
        a = turn + k * math.pi / 3
        sdf, box = circle(120 + math.cos(a) * 34 * grow, 104 + math.sin(a) * 34 * grow, 24 * grow)
        canvas.shape(sdf, WHITE if k % 2 == 0 else hex_colour("#FFE3EE"), box)
    sdf, box = circle(120, 104, 22 * grow)
    canvas.shape(sdf, SUN, box)


def draw_tumble(canvas, frame, action):
    tile(canvas, hex_colour("#6E7CFF"), hex_colour("#404CD6"))
    faces = [hex_colour("#FFC145"), hex_colour("#2EC478"), hex_colour("#FF5C62"), WHITE]
    spots = [(88, 88), (152, 88), (88, 152), (152, 152)]
    for i, (x, y) in enumerate(spots):
        if action:
            step = (frame + i * 2) % ACTION_FRAMES
            angle = (math.pi / 2) * min(1.0, step / 3)
            hop = 10 * math.sin(math.pi * min(1.0, step / 3))
        else:
            angle, hop = 0.0, 2 * math.sin(2 * math.pi * (frame + i) / IDLE_FRAMES)
        sdf, box = rounded(x, y - hop, 54, 54, 14, angle)
        canvas.shape(sdf, faces[i], box)


def draw_dotdash(canvas, frame, action):
    tile(canvas, hex_colour("#FF7A7F"), hex_colour("#CC3C48"))
    sdf, box = rounded(120, 150, 150, 22, 11)
    canvas.shape(sdf, WHITE, box, 0.35)
    for i in range(3):
        if action:
            x = 62 + ((frame * 18 + i * 58) % 174)
        else:
            x = 62 + i * 58
        bounce = 4 * math.sin(2 * math.pi * (frame + i) / (ACTION_FRAMES if action else IDLE_FRAMES))
        sdf, box = circle(x, 100 - bounce, 17)
        canvas.shape(sdf, WHITE, box)
    sdf, box = rounded(120, 150, 60 + (24 if action and frame % 2 else 0), 22, 11)
    canvas.shape(sdf, SUN, box)


def draw_maker(canvas, frame, action):
    tile(canvas, hex_colour("#5C6CFF"), hex_colour("#2A2470"))
    sdf, box = rounded(120, 84, 120, 30, 15)
    canvas.shape(sdf, WHITE, box)
    sdf, box = rounded(120, 134, 30, 104, 15)
    canvas.shape(sdf, WHITE, box)
    count = ACTION_FRAMES if action else IDLE_FRAMES
    a = 2 * math.pi * frame / count
    radius = 70 if action else 8
    sdf, box = circle(120 + math.cos(a) * radius, 120 + math.sin(a) * radius * 0.6, 13)
    canvas.shape(sdf, SUN, box)


GAMES = {
    "nest": draw_nest,
    "garden": draw_garden,
    "tumble": draw_tumble,
    "dotdash": draw_dotdash,
    "maker": draw_maker,
}


def write_png(path, width, height, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "data", "crosspromotion", "DefaultMoreGames")
    os.makedirs(folder, exist_ok=True)
    for name, draw in GAMES.items():
        frames = []
        for i in range(IDLE_FRAMES):
            canvas = Canvas()
            draw(canvas, i, False)
            frames.append(list(canvas.rows()))
        for i in range(ACTION_FRAMES):
            canvas = Canvas()
            draw(canvas, i, True)
            frames.append(list(canvas.rows()))
        strip = [b"".join(f[y] for f in frames) for y in range(OUT)]
        write_png(os.path.join(folder, name + ".png"), OUT * len(frames), OUT, strip)
        meta = {
            "frameWidth": OUT,
            "frameHeight": OUT,
            "fps": FPS,
            "animations": {
                "idle": {"from": 0, "count": IDLE_FRAMES},
                "action": {"from": IDLE_FRAMES, "count": ACTION_FRAMES},
            },
        }
        with open(os.path.join(folder, name + ".json"), "w") as out:
            json.dump(meta, out, indent=2)
            out.write("\n")


if __name__ == "__main__":
    main()
