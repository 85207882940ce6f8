"""The board's two mascots: cat and bear heads, the shared sheet of face expressions, and the arm.

The heads (300 x 182) and the face frames (302 x 182) are placed at the same point; the cat's face is
the same frame mirrored inside its 302-wide cell, so every feature is laid out about x = 151, which
is also where both heads are centred. The faces hold only eyes, brows, nose and mouth (tinted dark
over the light heads); tones between the two colours come from partial alpha.
"""

import math

from common import grey, circle, rounded_rect
from characters_shapes import (ellipse, fill_ellipse, rounded_polygon, stroke_path, stroke_quad, punch)

HEAD_FRAME = (300, 182)
FACE_FRAME = (302, 182)
HAND_FRAME = (1308, 184)

MX = 151                   # the mirror axis of the faces and the centre of both heads
EYE_DX, EYE_Y = 50, 98
W = 11                     # feature stroke width
PAD = 0.76
SHADE = 0.80

# ---------------------------------------------------------------------------------------------
# Heads


def draw_head_bear(ctx):
    """Round bear head: round ears with inner ears, wide round head, small muzzle."""
    for side in (-1, 1):
        ex, ey = MX + side * 86, 46
        grey(ctx, 1.0)
        circle(ctx, ex, ey, 33)
        ctx.fill()
        grey(ctx, PAD)
        circle(ctx, ex - side * 2, ey + 3, 17)
        ctx.fill()
    fill_ellipse(ctx, MX, 108, 117, 70, 1.0)
    fill_ellipse(ctx, MX, 136, 44, 30, 0.90)


def draw_head_cat(ctx):
    """Cat head of the same family: pointed ears, wider cheeks, muzzle puffs and whiskers."""
    for side in (-1, 1):
        outer = [(MX + side * 120, 86), (MX + side * 98, 8), (MX + side * 34, 50)]
        grey(ctx, 1.0)
        rounded_polygon(ctx, outer, 18)
        ctx.fill()
        inner = [(MX + side * 104, 70), (MX + side * 94, 28), (MX + side * 58, 52)]
        grey(ctx, PAD)
        rounded_polygon(ctx, inner, 8)
        ctx.fill()
    fill_ellipse(ctx, MX, 110, 121, 68, 1.0)
    for side in (-1, 1):
        fill_ellipse(ctx, MX + side * 19, 138, 25, 19, 0.90)
    for side in (-1, 1):
        for dy in (-8, 10):
            stroke_path(ctx, [(MX + side * 72, 134 + dy * 0.4), (MX + side * 136, 128 + dy * 1.6)], 6, 0.74)


# ---------------------------------------------------------------------------------------------
# Face features


def _eye_dot(ctx, side, dy=0.0, r=13.0):
    grey(ctx, 1.0)
    circle(ctx, MX + side * EYE_DX, EYE_Y + dy, r)
    ctx.fill()


def _eye_closed(ctx, side, dy=0.0, bend=8.0):
    """Closed eye: a short arc; positive bend sags down (sleep/blink), negative arches up (joy)."""
    x = MX + side * EYE_DX
    stroke_quad(ctx, (x - 15, EYE_Y + dy), (x, EYE_Y + dy + bend * 2), (x + 15, EYE_Y + dy), W)


def _eye_chevron(ctx, side, dy=0.0):
    """Squeezed-shut eye: '>' on the left, '<' on the right."""
    x = MX + side * EYE_DX
    tip = x + (-side) * 12
    back = x + side * 12
    stroke_path(ctx, [(back, EYE_Y - 12 + dy), (tip, EYE_Y + dy), (back, EYE_Y + 12 + dy)], W)


def _nose(ctx, dy=0.0):
    grey(ctx, 1.0)
    rounded_polygon(ctx, [(MX - 14, 116 + dy), (MX + 14, 116 + dy), (MX, 128 + dy)], 6)
    ctx.fill()


def _mouth_w(ctx, dy=0.0, width=17):
    """The small closed 'w' mouth under the nose."""
    stroke_path(ctx, [(MX, 124 + dy), (MX, 134 + dy)], 8)
    for side in (-1, 1):
        stroke_quad(ctx, (MX, 134 + dy), (MX + side * 3, 144 + dy), (MX + side * width, 138 + dy), 8)


