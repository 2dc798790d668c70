#!/usr/bin/env python3
"""Writes the nail game's object templates from one description.

    python3 content/zebb_templates.py

Outputs (commit them):
  assets/Resources/Activity/Games/ActivityZebb.json     the game (built in)
  content/zebb_stage_<n>/zebb_stage_<n>.json             stages 0-4
  content/zebb_character_<n>/zebb_character_<n>.json     Zebbo for stages 0-2 and 3-4, and the ending

Reference pixels with the origin at the screen centre and y up (the object
"GameManager" has a scale of 0.01). The art is the key "zebb_art" (see
zebb_README.md); zebb_art/layout.json says where Zebbo's parts and nails sit.

The game lists touchable objects newest first, so where the order decides a
role (tool 0 and tool 1, nails 0 to 5) the later role is written first.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.sprites import read_layout  # noqa: E402
from makeover_content.templates import *  # noqa: E402,F401,F403

use_game("zebb")
LAYOUT = read_layout("zebb_art")
ORDER = LAYOUT["sortingOrder"]
NAILS = LAYOUT["nails"]
WRISTS = LAYOUT["wrists"]
NECK = LAYOUT["neck"]
ARTS = LAYOUT["nailArts"]
ACSR = LAYOUT["accessories"]
COLOR_NAMES = LAYOUT["colorNames"]
PLAY_POSITION = (-362, -125)

# Where each accessory sits on Zebbo (from the root, y up), per object.
ACSR_PLACES = {
    "ring": [("hand_l", 1, (0, 172)), ("hand_r", 4, (0, 172))],
    "bracelet": [("hand_l", None, (0, 14)), ("hand_r", None, (0, 14))],
    "bow": [("head", None, (130, 420))],
    "crown": [("head", None, (0, 470))],
    "glasses": [("head", None, (0, 252))],
    "necklace": [("figure", None, (0, 50))],
    "flower": [("head", None, (-150, 380))],
}


def cs(sprite):
    return "character/" + sprite


# ---------------------------------------------------------------- Zebbo's figure

def head_node(extra=None):
    return node("head", pos=NECK, children=[
        sprite_node("art", cs("zebbo_head"), ORDER["head"]),
        sprite_node("eyes", cs("zebbo_eyes_open"), ORDER["face"]),
        sprite_node("mouth", cs("zebbo_mouth_smile"), ORDER["face"]),
    ] + (extra or []))


def hand_node(side, fingers, extra=None):
    """A hand at its wrist; the right one is the left one's art mirrored (its nails are placed, not mirrored)."""
    wrist = WRISTS[0] if side == "l" else WRISTS[1]
    art_scale = None if side == "l" else [-1, 1, 1]
    return node("hand_" + side, pos=wrist, children=[sprite_node("art", cs("zebbo_hand"), ORDER["hand"], scale=art_scale)]
                + fingers + (extra or []))


def nail_local(i):
    n = NAILS[i]
    wrist = WRISTS[0] if i < 3 else WRISTS[1]
    return (round(n["pos"][0] - wrist[0], 1), round(n["pos"][1] - wrist[1], 1)), n["rot"], n["shape"]


def face_tracks(eyes_keys, mouth_keys, head="figure/head"):
    return [track(head + "/eyes", "sprite", [[t, art(cs("zebbo_eyes_" + e))] for t, e in eyes_keys]),
            track(head + "/mouth", "sprite", [[t, art(cs("zebbo_mouth_" + m))] for t, m in mouth_keys])]


def blink(length, eyes="open"):
    return [[0, eyes], [length - 0.3, "closed"], [length - 0.15, eyes]]


def motion(bob, tilt, hands, length, root="figure"):
    """The figure bobbing, the head tilting and both hands waving about their wrists."""
    flat = [[0, 0], [length, 0]]
    return [track(root, "localPosition.y", bob or flat), track(root + "/head", "rotation", tilt or flat),
            track(root + "/hand_l", "rotation", hands or flat),
            track(root + "/hand_r", "rotation", [[t, -v] for t, v in (hands or flat)])]


