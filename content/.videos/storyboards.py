#!/usr/bin/env python3
"""Writes the storyboards of the four menu videos and the intro clips into content/.videos/.

A storyboard is data (format in content/.videos/README.md); this script only saves typing: the
characters' rigs, the walk-ins and the cleaning steps are written once and reused by every film.
Run `python3 content/.videos/storyboards.py` after changing it and commit the JSON it writes; the
build renders the JSON (makeover-video), not this script.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
C = "miro_art/character/"
HAIR = {"dirty": "#8FA391", "wet": "#35A08E", "dry": "#27BF97", "pink": "#FF4077", "gold": "#FFBB33",
        "violet": "#9C57FF"}
HAIR_PARTS = ["hair_back", "hair_frizz", "hair_fringe", "strand_0", "strand_1", "strand_2"]


def part(name, sprite, at=(0, 0), order=0, **extra):
    p = {"name": name, "sprite": sprite, "at": list(at), "order": order}
    p.update(extra)
    return p


def miro_rig():
    parts = [
        part("arm_l", C + "miro_arm_basic", (-106, -52), 0, rot=-12, swing=[6, 1.6]),
        part("body", C + "miro_body_cape", order=1),
        part("necklace", "", order=2),
        part("arm_r", C + "miro_arm_basic", (106, -52), 3, rot=12, scaleX=-1, swing=[-6, 1.6]),
        part("hair_back", C + "miro_hair_back_tint", order=4, color=HAIR["dirty"]),
        part("face", C + "miro_face", order=5),
        part("blush", C + "miro_blush", order=6),
        part("eyes", C + "miro_eyes_squint", order=7),
        part("mouth", C + "miro_mouth_wavy", order=7),
        part("hair_frizz", C + "miro_hair_frizz_tint", order=8, color=HAIR["dirty"]),
        part("hair_fringe", C + "miro_hair_fringe_tint", order=9, color=HAIR["dirty"]),
        part("strand_0", C + "miro_strand_0_tint", (-114, 416), 10, color=HAIR["dirty"]),
        part("strand_1", C + "miro_strand_1_tint", (0, 472), 10, color=HAIR["dirty"]),
        part("strand_2", C + "miro_strand_2_tint", (178, 340), 10, color=HAIR["dirty"]),
        part("hair_tie", C + "miro_hair_tie", (178, 344), 11),
        part("hair_dirt", C + "miro_hair_dirt", order=12),
        part("shine", "", order=12),
        part("drops", "", order=13),
        part("foam_0", "", (-170, 360), 15),
        part("foam_1", "", (40, 470), 15),
        part("foam_2", "", (200, 380), 15),
        part("foam_3", "", (-40, 300), 15),
        part("acsr_head", "", order=14),
    ]

    def tint(colour, keep=HAIR_PARTS):
        return {p: {"color": colour} for p in keep}

    foam = {"foam_0": "miro_art/stage1/foam_spot_l", "foam_1": "miro_art/stage1/foam_spot_m",
            "foam_2": "miro_art/stage1/foam_spot_s", "foam_3": "miro_art/stage1/foam_spot_m"}
    no_foam = {k: None for k in foam}
    happy = {"eyes": C + "miro_eyes_happy", "mouth": C + "miro_mouth_smile"}
    states = {
        "messy": {},
        "surprised": {"eyes": C + "miro_eyes_surprised", "mouth": C + "miro_mouth_o"},
        "foamy": dict(foam, eyes=C + "miro_eyes_closed", mouth=C + "miro_mouth_grin"),
        "wet": dict(tint(HAIR["wet"]), **no_foam, hair_dirt=None, hair_frizz=None, shine=C + "miro_hair_wet_shine",
                    eyes=C + "miro_eyes_closed", mouth=C + "miro_mouth_open"),
        "dry": dict(tint(HAIR["dry"]), **no_foam, hair_dirt=None, hair_frizz=None, **happy),
        "colored": dict(tint(HAIR["pink"], ["hair_back", "hair_fringe"]), **no_foam, hair_dirt=None, hair_frizz=None,
                        strand_0=C + "miro_strand_0_color1", strand_1=C + "miro_strand_1_color1",
                        strand_2=C + "miro_strand_2_color1", eyes=C + "miro_eyes_surprised",
                        mouth=C + "miro_mouth_open"),
    }

    def look(body, arm, head=None, neck=None, colour="pink", index=1):
        s = dict(tint(HAIR[colour], ["hair_back", "hair_fringe"]), **no_foam, hair_dirt=None, hair_frizz=None,
                 body=C + "miro_body_" + body, arm_l=C + "miro_arm_" + arm, arm_r=C + "miro_arm_" + arm,
                 eyes=C + "miro_eyes_happy", mouth=C + "miro_mouth_grin")
        for i in range(3):
            s["strand_%d" % i] = C + "miro_strand_%d_color%d" % (i, index)
        s["acsr_head"] = C + "miro_acsr_" + head if head else None
        s["necklace"] = C + "miro_acsr_" + neck if neck else None
        return s

    states["princess"] = look("princess", "princess", "crown", "necklace")
    states["sailor"] = look("sailor", "sailor", "bow", None, "gold", 2)
    states["tutu"] = look("tutu", "tutu", "flowers", None, "violet", 3)
    states["raincoat"] = look("raincoat", "raincoat", "bunny", "scarf", "pink", 1)
    states["sport"] = look("sport", "sport", "glasses", None, "gold", 2)
    states["pajama"] = look("pajama", "pajama", None, None, "dry", 0)
    states["pajama"]["eyes"] = C + "miro_eyes_closed"
    states["pajama"]["mouth"] = C + "miro_mouth_cat"
    return {"parts": parts, "states": states}


T = "tuvi_art/character/"


def tuvi_rig():
    """Tuvi from the face game's own parts: the root is the neck, the body hangs below it."""
    parts = [
        part("body", T + "tuvi_body_towel", order=10),
        part("hair_back", T + "tuvi_hair_back", order=11),
        part("face", T + "tuvi_face", order=12),
        part("cheeks", T + "tuvi_cheeks", order=13),
        part("paint", "", order=14),
        part("dirt", T + "tuvi_dirt", order=15),
        part("eyes", T + "tuvi_eyes_curious", order=16),
        part("mouth", T + "tuvi_mouth_o", order=16),
        part("suds", "", order=18),
        part("acsr", "", order=19),
        part("shine", "", order=20),
    ]
    clean = {"dirt": None, "suds": None}
    states = {
        "messy": {},
        "surprised": {"eyes": T + "tuvi_eyes_open", "mouth": T + "tuvi_mouth_o"},
        "foamy": {"suds": T + "tuvi_suds", "eyes": T + "tuvi_eyes_squeeze", "mouth": T + "tuvi_mouth_grin"},
        "wet": dict(clean, eyes=T + "tuvi_eyes_closed", mouth=T + "tuvi_mouth_open"),
        "dry": dict(clean, eyes=T + "tuvi_eyes_happy", mouth=T + "tuvi_mouth_teeth", shine=T + "tuvi_clean"),
        "colored": dict(clean, eyes=T + "tuvi_eyes_open", mouth=T + "tuvi_mouth_smile", paint=T + "paint_hearts"),
    }
    for look, paint, acsr in [("tiara", "stars", "tiara"), ("bunny", "whiskers", "bunny"), ("bow", "butterfly", "bow")]:
        states[look] = dict(clean, body=T + "tuvi_body_dress", paint=T + "paint_" + paint, acsr=T + "acsr_" + acsr,
                            eyes=T + "tuvi_eyes_happy", mouth=T + "tuvi_mouth_grin")
    return {"parts": parts, "states": states}


