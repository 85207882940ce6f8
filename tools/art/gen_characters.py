#!/usr/bin/python3
"""Generates the character art: the title bear's parts, the mascot heads, their faces and the arm.

Each image is one drawing (in characters_bear.py / characters_mascots.py) rendered to the exact
sizes of the three scale folders. Run with /usr/bin/python3 (Cairo and numpy).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from common import write_image, write_sheet  # noqa: E402
import characters_bear as bear  # noqa: E402
import characters_mascots as mascots  # noqa: E402

# Sizes per scale folder: the frame of the bear canvas, the heads, the face frames and the arm frames.
BEAR_FRAME = {"1": (448, 795), "1.17": (525, 932), "2": (896, 1590)}
HEAD_SIZE = {"1": (150, 91), "1.17": (176, 107), "2": (300, 182)}
FACE_FRAME = {"1": (151, 91), "1.17": (177, 106), "2": (302, 182)}
HAND_FRAME = {"1": (654, 92), "1.17": (766, 108), "2": (1308, 184)}


def layouts(frames, columns):
    return {folder: (w, h, columns) for folder, (w, h) in frames.items()}


def main():
    # title bear: three two-frame strips (side by side) and three single images on the same canvas
    write_sheet("bear_record_strip.png", bear.draw_record, 2, layouts(BEAR_FRAME, 2), bear.FRAME)
    write_sheet("bear_body_strip.png", bear.draw_body, 2, layouts(BEAR_FRAME, 2), bear.FRAME)
    write_sheet("bear_head_strip.png", bear.draw_head, 2, layouts(BEAR_FRAME, 2), bear.FRAME)
    write_image("bear_headphone_outer.png", bear.draw_headphone_outer, BEAR_FRAME, bear.FRAME)
    write_image("bear_headphone_inner.png", bear.draw_headphone_inner, BEAR_FRAME, bear.FRAME)
    write_image("bear_face.png", bear.draw_face, BEAR_FRAME, bear.FRAME)

    # board mascots
    write_image("head_bear.png", mascots.draw_head_bear, HEAD_SIZE, mascots.HEAD_FRAME)
    write_image("head_cat.png", mascots.draw_head_cat, HEAD_SIZE, mascots.HEAD_FRAME)
    write_sheet("faces.png", mascots.draw_face_frame, 20, layouts(FACE_FRAME, 10), mascots.FACE_FRAME)
    write_sheet("hand.png", mascots.draw_hand, 2, layouts(HAND_FRAME, 1), mascots.HAND_FRAME)


if __name__ == "__main__":
    main()
