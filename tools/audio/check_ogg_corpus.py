#!/usr/bin/python3
"""Checks the engine's OGG reading against libsndfile's on a folder of real encoders' files (not
committed, not part of CI): each file must pass the header check and the whole decode, and each link
must decode to as many frames as libsndfile gives for it, with the same samples (within SAME).

Usage: /usr/bin/python3 tools/audio/check_ogg_corpus.py BUILD/bench/bench_ogg_corpus FOLDER [--jobs N]
(needs python3-soundfile, python3-numpy). Each chain is split into its links (a page that begins a
stream after one that does not starts a link), and each link decoded by libsndfile as a file of its own.
Prints a line for each file that fails, then a summary.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import oggtools  # noqa: E402

# libvorbis under both; they differ only by float rounding, if at all.
SAME = 1e-6


def links_of(data):
    """The bytes of each link of a chained file made of whole pages."""
    out = []
    previous_bos = False
    for at, size in oggtools.pages(data):
        bos = data[at + 5] & 2 != 0
        if bos and not previous_bos:
            out.append(bytearray())
        out[-1] += data[at:at + size]
        previous_bos = bos
    return [bytes(link) for link in out]


def check(tool, path):
    data = open(path, "rb").read()
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        f32 = os.path.join(tmp, "links.f32")
        run = subprocess.run([tool, path, f32], capture_output=True, text=True)
        if run.returncode != 0:
            return path, [f"exit {run.returncode}: {run.stderr.strip()}"], 0
        lines = run.stdout.splitlines()
        for line in lines:
            if "refused" in line:
                problems.append(line)
        got = [tuple(int(x) for x in line.split()[1:]) for line in lines if line.startswith("link ")]
        samples = np.fromfile(f32, dtype="<f4") if os.path.exists(f32) else np.zeros(0, "<f4")
    references = [oggtools.decode_sndfile(link) for link in links_of(data)]
    if len(got) != len(references):
        problems.append(f"{len(got)} links, libsndfile {len(references)}")
    at = 0
    for i, ((channels, rate, frames), (ref, ref_rate)) in enumerate(zip(got, references)):
        mine = samples[at:at + frames * channels]
        at += frames * channels
        if channels != ref.shape[1] or rate != ref_rate:
            problems.append(f"link {i}: {channels} ch {rate} Hz, libsndfile {ref.shape[1]} ch {ref_rate} Hz")
            continue
        if frames != ref.shape[0]:
            problems.append(f"link {i}: {frames} frames, libsndfile {ref.shape[0]}")
            continue
        worst = float(np.max(np.abs(mine - ref.reshape(-1)))) if frames else 0.0
        if worst > SAME:
            problems.append(f"link {i}: samples differ by up to {worst:g}")
    return path, problems, len(references)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("folder")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    files = sorted(os.path.join(d, f) for d, _, names in os.walk(args.folder) for f in names if f.endswith(".ogg"))
    failed = links = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for path, problems, n in pool.map(lambda p: check(args.tool, p), files):
            links += n
            if problems:
                failed += 1
                print(f"{os.path.relpath(path, args.folder)}: " + "; ".join(problems))
    print(f"{len(files)} files, {links} links: {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
