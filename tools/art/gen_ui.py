"""Interface art: the caption plates, the pause frame, the small round-cornered plate and the icons that
sit on it, the flip badge above the mascot heads and the splash mark.

Everything is tinted by the palette: plates take numberColor (their shadow is the same image drawn
lower in numberColorShadow by the game), icons bgColor or numberColorShadow. The captions ("new game",
"resume", "retry", "quit") are drawn by the game over the plates with the text font, so the plates
themselves stay plain: a caption baked in as well would show twice, slightly out of register.
"""

import math

import cairo

from common import LIP, WHITE, circle, grey, plate, rounded_rect, text_path, write_image
from gen_pieces import star

SIZES = {
    "new_game_button.png": {"1": (285, 73), "1.17": (334, 86), "2": (570, 146)},
    "resume_button.png": {"1": (228, 73), "1.17": (267, 85), "2": (456, 146)},
    "retry_button.png": {"1": (190, 73), "1.17": (223, 86), "2": (380, 146)},
    "menu_button.png": {"1": (173, 73), "1.17": (203, 86), "2": (346, 146)},
    "play_button.png": {"1": (173, 73), "1.17": (203, 86), "2": (346, 146)},
}
SMALL = {"1": (73, 73), "1.17": (86, 86), "2": (146, 146)}

INSET = 4              # keeps anti-aliased edges off the canvas border
BUTTON_LIP = 13
BUTTON_RADIUS = 46
STROKE = 14            # the outline weight of the icons (7 px at scale 1)
FRAME_STROKE = 7       # the pause frame's tray, thin enough to fit between the score and the board
TRAY_TOP = 248         # the tray's highest ink on its canvas, below the score's digits and their blur
FRAME_LEVEL = 0.6      # the tray's grey: a shade of the score's colour, apart from it in every palette


def draw_caption_plate(w, h):
    def draw(ctx):
        plate(ctx, INSET, INSET, w - 2 * INSET, h - 2 * INSET, BUTTON_RADIUS, BUTTON_LIP)
    return draw


def draw_small_plate(ctx):
    plate(ctx, INSET, INSET, 146 - 2 * INSET, 146 - 2 * INSET, 40, BUTTON_LIP)


def draw_pause_frame(ctx):
    """A tray under the score: a shallow dish across the canvas, lowest in the middle.

    The frame is drawn in front of the texts above the board, so every part of it keeps off them. A score
    of five digits or more is wider than the frame (ten digits nearly fill the window), so nothing of the
    tray may rise beside the digits: all of it lies below their lowest row. The digits end at about y 242
    of this canvas and the window shows the frame scaled down to a quarter with a soft filter, so the tray
    keeps its ink below TRAY_TOP, at the canvas's foot, on the board's top edge, where its blur stays off
    the digits; its ends turn up no higher than that. The tray is a mid grey so that, tinted like the
    score, it shows a darker shade of the score's colour in every palette."""
    ctx.set_line_width(FRAME_STROKE)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    half = FRAME_STROKE / 2
    left, right = INSET + 2 + half, 400 - INSET - 2 - half
    ends, middle = TRAY_TOP + half, 258 - half
    grey(ctx, FRAME_LEVEL)
    # One arc through both ends and the middle: a quadratic curve whose control point lies twice as deep
    # as the middle does.
    ctx.move_to(left, ends)
    control = 2 * middle - ends
    ctx.curve_to(left + (200 - left) * 2 / 3, ends + (control - ends) * 2 / 3,
                 right - (right - 200) * 2 / 3, ends + (control - ends) * 2 / 3, right, ends)
    ctx.stroke()


# --- Icons, centred on the plate's face (which sits above its lip) ----------------------------------
ICON_CX, ICON_CY = 73, 73 - BUTTON_LIP / 2


def note(ctx):
    """Two beamed eighth notes."""
    cx, cy = ICON_CX, ICON_CY
    grey(ctx, WHITE)
    for hx in (cx - 22, cx + 20):
        ctx.save()
        ctx.translate(hx, cy + 24)
        ctx.rotate(math.radians(-22))
        ctx.scale(1.35, 1.0)
        circle(ctx, 0, 0, 11)
        ctx.restore()
        ctx.fill()
    ctx.set_line_width(STROKE - 3)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for sx in (cx - 22 + 11, cx + 20 + 11):
        ctx.move_to(sx, cy + 20)
        ctx.line_to(sx, cy - 26 + (sx - (cx - 11)) * -0.18)
    ctx.stroke()
    ctx.set_line_width(STROKE + 2)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - 11, cy - 28)
    ctx.line_to(cx + 31, cy - 36)
    ctx.stroke()


def strike(ctx):
    """A diagonal bar across an icon, with a clear gap around it so both read at a glance."""
    cx, cy = ICON_CX, ICON_CY
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.save()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.set_line_width(STROKE + 14)
    ctx.move_to(cx - 38, cy - 38)
    ctx.line_to(cx + 38, cy + 38)
    ctx.stroke()
    ctx.restore()
    grey(ctx, WHITE)
    ctx.set_line_width(STROKE)
    ctx.move_to(cx - 38, cy - 38)
    ctx.line_to(cx + 38, cy + 38)
    ctx.stroke()


