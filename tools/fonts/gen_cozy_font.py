#!/usr/bin/python3
"""Makes assets/font/cozy.ttf, the game's text face, from Debian's Comfortaa Regular (fonts-comfortaa).

Comfortaa is under the SIL Open Font License 1.1 with the Reserved Font Name "Comfortaa". The game
reaches its text face by the family name "cozy Regular", so the font is renamed; a renamed copy is a
Modified Version under the licence, which must not carry the reserved name, so every name record
that presented "Comfortaa" as the font's name says "cozy" instead. Outlines are condensed to 82 % in width (CONDENSE); vertical metrics, kerning and the
copyright notice are kept as they are; the licence text goes beside the font (cozy.LICENSE).

The family name record (name ID 1) is "cozy Regular" itself, with no typographic family record, so
FreeType, fontconfig and any loader reading the family or the full name all answer "cozy Regular".

Needs python3-fontforge and fonts-comfortaa. Usage: gen_cozy_font.py [--out FILE] [--source TTF]
"""

import argparse
import gzip
import os
import shutil
import sys

import fontforge
import psMat

SOURCE = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"
LICENCE_SOURCE = "/usr/share/doc/fonts-comfortaa/OFL.txt.gz"
FAMILY = "cozy Regular"
STYLE = "Regular"
POSTSCRIPT = "cozy-Regular"
# Horizontal scale of every glyph and advance.
CONDENSE = 0.82
# Fixed timestamps for the font's creation and modification dates, so regenerating gives the same bytes.
os.environ.setdefault("SOURCE_DATE_EPOCH", "1765670400")

LICENCE_HEADER = """cozy.ttf: the text face of Tessolin.

A Modified Version of Comfortaa Regular 3.001 (Debian package fonts-comfortaa 3.001-3, file
/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf), made by tools/fonts/gen_cozy_font.py.
The changes: the glyphs and their advances are condensed horizontally to 82 %, and the font's names
say "cozy Regular" (PostScript name "cozy-Regular"), because the Original Version's Reserved Font Name
"Comfortaa" must not be the primary name of a Modified Version. Vertical metrics, kerning values and the
copyright notice are unchanged.

Original author: Johan Aakerlund. Distributed under the SIL Open Font License 1.1, as follows.

--------------------------------------------------------------------------------------------------
"""


def renamed_names(names):
    """The font's name records with every one that names the font itself rewritten."""
    replace = {
        "Family": FAMILY,
        "SubFamily": STYLE,
        "Fullname": FAMILY,
        "PostScriptName": POSTSCRIPT,
        "UniqueID": "cozy Regular 3.001; Tessolin",
    }
    # Records that would otherwise override the family (typographic / WWS names) are dropped.
    drop = {"Preferred Family", "Preferred Styles", "WWS Family", "WWS Subfamily", "Compatible Full"}
    out = []
    for lang, key, value in names:
        if key in drop:
            continue
        if key in replace:
            value = replace[key]
        elif key in ("Copyright", "License", "License URL", "Version", "Designer", "Designer URL",
                     "Manufacturer", "Vendor URL"):
            pass
        elif "Comfortaa" in value:
            raise SystemExit("gen_cozy_font.py: unexpected name record %r = %r" % (key, value))
        out.append((lang, key, value))
    out.append(("English (US)", "Descriptor",
                "Modified version of Comfortaa Regular by Johan Aakerlund, renamed for Tessolin."))
    return tuple(out)


def main(argv=None):
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(root, "assets", "font", "cozy.ttf"))
    parser.add_argument("--source", default=SOURCE)
    args = parser.parse_args(argv)
    if not os.path.isfile(args.source):
        sys.exit("gen_cozy_font.py: %s not found (Debian package fonts-comfortaa)" % args.source)

    font = fontforge.open(args.source)
    # The face is set a little narrower: at the game's caption size the widest caption must fit its
    # button plate, and the original's proportions run past it.
    font.selection.all()
    font.transform(psMat.scale(CONDENSE, 1.0))
    font.familyname = FAMILY
    font.fontname = POSTSCRIPT
    font.fullname = FAMILY
    font.sfnt_names = renamed_names(font.sfnt_names)
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    font.generate(args.out)
    font.close()

    licence = os.path.join(os.path.dirname(args.out), "cozy.LICENSE")
    with gzip.open(LICENCE_SOURCE, "rt", encoding="utf-8") as src, open(licence, "w", encoding="utf-8") as dst:
        dst.write(LICENCE_HEADER)
        shutil.copyfileobj(src, dst)
    print("wrote %s and %s" % (os.path.relpath(args.out), os.path.relpath(licence)))


if __name__ == "__main__":
    main()
