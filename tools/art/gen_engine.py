"""The engine's own images: the debug console's 20×20 icons and its logo, the preloader picture and the
glyph sheet of the pixel face. None of these is tinted, so they carry their own colours.

console_output.png is written as an 8-bit palette PNG (the others RGBA) so that the decoder's palette
path is exercised by a real asset.
"""

import math
import os

import cairo
import numpy as np

from common import (ASSETS, circle, clear_frame_borders, encode_palette_png, new_surface, rounded_rect,
                    save_rgba, text_path, to_rgba)
from pixel_glyphs import glyphs

ICON = 20
INK = (0.96, 0.96, 0.94)
TEAL, TEAL_DARK, SUN = (0.17, 0.55, 0.54), (0.12, 0.42, 0.42), (1.0, 0.80, 0.36)


def debug_path(name):
    return os.path.join(ASSETS, "graphics", "debug", name)


def icon(draw):
    """Renders a 20×20 icon: the shape in light ink over a soft dark drop shadow, so it reads on the
    console's dark panel and on a light game screen alike."""
    surface, ctx = new_surface(ICON, ICON)
    ctx.push_group()
    draw(ctx)
    shape = ctx.pop_group()
    ctx.save()
    ctx.translate(0.8, 0.8)
    ctx.set_source_rgba(0, 0, 0, 0.55)
    ctx.mask(shape)
    ctx.restore()
    ctx.set_source_rgb(*INK)
    ctx.mask(shape)
    rgba = to_rgba(surface)
    return clear_frame_borders(rgba, ICON, ICON)


def fill_white(ctx):
    ctx.set_source_rgb(1, 1, 1)