def _open_mouth(ctx, top, bottom, half_w, tongue=True, dy=0.0):
    """An open 'D' mouth: flat-ish top, round bottom, with a lighter tongue."""
    top += dy
    bottom += dy

    def path(c):
        c.new_path()
        c.move_to(MX - half_w, top)
        c.curve_to(MX - half_w * 0.2, top + 4, MX + half_w * 0.2, top + 4, MX + half_w, top)
        c.curve_to(MX + half_w, top + (bottom - top) * 0.9, MX + half_w * 0.5, bottom, MX, bottom)
        c.curve_to(MX - half_w * 0.5, bottom, MX - half_w, top + (bottom - top) * 0.9, MX - half_w, top)
        c.close_path()
    grey(ctx, 1.0)
    path(ctx)
    ctx.fill()
    grey(ctx, 1.0)
    path(ctx)
    ctx.set_line_width(6)
    ctx.set_line_join(1)
    ctx.stroke()
    if tongue:
        h = bottom - top
        ctx.save()
        path(ctx)
        ctx.clip()
        punch(ctx, lambda c: ellipse(c, MX, bottom - h * 0.05, half_w * 0.62, h * 0.38))
        grey(ctx, 1.0, 0.45)
        ellipse(ctx, MX, bottom - h * 0.05, half_w * 0.62, h * 0.38)
        ctx.fill()
        ctx.restore()


def _brow(ctx, side, outer_y, inner_y, dy=0.0, arch=0.0):
    """A brow over one eye from its outer to its inner end."""
    x = MX + side * EYE_DX
    p_out = (x + side * 18, outer_y + dy)
    p_in = (x - side * 16, inner_y + dy)
    mid = ((p_out[0] + p_in[0]) / 2, (p_out[1] + p_in[1]) / 2 - arch)
    stroke_quad(ctx, p_out, mid, p_in, 9)


def _blush(ctx, dy=0.0):
    for side in (-1, 1):
        fill_ellipse(ctx, MX + side * 84, 122 + dy, 17, 9, 1.0, 0.28)


def _tear(ctx, x, y, r=7.0, alpha=0.6):
    """A tear drop with its point up."""
    grey(ctx, 1.0, alpha)
    ctx.new_path()
    ctx.arc(x, y, r, -0.15 * math.pi, 1.15 * math.pi)
    ctx.line_to(x, y - r * 2.3)
    ctx.close_path()
    ctx.fill()


def face_tongue(ctx, k):
    """Cheeky: one eye winks, the tongue sticks out and wags."""
    _eye_dot(ctx, -1)
    _eye_closed(ctx, 1, dy=2, bend=-6)
    _nose(ctx)
    stroke_quad(ctx, (MX - 26, 134), (MX, 148), (MX + 26, 134), W)
    tx = MX + (9 if k == 0 else 2)
    length = 28 if k == 0 else 24
    grey(ctx, 1.0, 0.5)

    def tongue(c):
        rounded_rect(c, tx - 12, 138, 24, length, 12)
    tongue(ctx)
    ctx.fill()
    grey(ctx, 1.0)
    tongue(ctx)
    ctx.set_line_width(6)
    ctx.stroke()
    stroke_path(ctx, [(tx, 146), (tx, 138 + length - 10)], 6)


def face_shouting(ctx, k):
    """Joy at a new best: eyes squeezed shut, mouth wide open."""
    dy = -3 if k else 0
    for side in (-1, 1):
        _eye_chevron(ctx, side, dy)
    _nose(ctx, dy)
    _open_mouth(ctx, 128, 172 if k == 0 else 176, 32 if k == 0 else 35, dy=dy)


