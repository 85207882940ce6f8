"""The title bear: a round bear with headphones, sitting in front of a spinning record.

Six images share one canvas (896 x 1590 design units, the scale-2 frame) so that they register
exactly when drawn at the same place: record, body, outer headphone part, inner headphone part, head
and face, back to front. The record, the body and the head are two-frame strips; frame 1 is the pose
on the beat. The headphones and the face do not move, so the head "nods" by squashing its crown
down towards a fixed muzzle line, and the body sways about its seat; both stay under the static
parts. Below the feet the canvas stays empty: the title buttons sit there.
"""

import math

from common import grey, circle, rounded_rect
from characters_shapes import ellipse, fill_ellipse, rounded_polygon, stroke_quad, stroke_path, punch

FRAME = (896, 1590)
CX = 448

# Head
HEAD_CY, HEAD_RX, HEAD_RY = 610, 255, 190
EAR_DX, EAR_CY, EAR_R, EAR_IN_R = 184, 452, 80, 44
MUZZLE_CY, MUZZLE_RX, MUZZLE_RY = 694, 104, 74
NOD_ANCHOR_Y = 700          # the line that stays put while the head nods
NOD_SX, NOD_SY = 1.022, 0.955

# Headphones
BAND_CY, BAND_RX, BAND_RY, BAND_W = 626, 283, 236, 46
CUP_DX, CUP_CY, CUP_W, CUP_H = 286, 640, 104, 196

# Body
BODY_CY, BODY_RX, BODY_RY = 950, 210, 236
SEAT_Y = 1150               # the point the body sways about
FOOT_DX, FOOT_CY, FOOT_RX, FOOT_RY = 120, 1146, 84, 54

# Record
REC_CY, REC_R = 706, 386

SHADE = 0.80                # fur shade where parts of one colour overlap
PAD = 0.76                  # paw pads, inner ears


def _head_shape(ctx):
    ellipse(ctx, CX, HEAD_CY, HEAD_RX, HEAD_RY)


def draw_head(ctx, frame):
    """The head: ears, round head and muzzle (the face features are a separate image)."""
    ctx.save()
    if frame == 1:
        ctx.translate(CX, NOD_ANCHOR_Y)
        ctx.scale(NOD_SX, NOD_SY)
        ctx.translate(-CX, -NOD_ANCHOR_Y)
    for side in (-1, 1):
        ex = CX + side * EAR_DX
        ey = EAR_CY + (8 if frame == 1 else 0)
        grey(ctx, 1.0)
        circle(ctx, ex, ey, EAR_R)
        ctx.fill()
        grey(ctx, PAD)
        circle(ctx, ex - side * 4, ey + 6, EAR_IN_R)
        ctx.fill()
    grey(ctx, 1.0)
    _head_shape(ctx)
    ctx.fill()
    fill_ellipse(ctx, CX, MUZZLE_CY, MUZZLE_RX, MUZZLE_RY, 0.90)
    ctx.restore()


def draw_face(ctx):
    """Dot eyes with a catch-light, a button nose, a small smile and rosy cheeks; frontmost, static."""
    for side in (-1, 1):
        fill_ellipse(ctx, CX + side * 158, 684, 36, 20, 1.0, 0.24)
    for side in (-1, 1):
        ex, ey = CX + side * 94, 610
        grey(ctx, 1.0)
        circle(ctx, ex, ey, 26)
        ctx.fill()
        punch(ctx, lambda c: circle(c, ex + 8, ey - 9, 8))
    grey(ctx, 1.0)
    rounded_polygon(ctx, [(CX - 36, 654), (CX + 36, 654), (CX, 690)], 16)
    ctx.fill()
    stroke_path(ctx, [(CX, 684), (CX, 704)], 12)
    for side in (-1, 1):
        stroke_quad(ctx, (CX, 704), (CX + side * 6, 728), (CX + side * 40, 712), 12)


def _band_path(ctx, a0=1.02, a1=1.98):
    ctx.save()
    ctx.translate(CX, BAND_CY)
    ctx.scale(BAND_RX, BAND_RY)
    ctx.new_path()
    ctx.arc(0, 0, 1, math.pi * a0, math.pi * a1)
    ctx.restore()


def draw_headphone_outer(ctx):
    """Band over the head and the two ear cups (the head is drawn over their inner halves).

    A darker rim keeps them apart from the record, whose colour can be close to theirs."""
    for level, inset in ((0.62, 0), (1.0, 8)):
        grey(ctx, level)
        _band_path(ctx)
        ctx.set_line_width(BAND_W - 2 * inset)
        ctx.set_line_cap(1)
        ctx.stroke()
    for side in (-1, 1):
        x = CX + side * CUP_DX - CUP_W / 2
        y = CUP_CY - CUP_H / 2
        grey(ctx, 0.62)
        rounded_rect(ctx, x, y, CUP_W, CUP_H, 48)
        ctx.fill()
        grey(ctx, 0.84)
        rounded_rect(ctx, x + 8, y + 8, CUP_W - 16, CUP_H - 16, 40)
        ctx.fill()
        grey(ctx, 1.0)
        rounded_rect(ctx, x + 8, y + 8, CUP_W - 16, CUP_H - 30, 40)
        ctx.fill()


