"""The three tutorial pages, in two layers that the game tints separately: tutorial_strip_0 (numberColor:
board dots, unmatched pieces) and tutorial_strip_1 (highlightColor: matched pieces and digits, arrows,
the tap mark, sparkles). The digits are cut out of the plates so the background shows through them,
as the game's numbers do. tutorial_strip is the older single-layer copy (both layers in one).

Pages (the game writes the captions below them):
  0  consecutive numbers side by side light up;
  1  a piece with both numbers matched, and a tap on it;
  2  a block of matched pieces clearing together.
"""

import math

import cairo

from common import WHITE, circle, grey, rounded_rect, text_path, write_sheet
from gen_pieces import star

FRAME = (1132, 940)
C = 170                                  # a cell on the pages
COLS, ROWS = 6, 4
ORIGIN = ((FRAME[0] - COLS * C) / 2, (FRAME[1] - ROWS * C) / 2 + 20)
K = C / 180.0
MARGIN, RADIUS, LIP, SHADOW = 7 * K, 42 * K, 14 * K, 18 * K
DIGIT = 0.92 * C

# (column, row, vertical, (first, second), matched cells) per page.
PAGES = (
    [(1, 1, True, (2, 5), {0}), (2, 1, False, (3, 7), {0})],
    [(0, 1, False, (1, 3), {1}), (2, 1, True, (4, 7), {0, 1}), (3, 2, False, (8, 2), {0})],
    [(1, 1, True, (4, 6), {0, 1}), (2, 1, False, (5, 8), {0, 1}), (4, 1, True, (9, 2), {0, 1}),
     (2, 2, False, (7, 3), {0, 1})],
)


# Cells left without a board dot, where the arrow, the tap mark or the burst goes.
NO_DOTS = ({(1, 0), (2, 0)}, {(3, 1)}, {(c, r) for c in range(COLS) for r in range(ROWS)})


def cell_xy(col, row):
    return ORIGIN[0] + col * C, ORIGIN[1] + row * C


def piece_box(col, row, vertical):
    x, y = cell_xy(col, row)
    w, h = (C, 2 * C) if vertical else (2 * C, C)
    return x + MARGIN, y + MARGIN, w - 2 * MARGIN, h - 2 * MARGIN


def cells_of(col, row, vertical):
    return [(col, row), (col, row + 1) if vertical else (col + 1, row)]


def digit_centre(col, row):
    x, y = cell_xy(col, row)
    return x + C / 2, y + C / 2 - LIP / 2


def draw_plate(ctx, col, row, vertical, digits):
    """A piece plate with its own shadow and lip, the digits cut out."""
    x, y, w, h = piece_box(col, row, vertical)
    grey(ctx, 0.62)
    rounded_rect(ctx, x, y + SHADOW, w, h, RADIUS)
    ctx.fill()
    grey(ctx, 0.80)
    rounded_rect(ctx, x, y, w, h, RADIUS)
    ctx.fill()
    grey(ctx, WHITE)
    rounded_rect(ctx, x, y, w, h - LIP, RADIUS)
    ctx.fill()
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    for (cc, rr), d in zip(cells_of(col, row, vertical), digits):
        text_path(ctx, str(d), *digit_centre(cc, rr), DIGIT)
    ctx.fill()
    ctx.restore()


def clear_disc(ctx, cx, cy, r):
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    circle(ctx, cx, cy, r)
    ctx.fill()
    ctx.restore()


def tap_mark(ctx, cx, cy, layer):
    """A fingertip dot with two ripples, with a clear gap so it reads over a plate of either layer."""
    clear_disc(ctx, cx, cy, 44)
    if layer == 1:
        grey(ctx, WHITE)
        circle(ctx, cx, cy, 30)
        ctx.fill()
        ctx.set_line_width(14)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        for r in (62, 96):
            ctx.new_sub_path()
            ctx.arc(cx, cy, r, math.radians(-55), math.radians(55))
            ctx.stroke()