Z = "zebb_art/character/"
ZEBB_WRISTS = [(-200, -70), (200, -70)]
# Where the nails sit from Zebbo's root at the chest (the nail game's layout), with their turn and shape.
ZEBB_NAILS = [((-78.2, 39.8), -70.2, 0), ((-200.0, 162.0), 0.0, 1), ((-321.2, 31.6), 73.7, 2),
              ((78.2, 39.8), 70.2, 0), ((200.0, 162.0), 0.0, 1), ((321.2, 31.6), -73.7, 2)]


def zebbo_rig():
    """Zebbo from the nail game's own parts: the root is the chest, both hands held up with their nails."""
    parts = [
        part("tail", Z + "zebbo_tail", (120, -200), 1, swing=[8, 1.8]),
        part("body", Z + "zebbo_body", order=4),
        part("hand_l", Z + "zebbo_hand", ZEBB_WRISTS[0], 8),
        part("hand_r", Z + "zebbo_hand", ZEBB_WRISTS[1], 8, scaleX=-1),
        part("mud_l", Z + "zebbo_hand_mud", ZEBB_WRISTS[0], 9),
        part("mud_r", Z + "zebbo_hand_mud", ZEBB_WRISTS[1], 9, scaleX=-1),
        part("head", Z + "zebbo_head", (0, 96), 20),
        part("eyes", Z + "zebbo_eyes_curious", (0, 96), 21),
        part("mouth", Z + "zebbo_mouth_o", (0, 96), 21),
        part("acsr_crown", "", (0, 96 + 470), 24),
        part("acsr_flower", "", (-150, 96 + 380), 24),
        part("acsr_bow", "", (130, 96 + 420), 24),
        part("foam_l", "", (ZEBB_WRISTS[0][0], 60), 30),
        part("foam_r", "", (ZEBB_WRISTS[1][0], 60), 30),
    ]
    for i, (at, rot, shape) in enumerate(ZEBB_NAILS):
        parts.append(part("nail_%d" % i, Z + "nail_%d_natural" % shape, at, 10, rot=rot))
        parts.append(part("art_%d" % i, "", at, 13, rot=rot))
    parts.append(part("shine_l", "", ZEBB_NAILS[1][0], 14))
    parts.append(part("shine_r", "", ZEBB_NAILS[4][0], 14))

    def nails(colour=None, art=None):
        s = {}
        for i, (_, _, shape) in enumerate(ZEBB_NAILS):
            s["nail_%d" % i] = Z + ("nail_%d_color%d" % (shape, colour) if colour is not None else "nail_%d_natural" % shape)
            s["art_%d" % i] = Z + "art_%s_%d" % (art, shape) if art else None
        return s

    clean = {"mud_l": None, "mud_r": None, "foam_l": None, "foam_r": None}
    states = {
        "messy": {},
        "surprised": {"eyes": Z + "zebbo_eyes_surprised", "mouth": Z + "zebbo_mouth_o"},
        "foamy": {"foam_l": "zebb_art/stage1/foam_spot_l", "foam_r": "zebb_art/stage1/foam_spot_m",
                  "eyes": Z + "zebbo_eyes_closed", "mouth": Z + "zebbo_mouth_grin"},
        "wet": dict(clean, eyes=Z + "zebbo_eyes_closed", mouth=Z + "zebbo_mouth_open"),
        "dry": dict(clean, shine_l="zebb_art/stage2/nail_shine", shine_r="zebb_art/stage2/nail_shine",
                    eyes=Z + "zebbo_eyes_happy", mouth=Z + "zebbo_mouth_smile"),
        "colored": dict(clean, **nails(1), eyes=Z + "zebbo_eyes_surprised", mouth=Z + "zebbo_mouth_open"),
    }
    for look, colour, art, acsr in [("crown", 1, "stars", "crown"), ("flower", 4, "flowers", "flower"),
                                    ("bow", 6, "hearts", "bow")]:
        states[look] = dict(clean, **nails(colour, art), **{"acsr_" + acsr: Z + "acsr_" + acsr},
                            eyes=Z + "zebbo_eyes_happy", mouth=Z + "zebbo_mouth_grin")
    return {"parts": parts, "states": states}


