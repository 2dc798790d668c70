#!/usr/bin/env python3
"""Writes the built-in art of the start of the game: the title cover, the main
menu (scenery, game and video icons, download bars, the guide, the toys that
move when tapped, the info and more-apps buttons) and the pictures of the
permission notice. They are shape-sprite descriptors under assets/Resources/
(the title and the menu show before any download, so nothing here is a key).

Run `python3 content/menu_art.py` after changing it and commit what it writes;
the build does not run it. The three characters' portraits are stacked from
the games' own head parts (content/miro_art/, tuvi_art/, zebb_art/), each with a
simple drawn portrait of its own for when that game's art is not there.
"""
import json
import math
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content import heads  # noqa: E402
from makeover_content.guide import WUB, wub_layers  # noqa: E402
from makeover_content.palette import BLUSH, INK, SKIN, SKIN_LINE, SKIN_SHADE  # noqa: E402
from makeover_content.shapes import *  # noqa: E402,F401,F403
from makeover_content.sprites import compact_json  # noqa: E402
from makeover_content.ui_art import GREEN, GREEN_INK, panel, round_button, tick  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(os.path.dirname(HERE), "assets", "Resources")
FOLDERS = ["UI/Title", "UI/Main", "PermissionNotice/Images"]
FONT = "NanumSquareRoundB"
SPRITES = {}


def sprite(name, size, layers, pivot=(0.5, 0.5), ppu=None, border=None, comment=None, scale=None):
    d = {}
    if comment:
        d["comment"] = comment
    d["size"] = [int(size[0]), int(size[1])]
    if scale:
        d["scale"] = scale
    d["pivot"] = [round(pivot[0], 4), round(pivot[1], 4)]
    if ppu:
        d["pixelsPerUnit"] = ppu
    if border:
        d["border"] = border
    d["layers"] = [l for l in layers if l]
    if name in SPRITES:
        raise ValueError("sprite written twice: " + name)
    SPRITES[name] = d


def label(text, pos, size, color="#FFFFFF", outline=None, ow=0, align="center", wrap=None, font=FONT, valign=None):
    d = {"type": "label", "text": text, "position": [R(pos[0]), R(pos[1])], "size": size, "color": color,
         "font": font, "align": align}
    if outline:
        d["outline"] = outline
        d["outlineWidth"] = ow
    if wrap:
        d["wrapWidth"] = wrap
    if valign:
        d["valign"] = valign
    return d


# ================================================================ characters
# Every portrait is a head on a 600 x 640 canvas, chin near y 600.
HEAD = (600, 640)


def game_head(key, parts, canvas):
    """A character's head from its game's own art, centred in the portraits' frame."""
    return heads.game_head(key, parts, canvas, HEAD)


def miro_head():
    return game_head("miro_art", heads.MIRO_HEAD_PARTS, heads.MIRO_HEAD_CANVAS)


TUVI_HAIR = "#A46BFF"
TUVI_HAIR_D = "#6A3FC4"


