"""Contact sheet: every image of graphics/2/ at window scale (320/1242), tinted the way the game tints it,
on a palette's background. Layered things (bear, heads with faces, buttons with icons or captions,
pieces with their shadows and shine) are also shown composed as the game draws them.

Usage: contact_sheet.py [--palette N ...] [--all] [--out PATH]
Default: palette 0 into docs/contact_sheet.png. --all also writes palette_N.png for every palette into
--all-dir (default: a folder in the system's temporary directory; these are for looking, not for the
repository).
"""

import argparse
import os
import tempfile

import cairo
import numpy as np

from common import ACCENT, PALETTES, ROOT, from_rgba, graphics_path, load_rgba, rgb, text_path, to_rgba

WINDOW_SCALE = 320.0 / 1242.0
SHEET_WIDTH = 1500
PAD = 14
LABEL = 13

# Tint role of each image: (dark palettes, palette 7). "accent" is the fixed 0xffffde.
ROLES = {
    "bear_record_strip.png": ("number", "number"),
    "bear_body_strip.png": ("highlight", "number"),
    "bear_head_strip.png": ("highlight", "number"),
    "bear_headphone_outer.png": ("number_shadow", "number_shadow"),
    "bear_headphone_inner.png": ("bg", "highlight_shadow"),
    "bear_face.png": ("bg", "number_shadow"),
    "dot.png": ("number_shadow", "number_shadow"),
    "exclamation.png": ("highlight", "highlight"),
    "faces.png": ("bg", "number_shadow"),
    "head_cat.png": ("highlight", "number"),
    "head_bear.png": ("highlight", "number"),
    "hand.png": ("highlight", "number"),
    "piece_vertical.png": ("number", "number"),
    "piece_horizontal.png": ("number", "number"),
    "vertical_shine_strip.png": ("accent", "accent"),
    "horizontal_shine_strip.png": ("accent", "accent"),
    "piece_clear_strip.png": ("highlight", "highlight"),
    "sparkle.png": ("highlight", "highlight"),
    "piece_particle.png": ("highlight", "highlight"),
    "splash.png": ("highlight", "bg"),
    "tutorial_strip_0.png": ("number", "number"),
    "tutorial_strip_1.png": ("highlight", "highlight"),
}
BUTTON_FACES = ("new_game_button.png", "resume_button.png", "retry_button.png", "menu_button.png",
                "play_button.png", "pause_button.png", "small_button_bg.png")
ICONS = ("music_button_on.png", "music_button_off.png", "sound_button_on.png", "sound_button_off.png",
         "palette_button.png", "tutorial_button.png")
CAPTIONS = {"new_game_button.png": "new game", "resume_button.png": "resume", "retry_button.png": "retry",
            "menu_button.png": "quit"}


def colour(palette, role):
    if role == "accent":
        return rgb(ACCENT)
    return rgb(palette[role])


def role_of(palette, name, overlay=False):
    if name in ICONS or overlay:
        return "bg" if palette["dark"] else "number_shadow"
    if name in BUTTON_FACES:
        return "number"
    dark, light = ROLES.get(name, ("highlight", "number"))
    return dark if palette["dark"] else light


