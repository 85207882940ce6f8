"""Small path helpers shared by the character drawings (bear, cat, faces, hands).

All coordinates are design units (scale-2 pixels). The character art is tinted at run time, so every
helper only builds paths or fills with greys; the palette supplies the colour.
"""

import math

from common import grey


def ellipse(ctx, cx, cy, rx, ry, angle=0.0):
    """Adds an ellipse path centred on (cx, cy), rotated by `angle` radians."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.close_path()
    ctx.restore()


def fill_ellipse(ctx, cx, cy, rx, ry, level=1.0, alpha=1.0, angle=0.0):
    """Fills an ellipse with a grey."""
    grey(ctx, level, alpha)
    ellipse(ctx, cx, cy, rx, ry, angle)
    ctx.fill()


def stroke_path(ctx, points, width, level=1.0, alpha=1.0, closed=False):
    """Strokes a polyline with round caps and joins."""
    grey(ctx, level, alpha)
    ctx.set_line_width(width)
    ctx.set_line_cap(1)   # round
    ctx.set_line_join(1)  # round
    ctx.new_path()
    ctx.move_to(*points[0])
    for p in points[1:]:
        ctx.line_to(*p)
    if closed:
        ctx.close_path()
    ctx.stroke()


def stroke_curve(ctx, p0, c0, c1, p1, width, level=1.0, alpha=1.0):
    """Strokes one cubic Bezier segment with round caps."""
    grey(ctx, level, alpha)
    ctx.set_line_width(width)
    ctx.set_line_cap(1)
    ctx.new_path()
    ctx.move_to(*p0)
    ctx.curve_to(*c0, *c1, *p1)
    ctx.stroke()


def stroke_quad(ctx, p0, c, p1, width, level=1.0, alpha=1.0):
    """Strokes a quadratic curve (as the equivalent cubic) with round caps."""
    c0 = (p0[0] + 2.0 / 3.0 * (c[0] - p0[0]), p0[1] + 2.0 / 3.0 * (c[1] - p0[1]))
    c1 = (p1[0] + 2.0 / 3.0 * (c[0] - p1[0]), p1[1] + 2.0 / 3.0 * (c[1] - p1[1]))
    stroke_curve(ctx, p0, c0, c1, p1, width, level, alpha)


def stroke_arc(ctx, cx, cy, r, a0, a1, width, level=1.0, alpha=1.0):
    """Strokes a circular arc from angle a0 to a1 (radians, clockwise on screen) with round caps."""
    grey(ctx, level, alpha)
    ctx.set_line_width(width)
    ctx.set_line_cap(1)
    ctx.new_path()
    ctx.arc(cx, cy, r, a0, a1)
    ctx.stroke()


def rounded_polygon(ctx, points, r):
    """Adds a closed polygon path whose corners are rounded with radius r."""
    n = len(points)
    ctx.new_sub_path()
    for i in range(n):
        p0 = points[i - 1]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        v0 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l0 = math.hypot(*v0)
        l2 = math.hypot(*v2)
        rr = min(r, l0 / 2.0, l2 / 2.0)
        a = (p1[0] + v0[0] / l0 * rr, p1[1] + v0[1] / l0 * rr)
        b = (p1[0] + v2[0] / l2 * rr, p1[1] + v2[1] / l2 * rr)
        if i == 0:
            ctx.move_to(*a)
        else:
            ctx.line_to(*a)
        ctx.curve_to(p1[0], p1[1], p1[0], p1[1], *b)
    ctx.close_path()


def punch(ctx, build_path):
    """Clears (makes transparent) the area of the path that build_path(ctx) adds."""
    ctx.save()
    ctx.set_operator(0)  # CLEAR
    build_path(ctx)
    ctx.fill()
    ctx.restore()