def tuvi_head():
    """Tuvi from the face game's art; until it exists, a round face with violet buns and a painted star."""
    own = game_head("tuvi_art", ["tuvi_hair_back", "tuvi_face", "tuvi_cheeks", "paint_stars", "tuvi_eyes_happy",
                                 "tuvi_mouth_grin", "acsr_starclips"], (560, 600))
    if own:
        return own
    hair = lin(light(TUVI_HAIR, 0.2), TUVI_HAIR_D)
    L = [group([circle((150, 170), 92, grad=hair, line=INK, lw=7),
                arc((150, 170), 60, 200, 300, "#FFFFFF", 10, cap="round", op=0.35)], mirror=300),
         path("M 110 420 C 70 260 150 150 300 150 C 450 150 530 260 490 420 C 470 520 130 520 110 420 Z", grad=hair,
              line=INK, lw=7),
         ellipse((300, 392), (176, 168), grad=lin(SKIN, SKIN_SHADE), line=INK, lw=7),
         group([ellipse((138, 392), (22, 34), fill=SKIN_SHADE, line=INK, lw=6)], mirror=300),
         path("M 128 330 C 150 200 260 170 300 220 C 340 170 450 200 472 330 C 430 260 360 250 300 270 "
              "C 240 250 170 260 128 330 Z", grad=hair, line=INK, lw=7),
         group([ellipse((232, 392), (34, 40), fill="#FFFFFF", line=INK, lw=6),
                ellipse((238, 400), (21, 26), fill="#2B1840"),
                circle((228, 386), 9, fill="#FFFFFF"), circle((246, 412), 4, fill="#FFFFFF"),
                arc((232, 392), (44, 50), 210, 330, INK, 6, cap="round")], mirror=300),
         group([ellipse((196, 462), (30, 18), fill=BLUSH, op=0.55)], mirror=300),
         star((410, 470), 30, 14, fill="#FFD23F", line="#E08A1E", lw=4),
         path("M 262 470 Q 300 520 338 470 Q 300 490 262 470 Z", fill="#C2375E", line=INK, lw=6),
         ellipse((300, 490), (14, 7), fill="#FF9AB4"),
         circle((300, 160), 18, fill="#FF6FA8", line=INK, lw=5)]
    return L


def zebbo_head():
    """Zebbo from the nail game's art; until it exists, a zebra with stripes, a dark mane and a soft muzzle."""
    own = game_head("zebb_art", ["zebbo_head", "zebbo_eyes_happy", "zebbo_mouth_grin"], (520, 520))
    if own:
        return own
    stripe = "#2E2440"
    L = [group([path("M 170 240 C 120 150 140 90 190 80 C 220 130 230 190 220 250 Z", fill="#FFFFFF", line=INK, lw=7),
                path("M 180 220 C 160 160 170 120 192 112 C 206 150 208 190 204 226 Z", fill="#FFB5CC")], mirror=300),
         path("M 300 130 C 430 130 480 230 470 340 C 462 430 420 500 300 500 C 180 500 138 430 130 340 "
              "C 120 230 170 130 300 130 Z", grad=lin("#FFFFFF", "#ECE8F4"), line=INK, lw=7)]
    for i, (y, w) in enumerate([(200, 70), (250, 90), (300, 100)]):
        L.append(group([path("M %d %d C %d %d %d %d %d %d Z" % (132 + i * 3, y - 18, 132 + w * 0.7, y - 10, 132 + w, y + 4,
                                                                132 + i * 3, y + 22), fill=stripe)], mirror=300))
    L += [path("M 270 140 C 280 110 320 110 330 140 L 320 230 C 310 240 290 240 280 230 Z", fill=stripe),
          path("M 230 130 C 240 60 290 40 300 70 C 310 40 370 60 370 130 C 340 100 320 120 300 110 C 280 120 260 100 230 130 Z",
               fill=stripe, line=INK, lw=6),
          ellipse((300, 440), (130, 86), grad=lin("#D9CFE8", "#B7A8CE"), line=INK, lw=7),
          group([ellipse((254, 432), (16, 12), fill="#4A3A60")], mirror=300),
          arc((300, 456), (44, 24), 20, 160, INK, 6, cap="round"),
          group([ellipse((226, 320), (32, 38), fill="#FFFFFF", line=INK, lw=6),
                 ellipse((232, 328), (20, 25), fill="#2B1840"),
                 circle((222, 316), 8, fill="#FFFFFF"),
                 line([(190, 290), (200, 296)], INK, 5, cap="round"), line([(202, 280), (210, 290)], INK, 5, cap="round")],
                mirror=300),
          group([ellipse((180, 388), (26, 16), fill=BLUSH, op=0.55)], mirror=300)]
    return L


PORTRAITS = {"miro": miro_head, "tuvi": tuvi_head, "zebb": zebbo_head}
THEMES = {  # card colour, its ink, the name on the card
    "miro": ("#FF8CC6", "#A03A72", "Miro"),
    "tuvi": ("#8FD9FF", "#2C6FA3", "Tuvi"),
    "zebb": ("#FFD35C", "#A8741A", "Zebbo"),
}