def figure_states(extra_idle=None):
    s = [
        state("hi", 1.4, motion([[0, 0], [0.2, 50], [0.4, 0], [0.6, 24], [0.8, 0], [1.4, 0]], [[0, 0], [0.3, -8], [0.7, 8], [1.4, 0]],
                                [[0, 0], [0.2, 14], [0.4, -10], [0.6, 14], [0.8, 0], [1.4, 0]], 1.4)
              + face_tracks([[0, "happy"], [1.0, "open"]], [[0, "open"], [1.0, "smile"]]), to="zebbo_idle"),
        state("zebbo_idle", 2.4, motion([[0, 0], [1.2, 8], [2.4, 0]], [[0, -2], [1.2, 2], [2.4, -2]],
                                        [[0, 0], [1.2, 3], [2.4, 0]], 2.4)
              + face_tracks(blink(2.4), [[0, "smile"]]) + (extra_idle or []), loop=True),
        state("zebbo_curious", 2.0, motion([[0, 0], [0.5, 12], [1.5, 12], [2.0, 0]], [[0, 0], [0.4, 12], [1.6, 12], [2.0, 0]],
                                           None, 2.0)
              + face_tracks([[0, "curious"], [1.2, "surprised"], [1.8, "curious"]], [[0, "o"]])),
    ]
    return s


# ---------------------------------------------------------------- character 0: washing and drilling

SPOTS = [((-220, 120), "l"), ((-60, 40), "m"), ((-330, 0), "m"), ((220, 120), "l"), ((60, 40), "m"), ((330, 0), "m"),
         ((0, -120), "l"), ((-120, -220), "s"), ((120, -220), "s")]
SPOT_SIZE = {"l": (240, 180), "m": (180, 140), "s": (130, 110)}


def foam_spot(i, offset, size):
    w, h = SPOT_SIZE[size]
    pop = state("pop", 0.45, events=[play("BubblePop")], tracks=[
        track("foam", "localScale", [[0, 1], [0.12, 1.25], [0.45, 0]]), track("foam", "alpha", [[0, 1], [0.45, 0]]),
        track("burst", "localScale", [[0, 0.3], [0.3, 1.4]]), track("burst", "alpha", [[0, 1], [0.45, 0]]),
        track("foam", "active", [[0, True], [0.44, False]]), track("burst", "active", [[0, True], [0.44, False]])])
    appear = state("foam_in", 0.35, events=[play("BubblePop")], to="foam_idle", tracks=[
        track("foam", "localScale", [[0, 0], [0.22, 1.15], [0.35, 1]]), track("foam", "alpha", [[0, 1]]),
        track("burst", "active", [[0, False]])])
    wobble = state("foam_idle", 1.6, [track("foam", "localScale.y", [[0, 1], [0.8, 1.06], [1.6, 1]]),
                                      track("foam", "rotation", [[0, -2], [0.8, 2], [1.6, -2]])], loop=True)
    return node("spot_%d" % i, pos=offset, comps=[
        box((w * 0.8, h * 0.8)), {"type": "WashTrigger"},
        animator([appear, wobble, pop], default="foam_in", enabled=False), sound("BubblePop"),
    ], children=[sprite_node("foam", "stage1/foam_spot_" + size, ORDER["foam"], active=False),
                 sprite_node("burst", "stage1/foam_pop", ORDER["foam"] + 1, active=False)])


def layer_piece(i, kind, p, shape):
    """One piece of a nail's old layer: frozen until its layer breaks, then it cracks off and falls."""
    side = -1 if p == 0 else (1 if p == 2 or (kind == "inner" and p == 1) else 0)
    fall = state("crack", 0.8, [
        track("", "localPosition", [[0, [0, 0, 0]], [0.12, [side * 6, 8, 0]], [0.8, [side * 60 + 10, -180, 0]]]),
        track("", "rotation", [[0, 0], [0.8, side * 120 + 40]]),
        track("", "alpha", [[0, 1], [0.5, 1], [0.8, 0]]),
        track("", "active", [[0, True], [0.79, False]])])
    order = ORDER["layer_outer"] if kind == "outer" else ORDER["layer_inner"]
    return sprite_node("p%d" % p, cs("nail_%d_%s_%d" % (shape, kind, p)), order, comps=[animator([fall], default="crack")])