def arrow_between(ctx, a, b):
    """A curved arrow above two cell centres, from a to b."""
    (ax, ay), (bx, by) = a, b
    top = min(ay, by) - C * 1.05
    start, end = ay - C * 0.58, by - C * 0.58
    ctx.set_line_width(16)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.move_to(ax, start)
    ctx.curve_to(ax, top, bx, top, bx, end)
    ctx.stroke()
    ctx.move_to(bx - 26, end - 28)
    ctx.line_to(bx, end)
    ctx.line_to(bx + 26, end - 28)
    ctx.stroke()


def draw_page(ctx, page, layer):
    pieces = PAGES[page]
    taken = {cell for p in pieces for cell in cells_of(p[0], p[1], p[2])}
    if layer == 0:
        grey(ctx, 0.62)
        for col in range(COLS):
            for row in range(ROWS):
                if (col, row) not in taken and (col, row) not in NO_DOTS[page]:
                    circle(ctx, *[v + C / 2 for v in cell_xy(col, row)], 15)
        ctx.fill()
    for col, row, vertical, digits, matched in pieces:
        whole = matched == {0, 1}
        if whole == (layer == 1):
            draw_plate(ctx, col, row, vertical, digits)
        elif layer == 1:
            grey(ctx, WHITE)
            for i, ((cc, rr), d) in enumerate(zip(cells_of(col, row, vertical), digits)):
                if i in matched:
                    text_path(ctx, str(d), *digit_centre(cc, rr), DIGIT)
            ctx.fill()
    if page == 0 and layer == 1:
        grey(ctx, WHITE)
        arrow_between(ctx, digit_centre(1, 1), digit_centre(2, 1))
    if page == 1:
        x, y = cell_xy(3, 1)
        tap_mark(ctx, x + 8, y + C * 0.5, layer)
    if page == 2:
        grey(ctx, WHITE)
        x0, y0 = cell_xy(1, 1)
        x1, y1 = cell_xy(5, 3)
        stars = ((x0 - 50, y0 - 50, 54), (x1 + 50, y0 - 45, 44), (x0 + 340, y0 - 110, 32),
                 (x1 + 45, y1 + 60, 50), (x0 - 45, y1 + 65, 40), (x1 - 330, y1 + 120, 30))
        for i, (sx, sy, r) in enumerate(stars):
            if i % 2 == layer:
                star(ctx, sx, sy, r, r * 0.28)
        ctx.fill()
        if layer == 1:
            ctx.set_line_width(14)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            # Short rays standing out from the block's sides and corners.
            gap, length = 40, 46
            rays = []
            for fx in (0.3, 0.7):
                x = x0 + fx * (x1 - x0)
                rays += [(x, y0 - gap, 0, -1), (x, y1 + gap + SHADOW, 0, 1)]
            ym = (y0 + y1) / 2
            rays += [(x0 - gap, ym, -1, 0), (x1 + gap, ym, 1, 0)]
            for x, y, dx, dy in rays:
                ctx.move_to(x, y)
                ctx.line_to(x + dx * length, y + dy * length)
            ctx.stroke()


def draw_both(ctx, page):
    draw_page(ctx, page, 0)
    draw_page(ctx, page, 1)


def main():
    layouts = {"1": (566, 470, 1), "1.17": (664, 551, 1), "2": (1132, 940, 1)}
    write_sheet("tutorial_strip_0.png", lambda ctx, i: draw_page(ctx, i, 0), 3, layouts)
    write_sheet("tutorial_strip_1.png", lambda ctx, i: draw_page(ctx, i, 1), 3, layouts)
    legacy = {"1": layouts["1"], "1.17": layouts["1.17"]}
    write_sheet("tutorial_strip.png", draw_both, 3, legacy, frame_design=FRAME)


if __name__ == "__main__":
    main()
