#!/usr/bin/env python3
"""Every generated asset matches the catalogue (tools/assets/catalogue.tsv), the catalogue itself has the
shape the executable relies on, and the checker really notices broken files.

Run from the repository root (CTest does): python3 tests/tools/test_assets.py
"""

import os
import struct
import sys
import tempfile
import unittest
import wave
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "assets"))

import check_assets  # noqa: E402


def png_bytes(width, height, colour_type=6):
    """A minimal valid PNG header and an empty image body; the checker only reads IHDR."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IEND", b"")


def ogg_page(granule, serial, sequence, body, header_type=0):
    segments = []
    rest = len(body)
    while rest >= 255:
        segments.append(255)
        rest -= 255
    segments.append(rest)
    return (b"OggS" + bytes([0, header_type]) + struct.pack("<qIII", granule, serial, sequence, 0)
            + bytes([len(segments)]) + bytes(segments) + body)


def vorbis_bytes(channels, rate, samples):
    """An Ogg stream with a Vorbis identification header and a last page at the given granule."""
    ident = b"\x01vorbis" + struct.pack("<IBIiiiBB", 0, channels, rate, 0, 128000, 0, 0xB8, 1)
    return (ogg_page(0, 7, 0, ident, header_type=2) + ogg_page(samples // 2, 7, 1, b"x" * 300)
            + ogg_page(samples, 7, 2, b"y" * 10, header_type=4))


def write_wav(path, channels, rate, frames, width=2):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(b"\x00" * (frames * channels * width))


class CatalogueShape(unittest.TestCase):
    """The catalogue lists the 145 embedded ids with the kinds and folders the game asks for."""

    @classmethod
    def setUpClass(cls):
        cls.rows = check_assets.read_catalogue(os.path.join(ROOT, "tools", "assets", "catalogue.tsv"))
        cls.by_id = {r["id"]: r for r in cls.rows}

    def test_ids_and_kinds(self):
        self.assertEqual(len(self.rows), 145)
        self.assertEqual(len(self.by_id), 145, "duplicate ids")
        kinds = {}
        for r in self.rows:
            kinds[r["kind"]] = kinds.get(r["kind"], 0) + 1
        self.assertEqual(kinds, {"IMAGE": 117, "SOUND": 26, "MUSIC": 1, "FONT": 1})
        self.assertEqual(self.by_id["audio/theme.ogg"]["kind"], "MUSIC")
        self.assertEqual(self.by_id["audio/title.ogg"]["kind"], "SOUND")

    def test_scale_folders(self):
        for folder, count in (("1", 36), ("1.17", 36), ("2", 35)):
            names = [i for i in self.by_id if i.startswith("graphics/%s/" % folder)]
            self.assertEqual(len(names), count, folder)
        self.assertIn("graphics/1.17/tutorial_strip.png", self.by_id)
        self.assertNotIn("graphics/2/tutorial_strip.png", self.by_id)

    def test_layouts_that_change_between_scales(self):
        cases = [
            ("graphics/1/piece_horizontal.png", 1080, 90, 180, 90),
            ("graphics/1.17/piece_horizontal.png", 210, 630, 210, 105),
            ("graphics/2/horizontal_shine_strip.png", 360, 2520, 360, 180),
            ("graphics/1.17/resume_button.png", 267, 85, 267, 85),
            ("graphics/1/piece_particle.png", 60, 30, 30, 30),
            ("graphics/2/piece_particle.png", 120, 60, 30, 30),
            ("graphics/2/faces.png", 3020, 364, 302, 182),
            ("graphics/debug/console_logo.png", 256, 256, 256, 256),
        ]
        for asset_id, w, h, fw, fh in cases:
            r = self.by_id[asset_id]
            self.assertEqual((int(r["width"]), int(r["height"]), int(r["frame_w"]), int(r["frame_h"])),
                             (w, h, fw, fh), asset_id)
        self.assertEqual(self.by_id["graphics/debug/console_output.png"]["format"], "PNG-PALETTE")


class GeneratedAssets(unittest.TestCase):
    """Every id exists under assets/ and matches its row; the text font is there too."""

    def test_all_assets_match(self):
        missing, wrong, _ = check_assets.check(ROOT)
        report = ["missing: " + m for m in missing]
        report += ["%s: %s" % (i, "; ".join(p)) for i, p in wrong.items()]
        self.assertEqual(report, [])


class CheckerFindsFaults(unittest.TestCase):
    """The checker on a small fake tree: it accepts good files and names each kind of fault."""

    HEADER = "id\tkind\tformat\twidth\theight\tlayout\tframe_w\tframe_h\tframes\tchannels\trate\tlength\n"

    def make_tree(self, rows, files):
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        root = tmp.name
        os.makedirs(os.path.join(root, "tools", "assets"))
        with open(os.path.join(root, "tools", "assets", "catalogue.tsv"), "w") as f:
            f.write("# test catalogue\n" + self.HEADER + "".join("\t".join(r) + "\n" for r in rows))
        for rel, data in files.items():
            path = os.path.join(root, "assets", rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if callable(data):
                data(path)
            else:
                with open(path, "wb") as f:
                    f.write(data)
        return root

    def run_check(self, rows, files):
        files.setdefault("font/cozy.ttf", b"\x00\x01\x00\x00" + b"\x00" * 40)
        return check_assets.check(self.make_tree(rows, files))

    def image_row(self, asset_id, w, h, layout="single", fw=None, fh=None, frames=1, fmt="PNG-RGBA"):
        fw, fh = (w, h) if fw is None else (fw, fh)
        return [asset_id, "IMAGE", fmt, str(w), str(h), layout, str(fw), str(fh), str(frames), "", "", ""]

    def sound_row(self, asset_id, fmt, channels, length):
        return [asset_id, "SOUND", fmt, "", "", "", "", "", "", str(channels), "44100", length]

    def test_good_tree_passes(self):
        rows = [self.image_row("graphics/2/strip.png", 360, 180, "grid", 180, 180, 2),
                self.image_row("graphics/debug/p.png", 20, 20, fmt="PNG-PALETTE"),
                self.sound_row("audio/a.ogg", "OGG", 2, "0.50"),
                self.sound_row("audio/b.wav", "WAV16", 1, "0.11")]
        files = {"graphics/2/strip.png": png_bytes(360, 180), "graphics/debug/p.png": png_bytes(20, 20, 3),
                 "audio/a.ogg": vorbis_bytes(2, 44100, 22050),
                 "audio/b.wav": lambda p: write_wav(p, 1, 44100, 4851)}
        self.assertEqual(self.run_check(rows, files)[:2], ([], {}))

    def test_each_fault_is_named(self):
        cases = [
            ("wrong size", self.image_row("i.png", 90, 90), png_bytes(90, 91), "size 90×91"),
            ("not a multiple", self.image_row("i.png", 540, 180, "grid", 90, 180, 6), png_bytes(545, 180),
             "whole multiple"),
            ("frame count", self.image_row("i.png", 540, 180, "grid", 90, 180, 5), png_bytes(540, 180),
             "6 frames"),
            ("palette expected", self.image_row("i.png", 20, 20, fmt="PNG-PALETTE"), png_bytes(20, 20, 6),
             "colour type 6"),
            ("not a png", self.image_row("i.png", 20, 20), b"GIF89a" + b"\x00" * 40, "not a PNG"),
            ("ogg length", self.sound_row("s.ogg", "OGG", 2, "0.50"), vorbis_bytes(2, 44100, 23100), "length"),
            ("ogg mono", self.sound_row("s.ogg", "OGG", 2, "0.50"), vorbis_bytes(1, 44100, 22050), "1 channels"),
            ("ogg rate", self.sound_row("s.ogg", "OGG", 2, "0.50"), vorbis_bytes(2, 22050, 11025), "22050 Hz"),
            ("wav length", self.sound_row("s.wav", "WAV16", 1, "0.11"),
             lambda p: write_wav(p, 1, 44100, 44100 // 2), "length"),
            ("wav 8-bit", self.sound_row("s.wav", "WAV16", 1, "0.11"),
             lambda p: write_wav(p, 1, 44100, 4851, width=1), "8-bit"),
            ("truncated ogg", self.sound_row("s.ogg", "OGG", 2, "0.50"), vorbis_bytes(2, 44100, 22050)[:-5],
             "unreadable"),
        ]
        for name, row, data, expected in cases:
            with self.subTest(name):
                missing, wrong, _ = self.run_check([row], {row[0]: data})
                self.assertEqual(missing, [])
                self.assertIn(row[0], wrong)
                self.assertTrue(any(expected in p for p in wrong[row[0]]), wrong[row[0]])

    def test_missing_files_are_listed(self):
        rows = [self.image_row("graphics/1/dot.png", 90, 90)]
        missing, wrong, total = check_assets.check(self.make_tree(rows, {}))
        self.assertEqual(missing, ["graphics/1/dot.png", "font/cozy.ttf"])
        self.assertEqual((wrong, total), ({}, 2))


if __name__ == "__main__":
    unittest.main()
