#!/usr/bin/python3
"""Writes tests/data/audio/real/: short OGG Vorbis files from four real encoders, each with the reference
decode its samples must equal, and references.tsv, which says where each link's samples are.

Run from the repository root with Debian's Python: /usr/bin/python3 tools/audio/make_real_oggs.py
(needs vorbis-tools, ffmpeg, python3-soundfile, python3-numpy). Deterministic: the same tool versions
give the same bytes. Before writing, it checks that libsndfile's float decode, libvorbisfile's float
decode (of the whole chained file, link by link) and oggdec's 16-bit decode agree, and that each link's
decode has exactly as many frames as its last granule position says.
"""

import argparse
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oggtools  # noqa: E402

OUT = "tests/data/audio/real"
SECONDS = 0.03


def frames(rate, seconds=SECONDS):
    return int(round(rate * seconds))


def plan():
    """(file name, encoder, [(channels, rate, frames, quality), ...] one per link)."""
    files = []
    for enc in oggenc_like():
        low = 0 if enc == "sndfile" else -1
        for q in (low, 3, 10):
            files.append((f"{enc}_q{q}_44100_2ch.ogg", enc, [(2, 44100, frames(44100), q)]))
        if enc != "ffvorbis":  # ffmpeg's own encoder writes stereo only
            for ch in (6, 8):
                files.append((f"{enc}_q3_44100_{ch}ch.ogg", enc, [(ch, 44100, frames(44100), 3)]))
        for rate in (8000, 96000):
            files.append((f"{enc}_q3_{rate}_2ch.ogg", enc, [(2, rate, frames(rate), 3)]))
        # Short links, each of a different length, so that every link's end is trimmed differently. A link
        # is mostly its setup header (3-4 KB), and libsndfile and ffmpeg over libvorbisenc write the same
        # setup as oggenc, so only oggenc's chain has 64 links; the others have 4, which is already past
        # what four of the costliest accepted books could build.
        links = 64 if enc == "oggenc" else 4
        files.append((f"{enc}_chain{links}.ogg", enc, [(2, 44100, 64 + (i * 37) % 97, 3) for i in range(links)]))
        if enc == "ffvorbis":
            mixed = [(2, 8000, 200, 3), (2, 44100, 500, 3), (2, 96000, 600, 3), (2, 22050, 300, 3)]
        else:
            mixed = [(1, 8000, 200, 3), (2, 44100, 500, 3), (6, 48000, 300, 3), (8, 22050, 200, 3),
                     (2, 96000, 600, 3)]
        files.append((f"{enc}_chain_mixed.ogg", enc, mixed))
    return files


def oggenc_like():
    return oggtools.ENCODERS


def last_granule(data):
    at, _ = oggtools.pages(data)[-1]
    return struct.unpack_from("<q", data, at + 6)[0]


def make(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    rows = []
    serial_base = 0x5EED0000
    for index, (name, encoder, links) in enumerate(plan()):
        link_bytes, references = [], []
        for number, (channels, rate, count, quality) in enumerate(links):
            seed = index * 100 + number
            samples = oggtools.signal(count, channels, rate, seed)
            data = oggtools.encode(encoder, samples, rate, quality, serial_base + seed)
            reference, decoded_rate = oggtools.decode_sndfile(data)
            assert decoded_rate == rate and reference.shape[1] == channels, name
            assert len(reference) == last_granule(data), (name, number, len(reference), last_granule(data))
            if len(links) == 1:
                ints = oggtools.decode_oggdec(data).reshape(-1, channels) / 32768.0
                assert ints.shape == reference.shape, name
                assert np.abs(ints - reference).max() <= 0.5 / 32768 + 1e-9, name
            link_bytes.append(data)
            references.append(reference)
        whole = b"".join(link_bytes)
        by_vorbisfile = oggtools.decode_vorbisfile(whole)
        assert len(by_vorbisfile) == len(links), name
        for (decoded, rate), reference, link in zip(by_vorbisfile, references, links):
            assert rate == link[1] and np.array_equal(decoded, reference), name
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(whole)
        ref_name = name[:-4] + ".f32"
        offset = 0
        with open(os.path.join(out_dir, ref_name), "wb") as f:
            for number, (reference, data) in enumerate(zip(references, link_bytes)):
                raw = reference.astype("<f4").tobytes()
                f.write(raw)
                channels, rate = oggtools.identification(data)
                quality = links[number][3]
                rows.append((name, number, oggtools.serials(data)[0], channels, rate, len(reference),
                             ref_name, offset, encoder, quality))
                offset += len(raw)
        print(f"{name}: {len(links)} link(s), {len(whole)} bytes", file=sys.stderr)
    with open(os.path.join(out_dir, "references.tsv"), "w") as f:
        f.write("file\tlink\tserial\tchannels\trate\tframes\treference\toffset\tencoder\tquality\n")
        for row in rows:
            f.write("\t".join(str(v) for v in row) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=OUT, help="folder to write (default: %(default)s)")
    parser.add_argument("--versions", action="store_true", help="print the tool versions and stop")
    args = parser.parse_args()
    if args.versions:
        print("\n".join(oggtools.tool_versions()))
        return
    make(args.out)


if __name__ == "__main__":
    main()