def wub_rig():
    w = "miro_art/wub/"
    return {"parts": [part("body", w + "wub_idle")],
            "states": {"idle": {}, "hi": {"body": w + "wub_hi"}, "talk": {"body": w + "wub_talk"},
                       "blink": {"body": w + "wub_blink"}, "out": {"body": w + "wub_out"}}}


def prop(sprite, keys, order=30):
    return {"sprite": sprite, "order": order, "keys": keys}


def hide(t):
    return {"t": t, "alpha": 0, "ease": "step"}


def guide(enter, leave, x=640, y=-470, talk=()):
    """The guide pops up from the bottom corner, waves, talks, and slides away."""
    states = [{"t": 0, "state": "hi"}]
    for start, end in talk:
        states += [{"t": start, "state": "talk"}, {"t": end, "state": "idle"}]
    return {"rig": "wub", "order": 40, "states": states, "keys": [
        {"t": 0, "x": x, "y": -1100, "scale": 0.7},
        {"t": enter, "y": -1100},
        {"t": enter + 0.8, "y": y, "ease": "outBack"},
        {"t": leave, "y": y},
        {"t": leave + 0.7, "y": -1100, "ease": "in"}]}


def sparkles(frm, to, sprite, area, count=12, rise=160, life=1.4, scale=(0.5, 1.0), seed=1, order=60):
    return {"from": frm, "to": to, "sprite": sprite, "area": area, "count": count, "rise": rise, "life": life,
            "scale": list(scale), "seed": seed, "order": order}