def drill_nail(i):
    """Nail i of the washing and drilling character: two old layers over a clean nail (a DrilTrigger)."""
    pos, rot, shape = nail_local(i)
    path_ = "figure/hand_%s/nail_%d" % ("l" if i < 3 else "r", i)
    outer = [layer_piece(i, "outer", p, shape) for p in range(3)]
    inner = [layer_piece(i, "inner", p, shape) for p in range(2)]
    return node("nail_%d" % i, pos=pos, rot=rot, comps=[
        sr(cs("nail_%d_natural" % shape), ORDER["nail"]),
        box((120, 140)), {"type": "DrilTrigger",
                          "outer": ["%s/outer/p%d:Animator" % (path_, p) for p in range(3)],
                          "inner": ["%s/inner/p%d:Animator" % (path_, p) for p in range(2)]},
    ], children=[
        node("outer", children=outer),
        node("inner", children=inner),
        node("shine", active=False, children=[sprite_node("star", "stage2/nail_shine", ORDER["nail_fx"], comps=[animator([state(
            "shine", 1.2, [track("", "localScale", [[0, 0.2], [0.3, 1.2], [0.6, 0.9], [1.2, 1]]),
                           track("", "rotation", [[0, 0], [1.2, 90]]), track("", "alpha", [[0, 1], [0.9, 1], [1.2, 0]])],
            events=[play("Sparkle")])]), sound("Sparkle")])]),
    ])


def character_0():
    fingers_l = [drill_nail(i) for i in (2, 1, 0)]
    fingers_r = [drill_nail(i) for i in (5, 4, 3)]
    figure = node("figure", children=[
        sprite_node("body", cs("zebbo_body"), ORDER["body"]),
        hand_node("r", fingers_r),
        hand_node("l", fingers_l),
        head_node(),
    ])
    happy = state("zebbo_happy", 1.6, motion([[0, 0], [0.25, 60], [0.5, 0], [0.75, 30], [1.0, 0], [1.6, 0]],
                                             [[0, 0], [0.4, -10], [0.8, 10], [1.6, 0]],
                                             [[0, 0], [0.25, 20], [0.5, -14], [0.75, 20], [1.0, 0], [1.6, 0]], 1.6)
                  + face_tracks([[0, "happy"]], [[0, "grin"], [1.2, "open"]]), to="zebbo_idle")
    drills = [state("zebbo_drill_0%d" % (k + 1), 1.6, motion([[0, 0], [0.4, 10], [0.8, 0], [1.2, 10], [1.6, 0]],
                                                           [[0, 0], [0.4, 8 - 16 * k], [1.2, -8 + 16 * k], [1.6, 0]],
                                                           [[0, 0], [0.2, 6], [0.4, -6], [0.6, 6], [0.8, 0], [1.6, 0]], 1.6)
                    + face_tracks([[0, "surprised"], [0.8, "happy"]] if k == 0 else [[0, "closed"], [0.9, "happy"]],
                                  [[0, "o"], [0.8, "grin"]])) for k in range(2)]
    smell = node("smell", pos=(-240, 260), active=False, children=[
        sprite_node("l", "stage1/smell_lines", ORDER["foam"] - 2, comps=[animator([state(
            "waft", 1.4, [track("", "localPosition.y", [[0, 0], [1.4, 40]]), track("", "alpha", [[0, 0.2], [0.5, 1], [1.4, 0]])],
            loop=True)])]),
        sprite_node("r", "stage1/smell_lines", ORDER["foam"] - 2, pos=(480, 0), comps=[animator([state(
            "waft", 1.4, [track("", "localPosition.y", [[0, 20], [1.4, 60]]), track("", "alpha", [[0, 1], [0.9, 0], [1.4, 0.4]])],
            loop=True)])])])
    mud = node("mud", active=False, children=[
        sprite_node("palm_l", cs("zebbo_hand_mud"), ORDER["nail"] - 1, pos=WRISTS[0]),
        sprite_node("palm_r", cs("zebbo_hand_mud"), ORDER["nail"] - 1, pos=WRISTS[1], scale=[-1, 1, 1]),
        sprite_node("a", "stage1/mud", ORDER["foam"] - 3, pos=(-60, -160)),
        sprite_node("b", "stage1/mud", ORDER["foam"] - 3, pos=(200, 60), scale=0.7),
        sprite_node("c", "stage1/mud", ORDER["foam"] - 3, pos=(-230, 90), scale=0.6)])
    return node("zebb_character_0", comps=[
        animator(figure_states() + [happy] + drills, default="zebbo_idle"),
        {"type": "Container", "objs": ["smell", "mud"]},
    ], children=[
        sprite_node("tail", cs("zebbo_tail"), ORDER["tail"], pos=(120, -200)),
        figure,
        node("spots", children=[foam_spot(i, p, s) for i, (p, s) in enumerate(SPOTS)]),
        node("fx_bubble_group", pos=(0, -60), children=[effect("fx_foam_bubbles", pos=(0, 60), scale=120)]),
        smell, mud,
    ])