def face_crying(ctx, k):
    """Sad brows, shut eyes, a wobbling wail and tears running down (a four-frame loop)."""
    for side in (-1, 1):
        _brow(ctx, side, 80, 66)
        _eye_closed(ctx, side, dy=2, bend=-5)
    _nose(ctx)
    half = 16 if k % 2 == 0 else 19
    top, bottom = 138, (160 if k % 2 == 0 else 156)

    def wail(c):
        c.new_path()
        c.move_to(MX - half, bottom)
        c.curve_to(MX - half, top - 2, MX + half, top - 2, MX + half, bottom)
        c.curve_to(MX + half * 0.4, bottom - 5, MX - half * 0.4, bottom - 5, MX - half, bottom)
        c.close_path()
    grey(ctx, 1.0)
    wail(ctx)
    ctx.fill()
    wail(ctx)
    ctx.set_line_width(6)
    ctx.set_line_join(1)
    ctx.stroke()
    # tears: a stream from each eye and a drop that falls a step further every frame
    for side in (-1, 1):
        x = MX + side * (EYE_DX + 10)
        stroke_path(ctx, [(x, 106), (x + side * 2, 116 + k * 5)], 10, 1.0, 0.45)
        _tear(ctx, x + side * 4, 128 + k * 11, 9, 0.6)


def face_shock(ctx, k):
    """Shocked: raised brows, ringed eyes with tiny pupils, a round 'o' mouth."""
    ring = 17 if k == 0 else 19
    for side in (-1, 1):
        x = MX + side * EYE_DX
        grey(ctx, 1.0)
        ctx.set_line_width(7)
        circle(ctx, x, EYE_Y, ring)
        ctx.stroke()
        circle(ctx, x, EYE_Y, 6 if k == 0 else 5)
        ctx.fill()
        _brow(ctx, side, 70, 66, dy=-2 if k == 0 else -5, arch=5)
    _nose(ctx, 6)
    rx, ry = (12, 15) if k == 0 else (14, 18)
    fill_ellipse(ctx, MX, 153, rx, ry, 1.0)
    punch(ctx, lambda c: ellipse(c, MX, 155, rx - 6, ry - 7))
    fill_ellipse(ctx, MX, 155, rx - 6, ry - 7, 1.0, 0.45)


def face_blink(ctx, k):
    """Eyes open, then shut."""
    if k == 0:
        for side in (-1, 1):
            _eye_dot(ctx, side)
    else:
        for side in (-1, 1):
            _eye_closed(ctx, side, dy=0, bend=6)
    _nose(ctx)
    _mouth_w(ctx)


def face_idle(ctx, k):
    """Calm dot eyes that glance aside, and the small 'w' mouth."""
    dx = 0 if k == 0 else -5    # the bear glances towards the board's middle (the cat is mirrored)
    for side in (-1, 1):
        grey(ctx, 1.0)
        circle(ctx, MX + side * EYE_DX + dx, EYE_Y + (0 if k == 0 else 1), 13)
        ctx.fill()
    _nose(ctx)
    _mouth_w(ctx)


def face_eyebrow(ctx, k):
    """Sceptical: one brow high and arched, the other low over a narrowed eye; a crooked mouth."""
    lift = 0 if k == 0 else -5
    # raised side (left of the frame)
    _brow(ctx, -1, 74, 66, dy=lift - 4, arch=8)
    _eye_dot(ctx, -1, r=14)
    # lowered side: flat brow, half-shut eye
    _brow(ctx, 1, 80, 84, arch=-1)
    x = MX + EYE_DX
    ctx.save()
    ctx.rectangle(x - 20, EYE_Y - 2, 40, 30)
    ctx.clip()
    grey(ctx, 1.0)
    circle(ctx, x, EYE_Y, 13)
    ctx.fill()
    ctx.restore()
    stroke_path(ctx, [(x - 16, EYE_Y - 1), (x + 16, EYE_Y - 1)], 7)
    _nose(ctx)
    stroke_quad(ctx, (MX - 22, 142), (MX + 2, 146), (MX + 22, 134 + lift * 0.4), W)


