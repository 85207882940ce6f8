#!/usr/bin/python3
"""Draws the engine's small pixel face and writes it as assets/font/04B_03__.ttf.

Every printable ASCII character (32 to 126) is a bitmap designed below as data: capitals and digits
5 pixels tall, lower case with a 4-pixel x-height, 2-pixel descenders. Each bitmap is traced into
TrueType outlines (the union of its pixel squares, so touching pixels leave no seams) on a grid of
128 units per pixel, with an em of 1024 units = 8 pixels: at 8 px, or any multiple, every pixel
lands on whole screen pixels and the text stays crisp. Advance = glyph width + 1 pixel of spacing.

Needs python3-fontforge. Usage: gen_pixel_font.py [--out FILE]
"""

import argparse
import os

import fontforge

PIXEL = 128
EM = 8 * PIXEL
ASCENT = 6 * PIXEL    # 5 rows of capitals plus one row of air above
DESCENT = 2 * PIXEL   # two rows of descenders
BASELINE_ROW = 4      # rows count from 0 at the top of a capital; row 4 sits on the baseline
FAMILY = "Quarrow Pixel"
COPYRIGHT = "Copyright 2026 the Tessolin developers"
VERSION = "1.000"
# Fixed timestamps for the font's creation and modification dates, so regenerating gives the same bytes.
os.environ.setdefault("SOURCE_DATE_EPOCH", "1765670400")

# Each glyph: (top row, rows separated by "/"), "#" a pixel, "." empty. Rows of one glyph have equal
# length (the glyph's width). Row 0 is the top of a capital; x-height letters start at row 1; rows 5
# and 6 are below the baseline.
GLYPHS = {
    " ": (0, ".."),
    "!": (0, "#/#/#/./#"),
    '"': (0, "#.#/#.#"),
    "#": (0, ".#.#./#####/.#.#./#####/.#.#."),
    "$": (0, ".###/#.#./.##./.#.#/###."),
    "%": (0, "#.#/..#/.#./#../#.#"),
    "&": (0, ".#../#.#./.#../#.##/.##."),
    "'": (0, "#/#"),
    "(": (0, ".#/#./#./#./.#"),
    ")": (0, "#./.#/.#/.#/#."),
    "*": (1, "#.#/.#./#.#"),
    "+": (1, ".#./###/.#."),
    ",": (4, ".#/#."),
    "-": (2, "###"),
    ".": (4, "#"),
    "/": (0, "..#/..#/.#./#../#.."),
    "0": (0, ".#./#.#/#.#/#.#/.#."),
    "1": (0, ".#./##./.#./.#./###"),
    "2": (0, "##./..#/.#./#../###"),
    "3": (0, "##./..#/.#./..#/##."),
    "4": (0, "#.#/#.#/###/..#/..#"),
    "5": (0, "###/#../##./..#/##."),
    "6": (0, ".##/#../##./#.#/.#."),
    "7": (0, "###/..#/.#./.#./.#."),
    "8": (0, ".#./#.#/.#./#.#/.#."),
    "9": (0, ".#./#.#/.##/..#/##."),
    ":": (1, "#/./#"),
    ";": (1, ".#/../.#/#."),
    "<": (0, "..#/.#./#../.#./..#"),
    "=": (1, "###/.../###"),
    ">": (0, "#../.#./..#/.#./#.."),
    "?": (0, "##./..#/.#./.../.#."),
    "@": (0, ".##./#.##/#.##/#.../.##."),
    "A": (0, ".#./#.#/###/#.#/#.#"),
    "B": (0, "##./#.#/##./#.#/##."),
    "C": (0, ".##/#../#../#../.##"),
    "D": (0, "##./#.#/#.#/#.#/##."),
    "E": (0, "###/#../##./#../###"),
    "F": (0, "###/#../##./#../#.."),
    "G": (0, ".##/#../#.#/#.#/.##"),
    "H": (0, "#.#/#.#/###/#.#/#.#"),
    "I": (0, "###/.#./.#./.#./###"),
    "J": (0, "..#/..#/..#/#.#/.#."),
    "K": (0, "#.#/#.#/##./#.#/#.#"),
    "L": (0, "#../#../#../#../###"),
    "M": (0, "#...#/##.##/#.#.#/#...#/#...#"),
    "N": (0, "#..#/##.#/#.##/#..#/#..#"),
    "O": (0, ".##./#..#/#..#/#..#/.##."),
    "P": (0, "##./#.#/##./#../#.."),
    "Q": (0, ".##./#..#/#..#/#.#./.#.#"),
    "R": (0, "##./#.#/##./#.#/#.#"),
    "S": (0, ".##/#../.#./..#/##."),
    "T": (0, "###/.#./.#./.#./.#."),
    "U": (0, "#.#/#.#/#.#/#.#/.##"),
    "V": (0, "#.#/#.#/#.#/#.#/.#."),
    "W": (0, "#...#/#...#/#.#.#/##.##/#...#"),
    "X": (0, "#.#/#.#/.#./#.#/#.#"),
    "Y": (0, "#.#/#.#/.#./.#./.#."),
    "Z": (0, "###/..#/.#./#../###"),
    "[": (0, "##/#./#./#./##"),
    "\\": (0, "#../#../.#./..#/..#"),
    "]": (0, "##/.#/.#/.#/##"),
    "^": (0, ".#./#.#"),
    "_": (5, "###"),
    "`": (0, "#./.#"),
    "a": (1, ".##/#.#/#.#/.##"),
    "b": (0, "#../##./#.#/#.#/##."),
    "c": (1, ".##/#../#../.##"),
    "d": (0, "..#/.##/#.#/#.#/.##"),
    "e": (1, ".##/###/#../.##"),
    "f": (0, ".##/.#./###/.#./.#."),
    "g": (1, ".##/#.#/#.#/.##/..#/##."),
    "h": (0, "#../##./#.#/#.#/#.#"),
    "i": (0, "#/./#/#/#"),
    "j": (0, ".#/../.#/.#/.#/.#/#."),
    "k": (0, "#../#.#/##./#.#/#.#"),
    "l": (0, "#./#./#./#./.#"),
    "m": (1, "##.#./#.#.#/#.#.#/#.#.#"),
    "n": (1, "##./#.#/#.#/#.#"),
    "o": (1, ".#./#.#/#.#/.#."),
    "p": (1, "##./#.#/#.#/##./#../#.."),
    "q": (1, ".##/#.#/#.#/.##/..#/..#"),
    "r": (1, "#.#/##./#../#.."),
    "s": (1, ".##/##./..#/##."),
    "t": (0, ".#./###/.#./.#./..#"),
    "u": (1, "#.#/#.#/#.#/.##"),
    "v": (1, "#.#/#.#/#.#/.#."),
    "w": (1, "#...#/#.#.#/#.#.#/.#.#."),
    "x": (1, "#.#/.#./.#./#.#"),
    "y": (1, "#.#/#.#/#.#/.##/..#/##."),
    "z": (1, "###/.#./#../###"),
    "{": (0, ".##/.#./#../.#./.##"),
    "|": (0, "#/#/#/#/#"),
    "}": (0, "##./.#./..#/.#./##."),
    "~": (1, ".#.#/#.#."),
}
NOTDEF = (0, "###/#.#/#.#/#.#/###")


