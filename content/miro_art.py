#!/usr/bin/env python3
"""Writes the shape-sprite art of the hair game into content/miro_art/.

The sprites are JSON descriptors (src/platform/render/README.md); this script
only saves typing: colour variants, mirrored parts and thumbnails come from the
same drawing functions, so a change to a look changes every copy of it.
Run it from anywhere: `python3 content/miro_art.py`. The JSON files it writes
are the source that is committed and bundled; the script is not part of the
build. content/miro_art/layout.json records where the parts of Miro sit
relative to each other (the contact-sheet test assembles Miro from it).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.guide import emit_guide  # noqa: E402
from makeover_content.palette import BLUSH, INK, INK_SOFT, SKIN, SKIN_LINE, SKIN_SHADE, TOOL_INK  # noqa: E402,F401
from makeover_content.shapes import *  # noqa: E402,F401,F403
from makeover_content.sprites import Sprites, pivot_at  # noqa: E402
from makeover_content.ui_art import (GREEN, GREEN_D, GREEN_INK, HAND, HAND_PIVOT, bubble, color_button, hand,  # noqa: E402,F401
                                     panel, round_button, tab, tick)

SHEET = Sprites("miro_art", labels=["lb_miro"])
sprite = SHEET.sprite

# The colour table of the hair game's colour buttons, in button order.
HAIR_COLORS = ["#27BF97", "#FF4077", "#FFBB33", "#9C57FF", "#FF982A", "#474FF4", "#FF85D6"]
HAIR_NATURAL = HAIR_COLORS[0]

# ================================================================ Miro
# Head canvas: 600 x 640, the neck joint at (300, 600). Every head part (face,
# eyes, mouths, hair pieces, head accessories) is drawn on this same canvas
# with the same pivot, so the parts stack with no offset on the head object and
# the head turns about the neck.
HEAD = (600, 640)
NECK = (300, 576)
HEAD_PIVOT = pivot_at(HEAD, *NECK)
FACE_C, FACE_R = (300, 400), (172, 160)
EYE_L, EYE_R = (234, 402), (366, 402)

HAIR_BACK_D = ("M 300 92 C 420 88 512 160 516 280 C 520 350 514 410 532 470 "
               "C 508 484 486 470 476 450 C 470 476 448 490 424 478 L 176 478 "
               "C 152 490 130 476 124 450 C 114 470 92 484 68 470 "
               "C 86 410 80 350 84 280 C 88 160 180 96 300 92 Z")
FRINGE_D = ("M 108 352 C 96 200 190 110 300 108 C 410 110 504 200 492 352 "
            "Q 474 300 452 270 Q 446 318 408 338 Q 410 296 384 260 Q 366 316 322 330 "
            "Q 330 290 300 250 Q 270 300 226 330 Q 234 290 214 262 Q 190 318 162 336 "
            "Q 160 300 150 282 Q 128 312 108 352 Z")
# The three strands that the child colours in stage 3 (paint locations 0, 1, 2):
# a curl over the left temple, a tuft on the crown and a ponytail on the right.
STRANDS = [
    {"name": "curl", "root": (186, 160),
     "d": ("M 204 138 C 124 142 66 214 66 316 C 66 398 92 452 60 528 "
           "C 102 520 130 488 132 446 C 110 458 96 440 108 420 "
           "C 122 396 128 370 124 340 C 120 284 150 228 224 194 Z")},
    {"name": "tuft", "root": (300, 104),
     "d": ("M 258 116 C 226 60 250 8 318 4 C 380 0 424 36 414 86 "
           "C 404 60 376 44 350 56 C 376 70 380 98 362 112 "
           "C 352 82 330 70 308 78 C 322 90 326 106 320 120 Z")},
    {"name": "tail", "root": (478, 236),
     "d": ("M 466 208 C 548 190 600 252 596 332 C 592 404 560 440 578 530 "
           "C 530 508 514 466 524 420 C 548 428 560 404 546 384 "
           "C 536 330 530 296 474 266 Z")},
]


def hair_fill(base, tint=False):
    """Gradient, rim and shine colours of a hair piece. The tintable set is
    grey-white so that the renderer colour makes it any hair colour."""
    if tint:
        return {"grad": stops(90, (0, "#FFFFFF"), (0.6, "#F2F2F2"), (1, "#C9C9C9")),
                "line": "#6E6E6E", "shade": "#BDBDBD", "hi": "#FFFFFF"}
    return {"grad": stops(90, (0, light(base, 0.28)), (0.55, base), (1, dark(base, 0.22))),
            "line": dark(base, 0.58), "shade": dark(base, 0.2), "hi": light(base, 0.7)}


def hair_back_layers(base, tint=False):
    f = hair_fill(base, tint)
    return [
        path(HAIR_BACK_D, grad=f["grad"], line=f["line"], lw=6),
        # inner shade under the fringe so the back reads as behind the head
        path("M 96 300 C 100 200 190 140 300 138 C 410 140 500 200 504 300 C 470 250 400 226 300 226 C 200 226 130 250 96 300 Z",
             fill=f["shade"], op=0.55),
        line([(86, 380), (96, 440)], f["line"], 4, 2, op=0.6),
        line([(514, 380), (504, 440)], f["line"], 4, 2, op=0.6),
    ]


def fringe_layers(base, tint=False):
    f = hair_fill(base, tint)
    return [
        path(FRINGE_D, grad=f["grad"], line=f["line"], lw=6),
        line([(196, 156), (250, 128), (300, 122)], f["hi"], 12, 4, smooth=True, op=0.8),
        line([(330, 124), (372, 132)], f["hi"], 9, 3, op=0.7),
        line([(300, 250), (302, 200), (296, 160)], f["shade"], 5, 1, smooth=True, op=0.7),
        line([(214, 262), (222, 214)], f["shade"], 4, 1, op=0.6),
        line([(384, 260), (380, 212)], f["shade"], 4, 1, op=0.6),
    ]


def strand_box(s, margin=14):
    pts = [p for poly_ in path_points(s["d"]) for p in poly_]
    x0, y0, x1, y1 = bounds_of(pts)
    return x0 - margin, y0 - margin, x1 + margin, y1 + margin


def strand_layers(s, base, tint=False):
    f = hair_fill(base, tint)
    x0, y0, x1, y1 = strand_box(s)
    d = shift_path(s["d"], -x0, -y0)
    cx, cy = (x1 - x0) / 2, (y1 - y0) / 2
    layers = [path(d, grad=f["grad"], line=f["line"], lw=6)]
    # a shine stroke along the strand's outer curve
    pts = path_points(d)[0]
    n = len(pts)
    seg = pts[n // 10: n // 10 + n // 4]
    if len(seg) > 2:
        inward = [((x + cx) / 2 * 0.35 + x * 0.65, (y + cy) / 2 * 0.35 + y * 0.65) for x, y in seg]
        layers.append(line(inward, f["hi"], 9, 3, smooth=True, op=0.75))
    seg = pts[n // 2: n // 2 + n // 5]
    if len(seg) > 2:
        inward = [((x + cx) / 2 * 0.5 + x * 0.5, (y + cy) / 2 * 0.5 + y * 0.5) for x, y in seg]
        layers.append(line(inward, f["shade"], 5, 1, smooth=True, op=0.6))
    return layers


def strand_canvas(s):
    x0, y0, x1, y1 = strand_box(s)
    size = (math.ceil(x1 - x0), math.ceil(y1 - y0))
    piv = pivot_at(size, s["root"][0] - x0, s["root"][1] - y0)
    return size, piv, (x0, y0)


def face_layers():
    return [
        # neck
        rrect(268, 520, 64, 100, 22, grad=lin(SKIN_SHADE, SKIN), line=SKIN_LINE, lw=5),
        # ears, inner ear
        group([ellipse((128, 420), (36, 44), grad=lin(SKIN, SKIN_SHADE), line=SKIN_LINE, lw=5),
               ellipse((132, 422), (18, 26), fill="#F9A994", op=0.8)], mirror=300),
        ellipse(FACE_C, FACE_R, grad=radial("#FFEBDD", SKIN, (0.45, 0.38), 0.62), line=SKIN_LINE, lw=6),
        # soft jaw shade
        path("M 168 470 C 210 548 390 548 432 470 C 400 520 200 520 168 470 Z", fill=SKIN_SHADE, op=0.5),
    ]


def blush_layers():
    return [group([ellipse((192, 468), (32, 18), fill=BLUSH, op=0.55),
                   line([(176, 466), (184, 458)], "#FFFFFF", 3, op=0.7),
                   line([(190, 468), (198, 460)], "#FFFFFF", 3, op=0.7)], mirror=300)]


def nose_layers():
    return [arc((300, 440), (10, 7), 20, 160, SKIN_LINE, 4, cap="round")]


IRIS = "#3A7FD0"
IRIS_DARK = "#1E3F7A"


def eye_open(look=(0, 0), pupil=1.0, lashes=True):
    cx, cy = EYE_L
    lx, ly = look
    layers = [
        ellipse((cx, cy), (40, 47), fill="#FFFFFF", line=INK, lw=5),
        ellipse((cx + lx, cy + 4 + ly), (29 * pupil, 35 * pupil), grad=lin("#5FB4FF", IRIS_DARK, 90)),
        ellipse((cx + lx, cy + 6 + ly), (16 * pupil, 20 * pupil), fill="#1B1436"),
        circle((cx - 10 + lx, cy - 10 + ly), 10, fill="#FFFFFF"),
        circle((cx + 12 + lx, cy + 18 + ly), 5, fill="#FFFFFF", op=0.9),
        arc((cx, cy + 2), (38, 44), 200, 340, INK, 7, cap="round"),
    ]
    if lashes:
        layers.append(line([(cx - 38, cy - 22), (cx - 52, cy - 34)], INK, 6, 3, cap="round"))
        layers.append(line([(cx - 30, cy - 34), (cx - 40, cy - 48)], INK, 5, 2, cap="round"))
    return layers


def brows(raise_=0, tilt=0):
    cx, cy = EYE_L
    return [arc((cx, cy - 66 - raise_), (26, 10), 200 + tilt, 340 + tilt, dark(HAIR_NATURAL, 0.5), 7, cap="round")]


def eyes_sprite(kind):
    if kind == "open":
        L = eye_open() + brows()
    elif kind == "curious":
        L = eye_open(look=(6, -10), pupil=1.05) + brows(raise_=12)
    elif kind == "surprised":
        L = eye_open(pupil=0.72) + brows(raise_=18)
    elif kind == "look_left":
        L = eye_open(look=(-9, 2)) + brows()
    elif kind == "look_right":
        L = eye_open(look=(9, 2)) + brows()
    elif kind == "closed":
        cx, cy = EYE_L
        L = [arc((cx, cy - 6), (34, 22), 20, 160, INK, 7, cap="round"),
             line([(cx - 32, cy), (cx - 46, cy - 8)], INK, 5, 2, cap="round")] + brows(raise_=-2)
    elif kind == "happy":
        cx, cy = EYE_L
        L = [arc((cx, cy + 12), (32, 30), 200, 340, INK, 9, cap="round")] + brows(raise_=6)
    elif kind == "squint":
        cx, cy = EYE_L
        L = [line([(cx - 28, cy - 18), (cx + 18, cy), (cx - 28, cy + 18)], INK, 9, cap="round")] + brows(raise_=-4, tilt=10)
    else:
        raise ValueError(kind)
    # both eyes from one: mirrored about the face's middle
    return [group(L, mirror=300)]


MOUTH_C = (300, 488)


def mouth_sprite(kind):
    x, y = MOUTH_C
    red, tongue = "#E0475E", "#FF8E9E"
    if kind == "smile":
        return [path(f"M {x-34} {y-6} Q {x} {y+34} {x+34} {y-6} Q {x} {y+8} {x-34} {y-6} Z", fill=red, line=INK, lw=5),
                ellipse((x, y + 12), (12, 5), fill=tongue)]
    if kind == "open":
        return [path(f"M {x-40} {y-12} Q {x} {y-4} {x+40} {y-12} Q {x+38} {y+46} {x} {y+48} Q {x-38} {y+46} {x-40} {y-12} Z",
                     fill="#9C2440", line=INK, lw=5),
                path(f"M {x-24} {y+34} Q {x} {y+16} {x+24} {y+34} Q {x} {y+48} {x-24} {y+34} Z", fill=tongue),
                rrect(x - 22, y - 10, 44, 10, 4, fill="#FFFFFF")]
    if kind == "o":
        return [ellipse((x, y + 10), (18, 22), fill="#9C2440", line=INK, lw=5),
                ellipse((x, y + 22), (9, 6), fill=tongue)]
    if kind == "grin":
        return [path(f"M {x-44} {y-10} Q {x} {y+44} {x+44} {y-10} Z", fill="#FFFFFF", line=INK, lw=5),
                line([(x - 40, y - 8), (x + 40, y - 8)], INK, 4),
                path(f"M {x-28} {y+14} Q {x} {y+32} {x+28} {y+14} Q {x} {y+22} {x-28} {y+14} Z", fill=tongue, op=0.9)]
    if kind == "wavy":
        return [line([(x - 34, y + 6), (x - 17, y - 4), (x, y + 6), (x + 17, y - 4), (x + 34, y + 6)], INK, 7, smooth=True, cap="round")]
    if kind == "cat":
        return [line([(x - 30, y), (x - 15, y + 12), (x, y), (x + 15, y + 12), (x + 30, y)], INK, 7, smooth=True, cap="round"),
                ellipse((x, y + 18), (10, 8), fill=tongue, line=INK, lw=3)]
    raise ValueError(kind)


def dirt_layers():
    """Mud, a leaf and a twig caught in the unwashed hair."""
    mud = "#7A4A2A"
    return [
        ellipse((180, 190), (30, 18), fill=mud, op=0.75, rot=-20),
        ellipse((206, 176), (12, 9), fill=mud, op=0.75),
        ellipse((420, 170), (26, 16), fill=mud, op=0.7, rot=25),
        ellipse((478, 330), (20, 14), fill=mud, op=0.7),
        ellipse((110, 300), (18, 24), fill=mud, op=0.7),
        ellipse((340, 140), (14, 10), fill=mud, op=0.7),
        ellipse((260, 120), (22, 12), fill=mud, op=0.7, rot=10), ellipse((470, 250), (14, 20), fill=mud, op=0.7),
        ellipse((140, 380), (16, 12), fill=mud, op=0.65), circle((300, 170), 9, fill=mud, op=0.7),
        group([path("M 0 0 C 20 -26 60 -26 76 0 C 60 22 20 22 0 0 Z", grad=lin("#9BE15D", "#4FAE3A"), line="#2F6B2A", lw=4),
               line([(4, 0), (72, 0)], "#2F6B2A", 3)], translate=(360, 96), rotation=-28),
        group([line([(0, 0), (70, -10)], "#7A4A2A", 8, 5, cap="round"), line([(40, -6), (58, -28)], "#7A4A2A", 5, 3, cap="round"),
               ellipse((60, -30), (9, 6), fill="#9BE15D", line="#2F6B2A", lw=3)], translate=(120, 236), rotation=-40),
    ]


def frizz_layers():
    """Stray strands of the messy hair (tintable, like the hair)."""
    c = "#E6E6E6"
    o = "#6E6E6E"
    strokes = [
        [(150, 140), (118, 96), (128, 60)], [(230, 104), (222, 58), (250, 30)], [(370, 104), (392, 58), (372, 28)],
        [(452, 150), (500, 120), (520, 80)], [(512, 250), (560, 240), (580, 206)], [(88, 250), (40, 236), (20, 200)],
        [(90, 420), (50, 446), (40, 490)], [(510, 420), (552, 450), (560, 492)],
    ]
    L = []
    for s in strokes:
        L.append(line(s, o, 12, 4, smooth=True))
        L.append(line(s, c, 7, 2, smooth=True))
    return L


def wet_shine_layers():
    return [
        line([(170, 150), (240, 120), (300, 116)], "#FFFFFF", 10, 3, smooth=True, op=0.8),
        line([(340, 118), (420, 136), (466, 180)], "#FFFFFF", 8, 2, smooth=True, op=0.7),
        line([(96, 300), (92, 380)], "#FFFFFF", 6, 2, op=0.6),
        line([(506, 300), (510, 380)], "#FFFFFF", 6, 2, op=0.6),
    ]


def drop_layers(c, s=1.0):
    x, y = c
    d = (f"M {x} {y - 34*s} C {x + 6*s} {y - 18*s} {x + 22*s} {y - 2*s} {x + 22*s} {y + 12*s} "
         f"C {x + 22*s} {y + 26*s} {x + 12*s} {y + 34*s} {x} {y + 34*s} C {x - 12*s} {y + 34*s} {x - 22*s} {y + 26*s} "
         f"{x - 22*s} {y + 12*s} C {x - 22*s} {y - 2*s} {x - 6*s} {y - 18*s} {x} {y - 34*s} Z")
    return [path(d, grad=lin("#D8F3FF", "#5BC0F8"), line="#2A86C8", lw=4),
            ellipse((x - 8 * s, y + 8 * s), (5 * s, 9 * s), fill="#FFFFFF", op=0.85, rot=20)]


# ---------------------------------------------------------------- body
# Body canvas: 360 x 400, the neck joint at (180, 20), so the body object sits
# exactly at the head's pivot. One sprite per look holds torso, legs and shoes.
BODY_DRAW = (360, 400)          # the units the looks are drawn in
BODY_SCALE = 1.3                # ... and how much bigger they are shown
BODY = (468, 520)
BNECK = (234, 20)
BODY_PIVOT = pivot_at(BODY, *BNECK)
# Arms: drawn on 110 x 200 with the shoulder at (55, 26); the left arm, the
# right one is the same sprite with a negative x scale.
ARM = (143, 260)
ARM_SHOULDER = (71.5, 26)
ARM_PIVOT = pivot_at(ARM, *ARM_SHOULDER)


def enlarged(layers, old, new, s=BODY_SCALE):
    """Layers drawn around `old` shown `s` times bigger around `new`."""
    return [group(layers, translate=(new[0] - old[0], new[1] - old[1]), scale=s, origin=old)]


TORSO_D = "M 116 42 Q 180 28 244 42 Q 262 120 268 204 Q 180 220 92 204 Q 98 120 116 42 Z"


def legs(shoe="#FF5A6E", sock=None, long_pants=None):
    L = []
    for x in (138, 186):
        if long_pants:
            L.append(rrect(x - 2, 220, 40, 124, 14, grad=lin(long_pants, dark(long_pants, 0.15)), line=INK, lw=5))
        else:
            L.append(rrect(x, 220, 36, 122, 16, grad=lin(SKIN, SKIN_SHADE, 0), line=SKIN_LINE, lw=5))
            if sock:
                L.append(rrect(x + 2, 300, 32, 34, 8, fill=sock))
    for x in (150, 210):
        L.append(ellipse((x, 352), (34, 20), grad=lin(light(shoe, 0.25), dark(shoe, 0.15)), line=INK, lw=5))
        L.append(ellipse((x - 8, 344), (12, 5), fill="#FFFFFF", op=0.7))
    return L


def torso(top, grad_to=None, line_=INK):
    return path(TORSO_D, grad=lin(light(top, 0.15), grad_to or dark(top, 0.12)), line=line_, lw=6)


def neckline(color="#FFFFFF"):
    return path("M 148 38 Q 180 70 212 38 Q 180 52 148 38 Z", fill=SKIN_SHADE, line=INK, lw=4)


def shorts(color, y0=196, y1=266):
    return path(f"M 94 {y0} Q 180 {y0+14} 266 {y0} L 270 {y1} Q 226 {y1+8} 186 {y1} L 180 {y1-26} L 174 {y1} Q 134 {y1+8} 90 {y1} Z",
                grad=lin(light(color, 0.1), dark(color, 0.15)), line=INK, lw=5)


def skirt(color, y0=190, y1=282, flare=40, pleats=6, trim=None):
    L = [path(f"M 96 {y0} Q 180 {y0+14} 264 {y0} L {264+flare} {y1} Q 180 {y1+22} {96-flare} {y1} Z",
              grad=lin(light(color, 0.15), dark(color, 0.15)), line=INK, lw=5)]
    for i in range(1, pleats):
        t = i / pleats
        xa = 96 + (264 - 96) * t
        xb = 96 - flare + (264 + 2 * flare - 96) * t
        L.append(line([(xa, y0 + 10), (xb, y1 + 8)], dark(color, 0.3), 3, op=0.6))
    if trim:
        L.append(line([(96 - flare + 6, y1 - 2), (180, y1 + 18), (264 + flare - 6, y1 - 2)], trim, 8, smooth=True, cap="round"))
    return L


def body_look(look):
    """Layers of one clothes look on the body canvas."""
    if look == "basic":
        top = "#FFFFFF"
        return legs("#FF5A6E", sock="#FFFFFF") + [shorts("#4E8BEA")] + [
            path(TORSO_D, grad=lin("#FFFFFF", "#E6EEF5"), line=INK, lw=6), neckline(),
            star((180, 120), 36, 16, fill=HAIR_NATURAL, line=dark(HAIR_NATURAL, 0.4), lw=4, smooth=True),
            circle((160, 108), 6, fill="#FFFFFF", op=0.9)]
    if look == "cape":
        L = legs("#7DC8F5", sock="#FFFFFF") + [
            path("M 150 30 Q 180 24 210 30 L 300 300 Q 180 330 60 300 Z", grad=lin("#FFD2E6", "#FFAFCF"), line=INK, lw=6)]
        for (x, y) in [(120, 150), (180, 120), (240, 150), (150, 220), (215, 215), (100, 260), (180, 280), (262, 262), (180, 190)]:
            L.append(circle((x, y), 11, fill="#FFFFFF", op=0.95))
        L += [path("M 136 34 Q 180 74 224 34 Q 180 50 136 34 Z", fill="#FFFFFF", line=INK, lw=4),
              circle((180, 52), 9, fill="#FFD54A", line=INK, lw=3)]
        return L
    if look == "sailor":
        navy = "#2F4C9E"
        return legs("#2F4C9E", sock="#FFFFFF") + skirt(navy, pleats=7) + [
            path(TORSO_D, grad=lin("#FFFFFF", "#E4ECF5"), line=INK, lw=6),
            path("M 116 42 L 150 38 L 180 110 L 210 38 L 244 42 L 252 96 L 180 128 L 108 96 Z", fill=navy, line=INK, lw=5),
            line([(118, 90), (180, 118), (242, 90)], "#FFFFFF", 5),
            group([heart((160, 128), [40, 34], rot=-90, fill="#FF4B5C", line=INK, lw=4)], mirror=180),
            circle((180, 128), 11, fill="#FF4B5C", line=INK, lw=4)]
    if look == "princess":
        pink, gold = "#FF8CC6", "#FFC83D"
        L = legs("#FFC83D") + [
            path("M 100 170 Q 180 186 260 170 L 330 356 Q 180 392 30 356 Z", grad=lin("#FFC2E0", "#FF6FB5"), line=INK, lw=6),
            path("M 70 300 Q 180 330 290 300 L 330 356 Q 180 392 30 356 Z", grad=lin("#FFFFFF", "#FFD6EA"), line=INK, lw=5, op=0.95),
            line([(34, 352), (110, 372), (180, 378), (250, 372), (326, 352)], gold, 7, smooth=True, cap="round"),
            path(TORSO_D, grad=lin("#FFB3DA", pink), line=INK, lw=6), neckline(),
            group([ellipse((112, 60), (36, 30), grad=lin("#FFD6EA", pink), line=INK, lw=5)], mirror=180),
            poly([(150, 150), (180, 190), (210, 150), (180, 166)], fill=gold, line=INK, lw=4),
            circle((180, 110), 12, fill="#9CE3FF", line=gold, lw=5)]
        for (x, y) in [(90, 260), (270, 250), (150, 300), (220, 320), (120, 330)]:
            L.append(star((x, y), 10, 4, count=4, fill="#FFFFFF"))
        return L
    if look == "overall":
        denim = "#4A7BD8"
        return legs("#FF8A3D", sock="#FFFFFF", long_pants=denim) + [
            path(TORSO_D, grad=lin("#FFE36E", "#FFC93D"), line=INK, lw=6), neckline(),
            path("M 124 110 L 236 110 L 262 204 Q 180 220 98 204 Z", grad=lin(light(denim, 0.1), dark(denim, 0.1)), line=INK, lw=5),
            line([(130, 44), (136, 116)], denim, 14), line([(230, 44), (224, 116)], denim, 14),
            circle((136, 116), 8, fill="#FFD54A", line=INK, lw=3), circle((224, 116), 8, fill="#FFD54A", line=INK, lw=3),
            heart((180, 160), [44, 38], fill="#FF6B8A", line=INK, lw=4),
            line([(132, 190), (228, 190)], dark(denim, 0.3), 3, op=0.5)]
    if look == "raincoat":
        yel = "#FFD23F"
        return legs("#FF5656", long_pants=None) + [
            rrect(134, 290, 44, 60, 10, grad=lin("#FF7A7A", "#E03C4A"), line=INK, lw=5),
            rrect(182, 290, 44, 60, 10, grad=lin("#FF7A7A", "#E03C4A"), line=INK, lw=5),
            path("M 116 42 Q 180 28 244 42 Q 272 160 284 286 Q 180 306 76 286 Q 88 160 116 42 Z",
                 grad=lin("#FFE680", yel), line=INK, lw=6),
            line([(180, 50), (180, 296)], dark(yel, 0.35), 4),
            circle((196, 110), 9, fill="#5AB0FF", line=INK, lw=3), circle((196, 170), 9, fill="#5AB0FF", line=INK, lw=3),
            circle((196, 230), 9, fill="#5AB0FF", line=INK, lw=3),
            path("M 130 40 Q 180 96 230 40 Q 180 60 130 40 Z", fill=dark(yel, 0.1), line=INK, lw=4),
            rrect(112, 196, 46, 36, 8, fill=dark(yel, 0.08), line=INK, lw=4)]
    if look == "sport":
        red = "#FF4B55"
        return legs("#3BC47A", sock="#FFFFFF") + [shorts("#2E3A8C")] + [
            line([(100, 240), (100, 262)], "#FFFFFF", 6), line([(260, 240), (260, 262)], "#FFFFFF", 6),
            path(TORSO_D, grad=lin("#FF7078", red), line=INK, lw=6), neckline(),
            line([(100, 150), (260, 150)], "#FFFFFF", 10), line([(98, 170), (262, 170)], "#FFFFFF", 6),
            star((180, 100), 30, 13, fill="#FFE04A", line=INK, lw=4)]
    if look == "tutu":
        lil = "#B98CFF"
        L = legs("#FFB3D1", sock=None) + [
            path(TORSO_D, grad=lin("#D7C0FF", lil), line=INK, lw=6), neckline()]
        for k, (w, y, c) in enumerate([(120, 200, "#F3E8FF"), (104, 216, "#E2CCFF"), (90, 228, "#FFFFFF")]):
            pts = []
            for i in range(25):
                a = math.pi * i / 24
                rr = w + (10 if i % 2 else -4)
                pts.append((180 - math.cos(a) * rr, y + math.sin(a) * 22 * (1.2 if i % 2 else 0.9)))
            L.append(poly(pts + [(180 + w * 0.5, y - 14), (180 - w * 0.5, y - 14)], smooth=False, fill=c, line=INK, lw=4, op=0.95))
        L += [circle((180, 120), 12, fill="#FFD54A", line=INK, lw=3),
              star((150, 96), 8, 3, count=4, fill="#FFFFFF"), star((214, 140), 8, 3, count=4, fill="#FFFFFF")]
        return L
    if look == "pajama":
        blue = "#6C8CFF"
        L = legs("#FFD27A", long_pants=blue) + [
            path(TORSO_D, grad=lin("#8FA8FF", blue), line=INK, lw=6), neckline(),
            line([(180, 60), (180, 206)], dark(blue, 0.3), 4)]
        for (x, y) in [(130, 90), (226, 120), (140, 170), (230, 190), (150, 290), (210, 320)]:
            L.append(star((x, y), 11, 5, fill="#FFE36E"))
        L.append(path("M 220 70 C 200 74 196 100 214 110 C 196 114 186 90 196 76 C 202 70 212 68 220 70 Z", fill="#FFE36E"))
        L += [circle((180, 90), 6, fill="#FFFFFF", line=INK, lw=2), circle((180, 140), 6, fill="#FFFFFF", line=INK, lw=2)]
        return L
    raise ValueError(look)


ARM_SLEEVE = {
    "basic": ("#FFFFFF", 70), "cape": (None, 0), "sailor": ("#FFFFFF", 74), "princess": ("#FF8CC6", 56),
    "overall": ("#FFD84A", 70), "raincoat": ("#FFD23F", 150), "sport": ("#FF4B55", 72), "tutu": ("#B98CFF", 40),
    "pajama": ("#6C8CFF", 150),
}


def arm_layers(look):
    sleeve, length = ARM_SLEEVE[look]
    L = [rrect(36, 20, 38, 150, 19, grad=lin(SKIN, SKIN_SHADE, 0), line=SKIN_LINE, lw=5),
         circle((55, 172), 24, grad=radial("#FFEBDD", SKIN_SHADE), line=SKIN_LINE, lw=5),
         arc((50, 170), 10, 200, 300, SKIN_LINE, 3, op=0.7)]
    if sleeve:
        L.append(rrect(28, 14, 54, length, 22, grad=lin(light(sleeve, 0.15), dark(sleeve, 0.12), 0), line=INK, lw=5))
        if look == "sailor":
            L.append(line([(32, length + 6), (78, length + 6)], "#2F4C9E", 6))
        if look == "pajama":
            L.append(star((55, 90), 10, 4, fill="#FFE36E"))
    return L


# ---------------------------------------------------------------- accessories
# (name, canvas "head" or "body", layers). Their order is the button order of
# the accessory list; two of them (necklace, scarf) sit at the neck.
def accessory_layers(name):
    if name == "crown":
        gold, goldd = "#FFD23F", "#E09A1A"
        return [group([
            path("M 230 130 L 222 64 L 260 98 L 300 46 L 340 98 L 378 64 L 370 130 Q 300 146 230 130 Z",
                 grad=lin("#FFF09A", gold), line="#9A5A10", lw=6),
            line([(232, 120), (368, 120)], goldd, 6),
            circle((300, 104), 12, fill="#FF4077", line="#9A5A10", lw=4),
            circle((258, 112), 8, fill="#5AC8FF", line="#9A5A10", lw=3), circle((342, 112), 8, fill="#5AC8FF", line="#9A5A10", lw=3),
            circle((222, 62), 8, fill="#FFF6C8", line="#9A5A10", lw=3), circle((300, 44), 9, fill="#FFF6C8", line="#9A5A10", lw=3),
            circle((378, 62), 8, fill="#FFF6C8", line="#9A5A10", lw=3),
            shine((270, 84), (6, 14), 0.8, 20)], rotation=8, origin=(300, 120))]
    if name == "bow":
        p, pd = "#FF5C9A", "#C22D6A"
        return [group([
            path("M 0 0 C -30 -60 -96 -44 -88 6 C -84 44 -30 40 0 0 Z", grad=lin("#FF9CC4", p), line=INK, lw=6),
            path("M 0 0 C 30 -60 96 -44 88 6 C 84 44 30 40 0 0 Z", grad=lin("#FF9CC4", p), line=INK, lw=6),
            path("M -6 6 L -34 66 L -12 60 L 0 76 L 4 10 Z", fill=pd, line=INK, lw=4),
            path("M 6 6 L 30 62 L 12 58 L 4 72 Z", fill=pd, line=INK, lw=4),
            ellipse((0, 0), (20, 24), fill="#FF86B4", line=INK, lw=5),
            shine((-46, -18), (14, 8), 0.7, -20), shine((46, -18), (14, 8), 0.7, 20),
            circle((-52, 2), 6, fill="#FFFFFF", op=0.9), circle((58, 4), 6, fill="#FFFFFF", op=0.9), circle((-30, -20), 5, fill="#FFFFFF", op=0.9)],
            translate=(420, 128), rotation=18)]
    if name == "flowers":
        L = [arc((300, 250), (208, 150), 198, 342, "#4FAE3A", 10, cap="round")]
        cols = ["#FF6FA5", "#FFD23F", "#8F7BFF", "#FF8A3D", "#5AC8FF", "#FF6FA5", "#FFD23F"]
        for i, c in enumerate(cols):
            a = math.radians(200 + i * 23.3)
            x, y = 300 + math.cos(a) * 208, 250 + math.sin(a) * 150
            L.append(group([
                star((0, 0), 26, 16, count=5, smooth=True, fill=c, line=INK, lw=4),
                circle((0, 0), 9, fill="#FFF4B0", line=INK, lw=3)], translate=(x, y), rotation=i * 17))
            if i < len(cols) - 1:
                a2 = math.radians(200 + i * 23.3 + 11.6)
                L.append(group([path("M 0 0 C 8 -14 24 -14 30 0 C 24 12 8 12 0 0 Z", fill="#7BD65A", line="#2F6B2A", lw=3)],
                               translate=(300 + math.cos(a2) * 208, 250 + math.sin(a2) * 150), rotation=i * 23 - 60))
        return L
    if name == "glasses":
        frame, lens = "#FF3F8E", "#7A5CFF"
        one = [star(EYE_L, 60, 32, count=5, smooth=True, fill=lens, line=frame, lw=10, op=0.92),
               shine((EYE_L[0] - 16, EYE_L[1] - 14), (14, 7), 0.75, -30)]
        return [group(one, mirror=300), line([(282, 396), (300, 386), (318, 396)], frame, 9, smooth=True, cap="round"),
                line([(176, 384), (130, 372)], frame, 8, cap="round"), line([(424, 384), (470, 372)], frame, 8, cap="round")]
    if name == "bunny":
        L = [arc((300, 250), (206, 152), 200, 340, "#FF86B4", 16, cap="round")]
        for (x, rot) in [(236, -14), (364, 14)]:
            L.append(group([
                ellipse((0, -62), (30, 74), grad=lin("#FFFFFF", "#F2E6EE"), line=INK, lw=6),
                ellipse((0, -58), (14, 52), fill="#FFB3D1")], translate=(x, 118), rotation=rot, origin=(0, 0)))
        return L
    if name == "necklace":
        L = []
        for i in range(13):
            a = math.radians(20 + i * 140 / 12)
            L.append(circle((180 + math.cos(a) * 62, 36 + math.sin(a) * 44), 8, grad=radial("#FFFFFF", "#E8DCE8"), line="#A08AA0", lw=3))
        L.append(heart((180, 98), [38, 34], grad=lin("#FF7AA8", "#E03A7A"), line=INK, lw=4))
        L.append(shine((172, 92), (5, 4), 0.9, 0))
        return L
    if name == "scarf":
        red = "#FF4B55"
        L = [rrect(106, 26, 148, 42, 20, grad=lin("#FF7A80", red), line=INK, lw=6),
             path("M 200 54 L 244 56 L 252 150 L 208 146 Z", grad=lin("#FF7A80", red), line=INK, lw=6)]
        for y in (80, 110):
            L.append(line([(204 + (y - 56) * 0.1, y), (248 + (y - 56) * 0.09, y + 2)], "#FFFFFF", 9))
        for x in (130, 164, 198, 232):
            L.append(line([(x, 30), (x, 64)], "#FFFFFF", 8, op=0.95))
        L += [line([(212, 148), (210, 164)], red, 5), line([(228, 150), (228, 166)], red, 5), line([(244, 150), (246, 166)], red, 5)]
        return L
    raise ValueError(name)


ACCESSORIES = [("crown", "head"), ("necklace", "body"), ("bow", "head"), ("flowers", "head"),
               ("glasses", "head"), ("bunny", "head"), ("scarf", "body")]
LOOKS = ["sailor", "princess", "overall", "raincoat", "sport", "tutu", "pajama"]
# Where each accessory's thumbnail looks (canvas box x, y, w, h).
ACSR_THUMB_BOX = {"crown": (205, 30, 190, 130), "necklace": (112, 22, 136, 100), "bow": (320, 50, 200, 160),
                  "glasses": (160, 330, 280, 150), "bunny": (90, 0, 420, 270),
                  "scarf": (96, 16, 168, 160)}


def thumb(layers, box, size=150, pad=12):
    """The layers of a big canvas fitted into a square thumbnail."""
    x, y, w, h = box
    s = (size - 2 * pad) / max(w, h)
    tx = pad + ((size - 2 * pad) - w * s) / 2 - x * s
    ty = pad + ((size - 2 * pad) - h * s) / 2 - y * s
    return [group(layers, translate=(tx, ty), scale=round(s, 4))]


def acsr_thumb(name):
    if name != "flowers":
        return thumb(accessory_layers(name), ACSR_THUMB_BOX[name])
    # the flower crown reads best as a whole ring of flowers
    L = [ellipse((75, 80), (52, 34), line="#4FAE3A", lw=7, fill="#FFFFFF00")]
    cols = ["#FF6FA5", "#FFD23F", "#8F7BFF", "#FF8A3D", "#5AC8FF", "#FF6FA5"]
    for i, c in enumerate(cols):
        a = math.radians(200 + i * 28)
        L.append(group([star((0, 0), 17, 10, count=5, smooth=True, fill=c, line=INK, lw=3), circle((0, 0), 6, fill="#FFF4B0", line=INK, lw=2)],
                       translate=(75 + math.cos(a) * 52, 80 + math.sin(a) * 34), rotation=i * 17))
    return L


def emit_miro():
    lay = {"units": "reference pixels at 1920x1080; x right, y up; every offset is from the character root",
           "root": "the neck joint; the head's and the body's pivots sit on it",
           "head": {"canvas": list(HEAD), "pivot": [round(v, 4) for v in HEAD_PIVOT], "offset": [0, 0]},
           "body": {"canvas": list(BODY), "pivot": [round(v, 4) for v in BODY_PIVOT], "offset": [0, 0]},
           "arms": {"canvas": list(ARM), "pivot": [round(v, 4) for v in ARM_PIVOT],
                    "left": [-106, -52], "right": [106, -52], "rightScaleX": -1, "restRotation": [-12, 12]},
           "strands": [], "sortingOrder": {}}
    hp = HEAD_PIVOT
    d = "character/"
    # face and features (head canvas)
    sprite(d + "miro_face", HEAD, face_layers() + nose_layers(), hp, comment="Miro's face, ears and neck; head canvas")
    sprite(d + "miro_blush", HEAD, blush_layers(), hp)
    for k in ["open", "curious", "surprised", "look_left", "look_right", "closed", "happy", "squint"]:
        sprite(d + "miro_eyes_" + k, HEAD, eyes_sprite(k), hp)
    for k in ["smile", "open", "o", "grin", "wavy", "cat"]:
        sprite(d + "miro_mouth_" + k, HEAD, mouth_sprite(k), hp)
    # hair: natural colour, and the tintable grey-white set of stages 0-2
    sprite(d + "miro_hair_back", HEAD, hair_back_layers(HAIR_NATURAL), hp)
    sprite(d + "miro_hair_fringe", HEAD, fringe_layers(HAIR_NATURAL), hp)
    sprite(d + "miro_hair_back_tint", HEAD, hair_back_layers(None, True), hp, comment="tint with the renderer colour")
    sprite(d + "miro_hair_fringe_tint", HEAD, fringe_layers(None, True), hp, comment="tint with the renderer colour")
    sprite(d + "miro_hair_frizz_tint", HEAD, frizz_layers(), hp, comment="stray strands of the unwashed hair; tint like the hair")
    sprite(d + "miro_hair_dirt", HEAD, dirt_layers(), hp, comment="mud, a leaf and a twig in the unwashed hair")
    sprite(d + "miro_hair_wet_shine", HEAD, wet_shine_layers(), hp, comment="glossy streaks of wet hair")
    # what Miro stands on in the dressing room and the ending: her round rug and her shadow on it
    # (drawn at the character's scale of 0.75, so 1.33 times the size they show)
    sprite(d + "miro_stand", (820, 180), [ellipse((410, 92), (400, 80), fill="#FFE45A", line="#FFB347", lw=13),
                                          ellipse((410, 92), (320, 53), line="#FFFFFF", lw=8, fill="#FFFFFF00")],
           comment="Miro's rug in stage 4 and the ending; pivot at its centre, under her feet")
    sprite(d + "miro_shadow", (420, 90), [ellipse((210, 45), (200, 38), fill="#6A3A5A", op=0.28)],
           comment="Miro's soft shadow on her rug")
    # hair tie of the ponytail, above strand 2
    sprite(d + "miro_hair_tie", (80, 80), [circle((40, 40), 24, grad=radial("#FFB3D1", "#FF4F93"), line=INK, lw=5),
                                          circle((32, 32), 7, fill="#FFFFFF", op=0.85)], (0.5, 0.5))
    lay["hairTie"] = {"offset": [478 - NECK[0], NECK[1] - 232], "note": "above strand 2, where the ponytail starts"}
    for i, s in enumerate(STRANDS):
        size, piv, org = strand_canvas(s)
        base = "miro_strand_%d" % i
        sprite(d + base + "_natural", size, strand_layers(s, HAIR_NATURAL), piv)
        sprite(d + base + "_tint", size, strand_layers(s, None, True), piv, comment="tint with the renderer colour")
        for k, c in enumerate(HAIR_COLORS):
            sprite(d + "%s_color%d" % (base, k), size, strand_layers(s, c), piv)
        # the outline mark shown while the strand is the chosen paint location
        x0, y0 = org
        dd = shift_path(s["d"], -x0, -y0)
        outline = path_points(dd, 10)[0]
        L = [path(dd, fill="#FFFFFF", op=0.18), line(outline, "#FFFFFF", 16, closed=True, op=0.9)]
        for seg in dashes(outline, 20, 14):
            L.append(line(seg, "#FF3F8E", 8, cap="round"))
        sprite(d + base + "_line", size, L, piv, comment="outline mark of strand %d (same canvas and pivot as the strand)" % i)
        root = (s["root"][0] - NECK[0], NECK[1] - s["root"][1])
        lay["strands"].append({"index": i, "name": s["name"], "offset": [root[0], root[1]], "canvas": list(size),
                               "pivot": [round(piv[0], 4), round(piv[1], 4)],
                               "sprites": "character/%s_natural|_tint|_color0.._color6|_line" % base})
    # water drops sitting on the hair, and a drip
    sprite(d + "miro_hair_drops", HEAD, sum([drop_layers(p, s) for p, s in
                                            [((150, 200), 0.8), ((250, 150), 0.6), ((420, 190), 0.9), ((500, 330), 0.7),
                                             ((96, 360), 0.6), ((350, 130), 0.5)]], []), hp,
           comment="the water drops on the wet hair; stage 2 fades them out")
    # body looks and arms
    for look in ["basic", "cape"] + LOOKS:
        sprite(d + "miro_body_" + look, BODY, enlarged(body_look(look), (180, 20), BNECK), BODY_PIVOT)
        if look != "cape":
            sprite(d + "miro_arm_" + look, ARM, enlarged(arm_layers(look), (55, 26), ARM_SHOULDER), ARM_PIVOT)
        arms = [] if look == "cape" else [group([group(arm_layers(look), translate=(112 - 55, 54 - 26), rotation=14, origin=(55, 26))],
                                                 mirror=180)]
        sprite("stage4/thumb_body_" + look, (150, 150), thumb(arms + body_look(look), (10, 20, 340, 370)), (0.5, 0.5))
    for name, where in ACCESSORIES:
        canvas, piv = (HEAD, hp) if where == "head" else (BODY, BODY_PIVOT)
        art = accessory_layers(name) if where == "head" else enlarged(accessory_layers(name), (180, 20), BNECK)
        sprite(d + "miro_acsr_" + name, canvas, art, piv,
               comment="accessory on the %s canvas (same pivot as the %s)" % (where, where))
        sprite("stage4/thumb_acsr_" + name, (150, 150), acsr_thumb(name), (0.5, 0.5))
    lay["accessories"] = [{"button": i, "child": i + 1, "name": n, "canvas": w} for i, (n, w) in enumerate(ACCESSORIES)]
    lay["looks"] = [{"button": i, "child": i + 1, "object": "miro_body_" + n, "suffix": n} for i, n in enumerate(LOOKS)]
    lay["sortingOrder"] = {"arm_back": 0, "body": 1, "acsr_body": 2, "arms": 3, "hair_back": 4, "face": 5, "blush": 6,
                           "eyes": 7, "mouth": 7, "hair_frizz": 8, "hair_fringe": 9, "strands": 10, "hair_tie": 11,
                           "hair_dirt": 12, "hair_drops": 13, "acsr_head": 14, "foam": 15}
    lay["hairTints"] = {"dirty": "#8FA391", "wetIndex2": "#298775", "wet": "#35A08E", "dryIndex2": "#31A08E", "dry": "#27BF97"}
    return lay


# ================================================================ tools, foam, water
def foam_cluster(cx, cy, w, h, seed):
    """A cloud of soap foam: overlapping white puffs with a soft blue shade."""
    import random
    rnd = random.Random(seed)
    puffs = []
    n = 9
    for i in range(n):
        a = 2 * math.pi * i / n + rnd.uniform(-0.2, 0.2)
        puffs.append((cx + math.cos(a) * w * 0.32, cy + math.sin(a) * h * 0.28, min(w, h) * rnd.uniform(0.2, 0.27)))
    puffs.append((cx, cy, min(w, h) * 0.34))
    L = [circle((x, y + r * 0.12), r + 5, fill="#8CC8EE") for x, y, r in puffs]
    L += [circle((x, y), r, grad=radial("#FFFFFF", "#E4F3FF", (0.4, 0.35), 0.7)) for x, y, r in puffs]
    L += [circle((x - r * 0.3, y - r * 0.35), r * 0.22, fill="#FFFFFF") for x, y, r in puffs[::2]]
    for k in range(4):
        bx, by = cx + rnd.uniform(-w * 0.42, w * 0.42), cy + rnd.uniform(-h * 0.45, -h * 0.2)
        L += bubble((bx, by), rnd.uniform(8, 14))
    return L


def emit_stage1():
    d = "stage1/"
    sprite(d + "foam_spot_l", (300, 230), foam_cluster(150, 120, 280, 200, 1), comment="a big foam patch of a WashTrigger")
    sprite(d + "foam_spot_m", (220, 170), foam_cluster(110, 90, 200, 150, 2))
    sprite(d + "foam_spot_s", (150, 120), foam_cluster(75, 62, 136, 104, 3))
    sprite(d + "foam_bubble", (64, 64), bubble((32, 32), 28), comment="one soap bubble: foam that follows the shampoo, floating bubbles")
    sprite(d + "foam_bubble_big", (128, 128), bubble((64, 64), 58))
    pop = [circle((80, 80), 46, line="#FFFFFFE0", lw=6, fill="#FFFFFF10")]
    for i in range(8):
        a = math.radians(i * 45 + 22)
        pop.append(line([(80 + math.cos(a) * 56, 80 + math.sin(a) * 56), (80 + math.cos(a) * 74, 80 + math.sin(a) * 74)],
                        "#FFFFFF", 7, 3, cap="round"))
        pop.append(circle((80 + math.cos(a + 0.4) * 64, 80 + math.sin(a + 0.4) * 64), 4, fill="#D8F0FF"))
    sprite(d + "foam_pop", (160, 160), pop, comment="the burst of a popping bubble (the spots' 'pop' state)")
    # shampoo bottle: tool 0
    def bottle(tilt=0, squeeze=False):
        body = "#FF8CC6"
        L = [rrect(96, 16, 48, 36, 10, grad=lin("#FFFFFF", "#D8E4F0"), line=TOOL_INK, lw=5),
             rrect(112, 0, 56, 22, 8, grad=lin("#FFFFFF", "#C8D6E6"), line=TOOL_INK, lw=5),
             rrect(150, 4, 36, 12, 6, fill="#C8D6E6", line=TOOL_INK, lw=4),
             rrect(66, 48, 108, 30, 12, grad=lin("#BDEBFF", "#7CCBF0"), line=TOOL_INK, lw=5),
             path("M 60 84 C 60 70 180 70 180 84 L 192 262 C 194 290 46 290 48 262 Z" if not squeeze else
                  "M 60 84 C 60 70 180 70 180 84 L 200 170 L 190 262 C 192 290 48 290 50 262 L 40 170 Z",
                  grad=lin(light(body, 0.25), dark(body, 0.08)), line=TOOL_INK, lw=6),
             rrect(70, 130, 100, 96, 24, fill="#FFFFFF", line=TOOL_INK, lw=4)]
        L += bubble((102, 170), 18) + bubble((138, 190), 14) + bubble((120, 152), 9)
        L += [circle((104, 172), 18, line="#7CCBF0", lw=4, fill="#D8F3FF"), circle((140, 192), 14, line="#7CCBF0", lw=4, fill="#D8F3FF"),
              circle((122, 150), 9, line="#7CCBF0", lw=3, fill="#D8F3FF"),
              shine((80, 110), (8, 20), 0.75, 10)]
        return [group(L, rotation=tilt, origin=(120, 150))] if tilt else L
    sprite(d + "tool_shampoo", (240, 300), bottle(), (0.5, 0.5), comment="the foam tool (tool 0)")
    use = [group(bottle(-28, True), translate=(40, 30))] + foam_cluster(92, 62, 130, 86, 7)
    sprite(d + "tool_shampoo_use", (320, 360), use, (0.5, 0.5), comment="the foam tool while held (ToolObject m_changeObj)")
    sprite(d + "tool_glow", (360, 360), [circle((180, 180), 170, grad=radial("#FFF6B0D0", "#FFF6B000", (0.5, 0.5), 0.5))] +
           [star((180, 180), 176, 150, count=12, fill="#FFFFFF", op=0.25)], comment="glow behind a tool until it is first picked up")
    # shower head: tool 1
    def shower(spray=False):
        chrome = stops(0, (0, "#E9F2FA"), (0.5, "#FFFFFF"), (1, "#AFC3D6"))
        L = [path("M 150 290 C 150 230 136 200 118 176 L 142 160 C 166 190 180 230 180 290 Z", grad=chrome, line=TOOL_INK, lw=5),
             group([ellipse((0, 0), (96, 54), grad=lin("#FFFFFF", "#B9D2E8"), line=TOOL_INK, lw=6),
                    ellipse((0, 14), (80, 36), fill="#9FC4E6", line=TOOL_INK, lw=4)] +
                   [circle((x, 14 + y), 5, fill="#3D6FA8") for x, y in [(-50, 0), (-25, -10), (0, -14), (25, -10), (50, 0), (-30, 14), (0, 10), (30, 14), (0, 26)]] +
                   [shine((-40, -22), (26, 9), 0.9, -8)], translate=(110, 120), rotation=-35)]
        if spray:
            # water leaves the face of the head (down and to the left)
            for i in range(6):
                a = math.radians(128 + i * 11)
                x0, y0 = 96 + math.cos(a) * 20, 150 + math.sin(a) * 10
                L.insert(0, line([(x0, y0), (x0 + math.cos(a) * 190, y0 + math.sin(a) * 190)], "#8ED6FA", 13, 5, cap="round", op=0.9))
                L.insert(1, line([(x0, y0), (x0 + math.cos(a) * 170, y0 + math.sin(a) * 170)], "#FFFFFF", 4, 2, cap="round", op=0.8))
            for (x, y) in [(-40, 300), (0, 330), (-70, 250), (40, 340), (-10, 270)]:
                L += drop_layers((x, y), 0.4)
            return [group(L, translate=(110, 0))]
        return L
    sprite(d + "tool_shower", (300, 320), shower(), (0.5, 0.5), comment="the shower tool (tool 1)")
    sprite(d + "tool_shower_use", (410, 380), shower(True), pivot_at((410, 380), 260, 160),
           comment="the shower while held, with water; its pivot is where tool_shower's is")
    sprite(d + "shower_spray", (220, 260), [line([(110, 0), (20 + i * 45, 250)], "#8ED6FA", 12, 5, cap="round", op=0.8) for i in range(5)] +
           sum([drop_layers((30 + i * 40, 150 + (i % 2) * 60), 0.35) for i in range(5)], []), (0.5, 1.0),
           comment="water falling from the shower head (pivot at the top)")
    for n, s_ in [("water_drop_s", 0.5), ("water_drop_m", 0.8), ("water_drop_l", 1.2)]:
        w = int(56 * s_) + 14
        h = int(80 * s_) + 14
        sprite(d + n, (w, h), drop_layers((w / 2, h / 2), s_))
    splash = [ellipse((120, 120), (90, 26), fill="#8ED6FA", op=0.6)]
    for i in range(7):
        a = math.radians(200 + i * 23)
        splash += drop_layers((120 + math.cos(a) * 80, 96 + math.sin(a) * 70), 0.35)
    sprite(d + "water_splash", (240, 160), splash)


def dryer(kind, air=False):
    """A hair dryer pointing left (towards a character on its left)."""
    if kind == "basic":
        body, trim, ink = "#7CC8FF", "#FFFFFF", TOOL_INK
    else:
        body, trim, ink = "#FF5CA8", "#FFD23F", "#6A2350"
    L = []
    if air:
        halo = "#7CC8FF" if kind == "basic" else "#FF9CC4"
        for i in range(4):
            y = 94 + i * 20
            pts = [(30, y), (-40, y + (i - 1.5) * 18 + (8 if i % 2 else -8)), (-120, y + (i - 1.5) * 44)]
            L.append(line(pts, halo, 18, 7, smooth=True, cap="round", op=0.9))
            L.append(line(pts, "#FFFFFF", 9, 3, smooth=True, cap="round"))
        for (x, y, r) in [(-120, 60, 14), (-132, 190, 12)]:
            L += [arc((x, y), r, 180, 470, halo, 8, cap="round"), arc((x, y), r, 180, 470, "#FFFFFF", 4, cap="round")]
        if kind == "fast":
            L += [star((-30, 60), 16, 7, count=4, fill="#FFE45A"), star((-50, 190), 12, 5, count=4, fill="#FFE45A"),
                  star((10, 130), 10, 4, count=4, fill="#FFFFFF")]
    L += [
        # handle
        path("M 196 150 L 236 150 L 262 300 Q 264 318 246 320 L 226 320 Q 212 320 210 304 Z",
             grad=lin(light(body, 0.2), dark(body, 0.15), 0), line=ink, lw=6),
        rrect(214, 206, 30, 44, 10, fill=trim, line=ink, lw=4),
        # nozzle
        path("M 86 72 L 40 84 Q 28 88 28 100 L 28 148 Q 28 160 40 164 L 86 176 Z", grad=lin(light(trim, 0.1), dark(trim, 0.15)), line=ink, lw=6),
        # body
        ellipse((180, 124), (112, 86), grad=radial(light(body, 0.45), body, (0.4, 0.35), 0.62), line=ink, lw=7),
        circle((232, 124), 50, fill=dark(body, 0.12), line=ink, lw=5),
        circle((232, 124), 34, fill=light(body, 0.3), line=ink, lw=4),
    ]
    for i in range(6):
        a = math.radians(i * 60)
        L.append(line([(232, 124), (232 + math.cos(a) * 30, 124 + math.sin(a) * 30)], ink, 4))
    L.append(shine((140, 76), (40, 14), 0.75, -12))
    if kind == "fast":
        L += [path("M 120 150 L 160 104 L 154 132 L 196 120 L 150 176 L 158 146 Z", fill="#FFE45A", line=ink, lw=4),
              star((300, 50), 30, 13, fill="#FFE45A", line=ink, lw=5), star((300, 50), 10, 4, fill="#FFFFFF")]
    return [group(L, translate=(140, 0))]


DRYER = (480, 340)
DRYER_PIVOT = (249 / 480, 0.55)


def emit_stage2():
    d = "stage2/"
    sprite(d + "tool_dryer_basic", DRYER, dryer("basic"), DRYER_PIVOT, comment="the basic dryer (tool 1, 'Free'); points left")
    sprite(d + "tool_dryer_basic_use", DRYER, dryer("basic", True), DRYER_PIVOT, comment="the basic dryer blowing (same pivot)")
    sprite(d + "tool_dryer_fast", DRYER, dryer("fast"), DRYER_PIVOT,
           comment="the fast dryer (tool 0, 'Fast', toolLevel 1); points left, mirror it with a negative x scale")
    sprite(d + "tool_dryer_fast_use", DRYER, dryer("fast", True), DRYER_PIVOT, comment="the fast dryer blowing (same pivot)")
    swirl = []
    for (x, y, r) in [(60, 60, 30), (130, 40, 22), (110, 110, 26), (40, 130, 18)]:
        swirl += [arc((x, y), r, 180, 470, "#FFFFFF", 7, cap="round", op=0.9), arc((x, y), r * 0.5, 200, 420, "#BFE6FF", 5, cap="round")]
    sprite(d + "fx_wind_swirl", (180, 170), swirl, comment="warm air puffs where the basic dryer touches the hair")
    stream = []
    for i in range(5):
        pts = [(250, 100 + (i - 2) * 14), (120, 100 + (i - 2) * 30), (10, 100 + (i - 2) * 46)]
        stream += [line(pts, "#9BD8FF", 16, 6, smooth=True, cap="round", op=0.7), line(pts, "#FFFFFF", 8, 3, smooth=True, cap="round")]
    sprite(d + "fx_air_stream", (260, 200), stream, (1.0, 0.5),
           comment="the air of a dryer, pivot at the nozzle, blowing left")



# ================================================================ interface
def emit_ui():
    d = "ui/"
    sprite(d + "btn_check", (240, 240), round_button(240, GREEN, GREEN_INK, inner=tick(92)), comment="the next button 'btn_check'")
    sprite(d + "btn_check_pressed", (240, 240), round_button(240, GREEN, GREEN_INK, True, tick(92)))
    sprite(d + "btn_check_glow", (320, 320), [circle((160, 160), 150, grad=radial("#FFFFA0C0", "#FFFFA000")),
                                             star((160, 160), 158, 120, count=10, fill="#FFFFFF", op=0.35)],
           comment="glow behind the next button while it waits")
    ff = [poly([(-50, -34), (-4, 0), (-50, 34)], fill="#FFFFFF", line="#9A4A10", lw=5),
          poly([(2, -34), (48, 0), (2, 34)], fill="#FFFFFF", line="#9A4A10", lw=5)]
    def pill(pressed):
        dy = 6 if pressed else 0
        L = [] if pressed else [rrect(10, 22, 240, 120, 60, fill="#C86A10")]
        L += [rrect(10, 14 + dy, 240, 120, 60, grad=lin("#FFD56A" if not pressed else "#FFC040", "#FF9A2A"), line="#9A4A10", lw=7),
              ellipse((130, 42 + dy), (90, 16), fill="#FFFFFF", op=0.35),
              group(ff, translate=(130, 74 + dy))]
        return L
    sprite(d + "btn_skip", (260, 150), pill(False), comment="the skip button of the intro")
    sprite(d + "btn_skip_pressed", (260, 150), pill(True))
    sprite(d + "hand_up", HAND, hand(False), HAND_PIVOT, comment="tutorial hand, finger raised (TutorialTouch first child)")
    sprite(d + "hand_down", HAND, hand(True), HAND_PIVOT, comment="tutorial hand pressing (second child)")
    # progress bar of stages 1 and 2
    sprite(d + "bar_frame", (200, 100), [rrect(4, 10, 192, 86, 43, fill="#8A5AA8", op=0.4),
                                        rrect(4, 4, 192, 86, 43, fill="#FFFFFF", line="#8A5AA8", lw=8),
                                        rrect(16, 16, 168, 62, 31, fill="#EDE3F7")],
           (0.5, 0.5), border=[48, 48, 48, 48], comment="9-slice frame of the progress bar 'Slider'")
    for n, a, b in [("bar_fill", "#9BE7FF", "#3FAEF5"), ("bar_fill_dry", "#FFE27A", "#FF9A3D")]:
        sprite(d + n, (120, 64), [rrect(0, 0, 120, 64, 32, grad=lin(a, b)), rrect(14, 8, 92, 14, 7, fill="#FFFFFF", op=0.55)],
               (0.5, 0.5), border=[32, 30, 32, 30], comment="9-slice fill of the progress bar")
    marker = bubble((60, 60), 50) + [circle((60, 60), 50, line="#3FAEF5", lw=5, fill="#FFFFFF00"),
                                    group([circle((46, 56), 7, fill="#2B2B55"), circle((44, 53), 2.5, fill="#FFFFFF")], mirror=60),
                                    arc((60, 66), 12, 20, 160, "#2B2B55", 4, cap="round"),
                                    group([ellipse((38, 72), (8, 5), fill=BLUSH, op=0.6)], mirror=60)]
    sprite(d + "bar_marker", (120, 120), marker, comment="the bar's handle: a smiling bubble")
    def badge(inner, base):
        return [circle((70, 76), 60, fill=dark(base, 0.35)), circle((70, 70), 60, grad=lin(light(base, 0.3), base), line="#FFFFFF", lw=8),
                circle((70, 70), 64, line=dark(base, 0.45), lw=3)] + [group(inner, translate=(70, 70))]
    sprite(d + "bar_icon_foam", (140, 150), badge(bubble((-14, 6), 24) + bubble((16, -12), 16) + bubble((18, 18), 12), "#7CC8FF"),
           comment="bar child 2: the foam half")
    sprite(d + "bar_icon_shower", (140, 150), badge(drop_layers((0, 2), 0.9), "#5AB0FF"), comment="bar child 3: the rinse half")
    sprite(d + "bar_icon_dry", (140, 150), badge([group(dryer("basic"), scale=0.22, translate=(-66, -36))], "#FFB347"),
           comment="badge of the drying bar")
    burst = [star((150, 150), 140, 100, count=14, grad=radial("#FFF7B0", "#FFC83D"), line="#E08A10", lw=6),
             star((150, 150), 70, 30, count=5, fill="#FFFFFF", line="#E08A10", lw=5, smooth=False)]
    for i in range(6):
        a = math.radians(i * 60 + 15)
        burst.append(star((150 + math.cos(a) * 118, 150 + math.sin(a) * 118), 14, 6, count=4, fill="#FFFFFF"))
    sprite(d + "bar_burst", (300, 300), burst, comment="bar child 5: the burst at the half-way point")
    sprite(d + "bar_goal", (130, 130), [star((65, 68), 58, 26, fill="#FFD23F", line="#B07A10", lw=6), shine((52, 48), (10, 6), 0.8, -30)],
           comment="the star at the end of the bar")
    # stage 3 colour buttons (HairContent children, in colorhex order)
    for k in range(7):
        sprite("stage3/btn_color_%d" % k, (170, 170), color_button(HAIR_COLORS[k]), comment="colour button %d (%s)" % (k, HAIR_COLORS[k]))
    sprite("stage3/btn_color_selected", (170, 170), [circle((85, 85), 80, line="#FFD23F", lw=10, fill="#FFFFFF00"),
                                                     circle((85, 85), 70, line="#FFFFFF", lw=5, fill="#FFFFFF00")]
           + [star((85 + math.cos(math.radians(a)) * 80, 85 + math.sin(math.radians(a)) * 80), 12, 5, count=4, fill="#FFFFFF")
              for a in (-45, 135)], comment="ring over the colour just chosen")
    sprite("stage3/panel_colors", (200, 200), panel(200, 200, "#FFFFFF", "#FFB3D1"), (0.5, 0.5), border=[60, 60, 60, 60],
           comment="9-slice panel behind the colour list")
    # stage 4 page tabs: m_pageSprite[0..3] = page one idle, selected, page two idle, selected
    crown_icon = [group(accessory_layers("bow"), scale=0.62, translate=(-260, -80))]
    dress_icon = [group(body_look("princess"), scale=0.3, translate=(-54, -60))]
    sprite("stage4/page_acsr_idle", (200, 180), tab(crown_icon, False), comment="m_pageSprite[0]")
    sprite("stage4/page_acsr_selected", (200, 180), tab(crown_icon, True), comment="m_pageSprite[1]")
    sprite("stage4/page_clothes_idle", (200, 180), tab(dress_icon, False), comment="m_pageSprite[2]")
    sprite("stage4/page_clothes_selected", (200, 180), tab(dress_icon, True), comment="m_pageSprite[3]")
    sprite("stage4/panel_items", (200, 200), panel(200, 200, "#FFFFFF", "#C9A8FF"), (0.5, 0.5), border=[60, 60, 60, 60],
           comment="9-slice panel of ItemPanel and ClothesPanel")
    slot = [rrect(10, 18, 160, 156, 36, fill="#B89AD8", op=0.6), rrect(10, 10, 160, 156, 36, grad=lin("#FFFFFF", "#F4ECFF"), line="#C9A8FF", lw=7)]
    sprite("stage4/btn_item", (180, 180), slot, comment="background of an item button (the thumbnail is its ItemImage)")
    sprite("stage4/btn_item_selected", (180, 180),
           [rrect(4, 4, 172, 172, 40, fill="#FFF2A8", line="#FFC83D", lw=8), rrect(14, 14, 152, 152, 32, fill="#FFFFFF", line="#FFE27A", lw=4),
            circle((150, 30), 22, fill=GREEN, line=GREEN_INK, lw=4), group(tick(22), translate=(150, 30))],
           comment="item button of the look that is on")
    # intro: the four stage-preview icons (children of the stage 0 object's first child)
    def icon(inner, base):
        return [circle((120, 128), 108, fill=dark(base, 0.35)), circle((120, 120), 108, grad=lin(light(base, 0.35), base), line="#FFFFFF", lw=12),
                circle((120, 120), 114, line=dark(base, 0.45), lw=4), ellipse((120, 56), (66, 22), fill="#FFFFFF", op=0.3),
                group(inner, translate=(120, 124))]
    sprite("intro/icon_wash", (240, 250), icon([group(SHEET.layers("stage1/tool_shampoo"), scale=0.5, translate=(-60, -80))] +
                                               bubble((50, -40), 22) + bubble((60, 10), 14) + bubble((-60, 40), 16), "#7CC8FF"),
           comment="intro preview 1: washing")
    sprite("intro/icon_dry", (240, 250), icon([group(dryer("basic", True), scale=0.4, translate=(-112, -70))], "#FFB347"),
           comment="intro preview 2: drying")
    pal = [path("M -76 10 C -86 -60 30 -96 74 -40 C 96 -10 70 10 46 4 C 20 -2 14 30 32 48 C 46 64 10 84 -20 74 C -50 64 -72 44 -76 10 Z",
                fill="#FFF1D6", line="#9A6A3A", lw=6), circle((-20, 40), 9, fill="#FFF1D6", line="#9A6A3A", lw=3)]
    for (x, y), c in zip([(-46, 10), (-36, -30), (0, -52), (40, -40), (-6, 40)], HAIR_COLORS[1:6]):
        pal.append(circle((x, y), 16, fill=c, line=dark(c, 0.4), lw=3))
    pal.append(group([rrect(-8, -70, 16, 90, 8, fill="#C88A50", line="#6A3A1A", lw=4),
                      path("M -10 -70 L 10 -70 L 6 -100 Q 0 -112 -6 -100 Z", fill=HAIR_COLORS[1], line="#6A3A1A", lw=4)],
                     translate=(56, 30), rotation=30))
    sprite("intro/icon_color", (240, 250), icon(pal, "#C39BFF"), comment="intro preview 3: colouring")
    sprite("intro/icon_dress", (240, 250), icon([line([(0, -84), (0, -64)], "#7A5A3A", 6), arc((0, -96), 12, 120, 400, "#7A5A3A", 6, cap="round"),
                                                 group(body_look("princess"), scale=0.36, translate=(-65, -72))], "#FF8CC6"),
           comment="intro preview 4: dressing up")
    sprite("intro/intro_board", (200, 200), panel(200, 200, "#FFFFFF", "#FFCF5A"), (0.5, 0.5), border=[60, 60, 60, 60],
           comment="9-slice board behind the four preview icons")
    sprite("intro/intro_arrow", (120, 70), [line([(6, 35), (80, 35)], "#FFFFFF", 18, cap="round"), poly([(70, 8), (114, 35), (70, 62)], fill="#FFFFFF"),
                                            line([(6, 35), (80, 35)], "#FF9A3D", 10, cap="round"), poly([(76, 18), (104, 35), (76, 52)], fill="#FF9A3D")],
           comment="arrow between two preview icons")


# ================================================================ effects
def emit_fx():
    d = "fx/"
    sprite(d + "fx_sparkle", (120, 120), [star((60, 60), 56, 12, count=4, fill="#FFFFFF"), star((60, 60), 36, 8, count=4, fill="#FFF6A0")],
           comment="white-yellow twinkle; tint it freely")
    sprite(d + "fx_star", (110, 110), [star((55, 57), 50, 23, fill="#FFD23F", line="#E0901A", lw=5), shine((44, 40), (9, 5), 0.8, -30)])
    sprite(d + "fx_heart", (110, 100), [heart((55, 52), [92, 82], grad=lin("#FF9CC4", "#FF4F93"), line="#B02A62", lw=5),
                                        shine((36, 36), (10, 6), 0.8, -35)])
    poof = []
    for (x, y, r) in [(80, 130, 56), (150, 100, 70), (220, 130, 56), (120, 170, 50), (190, 170, 50)]:
        poof.append(circle((x, y), r + 6, fill="#D9C8F0"))
    for (x, y, r) in [(80, 130, 56), (150, 100, 70), (220, 130, 56), (120, 170, 50), (190, 170, 50)]:
        poof.append(circle((x, y), r, grad=radial("#FFFFFF", "#F1E8FF", (0.4, 0.35), 0.7)))
    poof += [star((40, 50), 16, 6, count=4, fill="#FFE45A"), star((262, 60), 20, 8, count=4, fill="#FFFFFF"), star((250, 220), 14, 6, count=4, fill="#FFE45A")]
    sprite(d + "fx_poof", (300, 240), poof, comment="magic puff: 'fx_body', 'fx_acsr' and 'fx_miro_out'")
    sprite(d + "fx_ring", (200, 200), [circle((100, 100), 84, line="#FFFFFF", lw=10, fill="#FFFFFF00", op=0.9),
                                       circle((100, 100), 66, line="#FFF6A0", lw=5, fill="#FFFFFF00", op=0.8)])
    splash = [path("M 110 30 C 150 30 160 70 186 80 C 214 90 206 130 176 136 C 190 166 160 196 130 178 C 110 206 70 200 70 168 "
                   "C 36 170 20 130 44 112 C 20 86 44 52 74 66 C 80 44 92 30 110 30 Z", fill="#FFFFFF", line="#D6D6D6", lw=5)]
    for (x, y, r) in [(30, 40, 12), (200, 40, 10), (210, 180, 14), (24, 190, 10), (120, 214, 8)]:
        splash.append(circle((x, y), r, fill="#FFFFFF", line="#D6D6D6", lw=3))
    splash.append(shine((96, 80), (20, 10), 0.5, -30))
    sprite(d + "fx_paint_splash", (230, 230), splash, comment="white paint splash; the colour choice tints it (first child of a strand)")
    drops = []
    for (x, y, s_) in [(40, 60, 0.5), (100, 30, 0.7), (160, 70, 0.55), (70, 140, 0.6), (140, 150, 0.45)]:
        dd = drop_layers((x, y), s_)
        dd[0] = dict(dd[0])
        dd[0].pop("gradient", None)
        dd[0]["fill"] = "#FFFFFF"
        dd[0]["outline"] = "#D6D6D6"
        drops += dd
    sprite(d + "fx_paint_drops", (200, 200), drops, comment="white paint drops; tinted like fx_paint_splash")
    for i, c in enumerate(["#FF4077", "#FFBB33", "#27BF97", "#474FF4", "#9C57FF", "#FF85D6"]):
        shape = [rrect(6, 14, 40, 20, 5, fill=c, line=dark(c, 0.3), lw=3, rot=25),
                 circle((26, 24), 16, fill=c, line=dark(c, 0.3), lw=3),
                 star((26, 24), 20, 9, fill=c, line=dark(c, 0.3), lw=3),
                 heart((26, 26), [34, 30], fill=c, line=dark(c, 0.3), lw=3),
                 path("M 6 30 Q 16 6 26 24 Q 36 42 46 18", fill=None, line=c, lw=8),
                 poly([(26, 4), (46, 40), (6, 40)], fill=c, line=dark(c, 0.3), lw=3)][i]
        if i == 4:
            shape = line([(6, 30), (16, 12), (26, 30), (36, 12), (46, 30)], c, 8, cap="round")
        sprite(d + "fx_confetti_%d" % i, (52, 48), [shape])
    sprite(d + "fx_note", (90, 110), [ellipse((30, 86), (22, 16), fill="#9C57FF", line="#4B2A86", lw=4, rot=-20),
                                      line([(48, 82), (48, 14), (80, 24), (80, 44), (48, 36)], "#4B2A86", 8, cap="round"),
                                      line([(48, 82), (48, 14), (80, 24), (80, 44), (48, 36)], "#9C57FF", 4, cap="round")])
    shine_ = []
    for (x, y, r) in [(60, 60, 40), (230, 40, 30), (300, 150, 44), (120, 190, 26), (30, 170, 20), (200, 110, 22)]:
        shine_.append(star((x, y), r, r * 0.22, count=4, fill="#FFFFFF"))
        shine_.append(star((x, y), r * 0.55, r * 0.14, count=4, fill="#FFF6A0"))
    sprite(d + "fx_hair_shine", (340, 230), shine_, comment="sparkles over the clean, dry hair (the character's fourth child)")



# ================================================================ backgrounds (1920 x 1080)
W, H = 1920, 1080


def tiles(x0, y0, x1, y1, size, fill, grout, hi=None):
    L = [rect(x0, y0, x1 - x0, y1 - y0, fill=grout)]
    y = y0
    while y < y1:
        x = x0
        while x < x1:
            w = min(size, x1 - x) - 6
            h = min(size, y1 - y) - 6
            if w > 4 and h > 4:
                L.append(rrect(x + 3, y + 3, w, h, 10, fill=fill))
                if hi:
                    L.append(rrect(x + 12, y + 10, w * 0.35, 8, 4, fill=hi, op=0.6))
            x += size
        y += size
    return L


def clouds(x, y, s, op=1.0):
    return [group([circle((0, 0), 60, fill="#FFFFFF"), circle((60, -26), 74, fill="#FFFFFF"), circle((130, 0), 60, fill="#FFFFFF"),
                   rrect(-60, 0, 250, 56, 28, fill="#FFFFFF")], translate=(x, y), scale=s, opacity=op)]


def plant(x, y, s=1.0):
    return [group([
        path("M -20 0 C -90 -60 -80 -150 -30 -170 C -40 -110 -10 -60 -4 0 Z", fill="#5BC06A", line="#2F7A3A", lw=5),
        path("M 20 0 C 90 -60 84 -160 30 -180 C 40 -110 10 -60 4 0 Z", fill="#6FD27A", line="#2F7A3A", lw=5),
        path("M 0 0 C -20 -80 -10 -180 10 -220 C 20 -170 24 -80 6 0 Z", fill="#4FB35E", line="#2F7A3A", lw=5),
        path("M -56 0 L 56 0 L 44 96 Q 0 110 -44 96 Z", grad=lin("#FF9A7A", "#E0684A"), line="#8A3A2A", lw=6),
        rrect(-64, -8, 128, 26, 10, fill="#FFB49A", line="#8A3A2A", lw=5)], translate=(x, y), scale=s)]


def emit_backgrounds():
    d = "bg/"
    # ---- stage 1: bathroom (tiles, tub, bubbles) ----
    L = [rect(0, 0, W, H, grad=lin("#D4F4FF", "#A8E3F7"))]
    L += tiles(0, 0, W, 720, 120, "#C4EEFC", "#E8FAFF", "#FFFFFF")
    L += [rect(0, 540, W, 54, fill="#FFB3D1"), rect(0, 540, W, 8, fill="#FFFFFF", op=0.8), rect(0, 586, W, 8, fill="#E58AB0")]
    for x in range(30, W, 120):
        L.append(heart((x + 30, 567), [26, 22], fill="#FFFFFF", op=0.85))
    L += [rect(0, 720, W, 360, fill="#F4E6FF")] + tiles(0, 730, W, H, 180, "#EAD8FA", "#FFFFFF")
    L += [rect(0, 716, W, 22, fill="#C9A8E8")]
    # window with sky
    L += [rrect(760, 70, 400, 330, 40, fill="#FFFFFF", line="#7FB5D6", lw=10),
          rrect(784, 94, 352, 282, 26, grad=lin("#7FD2FF", "#CFF2FF")),
          circle((1070, 150), 44, fill="#FFE45A", op=0.95)] + clouds(840, 240, 0.6) + clouds(990, 310, 0.45) + [
          rect(956, 94, 10, 282, fill="#FFFFFF"), rect(784, 230, 352, 10, fill="#FFFFFF"),
          rrect(740, 392, 440, 26, 12, fill="#FFFFFF", line="#7FB5D6", lw=6)]
    # shelf with a duck and bottles (top left)
    L += [rrect(60, 250, 360, 24, 10, fill="#FFFFFF", line="#9AC6E0", lw=6)]
    for i, (c, h) in enumerate([("#FF8CC6", 110), ("#7CC8FF", 84), ("#FFD23F", 96)]):
        x = 90 + i * 80
        L += [rrect(x, 250 - h, 56, h, 16, grad=lin(light(c, 0.3), c), line=dark(c, 0.4), lw=5),
              rrect(x + 16, 250 - h - 22, 24, 26, 6, fill="#FFFFFF", line=dark(c, 0.4), lw=4)]
    L += [group([ellipse((0, 0), (52, 36), fill="#FFD23F", line="#B07A10", lw=5), circle((34, -40), 28, fill="#FFD23F", line="#B07A10", lw=5),
                 poly([(56, -42), (84, -34), (56, -26)], fill="#FF8A3D", line="#B05A10", lw=4), circle((42, -46), 5, fill="#3A2A10"),
                 path("M -30 -6 C -10 -30 16 -14 10 6 Z", fill="#FFC21A")], translate=(350, 210))]
    # towel rack (right)
    L += [rrect(1540, 236, 300, 16, 8, fill="#C8D6E6", line="#7FA0C0", lw=5),
          path("M 1580 244 L 1800 244 L 1790 470 Q 1690 490 1590 470 Z", fill="#FFB3D1", line="#D06A98", lw=6)]
    for y in (300, 350, 400):
        L.append(line([(1584, y), (1796, y)], "#FFFFFF", 12, op=0.9))
    # bathtub (bottom right) with foam
    L += [path("M 1300 760 L 1920 760 L 1920 960 C 1700 1010 1480 1000 1340 940 C 1310 900 1300 820 1300 760 Z",
               grad=lin("#FFFFFF", "#DDEAF5"), line="#8FB3D0", lw=10),
          rrect(1280, 740, 660, 40, 20, fill="#FFFFFF", line="#8FB3D0", lw=8),
          circle((1400, 990), 20, fill="#FFD23F", line="#B07A10", lw=4), circle((1800, 1000), 20, fill="#FFD23F", line="#B07A10", lw=4)]
    L += foam_cluster(1440, 720, 260, 110, 11) + foam_cluster(1680, 710, 320, 120, 12)
    # bath mat under Miro
    L += [ellipse((430, 950), (300, 70), fill="#FFD6E8", line="#FFB3D1", lw=8), ellipse((430, 950), (250, 50), line="#FFFFFF", lw=6, fill="#FFFFFF00")]
    import random
    rnd = random.Random(5)
    for i in range(26):
        x, y = rnd.uniform(40, 1880), rnd.uniform(40, 700)
        if 700 < x < 1200 and y < 430:
            continue
        L += bubble((x, y), rnd.uniform(12, 38), op=0.85)
    sprite(d + "bg_bathroom", (W, H), L, comment="m_bgSprites[0]: stage 1, the bathroom")

    # ---- intro: a bright morning sky ----
    L = [rect(0, 0, W, H, grad=stops(90, (0, "#8FD8FF"), (0.55, "#D8F3FF"), (1, "#FFE4F1")))]
    L += [circle((1650, 170), 90, fill="#FFE45A"), circle((1650, 170), 130, fill="#FFE45A", op=0.25)]
    for i, c in enumerate(["#FF6F91", "#FFB347", "#FFE45A", "#7BE07A", "#5AC8FF", "#B79CFF"]):
        L.append(arc((960, 1180), 900 - i * 40, 190, 350, c, 40, op=0.55))
    L += clouds(160, 200, 1.2) + clouds(620, 130, 0.8) + clouds(1260, 250, 1.0) + clouds(1500, 420, 0.7, 0.9)
    L += [path("M 0 860 C 300 760 640 800 960 860 C 1300 920 1600 800 1920 840 L 1920 1080 L 0 1080 Z", fill="#9BE38A"),
          path("M 0 940 C 400 880 800 920 1100 960 C 1400 1000 1700 930 1920 950 L 1920 1080 L 0 1080 Z", fill="#7CD36C")]
    for i in range(14):
        x = 80 + i * 140
        L += [group([star((0, 0), 14, 6, count=5, smooth=True, fill=["#FFFFFF", "#FFE45A", "#FF9CC4"][i % 3]),
                     circle((0, 0), 5, fill="#FFB347")], translate=(x, 960 + (i % 3) * 30))]
    sprite(d + "bg_intro", (W, H), L, comment="the background while Wub introduces the game")

    # ---- stage 3: salon ----
    L = [rect(0, 0, W, H, fill="#FFE9DE")]
    for x in range(0, W, 120):
        L.append(rect(x, 0, 60, 760, fill="#FFDCCB"))
    L += [rect(0, 740, W, 340, grad=lin("#E8B98A", "#C98E5E"))]
    for x in range(0, W, 240):
        L.append(line([(x, 760), (x - 120, H)], "#B47A4A", 5, op=0.6))
    L += [rect(0, 726, W, 30, fill="#FFFFFF"), rect(0, 750, W, 8, fill="#D9A77A")]
    # vanity mirror with bulbs behind Miro
    L += [rrect(160, 60, 540, 640, 270, fill="#FFD6A0", line="#C98A3A", lw=12),
          rrect(196, 96, 468, 568, 234, grad=lin("#E8F8FF", "#BDE4F5")),
          line([(280, 200), (360, 140)], "#FFFFFF", 22, cap="round", op=0.7), line([(300, 260), (420, 170)], "#FFFFFF", 12, cap="round", op=0.6)]
    for i in range(11):
        a = math.radians(180 + i * 18)
        bx, by = 430 + math.cos(a) * 290, 330 + math.sin(a) * 290
        L += [circle((bx, by), 20, grad=radial("#FFFFFF", "#FFE9A0"), line="#C98A3A", lw=4), circle((bx, by), 34, fill="#FFF6C8", op=0.3)]
    L += [rrect(100, 690, 660, 46, 20, fill="#FFFFFF", line="#D9A77A", lw=6)]
    # shelf of colour pots (right), clear of the colour buttons' column
    L += [rrect(880, 250, 420, 22, 10, fill="#FFFFFF", line="#D9A77A", lw=6), rrect(880, 470, 420, 22, 10, fill="#FFFFFF", line="#D9A77A", lw=6)]
    for i, c in enumerate(HAIR_COLORS):
        x = 900 + (i % 4) * 100
        y = 250 if i < 4 else 470
        L += [rrect(x, y - 84, 70, 84, 18, grad=lin(light(c, 0.3), c), line=dark(c, 0.45), lw=5),
              rrect(x + 8, y - 100, 54, 22, 8, fill="#FFFFFF", line=dark(c, 0.45), lw=4),
              circle((x + 35, y - 44), 16, fill="#FFFFFF", op=0.7)]
    L += plant(1000, 690, 0.9) + plant(1780, 700, 1.1)
    L += [ellipse((430, 960), (320, 70), fill="#FFFFFF", op=0.35)]
    for (x, y) in [(760, 120), (1380, 90), (1700, 160), (860, 620)]:
        L.append(star((x, y), 24, 10, count=4, fill="#FFFFFF", op=0.9))
    sprite(d + "bg_salon", (W, H), L, comment="m_bgSprites[1]: stage 3, the colour salon")

    # ---- stage 4: boutique / wardrobe ----
    L = [rect(0, 0, W, H, grad=lin("#F3E6FF", "#E6D2FF"))]
    for j in range(0, 8):
        for i in range(0, 17):
            x, y = i * 120 + (60 if j % 2 else 0), j * 110 + 50
            L.append(heart((x, y), [24, 20], fill="#FFFFFF", op=0.55) if (i + j) % 2 else star((x, y), 12, 5, count=4, fill="#FFFFFF", op=0.6))
    L += [rect(0, 800, W, 280, grad=lin("#FFC2DC", "#FF9CC4"))]
    # curtains and valance
    for side in (0, 1):
        x = 0 if side == 0 else W - 220
        L += [path(f"M {x} 0 L {x + 220} 0 C {x + 190 if side == 0 else x + 30} 300 {x + 200 if side == 0 else x + 20} 600 "
                   f"{x + 150 if side == 0 else x + 70} 820 L {x} 820 Z" if side == 0 else
                   f"M {x} 0 L {x + 220} 0 L {x + 220} 820 L {x + 70} 820 C {x + 20} 600 {x + 30} 300 {x} 0 Z",
                   grad=lin("#FF6FA5", "#E0407A", 0 if side == 0 else 180), line="#A02456", lw=8)]
    val = [rect(0, 0, W, 70, fill="#FF6FA5")]
    for i in range(0, 20):
        val.append(circle((48 + i * 96, 70), 48, fill="#FF6FA5", line="#A02456", lw=6))
    val.append(rect(0, 0, W, 60, fill="#FF6FA5"))
    val.append(rect(0, 52, W, 10, fill="#FFD23F"))
    L += val
    # clothes rack in the middle
    L += [line([(760, 260), (1260, 260)], "#C8A070", 14, cap="round"), line([(780, 260), (770, 800)], "#C8A070", 12), line([(1240, 260), (1250, 800)], "#C8A070", 12)]
    for i, look in enumerate(["sailor", "overall", "raincoat", "tutu"]):
        x = 830 + i * 120
        L += [arc((x, 282), 14, 180, 360, "#8A6A4A", 5), group(body_look(look), translate=(x - 180 * 0.42, 290), scale=0.42, opacity=0.9)]
    L += [rrect(700, 800, 620, 30, 14, fill="#FFFFFF", op=0.7)]
    # a mirror and a plant; Miro's round rug is her own ("character/miro_stand"), so she stands on
    # it on every screen shape
    L += [rrect(1360, 240, 150, 540, 75, fill="#FFE9A0", line="#C98A3A", lw=10), rrect(1380, 260, 110, 500, 55, grad=lin("#E8F8FF", "#BDE4F5")),
          line([(1410, 320), (1450, 290)], "#FFFFFF", 14, cap="round", op=0.7)]
    L += plant(1620, 840, 1.0)
    sprite(d + "bg_boutique", (W, H), L, comment="m_bgSprites[2]: stage 4, the boutique")

    # ---- ending: a stage with curtains and lights ----
    L = [rect(0, 0, W, H, grad=radial("#6A4AC8", "#2A1A5A", (0.5, 0.45), 0.75))]
    rnd = random.Random(9)
    for i in range(40):
        L.append(star((rnd.uniform(0, W), rnd.uniform(0, 640)), rnd.uniform(4, 10), None, count=4, fill="#FFFFFF", op=rnd.uniform(0.4, 0.9)))
    L += [path("M 0 0 L 330 0 C 280 300 300 640 220 880 L 0 880 Z", grad=lin("#FF4F6A", "#B0203A", 0), line="#6A1020", lw=8),
          path("M 1920 0 L 1590 0 C 1640 300 1620 640 1700 880 L 1920 880 Z", grad=lin("#FF4F6A", "#B0203A", 180), line="#6A1020", lw=8)]
    for x in (90, 170, 250):
        L.append(line([(x, 0), (x - 30, 880)], "#8A1A30", 6, op=0.5))
        L.append(line([(W - x, 0), (W - x + 30, 880)], "#8A1A30", 6, op=0.5))
    val = [rect(0, 0, W, 90, fill="#FF4F6A")]
    for i in range(0, 16):
        val.append(ellipse((60 + i * 120, 90), (62, 48), fill="#FF4F6A", line="#6A1020", lw=6))
    val += [rect(0, 0, W, 80, fill="#FF4F6A"), rect(0, 70, W, 12, fill="#FFD23F")]
    for i in range(0, 16):
        val.append(circle((60 + i * 120, 138), 10, fill="#FFD23F", line="#B07A10", lw=3))
    L += val
    # stage floor with footlights
    L += [path("M 0 820 C 600 760 1320 760 1920 820 L 1920 1080 L 0 1080 Z", grad=lin("#E0A060", "#A8682E"), line="#6A3A10", lw=8)]
    for x in range(0, W, 160):
        L.append(line([(x, 800), (x - 60 + (x - 960) * 0.08, 1080)], "#8A4E1E", 4, op=0.5))
    for i in range(12):
        x = 120 + i * 152
        L += [ellipse((x, 840), (34, 14), fill="#FFF6A0", line="#B07A10", lw=4), ellipse((x, 828), (60, 30), fill="#FFF6A0", op=0.25)]
    sprite(d + "bg_ending", (W, H), L, comment="m_bgSprites[3]: the ending stage")
    # the ending background's first child and its two children: beams and confetti
    beams = []
    for x0, x1, c in [(300, 860, "#FFF6A0"), (1620, 1060, "#FFD6F0"), (960, 960, "#FFFFFF")]:
        beams.append(poly([(x0 - 40, 0), (x0 + 40, 0), (x1 + 260, 1000), (x1 - 260, 1000)], grad=lin(alpha(c, 0.55), alpha(c, 0.0)), op=0.8))
    for x in (300, 1620, 960):
        beams += [ellipse((x, 30), (70, 40), fill="#FFFFFF", line="#B0B0C8", lw=6), ellipse((x, 42), (46, 20), fill="#FFF6A0")]
    sprite(d + "ending_lights", (W, 1000), beams, (0.5, 1.0), comment="spotlights (ending background child 0/0)")
    conf = []
    rnd = random.Random(3)
    cols = ["#FF4077", "#FFBB33", "#27BF97", "#474FF4", "#9C57FF", "#FF85D6", "#FFE45A"]
    for i in range(90):
        x, y, c = rnd.uniform(20, W - 20), rnd.uniform(20, 1040), cols[i % len(cols)]
        k = i % 4
        if k == 0:
            conf.append(rrect(x, y, 26, 14, 4, fill=c, rot=rnd.uniform(0, 180)))
        elif k == 1:
            conf.append(circle((x, y), 9, fill=c))
        elif k == 2:
            conf.append(star((x, y), 14, 6, fill=c, rot=rnd.uniform(0, 70)))
        else:
            conf.append(line([(x, y), (x + 14, y + 10), (x + 4, y + 24), (x + 18, y + 34)], c, 6, smooth=True, cap="round"))
    sprite(d + "ending_confetti", (W, 1080), conf, comment="confetti over the whole screen (ending background child 0/1)")


# @@SECTIONS@@


def main():
    layout = emit_miro()
    emit_guide(SHEET)
    emit_stage1()
    emit_stage2()
    emit_ui()
    emit_fx()
    emit_backgrounds()
    SHEET.write(layout)


if __name__ == "__main__":
    main()
