#!/usr/bin/env python3
"""Writes the shape-sprite art of the face game (Tuvi) into content/tuvi_art/.

    python3 content/tuvi_art.py

The sprites are JSON descriptors (src/platform/render/README.md), drawn with the
helpers every game shares (content/.lib/makeover_content). Commit what it
writes; the build never runs it. content/tuvi_art/layout.json records where
Tuvi's parts sit and the tables the template script needs (colours, items).
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.guide import emit_guide  # noqa: E402
from makeover_content.palette import INK  # noqa: E402
from makeover_content.shapes import *  # noqa: E402,F401,F403
from makeover_content.sprites import Sprites, pivot_at  # noqa: E402
from makeover_content.ui_art import (GREEN, GREEN_INK, HAND, HAND_PIVOT, bubble, color_button, hand, panel,  # noqa: E402
                                     round_button, tab, tick)

SHEET = Sprites("tuvi_art", labels=["lb_tuvi"])
sprite = SHEET.sprite

# The bath-bomb colours, in the order of the colour buttons.
BOMB_COLORS = ["#370A0D", "#00BDA9", "#12C9E9", "#5583F8", "#FFEDB8", "#51D7FF", "#FFEA31"]
BOMB_NAMES = ["cocoa", "teal", "aqua", "blue", "vanilla", "sky", "lemon"]
ACCESSORIES = ["tiara", "flower", "bow", "glasses", "bunny", "starclips", "pearls"]
PAINTINGS = ["hearts", "stars", "butterfly", "rainbow", "whiskers", "flowers", "sparkles"]

SKIN = "#E9A97E"
SKIN_SHADE = "#D48C62"
SKIN_INK = "#7A3F2A"
HAIR = "#4B2B3A"
HAIR_HI = "#7A4A62"
CHEEK = "#FF7F8F"
IRIS = "#5A3418"

# ================================================================ Tuvi
# Head canvas 560 x 600, the neck joint at (280, 540): every head part (face,
# hair, eyes, mouths, dirt, face paintings, head accessories) is drawn on this
# canvas with this pivot, so the parts stack with no offset on the head object.
HEAD = (560, 600)
NECK = (280, 540)
HEAD_PIVOT = pivot_at(HEAD, *NECK)
FACE_C, FACE_R = (280, 340), (186, 176)
EYE_L, EYE_R = (212, 336), (348, 336)
MOUTH_C = (280, 446)


def hair_back():
    return [
        # two round buns on top, a soft bob behind the face
        circle((128, 118), 92, grad=radial(HAIR_HI, HAIR, (0.4, 0.35), 0.7), line=INK, lw=7),
        circle((432, 118), 92, grad=radial(HAIR_HI, HAIR, (0.4, 0.35), 0.7), line=INK, lw=7),
        path("M 280 120 C 440 118 508 230 500 350 C 496 430 476 490 440 510 C 400 530 160 530 120 510 "
             "C 84 490 64 430 60 350 C 52 230 120 118 280 120 Z", grad=lin(HAIR_HI, HAIR), line=INK, lw=7),
        arc((128, 118), 60, 200, 290, "#FFFFFF", 8, cap="round", op=0.25),
        arc((432, 118), 60, 200, 290, "#FFFFFF", 8, cap="round", op=0.25),
        # hair ties: a pink ring at each bun
        ellipse((170, 190), (34, 20), fill="#FF6FAE", line=INK, lw=5, rot=-30),
        ellipse((390, 190), (34, 20), fill="#FF6FAE", line=INK, lw=5, rot=30),
    ]


def face():
    return [
        ellipse((96, 350), (32, 40), fill=SKIN, line=SKIN_INK, lw=5),   # ears
        ellipse((464, 350), (32, 40), fill=SKIN, line=SKIN_INK, lw=5),
        ellipse((96, 350), (14, 20), fill=SKIN_SHADE),
        ellipse((464, 350), (14, 20), fill=SKIN_SHADE),
        ellipse(FACE_C, FACE_R, grad=radial("#F6C39E", SKIN, (0.45, 0.4), 0.65), line=SKIN_INK, lw=6),
        # fringe: three round scallops across the forehead
        path("M 96 300 C 96 190 180 140 280 140 C 380 140 464 190 464 300 C 430 250 390 236 352 262 "
             "C 330 220 296 214 274 246 C 246 210 200 214 186 262 C 150 236 116 256 96 300 Z",
             grad=lin(HAIR_HI, HAIR), line=INK, lw=7),
        arc((230, 190), 46, 200, 300, "#FFFFFF", 7, cap="round", op=0.3),
        ellipse((280, 400), (10, 7), fill=SKIN_SHADE),                 # nose
        group([circle((170 + dx, 410 + dy), 4, fill="#B8683F", op=0.7) for dx, dy in ((0, 0), (16, 8), (10, -12))],
              mirror=280),                                           # freckles
    ]


def cheeks():
    return [group([ellipse((170, 420), (34, 20), fill=CHEEK, op=0.45)], mirror=280)]


def eye(c, look=(0, 0), big=1.0):
    x, y = c
    return [ellipse((x, y), (40, 46 * big), fill="#FFFFFF", line=INK, lw=5),
            ellipse((x + 4 + look[0], y + 6 + look[1]), (26, 30 * big), grad=radial("#8A5A30", IRIS, (0.5, 0.6), 0.6)),
            ellipse((x + 4 + look[0], y + 8 + look[1]), (13, 15 * big), fill="#1E0F0A"),
            circle((x - 6 + look[0], y - 6 + look[1]), 9, fill="#FFFFFF"),
            circle((x + 12 + look[0], y + 18 + look[1]), 4, fill="#FFFFFF"),
            # three lashes at the outer corner
            line([(x + 30 * (1 if x > 280 else -1), y - 34), (x + 46 * (1 if x > 280 else -1), y - 50)], INK, 6, cap="round"),
            line([(x + 38 * (1 if x > 280 else -1), y - 20), (x + 56 * (1 if x > 280 else -1), y - 30)], INK, 6, cap="round")]


def brow(c, lift=0):
    x, y = c
    return arc((x, y - 66 - lift), (30, 12), 200, 340, HAIR, 8, cap="round")


def eyes_sprite(kind):
    if kind == "open":
        L = eye(EYE_L) + eye(EYE_R) + [brow(EYE_L), brow(EYE_R)]
    elif kind == "closed":
        L = [arc((x, y + 4), (30, 18), 20, 160, INK, 8, cap="round") for x, y in (EYE_L, EYE_R)]
        L += [brow(EYE_L), brow(EYE_R)]
    elif kind == "happy":
        L = [arc((x, y + 14), (30, 24), 200, 340, INK, 9, cap="round") for x, y in (EYE_L, EYE_R)]
        L += [brow(EYE_L, 8), brow(EYE_R, 8)]
    elif kind == "curious":
        L = eye(EYE_L, (10, -10), 1.08) + eye(EYE_R, (10, -10), 1.08) + [brow(EYE_L, 16), brow(EYE_R, 4)]
    elif kind == "squeeze":   # foam on the face: eyes shut tight
        L = []
        for x, y in (EYE_L, EYE_R):
            s = 1 if x > 280 else -1
            L.append(line([(x - 26 * s, y - 16), (x + 14 * s, y), (x - 26 * s, y + 16)], INK, 8, cap="round"))
        L += [brow(EYE_L, -6), brow(EYE_R, -6)]
    else:
        raise ValueError(kind)
    return L


def mouth_sprite(kind):
    x, y = MOUTH_C
    if kind == "smile":
        return [arc((x, y - 12), (40, 30), 20, 160, INK, 8, cap="round")]
    if kind == "open":
        return [path("M %d %d Q %d %d %d %d Q %d %d %d %d Z" % (x - 46, y - 14, x, y - 6, x + 46, y - 14, x, y + 54, x - 46, y - 14),
                     fill="#A3254A", line=INK, lw=6), ellipse((x, y + 26), (22, 11), fill="#FF8BA8")]
    if kind == "o":
        return [ellipse((x, y + 6), (20, 24), fill="#A3254A", line=INK, lw=6), ellipse((x, y + 16), (10, 7), fill="#FF8BA8")]
    if kind == "teeth":       # a wide grin for brushing: two rows of teeth
        L = [rrect(x - 84, y - 32, 168, 84, 40, fill="#8E1F40", line=INK, lw=6),
             rrect(x - 70, y - 24, 140, 30, 12, fill="#FFFFFF", line="#D8C8C0", lw=3),
             rrect(x - 64, y + 16, 128, 26, 12, fill="#FFFFFF", line="#D8C8C0", lw=3)]
        L += [line([(x + dx, y - 24), (x + dx, y + 6)], "#E0D0C8", 3) for dx in (-36, 0, 36)]
        L += [line([(x + dx, y + 16), (x + dx, y + 42)], "#E0D0C8", 3) for dx in (-32, 0, 32)]
        return L
    if kind == "grin":
        return [path("M %d %d Q %d %d %d %d Q %d %d %d %d Z" % (x - 60, y - 20, x, y - 4, x + 60, y - 20, x, y + 46, x - 60, y - 20),
                     fill="#FFFFFF", line=INK, lw=6), line([(x - 48, y - 10), (x + 48, y - 10)], "#E0D0C8", 3)]
    raise ValueError(kind)


def dirt():
    """Mud smudges and a crumb or two: what the washing takes away."""
    rnd = random.Random(7)
    L = []
    for cx, cy, r in ((190, 300, 30), (380, 420, 36), (300, 250, 22), (170, 450, 24), (420, 300, 20)):
        pts = []
        for i in range(10):
            a = 2 * math.pi * i / 10
            rr = r * rnd.uniform(0.7, 1.15)
            pts.append((cx + math.cos(a) * rr, cy + math.sin(a) * rr))
        L.append(poly(pts, smooth=True, fill="#8B5A36", op=0.75))
        L.append(circle((cx + r * 0.8, cy - r * 0.6), r * 0.22, fill="#8B5A36", op=0.7))
    return L


def suds():
    """Foam over the face while it is washed (shown by the wash idle)."""
    L = []
    for c, r in (((170, 250), 40), ((230, 226), 30), ((300, 220), 36), ((370, 236), 32), ((420, 270), 28),
                 ((140, 300), 26), ((130, 400), 30), ((430, 410), 32), ((200, 470), 22), ((370, 480), 24)):
        L += bubble(c, r)
    return L


def sparkle_star(c, r, color="#FFFFFF"):
    return star(c, r, r * 0.28, count=4, fill=color)


def clean_shine():
    """The clean look (the character's second child): sparkles around the face."""
    return [sparkle_star((110, 210), 30), sparkle_star((470, 250), 36), sparkle_star((450, 470), 24),
            sparkle_star((90, 470), 20, "#FFF6A8"), sparkle_star((300, 130), 26, "#FFF6A8")]


def teeth_shine():
    x, y = MOUTH_C
    return [sparkle_star((x - 60, y - 40), 22), sparkle_star((x + 70, y - 30), 28), sparkle_star((x + 10, y + 60), 16, "#FFF6A8")]


GERM_COLORS = ["#7BD35A", "#5AC8A0", "#A6D93A"]


def germ(k, out=False):
    """A little germ with a face (96 x 96)."""
    c = GERM_COLORS[k]
    L = []
    for i in range(8):
        a = math.radians(i * 45 + k * 10)
        L.append(line([(48 + math.cos(a) * 30, 48 + math.sin(a) * 30), (48 + math.cos(a) * 44, 48 + math.sin(a) * 44)],
                      dark(c, 0.35), 6, cap="round"))
        L.append(circle((48 + math.cos(a) * 44, 48 + math.sin(a) * 44), 5, fill=c, line=dark(c, 0.4), lw=2))
    L += [circle((48, 48), 32, grad=radial(light(c, 0.3), c, (0.4, 0.35), 0.6), line=dark(c, 0.45), lw=5),
          circle((38, 42), 7, fill="#FFFFFF"), circle((58, 42), 7, fill="#FFFFFF"),
          circle((40, 44), 3.5, fill="#1E2A10"), circle((60, 44), 3.5, fill="#1E2A10")]
    if out:
        L.append(ellipse((48, 62), (8, 9), fill="#3A1A10"))
    else:
        L.append(arc((48, 56), (12, 8), 20, 160, "#1E2A10", 4, cap="round"))
    return L


# ---------------------------------------------------------------- body
# Body canvas 420 x 460, the neck joint at (210, 20).
BODY = (420, 460)
BNECK = (210, 20)
BODY_PIVOT = pivot_at(BODY, *BNECK)


def arms_and_legs(sleeve):
    return [
        rrect(130, 360, 56, 86, 24, fill=SKIN, line=SKIN_INK, lw=5),
        rrect(234, 360, 56, 86, 24, fill=SKIN, line=SKIN_INK, lw=5),
        ellipse((150, 446), (44, 20), fill="#FF6FAE", line=INK, lw=5),
        ellipse((270, 446), (44, 20), fill="#FF6FAE", line=INK, lw=5),
        ellipse((70, 200), (30, 80), fill=sleeve, line=INK, lw=6, rot=18),
        ellipse((350, 200), (30, 80), fill=sleeve, line=INK, lw=6, rot=-18),
        circle((52, 270), 24, fill=SKIN, line=SKIN_INK, lw=5),
        circle((368, 270), 24, fill=SKIN, line=SKIN_INK, lw=5),
    ]


def body_towel():
    """Stages 0-2: a fluffy bath towel wrapped round, with a duck print."""
    L = arms_and_legs("#FFFFFF") + [rrect(180, 0, 60, 50, 20, fill=SKIN_SHADE, line=SKIN_INK, lw=5)]
    L += [path("M 210 30 C 320 30 350 120 352 240 C 354 320 340 370 330 380 L 90 380 C 80 370 66 320 68 240 "
               "C 70 120 100 30 210 30 Z", grad=lin("#9FE3F7", "#5CC3EA"), line=INK, lw=7),
          line([(86, 150), (334, 150)], "#FFFFFF", 14, cap="round", op=0.8),
          line([(80, 320), (340, 320)], "#FFFFFF", 14, cap="round", op=0.8),
          ellipse((264, 240), (34, 26), fill="#FFE04A", line=INK, lw=4), circle((286, 214), 18, fill="#FFE04A", line=INK, lw=4),
          poly([(300, 212), (318, 218), (300, 224)], fill="#FF9A3D"), circle((290, 208), 3, fill=INK)]
    return L


def body_dress():
    """Stage 4 and the ending: a party dress with a bow at the waist."""
    L = arms_and_legs("#FF9BC8") + [rrect(180, 0, 60, 50, 20, fill=SKIN_SHADE, line=SKIN_INK, lw=5)]
    L += [path("M 210 30 C 290 30 320 80 318 170 L 370 372 C 300 396 120 396 50 372 L 102 170 C 100 80 130 30 210 30 Z",
               grad=lin("#FFB6D9", "#FF6FAE"), line=INK, lw=7),
          path("M 60 360 C 100 384 140 370 170 388 C 200 372 240 390 270 374 C 300 390 340 380 362 362", line="#FFFFFF",
               lw=8, fill="#FFFFFF00"),
          rrect(100, 168, 220, 30, 14, fill="#B06CF0", line=INK, lw=5),
          path("M 210 184 L 160 152 L 160 216 Z", fill="#C990FF", line=INK, lw=5),
          path("M 210 184 L 260 152 L 260 216 Z", fill="#C990FF", line=INK, lw=5),
          circle((210, 184), 14, fill="#B06CF0", line=INK, lw=5)]
    L += [circle((x, y), 7, fill="#FFFFFF", op=0.8) for x, y in ((150, 260), (250, 290), (200, 330), (290, 240), (130, 330))]
    return L


# ---------------------------------------------------------------- stage 4 items (head canvas)

def accessory(name):
    if name == "tiara":
        pts = [(170, 168), (196, 110), (230, 150), (280, 84), (330, 150), (364, 110), (390, 168)]
        return [poly(pts + [(390, 184), (170, 184)], grad=lin("#FFF1A0", "#FFC83D"), line="#9A6A10", lw=6),
                circle((280, 120), 14, fill="#FF4F9A", line="#9A6A10", lw=4), circle((212, 150), 9, fill="#5AD2FF"),
                circle((348, 150), 9, fill="#5AD2FF")]
    if name == "flower":
        L = [ellipse((430 + math.cos(math.radians(a)) * 34, 190 + math.sin(math.radians(a)) * 34), (26, 20),
                     fill="#FF8FC0", line=INK, lw=4, rot=a) for a in range(0, 360, 72)]
        return L + [circle((430, 190), 20, fill="#FFE04A", line=INK, lw=4)]
    if name == "bow":
        return [path("M 280 150 C 230 100 180 120 190 160 C 180 200 230 210 280 160 Z", fill="#FF4F7A", line=INK, lw=6),
                path("M 280 150 C 330 100 380 120 370 160 C 380 200 330 210 280 160 Z", fill="#FF4F7A", line=INK, lw=6),
                circle((280, 156), 20, fill="#FF7A9A", line=INK, lw=6)]
    if name == "glasses":
        return [circle(EYE_L, 58, line="#FF4F9A", lw=12, fill="#FFFFFF30"), circle(EYE_R, 58, line="#FF4F9A", lw=12, fill="#FFFFFF30"),
                line([(264, 330), (296, 330)], "#FF4F9A", 10), star((EYE_L[0] - 58, EYE_L[1] - 50), 18, 8, fill="#FFE04A"),
                star((EYE_R[0] + 58, EYE_R[1] - 50), 18, 8, fill="#FFE04A")]
    if name == "bunny":
        return [rrect(100, 150, 360, 28, 14, fill="#FFFFFF", line=INK, lw=5),
                ellipse((190, 70), (36, 90), fill="#FFFFFF", line=INK, lw=6, rot=-12),
                ellipse((370, 70), (36, 90), fill="#FFFFFF", line=INK, lw=6, rot=12),
                ellipse((190, 76), (18, 64), fill="#FFB6D0", rot=-12), ellipse((370, 76), (18, 64), fill="#FFB6D0", rot=12)]
    if name == "starclips":
        return [star((150, 230), 32, 14, fill="#FFE04A", line="#B07A10", lw=5), star((410, 230), 32, 14, fill="#5AD2FF", line="#1F6A9A", lw=5),
                star((200, 180), 22, 10, fill="#FF8FC0", line="#9A2E62", lw=4)]
    if name == "pearls":
        return [circle((96 + dx, 400), 12, grad=radial("#FFFFFF", "#E8DCE8"), line="#A08AA0", lw=3) for dx in (0, 368)] + \
               [circle((96 + dx, 430), 16, grad=radial("#FFFFFF", "#F0D0E8"), line="#A08AA0", lw=3) for dx in (0, 368)]
    raise ValueError(name)


def painting(name):
    if name == "hearts":
        return [group([heart((160, 424), 44, fill="#FF4F7A", op=0.85)], mirror=280)]
    if name == "stars":
        return [group([star((158, 420), 30, 13, fill="#FFD23F", op=0.9), star((190, 456), 14, 6, fill="#FFD23F", op=0.9)], mirror=280)]
    if name == "butterfly":
        return [group([ellipse((140, 404), (34, 26), fill="#B06CF0", op=0.85, rot=-20), ellipse((150, 446), (24, 18), fill="#5AD2FF", op=0.85, rot=20)],
                      mirror=280), line([(280, 392), (280, 430)], "#6A3AA0", 6, cap="round")]
    if name == "rainbow":
        L = []
        for i, c in enumerate(["#FF4F4F", "#FF9A3D", "#FFE04A", "#5AD26A", "#5AA0FF"]):
            L.append(arc((150, 450), 54 - i * 8, 190, 350, c, 8, op=0.9))
        return L
    if name == "whiskers":
        return [group([line([(120, 410 + d), (190, 420 + d * 0.4)], INK, 5, cap="round") for d in (-16, 0, 16)], mirror=280),
                ellipse((280, 402), (16, 12), fill="#3A1A20")]
    if name == "flowers":
        L = []
        for cx, cy, c in ((156, 420, "#FF8FC0"), (404, 420, "#FFB347")):
            L += [circle((cx + math.cos(math.radians(a)) * 16, cy + math.sin(math.radians(a)) * 16), 11, fill=c, op=0.9)
                  for a in range(0, 360, 72)]
            L.append(circle((cx, cy), 8, fill="#FFFFFF"))
        return L
    if name == "sparkles":
        return [sparkle_star((150, 400), 24, "#FFFFFF"), sparkle_star((186, 446), 16, "#FFE8FF"), sparkle_star((410, 410), 22, "#FFFFFF"),
                sparkle_star((380, 450), 14, "#E8FFFF"), sparkle_star((280, 250), 18, "#FFF6A8")]
    raise ValueError(name)


def emit_tuvi():
    d = "character/"
    sprite(d + "tuvi_hair_back", HEAD, hair_back(), HEAD_PIVOT, comment="buns and bob behind the face")
    sprite(d + "tuvi_face", HEAD, face(), HEAD_PIVOT, comment="face, ears, fringe, nose, freckles")
    sprite(d + "tuvi_cheeks", HEAD, cheeks(), HEAD_PIVOT)
    for k in ["open", "closed", "happy", "curious", "squeeze"]:
        sprite(d + "tuvi_eyes_" + k, HEAD, eyes_sprite(k), HEAD_PIVOT)
    for k in ["smile", "open", "o", "teeth", "grin"]:
        sprite(d + "tuvi_mouth_" + k, HEAD, mouth_sprite(k), HEAD_PIVOT)
    sprite(d + "tuvi_dirt", HEAD, dirt(), HEAD_PIVOT, comment="mud on the face before washing")
    sprite(d + "tuvi_suds", HEAD, suds(), HEAD_PIVOT, comment="foam on the face while it is washed")
    sprite(d + "tuvi_clean", HEAD, clean_shine(), HEAD_PIVOT, comment="sparkles of the clean face (character child 1)")
    sprite(d + "tuvi_teeth_shine", HEAD, teeth_shine(), HEAD_PIVOT, comment="first child of 'mouth': clean teeth")
    sprite(d + "tuvi_body_towel", BODY, body_towel(), BODY_PIVOT)
    sprite(d + "tuvi_body_dress", BODY, body_dress(), BODY_PIVOT)
    for k in range(3):
        sprite(d + "germ_%d" % k, (96, 96), germ(k), comment="germ %d on the teeth" % k)
        sprite(d + "germ_%d_out" % k, (96, 96), germ(k, True))
    for name in ACCESSORIES:
        sprite(d + "acsr_" + name, HEAD, accessory(name), HEAD_PIVOT)
    for name in PAINTINGS:
        sprite(d + "paint_" + name, HEAD, painting(name), HEAD_PIVOT)
    # the thumbnails of the item buttons: the item on a small face
    for kind, names, draw in (("acsr", ACCESSORIES, accessory), ("paint", PAINTINGS, painting)):
        for name in names:
            sprite("stage4/thumb_%s_%s" % (kind, name), (150, 150),
                   [group([ellipse(FACE_C, FACE_R, fill=SKIN, line=SKIN_INK, lw=8)] + draw(name), scale=0.3,
                          translate=(-9, -27))])


# ================================================================ stage art

def pump_bottle(use=False):
    """Stage 1 tool 0: a pink face-foam pump bottle (180 x 300, pivot at the nozzle's foam)."""
    L = [rrect(40, 110, 120, 170, 36, grad=lin("#FFC6E0", "#FF7FB6"), line=INK, lw=7),
         rrect(56, 150, 88, 70, 20, fill="#FFFFFF", op=0.85),
         heart((100, 186), 36, fill="#FF4F9A"),
         rrect(76, 70, 48, 46, 10, fill="#FFFFFF", line=INK, lw=6),
         rrect(20, 44 + (10 if use else 0), 110, 30, 12, fill="#FFFFFF", line=INK, lw=6),
         rrect(14, 52 + (10 if use else 0), 24, 20, 8, fill="#FFFFFF", line=INK, lw=5),
         ellipse((74, 140), (10, 40), fill="#FFFFFF", op=0.5)]
    if use:
        L += bubble((10, 40), 18) + bubble((-4, 70), 12)
    return L


def shower_head(use=False):
    """Stage 1 tool 1: a hand shower (260 x 280), spraying to the lower left."""
    L = [rrect(150, 120, 44, 150, 20, grad=lin("#C8F0FF", "#6AC8F0"), line=INK, lw=7, rot=28, origin=(172, 195)),
         ellipse((118, 104), (92, 64), grad=lin("#E8FAFF", "#8ED8F8"), line=INK, lw=7, rot=28),
         ellipse((100, 120), (62, 36), fill="#5AB0E8", line=INK, lw=5, rot=28)]
    L += [circle((76 + dx, 116 + dy), 5, fill="#FFFFFF") for dx, dy in ((0, 0), (20, -10), (40, -16), (16, 14), (36, 6))]
    if use:
        for i in range(7):
            a = math.radians(120 + i * 9)
            L.insert(0, line([(90, 130), (90 + math.cos(a) * 150, 130 + math.sin(a) * 150)], "#8ED6FA", 10, 4, cap="round", op=0.9))
    return L


def spray():
    L = []
    for i in range(9):
        a = math.radians(110 + i * 9)
        L.append(line([(180, 20), (180 + math.cos(a) * 190, 20 + math.sin(a) * 190)], "#8ED6FA", 12, 4, cap="round", op=0.8))
    L += [circle((60 + i * 18, 170 + (i % 3) * 12), 6, fill="#D8F4FF") for i in range(6)]
    return L


def toothbrush(electric, use=False):
    """Stage 2 tools (420 x 160): bristles on the left, where the contact area is."""
    base, tip = ("#5AB0FF", "#2A70D0") if electric else ("#7BE07A", "#3AA050")
    L = []
    if electric:
        L += [rrect(130, 44, 280, 76, 38, grad=lin(light(base, 0.3), tip), line=INK, lw=7),
              rrect(250, 64, 60, 36, 18, fill="#FFFFFF", line=INK, lw=4), circle((280, 82), 10, fill="#FF4F7A" if use else "#DDDDDD"),
              rrect(60, 62, 90, 40, 14, fill=light(base, 0.4), line=INK, lw=6)]
    else:
        L += [path("M 120 70 C 220 56 330 70 404 84 C 410 96 404 104 396 106 C 320 100 220 96 120 98 Z",
                   grad=lin(light(base, 0.3), tip), line=INK, lw=7),
              rrect(60, 64, 80, 38, 14, fill=light(base, 0.4), line=INK, lw=6), circle((350, 94), 8, fill="#FFFFFF", op=0.8)]
    # bristles: white and blue tufts standing up
    for i in range(6):
        x = 70 + i * 13
        L.append(rrect(x, 18 + (4 if use and i % 2 else 0), 10, 48, 4, fill="#FFFFFF" if i % 2 else "#BFE6FF", line="#6A8AA8", lw=2))
    if use and electric:
        L += [arc((96, 40), 40 + r, 200, 340, "#FFFFFF", 4, op=0.8 - r / 40) for r in (0, 14, 28)]
    if use:
        L += bubble((60, 20), 14) + bubble((120, 10), 10)
    return L


def bath_bomb(c, fizz=False, size=150):
    s = size / 150
    L = [circle((75 * s, 80 * s), 60 * s, grad=radial(light(c, 0.35), c, (0.4, 0.35), 0.65), line=dark(c, 0.45), lw=6 * s)]
    rnd = random.Random(int(c.lstrip("#"), 16))  # the same speckles on every run
    for _ in range(9):
        L.append(circle((75 * s + rnd.uniform(-36, 36) * s, 80 * s + rnd.uniform(-36, 36) * s), rnd.uniform(3, 6) * s,
                        fill=light(c, 0.6), op=0.9))
    L.append(shine((56 * s, 58 * s), (16 * s, 9 * s), 0.65))
    if fizz:
        for i in range(6):
            L += bubble((20 * s + i * 22 * s, 20 * s + (i % 2) * 12 * s), (8 + (i % 3) * 3) * s)
    return L


def tub_water(c):
    """Bath water of a colour, with foam along its top (Container.objs of character 3)."""
    L = [path("M 20 60 C 120 30 280 80 380 40 C 480 10 600 60 680 50 L 680 200 L 20 200 Z",
              grad=lin(light(c, 0.25), c), op=0.92, line=dark(c, 0.3), lw=5)]
    for i in range(9):
        L += bubble((40 + i * 78, 52 + (i % 2) * 10), 22 + (i % 3) * 6)
    return L


def emit_stages():
    sprite("stage1/tool_foam", (180, 300), pump_bottle(), (0.5, 0.5), comment="stage 1 tool 0: face foam")
    sprite("stage1/tool_foam_use", (180, 300), pump_bottle(True), (0.5, 0.5))
    sprite("stage1/tool_glow", (320, 380), [ellipse((160, 190), (150, 180), grad=radial("#FFFFFFC0", "#FFFFFF00"))])
    sprite("stage1/tool_shower", (260, 280), shower_head(), (0.5, 0.5), comment="stage 1 tool 1: hand shower")
    sprite("stage1/tool_shower_use", (260, 280), shower_head(True), (0.5, 0.5))
    sprite("stage1/shower_spray", (240, 240), spray(), (0.75, 0.9))
    foam = []
    for c, r in (((80, 70), 50), ((140, 60), 40), ((50, 110), 34), ((120, 110), 44), ((180, 100), 30)):
        foam += bubble(c, r)
    sprite("stage1/foam_spot", (230, 170), [ellipse((115, 90), (100, 62), fill="#FFFFFF", op=0.85)] + foam,
           comment="a foam spot on the face (WashTrigger child); it pops under the shower")
    sprite("stage1/foam_pop", (200, 200), [sparkle_star((100, 100), 60), circle((100, 100), 70, line="#D8F4FF", lw=6, fill="#FFFFFF00")]
           + [circle((100 + math.cos(math.radians(a)) * 86, 100 + math.sin(math.radians(a)) * 86), 7, fill="#D8F4FF")
              for a in range(0, 360, 45)])
    sprite("stage1/foam_bubble", (60, 60), bubble((30, 30), 26))
    sprite("stage2/tool_brush_electric", (420, 160), toothbrush(True), (0.5, 0.5), comment="stage 2 tool 0: electric brush")
    sprite("stage2/tool_brush_electric_use", (420, 160), toothbrush(True, True), (0.5, 0.5))
    sprite("stage2/tool_brush_plain", (420, 160), toothbrush(False), (0.5, 0.5), comment="stage 2 tool 1: plain brush")
    sprite("stage2/tool_brush_plain_use", (420, 160), toothbrush(False, True), (0.5, 0.5))
    sprite("stage2/toothpaste_foam", (160, 100), bubble((40, 50), 30) + bubble((90, 40), 26) + bubble((120, 64), 20))
    for k, c in enumerate(BOMB_COLORS):
        sprite("stage3/bathbomb_%d" % k, (150, 150), bath_bomb(c, True), comment="bath bomb %d (%s) fizzing" % (k, c))
        sprite("stage3/btn_color_%d" % k, (170, 170), [group(bath_bomb(c), translate=(10, 4))], comment="colour button %d" % k)
        sprite("character/tuvi_water_%d" % k, (700, 210), tub_water(c), (0.5, 0.8))
        sprite("ending/bubble_%d" % k, (200, 200), [circle((100, 100), 92, grad=radial(alpha(light(c, 0.5), 0.35), alpha(c, 0.75), (0.45, 0.45), 0.6),
                                                            line=alpha(light(c, 0.6), 0.95), lw=8),
                                                     arc((100, 100), 66, 200, 250, "#FFFFFFD8", 12, cap="round"),
                                                     circle((140, 140), 9, fill="#FFFFFFB0")], comment="ending bubble, colour %d" % k)
    sprite("character/tuvi_water_clear", (700, 210), tub_water("#BFEFFF"), (0.5, 0.8))
    sprite("stage3/btn_color_selected", (170, 170), [circle((85, 85), 80, line="#FFD23F", lw=10, fill="#FFFFFF00")])
    sprite("stage3/panel_colors", (200, 200), panel(200, 200, "#FFFFFF", "#8ED8F8"), (0.5, 0.5), border=[60, 60, 60, 60])
    # the tub: back wall behind Tuvi, front over the body
    sprite("character/tub_back", (760, 300), [rrect(10, 40, 740, 250, 120, grad=lin("#FFFFFF", "#DDEFFF"), line=INK, lw=8)], (0.5, 0.7))
    sprite("character/tub_front", (760, 300), [path("M 10 60 L 750 60 C 740 230 640 290 380 290 C 120 290 20 230 10 60 Z",
                                                    grad=lin("#FFFFFF", "#C6E2FA"), line=INK, lw=8),
                                               rrect(0, 40, 760, 40, 20, fill="#FFFFFF", line=INK, lw=7),
                                               ellipse((160, 160), (40, 20), fill="#FFFFFF", op=0.7, rot=-20),
                                               rrect(120, 276, 40, 24, 8, fill="#FFD23F", line=INK, lw=5),
                                               rrect(600, 276, 40, 24, 8, fill="#FFD23F", line=INK, lw=5)], (0.5, 0.85))
    sprite("character/rubber_duck", (140, 120), [ellipse((70, 80), (56, 34), fill="#FFE04A", line=INK, lw=5),
                                                 circle((96, 44), 26, fill="#FFE04A", line=INK, lw=5),
                                                 poly([(118, 44), (138, 50), (118, 58)], fill="#FF9A3D", line=INK, lw=3),
                                                 circle((102, 38), 4, fill=INK)])


# ================================================================ interface, effects, backgrounds

def emit_ui():
    d = "ui/"
    sprite(d + "btn_check", (240, 240), round_button(240, GREEN, GREEN_INK, inner=tick(92)), comment="the next button")
    sprite(d + "btn_check_pressed", (240, 240), round_button(240, GREEN, GREEN_INK, True, tick(92)))
    sprite(d + "btn_check_glow", (320, 320), [circle((160, 160), 150, grad=radial("#FFFFA0C0", "#FFFFA000")),
                                             star((160, 160), 158, 120, count=10, fill="#FFFFFF", op=0.35)])
    ff = [poly([(-50, -34), (-4, 0), (-50, 34)], fill="#FFFFFF", line="#1F6A9A", lw=5),
          poly([(2, -34), (48, 0), (2, 34)], fill="#FFFFFF", line="#1F6A9A", lw=5)]
    for name, dy in (("btn_skip", 0), ("btn_skip_pressed", 6)):
        sprite(d + name, (260, 150), ([rrect(10, 22, 240, 120, 60, fill="#1F6A9A")] if not dy else []) +
               [rrect(10, 14 + dy, 240, 120, 60, grad=lin("#9FE3F7", "#3FAEF5"), line="#1F6A9A", lw=7),
                group(ff, translate=(130, 74 + dy))])
    sprite(d + "hand_up", HAND, hand(False), HAND_PIVOT)
    sprite(d + "hand_down", HAND, hand(True), HAND_PIVOT)
    sprite(d + "bar_frame", (200, 100), [rrect(4, 10, 192, 86, 43, fill="#3A8AB8", op=0.4),
                                        rrect(4, 4, 192, 86, 43, fill="#FFFFFF", line="#3A8AB8", lw=8),
                                        rrect(16, 16, 168, 62, 31, fill="#E3F2FA")], (0.5, 0.5), border=[48, 48, 48, 48])
    for n, a, b in [("bar_fill", "#FFC6E0", "#FF6FAE"), ("bar_fill_brush", "#C8F5C0", "#4CC870")]:
        sprite(d + n, (120, 64), [rrect(0, 0, 120, 64, 32, grad=lin(a, b)), rrect(14, 8, 92, 14, 7, fill="#FFFFFF", op=0.55)],
               (0.5, 0.5), border=[32, 30, 32, 30])
    sprite(d + "bar_marker", (120, 120), bubble((60, 60), 50) + [circle((48, 56), 6, fill="#2B2B55"), circle((72, 56), 6, fill="#2B2B55"),
                                                                 arc((60, 66), 12, 20, 160, "#2B2B55", 4, cap="round")])

    def badge(inner, base):
        return [circle((70, 76), 60, fill=dark(base, 0.35)), circle((70, 70), 60, grad=lin(light(base, 0.3), base), line="#FFFFFF", lw=8)] + \
               [group(inner, translate=(70, 70))]
    sprite(d + "bar_icon_foam", (140, 150), badge([group(pump_bottle(), scale=0.36, translate=(-34, -54))], "#FF8FC0"))
    sprite(d + "bar_icon_shower", (140, 150), badge([group(shower_head(), scale=0.4, translate=(-54, -56))], "#5AB0FF"))
    sprite(d + "bar_icon_brush", (140, 150), badge([group(toothbrush(False), scale=0.28, translate=(-60, -22))], "#7BE07A"))
    sprite(d + "bar_burst", (300, 300), [star((150, 150), 140, 100, count=14, grad=radial("#FFF7B0", "#FFC83D"), line="#E08A10", lw=6)])
    sprite(d + "bar_goal", (130, 130), [star((65, 68), 58, 26, fill="#FFD23F", line="#B07A10", lw=6)])
    tooth = [path("M -40 -40 C -20 -50 20 -50 40 -40 C 48 0 36 40 24 44 C 14 46 10 10 0 10 C -10 10 -14 46 -24 44 "
                  "C -36 40 -48 0 -40 -40 Z", fill="#FFFFFF", line="#5A7A98", lw=6)]
    crown = [poly([(-44, 20), (-36, -30), (-14, 0), (0, -40), (14, 0), (36, -30), (44, 20)], fill="#FFD23F", line="#9A6A10", lw=5)]
    paint = [circle((-16, 0), 30, fill="#FF8FC0", line=INK, lw=5), heart((18, 8), 30, fill="#FF4F7A")]
    sprite("stage4/page_acsr_idle", (200, 180), tab(crown, False))
    sprite("stage4/page_acsr_selected", (200, 180), tab(crown, True))
    sprite("stage4/page_paint_idle", (200, 180), tab(paint, False))
    sprite("stage4/page_paint_selected", (200, 180), tab(paint, True))
    sprite("stage4/panel_items", (200, 200), panel(200, 200, "#FFFFFF", "#8ED8F8"), (0.5, 0.5), border=[60, 60, 60, 60])
    sprite("stage4/btn_item", (180, 180), [rrect(10, 18, 160, 156, 36, fill="#7AB8D8", op=0.6),
                                           rrect(10, 10, 160, 156, 36, grad=lin("#FFFFFF", "#EAF6FF"), line="#8ED8F8", lw=7)])

    def icon(inner, base):
        return [circle((120, 128), 108, fill=dark(base, 0.35)), circle((120, 120), 108, grad=lin(light(base, 0.35), base), line="#FFFFFF", lw=12),
                group(inner, translate=(120, 124))]
    sprite("intro/icon_wash", (240, 250), icon([group(pump_bottle(), scale=0.6, translate=(-54, -90))], "#FF8FC0"))
    sprite("intro/icon_brush", (240, 250), icon([group(tooth, translate=(40, 40), scale=0.6),
                                                 group(toothbrush(True), scale=0.44, translate=(-92, -60))], "#7BE07A"))
    sprite("intro/icon_bathbomb", (240, 250), icon([group(bath_bomb(BOMB_COLORS[1], True), scale=0.9, translate=(-68, -72))], "#5AB0FF"))
    sprite("intro/icon_accessory", (240, 250), icon([group(crown, scale=1.4, translate=(0, -10)),
                                                     group(paint, scale=0.9, translate=(0, 50))], "#C39BFF"))
    sprite("intro/intro_board", (200, 200), panel(200, 200, "#FFFFFF", "#8ED8F8"), (0.5, 0.5), border=[60, 60, 60, 60])
    sprite("intro/intro_arrow", (120, 70), [line([(6, 35), (80, 35)], "#3FAEF5", 14, cap="round"), poly([(70, 8), (114, 35), (70, 62)], fill="#3FAEF5")])


def emit_fx():
    sprite("fx/fx_sparkle", (200, 200), [sparkle_star((100, 100), 80, "#FFFFFF"), sparkle_star((40, 40), 20, "#FFF6A8"),
                                         sparkle_star((160, 50), 24, "#FFFFFF"), sparkle_star((150, 160), 16, "#E8FFFF")])
    sprite("fx/fx_pop", (240, 240), [circle((120, 120), 100, line="#FFFFFF", lw=10, fill="#FFFFFF00")] +
           [circle((120 + math.cos(math.radians(a)) * 110, 120 + math.sin(math.radians(a)) * 110), 10, fill="#FFFFFF")
            for a in range(0, 360, 40)], comment="a bubble popping")
    sprite("fx/fx_heart", (120, 110), [heart((60, 58), 90, fill="#FF4F7A", line="#FFFFFF", lw=6)])


def tiles(x0, y0, x1, y1, size, fill, grout):
    L = [rect(x0, y0, x1 - x0, y1 - y0, fill=grout)]
    for y in range(y0, y1, size):
        for x in range(x0, x1, size):
            L.append(rrect(x + 4, y + 4, size - 8, size - 8, 10, fill=fill))
    return L


def emit_backgrounds():
    W, H = 1920, 1080
    b = "bg/"
    wall = tiles(0, 0, W, 760, 120, "#D8F1FB", "#B8DCEB")
    floor = [rect(0, 760, W, 320, grad=lin("#9FD6C8", "#6AB8A8"))] + [line([(x, 760), (x - 200, 1080)], "#FFFFFF", 4, op=0.3)
                                                                     for x in range(0, 2200, 240)]
    mirror = [rrect(1180, 90, 520, 420, 200, fill="#FFFFFF", line="#6AA8C8", lw=14), rrect(1212, 122, 456, 356, 176, grad=lin("#EAF8FF", "#BFE4F6")),
              line([(1300, 170), (1380, 250)], "#FFFFFF", 18, cap="round", op=0.8)]
    sink = [rrect(1100, 600, 680, 60, 30, fill="#FFFFFF", line="#6AA8C8", lw=10), rrect(1160, 660, 560, 140, 50, fill="#F4FBFF", line="#6AA8C8", lw=10),
            rrect(1420, 540, 40, 70, 16, fill="#C8D8E0", line="#6A8AA8", lw=6)]
    cup = [rrect(1560, 500, 90, 110, 20, fill="#FFB6D0", line=INK, lw=6)] + toothbrush_icon_cup()
    sprite(b + "bg_bathroom", (W, H), wall + floor + mirror + sink + [
        circle((300, 260), 70, fill="#FFE04A", op=0.3), rrect(120, 120, 340, 260, 40, fill="#FFFFFF", op=0.6)], (0.5, 0.5),
        comment="stage 1: the bathroom with the mirror and the basin")
    sprite(b + "bg_brush", (W, H), wall + floor + mirror + sink + cup, (0.5, 0.5), comment="stage 2: at the basin, a cup of brushes")
    sprite(b + "bg_bath", (W, H), tiles(0, 0, W, 700, 140, "#FFE3F0", "#F2C2D8") + [rect(0, 700, W, 380, grad=lin("#FFD1E4", "#F7A8C8"))] +
           [circle((x, y), r, fill="#FFFFFF", op=0.5) for x, y, r in ((200, 200, 40), (340, 120, 24), (1500, 180, 50), (1700, 320, 30), (900, 90, 26))],
           (0.5, 0.5), comment="stage 3: the bath corner")
    sprite(b + "bg_vanity", (W, H), [rect(0, 0, W, H, grad=lin("#F3E6FF", "#D9C2FF"))] +
           [circle((x, 80), 26, fill="#FFF6A8", line="#E0B040", lw=5) for x in range(120, 1900, 200)] +
           [line([(0, 80), (W, 80)], "#E0B040", 4), rrect(1050, 120, 760, 560, 280, fill="#FFFFFF", line="#B08AE0", lw=16),
            rrect(1090, 160, 680, 480, 240, grad=lin("#FFFFFF", "#EAD8FF")), rect(0, 820, W, 260, fill="#B08AE0")],
           (0.5, 0.5), comment="stage 4: the vanity with its light bulbs")
    sprite(b + "bg_ending", (W, H), [rect(0, 0, W, H, grad=lin("#BFE9FF", "#FFD6EC"))] +
           [circle((x, y), r, fill="#FFFFFF", op=0.35) for x, y, r in ((180, 180, 90), (600, 120, 60), (1400, 200, 110), (1760, 420, 70), (900, 300, 40))] +
           [rect(0, 880, W, 200, fill="#FFFFFF", op=0.5)], (0.5, 0.5), comment="the ending: a sky of bubbles")
    sprite(b + "bg_intro", (W, H), [rect(0, 0, W, H, grad=lin("#D8F1FB", "#FFE3F0"))] +
           [circle((x, y), r, fill="#FFFFFF", op=0.45) for x, y, r in ((300, 300, 120), (1600, 240, 90), (1200, 800, 140))],
           (0.5, 0.5), comment="before stage 1")


def toothbrush_icon_cup():
    return [group(toothbrush(False), scale=0.4, rotation=-70, translate=(1520, 560)),
            group(toothbrush(True), scale=0.4, rotation=-100, translate=(1570, 590))]


def layout():
    return {
        "comment": "Tuvi's parts, offsets in reference pixels from the character root (the neck joint), y up.",
        "head": {"canvas": list(HEAD), "pivot": list(NECK)},
        "body": {"canvas": list(BODY), "pivot": list(BNECK)},
        "mouth": [MOUTH_C[0] - NECK[0], NECK[1] - MOUTH_C[1]],
        "bombColors": BOMB_COLORS,
        "bombNames": BOMB_NAMES,
        "accessories": ACCESSORIES,
        "paintings": PAINTINGS,
        "sortingOrder": {"body": 10, "hair_back": 9, "face": 12, "cheeks": 13, "paint": 14, "dirt": 15, "eyes": 16,
                         "mouth": 16, "germs": 17, "suds": 18, "acsr": 19, "shine": 20},
    }


def main():
    emit_tuvi()
    emit_guide(SHEET)
    emit_stages()
    emit_ui()
    emit_fx()
    emit_backgrounds()
    SHEET.write(layout())


if __name__ == "__main__":
    main()