def title(frm, to, text, y=390, size=92, outline="#B04A9A"):
    return {"from": frm, "to": to, "text": text, "y": y, "size": size, "outline": outline}


SND = "miro_stage_sound/"


MIRO_CAST = {
    "rig": "miro", "y": -120, "scale": 0.62, "showScale": 0.66, "art": "miro_art/", "sound": SND, "toolY": 0,
    "scenes": ["bg/bg_intro", "bg/bg_bathroom", "bg/bg_salon", "bg/bg_ending"],
    "tools": ["stage1/tool_shampoo", "stage1/tool_shower", "stage2/tool_dryer_basic"],
    "fx": {"star": "fx/fx_star", "foam": "stage1/foam_bubble", "rinse": "stage1/water_drop_m",
           "step3": "stage2/fx_wind_swirl", "colour": "fx/fx_paint_splash", "confetti": "fx/fx_confetti_0",
           "confetti2": "fx/fx_confetti_3", "heart": "fx/fx_heart", "sparkle": "fx/fx_sparkle"},
    "sounds": {},
}


def makeover_story(film, name_text, lines, looks, length=37.0, cast=MIRO_CAST):
    """A messy friend is washed, rinsed, given the game's own third step, coloured and dressed, then shows off."""
    a, fx, snd = cast["art"], cast["fx"], cast["sound"]
    dy = cast["toolY"]

    def sound(name):
        return snd + cast["sounds"].get(name, name) + ".clip.json"

    miro = {"rig": cast["rig"], "order": 20, "bob": [14, 0.28], "keys": [
        {"t": 0, "x": -1400, "y": cast["y"], "scale": cast["scale"]},
        {"t": 2.0, "x": -1400},
        {"t": 5.0, "x": -150, "ease": "out"},
        {"t": 26.0, "x": -150},
        {"t": 27.0, "x": 0, "scale": cast["showScale"]},
        {"t": 29.0, "y": cast["y"] + 60, "ease": "out"},
        {"t": 29.5, "y": cast["y"], "ease": "in"},
        {"t": 30.3, "y": cast["y"] + 80, "ease": "out"},
        {"t": 30.8, "y": cast["y"], "ease": "in"}],
        "states": [{"t": 0, "state": "messy"}, {"t": 5.2, "state": "surprised"}, {"t": 8.6, "state": "foamy"},
                   {"t": 14.2, "state": "wet"}, {"t": 18.6, "state": "dry"}, {"t": 22.6, "state": "colored"}]}
    t = 26.6
    for look in looks:
        miro["states"].append({"t": t, "state": look})
        t += (length - 1.5 - 26.6) / len(looks)
    miro["states"].sort(key=lambda s: s["t"])
    # Miro only bobs while walking in: the bob is on the walk's own rig copy below.
    walker = dict(miro)
    tools = [
        prop(a + cast["tools"][0], [hide(0), {"t": 8.0, "x": 700, "y": 200 + dy, "alpha": 0, "ease": "step"},
                                              {"t": 8.1, "alpha": 1}, {"t": 9.0, "x": 60, "y": 160 + dy},
                                              {"t": 10.2, "x": -160, "y": 200 + dy}, {"t": 11.4, "x": 80, "y": 120 + dy},
                                              {"t": 12.6, "x": -100, "y": 180 + dy}, {"t": 13.6, "x": 700, "y": 300 + dy},
                                              {"t": 13.7, "alpha": 0}]),
        prop(a + cast["tools"][1], [hide(0), {"t": 13.8, "x": 800, "y": 380 + dy, "ease": "step"},
                                             {"t": 13.9, "alpha": 1}, {"t": 14.6, "x": 160, "y": 330 + dy},
                                             {"t": 16.0, "x": -220, "y": 330 + dy}, {"t": 17.3, "x": 150, "y": 330 + dy},
                                             {"t": 18.1, "x": 800, "y": 380 + dy}, {"t": 18.2, "alpha": 0}]),
        prop(a + cast["tools"][2], [hide(0), {"t": 18.2, "x": 820, "y": 140 + dy, "ease": "step", "rot": 10},
                                                  {"t": 18.3, "alpha": 1}, {"t": 19.0, "x": 330, "y": 160 + dy},
                                                  {"t": 20.4, "x": 300, "y": 80 + dy, "rot": 0},
                                                  {"t": 21.6, "x": 340, "y": 200 + dy, "rot": 15},
                                                  {"t": 22.3, "x": 900, "y": 160 + dy}, {"t": 22.4, "alpha": 0}]),
    ]
    board = {
        "length": length,
        "background": "#BDE4FF",
        "music": sound("BaseBGM"),
        "musicVolume": 0.35,
        "scenes": [{"at": at, "sprite": a + bg} for at, bg in zip([0, 8.0, 18.2, 26.0], cast["scenes"])],
        "actors": [walker, guide(0.6, 7.2, talk=[(1.2, 4.2), (4.6, 7.0)])] + tools,
        "particles": [
            sparkles(0.4, 4.0, a + fx["star"], [-900, 200, 1800, 200], 10, 80, 1.6, seed=2),
            sparkles(8.6, 14.0, a + fx["foam"], [-300, 150, 600, 400], 40, 260, 1.6, (0.6, 1.4), 3),
            sparkles(14.2, 18.2, a + fx["rinse"], [-320, 250, 640, 250], 40, -420, 1.0, (0.5, 0.9), 4),
            sparkles(18.6, 22.4, a + fx["step3"], [0, 0, 300, 400], 14, 60, 1.2, (0.5, 0.8), 5),
            sparkles(22.6, 25.8, a + fx["colour"], [-300, 150, 600, 350], 10, 40, 1.0, (0.4, 0.7), 6),
            sparkles(26.5, length, a + fx["confetti"], [-960, 300, 1920, 300], 40, -500, 2.0, (0.8, 1.2), 7),
            sparkles(26.5, length, a + fx["confetti2"], [-960, 300, 1920, 300], 40, -450, 2.2, (0.8, 1.2), 8),
            sparkles(27.0, length, a + fx["heart"], [-500, -200, 1000, 300], 16, 300, 1.6, (0.5, 0.9), 9),
            sparkles(27.0, length, a + fx["sparkle"], [-400, 0, 800, 500], 20, 80, 1.0, (0.4, 0.8), 10),
        ],
        "titles": [title(0.3, 4.6, name_text), title(length - 6.0, length - 0.4, {
            "ko": "짜잔!", "en": "Ta-da!", "es": "¡Tachán!"}, y=400, size=120)],
        "effects": [
            {"t": 0.6, "sound": sound("Whoosh"), "volume": 0.6},
            {"t": 8.6, "sound": sound("BubbleStart")},
            {"t": 10.0, "sound": sound("BubblePop")}, {"t": 11.5, "sound": sound("BubblePop")},
            {"t": 13.0, "sound": sound("BubblePop")},
            {"t": 14.2, "sound": sound("Shower"), "volume": 0.6},
            {"t": 18.6, "sound": sound("Whoosh")}, {"t": 20.2, "sound": sound("Whoosh")},
            {"t": 22.6, "sound": sound("ColorChange")},
            {"t": 26.6, "sound": sound("ItemChange")},
            {"t": 27.0, "sound": sound("EndingSFX01")},
            {"t": 29.0, "sound": sound("Sparkle")},
            {"t": 30.5, "sound": sound("EndingSFX02")},
        ],
        "narration": [{"t": t0, "clip": "%s_%02d" % (film, i + 1)} for i, t0 in enumerate(lines)],
    }
    return board