class Sheet:
    """Tinted layers composed at design size, then shrunk to window scale and flowed into rows."""

    only = ""

    def __init__(self, palette):
        self.palette = palette
        self.tiles = []

    def tinted(self, rgba, role):
        out = rgba.astype(np.float64)
        out[:, :, :3] *= np.array(colour(self.palette, role))
        return out

    def tile(self, label, size, layers):
        """layers: list of (rgba array, role, dx, dy) composed in order onto a w×h canvas."""
        if self.only and self.only not in label:
            return
        w, h = size
        acc = np.zeros((h, w, 4))
        for rgba, role, dx, dy in layers:
            src = self.tinted(rgba, role)
            sh, sw = src.shape[:2]
            x0, y0 = max(0, dx), max(0, dy)
            x1, y1 = min(w, dx + sw), min(h, dy + sh)
            if x1 <= x0 or y1 <= y0:
                continue
            s = src[y0 - dy:y1 - dy, x0 - dx:x1 - dx]
            d = acc[y0:y1, x0:x1]
            a = s[:, :, 3:4] / 255.0
            d[:, :, :3] = s[:, :, :3] * a + d[:, :, :3] * (1 - a)
            d[:, :, 3:4] = 255.0 * (a + d[:, :, 3:4] / 255.0 * (1 - a))
        # Colours above were premultiplied-composited; undo for the surface helper.
        alpha = acc[:, :, 3:4] / 255.0
        with np.errstate(divide="ignore", invalid="ignore"):
            acc[:, :, :3] = np.where(alpha > 0, acc[:, :, :3] / alpha, 0)
        self.tiles.append((label, np.clip(np.rint(acc), 0, 255).astype(np.uint8)))

    def render(self, path):
        # Flow the tiles into rows.
        placed, x, y, row_h = [], PAD, PAD, 0
        for label, rgba in self.tiles:
            w = max(1, int(round(rgba.shape[1] * WINDOW_SCALE)))
            h = max(1, int(round(rgba.shape[0] * WINDOW_SCALE)))
            if x + w + PAD > SHEET_WIDTH and x > PAD:
                x, y, row_h = PAD, y + row_h + LABEL + 2 * PAD, 0
            placed.append((label, rgba, x, y, w, h))
            x += max(w, 8 * len(label)) + 2 * PAD
            row_h = max(row_h, h)
        height = y + row_h + LABEL + 2 * PAD
        surface = cairo.ImageSurface(cairo.FORMAT_RGB24, SHEET_WIDTH, height)
        ctx = cairo.Context(surface)
        ctx.set_source_rgb(*rgb(self.palette["bg"]))
        ctx.paint()
        for label, rgba, x, y, w, h in placed:
            img = from_rgba(rgba)
            ctx.save()
            ctx.translate(x, y)
            ctx.scale(w / rgba.shape[1], h / rgba.shape[0])
            ctx.set_source_surface(img, 0, 0)
            ctx.get_source().set_filter(cairo.FILTER_GOOD)
            ctx.paint()
            ctx.restore()
            ctx.set_source_rgb(*rgb(self.palette["number_shadow"]))
            ctx.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_NORMAL)
            ctx.set_font_size(11)
            ctx.move_to(x, y + h + LABEL)
            ctx.show_text(label)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        surface.write_to_png(path)


def load(name):
    path = graphics_path("2", name)
    return load_rgba(path) if os.path.exists(path) else None


def frame0_tiled(rgba, fw, fh, count_w, count_h):
    """Frame 0 of a sheet repeated over a count_w×count_h grid (to back a strip frame by frame)."""
    frame = rgba[:fh, :fw]
    return np.tile(frame, (count_h, count_w, 1))


