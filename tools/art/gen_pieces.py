"""Board art: the domino backgrounds and their flip, the shine sweep, the clearing strip, the grid dot,
the sparkle and the (unused) explosion particle.

All of it is tinted by the palette, so it is drawn white with grey shading on transparency. Sizes are
in design units of the scale-2 set, where one board cell is 180 units.
"""

import math

import cairo

from common import (LIP, WHITE, circle, grey, plate, rounded_rect, write_image, write_sheet)

CELL = {"1": 90, "1.17": 105, "2": 180}
C = 180                 # a cell in design units
MARGIN = 7              # keeps neighbouring pieces apart and the frame border clear
RADIUS = 42
PIECE_LIP = 14
GROOVE = 7              # the line between a domino's two halves

# Squash of the long axis for the flip frames 1..5 (frame 5 is the piece seen edge-on).
FLIP_SQUASH = (1.0, 0.78, 0.55, 0.34, 0.17, 0.06)
FLIP_SHADE = (0.0, 0.04, 0.08, 0.12, 0.16, 0.20)


def vertical_layouts(count):
    """c×2c frames in one row at every scale."""
    return {f: (c, 2 * c, count) for f, c in CELL.items()}


def horizontal_layouts(count):
    """2c×c frames: one row at scale 1, one column at the other scales."""
    return {f: (2 * c, c, count if f == "1" else 1) for f, c in CELL.items()}


def piece_shape(w, h):
    """Outline of a resting piece in a w×h frame: (x, y, w, h)."""
    return MARGIN, MARGIN, w - 2 * MARGIN, h - 2 * MARGIN


def draw_piece(ctx, w, h, vertical, frame):
    """A domino plate; frames 1..5 squash it along its long axis, as if turning end over end."""
    x, y, pw, ph = piece_shape(w, h)
    squash = FLIP_SQUASH[frame]
    shade = FLIP_SHADE[frame]
    ctx.save()
    if vertical:
        ctx.translate(0, h / 2)
        ctx.scale(1, squash)
        ctx.translate(0, -h / 2)
    else:
        ctx.translate(w / 2, 0)
        ctx.scale(squash, 1)
        ctx.translate(-w / 2, 0)
    lip = PIECE_LIP / squash if vertical else PIECE_LIP
    lip = min(lip, ph * 0.5)
    plate(ctx, x, y, pw, ph, RADIUS, lip, face=WHITE - shade, lip_level=LIP - shade)
    if frame == 0:
        grey(ctx, 0.86)
        ctx.set_line_width(GROOVE)
        ctx.set_line_cap(1)  # round
        if vertical:
            ctx.move_to(x + 34, h / 2 - lip / 4)
            ctx.line_to(x + pw - 34, h / 2 - lip / 4)
        else:
            ctx.move_to(w / 2, y + 30)
            ctx.line_to(w / 2, y + ph - lip - 30)
        ctx.stroke()
    ctx.restore()


def shine_step(frame):
    """Position (1..13) of a frame in the sweep; the play order is 13,0,1,5,6,...,12,2,3,4."""
    order = [13, 0, 1, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3, 4]
    return order.index(frame)


def draw_shine(ctx, w, h, frame):
    """A soft diagonal glint crossing the piece's face from top-left to bottom-right."""
    if frame == 13:
        return
    step = shine_step(frame)
    x, y, pw, ph = piece_shape(w, h)
    ctx.save()
    rounded_rect(ctx, x, y, pw, ph - PIECE_LIP, RADIUS)
    ctx.clip()
    # Sweep along the diagonal: from before the top-left corner to past the bottom-right one.
    t = (step - 1) / 12.0
    diag = w + h
    centre = -0.25 * diag + t * 1.5 * diag
    ctx.translate(centre * w / diag, centre * h / diag)
    ctx.rotate(math.atan2(h, w) + math.pi / 2)
    # Two bands of the glint, the second thinner, each fading out at its edges.
    for offset, width, alpha in ((0, 62, 0.75), (58, 18, 0.55)):
        gradient = cairo.LinearGradient(0, offset - width / 2, 0, offset + width / 2)
        gradient.add_color_stop_rgba(0.0, 1, 1, 1, 0)
        gradient.add_color_stop_rgba(0.5, 1, 1, 1, alpha)
        gradient.add_color_stop_rgba(1.0, 1, 1, 1, 0)
        ctx.set_source(gradient)
        ctx.rectangle(-diag, offset - width / 2, 2 * diag, width)
        ctx.fill()
    ctx.restore()