def intro_story(stage):
    w, h = stage
    portrait = h > w
    y_guide = -h / 2 + 120
    return {
        "length": 5.0,
        "stage": [w, h],
        "background": "#7ADEFF",
        "music": SND + "EndingSFX03.clip.json",
        "musicVolume": 0.8,
        "scenes": [{"at": 0, "sprite": "miro_art/bg/bg_intro"}],
        "actors": [{"rig": "wub", "order": 40, "states": [{"t": 0, "state": "idle"}, {"t": 1.4, "state": "hi"},
                                                           {"t": 3.6, "state": "blink"}, {"t": 3.8, "state": "hi"}],
                    "keys": [{"t": 0, "x": 0, "y": -h / 2 - 500, "scale": 0.9 if portrait else 0.75},
                             {"t": 0.4, "y": -h / 2 - 500}, {"t": 1.4, "y": y_guide, "ease": "outBack"},
                             {"t": 2.6, "y": y_guide + 30}, {"t": 3.4, "y": y_guide}]}],
        "particles": [sparkles(0.8, 5.0, "miro_art/fx/fx_sparkle", [-w / 2, 0, w, h / 2 - 100], 24, 60, 1.2, seed=11),
                      sparkles(1.2, 5.0, "miro_art/fx/fx_star", [-w / 2, -h / 4, w, h / 2], 16, 120, 1.6, seed=12)],
        "titles": [title(1.6, 4.9, {"ko": "메이크오버 프렌즈", "en": "Makeover Friends", "es": "Amigos Makeover"},
                         y=h * 0.28, size=150 if portrait else 140, outline="#7A3FA0")],
        "effects": [{"t": 0.4, "sound": SND + "Whoosh.clip.json", "volume": 0.7},
                    {"t": 1.6, "sound": SND + "Sparkle.clip.json"}],
    }