def caption(text, w, h, size=120):
    """The caption the game draws over a button, rendered with a rounded system face for preview."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.set_source_rgb(1, 1, 1)
    text_path(ctx, text, w / 2, h / 2, size, bold=False)
    ctx.fill()
    return to_rgba(surface)


def build(palette_index):
    p = PALETTES[palette_index]
    sheet = Sheet(p)
    names = sorted(os.listdir(os.path.join(ROOT, "assets", "graphics", "2")))
    used = set()

    # Title bear, composed like the title screen (record, body, outer and inner headphone, head, face).
    parts = [load(n) for n in ("bear_record_strip.png", "bear_body_strip.png", "bear_headphone_outer.png",
                               "bear_headphone_inner.png", "bear_head_strip.png", "bear_face.png")]
    if all(x is not None for x in parts):
        rec, body, outer, inner, head, face = parts
        fw = outer.shape[1]
        for f in (0, 1):
            sheet.tile("bear frame %d" % f, (fw, outer.shape[0]), [
                (rec[:, f * fw:(f + 1) * fw], role_of(p, "bear_record_strip.png"), 0, 0),
                (body[:, f * fw:(f + 1) * fw], role_of(p, "bear_body_strip.png"), 0, 0),
                (outer, role_of(p, "bear_headphone_outer.png"), 0, 0),
                (inner, role_of(p, "bear_headphone_inner.png"), 0, 0),
                (head[:, f * fw:(f + 1) * fw], role_of(p, "bear_head_strip.png"), 0, 0),
                (face, role_of(p, "bear_face.png"), 0, 0)])

    # Mascot heads with a few faces, and the flip icon above the head as the game places it.
    faces, excl = load("faces.png"), load("exclamation.png")
    for head_name, mirrored in (("head_cat.png", True), ("head_bear.png", False)):
        head = load(head_name)
        if head is None or faces is None:
            continue
        for frame in (12, 18, 8, 4, 2, 14):
            fr = faces[(frame // 10) * 182:(frame // 10 + 1) * 182, (frame % 10) * 302:(frame % 10 + 1) * 302]
            if mirrored:
                fr = fr[:, ::-1]
            layers = []
            if excl is not None and frame == 12:
                layers.append((excl, role_of(p, "exclamation.png"), 0, 0))
            top = 66 if frame == 12 else 0
            layers += [(head, role_of(p, head_name), 0, top), (fr, role_of(p, "faces.png"), 0, top)]
            sheet.tile("%s+face %d" % (head_name[:-4], frame), (302, 182 + top), layers)

    # Pieces with their shadow 22 px lower, resting and matched, and with the shine over them.
    sh = {"number": "number_shadow", "highlight": "highlight_shadow"}
    for name, shine in (("piece_vertical.png", "vertical_shine_strip.png"),
                        ("piece_horizontal.png", "horizontal_shine_strip.png")):
        piece, glint = load(name), load(shine)
        if piece is None:
            continue
        for role in ("number", "highlight"):
            sheet.tile("%s (%s)" % (name[:-4], role), (piece.shape[1], piece.shape[0] + 22),
                       [(piece, sh[role], 0, 22), (piece, role, 0, 0)])
        if glint is not None:
            fw, fh = (180, 360) if "vertical" in name else (360, 180)
            cw, ch = glint.shape[1] // fw, glint.shape[0] // fh
            back = frame0_tiled(piece, fw, fh, cw, ch)
            sheet.tile(shine[:-4] + " over a matched piece", (glint.shape[1], glint.shape[0] + 22),
                       [(back, "highlight_shadow", 0, 22), (back, "highlight", 0, 0), (glint, "accent", 0, 0)])
        used.update((name, shine))

    # Buttons: shadow 12 px lower, face, and the caption or icon the game draws over it.
    for name in names:
        if name in BUTTON_FACES and name != "small_button_bg.png":
            img = load(name)
            layers = [(img, "number_shadow", 0, 12), (img, "number", 0, 0)]
            if name in CAPTIONS:
                layers.append((caption(CAPTIONS[name], img.shape[1], img.shape[0]), role_of(p, name, True), 0, 0))
            sheet.tile(name[:-4], (img.shape[1], img.shape[0] + 12), layers)
            used.add(name)
    bg = load("small_button_bg.png")
    for name in ICONS:
        icon = load(name)
        if icon is None or bg is None:
            continue
        sheet.tile(name[:-4], (146, 158), [(bg, "number_shadow", 0, 12), (bg, "number", 0, 0),
                                           (icon, role_of(p, name), 0, 0)])
        used.add(name)

    # The tutorial: both layers over each other.
    t0, t1 = load("tutorial_strip_0.png"), load("tutorial_strip_1.png")
    if t0 is not None and t1 is not None:
        for f in range(3):
            sheet.tile("tutorial page %d" % f, (1132, 940), [
                (t0[f * 940:(f + 1) * 940], role_of(p, "tutorial_strip_0.png"), 0, 0),
                (t1[f * 940:(f + 1) * 940], role_of(p, "tutorial_strip_1.png"), 0, 0)])

    # Clearing strip with its 4 px shadow.
    clear = load("piece_clear_strip.png")
    if clear is not None:
        sheet.tile("piece_clear_strip", (clear.shape[1], clear.shape[0] + 4),
                   [(clear, "highlight_shadow", 0, 4), (clear, "highlight", 0, 0)])
        used.add("piece_clear_strip.png")

    # Every file on its own as well, tinted with its role.
    for name in names:
        if name in used:
            continue
        img = load(name)
        sheet.tile(name[:-4], (img.shape[1], img.shape[0]), [(img, role_of(p, name), 0, 0)])
    return sheet


def main():
    global WINDOW_SCALE
    parser = argparse.ArgumentParser(description="contact sheet of graphics/2/")
    parser.add_argument("--palette", type=int, default=0)
    parser.add_argument("--all", action="store_true", help="also one sheet per palette, into --all-dir")
    parser.add_argument("--all-dir", default=os.path.join(tempfile.gettempdir(), "contact_sheets"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "contact_sheet.png"))
    parser.add_argument("--scale", type=float, default=WINDOW_SCALE, help="shrink factor (default: window scale)")
    parser.add_argument("--only", default="", help="only tiles whose label contains this text")
    args = parser.parse_args()
    WINDOW_SCALE = args.scale
    Sheet.only = args.only
    build(args.palette).render(args.out)
    if args.all:
        for i in range(len(PALETTES)):
            build(i).render(os.path.join(args.all_dir, "palette_%d.png" % i))


if __name__ == "__main__":
    main()