# ---------------------------------------------------------------- character 3: colouring, nail art and accessory

def paint_fx():
    return node("paint", active=False, children=[
        sprite_node("splash", "fx/fx_paint_splash", ORDER["nail_fx"], comps=[animator([state(
            "splash", 0.6, [track("", "localScale", [[0, 0.2], [0.18, 1.2], [0.6, 1.0]]),
                            track("", "alpha", [[0, 1], [0.35, 1], [0.6, 0]])])])]),
        sprite_node("drops", "fx/fx_paint_drops", ORDER["nail_fx"] + 1, comps=[animator([state(
            "drops", 0.7, [track("", "localPosition.y", [[0, 0], [0.7, 60]]), track("", "alpha", [[0, 1], [0.7, 0]])])])]),
    ])


def art_objects(shape, prefix=""):
    return [sprite_node(prefix + "art_" + a, cs("art_%s_%d" % (a, shape)), ORDER["art"], active=False) for a in ARTS]


def colour_nail(i):
    """Paint location i: the nail (touchable, its first child the paint effect) and its outline mark beside it."""
    pos, rot, shape = nail_local(i)
    mirror = [-1, 1, 1] if i >= 3 else None
    return node("finger_%d" % i, pos=pos, rot=rot, children=[
        node("nail_%d" % i, comps=[sr(cs("nail_%d_natural" % shape), ORDER["nail"]), box((120, 140)), {"type": "TouchReciever"}],
             children=[paint_fx()] + art_objects(shape)),
        sprite_node("line_%d" % i, cs("nail_%d_line" % shape), ORDER["line"], active=False, scale=mirror),
    ])


def acsr_objects(root_paths):
    """Accessory objects per (part, finger) place; returns {part: [nodes]} and the element paths per accessory."""
    parts = {"hand_l": [], "hand_r": [], "head": [], "figure": []}
    paths = []
    for a in ACSR:
        mine = []
        for k, (part, _finger, at) in enumerate(ACSR_PLACES[a]):
            name = "acsr_%s_%d" % (a, k)
            parts[part].append(sprite_node(name, cs("acsr_" + a), ORDER["acsr"], pos=at, active=False,
                                           comps=[animator([state("in", 0.5, [track("", "localScale", [[0, 0.2], [0.3, 1.15],
                                                                                                       [0.5, 1]])])])]))
            mine.append(root_paths[part] + "/" + name)
        paths.append(mine)
    return parts, paths


