#!/usr/bin/env python3
"""Writes the shape-sprite art of the nail game into content/zebb_art/.

    python3 content/zebb_art.py

Zebbo is a little zebra with a purple mane and two big hands held up to show
six nails. The parts share one layout (content/zebb_art/layout.json, written
here and read by zebb_templates.py): the character root sits at the chest,
y up, in reference pixels; the head turns about the neck and the hands about
the wrists. The six nails are separate sprites placed on the fingertips, so
that the drills can break their two old layers and the colours, art and
outline marks can sit exactly on them.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.guide import emit_guide  # noqa: E402
from makeover_content.palette import BLUSH, INK, INK_SOFT, TOOL_INK  # noqa: E402
from makeover_content.shapes import *  # noqa: E402,F401,F403
from makeover_content.sprites import Sprites, pivot_at  # noqa: E402
from makeover_content.ui_art import (GREEN, GREEN_INK, HAND, HAND_PIVOT, bubble, color_button, hand,  # noqa: E402
                                     panel, round_button, tab, tick)

SHEET = Sprites("zebb_art", labels=["lb_zebb"])
sprite = SHEET.sprite

# The colour table of the nail game's colour buttons, in button order (the game's colorhex).
NAIL_COLORS = ["#370A0D", "#00BDA9", "#12C9E9", "#5583F8", "#FFEDB8", "#51D7FF", "#FFEA31"]
COLOR_NAMES = ["cocoa", "teal", "aqua", "blue", "cream", "sky", "lemon"]
NAIL_ARTS = ["dots", "stars", "hearts", "stripes", "flowers", "gems", "moons"]
ACCESSORIES = ["ring", "bracelet", "bow", "crown", "glasses", "necklace", "flower"]

FUR = "#FFFFFF"
FUR_SHADE = "#E4E2EE"
STRIPE = "#3B2F4F"
MANE = "#6A3FA0"
MANE_TIP = "#FF7FC0"
MUZZLE = "#FFC6D3"
NAIL = "#FFE3E8"          # a clean natural nail
OLD_POLISH = "#8E5B8C"    # the chipped old polish (outer layer)
CRUST = "#D8C27A"         # the rough old layer under it (inner layer)

# ---------------------------------------------------------------- the layout

# Canvases and their pivots (y down on the canvas).
HEAD, HEAD_PIVOT_PX = (520, 520), (260, 488)
BODY, BODY_PIVOT_PX = (560, 520), (280, 150)
HANDC, WRIST_PX = (400, 350), (200, 332)
TAIL, TAIL_PIVOT_PX = (200, 260), (30, 40)

# Where things sit from the character root (the chest), y up.
NECK = (0, 96)
WRIST_L, WRIST_R = (-200, -70), (200, -70)
# Fingertip nails of the left hand from its wrist: thumb side (nail 0), middle (1), outer (2).
FINGERS = [
    {"tip": (150, 120), "width": 82},
    {"tip": (0, 262), "width": 90},
    {"tip": (-150, 110), "width": 82},
]
PALM_C = (0, 66)


def finger_angle(f):
    """Rotation (degrees, counter-clockwise, y up) of a nail drawn tip-up so that it points along its finger."""
    dx, dy = f["tip"][0] - PALM_C[0], f["tip"][1] - PALM_C[1]
    return math.degrees(math.atan2(-dx, dy))


def nail_places():
    """The six nails: position from the root (y up) and rotation; 0-2 left hand, 3-5 right."""
    out = []
    for side, wrist, sign in (("l", WRIST_L, 1), ("r", WRIST_R, -1)):
        for f in FINGERS:
            a = math.radians(finger_angle(f))
            # The nail's centre sits a little back from the tip, along the finger.
            back = 30
            x = f["tip"][0] - math.sin(-a) * back
            y = f["tip"][1] - math.cos(a) * back
            out.append({"pos": [round(wrist[0] + sign * x, 1), round(wrist[1] + y, 1)],
                        "rot": round(sign * finger_angle(f), 1), "shape": FINGERS.index(f)})
    return out


NAIL_SIZE = [(58, 72), (64, 82), (58, 74)]     # nail canvases of the three finger shapes


def px(c, pivot):
    """A root-relative point (y up) on a canvas whose pivot is `pivot` (y down)."""
    return (pivot[0] + c[0], pivot[1] - c[1])


# ---------------------------------------------------------------- Zebbo's parts

def head_layers():
    c = (260, 250)
    L = [
        # ears behind the head
        group([ellipse((150, 92), (46, 80), grad=lin(FUR, FUR_SHADE), line=INK, lw=7, rot=-28),
               ellipse((152, 100), (22, 50), fill=MUZZLE, rot=-28),
               line([(128, 40), (140, 64)], STRIPE, 12, cap="round")], mirror=260),
        # the mane: a tuft of soft spikes
        path("M 170 118 C 160 60 190 10 226 30 C 236 0 276 -4 288 28 C 316 4 356 24 350 70 "
             "C 382 70 392 110 362 128 Z", grad=lin(light(MANE, 0.25), MANE), line=dark(MANE, 0.45), lw=7),
        ellipse((232, 40), (14, 10), fill=MANE_TIP, op=0.9, rot=-30),
        ellipse((300, 36), (14, 10), fill=MANE_TIP, op=0.9, rot=20),
        # the head
        path("M 260 74 C 372 74 452 148 452 250 C 452 320 420 364 376 384 L 144 384 "
             "C 100 364 68 320 68 250 C 68 148 148 74 260 74 Z",
             grad=radial("#FFFFFF", FUR_SHADE, (0.42, 0.36), 0.7), line=INK, lw=8),
    ]
    # stripes: on the forehead and the cheeks, kept inside the head
    for pts in ([(206, 96), (218, 132), (212, 164)], [(260, 84), (260, 126), (260, 150)],
                [(314, 96), (302, 132), (308, 164)]):
        L.append(line(pts, STRIPE, 18, end=6, smooth=True, cap="round"))
    L.append(group([line([(78, 222), (110, 232), (132, 230)], STRIPE, 16, end=5, smooth=True, cap="round"),
                    line([(84, 280), (114, 282), (132, 276)], STRIPE, 14, end=5, smooth=True, cap="round")], mirror=260))
    L += [
        # the muzzle
        ellipse((260, 378), (140, 92), grad=lin(light(MUZZLE, 0.3), MUZZLE), line=INK, lw=8),
        group([ellipse((222, 354), (13, 9), fill=dark(MUZZLE, 0.35), rot=20)], mirror=260),
        shine((214, 334), (22, 10), 0.6, -10),
        group([ellipse((118, 306), (30, 18), fill=BLUSH, op=0.55)], mirror=260),
        shine((168, 140), (40, 20), 0.5, -30),
    ]
    return L


def eyes(kind):
    L = []
    if kind in ("open", "curious", "surprised"):
        ry = 50 if kind != "surprised" else 56
        look = (6, -8) if kind == "curious" else (0, 4)
        for x in (192, 328):
            L += [ellipse((x, 236), (40, ry), fill="#FFFFFF", line=INK, lw=6),
                  ellipse((x + look[0], 244 + look[1]), (24, 30), fill="#2B1F3A"),
                  circle((x + look[0] - 9, 232 + look[1]), 10, fill="#FFFFFF"),
                  circle((x + look[0] + 8, 258 + look[1]), 4.5, fill="#FFFFFF")]
        if kind == "curious":
            L += [arc((192, 178), (36, 16), 200, 330, INK, 7, cap="round"), line([(300, 176), (356, 186)], INK, 7, cap="round")]
        else:
            L += [arc((192, 176), (30, 12), 210, 330, INK, 6, cap="round"), arc((328, 176), (30, 12), 210, 330, INK, 6, cap="round")]
    elif kind == "happy":
        L += [arc((192, 250), (34, 28), 200, 340, INK, 10, cap="round"), arc((328, 250), (34, 28), 200, 340, INK, 10, cap="round")]
    else:   # closed
        L += [arc((192, 236), (34, 20), 20, 160, INK, 9, cap="round"), arc((328, 236), (34, 20), 20, 160, INK, 9, cap="round")]
    return L


def mouth(kind):
    if kind == "smile":
        return [arc((260, 398), (46, 26), 20, 160, INK, 8, cap="round")]
    if kind == "grin":
        return [path("M 206 392 Q 260 400 314 392 Q 306 444 260 446 Q 214 444 206 392 Z", fill="#A8325E", line=INK, lw=6),
                path("M 214 394 Q 260 402 306 394 L 302 408 Q 260 414 218 408 Z", fill="#FFFFFF"),
                ellipse((260, 432), (20, 8), fill="#FF8EAE")]
    if kind == "open":
        return [ellipse((260, 414), (30, 26), fill="#A8325E", line=INK, lw=6), ellipse((260, 426), (16, 8), fill="#FF8EAE")]
    return [ellipse((260, 410), (14, 16), fill="#A8325E", line=INK, lw=6)]   # "o"


def body_layers():
    pv = BODY_PIVOT_PX
    sh_l, sh_r = px((-96, 44), pv), px((96, 44), pv)
    wl, wr = px(WRIST_L, pv), px(WRIST_R, pv)
    el, er = px((-236, -20), pv), px((236, -20), pv)
    L = []
    # the arms: shoulder -> elbow -> wrist, thick and striped
    for s, e, w in ((sh_l, el, wl), (sh_r, er, wr)):
        L.append(line([s, e, w], INK, 76, smooth=True, cap="round"))
        L.append(line([s, e, w], FUR, 62, smooth=True, cap="round"))
        mx, my = (s[0] + e[0]) / 2, (s[1] + e[1]) / 2
        L.append(line([(mx - 8, my - 24), (mx + 8, my + 22)], STRIPE, 12, end=4, cap="round"))
        L.append(line([(e[0] - 16 if e[0] < 280 else e[0] + 16, e[1] - 22), (e[0], e[1] + 22)], STRIPE, 12, end=4, cap="round"))
    L += [
        # legs with hooves
        group([rrect(186, 404, 74, 96, 30, grad=lin(FUR, FUR_SHADE), line=INK, lw=7),
               rrect(180, 470, 86, 40, 18, fill="#4A3A60", line=INK, lw=6),
               line([(192, 430), (252, 436)], STRIPE, 12, cap="round")], mirror=280),
        # the body: a soft pear
        path("M 280 120 C 370 120 420 210 420 300 C 420 390 364 446 280 446 C 196 446 140 390 140 300 "
             "C 140 210 190 120 280 120 Z", grad=radial("#FFFFFF", FUR_SHADE, (0.4, 0.3), 0.75), line=INK, lw=8),
        ellipse((280, 330), (86, 92), fill="#FFF1F4"),
    ]
    for y, w in ((220, 34), (276, 40), (336, 36), (392, 26)):
        L.append(group([line([(148, y - 6), (148 + w, y + 4), (146 + w + 6, y + 16)], STRIPE, 16, end=5, smooth=True, cap="round")],
                       mirror=280))
    L.append(shine((222, 180), (30, 16), 0.55, -35))
    return L


def hand_layers():
    w = WRIST_PX
    palm = px(PALM_C, w)
    L = []
    for f in FINGERS:
        tip = px(f["tip"], w)
        L.append(line([palm, tip], INK, f["width"] + 14, cap="round"))
    for f in FINGERS:
        tip = px(f["tip"], w)
        L.append(line([palm, tip], FUR, f["width"], cap="round"))
        # a knuckle crease halfway along
        mx, my = (palm[0] + tip[0]) / 2, (palm[1] + tip[1]) / 2
        L.append(circle((mx, my), 5, fill=INK_SOFT, op=0.45))
    L += [circle(palm, 84, grad=radial("#FFFFFF", FUR_SHADE, (0.45, 0.4), 0.7), line=INK, lw=7),
          # the wrist cuff of fur and a pink paw pad
          rrect(w[0] - 50, w[1] - 40, 100, 50, 24, grad=lin(FUR, FUR_SHADE), line=INK, lw=7),
          line([(w[0] - 30, w[1] - 30), (w[0] - 18, w[1] - 2)], STRIPE, 10, cap="round"),
          line([(w[0] + 26, w[1] - 30), (w[0] + 16, w[1] - 2)], STRIPE, 10, cap="round"),
          ellipse((palm[0], palm[1] + 6), (40, 32), fill=MUZZLE, op=0.9),
          shine((palm[0] - 30, palm[1] - 40), (22, 12), 0.6, -30)]
    return L


def hand_mud_layers():
    """Mud on the palm and the fingers (the washing stage's objs[1], with the body's splashes)."""
    w = WRIST_PX
    L = []
    for (x, y, r) in ((-30, 0, 24), (36, 40, 18), (-60, 70, 15), (20, -20, 13), (90, 70, 14), (-10, 150, 16), (-110, 60, 12)):
        c = px((PALM_C[0] + x, PALM_C[1] + y), w)
        L += [ellipse(c, (r * 1.3, r), fill="#8A6A48", op=0.8, rot=x), circle((c[0] - r * 0.4, c[1] - r * 0.3), r * 0.25, fill="#B08A60")]
    return L


def tail_layers():
    return [line([(30, 40), (80, 110), (92, 180)], INK, 30, smooth=True, cap="round"),
            line([(30, 40), (80, 110), (92, 180)], FUR, 20, smooth=True, cap="round"),
            line([(62, 84), (80, 96)], STRIPE, 8, cap="round"),
            path("M 92 170 C 130 180 150 220 120 252 C 104 236 96 250 82 240 C 60 226 62 190 92 170 Z",
                 grad=lin(light(MANE, 0.2), MANE), line=dark(MANE, 0.45), lw=6)]


def nail_outline(shape):
    w, h = NAIL_SIZE[shape]
    return ("M %d %d C %d %d %d %d %d %d L %d %d C %d %d %d %d %d %d Z" % (
        6, h * 0.42, 6, -h * 0.06, w - 6, -h * 0.06, w - 6, h * 0.42,
        w - 8, h - 10, w - 8, h + 2, 8, h + 2, 8, h - 10))


def nail_layers(shape, color, gloss=True):
    w, h = NAIL_SIZE[shape]
    ink = dark(color, 0.5) if color != NAIL else "#C98A98"
    L = [path(nail_outline(shape), grad=lin(light(color, 0.25), color), line=ink, lw=5)]
    if gloss:
        L += [ellipse((w * 0.34, h * 0.3), (w * 0.12, h * 0.18), fill="#FFFFFF", op=0.7, rot=-12),
              circle((w * 0.66, h * 0.2), 4, fill="#FFFFFF", op=0.8)]
    return L


def nail_line_layers(shape):
    w, h = NAIL_SIZE[shape]
    pad = 12
    big = group([path(nail_outline(shape), line="#FFFFFF", lw=11, fill="#FFFFFF00")], scale=[(w + 2 * pad) / w, (h + 2 * pad) / h],
                translate=(-pad, -pad))
    dash = group([path(nail_outline(shape), line="#FF4FA0", lw=5, fill="#FFFFFF00")], scale=[(w + 2 * pad) / w, (h + 2 * pad) / h],
                 translate=(-pad, -pad))
    return [group([big, dash], translate=(pad, pad))]


def chip_layers(shape, part, color, rim):
    """One piece of an old nail layer: the nail split in vertical bands (3 outer, 2 inner)."""
    w, h = NAIL_SIZE[shape]
    parts = 3 if color == OLD_POLISH else 2
    x0 = w * part / parts
    x1 = w * (part + 1) / parts
    L = [group([path(nail_outline(shape), fill=color, line=rim, lw=4)])]
    # The band is cut out of the nail shape by painting the rest transparent: draw only the band's rectangle
    # clipped by hand-made polygon of the band inside the nail.
    band = poly([(x0, h * 0.05 if part == 0 or part == parts - 1 else 0), (x1, h * 0.05 if part in (0, parts - 1) else 0),
                 (x1, h - 4), (x0, h - 4)], fill=color, line=rim, lw=3)
    L = [band]
    if color == OLD_POLISH:
        L += [circle((x0 + (x1 - x0) * 0.5, h * 0.3), 5, fill="#B98AB6"), line([(x0 + 4, h * 0.6), (x1 - 6, h * 0.7)], "#5E3A5C", 3)]
    else:
        for k in range(3):
            L.append(circle((x0 + 6 + k * (x1 - x0 - 12) / 2, h * (0.3 + 0.2 * k)), 4, fill=dark(CRUST, 0.3), op=0.7))
    return L


def emit_zebbo():
    d = "character/"
    sprite(d + "zebbo_head", HEAD, head_layers(), pivot_at(HEAD, *HEAD_PIVOT_PX), comment="Zebbo's head, pivot at the neck")
    for k in ("open", "closed", "happy", "curious", "surprised"):
        sprite(d + "zebbo_eyes_" + k, HEAD, eyes(k), pivot_at(HEAD, *HEAD_PIVOT_PX))
    for k in ("smile", "grin", "open", "o"):
        sprite(d + "zebbo_mouth_" + k, HEAD, mouth(k), pivot_at(HEAD, *HEAD_PIVOT_PX))
    sprite(d + "zebbo_body", BODY, body_layers(), pivot_at(BODY, *BODY_PIVOT_PX), comment="body and arms, pivot at the chest")
    sprite(d + "zebbo_hand", HANDC, hand_layers(), pivot_at(HANDC, *WRIST_PX), comment="left hand; the right is it mirrored")
    sprite(d + "zebbo_hand_mud", HANDC, hand_mud_layers(), pivot_at(HANDC, *WRIST_PX))
    sprite(d + "zebbo_tail", TAIL, tail_layers(), pivot_at(TAIL, *TAIL_PIVOT_PX))
    # nails: clean, every colour, the outline mark, the old layers' pieces
    for s in range(3):
        w, h = NAIL_SIZE[s]
        pv = (0.5, 0.5)
        sprite(d + "nail_%d_natural" % s, (w, h), nail_layers(s, NAIL), pv)
        for k, c in enumerate(NAIL_COLORS):
            sprite(d + "nail_%d_color%d" % (s, k), (w, h), nail_layers(s, c), pv, comment="nail shape %d in %s" % (s, c))
        pad = 12
        sprite(d + "nail_%d_line" % s, (w + 2 * pad, h + 2 * pad), nail_line_layers(s), pv, comment="outline mark")
        for p in range(3):
            sprite(d + "nail_%d_outer_%d" % (s, p), (w, h), chip_layers(s, p, OLD_POLISH, "#5E3A5C"), pv)
        for p in range(2):
            sprite(d + "nail_%d_inner_%d" % (s, p), (w, h), chip_layers(s, p, CRUST, dark(CRUST, 0.35)), pv)
        for a in NAIL_ARTS:
            sprite(d + "art_%s_%d" % (a, s), (w, h), art_layers(a, w, h), pv, comment="nail art '%s' on shape %d" % (a, s))
    emit_accessories()
    # dirt of the washing stage: wavy smell lines (objs[0]) and mud (objs[1])
    smell = []
    for i, x in enumerate((40, 110, 180)):
        smell.append(line([(x, 200), (x - 18, 150), (x + 14, 100), (x - 8, 40)], "#8FBF5A", 12, smooth=True, cap="round", op=0.85))
    sprite("stage1/smell_lines", (220, 220), smell, comment="stink lines over the dirty hands")
    mud = []
    for (x, y, r) in ((60, 60, 34), (150, 40, 24), (200, 110, 30), (90, 140, 22), (30, 120, 16)):
        mud += [ellipse((x, y), (r * 1.3, r), fill="#8A6A48", op=0.85, rot=x), circle((x - r * 0.4, y - r * 0.3), r * 0.2, fill="#B08A60")]
    sprite("stage1/mud", (240, 180), mud, comment="mud splashes")


def art_layers(kind, w, h):
    cx = w / 2
    L = []
    if kind == "dots":
        for (x, y) in ((0.3, 0.3), (0.7, 0.35), (0.5, 0.6), (0.3, 0.8), (0.7, 0.8)):
            L.append(circle((w * x, h * y), 6, fill="#FFFFFF", line="#C84A8A", lw=2))
    elif kind == "stars":
        L += [star((cx, h * 0.45), 18, 8, fill="#FFE45A", line="#B07A10", lw=3), star((w * 0.3, h * 0.78), 9, 4, fill="#FFFFFF")]
    elif kind == "hearts":
        L += [heart((cx, h * 0.48), [30, 26], fill="#FF4F93", line="#FFFFFF", lw=3), heart((w * 0.72, h * 0.8), [14, 12], fill="#FFFFFF")]
    elif kind == "stripes":
        for k in range(3):
            y = h * (0.3 + 0.22 * k)
            L.append(line([(8, y + 6), (w - 8, y - 6)], "#FFFFFF" if k % 2 == 0 else "#FF7FC0", 7, cap="round"))
    elif kind == "flowers":
        for a in range(5):
            t = math.radians(a * 72)
            L.append(circle((cx + math.cos(t) * 10, h * 0.46 + math.sin(t) * 10), 8, fill="#FFFFFF", line="#FF7FC0", lw=2))
        L.append(circle((cx, h * 0.46), 6, fill="#FFD23F"))
    elif kind == "gems":
        L += [poly([(cx, h * 0.28), (cx + 16, h * 0.46), (cx, h * 0.66), (cx - 16, h * 0.46)], fill="#8FE6FF", line="#2A8AB8", lw=3),
              poly([(cx, h * 0.28), (cx + 6, h * 0.46), (cx, h * 0.66)], fill="#FFFFFF", op=0.6),
              circle((w * 0.3, h * 0.82), 4, fill="#FFFFFF"), circle((w * 0.7, h * 0.82), 4, fill="#FFFFFF")]
    elif kind == "moons":
        L += [circle((cx, h * 0.46), 16, fill="#FFE45A", line="#B07A10", lw=3), circle((cx + 9, h * 0.4), 13, fill="#6A3FA0"),
              star((w * 0.3, h * 0.8), 6, 3, count=4, fill="#FFFFFF")]
    return L


def accessory_layers(name):
    if name == "ring":
        return [circle((50, 54), 30, line="#E0A21A", lw=12, fill="#FFFFFF00"), circle((50, 54), 30, line="#FFE27A", lw=5, fill="#FFFFFF00"),
                poly([(50, 4), (70, 24), (50, 40), (30, 24)], fill="#FF7FC0", line="#B02A62", lw=4), shine((44, 20), (6, 4), 0.9)]
    if name == "bracelet":
        L = [ellipse((90, 40), (82, 26), line="#E0A21A", lw=8, fill="#FFFFFF00")]
        for k in range(7):
            t = math.radians(200 - k * 36)
            L.append(circle((90 + math.cos(t) * 82, 40 - math.sin(t) * 26), 12, fill=["#FF7FC0", "#8FE6FF", "#FFE45A"][k % 3],
                            line=INK, lw=3))
        return L
    if name == "bow":
        return [path("M 90 60 C 50 10 10 20 12 60 C 10 100 50 110 90 60 Z", grad=lin("#FF9CC4", "#FF4F93"), line="#B02A62", lw=6),
                path("M 90 60 C 130 10 170 20 168 60 C 170 100 130 110 90 60 Z", grad=lin("#FF9CC4", "#FF4F93"), line="#B02A62", lw=6),
                circle((90, 60), 20, fill="#FF6FA8", line="#B02A62", lw=5), shine((50, 40), (12, 6), 0.7)]
    if name == "crown":
        return [poly([(10, 110), (20, 30), (60, 80), (100, 10), (140, 80), (180, 30), (190, 110)], grad=lin("#FFE27A", "#F0B020"),
                     line="#A06A10", lw=6),
                rrect(10, 100, 180, 30, 10, fill="#F0B020", line="#A06A10", lw=6),
                circle((100, 112), 10, fill="#FF4F93"), circle((50, 114), 7, fill="#5AC8FF"), circle((150, 114), 7, fill="#5AC8FF"),
                circle((100, 10), 9, fill="#FFFFFF", line="#A06A10", lw=3)]
    if name == "glasses":
        return [line([(120, 50), (160, 50)], INK, 8, cap="round"),
                heart((70, 56), [110, 92], grad=lin("#FF9CC4", "#FF4F93"), line=INK, lw=7),
                heart((210, 56), [110, 92], grad=lin("#FF9CC4", "#FF4F93"), line=INK, lw=7),
                shine((52, 40), (14, 8), 0.7), shine((192, 40), (14, 8), 0.7)]
    if name == "necklace":
        L = [arc((150, 10), (120, 80), 20, 160, "#E0A21A", 4)]
        for k in range(9):
            t = math.radians(25 + k * 16.25)
            L.append(circle((150 + math.cos(t) * 120, 10 + math.sin(t) * 80), 13, grad=radial("#FFFFFF", "#E8DCEB", (0.35, 0.35), 0.6),
                            line="#B89AB8", lw=3))
        L.append(heart((150, 104), [40, 36], fill="#FF4F93", line="#B02A62", lw=4))
        return L
    # flower behind the ear
    L = []
    for a in range(6):
        t = math.radians(a * 60)
        L.append(ellipse((70 + math.cos(t) * 34, 70 + math.sin(t) * 34), (30, 22), fill="#FFB3D9", line="#C84A8A", lw=4,
                         rot=a * 60))
    return L + [circle((70, 70), 22, fill="#FFE45A", line="#C88A10", lw=4)]


ACSR_SIZE = {"ring": (100, 100), "bracelet": (180, 80), "bow": (180, 120), "crown": (200, 140), "glasses": (280, 120),
             "necklace": (300, 130), "flower": (140, 140)}


def emit_accessories():
    for a in ACCESSORIES:
        sprite("character/acsr_" + a, ACSR_SIZE[a], accessory_layers(a), comment="accessory '%s'" % a)


def thumb(layers, box, size=150, pad=14):
    w, h = box
    s = min((size - 2 * pad) / w, (size - 2 * pad) / h)
    return [group(layers, translate=((size - w * s) / 2, (size - h * s) / 2), scale=s)]


# ---------------------------------------------------------------- stage 1: washing

def foam_cluster(w, h, seed):
    L = []
    pts = [(0.3, 0.55, 0.3), (0.55, 0.4, 0.34), (0.75, 0.6, 0.26), (0.45, 0.72, 0.24), (0.2, 0.35, 0.2)]
    for i, (x, y, r) in enumerate(pts[(seed % 2):]):
        L += bubble((w * x, h * y), min(w, h) * r)
    return L


def soap_bottle(use=False):
    L = [rrect(40, 120, 140, 200, 46, grad=lin("#A8F0E8", "#3FC4B8"), line=TOOL_INK, lw=8),
         rrect(60, 170, 100, 90, 20, fill="#FFFFFF", op=0.85),
         heart((110, 214), [46, 40], fill="#FF7FC0"),
         rrect(86, 70, 48, 56, 10, fill="#FF9CC4", line=TOOL_INK, lw=7),
         rrect(30, 40, 130, 36, 14, grad=lin("#FFB8D6", "#FF6FA8"), line=TOOL_INK, lw=7),
         shine((70, 150), (12, 30), 0.6, 0)]
    if use:
        L += bubble((30, 40), 22) + bubble((10, 80), 14)
    return L


def shower_head(use=False):
    L = [line([(200, 300), (200, 200), (180, 120)], TOOL_INK, 34, smooth=True, cap="round"),
         line([(200, 300), (200, 200), (180, 120)], "#DDE6F5", 22, smooth=True, cap="round"),
         path("M 60 40 C 120 20 220 40 230 110 C 200 140 100 150 50 120 C 30 100 30 60 60 40 Z",
              grad=lin("#E8F0FF", "#9FB4D8"), line=TOOL_INK, lw=8)]
    for i in range(5):
        L.append(circle((80 + i * 28, 118 - i * 2), 6, fill="#4A6A9A"))
    if use:
        for i in range(6):
            L.append(line([(80 + i * 26, 140), (60 + i * 22, 210)], "#7FD0FF", 8, cap="round", op=0.8))
    return L


def emit_stage1():
    d = "stage1/"
    sprite(d + "tool_soap", (220, 340), soap_bottle(), pivot_at((220, 340), 110, 200), comment="stage 1 tool 0, the foam")
    sprite(d + "tool_soap_use", (220, 340), soap_bottle(True), pivot_at((220, 340), 110, 200))
    sprite(d + "tool_shower", (260, 320), shower_head(), pivot_at((260, 320), 150, 160), comment="stage 1 tool 1, the shower")
    sprite(d + "tool_shower_use", (260, 320), shower_head(True), pivot_at((260, 320), 150, 160))
    sprite(d + "tool_glow", (300, 360), [ellipse((150, 180), (140, 170), grad=radial("#FFFFA0A0", "#FFFFA000"))])
    for s, (w, h) in (("l", (240, 180)), ("m", (180, 140)), ("s", (130, 110))):
        sprite(d + "foam_spot_" + s, (w, h), foam_cluster(w, h, len(s) + w), comment="a foam spot")
    sprite(d + "foam_pop", (200, 200), [circle((100, 100), 80, line="#FFFFFF", lw=8, fill="#FFFFFF00", op=0.9)] +
           [star((100 + math.cos(math.radians(a)) * 70, 100 + math.sin(math.radians(a)) * 70), 12, 5, count=4, fill="#FFFFFF")
            for a in range(0, 360, 60)])
    sprite(d + "foam_bubble", (60, 60), bubble((30, 30), 26))
    sprite(d + "foam_bubble_big", (90, 90), bubble((45, 45), 40))


# ---------------------------------------------------------------- stage 2: the drills

def drill(kind, use=False):
    base = "#FF6FA8" if kind == "fast" else "#5AB0FF"
    L = [
        # the body, pointing left: the bit at the left end
        rrect(90, 50, 220, 110, 50, grad=lin(light(base, 0.35), dark(base, 0.15)), line=TOOL_INK, lw=8),
        rrect(250, 140, 70, 130, 28, grad=lin(light(base, 0.2), dark(base, 0.25)), line=TOOL_INK, lw=8),
        rrect(64, 76, 40, 58, 12, fill="#DDE6F5", line=TOOL_INK, lw=6),
        ellipse((170, 78), (50, 12), fill="#FFFFFF", op=0.45),
    ]
    if kind == "fast":
        L.append(poly([(200, 66), (174, 108), (198, 108), (182, 146), (232, 96), (206, 96), (222, 66)], fill="#FFE45A",
                      line="#B07A10", lw=4))
    else:
        L += [circle((190, 105), 22, fill="#FFFFFF", op=0.9), circle((190, 105), 10, fill=base)]
    if use:
        L += [arc((40, 105), 30, 120, 240, "#FFFFFF", 5, op=0.8), arc((40, 105), 44, 130, 230, "#FFFFFF", 4, op=0.6)]
    return L


def drill_tip():
    return [poly([(60, 16), (12, 24), (0, 30), (12, 36), (60, 44)], grad=lin("#F5F7FF", "#A8B4CC"), line=TOOL_INK, lw=5),
            line([(20, 26), (50, 34)], "#8090B0", 3), line([(30, 22), (54, 28)], "#8090B0", 3)]


def emit_stage2():
    d = "stage2/"
    for k in ("fast", "basic"):
        sprite(d + "drill_%s" % k, (340, 290), drill(k), pivot_at((340, 290), 190, 110), comment="stage 2 drill '%s'" % k)
        sprite(d + "drill_%s_use" % k, (340, 290), drill(k, True), pivot_at((340, 290), 190, 110))
    sprite(d + "drill_tip", (64, 60), drill_tip(), pivot_at((64, 60), 60, 30), comment="the bit; it shakes while it drills")
    sprite(d + "nail_dust", (120, 120), [circle((60 + math.cos(math.radians(a)) * 34, 60 + math.sin(math.radians(a)) * 34),
                                                8 + (a % 3) * 3, fill="#F3E6C0", op=0.9) for a in range(0, 360, 40)]
           + [star((60, 60), 22, 8, count=4, fill="#FFFFFF")], comment="dust while a drill touches a nail")
    sprite(d + "nail_shine", (130, 130), [star((65, 65), 60, 14, count=4, fill="#FFFFFF"), star((65, 65), 30, 8, count=4, fill="#FFF6A0"),
                                          circle((65, 65), 50, line="#FFFFFF", lw=4, fill="#FFFFFF00", op=0.7)],
           comment="a nail shines once both old layers are off")


# ---------------------------------------------------------------- interface

def emit_ui():
    d = "ui/"
    pink, pink_ink = "#FF6FB0", "#9A2A62"
    sprite(d + "btn_check", (240, 240), round_button(240, GREEN, GREEN_INK, inner=tick(92)), comment="the next button 'btn_check'")
    sprite(d + "btn_check_pressed", (240, 240), round_button(240, GREEN, GREEN_INK, True, tick(92)))
    sprite(d + "btn_check_glow", (320, 320), [circle((160, 160), 150, grad=radial("#FFF0FAC0", "#FFF0FA00")),
                                             star((160, 160), 158, 124, count=12, fill="#FFFFFF", op=0.35)])
    arrow = [poly([(-44, -34), (6, 0), (-44, 34)], fill="#FFFFFF", line=pink_ink, lw=5),
             poly([(8, -34), (58, 0), (8, 34)], fill="#FFFFFF", line=pink_ink, lw=5)]
    for name, pressed in (("btn_skip", False), ("btn_skip_pressed", True)):
        dy = 6 if pressed else 0
        L = [] if pressed else [rrect(10, 22, 240, 120, 60, fill=dark(pink, 0.3))]
        L += [rrect(10, 14 + dy, 240, 120, 60, grad=lin(light(pink, 0.35), pink), line=pink_ink, lw=7),
              ellipse((130, 42 + dy), (90, 16), fill="#FFFFFF", op=0.35), group(arrow, translate=(124, 74 + dy))]
        sprite(d + name, (260, 150), L)
    sprite(d + "hand_up", HAND, hand(False), HAND_PIVOT, comment="tutorial hand, finger raised (TutorialTouch first child)")
    sprite(d + "hand_down", HAND, hand(True), HAND_PIVOT, comment="tutorial hand pressing (second child)")
    sprite(d + "bar_frame", (200, 100), [rrect(4, 10, 192, 86, 43, fill="#C84A8A", op=0.35),
                                        rrect(4, 4, 192, 86, 43, fill="#FFFFFF", line="#C84A8A", lw=8),
                                        rrect(16, 16, 168, 62, 31, fill="#FBE6F1")], (0.5, 0.5), border=[48, 48, 48, 48])
    for n, a, b in (("bar_fill", "#A8F0E8", "#3FC4B8"), ("bar_fill_drill", "#FFC2E0", "#FF5FA8")):
        sprite(d + n, (120, 64), [rrect(0, 0, 120, 64, 32, grad=lin(a, b)), rrect(14, 8, 92, 14, 7, fill="#FFFFFF", op=0.55)],
               (0.5, 0.5), border=[32, 30, 32, 30])
    marker = [group(nail_layers(1, "#FF7FC0"), translate=(24, 15))] + [circle((60, 60), 54, line="#FFFFFF", lw=6, fill="#FFFFFF00")]
    sprite(d + "bar_marker", (120, 120), marker, comment="the bar's handle: a shiny pink nail")

    def badge(inner, base):
        return [circle((70, 76), 60, fill=dark(base, 0.35)), circle((70, 70), 60, grad=lin(light(base, 0.3), base), line="#FFFFFF", lw=8),
                group(inner, translate=(70, 70))]
    sprite(d + "bar_icon_foam", (140, 150), badge(bubble((-14, 6), 24) + bubble((16, -12), 16) + bubble((18, 18), 12), "#3FC4B8"),
           comment="bar child 2: the foam half")
    sprite(d + "bar_icon_shower", (140, 150), badge([group(shower_head(True), scale=0.36, translate=(-46, -54))], "#5AB0FF"),
           comment="bar child 3: the rinse half")
    sprite(d + "bar_icon_drill", (140, 150), badge([group(drill("fast"), scale=0.3, translate=(-52, -40))], "#FF9CC4"),
           comment="badge of the drilling bar")
    burst = [star((150, 150), 140, 100, count=14, grad=radial("#FFF7B0", "#FF9CC4"), line="#C84A8A", lw=6),
             star((150, 150), 70, 30, count=5, fill="#FFFFFF", line="#C84A8A", lw=5)]
    sprite(d + "bar_burst", (300, 300), burst, comment="bar child 5: the burst at the half-way point")
    sprite(d + "bar_goal", (130, 130), [star((65, 68), 58, 26, fill="#FFD23F", line="#B07A10", lw=6), shine((52, 48), (10, 6), 0.8)])
    # stage 3: colour buttons in colorhex order, each a polish bottle's cap of that colour
    for k, c in enumerate(NAIL_COLORS):
        sprite("stage3/btn_color_%d" % k, (170, 170), color_button(c), comment="colour button %d (%s)" % (k, c))
    sprite("stage3/panel_colors", (200, 200), panel(200, 200, "#FFFFFF", "#FF9CC4"), (0.5, 0.5), border=[60, 60, 60, 60])
    # stage 4: m_pageSprite [0..3]: page one (accessories) idle, selected; page two (nail art) idle, selected
    ring_icon = [group(accessory_layers("ring"), translate=(-50, -54), scale=1.0)]
    art_icon = [group(nail_layers(1, "#FF7FC0") + art_layers("stars", 72, 90), translate=(-54, -68), scale=1.5)]
    sprite("stage4/page_acsr_idle", (200, 180), tab(ring_icon, False), comment="m_pageSprite[0]")
    sprite("stage4/page_acsr_selected", (200, 180), tab(ring_icon, True), comment="m_pageSprite[1]")
    sprite("stage4/page_art_idle", (200, 180), tab(art_icon, False), comment="m_pageSprite[2]")
    sprite("stage4/page_art_selected", (200, 180), tab(art_icon, True), comment="m_pageSprite[3]")
    sprite("stage4/panel_items", (200, 200), panel(200, 200, "#FFFFFF", "#B8A0FF"), (0.5, 0.5), border=[60, 60, 60, 60])
    slot = [rrect(10, 18, 160, 156, 36, fill="#C0A8E8", op=0.6), rrect(10, 10, 160, 156, 36, grad=lin("#FFFFFF", "#F4ECFF"),
                                                                      line="#B8A0FF", lw=7)]
    sprite("stage4/btn_item", (180, 180), slot)
    for a in NAIL_ARTS:
        sprite("stage4/thumb_art_" + a, (150, 150), thumb(nail_layers(1, "#FF9CC4") + art_layers(a, 72, 90), (72, 90)))
    for a in ACCESSORIES:
        sprite("stage4/thumb_acsr_" + a, (150, 150), thumb(accessory_layers(a), ACSR_SIZE[a]))

    # intro: the four stage-preview icons
    def icon(inner, base):
        return [circle((120, 128), 108, fill=dark(base, 0.35)), circle((120, 120), 108, grad=lin(light(base, 0.35), base), line="#FFFFFF", lw=12),
                ellipse((120, 56), (66, 22), fill="#FFFFFF", op=0.3), group(inner, translate=(120, 124))]
    sprite("intro/icon_wash", (240, 250), icon([group(soap_bottle(), scale=0.5, translate=(-56, -92))] + bubble((50, -40), 22)
                                               + bubble((60, 10), 14), "#7CD8D0"), comment="intro preview 1: washing")
    sprite("intro/icon_drill", (240, 250), icon([group(drill("fast", True), scale=0.5, translate=(-90, -60))], "#FF9CC4"),
           comment="intro preview 2: drilling")
    pots = []
    for i, c in enumerate(NAIL_COLORS[1:6]):
        pots.append(group(nail_layers(1, c), translate=(-90 + i * 36, -40 + abs(i - 2) * 14), scale=0.62))
    sprite("intro/icon_color", (240, 250), icon(pots, "#9FB4FF"), comment="intro preview 3: colouring")
    sprite("intro/icon_art", (240, 250), icon([group(accessory_layers("crown"), scale=0.55, translate=(-55, -70)),
                                               group(nail_layers(1, "#FF7FC0") + art_layers("hearts", 72, 90), translate=(10, -10), scale=0.9)],
                                              "#FFCF5A"), comment="intro preview 4: nail art and accessory")
    sprite("intro/intro_board", (200, 200), panel(200, 200, "#FFFFFF", "#FFCF5A"), (0.5, 0.5), border=[60, 60, 60, 60])
    sprite("intro/intro_arrow", (120, 70), [line([(6, 35), (80, 35)], "#FF6FB0", 12, cap="round"),
                                            poly([(72, 14), (110, 35), (72, 56)], fill="#FF6FB0")])


def emit_fx():
    d = "fx/"
    sprite(d + "fx_sparkle", (120, 120), [star((60, 60), 56, 12, count=4, fill="#FFFFFF"), star((60, 60), 36, 8, count=4, fill="#FFF6A0")])
    sprite(d + "fx_star", (110, 110), [star((55, 57), 50, 23, fill="#FFD23F", line="#E0901A", lw=5), shine((44, 40), (9, 5), 0.8)])
    sprite(d + "fx_heart", (110, 100), [heart((55, 52), [92, 82], grad=lin("#FF9CC4", "#FF4F93"), line="#B02A62", lw=5),
                                        shine((36, 36), (10, 6), 0.8, -35)])
    sprite(d + "fx_ring", (300, 300), [circle((150, 150), 130, line="#FFFFFF", lw=10, fill="#FFFFFF00", op=0.8),
                                       circle((150, 150), 110, line="#FFB3D9", lw=6, fill="#FFFFFF00", op=0.8)])
    sprite(d + "fx_paint_splash", (150, 150), [path("M 75 20 C 100 40 130 30 128 64 C 146 80 132 112 108 112 C 100 134 60 136 52 116 "
                                                    "C 24 120 12 90 28 72 C 14 46 44 28 75 20 Z", fill="#FFFFFF", op=0.95),
                                               circle((130, 28), 10, fill="#FFFFFF"), circle((20, 124), 8, fill="#FFFFFF")],
           comment="tinted with the chosen colour (first child of a nail)")
    sprite(d + "fx_paint_drops", (150, 150), [circle((30 + k * 30, 40 + (k % 2) * 50), 10 - k, fill="#FFFFFF") for k in range(5)])


# ---------------------------------------------------------------- backgrounds

def tiles(x0, y0, x1, y1, size, fill, grout):
    L = [rect(x0, y0, x1 - x0, y1 - y0, fill=grout)]
    y = y0
    row = 0
    while y < y1:
        x = x0 - (size / 2 if row % 2 else 0)
        while x < x1:
            L.append(rrect(x + 3, y + 3, size - 6, size - 6, 10, fill=fill))
            x += size
        y += size
        row += 1
    return L


def emit_backgrounds():
    d = "bg/"
    W, H = 1920, 1080

    def room(wall_a, wall_b, floor_a, floor_b, extras):
        L = [rect(0, 0, W, H, grad=lin(wall_a, wall_b)), rect(0, 820, W, 260, grad=lin(floor_a, floor_b)),
             rect(0, 812, W, 16, fill=dark(floor_a, 0.2))]
        return L + extras

    def mirror(x, y, w, h):
        return [rrect(x - 14, y - 14, w + 28, h + 28, 60, fill="#FFE27A", line="#C89020", lw=8),
                rrect(x, y, w, h, 50, grad=lin("#EAF7FF", "#BFE3F5")),
                line([(x + 40, y + 60), (x + 110, y + 20)], "#FFFFFF", 16, cap="round", op=0.7)]

    def plant(x, y):
        return [ellipse((x - 30, y - 60), (26, 60), fill="#5FC48A", rot=-25), ellipse((x + 30, y - 60), (26, 60), fill="#4FB07A", rot=25),
                ellipse((x, y - 80), (26, 70), fill="#6FD49A"), rrect(x - 50, y - 20, 100, 90, 20, fill="#FF9CC4", line="#C84A8A", lw=6)]

    def bottles(x, y):
        L = [rrect(x - 20, y + 80, 400, 24, 8, fill="#E8C8A0", line="#A07850", lw=5)]
        for i, c in enumerate(NAIL_COLORS):
            bx = x + i * 54
            L += [rrect(bx, y + 20, 40, 60, 12, fill=c, line=dark(c, 0.5), lw=4), rrect(bx + 10, y - 10, 20, 32, 6, fill="#3B2F4F")]
        return L

    wash = tiles(0, 0, W, 820, 120, "#DFF6F2", "#C4E8E2") + [rect(0, 820, W, 260, grad=lin("#BFE3F5", "#8FC4E0")),
                                                                rect(0, 812, W, 16, fill="#7AB0CC")]
    wash += mirror(1180, 120, 420, 320) + plant(1760, 820) + bubble((300, 200), 60) + bubble((420, 320), 30) + bubble((1500, 620), 44)
    wash += [rrect(1130, 560, 520, 60, 20, fill="#FFFFFF", line="#9FC4D8", lw=8), ellipse((1390, 610), (180, 50), fill="#E8F4FA")]
    sprite(d + "bg_wash", (W, H), wash, comment="m_bgSprites[0]: the washing corner")
    salon = room("#FFE9F3", "#FFD3E6", "#F7D9B8", "#E8BE90",
                 mirror(1260, 110, 380, 300) + bottles(1260, 520) + plant(140, 820)
                 + [star((200, 180), 26, 10, fill="#FFFFFF", op=0.8), star((980, 120), 18, 7, fill="#FFFFFF", op=0.8)])
    sprite(d + "bg_salon", (W, H), salon, comment="m_bgSprites[1]: the polish table")
    bout = room("#EEE6FF", "#D8C8FF", "#F3E0C8", "#E0C4A0",
                [rrect(1180, 120, 560, 420, 30, fill="#FFFFFF", line="#B8A0FF", lw=10)]
                + [group(accessory_layers(a), translate=(1220 + (i % 3) * 170, 160 + (i // 3) * 130), scale=0.6)
                   for i, a in enumerate(ACCESSORIES[:6])] + plant(160, 820))
    sprite(d + "bg_boutique", (W, H), bout, comment="m_bgSprites[2]: the sparkle shop")
    end = [rect(0, 0, W, H, grad=lin("#FFB3D9", "#B8A0FF"))]
    for i in range(14):
        a = math.radians(i * 360 / 14)
        end.append(poly([(W / 2, 640), (W / 2 + math.cos(a) * 1600, 640 + math.sin(a) * 1600),
                         (W / 2 + math.cos(a + 0.12) * 1600, 640 + math.sin(a + 0.12) * 1600)], fill="#FFFFFF", op=0.18))
    end += [ellipse((W / 2, 980), (700, 110), fill="#FFFFFF", op=0.5), ellipse((W / 2, 980), (560, 80), fill="#FFE27A", op=0.6)]
    sprite(d + "bg_ending", (W, H), end, comment="m_bgSprites[3]: the show stage")
    intro = room("#E6F6FF", "#CFEAFF", "#F3E0C8", "#E0C4A0", mirror(1300, 140, 360, 280) + plant(1720, 820) + plant(180, 820))
    sprite(d + "bg_intro", (W, H), intro, comment="the intro's room")
    sprite(d + "wub_desk", (520, 260), [rrect(20, 20, 480, 60, 24, grad=lin("#FFB8D6", "#FF7FB8"), line="#9A2A62", lw=8),
                                        rrect(60, 70, 60, 180, 18, fill="#E07AA8", line="#9A2A62", lw=7),
                                        rrect(400, 70, 60, 180, 18, fill="#E07AA8", line="#9A2A62", lw=7),
                                        ellipse((260, 36), (200, 10), fill="#FFFFFF", op=0.5)],
           pivot_at((520, 260), 260, 20), comment="the guide's desk Zebbo stands on in the intro")
    lights = []
    for i in range(9):
        x = 120 + i * 210
        lights += [line([(x - 105, 30 + (i % 2) * 10), (x, 60), (x + 105, 30 + ((i + 1) % 2) * 10)], "#7A5A90", 4, smooth=True),
                   circle((x, 76), 20, fill=["#FFE45A", "#FF7FC0", "#8FE6FF"][i % 3], line="#FFFFFF", lw=4)]
    sprite(d + "ending_lights", (1920, 160), lights, (0.5, 1.0), comment="ending background child 0: party lights")
    conf = []
    for i in range(60):
        x, y = (i * 337) % 1900 + 10, (i * 191) % 1060 + 10
        conf.append(rrect(x, y, 18, 30, 5, fill=["#FFE45A", "#FF7FC0", "#8FE6FF", "#B8A0FF", "#7CD8A0"][i % 5], rot=(i * 47) % 180,
                          origin=(x + 9, y + 15)))
    sprite(d + "ending_confetti", (1920, 1080), conf, comment="ending confetti")


def layout():
    return {
        "comment": "Zebbo's parts from the character root at the chest (reference pixels, y up); nails 0-2 on the left hand, 3-5 "
                   "on the right (its outline marks mirrored); colour and art names in button order.",
        "neck": list(NECK), "wrists": [list(WRIST_L), list(WRIST_R)],
        "nails": nail_places(),
        "nailSize": [list(s) for s in NAIL_SIZE],
        "colors": NAIL_COLORS, "colorNames": COLOR_NAMES, "nailArts": NAIL_ARTS, "accessories": ACCESSORIES,
        "accessorySize": {k: list(v) for k, v in ACSR_SIZE.items()},
        "sortingOrder": {"tail": 1, "body": 4, "hand": 8, "nail": 10, "layer_inner": 11, "layer_outer": 12, "nail_fx": 14,
                         "art": 13, "line": 15, "head": 20, "face": 21, "acsr": 24, "foam": 30},
    }


def main():
    emit_zebbo()
    emit_guide(SHEET)
    emit_stage1()
    emit_stage2()
    emit_ui()
    emit_fx()
    emit_backgrounds()
    SHEET.write(layout())


if __name__ == "__main__":
    main()