def portrait(who, c, scale):
    """The head centred on canvas point c at `scale`."""
    return group(PORTRAITS[who](), translate=(c[0] - 300 * scale, c[1] - 340 * scale), scale=scale)


# ================================================================ scenery

def cloud(c, s, op=1.0):
    x, y = c
    return group([ellipse((x, y + 12 * s), (120 * s, 40 * s), fill="#D7ECFF", op=op),
                  circle((x - 60 * s, y), 48 * s, fill="#FFFFFF", op=op), circle((x, y - 26 * s), 64 * s, fill="#FFFFFF", op=op),
                  circle((x + 62 * s, y - 4 * s), 46 * s, fill="#FFFFFF", op=op),
                  ellipse((x, y + 14 * s), (112 * s, 34 * s), fill="#FFFFFF", op=op)])


def flower(c, r, petal):
    L = [circle((c[0] + r * math.cos(a), c[1] + r * math.sin(a)), r * 0.8, fill=petal, line=dark(petal, 0.35), lw=3)
         for a in [i * math.pi * 2 / 5 - math.pi / 2 for i in range(5)]]
    return group(L + [circle(c, r * 0.7, fill="#FFE45A", line="#C08A10", lw=3)])


def scenery(w, h, rainbow=True, seed=0):
    L = [rect(0, 0, w, h, grad=stops(90, (0, "#7CCBFF"), (0.55, "#BDE6FF"), (1, "#FFE3F1")))]
    cx = w / 2
    for i in range(14):  # soft sun rays from the top centre
        a = math.radians(90 + (i - 6.5) * 14)
        L.append(poly([(cx, -80), (cx + 2400 * math.cos(a - 0.05), -80 + 2400 * math.sin(a - 0.05)),
                       (cx + 2400 * math.cos(a + 0.05), -80 + 2400 * math.sin(a + 0.05))], fill="#FFFFFF", op=0.10))
    if rainbow:
        for i, col in enumerate(["#FF6B8E", "#FFA45C", "#FFE066", "#7EE081", "#6CC7FF", "#A88BFF"]):
            L.append(arc((cx, h * 0.92), 700 - i * 38, 180, 360, col, 40, op=0.85))
    for x, y, s in [(260, 170, 1.2), (w - 330, 140, 1.0), (cx - 620, 330, 0.7), (cx + 640, 300, 0.8), (w * 0.12, 420, 0.6)]:
        L.append(cloud((x, y), s, 0.95))
    L += [path("M 0 %d C %d %d %d %d %d %d L %d %d L 0 %d Z" % (h * 0.70, w * 0.25, h * 0.56, w * 0.55, h * 0.80, w, h * 0.66, w, h, h),
               grad=lin("#9BE58F", "#5CC46B")),
          path("M 0 %d C %d %d %d %d %d %d L %d %d L 0 %d Z" % (h * 0.82, w * 0.3, h * 0.72, w * 0.7, h * 0.92, w, h * 0.78, w, h, h),
               grad=lin("#7AD67C", "#3FA457"))]
    colours = ["#FF8CC6", "#FFFFFF", "#A88BFF", "#FF9F5A", "#6CC7FF"]
    for i in range(26):
        x = (i * 97 + seed * 31) % w
        y = h * 0.86 + ((i * 53) % 120)
        L.append(flower((x, y), 13 + (i % 3) * 3, colours[i % len(colours)]))
    for i in range(18):
        x = (i * 149 + 60) % w
        y = 60 + (i * 71) % 360
        L.append(star((x, y), 10 + (i % 3) * 4, 4 + (i % 3) * 2, fill="#FFFFFF", op=0.8))
    return L


# ================================================================ title