def character_3():
    root_paths = {"hand_l": "figure/hand_l", "hand_r": "figure/hand_r", "head": "figure/head", "figure": "figure/acsr_body"}
    acsr, acsr_paths = acsr_objects(root_paths)
    # nail 0 must be the newest touchable object: written last
    fingers_r = [colour_nail(i) for i in (5, 4, 3)]
    fingers_l = [colour_nail(i) for i in (2, 1, 0)]
    figure = node("figure", children=[
        sprite_node("body", cs("zebbo_body"), ORDER["body"]),
        node("acsr_body", children=acsr["figure"]),
        head_node(acsr["head"]),
        hand_node("r", fingers_r, extra=acsr["hand_r"]),
        hand_node("l", fingers_l, extra=acsr["hand_l"]),
    ])
    art_sets = []
    for a in ARTS:
        objs = []
        for i in range(6):
            objs.append("figure/hand_%s/finger_%d/nail_%d/art_%s" % ("l" if i < 3 else "r", i, i, a))
        art_sets.append({"gameObj": objs})
    return node("zebb_character_3", comps=[
        animator(figure_states(), default="zebbo_idle"),
        {"type": "TwoDimensionalContainer", "SetOne": art_sets, "SetTwo": [{"gameObj": p} for p in acsr_paths]},
    ], children=[figure])


# ---------------------------------------------------------------- the ending character

SHOWCASE = (560, 80)