def draw_clear(ctx, frame):
    """The clearing glow over a vertical piece: a plate crossed by stripes that move a quarter period
    per frame, so 0,1,2,3 and 3,2,1,0 both loop smoothly; small stars twinkle in turn."""
    w, h = C, 2 * C
    x, y, pw, ph = piece_shape(w, h)
    plate(ctx, x, y, pw, ph, RADIUS, PIECE_LIP)
    ctx.save()
    rounded_rect(ctx, x, y, pw, ph - PIECE_LIP, RADIUS)
    ctx.clip()
    period = 64.0
    shift = frame * period / 4
    grey(ctx, 0.84)
    ctx.set_line_width(period * 0.38)
    for k in range(-8, 14):
        x0 = k * period + shift
        ctx.move_to(x0, 0)
        ctx.line_to(x0 + h * 0.6, h)
    ctx.stroke()
    # A light rim inside the face.
    grey(ctx, WHITE)
    ctx.set_line_width(14)
    rounded_rect(ctx, x + 12, y + 12, pw - 24, ph - PIECE_LIP - 24, RADIUS - 12)
    ctx.stroke()
    ctx.restore()
    stars = ((60, 70), (120, 150), (58, 230), (118, 300))
    sx, sy = stars[frame]
    grey(ctx, WHITE)
    star(ctx, sx, sy, 26, 7)
    ctx.fill()


def star(ctx, cx, cy, r, waist):
    """Adds a four-pointed star path with curved sides."""
    ctx.move_to(cx, cy - r)
    ctx.curve_to(cx + waist * 0.3, cy - waist, cx + waist, cy - waist * 0.3, cx + r, cy)
    ctx.curve_to(cx + waist, cy + waist * 0.3, cx + waist * 0.3, cy + waist, cx, cy + r)
    ctx.curve_to(cx - waist * 0.3, cy + waist, cx - waist, cy + waist * 0.3, cx - r, cy)
    ctx.curve_to(cx - waist, cy - waist * 0.3, cx - waist * 0.3, cy - waist, cx, cy - r)
    ctx.close_path()


def draw_dot(ctx):
    grey(ctx, WHITE)
    circle(ctx, 90, 90, 17)
    ctx.fill()


def draw_sparkle(ctx):
    """One star in the 34×32 top-left frame of the 40×44 sheet."""
    grey(ctx, WHITE)
    star(ctx, 17, 16, 14.5, 4.5)
    ctx.fill()


def draw_particle(ctx, frame):
    """Explosion chips: a rounded square and a small star, alternating."""
    grey(ctx, WHITE)
    if frame % 2 == 0:
        ctx.save()
        ctx.translate(15, 15)
        ctx.rotate(math.radians(20))
        rounded_rect(ctx, -9, -9, 18, 18, 5)
        ctx.restore()
    else:
        star(ctx, 15, 15, 12, 4)
    ctx.fill()


def main():
    write_sheet("piece_vertical.png", lambda ctx, i: draw_piece(ctx, C, 2 * C, True, i), 6, vertical_layouts(6))
    write_sheet("piece_horizontal.png", lambda ctx, i: draw_piece(ctx, 2 * C, C, False, i), 6,
                horizontal_layouts(6))
    write_sheet("vertical_shine_strip.png", lambda ctx, i: draw_shine(ctx, C, 2 * C, i), 14, vertical_layouts(14))
    write_sheet("horizontal_shine_strip.png", lambda ctx, i: draw_shine(ctx, 2 * C, C, i), 14,
                horizontal_layouts(14))
    write_sheet("piece_clear_strip.png", draw_clear, 4, vertical_layouts(4))
    write_image("dot.png", draw_dot, {f: (c, c) for f, c in CELL.items()})
    write_image("sparkle.png", draw_sparkle, {"1": (20, 22), "1.17": (24, 26), "2": (40, 44)})
    # The particle frames are 30×30 at every scale: two at scale 1, eight at the others.
    write_sheet("piece_particle.png", draw_particle, 2, {"1": (30, 30, 2)}, frame_design=(30, 30))
    write_sheet("piece_particle.png", draw_particle, 8, {"1.17": (30, 30, 4), "2": (30, 30, 4)},
                frame_design=(30, 30))


if __name__ == "__main__":
    main()