def draw_headphone_inner(ctx):
    """Dark accents on the headphones: cushion rims on the cups and the band's pad."""
    for side in (-1, 1):
        cx = CX + side * CUP_DX
        grey(ctx, 1.0)
        ctx.set_line_width(12)
        rounded_rect(ctx, cx - CUP_W / 2 + 20, CUP_CY - CUP_H / 2 + 28, CUP_W - 40, CUP_H - 56, 30)
        ctx.stroke()
    # the pad under the band's crown
    grey(ctx, 1.0)
    _band_path(ctx, 1.36, 1.64)
    ctx.set_line_width(14)
    ctx.set_line_cap(1)
    ctx.stroke()


def _torso(ctx):
    ellipse(ctx, CX, BODY_CY, BODY_RX, BODY_RY)


def _arm(ctx, side, frame):
    angle = side * -(0.30 if frame == 0 else 0.42)
    return (CX + side * 178, 952, 58, 124, angle)


def draw_body(ctx, frame):
    """Torso with arms and the two soles of the sitting bear; frame 1 leans and swings the arms."""
    ctx.save()
    if frame == 1:
        ctx.translate(CX, SEAT_Y)
        ctx.rotate(-0.05)
        ctx.translate(-CX, -SEAT_Y)
    grey(ctx, 1.0)
    _torso(ctx)
    ctx.fill()
    fill_ellipse(ctx, CX, BODY_CY + 40, 128, 150, 0.92)
    for side in (-1, 1):
        ax, ay, arx, ary, ang = _arm(ctx, side, frame)
        ctx.save()
        _torso(ctx)
        ctx.clip()
        fill_ellipse(ctx, ax - side * 8, ay + 6, arx + 10, ary + 8, SHADE, angle=ang)
        ctx.restore()
        fill_ellipse(ctx, ax, ay, arx, ary, 1.0, angle=ang)
    ctx.restore()
    # the shade under the chin follows the head, not the body, so the head stands off the body
    ctx.save()
    ctx.save()
    if frame == 1:
        ctx.translate(CX, SEAT_Y)
        ctx.rotate(-0.05)
        ctx.translate(-CX, -SEAT_Y)
    _torso(ctx)
    ctx.restore()
    ctx.clip()
    fill_ellipse(ctx, CX, HEAD_CY + 22, HEAD_RX - 30, HEAD_RY, SHADE)
    ctx.restore()
    for side in (-1, 1):
        fx = CX + side * FOOT_DX
        ctx.save()
        _torso(ctx)
        ctx.clip()
        fill_ellipse(ctx, fx, FOOT_CY - 8, FOOT_RX + 8, FOOT_RY + 8, SHADE)
        ctx.restore()
        fill_ellipse(ctx, fx, FOOT_CY, FOOT_RX, FOOT_RY, 1.0)
        fill_ellipse(ctx, fx, FOOT_CY + 12, 38, 26, PAD)
        for k in (-1, 0, 1):
            grey(ctx, PAD)
            circle(ctx, fx + k * 32, FOOT_CY - 26 + abs(k) * 8, 12)
            ctx.fill()


def draw_record(ctx, frame):
    """The vinyl behind the bear; on the beat it swells a little and its glints turn."""
    r = REC_R + (12 if frame == 1 else 0)
    grey(ctx, 0.74)
    circle(ctx, CX, REC_CY, r)
    ctx.fill()
    grey(ctx, 0.90)
    ctx.set_line_width(16)
    circle(ctx, CX, REC_CY, r - 8)
    ctx.stroke()
    for k in range(7):
        grey(ctx, 0.64)
        ctx.set_line_width(6)
        circle(ctx, CX, REC_CY, r - 46 - k * 30)
        ctx.stroke()
    # light catching the grooves: two opposite fans that turn on the beat
    turn = 0.0 if frame == 0 else 0.42
    for base in (math.radians(152), math.radians(152) + math.pi):
        a = base + turn
        for j, (rr, span) in enumerate(((r - 36, 0.20), (r - 76, 0.17), (r - 116, 0.14), (r - 156, 0.11))):
            grey(ctx, 1.0, 0.85)
            ctx.set_line_width(14)
            ctx.set_line_cap(1)
            ctx.new_path()
            ctx.arc(CX, REC_CY, rr, a - span, a + span)
            ctx.stroke()
    grey(ctx, 1.0)
    circle(ctx, CX, REC_CY, 140)
    ctx.fill()
