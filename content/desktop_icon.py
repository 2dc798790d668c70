#!/usr/bin/env python3
"""Writes the application's icon for the desktop entry that the install step writes (the icon the
desktop shows beside the game's name and for its links): Miro's head from the hair game's art on
a rounded candy-pink tile. It is a shape-sprite descriptor under content/.desktop/ (hidden: no
download key); the build renders it to build/desktop/tamselmakeover.png with makeover-picture.

Run `python3 content/desktop_icon.py` after changing it and commit what it writes; the build does
not run it.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content import heads  # noqa: E402
from makeover_content.shapes import *  # noqa: E402,F401,F403
from makeover_content.sprites import compact_json  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, ".desktop")
S = 256


def icon():
    L = [rrect(8, 14, S - 16, S - 20, 56, fill="#B0306A", op=0.45),
         rrect(8, 8, S - 16, S - 20, 56, grad=lin("#FFB3D6", "#FF6FA8", 90), line="#B0306A", lw=6),
         ellipse((S / 2, 60), (88, 30), fill="#FFFFFF", op=0.28),
         star((206, 58), 16, 7, fill="#FFD23F", line="#C98A12", lw=3),
         star((48, 196), 11, 5, fill="#FFFFFF", op=0.9)]
    head = heads.game_head("miro_art", heads.MIRO_HEAD_PARTS, heads.MIRO_HEAD_CANVAS, (600, 640))
    if head:
        L.append(group(head, translate=(S / 2 - 300 * 0.34, 16), scale=0.34, name="miro"))
    return {"comment": "The desktop icon: Miro on a pink tile", "size": [S, S], "pivot": [0.5, 0.5],
            "pixelsPerUnit": 100, "layers": L}


def main():
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, "tamselmakeover.sprite.json")
    with open(path, "w", encoding="utf-8") as f:
        f.write(compact_json(icon()))
    print("wrote", os.path.relpath(path, os.path.dirname(HERE)))


if __name__ == "__main__":
    main()
