#!/usr/bin/python3
"""Reads every link of OGG Vorbis files and prints what its headers ask of a decoder: channels, rate,
block sizes, codebooks (count, entries, the values they build), floors, residues, mappings and modes.
It is how the decoder's per-link bounds were measured on real encoders' output.

Usage: vorbis_setup.py [--links] [--by DEPTH] FILE_OR_FOLDER...
  --links   a line per link (tab-separated, with a header line)
  --by N    group the maxima by the first N folder names under each given folder (default 1: by
            encoder when the folders are named after encoders); 0: one group
Without --links it prints, for each group and overall, the largest value of each figure and the
file that has it. Needs only Python 3.
"""

import argparse
import os
import sys


class Bits:
    """Bits of a packet as Vorbis packs them: each value's lowest bit first."""

    def __init__(self, data):
        self.data = data
        self.at = 0
        self.size = len(data) * 8

    def skip(self, count):
        if self.at + count > self.size:
            raise EOFError("the packet ends")
        self.at += count

    def read(self, count):
        if count == 0:
            return 0
        if self.at + count > self.size:
            raise EOFError("the packet ends")
        first = self.at // 8
        chunk = int.from_bytes(self.data[first:(self.at + count + 7) // 8 + 1], "little")
        value = (chunk >> (self.at % 8)) & ((1 << count) - 1)
        self.at += count
        return value


def ilog(value):
    return value.bit_length() if value > 0 else 0


def lookup1_values(entries, dimensions):
    r = int(round(entries ** (1.0 / dimensions))) + 1 if dimensions else 0
    while r > 0 and r ** dimensions > entries:
        r -= 1
    return r


# ------------------------------------------------------------------------------------------ OGG packets

def links(data):
    """Each link's three header packets (a list per link, in file order) and its audio packet count.
    A link is a stream whose first page begins it; streams that start together are one link each."""
    at = 0
    streams = {}  # serial -> dict(packets=[...], partial=bytes)
    order = []
    while at + 27 <= len(data):
        if data[at:at + 4] != b"OggS":
            found = data.find(b"OggS", at + 1)
            if found < 0:
                break
            at = found
            continue
        segments = data[at + 26]
        lacing = data[at + 27:at + 27 + segments]
        body = at + 27 + segments
        serial = int.from_bytes(data[at + 14:at + 18], "little")
        flags = data[at + 5]
        if flags & 2 or serial not in streams:
            streams[serial] = {"packets": [], "partial": b"", "audio": 0}
            order.append((serial, streams[serial]))
        stream = streams[serial]
        for size in lacing:
            stream["partial"] += data[body:body + size]
            body += size
            if size < 255:
                if len(stream["packets"]) < 3:
                    stream["packets"].append(stream["partial"])
                else:
                    stream["audio"] += 1
                stream["partial"] = b""
        at = body
    return [(s["packets"], s["audio"]) for _, s in order]


# ------------------------------------------------------------------------------------------ headers

def identification(packet):
    if len(packet) < 30 or packet[0] != 1 or packet[1:7] != b"vorbis":
        raise ValueError("no identification header")
    channels = packet[11]
    rate = int.from_bytes(packet[12:16], "little")
    sizes = packet[28]
    return {"channels": channels, "rate": rate, "short_block": 1 << (sizes & 15), "long_block": 1 << (sizes >> 4)}


def read_book(bits):
    if bits.read(24) != 0x564342:
        raise ValueError("a codebook without its sync pattern")
    dimensions = bits.read(16)
    entries = bits.read(24)
    ordered = bits.read(1)
    used = 0
    max_length = 0
    if not ordered:
        sparse = bits.read(1)
        for _ in range(entries):
            if not sparse or bits.read(1):
                max_length = max(max_length, bits.read(5) + 1)
                used += 1
    else:
        length = bits.read(5) + 1
        done = 0
        while done < entries:
            run = bits.read(ilog(entries - done))
            if run:
                max_length = length
            done += run
            length += 1
        used = entries
    lookup = bits.read(4)
    values = 0
    if lookup in (1, 2):
        bits.read(32)
        bits.read(32)
        value_bits = bits.read(4) + 1
        bits.read(1)
        values = lookup1_values(entries, dimensions) if lookup == 1 else entries * dimensions
        bits.skip(values * value_bits)
    elif lookup != 0:
        raise ValueError(f"a codebook of lookup type {lookup}")
    return {"dimensions": dimensions, "entries": entries, "used": used, "lookup": lookup, "values": values,
            "max_length": max_length}


def read_floor(bits):
    kind = bits.read(16)
    if kind == 0:
        floor = {"type": 0, "order": bits.read(8), "rate": bits.read(16), "bark_map": bits.read(16),
                 "amplitude_bits": bits.read(6), "amplitude_offset": bits.read(8)}
        floor["books"] = [bits.read(8) for _ in range(bits.read(4) + 1)]
        return floor
    if kind != 1:
        raise ValueError(f"a floor of type {kind}")
    partitions = bits.read(5)
    classes_of = [bits.read(4) for _ in range(partitions)]
    classes = max(classes_of) + 1 if classes_of else 0
    dims = []
    subclass_books = 0
    for _ in range(classes):
        dims.append(bits.read(3) + 1)
        subclasses = bits.read(2)
        if subclasses:
            bits.read(8)
        for _ in range(1 << subclasses):
            bits.read(8)
            subclass_books += 1
    bits.read(2)  # multiplier
    range_bits = bits.read(4)
    points = 2 + sum(dims[c] for c in classes_of)
    for _ in range(points - 2):
        bits.read(range_bits)
    return {"type": 1, "partitions": partitions, "classes": classes, "points": points,
            "subclass_books": subclass_books}


def read_residue(bits):
    kind = bits.read(16)
    if kind > 2:
        raise ValueError(f"a residue of type {kind}")
    residue = {"type": kind, "begin": bits.read(24), "end": bits.read(24), "partition_size": bits.read(24) + 1,
               "classifications": bits.read(6) + 1, "classbook": bits.read(8)}
    cascades = []
    for _ in range(residue["classifications"]):
        low = bits.read(3)
        high = bits.read(5) if bits.read(1) else 0
        cascades.append(high << 3 | low)
    residue["books"] = sum(bin(c).count("1") for c in cascades)
    for _ in range(residue["books"]):
        bits.read(8)
    residue["passes"] = max(ilog(c) for c in cascades)
    return residue


def read_mapping(bits, channels):
    if bits.read(16) != 0:
        raise ValueError("a mapping of a type other than 0")
    submaps = bits.read(4) + 1 if bits.read(1) else 1
    steps = bits.read(8) + 1 if bits.read(1) else 0
    for _ in range(steps):
        bits.read(ilog(channels - 1))
        bits.read(ilog(channels - 1))
    bits.read(2)
    if submaps > 1:
        for _ in range(channels):
            bits.read(4)
    uses = []
    for _ in range(submaps):
        bits.read(8)
        uses.append((bits.read(8), bits.read(8)))
    return {"submaps": submaps, "coupling_steps": steps, "uses": uses}


def setup(packet, channels):
    if len(packet) < 7 or packet[0] != 5 or packet[1:7] != b"vorbis":
        raise ValueError("no setup header")
    bits = Bits(packet)
    bits.read(56)
    books = [read_book(bits) for _ in range(bits.read(8) + 1)]
    for _ in range(bits.read(6) + 1):
        bits.read(16)
    floors = [read_floor(bits) for _ in range(bits.read(6) + 1)]
    residues = [read_residue(bits) for _ in range(bits.read(6) + 1)]
    mappings = [read_mapping(bits, channels) for _ in range(bits.read(6) + 1)]
    modes = []
    for _ in range(bits.read(6) + 1):
        modes.append({"blockflag": bits.read(1), "window": bits.read(16), "transform": bits.read(16),
                      "mapping": bits.read(8)})
    return {"books": books, "floors": floors, "residues": residues, "mappings": mappings, "modes": modes}


# ------------------------------------------------------------------------------------------ figures

FIGURES = [
    # name, what it is
    ("channels", "channels"),
    ("rate", "sample rate"),
    ("short_block", "short block size"),
    ("long_block", "long block size"),
    ("books", "codebooks"),
    ("max_entries", "entries of the largest book"),
    ("book_cost", "sum over books of entries x (1 + dimensions if it has values, else 1)"),
    ("max_dimensions", "dimensions of a book with values, largest"),
    ("max_values", "values a book reads (lookup 1: r, lookup 2: entries x dimensions), largest"),
    ("max_code_length", "longest code word"),
    ("floors", "floors"),
    ("floor_types", "floor types used (bit 0: type 0, bit 1: type 1)"),
    ("floor0_order", "floor 0 order, largest"),
    ("floor1_partitions", "floor 1 partitions, largest"),
    ("floor1_classes", "floor 1 classes, largest"),
    ("floor1_points", "floor 1 points (X values incl. the 2 ends), largest"),
    ("residues", "residues"),
    ("residue_types", "residue types used (bit t: type t)"),
    ("residue_end", "residue end, largest"),
    ("residue_span", "residue end - begin, largest"),
    ("residue_min_partition", "residue partition size, smallest"),
    ("residue_max_partition", "residue partition size, largest"),
    ("residue_partitions", "(end - begin) / partition size, largest"),
    ("classifications", "residue classifications, largest"),
    ("classbook_dimensions", "a residue classbook's dimensions, largest"),
    ("classbook_entries", "a residue classbook's entries, largest"),
    ("residue_look_cost", "sum over residues of classifications^(classbook dimensions) x those dimensions"),
    ("passes", "residue passes (highest cascade bit + 1), largest"),
    ("residue_books", "books a residue lists over all classes and passes, largest"),
    ("mappings", "mappings"),
    ("submaps", "mapping submaps, largest"),
    ("coupling_steps", "mapping coupling steps, largest"),
    ("modes", "modes"),
]


def figures(headers):
    ident = identification(headers[0])
    s = setup(headers[2], ident["channels"])
    books, floors, residues, mappings = s["books"], s["floors"], s["residues"], s["mappings"]
    valued = [b for b in books if b["lookup"]]
    f = dict(ident)
    f.update({
        "books": len(books),
        "max_entries": max(b["entries"] for b in books),
        "book_cost": sum(b["entries"] * (1 + b["dimensions"] if b["lookup"] else 1) for b in books),
        "max_dimensions": max((b["dimensions"] for b in valued), default=0),
        "max_values": max((b["values"] for b in valued), default=0),
        "max_code_length": max(b["max_length"] for b in books),
        "floors": len(floors),
        "floor_types": sum(1 << t for t in {fl["type"] for fl in floors}),
        "floor0_order": max((fl["order"] for fl in floors if fl["type"] == 0), default=0),
        "floor1_partitions": max((fl["partitions"] for fl in floors if fl["type"] == 1), default=0),
        "floor1_classes": max((fl["classes"] for fl in floors if fl["type"] == 1), default=0),
        "floor1_points": max((fl["points"] for fl in floors if fl["type"] == 1), default=0),
        "residues": len(residues),
        "residue_types": sum(1 << t for t in {r["type"] for r in residues}),
        "residue_end": max(r["end"] for r in residues),
        "residue_span": max(r["end"] - r["begin"] for r in residues),
        "residue_min_partition": min(r["partition_size"] for r in residues),
        "residue_max_partition": max(r["partition_size"] for r in residues),
        "residue_partitions": max(max(r["end"] - r["begin"], 0) // r["partition_size"] for r in residues),
        "classifications": max(r["classifications"] for r in residues),
        "classbook_dimensions": max(books[r["classbook"]]["dimensions"] for r in residues),
        "classbook_entries": max(books[r["classbook"]]["entries"] for r in residues),
        "residue_look_cost": sum(r["classifications"] ** books[r["classbook"]]["dimensions"]
                                 * books[r["classbook"]]["dimensions"] for r in residues),
        "passes": max(r["passes"] for r in residues),
        "residue_books": max(r["books"] for r in residues),
        "mappings": len(mappings),
        "submaps": max(m["submaps"] for m in mappings),
        "coupling_steps": max(m["coupling_steps"] for m in mappings),
        "modes": len(s["modes"]),
    })
    return f


def files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, dirs, names in os.walk(path):
                dirs.sort()
                for name in sorted(names):
                    if name.endswith(".ogg"):
                        yield path, os.path.join(root, name)
        else:
            yield os.path.dirname(path) or ".", path


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--links", action="store_true")
    parser.add_argument("--by", type=int, default=1)
    args = parser.parse_args()
    names = [name for name, _ in FIGURES]
    if args.links:
        print("\t".join(["file", "link", "audio_packets"] + names))
    groups = {}
    failures = 0
    for base, path in files(args.paths):
        with open(path, "rb") as f:
            data = f.read()
        rel = os.path.relpath(path, base)
        group = "/".join(rel.split(os.sep)[:-1][:args.by]) or "."
        for number, (headers, audio) in enumerate(links(data)):
            try:
                if len(headers) < 3:
                    raise ValueError("fewer than three headers")
                f = figures(headers)
            except (ValueError, EOFError, IndexError) as e:
                print(f"{path} link {number}: {e}", file=sys.stderr)
                failures += 1
                continue
            if args.links:
                print("\t".join([path, str(number), str(audio)] + [str(f[n]) for n in names]))
            for key in (group, "all"):
                top = groups.setdefault(key, {"links": 0, "files": set()})
                top["links"] += 1
                top["files"].add(path)
                for n in names:
                    if n == "residue_min_partition":
                        if n not in top or f[n] < top[n][0]:
                            top[n] = (f[n], f"{rel}#{number}")
                    elif n not in top or f[n] > top[n][0]:
                        top[n] = (f[n], f"{rel}#{number}")
    if not args.links:
        for key in sorted(groups, key=lambda k: (k == "all", k)):
            top = groups[key]
            print(f"== {key}: {len(top['files'])} files, {top['links']} links "
                  "(largest of each; residue_min_partition: smallest)")
            for name, what in FIGURES:
                value, where = top[name]
                print(f"  {name:24} {value:>10}  {where:44} {what}")
    if failures:
        print(f"{failures} link(s) not read", file=sys.stderr)


if __name__ == "__main__":
    main()