TUVI_CAST = {
    "rig": "tuvi", "y": -60, "scale": 0.75, "showScale": 0.8, "art": "tuvi_art/", "sound": "tuvi_stage_sound/", "toolY": 0,
    "scenes": ["bg/bg_intro", "bg/bg_bathroom", "bg/bg_brush", "bg/bg_ending"],
    "tools": ["stage1/tool_foam", "stage1/tool_shower", "stage2/tool_brush_electric"],
    "fx": {"star": "fx/fx_sparkle", "foam": "stage1/foam_bubble", "rinse": "ending/bubble_1",
           "step3": "stage2/toothpaste_foam", "colour": "fx/fx_heart", "confetti": "stage1/foam_bubble",
           "confetti2": "fx/fx_sparkle", "heart": "fx/fx_heart", "sparkle": "fx/fx_sparkle"},
    "sounds": {"Whoosh": "Drop", "EndingSFX02": "Sparkle"},
}

ZEBB_CAST = {
    "rig": "zebbo", "y": -40, "scale": 0.72, "showScale": 0.76, "art": "zebb_art/", "sound": "zebb_stage_sound/", "toolY": -260,
    "scenes": ["bg/bg_intro", "bg/bg_wash", "bg/bg_salon", "bg/bg_ending"],
    "tools": ["stage1/tool_soap", "stage1/tool_shower", "stage2/drill_basic"],
    "fx": {"star": "fx/fx_star", "foam": "stage1/foam_bubble", "rinse": "stage1/foam_pop",
           "step3": "stage2/nail_dust", "colour": "fx/fx_paint_splash", "confetti": "fx/fx_star",
           "confetti2": "fx/fx_sparkle", "heart": "fx/fx_heart", "sparkle": "fx/fx_sparkle"},
    "sounds": {"Whoosh": "TutorialIcon", "ItemChange": "ItemChange"},
}


