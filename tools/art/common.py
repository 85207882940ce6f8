"""Shared drawing helpers for the image generators in tools/art/.

Every image is drawn once, in "design units" equal to the pixels of the scale-2 set, and rendered to
the exact pixel size of each scale folder ("1", "1.17", "2") by scaling the Cairo context. Most game
art is tinted by the palette at run time, so it is drawn in white and light greys on transparency.

Typical use:

    from common import write_image, plate, WHITE
    def draw(ctx):
        plate(ctx, 10, 10, 160, 160, radius=36, lip=14)
    write_image("dot.png", draw, {"1": (90, 90), "1.17": (105, 105), "2": (180, 180)})

Run the generators with /usr/bin/python3 (it has Cairo and numpy).
"""

import math
import os
import struct
import zlib

import cairo
import numpy as np

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# Scale folders under assets/graphics/, with the screen scale each stands for.
SCALES = (("1", 1.0), ("1.17", 1.17), ("2", 2.0))
SCALE_FOLDERS = tuple(name for name, _ in SCALES)
DESIGN_FOLDER = "2"

# Greys for tinted art: white takes the full palette colour, the others give shades of it.
WHITE = 1.0
LIGHT = 0.88
LIP = 0.78     # the darker lower lip of pieces and buttons
SHADE = 0.70

# The nine palettes (bg, number, highlight, numberShadow, highlightShadow, dark), 0xRRGGBB.
PALETTES = (
    dict(bg=0x371536, number=0xB78C86, highlight=0xFFD4FA, number_shadow=0x8F537D, highlight_shadow=0xCA9CCD, dark=True),
    dict(bg=0x1D0B27, number=0x37AC7D, highlight=0xC5F88C, number_shadow=0x256E6A, highlight_shadow=0x7DA762, dark=True),
    dict(bg=0x2C151C, number=0x625E7D, highlight=0x4EC1D1, number_shadow=0x4F3549, highlight_shadow=0x618EAE, dark=True),
    dict(bg=0x25242E, number=0xEEF4E4, highlight=0xFF6896, number_shadow=0xB0BAAC, highlight_shadow=0x9C4C9F, dark=True),
    dict(bg=0x281818, number=0x436559, highlight=0xDB9D71, number_shadow=0x3B3B43, highlight_shadow=0x808854, dark=True),
    dict(bg=0x07273D, number=0x90A39A, highlight=0xF2FFE8, number_shadow=0x767684, highlight_shadow=0xD3EBDB, dark=True),
    dict(bg=0xF9ADA3, number=0xF53664, highlight=0xFFF1DC, number_shadow=0xFA6769, highlight_shadow=0xFF9F74, dark=True),
    dict(bg=0xBDCDE6, number=0x99BDD5, highlight=0xD0E9E7, number_shadow=0x5E94C8, highlight_shadow=0x8AD0E8, dark=False),
    dict(bg=0x000C12, number=0xE7DEB5, highlight=0xFFAE22, number_shadow=0xA89782, highlight_shadow=0xE87A0F, dark=True),
)
ACCENT = 0xFFFFDE


def rgb(color):
    """0xRRGGBB -> (r, g, b) floats in 0..1."""
    return ((color >> 16) & 255) / 255.0, ((color >> 8) & 255) / 255.0, (color & 255) / 255.0


def grey(ctx, level=WHITE, alpha=1.0):
    """Sets a grey source (1.0 = white)."""
    ctx.set_source_rgba(level, level, level, alpha)


def graphics_path(folder, name):
    """Path of an image in a scale folder ("1", "1.17", "2") or another folder under graphics/."""
    return os.path.join(ASSETS, "graphics", folder, name)


# ---------------------------------------------------------------------------------------------
# Shapes


def rounded_rect(ctx, x, y, w, h, r):
    """Adds a rounded rectangle path (radius clamped to half the shorter side)."""
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def plate(ctx, x, y, w, h, radius, lip, face=WHITE, lip_level=LIP, alpha=1.0):
    """A rounded plate with a darker lower lip: the lip is the whole shape, the face sits `lip` higher.

    (x, y, w, h) is the full outline including the lip."""
    grey(ctx, lip_level, alpha)
    rounded_rect(ctx, x, y, w, h, radius)
    ctx.fill()
    grey(ctx, face, alpha)
    rounded_rect(ctx, x, y, w, h - lip, radius)
    ctx.fill()