def emit_title():
    W, H = 2600, 1080
    # Soft scenery keeps its look at half resolution and rasterizes in a quarter of the time.
    sprite("UI/Title/title_bg", (W, H), scenery(W, H, rainbow=True), ppu=100, scale=0.5,
           comment="the title's scenery, wide enough for 21:9 screens")
    logos = {"en": ("Makeover", "Friends"), "es": ("Amigos", "Makeover"), "ko": ("메이크오버", "프렌즈")}
    for code, (top, bottom) in logos.items():
        L = [path("M 80 300 L 20 250 L 80 200 L 60 250 Z", fill="#D0457E"),
             path("M 1220 300 L 1280 250 L 1220 200 L 1240 250 Z", fill="#D0457E"),
             rrect(70, 150, 1160, 190, 90, fill="#C23A74"),
             rrect(70, 138, 1160, 190, 90, grad=lin("#FF9BC8", "#FF5E9C"), line="#9C2A5C", lw=8),
             rrect(100, 156, 1100, 60, 30, fill="#FFFFFF", op=0.25),
             label(top, (650, 90), 150, "#FFFFFF", "#9C2A5C", 14),
             label(bottom, (650, 238), 118, "#FFF6A8", "#9C2A5C", 12)]
        for x, y, r in [(120, 60, 40), (1180, 70, 34), (250, 380, 26), (1060, 390, 30), (640, 412, 22)]:
            L.append(star((x, y), r, r * 0.45, fill="#FFE45A", line="#C08A10", lw=4))
        sprite("UI/Title/title_logo_" + code, (1300, 440), L, ppu=100, comment="the title in '%s'" % code)
    # The three friends and the guide below the title.
    L = []
    for i, (who, x) in enumerate([("tuvi", 330), ("miro", 750), ("zebb", 1170)]):
        col, ink, _ = THEMES[who]
        L.append(ellipse((x, 548), (170, 26), fill="#2E7A3A", op=0.25))
        L.append(portrait(who, (x, 330), 0.62 if who != "miro" else 0.7))
    sprite("UI/Title/title_friends", (1500, 600), L, ppu=100, comment="Tuvi, Miro and Zebbo")
    sprite("UI/Title/title_wub", WUB, wub_layers("hi"), pivot=(0.5, 0.03), ppu=100, comment="the guide waving")


# ================================================================ menu