FILMS = {
    "video_makeover": {
        "name": {"ko": "메이크오버 프렌즈!", "en": "Makeover Friends!", "es": "¡Amigos Makeover!"},
        "looks": ["princess", "sailor", "tutu", "raincoat"],
        "lines": [1.2, 4.6, 9.0, 14.6, 19.0, 23.0, 27.2, 30.6],
        "speech": [
            ("wub", "안녕! 오늘은 친구들이 변신하는 날이야!",
             "Hi! I'm Wub. Today my friends get a big makeover!",
             "¡Hola! Soy Wub. ¡Hoy mis amigos se ponen guapísimos!"),
            ("wub", "어머, 미로 머리가 엉망이네! 우리가 도와주자!",
             "Oh my, Miro's hair is a mess! Let's help!",
             "¡Ay, el pelo de Miro está hecho un lío! ¡Vamos a ayudar!"),
            ("miro", "보글보글 거품으로 깨끗하게!", "Bubbly foam makes it clean!", "¡Espuma con burbujas para limpiar!"),
            ("miro", "쏴아, 물로 헹궈요!", "Splash! Rinse with water!", "¡Chof! ¡A enjuagar con agua!"),
            ("miro", "윙윙, 보송보송 말려요!", "Whoosh, dry and fluffy!", "¡Fuuu, seco y esponjoso!"),
            ("miro", "예쁜 색깔도 칠해요!", "Now a pretty colour!", "¡Ahora un color bonito!"),
            ("miro", "어떤 옷을 입을까? 이것도 좋고 저것도 좋아!", "Which outfit? I love them all!",
             "¿Qué ropa me pongo? ¡Me gusta toda!"),
            ("wub", "멋지다! 이제 네 차례야!", "Wonderful! Now it's your turn!", "¡Genial! ¡Ahora te toca a ti!"),
        ],
    },
    "video_miro": {
        "name": {"ko": "미로의 헤어 데이", "en": "Miro's Hair Day", "es": "El día de pelo de Miro"},
        "looks": ["princess"],
        "lines": [1.2, 5.2, 9.0, 14.6, 19.0, 23.0, 28.0],
        "speech": [
            ("wub", "저기 봐, 미로가 와!", "Look, here comes Miro!", "¡Mira, ahí viene Miro!"),
            ("miro", "앗, 내 머리가 엉망이야!", "Oh no, my hair is all messy!", "¡Oh, no, mi pelo está hecho un lío!"),
            ("miro", "샴푸로 쓱싹쓱싹, 거품이 가득!", "Scrub, scrub! Lots of bubbles!",
             "¡Frota, frota! ¡Cuántas burbujas!"),
            ("miro", "따뜻한 물로 헹궈요.", "Rinse it with warm water.", "Enjuaga con agua tibia."),
            ("miro", "드라이어로 보송보송!", "The dryer makes it soft!", "¡El secador lo deja suave!"),
            ("miro", "분홍색으로 칠해 볼까?", "Shall we try pink?", "¿Probamos el rosa?"),
            ("miro", "짜잔! 왕관도 썼어요. 정말 예쁘죠?", "Ta-da! I have a crown too. Pretty, right?",
             "¡Tachán! También tengo corona. ¿A que es bonita?"),
        ],
    },
    "video_zebb": {
        "name": {"ko": "제보의 반짝반짝 손톱", "en": "Zebbo's Sparkly Nails", "es": "Las uñas brillantes de Zebbo"},
        "cast": ZEBB_CAST,
        "looks": ["crown", "flower", "bow"],
        "lines": [1.2, 5.2, 9.0, 14.6, 19.0, 23.0, 27.2, 30.8],
        "speech": [
            ("wub", "저기 봐, 제보가 와!", "Look, here comes Zebbo!", "¡Mira, ahí viene Zebbo!"),
            ("miro", "앗, 내 손이 진흙투성이야!", "Oh no, my hands are all muddy!",
             "¡Oh, no, tengo las manos llenas de barro!"),
            ("miro", "비누로 뽀득뽀득!", "Scrub, scrub with soap!", "¡Frota, frota con jabón!"),
            ("miro", "쏴아, 물로 헹궈요!", "Splash! Rinse with water!", "¡Chof! ¡A enjuagar con agua!"),
            ("miro", "손톱을 매끈하게 다듬어요.", "Now the nails get smooth and shiny.", "Ahora las uñas, lisas y brillantes."),
            ("miro", "예쁜 색깔을 칠해요!", "A pretty colour!", "¡Un color bonito!"),
            ("miro", "별, 꽃, 하트! 뭘 고를까?", "Stars, flowers or hearts? Which one?",
             "¿Estrellas, flores o corazones? ¿Cuál?"),
            ("wub", "반짝반짝 멋지다! 이제 네 차례야!", "So sparkly! Now it's your turn!", "¡Qué brillo! ¡Ahora te toca a ti!"),
        ],
    },
    "video_tuvi": {
        "name": {"ko": "투비의 예쁜 얼굴", "en": "Tuvi's Pretty Face", "es": "La carita bonita de Tuvi"},
        "cast": TUVI_CAST,
        "looks": ["tiara", "bunny", "bow"],
        "lines": [1.2, 5.2, 9.0, 14.6, 19.0, 23.0, 27.2, 30.8],
        "speech": [
            ("wub", "저기 봐, 투비가 와!", "Look, here comes Tuvi!", "¡Mira, ahí viene Tuvi!"),
            ("miro", "앗, 내 얼굴이 지저분해!", "Oh no, my face is all dirty!", "¡Oh, no, tengo la cara sucia!"),
            ("miro", "뽀글뽀글 거품 세수!", "Bubble, bubble, foam wash!", "¡Burbujas, burbujas, a lavarse!"),
            ("miro", "물방울이 톡톡!", "Drip, drop, rinse it off!", "¡Plic, ploc, a enjuagar!"),
            ("miro", "치카치카 이를 닦아요.", "Brush, brush, shiny teeth!", "¡Cepilla, cepilla, dientes brillantes!"),
            ("miro", "볼에 예쁜 그림!", "A pretty face painting!", "¡Una pintura bonita en la cara!"),
            ("miro", "왕관, 토끼, 리본! 뭘 할까?", "Tiara, bunny or bow? Which one?", "¿Tiara, conejito o lazo? ¿Cuál?"),
            ("wub", "투비, 정말 예쁘다! 너도 해 볼래?", "Tuvi, you look lovely! Want to try too?",
             "¡Tuvi, estás preciosa! ¿Quieres probar tú?"),
        ],
    },
}

