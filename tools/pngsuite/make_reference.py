#!/usr/bin/python3
"""Writes the pixels a reference decoder (Pillow) gives for every valid PngSuite file.

Usage: tools/pngsuite/make_reference.py [SUITE_DIR] [OUT_FILE]
(defaults: tests/data/pngsuite and tests/data/pngsuite/reference.bin.z)

Each file is decoded with its gAMA, cHRM, sRGB, iCCP and sBIT chunks removed, so that the pixels are
the stored samples: the engine's tests remove the same chunks before decoding. The pixels are what a
browser shows at 8 bits per channel, stored as the engine holds them: 0xAARRGGBB, not premultiplied.

- 16-bit samples become the nearest 8-bit value, round(v * 255 / 65535). Pillow keeps only the high
  byte of 16-bit colour, so the low bytes are read too (its little-endian unpackers, given big-endian
  data, take the low byte; grey and alpha at 16 bits are read as four 8-bit channels), and the value is
  rounded from both.
- Grey of 1, 2 or 4 bits is scaled to 8 bits (v * 255 / (2^depth - 1)), as Pillow does.
- A tRNS colour (grey or RGB) makes alpha 0 where the stored samples equal it at the file's depth, and
  255 elsewhere. Pillow compares the tRNS value of grey below 8 bits with the scaled sample, which
  makes tbbn0g04's transparent level (15 of 4 bits) opaque; comparing stored samples, as the PNG format
  says, gives the right pixels for it.
- Palette files go through Pillow's own RGBA conversion (palette and tRNS alphas).

The output is deterministic: files in name order, each as its name's length (1 byte), the name, width
and height (32-bit little-endian), then width x height pixels (32-bit little-endian); all of it
compressed with zlib at level 9.
"""
import io
import os
import struct
import sys
import zlib

from PIL import Image

DROPPED = {b"gAMA", b"cHRM", b"sRGB", b"iCCP", b"sBIT"}


def chunks(data):
    at = 8
    while at + 12 <= len(data):
        (length,) = struct.unpack(">I", data[at : at + 4])
        yield data[at + 4 : at + 8], data[at + 8 : at + 8 + length], data[at : at + 12 + length]
        at += 12 + length


def stripped(data):
    return data[:8] + b"".join(whole for kind, _, whole in chunks(data) if kind not in DROPPED)


def to8(v):
    return (v * 255 + 32767) // 65535


def decoded(data, rawmode=None):
    im = Image.open(io.BytesIO(data))
    if rawmode:
        tile = im.tile[0]
        im.tile = [(tile[0], tile[1], tile[2], rawmode)]
    im.load()
    return im


def pixels(data):
    header = next(body for kind, body, _ in chunks(data) if kind == b"IHDR")
    width, height, depth, color = struct.unpack(">IIBB", header[:10])
    trns = next((body for kind, body, _ in chunks(data) if kind == b"tRNS"), None)
    n = width * height
    if color == 3:
        rgba = list(decoded(data).convert("RGBA").getdata())
        return width, height, rgba
    if color == 0:
        if depth == 16:
            samples = list(decoded(data).getdata())
            grey = [to8(v) for v in samples]
        else:
            grey = list(decoded(data).convert("L").getdata())
            samples = [g * ((1 << depth) - 1) // 255 for g in grey]
        key = struct.unpack(">H", trns[:2])[0] if trns else None
        alpha = [0 if key is not None and s == key else 255 for s in samples]
        return width, height, [(g, g, g, a) for g, a in zip(grey, alpha)]
    if color == 2:
        if depth == 16:
            hi = list(decoded(data, "RGB;16B").getdata())
            lo = list(decoded(data, "RGB;16L").getdata())
            samples = [tuple(h * 256 + l for h, l in zip(p, q)) for p, q in zip(hi, lo)]
            rgb = [tuple(to8(v) for v in s) for s in samples]
        else:
            samples = rgb = list(decoded(data).convert("RGB").getdata())
        key = struct.unpack(">HHH", trns[:6]) if trns else None
        return width, height, [(*c, 0 if key is not None and s == key else 255) for c, s in zip(rgb, samples)]
    if color == 4:
        if depth == 16:
            raw = list(decoded(data, "RGBA").getdata())  # grey high, grey low, alpha high, alpha low
            out = []
            for gh, gl, ah, al in raw:
                g = to8(gh * 256 + gl)
                out.append((g, g, g, to8(ah * 256 + al)))
            return width, height, out
        return width, height, list(decoded(data).convert("RGBA").getdata())
    if color == 6:
        if depth == 16:
            hi = list(decoded(data, "RGBA;16B").getdata())
            lo = list(decoded(data, "RGBA;16L").getdata())
            return width, height, [tuple(to8(h * 256 + l) for h, l in zip(p, q)) for p, q in zip(hi, lo)]
        return width, height, list(decoded(data).convert("RGBA").getdata())
    raise ValueError("colour type %d" % color)


def main():
    suite = sys.argv[1] if len(sys.argv) > 1 else "tests/data/pngsuite"
    out_file = sys.argv[2] if len(sys.argv) > 2 else os.path.join(suite, "reference.bin.z")
    out = bytearray()
    for name in sorted(os.listdir(suite)):
        if not name.endswith(".png") or name.startswith("x"):
            continue
        with open(os.path.join(suite, name), "rb") as f:
            data = stripped(f.read())
        width, height, rgba = pixels(data)
        assert len(rgba) == width * height, name
        out += bytes([len(name)]) + name.encode() + struct.pack("<II", width, height)
        out += b"".join(struct.pack("<I", a << 24 | r << 16 | g << 8 | b) for r, g, b, a in rgba)
    with open(out_file, "wb") as f:
        f.write(zlib.compress(bytes(out), 9))


if __name__ == "__main__":
    main()