def circle(ctx, cx, cy, r):
    """Adds a full circle path."""
    ctx.new_sub_path()
    ctx.arc(cx, cy, r, 0, 2 * math.pi)
    ctx.close_path()


def text_path(ctx, text, cx, cy, size, family="Comfortaa", bold=True):
    """Adds the outline of `text`, centred on (cx, cy) by its ink box, using a system font."""
    ctx.select_font_face(family, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    xb, yb, tw, th, _, _ = ctx.text_extents(text)
    ctx.move_to(cx - tw / 2 - xb, cy - th / 2 - yb)
    ctx.text_path(text)


# ---------------------------------------------------------------------------------------------
# Surfaces and PNG output


def new_surface(w, h):
    """A transparent ARGB surface and its context."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return surface, ctx


def to_rgba(surface):
    """Un-premultiplied RGBA uint8 array (h, w, 4) of an ARGB32 surface."""
    surface.flush()
    w, h, stride = surface.get_width(), surface.get_height(), surface.get_stride()
    buf = np.frombuffer(surface.get_data(), dtype=np.uint8).reshape(h, stride)[:, : w * 4]
    bgra = buf.reshape(h, w, 4).astype(np.float64)
    a = bgra[:, :, 3:4]
    with np.errstate(divide="ignore", invalid="ignore"):
        rgb_ = np.where(a > 0, bgra[:, :, :3] * 255.0 / a, 0.0)
    out = np.empty((h, w, 4), dtype=np.uint8)
    out[:, :, 0] = np.clip(np.rint(rgb_[:, :, 2]), 0, 255)
    out[:, :, 1] = np.clip(np.rint(rgb_[:, :, 1]), 0, 255)
    out[:, :, 2] = np.clip(np.rint(rgb_[:, :, 0]), 0, 255)
    out[:, :, 3] = bgra[:, :, 3]
    return out


def clear_frame_borders(rgba, frame_w, frame_h):
    """Makes the outermost pixel ring of every frame fully transparent, so that nothing bleeds into a
    neighbouring frame or wraps around when the texture is filtered."""
    h, w = rgba.shape[:2]
    for x in range(0, w, frame_w):
        rgba[:, x, :] = 0
        rgba[:, min(w, x + frame_w) - 1, :] = 0
    for y in range(0, h, frame_h):
        rgba[y, :, :] = 0
        rgba[min(h, y + frame_h) - 1, :, :] = 0
    return rgba


def _png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def encode_png(rgba):
    """8-bit RGBA PNG bytes of an (h, w, 4) uint8 array; colour of fully transparent pixels is zeroed
    so they compress well."""
    rgba = rgba.copy()
    rgba[rgba[:, :, 3] == 0] = 0
    h, w = rgba.shape[:2]
    raw = _filter_rows(rgba.reshape(h, w * 4), 4)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", ihdr)
            + _png_chunk(b"IDAT", zlib.compress(raw, 9)) + _png_chunk(b"IEND", b""))


def encode_palette_png(indices, palette_rgba):
    """8-bit palette PNG bytes: `indices` (h, w) uint8, `palette_rgba` a list of (r, g, b, a) tuples."""
    h, w = indices.shape
    raw = b"".join(b"\x00" + indices[y].tobytes() for y in range(h))
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)
    plte = b"".join(bytes(c[:3]) for c in palette_rgba)
    trns = bytes(c[3] for c in palette_rgba)
    return (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", ihdr) + _png_chunk(b"PLTE", plte)
            + _png_chunk(b"tRNS", trns) + _png_chunk(b"IDAT", zlib.compress(raw, 9)) + _png_chunk(b"IEND", b""))


def _filter_rows(rows, bpp):
    """Per-row PNG filter choice (None, Sub, Up, Paeth) by the smallest sum of absolute values."""
    rows = rows.astype(np.int16)
    h, n = rows.shape
    prev = np.vstack([np.zeros((1, n), np.int16), rows[:-1]])
    left = np.hstack([np.zeros((h, bpp), np.int16), rows[:, :-bpp]])
    upleft = np.hstack([np.zeros((h, bpp), np.int16), prev[:, :-bpp]])
    p = left + prev - upleft
    pa, pb, pc = np.abs(p - left), np.abs(p - prev), np.abs(p - upleft)
    paeth = np.where((pa <= pb) & (pa <= pc), left, np.where(pb <= pc, prev, upleft))
    candidates = [rows, rows - left, rows - prev, rows - paeth]
    filtered = [(c & 0xFF).astype(np.uint8) for c in candidates]
    cost = np.stack([np.abs(f.astype(np.int8).astype(np.int32)).sum(axis=1) for f in filtered])
    best = cost.argmin(axis=0)
    out = bytearray()
    choice = [0, 1, 2, 4]
    for y in range(h):
        out.append(choice[best[y]])
        out += filtered[best[y]][y].tobytes()
    return bytes(out)


def save_rgba(path, rgba):
    """Writes an RGBA array as PNG, creating folders."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(encode_png(rgba))


# ---------------------------------------------------------------------------------------------
# Rendering one drawing at the three scales


def render(draw, design_size, out_size, clear_border=True):
    """Renders draw(ctx) (design units) into an out_size surface; returns the RGBA array."""
    dw, dh = design_size
    w, h = out_size
    surface, ctx = new_surface(w, h)
    ctx.scale(w / dw, h / dh)
    draw(ctx)
    rgba = to_rgba(surface)
    if clear_border:
        clear_frame_borders(rgba, w, h)
    return rgba


def write_image(name, draw, sizes, design_size=None, clear_border=True):
    """Renders a single image to each scale folder.

    sizes: {folder: (w, h)} for the folders that hold the image. The drawing is in units of the
    design size (default: the scale-2 size, else the largest listed)."""
    if design_size is None:
        design_size = sizes.get(DESIGN_FOLDER) or max(sizes.values())
    for folder, size in sizes.items():
        save_rgba(graphics_path(folder, name), render(draw, design_size, size, clear_border))


def render_sheet(draw_frame, count, frame_design, frame_size, columns, clear_border=True):
    """Renders `count` frames (numbered row by row) into one sheet array.

    draw_frame(ctx, i) draws frame i in design units of frame_design = (w, h), with the origin at the
    frame's top-left; each frame is clipped to its cell."""
    fw, fh = frame_size
    rows = (count + columns - 1) // columns
    surface, ctx = new_surface(fw * columns, fh * rows)
    for i in range(count):
        ctx.save()
        ctx.translate((i % columns) * fw, (i // columns) * fh)
        ctx.rectangle(0, 0, fw, fh)
        ctx.clip()
        ctx.scale(fw / frame_design[0], fh / frame_design[1])
        draw_frame(ctx, i)
        ctx.restore()
    rgba = to_rgba(surface)
    if clear_border:
        clear_frame_borders(rgba, fw, fh)
    return rgba


def write_sheet(name, draw_frame, count, layouts, frame_design=None, clear_border=True):
    """Renders a sprite sheet to each scale folder.

    layouts: {folder: (frame_w, frame_h, columns)}. The frame design size defaults to the scale-2
    frame size."""
    if frame_design is None:
        l2 = layouts.get(DESIGN_FOLDER) or max(layouts.values())
        frame_design = (l2[0], l2[1])
    for folder, (fw, fh, cols) in layouts.items():
        rgba = render_sheet(draw_frame, count, frame_design, (fw, fh), cols, clear_border)
        save_rgba(graphics_path(folder, name), rgba)


def strokes_ok(design_width, design_size, smallest_size):
    """Whether a stroke of design_width stays at least 3 px wide at the smallest rendered size."""
    return design_width * smallest_size / design_size >= 3.0


def from_rgba(rgba):
    """An ARGB32 Cairo surface from an un-premultiplied RGBA uint8 array (h, w, 4)."""
    h, w = rgba.shape[:2]
    a = rgba[:, :, 3:4].astype(np.float64) / 255.0
    pre = np.rint(rgba[:, :, :3].astype(np.float64) * a).astype(np.uint8)
    bgra = np.empty((h, w, 4), dtype=np.uint8)
    bgra[:, :, 0] = pre[:, :, 2]
    bgra[:, :, 1] = pre[:, :, 1]
    bgra[:, :, 2] = pre[:, :, 0]
    bgra[:, :, 3] = rgba[:, :, 3]
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    data = np.zeros((h, stride), dtype=np.uint8)
    data[:, : w * 4] = bgra.reshape(h, w * 4)
    return cairo.ImageSurface.create_for_data(bytearray(data.tobytes()), cairo.FORMAT_ARGB32, w, h, stride)


def load_rgba(path):
    """Un-premultiplied RGBA array of a PNG file."""
    return to_rgba(cairo.ImageSurface.create_from_png(path))