def speaker(ctx, dx=-14):
    cx, cy = ICON_CX + dx, ICON_CY
    grey(ctx, WHITE)
    rounded_rect(ctx, cx - 26, cy - 13, 20, 26, 5)
    ctx.fill()
    ctx.move_to(cx - 10, cy - 13)
    ctx.line_to(cx + 10, cy - 31)
    ctx.curve_to(cx + 14, cy - 34, cx + 16, cy - 32, cx + 16, cy - 28)
    ctx.line_to(cx + 16, cy + 28)
    ctx.curve_to(cx + 16, cy + 32, cx + 14, cy + 34, cx + 10, cy + 31)
    ctx.line_to(cx - 10, cy + 13)
    ctx.close_path()
    ctx.fill()


def draw_music_on(ctx):
    note(ctx)


def draw_music_off(ctx):
    note(ctx)
    strike(ctx)


def draw_sound_on(ctx):
    speaker(ctx)
    cx, cy = ICON_CX - 14, ICON_CY
    ctx.set_line_width(STROKE - 4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for r in (30, 50):
        ctx.new_sub_path()
        ctx.arc(cx + 12, cy, r, math.radians(-42), math.radians(42))
        ctx.stroke()


def draw_sound_off(ctx):
    speaker(ctx)
    cx, cy = ICON_CX + 26, ICON_CY
    ctx.set_line_width(STROKE - 3)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for sx in (-1, 1):
        ctx.move_to(cx - 13, cy - 13 * sx)
        ctx.line_to(cx + 13, cy + 13 * sx)
    ctx.stroke()


def draw_palette(ctx):
    """A painter's palette with a thumb hole and three paint wells cut out."""
    cx, cy = ICON_CX, ICON_CY
    grey(ctx, WHITE)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(1.0, 0.86)
    ctx.new_sub_path()
    ctx.arc(0, 0, 44, math.radians(35), math.radians(335))
    # The notch between the thumb hole and the rim.
    ctx.curve_to(38, -18, 18, -6, 22, 10)
    ctx.curve_to(26, 24, 44, 18, 36, 26)
    ctx.close_path()
    for (px, py, r) in ((-20, -14, 9), (4, -26, 9), (-24, 14, 9), (0, 22, 8)):
        circle(ctx, px, py, r)
    ctx.restore()
    ctx.fill()


def draw_tutorial(ctx):
    grey(ctx, WHITE)
    text_path(ctx, "?", ICON_CX + 1, ICON_CY, 104)
    ctx.fill()


# --- Flip badge ------------------------------------------------------------------------------------


def draw_exclamation(ctx):
    """An exclamation mark with two little bursts beside it. The image is drawn behind the mascot head
    and 66 units above it, so the mark sits in the top band, where it shows above the head."""
    cx = 151
    grey(ctx, WHITE)
    # The bar: wider at the top, rounded at both ends.
    ctx.move_to(cx - 15, 14)
    ctx.curve_to(cx - 15, 2, cx + 15, 2, cx + 15, 14)
    ctx.line_to(cx + 8, 50)
    ctx.curve_to(cx + 6, 58, cx - 6, 58, cx - 8, 50)
    ctx.close_path()
    ctx.fill()
    circle(ctx, cx, 72, 11)
    ctx.fill()
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(STROKE)
    for side in (-1, 1):
        ctx.move_to(cx + side * 46, 40)
        ctx.line_to(cx + side * 70, 18)
        ctx.move_to(cx + side * 56, 68)
        ctx.line_to(cx + side * 86, 60)
    ctx.stroke()


# --- Splash ----------------------------------------------------------------------------------------


def draw_splash(ctx):
    """Our studio mark: a round-cornered tile holding a tilted domino with two pips, a sparkle at its
    corner, and three dots below. Abstract on purpose."""
    cx, cy = 630 / 2, 300
    grey(ctx, WHITE)
    rounded_rect(ctx, cx - 210, cy - 210, 420, 420, 110)
    rounded_rect(ctx, cx - 176, cy - 176, 352, 352, 78)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    ctx.fill()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(math.radians(-18))
    plate(ctx, -78, -140, 156, 280, 48, 18, lip_level=0.80)
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.set_line_width(12)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(-44, -9)
    ctx.line_to(44, -9)
    ctx.stroke()
    circle(ctx, 0, -75, 22)
    ctx.fill()
    circle(ctx, -30, 50, 18)
    circle(ctx, 30, 50, 18)
    ctx.fill()
    ctx.restore()
    grey(ctx, WHITE)
    star(ctx, cx + 190, cy - 190, 64, 16)
    ctx.fill()
    for i, r in enumerate((20, 24, 20)):
        circle(ctx, cx + (i - 1) * 80, 640, r)
        grey(ctx, WHITE, 1.0 if i == 1 else 0.55)
        ctx.fill()


def main():
    for name, sizes in SIZES.items():
        w, h = sizes["2"]
        write_image(name, draw_caption_plate(w, h), sizes)
    write_image("small_button_bg.png", draw_small_plate, SMALL)
    write_image("pause_button.png", draw_pause_frame, {"1": (200, 130), "1.17": (234, 152), "2": (400, 260)})
    for name, draw in (("music_button_on.png", draw_music_on), ("music_button_off.png", draw_music_off),
                       ("sound_button_on.png", draw_sound_on), ("sound_button_off.png", draw_sound_off),
                       ("palette_button.png", draw_palette), ("tutorial_button.png", draw_tutorial)):
        write_image(name, draw, SMALL)
    write_image("exclamation.png", draw_exclamation, {"1": (151, 121), "1.17": (177, 142), "2": (302, 242)})
    write_image("splash.png", draw_splash, {"1": (315, 367), "1.17": (369, 430), "2": (630, 734)})


if __name__ == "__main__":
    main()