def character_ending():
    root_paths = {"hand_l": "zebbo_nail_acsr_ending/hand_l", "hand_r": "zebbo_nail_acsr_ending/hand_r",
                  "head": "zebbo_nail_acsr_ending/head", "figure": "zebbo_nail_acsr_ending/acsr_body"}
    acsr, acsr_paths = acsr_objects(root_paths)

    def ending_nail(i):
        pos, rot, shape = nail_local(i)
        return node("finger_%d" % i, pos=pos, rot=rot, children=[
            node("nail_%d" % i, comps=[sr(cs("nail_%d_natural" % shape), ORDER["nail"])], children=art_objects(shape))])
    fingers_r = [ending_nail(i) for i in (5, 4, 3)]
    fingers_l = [ending_nail(i) for i in (2, 1, 0)]
    figure = node("zebbo_nail_acsr_ending", comps=[], children=[
        sprite_node("body", cs("zebbo_body"), ORDER["body"]),
        node("acsr_body", children=acsr["figure"]),
        head_node(acsr["head"]),
        hand_node("r", fingers_r, extra=acsr["hand_r"]),
        hand_node("l", fingers_l, extra=acsr["hand_l"]),
    ])
    # The show board: the six nails again, big, on a pink easel.
    board_nails = []
    for i in range(6):
        shape = NAILS[i]["shape"]
        x = -150 + (i % 3) * 150
        y = 80 - (i // 3) * 170
        board_nails.append(node("swatch_%d" % i, pos=(x, y), scale=1.7, comps=[sr(cs("nail_%d_natural" % shape), ORDER["nail"])],
                                children=[sprite_node("board_art_" + a, cs("art_%s_%d" % (a, shape)), ORDER["art"], active=False)
                                          for a in ARTS]))
    board = node("showcase", pos=SHOWCASE, children=[
        sprite_node("frame", "stage4/panel_items", ORDER["body"] - 2, scale=[2.6, 2.4, 1]),
        node("swatches", children=board_nails)])

    fig = "zebbo_nail_acsr_ending"

    def pose(name, length, bob, tilt, hands, eyes, mouth, loop=False, to=None):
        return state(name, length, [track("", "localPosition.y", bob), track("head", "rotation", tilt),
                                    track("hand_l", "rotation", hands), track("hand_r", "rotation", [[t, -v] for t, v in hands])]
                     + face_tracks(eyes, mouth, head="head"), loop=loop, to=to)
    states = [
        pose("zebbo_nail_ending_01", 2.4, [[0, 0], [0.3, 50], [0.6, 0], [0.9, 24], [1.2, 0], [2.4, 0]],
             [[0, 0], [0.6, 6], [1.2, -6], [1.8, 6], [2.4, 0]], [[0, 0], [0.3, 18], [0.6, -10], [0.9, 18], [1.2, 0], [2.4, 0]],
             [[0, "happy"], [1.9, "closed"], [2.05, "happy"]], [[0, "grin"], [1.2, "open"]], loop=True),
        pose("zebbo_nail_ending_02", 2.0, [[0, 0], [0.5, 30], [1.0, 0], [1.5, 30], [2.0, 0]],
             [[0, -8], [1.0, 8], [2.0, -8]], [[0, -10], [0.5, 10], [1.0, -10], [1.5, 10], [2.0, -10]],
             [[0, "open"], [1.6, "closed"], [1.75, "open"]], [[0, "smile"], [1.0, "grin"]], loop=True),
        pose("zebbo_nail_ending_03", 1.6, [[0, 0], [0.2, 70], [0.5, 0], [1.6, 0]], [[0, 0], [0.4, -12], [0.8, 12], [1.6, 0]],
             [[0, 0], [0.2, 24], [0.5, 0], [1.6, 0]], [[0, "surprised"], [0.6, "happy"]], [[0, "o"], [0.6, "grin"]], loop=True),
    ]
    for k in range(3):
        states.append(pose("ending_tap_0%d" % (k + 1), 1.0, [[0, 0], [0.15, -14], [0.35, 40 + 10 * k], [0.6, 0], [1.0, 0]],
                           [[0, 0], [0.3, -8 + 4 * k], [0.6, 8], [1.0, 0]], [[0, 0], [0.2, 26], [0.45, -16], [0.7, 10], [1.0, 0]],
                           [[0, "happy"], [0.7, "open"]], [[0, "grin"], [0.7, "smile"]],
                           to="zebbo_nail_ending_0%d" % (k + 1)))
    figure["components"] = [animator(states, default="zebbo_nail_ending_01")]

    tap_fx = node("fx_tap", pos=(0, 200), active=False, children=[
        sprite_node("ring", "fx/fx_ring", ORDER["acsr"] + 4, comps=[animator([state(
            "ring", 0.7, [track("", "localScale", [[0, 0.3], [0.7, 1.6]]), track("", "alpha", [[0, 1], [0.7, 0]])])])]),
    ] + [sprite_node("pop_%d" % k, "fx/fx_heart" if k % 2 == 0 else "fx/fx_star", ORDER["acsr"] + 5, comps=[animator([state(
        "pop", 1.0, [track("", "localPosition", [[0, [0, 0, 0]], [1.0, [(-1) ** k * (80 + 60 * k), 200 + 40 * (k % 3), 0]]]),
                     track("", "localScale", [[0, 0.3], [0.3, 1.2], [1.0, 0.8]]),
                     track("", "alpha", [[0, 1], [0.7, 1], [1.0, 0]])])])]) for k in range(6)])
    confetti = sprite_node("confetti", "bg/ending_confetti", 2, layer="Background", comps=[animator([state(
        "fall", 6.0, [track("", "localPosition.y", [[0, 200], [6.0, -200]])], loop=True)])])

    # Every nail twice: on the hand and on the show board; every art on both.
    renderers = []
    for i in range(6):
        renderers.append("%s/hand_%s/finger_%d/nail_%d:SpriteRenderer" % (fig, "l" if i < 3 else "r", i, i))
        renderers.append("showcase/swatches/swatch_%d:SpriteRenderer" % i)
    art_sets = []
    for a in ARTS:
        objs = []
        for i in range(6):
            objs.append("%s/hand_%s/finger_%d/nail_%d/art_%s" % (fig, "l" if i < 3 else "r", i, i, a))
            objs.append("showcase/swatches/swatch_%d/board_art_%s" % (i, a))
        art_sets.append({"gameObj": objs})
    return node("zebb_character_ending", pos=(-300, -110), comps=[
        {"type": "Container", "sprites": renderers, "objs": ["fx_tap"]},
        {"type": "TwoDimensionalContainer", "SetOne": art_sets, "SetTwo": [{"gameObj": p} for p in acsr_paths]},
    ], children=[
        confetti,
        board,
        figure,
        tap_fx,
        node("zebbo_ending_touch", pos=(0, 60), comps=[box((640, 760)), {"type": "TouchReciever"}]),
    ])


# ---------------------------------------------------------------- stages

def stage_0():
    return intro_preview("zebb_stage_0", ["icon_wash", "icon_drill", "icon_color", "icon_art"])


def stage_1():
    bubbles = [sprite_node("bubble_%d" % i, "stage1/foam_bubble" + ("_big" if i == 0 else ""), 7, layer="Stage",
                           pos=(0, -150)) for i in range(4)]
    foam = tool("foam", (560, 100), (220, 340), "stage1/tool_soap", "stage1/tool_soap_use", "WashPhysics",
                (-20, -150), (170, 150),
                extra_use=[node("bubbles", children=bubbles), effect("fx_bubble_pop", pos=(-20, -160), scale=70)],
                shampoo={"type": "Shampoo", "x": -20, "y": -150, "random": 70,
                         "bubbles": ["foam/use/bubbles/bubble_%d" % i for i in range(4)]})
    shower = tool("shower", (640, -170), (260, 320), "stage1/tool_shower", "stage1/tool_shower_use", "ShowerPhysics",
                  (-30, -110), (220, 200), path="ShowerGroup/shower",
                  extra_use=[effect("fx_water_spray", pos=(-30, -90), scale=90)])
    return node("zebb_stage_1", children=[
        bar_canvas("BarCanvas", "ui/bar_fill", ["bar_icon_foam", "bar_icon_shower"], "UI"),
        node("ShowerGroup", children=[shower]),
        foam,   # tool 0: made last
    ])


def drill_tool(name, kind, at, contact, level, path):
    """A drill: its bit is the first child (the nails shake it), its contact area sits on the bit.
    Only the contact area moves as a body: the drill's own box, which the finger grips, must never
    touch a nail, or the nail would shake the drill's first sibling instead of its bit."""
    return node(name, pos=at, comps=[
        {"type": "ToolObject", "m_changeObj": path + "/use", "toolLevel": level},
        box((320, 200)), {"type": "TouchReciever"},
    ], children=[
        sprite_node("tip", "stage2/drill_tip", 7, layer="Stage"),
        sprite_node("art", "stage2/drill_%s" % kind, 5, layer="Stage"),
        node("use", active=False, children=[sprite_node("art", "stage2/drill_%s_use" % kind, 6, layer="Stage")]),
        node(contact, pos=(-160, 0), comps=[{"type": "Rigidbody2D", "bodyType": "Kinematic"}, box((90, 90)),
                                             {"type": "Physics2DEventSender"},
                                             {"type": "NailFlag", "particle": path + "/%s/dust" % contact}],
             children=[sprite_node("dust", "stage2/nail_dust", 8, layer="Stage", active=False, comps=[animator([state(
                 "spin", 0.5, [track("", "rotation", [[0, 0], [0.5, 180]]),
                               track("", "localScale", [[0, 0.8], [0.25, 1.2], [0.5, 0.8]])], loop=True)])])]),
    ])


def stage_2():
    basic = drill_tool("basic", "basic", (620, -250), "Free", 0, "BasicGroup/basic")
    fast = drill_tool("fast", "fast", (600, 60), "Fast", 1, "FastGroup/fast")
    return node("zebb_stage_2", children=[
        bar_canvas("ImageUp", "ui/bar_fill_drill", ["bar_icon_drill"], "Stage"),
        node("BasicGroup", children=[basic]),
        node("FastGroup", children=[fast]),   # tool 0: made last
    ])


def color_button(k):
    return ui("nail_" + COLOR_NAMES[k], (150, 150), (0, 390 - 130 * k), comps=[
        image("stage3/btn_color_%d" % k, raycast=True), {"type": "Button", "transition": "None"},
        {"type": "ButtonInfo", "listName": "zebbo_color_select"},
    ])


def stage_3():
    panel = ui("ColorPanel", (230, 1000), (610, 0), comps=[image("stage3/panel_colors", sliced=True)], children=[
        ui("HairContent", (230, 1000), (0, 0), children=[color_button(k) for k in range(7)])])
    return node("zebb_stage_3", children=[canvas("ColorCanvas", "UI", 0, [panel])])


def item_button(kind, k, thumb, panel, content):
    col, row = k % 3, k // 3
    name = "%s_%s" % (kind, thumb.split("_")[-1])
    return ui(name, (180, 180), (-200 + 200 * col, 210 - 210 * row), comps=[
        image("stage4/btn_item", raycast=True), {"type": "Button", "transition": "None"},
        {"type": "ButtonInfo", "ItemImage": "ItemCanvas/%s/%s/%s/ItemImage:Image" % (panel, content, name)},
    ], children=[ui("ItemImage", (150, 150), (0, 0), comps=[image("stage4/" + thumb)])])


def item_panel(panel, content, kind, thumbs):
    return ui(panel, (640, 700), (610, -20), comps=[image("stage4/panel_items", sliced=True)], children=[
        ui(content, (640, 700), (0, 0), children=[item_button(kind, k, t, panel, content) for k, t in enumerate(thumbs)])])


def stage_4():
    pages = [
        ui("Page1Btn", (200, 180), (500, 430), comps=[image("stage4/page_acsr_idle", raycast=True),
                                                      {"type": "Button", "transition": "None"}],
           children=[ui("Page1Image", (200, 180), (0, 0), comps=[image("stage4/page_acsr_idle")])]),
        ui("Page2Btn", (200, 180), (720, 430), comps=[image("stage4/page_art_selected", raycast=True),
                                                      {"type": "Button", "transition": "None"}],
           children=[ui("Page2Image", (200, 180), (0, 0), comps=[image("stage4/page_art_selected")])]),
    ]
    acsr = item_panel("ItemPanel", "AcsrContent", "acsr", ["thumb_acsr_" + a for a in ACSR])
    arts = item_panel("ClothesPanel", "ClothesContent", "art", ["thumb_art_" + a for a in ARTS])
    return node("zebb_stage_4", children=[canvas("ItemCanvas", "UI", 0, [acsr, arts] + pages)])


# ---------------------------------------------------------------- the game

def background():
    return canvas("Background", "Background", 0, [ui("bg", stretch=True, comps=[image("bg/bg_intro")])], plane=20)


def game():
    sets = {}
    for i in range(6):
        shape = NAILS[i]["shape"]
        sets["Sprite_Set_%d" % (i + 1)] = [art(cs("nail_%d_color%d" % (shape, k))) for k in range(7)]
    manager = {"type": "ZebboGameManager", "m_wub": "GameManager/wub",
               "m_TTouch": "GameUI/TutorialHand:TutorialTouch", "m_bg": "Background/bg:Image",
               # Nine spots on the hands and body bring the foam half to 0.4 by their first foaming.
               "m_washValue": 16,
               "m_bgSprites": [art("bg/bg_wash"), art("bg/bg_salon"), art("bg/bg_boutique"), art("bg/bg_ending")],
               "m_pageSprite": [art("stage4/page_acsr_idle"), art("stage4/page_acsr_selected"),
                                art("stage4/page_art_idle"), art("stage4/page_art_selected")]}
    manager.update(sets)
    desk = sprite_node("wub_desk", "bg/wub_desk", 0, pos=(73, -485), layer="Stage")
    return node("ActivityZebb", children=[
        background(),
        node("GameManager", scale=[0.01, 0.01, 1], comps=[manager, {"type": "DataManager"}], children=[wub(), desk]),
        canvas("GameUI", "UI", 10, [check_button(), hand()]),
        node("TouchEventSystem", comps=[{"type": "TouchEventSystem"}]),
    ])


def main():
    write(os.path.join(ROOT, "assets", "Resources", "Activity", "Games", "ActivityZebb.json"), game())
    for n, build in enumerate([stage_0, stage_1, stage_2, stage_3, stage_4]):
        write_key("zebb_stage_%d" % n, build())
    for n, build in (("0", character_0), ("3", character_3), ("ending", character_ending)):
        write_key("zebb_character_" + n, build())
    print("wrote the nail game's templates")


if __name__ == "__main__":
    main()