def emit_menu():
    W, H = 2600, 1080
    sprite("UI/Main/main_bg", (W, H), scenery(W, H, rainbow=False, seed=3), scale=0.5,
           comment="the menu's scenery behind the strip")
    # game cards
    CW, CH = 460, 560
    for who, (col, ink, name) in THEMES.items():
        L = [rrect(14, 26, CW - 28, CH - 34, 60, fill=dark(col, 0.35)),
             rrect(14, 12, CW - 28, CH - 34, 60, grad=lin("#FFFFFF", light(col, 0.6)), line=ink, lw=10),
             rrect(38, 36, CW - 76, 360, 44, grad=radial(light(col, 0.55), col, (0.5, 0.35), 0.75)),
             portrait(who, (CW / 2, 236), 0.58),
             rrect(60, 410, CW - 120, 92, 46, grad=lin(light(col, 0.2), dark(col, 0.1)), line=ink, lw=7),
             label(name, (CW / 2, 452), 64, "#FFFFFF", ink, 8)]
        for x, y, r in [(70, 70, 22), (CW - 74, 86, 16), (CW - 96, 360, 20)]:
            L.append(star((x, y), r, r * 0.45, fill="#FFFFFF", op=0.9))
        sprite("UI/Main/icon_" + who, (CW, CH), L, comment="the %s game's icon" % name)
    # download bar: frame and fill (9-slice), a cloud with an arrow beside them
    sprite("UI/Main/bar_bg", (120, 64), [rrect(4, 6, 112, 54, 27, fill="#FFFFFF", line="#7A5A8C", lw=6),
                                          rrect(12, 14, 96, 20, 10, fill="#EADFF2")], border=[32, 30, 32, 30])
    sprite("UI/Main/bar_fill", (100, 44), [rrect(2, 2, 96, 40, 20, grad=lin("#8EF0A8", "#36B862")),
                                            rrect(14, 8, 72, 10, 5, fill="#FFFFFF", op=0.55)], border=[24, 20, 24, 20])
    sprite("UI/Main/bar_cloud", (110, 90), [cloud((55, 52), 0.42), line([(55, 26), (55, 62)], "#4A9BE0", 10, cap="round"),
                                             poly([(36, 54), (74, 54), (55, 76)], fill="#4A9BE0")],
           comment="the download glyph beside a bar")
    # videos: a little TV with an antenna and a play button over the picture
    VW, VH = 330, 320
    pictures = {"makeover": None, "miro": "miro", "tuvi": "tuvi", "zebb": "zebb"}
    tv = {"makeover": "#FF7FA8", "miro": "#FF9CCB", "tuvi": "#6CC7FF", "zebb": "#FFC23D"}
    for vid, who in pictures.items():
        col = tv[vid]
        L = [line([(130, 70), (96, 18)], "#5A3350", 8, cap="round"), line([(200, 70), (236, 18)], "#5A3350", 8, cap="round"),
             circle((96, 18), 12, fill="#FFE45A", line="#5A3350", lw=4), circle((236, 18), 12, fill="#FFE45A", line="#5A3350", lw=4),
             rrect(16, 78, VW - 32, 226, 50, fill=dark(col, 0.35)),
             rrect(16, 66, VW - 32, 226, 50, grad=lin(light(col, 0.3), col), line="#5A3350", lw=8),
             rrect(44, 92, VW - 88, 172, 30, grad=lin("#C9EEFF", "#FFE6F4"))]
        if who:
            L.append(portrait(who, (VW / 2, 188), 0.3))
        else:
            L += [portrait("tuvi", (110, 196), 0.2), portrait("miro", (165, 178), 0.24), portrait("zebb", (222, 196), 0.2)]
        L += [circle((VW - 70, 246), 36, fill="#FFFFFF", line="#5A3350", lw=5),
              poly([(VW - 82, 228), (VW - 82, 264), (VW - 52, 246)], fill="#FF5E9C")]
        sprite("UI/Main/video_" + vid, (VW, VH), L, comment="the video '%s'" % vid)
    # the guide who narrates, and her pose while talking
    sprite("UI/Main/wub_idle", WUB, wub_layers("idle"), pivot=(0.5, 0.03))
    sprite("UI/Main/wub_talk", WUB, wub_layers("talk"), pivot=(0.5, 0.03))
    sprite("UI/Main/wub_hi", WUB, wub_layers("hi"), pivot=(0.5, 0.03))
    # toys that move when tapped
    sprite("UI/Main/toy_balloon", (220, 340), [
        line([(110, 230), (100, 270), (118, 300), (106, 336)], "#8A5A70", 4, smooth=True),
        path("M 110 20 C 190 20 206 110 180 170 C 160 214 130 230 110 232 C 90 230 60 214 40 170 C 14 110 30 20 110 20 Z",
             grad=radial("#FFB3D1", "#FF4F8E", (0.4, 0.3), 0.7), line="#A02C5A", lw=6),
        poly([(98, 232), (122, 232), (110, 246)], fill="#FF4F8E", line="#A02C5A", lw=4),
        shine((80, 80), (18, 30), 0.6, 20)], pivot=(0.5, 0.05))
    sprite("UI/Main/toy_star", (260, 260), [
        star((130, 136), 118, 58, smooth=True, fill="#E0A418"),
        star((130, 126), 118, 58, smooth=True, grad=lin("#FFF27A", "#FFC531"), line="#B07A10", lw=7),
        group([ellipse((100, 120), (12, 16), fill="#5A3350"), circle((96, 114), 4, fill="#FFFFFF")], mirror=130),
        arc((130, 146), (26, 16), 20, 160, "#5A3350", 6, cap="round"),
        group([ellipse((80, 150), (14, 8), fill=BLUSH, op=0.6)], mirror=130)])
    sprite("UI/Main/toy_flower", (240, 330), [
        line([(120, 320), (112, 250), (122, 170)], "#3FA457", 12, smooth=True, cap="round"),
        path("M 116 262 C 70 250 52 220 60 200 C 90 200 112 226 116 262 Z", fill="#5CC46B", line="#2E7A3A", lw=4),
        group([circle((120 + 62 * math.cos(a), 110 + 62 * math.sin(a)), 44, grad=lin("#FFC2DD", "#FF7FB4"), line="#A02C5A", lw=5)
               for a in [i * math.pi * 2 / 6 for i in range(6)]]),
        circle((120, 110), 46, grad=lin("#FFF27A", "#FFC531"), line="#B07A10", lw=5),
        group([ellipse((104, 104), (7, 10), fill="#5A3350")], mirror=120),
        arc((120, 118), (16, 10), 20, 160, "#5A3350", 5, cap="round")], pivot=(0.5, 0.03))
    sprite("UI/Main/toy_bird", (260, 220), [
        path("M 60 120 C 60 60 120 30 170 50 C 220 70 236 120 214 160 C 190 200 100 200 70 170 Z",
             grad=lin("#8FD9FF", "#3FA2E0"), line="#1F5E8A", lw=6),
        path("M 110 120 C 140 90 190 100 190 130 C 160 150 130 146 110 120 Z", fill="#C9EEFF", line="#1F5E8A", lw=5),
        poly([(214, 96), (250, 108), (214, 120)], fill="#FFB23D", line="#A8741A", lw=4),
        circle((186, 88), 10, fill="#2B1840"), circle((183, 85), 3, fill="#FFFFFF"),
        path("M 70 150 L 24 160 L 60 126 Z", fill="#3FA2E0", line="#1F5E8A", lw=5)])
    # info (for grown-ups) and more apps
    sprite("UI/Main/btn_info", (170, 170), round_button(170, "#A88BFF", "#4B3A86", inner=[
        circle((0, -34), 11, fill="#FFFFFF"), rrect(-10, -12, 20, 56, 10, fill="#FFFFFF")]))
    for i, tiles in enumerate([["#FF8CC6", "#8FD9FF", "#FFD35C", "#8EF0A8"], ["#A88BFF", "#FF9F5A", "#6CC7FF", "#FF6B8E"]]):
        inner = []
        for j, col in enumerate(tiles):
            x, y = -42 + (j % 2) * 44, -42 + (j // 2) * 44
            inner.append(rrect(x, y, 38, 38, 12, fill=col, line="#FFFFFF", lw=4))
        sprite("UI/Main/btn_moreapps_%d" % i, (170, 170), round_button(170, "#FFFFFF", "#7A5A8C", inner=inner))


# ================================================================ permission notice

ROWS = [  # picture name, icon colour, Korean title, Korean description, icon drawing
    ("ozpermission_internet", "#6CC7FF", "인터넷", "게임 콘텐츠를 내려받고 새 소식을 확인합니다."),
    ("ozpermission_network_state", "#8EF0A8", "네트워크 상태", "인터넷에 연결되어 있는지 확인합니다."),
    ("ozpermission_camera", "#FFB3D1", "카메라", "사진 꾸미기에서 사진을 찍을 때 사용합니다."),
    ("ozpermission_record", "#FFD35C", "마이크", "목소리 놀이에서 소리를 들을 때 사용합니다."),
    ("ozpermission_write_external", "#A88BFF", "저장 공간", "꾸민 사진과 내려받은 콘텐츠를 저장합니다."),
]


def row_icon(name):
    if name == "ozpermission_internet":
        return [circle((0, 0), 42, line="#FFFFFF", lw=8), ellipse((0, 0), (18, 42), line="#FFFFFF", lw=6),
                line([(-42, 0), (42, 0)], "#FFFFFF", 6)]
    if name == "ozpermission_network_state":
        return [arc((0, 30), r, 225, 315, "#FFFFFF", 9, cap="round") for r in (24, 48, 72)] + [circle((0, 30), 9, fill="#FFFFFF")]
    if name == "ozpermission_camera":
        return [rrect(-46, -26, 92, 62, 14, fill="#FFFFFF"), rrect(-20, -38, 40, 16, 6, fill="#FFFFFF"),
                circle((0, 4), 20, fill="#FF7FB4"), circle((0, 4), 10, fill="#FFFFFF")]
    if name == "ozpermission_record":
        return [rrect(-18, -46, 36, 60, 18, fill="#FFFFFF"), arc((0, 0), 30, 0, 180, "#FFFFFF", 8, cap="round"),
                line([(0, 30), (0, 46)], "#FFFFFF", 8), line([(-18, 46), (18, 46)], "#FFFFFF", 8, cap="round")]
    return [rrect(-40, -30, 80, 64, 12, fill="#FFFFFF"), rrect(-40, -42, 36, 18, 8, fill="#FFFFFF"),
            rrect(-28, -10, 56, 8, 4, fill="#A88BFF")]


def emit_permission():
    RW, RH = 1160, 200
    for name, col, title, desc in ROWS:
        L = [rrect(4, 8, RW - 8, RH - 12, 40, fill="#FFFFFF", line="#F1D7E6", lw=4),
             circle((110, RH / 2), 70, grad=lin(light(col, 0.2), dark(col, 0.15)), line=dark(col, 0.4), lw=6),
             group(row_icon(name), translate=(110, RH / 2)),
             label(title, (220, 70), 50, "#5A3350", align="left"),
             label(desc, (220, 134), 36, "#8A6A80", align="left", wrap=900)]
        sprite("PermissionNotice/Images/" + name, (RW, RH), L, pivot=(0.5, 1.0), comment="permission row: " + title)
    sprite("PermissionNotice/Images/perm_panel", (200, 200), panel(200, 200), border=[70, 70, 70, 70])
    sprite("PermissionNotice/Images/perm_header", (1160, 260), [
        rrect(0, 20, 1160, 220, 60, grad=lin("#FFB3D1", "#FF7FB4"), line="#A02C5A", lw=6),
        group(wub_layers("hi"), translate=(40, 20), scale=0.5),
        label("앱 접근 권한 안내", (660, 96), 64, "#FFFFFF", "#A02C5A", 8),
        label("아래 권한을 사용해요. 언제든 설정에서 바꿀 수 있어요.", (660, 176), 34, "#FFFFFF", wrap=860)],
        comment="the notice's heading with the guide")
    sprite("PermissionNotice/Images/perm_section_required", (1160, 70), [
        label("필수 접근 권한", (20, 35), 42, "#A02C5A", align="left")])
    sprite("PermissionNotice/Images/perm_section_optional", (1160, 70), [
        label("선택 접근 권한", (20, 35), 42, "#6A3FC4", align="left")])
    sprite("PermissionNotice/Images/perm_confirm", (420, 150), [
        rrect(10, 20, 400, 124, 62, fill=dark(GREEN, 0.35)),
        rrect(10, 8, 400, 124, 62, grad=lin("#8EF0A8", GREEN), line=GREEN_INK, lw=7),
        label("확인", (210, 70), 60, "#FFFFFF", GREEN_INK, 6)], comment="the confirm button")


def write_all():
    for folder in FOLDERS:
        full = os.path.join(RESOURCES, folder)
        if os.path.isdir(full):
            for f in os.listdir(full):
                if f.endswith(".sprite.json"):
                    os.remove(os.path.join(full, f))
    for name, d in SPRITES.items():
        file = os.path.join(RESOURCES, name + ".sprite.json")
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w", encoding="utf-8") as f:
            f.write(compact_json(d))
            f.write("\n")
    print("wrote %d sprites under %s" % (len(SPRITES), RESOURCES))


def main():
    emit_title()
    emit_menu()
    emit_permission()
    write_all()


if __name__ == "__main__":
    main()
