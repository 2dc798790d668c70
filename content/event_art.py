#!/usr/bin/env python3
"""Writes the picture of the event popup that the loopback server announces: Miro with the hair
game's colour buttons, inviting the child back to new looks. It is a shape-sprite descriptor under
content/.events/ (a hidden folder, so it is no download key); the build renders it to a PNG in the
server root (makeover-picture) and the version file points its picture event there.

The OK and close areas of the event (src/tools/server/patcher/events.json) are the rectangles of
the two buttons below; change them together.

Run `python3 content/event_art.py` after changing it and commit what it writes; the build does
not run it.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content import heads  # noqa: E402
from makeover_content.palette import INK  # noqa: E402
from makeover_content.shapes import *  # noqa: E402,F401,F403
from makeover_content.sprites import compact_json  # noqa: E402
from makeover_content.ui_art import GREEN, GREEN_INK, panel, round_button, tick  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, ".events")
W, H = 1100, 640
ROSE, ROSE_INK = "#FF6FA8", "#B0306A"

# Picture pixels from the top-left corner, y down: the event's "ok_rect" and "close_rect".
OK_RECT = (850, 440, 180, 180)
CLOSE_RECT = (990, 18, 92, 92)


def game_sprite(key, name):
    with open(os.path.join(HERE, key, name + ".sprite.json"), encoding="utf-8") as f:
        return json.load(f)


def colour_buttons():
    """The hair game's own colour buttons, in a fan above Miro's head."""
    L = []
    spots = [(560, 250), (660, 200), (770, 180), (880, 200), (980, 250)]
    for i, (x, y) in enumerate(spots):
        d = game_sprite("miro_art", "stage3/btn_color_%d" % i)
        w, h = d["size"]
        s = 96 / max(w, h)
        L.append(group(d["layers"], translate=(x - w * s / 2, y - h * s / 2), scale=s, name="color_%d" % i))
    return L


def sparkles():
    L = []
    for (x, y, r, c) in [(90, 90, 22, "#FFD23F"), (520, 70, 16, "#7FD6FF"), (460, 560, 20, "#FFD23F"),
                         (700, 560, 14, "#FF9AD5"), (1010, 380, 18, "#7FD6FF"), (620, 330, 12, "#FFFFFF")]:
        L.append(star((x, y), r, r * 0.45, fill=c, line=dark(c, 0.35), lw=3))
    for (x, y, s) in [(160, 540, 30), (800, 110, 24)]:
        L.append(heart((x, y), s, fill="#FF7FB0", line=ROSE_INK, lw=3))
    return L


def picture():
    L = panel(W, H, base="#FFF6FB", rim=ROSE)
    # a soft stage behind Miro
    L.append(rrect(40, 40, W - 80, H - 110, 40, grad=lin("#FFE3F1", "#E9E1FF", 90), fill=None))
    L.append(ellipse((300, 560), (230, 40), fill="#D9C7F5", op=0.8))
    L += sparkles()
    head = heads.game_head("miro_art", heads.MIRO_HEAD_PARTS, heads.MIRO_HEAD_CANVAS, (600, 640))
    if head:
        L.append(group(head, translate=(40, 20), scale=0.86, name="miro"))
    L += colour_buttons()
    # the brush that will paint the new colour
    L.append(group([rrect(-14, -110, 28, 150, 12, grad=lin("#C98B5A", "#8A5530", 0), line=INK, lw=5),
                    path("M -22 40 L 22 40 L 14 96 Q 0 120 -14 96 Z", fill="#FF4077", line=INK, lw=5)],
                   translate=(720, 380), rotation=-28, name="brush"))
    x, y, w, h = OK_RECT
    L.append(group(round_button(w, GREEN, GREEN_INK, inner=tick(w * 0.32)), translate=(x, y), name="ok"))
    x, y, w, h = CLOSE_RECT
    cross = [line([(-18, -18), (18, 18)], "#FFFFFF", 11, cap="round"), line([(18, -18), (-18, 18)], "#FFFFFF", 11, cap="round")]
    L.append(group(round_button(w, ROSE, ROSE_INK, inner=cross), translate=(x, y), name="close"))
    return {"comment": "Event picture: Miro and the hair game's colours; OK (green tick) and close (pink cross)",
            "size": [W, H], "pivot": [0.5, 0.5], "pixelsPerUnit": 100, "layers": [l for l in L if l]}


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "event_miro_colors.sprite.json"), "w", encoding="utf-8") as f:
        f.write(compact_json(picture()))
    print("wrote", os.path.relpath(os.path.join(OUT, "event_miro_colors.sprite.json"), os.path.dirname(HERE)))


if __name__ == "__main__":
    main()