def parse(glyph):
    """(width, set of filled (column, row) pixels) of a glyph's data."""
    top, art = glyph
    rows = art.split("/")
    width = len(rows[0])
    if any(len(r) != width for r in rows):
        raise ValueError("ragged glyph rows: %r" % art)
    pixels = {(c, top + r) for r, line in enumerate(rows) for c, ch in enumerate(line) if ch == "#"}
    return width, pixels


def outline(pixels):
    """Closed contours, in pixel units with y up and the baseline at 0, of the union of the pixel
    squares. Outer contours run clockwise and holes counter-clockwise, as TrueType expects."""
    edges = set()
    for c, r in pixels:
        x, y = c, BASELINE_ROW - r  # bottom-left corner of the square
        square = [((x, y + 1), (x + 1, y + 1)), ((x + 1, y + 1), (x + 1, y)),
                  ((x + 1, y), (x, y)), ((x, y), (x, y + 1))]
        for a, b in square:
            if (b, a) in edges:
                edges.remove((b, a))  # shared with a neighbour: inside the shape
            else:
                edges.add((a, b))
    starts = {}
    for a, b in edges:
        starts.setdefault(a, []).append(b)
    contours = []
    while starts:
        first = min(starts)
        point, path, heading = first, [first], None
        while True:
            nexts = starts[point]
            if heading is None or len(nexts) == 1:
                target = nexts[0]
            else:
                # Where two pixels touch only at a corner, turn right (towards the filled side)
                # so each keeps its own contour and no contour crosses itself.
                def turn(b, p=point, h=heading):
                    d = (b[0] - p[0], b[1] - p[1])
                    return (0 if d == (h[1], -h[0]) else 1 if d == h else 2)
                target = min(nexts, key=turn)
            nexts.remove(target)
            if not nexts:
                del starts[point]
            heading = (target[0] - point[0], target[1] - point[1])
            point = target
            if point == first:
                break
            path.append(point)
        contours.append(simplify(path))
    return contours