def face_sleepy(ctx, k):
    """Heavy lids drooping shut; a small yawn on the second frame."""
    for side in (-1, 1):
        x = MX + side * EYE_DX
        if k == 0:
            ctx.save()
            ctx.rectangle(x - 20, EYE_Y + 3, 40, 30)
            ctx.clip()
            grey(ctx, 1.0)
            circle(ctx, x, EYE_Y + 2, 13)
            ctx.fill()
            ctx.restore()
            stroke_path(ctx, [(x - 17, EYE_Y + 3), (x + 17, EYE_Y + 3)], 7)
        else:
            stroke_quad(ctx, (x - 16, EYE_Y + 5), (x, EYE_Y + 9), (x + 16, EYE_Y + 5), W)
    _nose(ctx)
    if k == 0:
        stroke_path(ctx, [(MX - 12, 140), (MX + 12, 140)], 8)
    else:
        fill_ellipse(ctx, MX, 146, 10, 12, 1.0)


def face_happy(ctx, k):
    """Beaming: eyes arched shut, a wide open smile, rosy cheeks; bobs on the second frame."""
    dy = 0 if k == 0 else -4
    for side in (-1, 1):
        _eye_closed(ctx, side, dy=dy + 4, bend=-8)
    _blush(ctx, dy)
    _nose(ctx, dy)
    _open_mouth(ctx, 132, 160, 26 if k == 0 else 28, dy=dy)


# Frame pairs of the sheet, in order: 10 expressions x 2 = 20 frames (crying has 4).
EXPRESSIONS = (
    (face_tongue, 2),
    (face_shouting, 2),
    (face_crying, 4),
    (face_shock, 2),
    (face_blink, 2),
    (face_idle, 2),
    (face_eyebrow, 2),
    (face_sleepy, 2),
    (face_happy, 2),
)


def face_frame_drawers():
    """The 20 frame drawers, frame i -> (draw, k)."""
    out = []
    for draw, n in EXPRESSIONS:
        for k in range(n):
            out.append((draw, k))
    return out


def draw_face_frame(ctx, i):
    draw, k = face_frame_drawers()[i]
    draw(ctx, k)


# ---------------------------------------------------------------------------------------------
# Hand


ARM_Y, ARM_H = 98, 84


def _arm(ctx):
    top = ARM_Y - ARM_H / 2
    grey(ctx, 1.0)
    rounded_rect(ctx, 110, top, 1320 - 110, ARM_H, ARM_H / 2)
    ctx.fill()
    # underside shade
    ctx.save()
    rounded_rect(ctx, 110, top, 1320 - 110, ARM_H, ARM_H / 2)
    ctx.clip()
    grey(ctx, 0.88)
    ctx.rectangle(110, ARM_Y + ARM_H * 0.22, 1320, ARM_H)
    ctx.fill()
    ctx.restore()


def draw_hand(ctx, frame):
    """A long arm coming in from the right; the paw at the left end is closed (0) or open (1)."""
    _arm(ctx)
    if frame == 0:
        # the back of a closed paw; its curled fingers reach the left edge, which the held piece
        # covers by a few pixels
        cx, cy = 96, 96
        knuckles = [(34, 50), (26, 95), (34, 140)]
        fill_ellipse(ctx, cx + 6, cy + 5, 80, 72, SHADE)
        for kx, ky in knuckles:
            fill_ellipse(ctx, kx + 3, ky + 4, 31, 28, SHADE)
        fill_ellipse(ctx, cx, cy, 80, 72, 1.0)
        for kx, ky in knuckles:
            fill_ellipse(ctx, kx, ky, 31, 28, 1.0)
        for y0, y1 in ((72, 70), (118, 120)):
            stroke_quad(ctx, (6, y0), (34, y0 + 2), (62, y1 - 2), 8, 0.74)
        stroke_quad(ctx, (128, 56), (158, 80), (146, 124), 8, 0.84)
    else:
        cx, cy = 112, 96
        toes = []
        for deg in (146, 168, 192, 214):
            a = math.radians(deg)
            toes.append((cx + 76 * math.cos(a), cy + 76 * math.sin(a)))
        for tx, ty in toes:
            fill_ellipse(ctx, tx + 3, ty + 3, 30, 30, SHADE)
        for tx, ty in toes:
            fill_ellipse(ctx, tx, ty, 29, 29, 1.0)
        fill_ellipse(ctx, cx, cy, 68, 64, 1.0)
        for tx, ty in toes:
            fill_ellipse(ctx, tx - 4, ty, 12, 12, PAD)
        fill_ellipse(ctx, cx + 4, cy + 2, 34, 38, PAD)
