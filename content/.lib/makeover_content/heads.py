"""Characters' heads stacked from their games' own art, for pictures outside the games (the menu's
portraits, the event pictures of the version file)."""
import json
import os

from makeover_content.shapes import group

CONTENT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

MIRO_HEAD_PARTS = ["miro_hair_back", "miro_face", "miro_blush", "miro_eyes_happy", "miro_mouth_grin",
                   "miro_strand_0_natural", "miro_strand_1_natural", "miro_strand_2_natural",
                   "miro_hair_fringe", "miro_hair_tie", "miro_acsr_bow"]
MIRO_HEAD_CANVAS = (600, 640)


def game_head(key, parts, canvas, frame):
    """A character's head from its game's own art: the parts stacked as the game stacks them, on
    the game's head canvas, centred in a `frame` (w, h). None without that art."""
    folder = os.path.join(CONTENT, key, "character")
    L = []
    for p in parts:
        file = os.path.join(folder, p + ".sprite.json")
        if not os.path.exists(file):
            continue
        with open(file, encoding="utf-8") as f:
            d = json.load(f)
        if d["size"] != list(canvas):
            continue
        L.append(group(d["layers"], name=p))
    if not L:
        return None
    return [group(L, translate=((frame[0] - canvas[0]) / 2, (frame[1] - canvas[1]) / 2))]