VOICES = {
    "ko": {"voice": "ko+f3", "pitch": 62, "speed": 140, "amplitude": 110},
    "en": {"voice": "en-us+f3", "pitch": 62, "speed": 145, "amplitude": 120},
    "es": {"voice": "es+f3", "pitch": 62, "speed": 140, "amplitude": 100},
}
MIRO_VOICE = {
    "ko": {"voice": "ko+f4", "pitch": 80, "speed": 150, "amplitude": 110},
    "en": {"voice": "en-us+f4", "pitch": 82, "speed": 150, "amplitude": 120},
    "es": {"voice": "es+f4", "pitch": 80, "speed": 145, "amplitude": 100},
}


def write(name, doc):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    write("rigs.json", {"miro": miro_rig(), "wub": wub_rig(), "tuvi": tuvi_rig(), "zebbo": zebbo_rig()})
    clips = []
    for film, film_data in FILMS.items():
        write(film + ".json", makeover_story(film, film_data["name"], film_data["lines"], film_data["looks"],
                                               cast=film_data.get("cast", MIRO_CAST)))
        for i, (speaker, ko, en, es) in enumerate(film_data["speech"]):
            clip = {"path": "%s/%s_%02d" % (film, film, i + 1), "lines": {"ko": ko, "en": en, "es": es}}
            if speaker == "miro":
                clip["speaker"] = "miro"
            clips.append(clip)
    write("video_lines.json", {"comment": "Spoken lines of the menu videos; written by storyboards.py.",
                               "voices": VOICES, "speakers": {"miro": MIRO_VOICE}, "clips": clips})
    write("intro_landscape.json", intro_story((1920, 886)))
    write("intro_portrait.json", intro_story((886, 1920)))


if __name__ == "__main__":
    main()
