#!/usr/bin/env python3
"""Checks the generated assets under assets/ against tools/assets/catalogue.tsv.

For every catalogue id: the file exists; images have the listed pixel size, PNG colour type and a
frame layout that fits the sheet; sounds have the listed format, channel count, sample rate and
length (within 0.02 s); fonts are TrueType files. The game's text font "font/cozy.ttf", which the
catalogue does not embed, must exist too.

Standard library only, so that it runs anywhere CTest runs. Exit status 0 when everything matches.
Usage: check_assets.py [--root REPO]
"""

import argparse
import os
import struct
import sys
import wave

LENGTH_TOLERANCE = 0.02
EXTRA_FONTS = ("font/cozy.ttf",)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PNG_COLOUR_TYPES = {"PNG-RGBA": 6, "PNG-PALETTE": 3}


def read_catalogue(path):
    """Rows of the catalogue as dicts keyed by the header's column names."""
    rows = []
    header = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if header is None:
                header = fields
                continue
            rows.append(dict(zip(header, fields)))
    return rows


def png_header(data):
    """(width, height, bit depth, colour type) from a PNG's IHDR chunk."""
    if len(data) < 33 or data[:8] != PNG_SIGNATURE or data[12:16] != b"IHDR":
        raise ValueError("not a PNG file")
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    return width, height, depth, colour


def ogg_pages(data):
    """Yields (granule position, serial, page body) of each Ogg page."""
    pos = 0
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS" or pos + 27 > len(data):
            raise ValueError("broken Ogg page at byte %d" % pos)
        granule, serial = struct.unpack("<qI", data[pos + 6:pos + 18])
        segments = data[pos + 26]
        table = data[pos + 27:pos + 27 + segments]
        body_start = pos + 27 + segments
        body_end = body_start + sum(table)
        if body_end > len(data):
            raise ValueError("truncated Ogg page at byte %d" % pos)
        yield granule, serial, data[body_start:body_end]
        pos = body_end


def vorbis_info(data):
    """(channels, rate, length in seconds) of an Ogg Vorbis file: the identification header gives
    channels and rate, the last page's granule position the number of samples."""
    pages = list(ogg_pages(data))
    if not pages:
        raise ValueError("empty Ogg file")
    first = pages[0][2]
    if first[:7] != b"\x01vorbis":
        raise ValueError("first Ogg packet is not a Vorbis identification header")
    channels = first[11]
    rate = struct.unpack("<I", first[12:16])[0]
    granule = max(g for g, serial, _ in pages if serial == pages[0][1])
    if rate <= 0 or granule < 0:
        raise ValueError("bad Vorbis rate or granule position")
    return channels, rate, granule / rate


def wav_info(path):
    """(channels, rate, sample width in bytes, length in seconds) of a PCM WAV file."""
    with wave.open(path, "rb") as w:
        rate = w.getframerate()
        return w.getnchannels(), rate, w.getsampwidth(), w.getnframes() / rate


def is_truetype(data):
    return len(data) > 12 and data[:4] in (b"\x00\x01\x00\x00", b"true", b"OTTO")


def check_image(row, data):
    problems = []
    width, height, depth, colour = png_header(data)
    want_w, want_h = int(row["width"]), int(row["height"])
    if (width, height) != (want_w, want_h):
        problems.append("size %d×%d, expected %d×%d" % (width, height, want_w, want_h))
    want_colour = PNG_COLOUR_TYPES[row["format"]]
    if depth != 8 or colour != want_colour:
        problems.append("PNG depth %d colour type %d, expected depth 8 colour type %d" % (depth, colour, want_colour))
    fw, fh = int(row["frame_w"]), int(row["frame_h"])
    layout = row["layout"]
    if layout == "grid":
        if width % fw or height % fh:
            problems.append("sheet %d×%d is not a whole multiple of the frame %d×%d" % (width, height, fw, fh))
        elif (width // fw) * (height // fh) != int(row["frames"]):
            problems.append("sheet holds %d frames, expected %s" % ((width // fw) * (height // fh), row["frames"]))
    elif layout == "corner":
        if fw > width or fh > height:
            problems.append("frame %d×%d does not fit the image %d×%d" % (fw, fh, width, height))
    elif layout == "single":
        if (fw, fh) != (want_w, want_h):
            problems.append("catalogue row: a single image's frame must be the whole image")
    else:
        problems.append("catalogue row: unknown layout %r" % layout)
    return problems


def check_sound(row, path, data):
    problems = []
    if row["format"] == "OGG":
        if data[:4] != b"OggS":
            return ["not an Ogg file"]
        channels, rate, length = vorbis_info(data)
    elif row["format"] == "WAV16":
        if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
            return ["not a WAV file"]
        channels, rate, width, length = wav_info(path)
        if width != 2:
            problems.append("%d-bit samples, expected 16-bit" % (8 * width))
    else:
        return ["catalogue row: unknown sound format %r" % row["format"]]
    if channels != int(row["channels"]):
        problems.append("%d channels, expected %s" % (channels, row["channels"]))
    if rate != int(row["rate"]):
        problems.append("%d Hz, expected %s Hz" % (rate, row["rate"]))
    want = float(row["length"])
    if abs(length - want) > LENGTH_TOLERANCE:
        problems.append("length %.3f s, expected %.2f s (±%.2f)" % (length, want, LENGTH_TOLERANCE))
    return problems


def check_row(root, row):
    """Problems of one catalogue id; None when its file is missing."""
    path = os.path.join(root, "assets", row["id"])
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    try:
        kind = row["kind"]
        if kind == "IMAGE":
            return check_image(row, data)
        if kind in ("SOUND", "MUSIC"):
            return check_sound(row, path, data)
        if kind == "FONT":
            return [] if is_truetype(data) else ["not a TrueType/OpenType font"]
        return ["catalogue row: unknown kind %r" % kind]
    except (ValueError, wave.Error, EOFError, struct.error, IndexError) as e:
        return ["unreadable: %s" % e]


def check(root):
    """(missing ids, {id: problems}) for the whole catalogue plus the extra fonts."""
    rows = read_catalogue(os.path.join(root, "tools", "assets", "catalogue.tsv"))
    rows += [{"id": font, "kind": "FONT", "format": "TTF"} for font in EXTRA_FONTS]
    missing, wrong = [], {}
    seen = set()
    for row in rows:
        if row["id"] in seen:
            wrong[row["id"]] = ["catalogue row: duplicate id"]
            continue
        seen.add(row["id"])
        problems = check_row(root, row)
        if problems is None:
            missing.append(row["id"])
        elif problems:
            wrong[row["id"]] = problems
    return missing, wrong, len(rows)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    default_root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    parser.add_argument("--root", default=default_root, help="repository root (default: this checkout)")
    args = parser.parse_args(argv)
    missing, wrong, total = check(args.root)
    for asset_id in missing:
        print("MISSING  %s" % asset_id)
    for asset_id, problems in wrong.items():
        for problem in problems:
            print("WRONG    %s: %s" % (asset_id, problem))
    good = total - len(missing) - len(wrong)
    print("%d of %d assets match the catalogue; %d missing, %d wrong" % (good, total, len(missing), len(wrong)))
    return 0 if not missing and not wrong else 1


if __name__ == "__main__":
    sys.exit(main())