def bug(ctx):
    fill_white(ctx)
    ctx.save()
    ctx.translate(10, 11.5)
    ctx.scale(1.0, 1.3)
    circle(ctx, 0, 0, 4.2)
    ctx.restore()
    ctx.fill()
    circle(ctx, 10, 5.2, 2.4)
    ctx.fill()
    ctx.set_line_width(1.4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for y, dy in ((8.5, -1.5), (11.5, 0), (14.5, 1.5)):
        ctx.move_to(6, y)
        ctx.line_to(3, y + dy)
        ctx.move_to(14, y)
        ctx.line_to(17, y + dy)
    ctx.move_to(9, 3.5)
    ctx.line_to(7.5, 1.8)
    ctx.move_to(11, 3.5)
    ctx.line_to(12.5, 1.8)
    ctx.stroke()


def eye_outline(ctx):
    ctx.move_to(2, 10)
    ctx.curve_to(6, 4, 14, 4, 18, 10)
    ctx.curve_to(14, 16, 6, 16, 2, 10)
    ctx.close_path()


def visible(ctx):
    fill_white(ctx)
    ctx.set_line_width(2)
    eye_outline(ctx)
    ctx.stroke()
    circle(ctx, 10, 10, 2.8)
    ctx.fill()


def hidden(ctx):
    fill_white(ctx)
    ctx.set_line_width(2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(2.5, 8)
    ctx.curve_to(6, 13, 14, 13, 17.5, 8)
    ctx.stroke()
    for x0, x1 in ((6, 4.8), (10, 10), (14, 15.2)):
        ctx.move_to(x0, 11.8)
        ctx.line_to(x1, 14.8)
    ctx.stroke()


def pause(ctx):
    fill_white(ctx)
    rounded_rect(ctx, 5, 4, 3.6, 12, 1)
    rounded_rect(ctx, 11.4, 4, 3.6, 12, 1)
    ctx.fill()


def pointing_right(ctx, left, tip):
    """The triangle of the play and step icons: its upright side at x = left, its point at x = tip."""
    ctx.move_to(left, 4)
    ctx.line_to(tip, 10)
    ctx.line_to(left, 16)
    ctx.close_path()


def play(ctx):
    fill_white(ctx)
    pointing_right(ctx, 6, 15.5)
    ctx.fill()


def step(ctx):
    fill_white(ctx)
    pointing_right(ctx, 4, 12.5)
    ctx.fill()
    rounded_rect(ctx, 13, 4, 3, 12, 0.8)
    ctx.fill()


def output_icon():
    """Text lines on whole pixels, as an indexed image: transparent, shadow and ink."""
    index = np.zeros((ICON, ICON), dtype=np.uint8)
    for y, (x0, x1) in zip((4, 8, 12, 16), ((3, 16), (3, 13), (3, 15), (3, 10))):
        index[y + 1:y + 3, x0 + 1:x1 + 1] = np.where(index[y + 1:y + 3, x0 + 1:x1 + 1] == 0, 1, 2)
        index[y:y + 2, x0:x1] = 2
    palette = [(0, 0, 0, 0), (0, 0, 0, 140), (245, 245, 240, 255)]
    return encode_palette_png(index, palette)


def draw_logo(ctx, size):
    """The engine's mark: a round-cornered teal tile with a ring whose tail is an arrow (a 'Q' that
    flies), with a warm arrowhead."""
    s = size / 256.0
    ctx.save()
    ctx.scale(s, s)
    ctx.set_source_rgb(*TEAL_DARK)
    rounded_rect(ctx, 8, 8, 240, 240, 56)
    ctx.fill()
    ctx.set_source_rgb(*TEAL)
    rounded_rect(ctx, 8, 8, 240, 226, 56)
    ctx.fill()
    ctx.set_source_rgb(1, 1, 1)
    ctx.set_line_width(26)
    ctx.new_sub_path()
    ctx.arc(122, 116, 62, math.radians(60), math.radians(400))
    ctx.stroke()
    # The arrow's shaft runs out of the ring towards the lower right.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(24)
    ctx.move_to(128, 124)
    ctx.line_to(184, 180)
    ctx.stroke()
    ctx.set_source_rgb(*SUN)
    ctx.move_to(208, 204)
    ctx.line_to(160, 196)
    ctx.line_to(200, 156)
    ctx.close_path()
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(10)
    ctx.fill_preserve()
    ctx.stroke()
    ctx.restore()


def logo():
    surface, ctx = new_surface(256, 256)
    draw_logo(ctx, 256)
    return clear_frame_borders(to_rgba(surface), 256, 256)


def preloader():
    """The logo above the engine's name."""
    surface, ctx = new_surface(274, 362)
    ctx.save()
    ctx.translate(17, 16)
    draw_logo(ctx, 240)
    ctx.restore()
    ctx.set_source_rgb(*TEAL_DARK)
    text_path(ctx, "quarrow", 137, 312, 54)
    ctx.fill()
    return clear_frame_borders(to_rgba(surface), 274, 362)


def glyph_sheet():
    """Printable ASCII in three rows of 32 cells (9×8 pixels), white on transparency."""
    w, h, cell_w, cell_h = 314, 25, 9, 8
    rgba = np.zeros((h, w, 4), dtype=np.uint8)
    table = glyphs()
    x_start = (w - 32 * cell_w) // 2
    for code in range(32, 127):
        i = code - 32
        col, row = i % 32, i // 32
        rows = table[chr(code)]
        gw = len(rows[0])
        ox = x_start + col * cell_w + (cell_w - gw) // 2
        oy = 1 + row * cell_h
        for dy, line in enumerate(rows):
            for dx, ch in enumerate(line):
                if ch == "#":
                    rgba[oy + dy, ox + dx] = (255, 255, 255, 255)
    return rgba


def main():
    for name, draw in (("console_debug.png", bug), ("console_hidden.png", hidden),
                       ("console_pause.png", pause), ("console_play.png", play),
                       ("console_step.png", step), ("console_visible.png", visible)):
        save_rgba(debug_path(name), icon(draw))
    with open(debug_path("console_output.png"), "wb") as f:
        f.write(output_icon())
    save_rgba(debug_path("console_logo.png"), logo())
    save_rgba(os.path.join(ASSETS, "graphics", "preloader", "quarrow.png"), preloader())
    save_rgba(os.path.join(ASSETS, "font", "04B_03__.ttf.png"), glyph_sheet())


if __name__ == "__main__":
    main()