def simplify(path):
    """Drops the points in the middle of straight runs."""
    out = []
    n = len(path)
    for i, p in enumerate(path):
        a, b = path[i - 1], path[(i + 1) % n]
        if (p[0] - a[0]) * (b[1] - p[1]) - (p[1] - a[1]) * (b[0] - p[0]) != 0:
            out.append(p)
    return out


def to_units(contours):
    """Contours in font units. Where pixels touch only at a corner, their contours would share a
    point, which some rasterisers and font checkers treat as a self-intersection; each contour's
    copy of such a point is pulled one unit (1/128 pixel) into its own pixel."""
    uses = {}
    for contour in contours:
        for p in contour:
            uses[p] = uses.get(p, 0) + 1
    out = []
    for contour in contours:
        n = len(contour)
        points = []
        for i, (x, y) in enumerate(contour):
            px, py = x * PIXEL, y * PIXEL
            if uses[(x, y)] > 1:
                a, b = contour[i - 1], contour[(i + 1) % n]
                h_in = (x - a[0], y - a[1])
                h_out = (b[0] - x, b[1] - y)
                px += (h_out[0] > 0) - (h_out[0] < 0) - (h_in[0] > 0) + (h_in[0] < 0)
                py += (h_out[1] > 0) - (h_out[1] < 0) - (h_in[1] > 0) + (h_in[1] < 0)
            points.append((px, py))
        out.append(points)
    return out


def draw(font, codepoint_or_name, glyph):
    width, pixels = parse(glyph)
    g = font.createChar(codepoint_or_name) if isinstance(codepoint_or_name, int) \
        else font.createChar(-1, codepoint_or_name)
    pen = g.glyphPen()
    for contour in to_units(outline(pixels)):
        pen.moveTo(contour[0])
        for point in contour[1:]:
            pen.lineTo(point)
        pen.closePath()
    pen = None
    g.width = (width + 1) * PIXEL
    return g


def build():
    missing = [chr(c) for c in range(32, 127) if chr(c) not in GLYPHS]
    if missing:
        raise SystemExit("gen_pixel_font.py: no glyph for %r" % "".join(missing))
    font = fontforge.font()
    font.encoding = "UnicodeBmp"
    font.is_quadratic = True
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    font.familyname = FAMILY
    font.fontname = "QuarrowPixel-Regular"
    font.fullname = FAMILY + " Regular"
    font.weight = "Regular"
    font.copyright = COPYRIGHT
    font.version = VERSION
    # Absolute vertical metrics (not offsets from the glyphs' bounds): a line is exactly 8 pixels.
    for attr, value in (("os2_winascent", ASCENT), ("os2_windescent", DESCENT),
                        ("os2_typoascent", ASCENT), ("os2_typodescent", -DESCENT),
                        ("hhea_ascent", ASCENT), ("hhea_descent", -DESCENT)):
        setattr(font, attr + "_add", False)
        setattr(font, attr, value)
    font.os2_typolinegap = 0
    font.hhea_linegap = 0
    font.os2_vendor = "TSLN"
    font.appendSFNTName("English (US)", "SubFamily", "Regular")
    font.appendSFNTName("English (US)", "UniqueID", "Quarrow Pixel Regular %s; Tessolin" % VERSION)
    font.appendSFNTName("English (US)", "License",
                        "This Font Software is licensed under the SIL Open Font License, Version 1.1.")
    draw(font, ".notdef", NOTDEF)
    for code in range(32, 127):
        draw(font, code, GLYPHS[chr(code)])
    # A no-break space that renders like the space.
    nbsp = draw(font, 0xA0, GLYPHS[" "])
    nbsp.width = font[32].width
    return font


def main(argv=None):
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "assets", "font", "04B_03__.ttf"))
    args = parser.parse_args(argv)
    font = build()
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    font.generate(args.out)
    font.close()
    print("wrote %s" % os.path.relpath(args.out))


if __name__ == "__main__":
    main()
