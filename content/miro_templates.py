#!/usr/bin/env python3
"""Writes the hair game's object templates from one description.

    python3 content/miro_templates.py

Outputs (commit them):
  assets/Resources/Activity/Games/ActivityMiro.json   the game (built in)
  content/miro_stage_<n>/miro_stage_<n>.json           stages 0-4 (download key per stage)
  content/miro_character_<n>/miro_character_<n>.json   Miro for stages 0-2, 3 and 4

Everything is laid out in reference pixels at 1920x1080 with the origin at the
screen centre and y up: the object "GameManager" has a scale of 0.01, and the
stage and character objects are made under it. Sprites are the art of the key
"miro_art" (see miro_README.md) and the built-in particle effects.

The game lists touchable objects newest first, so where the order decides a
role (tool 0 and tool 1, the three strands) the later role is written first.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.sprites import read_layout  # noqa: E402
from makeover_content.templates import *  # noqa: E402,F401,F403

use_game("miro")
LAYOUT = read_layout("miro_art")
COLOR_NAMES = ["mint", "pink", "yellow", "purple", "orange", "blue", "rose"]
LOOKS = [l["suffix"] for l in LAYOUT["looks"]]            # clothes buttons 0..6 -> parts_body children 1..7
ACSR = [a["name"] for a in LAYOUT["accessories"]]        # accessory buttons 0..6 -> acsr children 1..7
ORDER = LAYOUT["sortingOrder"]
STRANDS = LAYOUT["strands"]
TINTS = LAYOUT["hairTints"]
TIE = LAYOUT["hairTie"]["offset"]


def spr(path):
    return art("character/" + path)


# ---------------------------------------------------------------- Miro's face and motion

def face_tracks(head, eyes_keys, mouth_keys):
    return [track(head + "/eyes", "sprite", [[t, spr("miro_eyes_" + e)] for t, e in eyes_keys]),
            track(head + "/mouth", "sprite", [[t, spr("miro_mouth_" + m)] for t, m in mouth_keys])]


def blink(length, eyes="open"):
    """Open eyes with one blink just before the loop starts again."""
    return [[0, eyes], [length - 0.3, "closed"], [length - 0.15, eyes]]


def motion(root, head, bob, tilt, length):
    """The whole figure bobbing and the head tilting, both back where they started."""
    return [track(root, "localPosition.y", bob or [[0, 0], [length, 0]]),
            track(head, "rotation", tilt or [[0, 0], [length, 0]])]


def washing_states(root, head, dirt):
    """Miro of stages 0-2: one animator on the character's root."""
    hide_dirt = [track(p, "active", [[0, False]]) for p in dirt]
    s = []
    s.append(state("hi", 1.4, motion(root, head, [[0, 0], [0.18, 60], [0.36, 0], [0.54, 30], [0.72, 0], [1.4, 0]],
                                     [[0, 0], [0.3, -8], [0.6, 8], [0.9, 0], [1.4, 0]], 1.4)
                   + face_tracks(head, [[0, "happy"], [1.0, "open"]], [[0, "open"], [1.0, "smile"]]), to="miro_idle"))
    idle = motion(root, head, [[0, 0], [1.2, 10], [2.4, 0]], [[0, -2], [1.2, 2], [2.4, -2]], 2.4)
    s.append(state("miro_idle", 2.4, idle + face_tracks(head, blink(2.4), [[0, "smile"]]), loop=True))
    s.append(state("miro_idle_water", 2.4, idle + face_tracks(head, blink(2.4, "happy"), [[0, "cat"]]) + hide_dirt,
                   loop=True))
    curious = motion(root, head, [[0, 0], [0.5, 14], [1.5, 14], [2.0, 0]], [[0, 0], [0.4, 12], [1.6, 12], [2.0, 0]],
                     2.0)
    s.append(state("miro_curious", 2.0, curious + face_tracks(
        head, [[0, "curious"], [0.8, "look_left"], [1.3, "look_right"], [1.8, "curious"]], [[0, "o"]])))
    s.append(state("miro_curious_water", 2.0, curious + face_tracks(
        head, [[0, "curious"], [0.8, "look_left"], [1.3, "look_right"], [1.8, "happy"]], [[0, "o"], [1.8, "cat"]])
                   + hide_dirt))
    reacts = [
        ([[0, 0], [0.2, 40], [0.4, 0], [0.6, 20], [0.8, 0], [1.2, 0]], [[0, 0], [0.3, -10], [0.6, 10], [1.2, 0]],
         [[0, "happy"]], [[0, "grin"]]),
        ([[0, 0], [0.15, 30], [0.3, 0], [1.2, 0]], [[0, 0], [0.2, 6], [1.2, 0]], [[0, "surprised"], [0.6, "happy"]],
         [[0, "o"], [0.6, "open"]]),
        ([[0, 0], [0.6, 16], [1.2, 0]], [[0, 0], [0.3, -14], [0.9, -14], [1.2, 0]], [[0, "closed"], [0.9, "happy"]],
         [[0, "grin"]]),
        ([[0, 0], [0.3, 24], [0.6, 0], [0.9, 24], [1.2, 0]], [[0, 0], [0.3, 8], [0.6, -8], [0.9, 8], [1.2, 0]],
         [[0, "happy"], [0.6, "closed"], [0.75, "happy"]], [[0, "open"]]),
        ([[0, 0], [0.4, 20], [1.2, 0]], [[0, 0], [0.4, 12], [0.8, -6], [1.2, 0]], [[0, "look_left"], [0.6, "happy"]],
         [[0, "cat"], [0.6, "grin"]]),
    ]
    for i, (bob, tilt, eyes, mouth) in enumerate(reacts):
        s.append(state("miro_react_0%d" % (i + 1), 1.2, motion(root, head, bob, tilt, 1.2)
                       + face_tracks(head, eyes, mouth)))
    for i, (eyes, mouth) in enumerate([([[0, "squint"], [0.7, "closed"], [1.2, "squint"]], [[0, "wavy"]]),
                                       ([[0, "closed"], [0.9, "happy"]], [[0, "o"], [0.9, "grin"]])]):
        s.append(state("miro_dry_0%d" % (i + 1), 1.6, motion(
            root, head, [[0, 0], [0.4, 12], [0.8, 0], [1.2, 12], [1.6, 0]],
            [[0, 0], [0.4, 6 - 12 * i], [1.2, -6 + 12 * i], [1.6, 0]], 1.6) + face_tracks(head, eyes, mouth)
                       + hide_dirt))
    for side, sign in (("L", 1), ("R", -1)):
        # The air comes from the side of the dryer: Miro leans into it, eyes squeezed.
        s.append(state("miro_dry_%s_01" % side, 0.8, motion(
            root, head, [[0, 0], [0.4, 6], [0.8, 0]], [[0, 8 * sign], [0.4, 11 * sign], [0.8, 8 * sign]], 0.8)
                       + face_tracks(head, [[0, "squint"]], [[0, "wavy"], [0.4, "o"]]) + hide_dirt, loop=True))
    return s


def head_parts(tinted, strand_nodes, extra=None):
    """The head canvas parts in drawing order; every part shares the head's pivot (the neck)."""
    hair = "_tint" if tinted else ""
    back_color = TINTS["dirty"] if tinted else None
    parts = [
        sprite_node("hair_back", "character/miro_hair_back" + hair, ORDER["hair_back"], color=back_color),
        sprite_node("face", "character/miro_face", ORDER["face"]),
        sprite_node("blush", "character/miro_blush", ORDER["blush"]),
        sprite_node("eyes", "character/miro_eyes_open", ORDER["eyes"]),
        sprite_node("mouth", "character/miro_mouth_smile", ORDER["mouth"]),
    ]
    if tinted:
        parts.append(sprite_node("hair_frizz", "character/miro_hair_frizz_tint", ORDER["hair_frizz"],
                                 color=TINTS["dirty"]))
    parts.append(sprite_node("hair_fringe", "character/miro_hair_fringe" + hair, ORDER["hair_fringe"],
                             color=back_color))
    parts += strand_nodes
    parts.append(sprite_node("hair_tie", "character/miro_hair_tie", ORDER["hair_tie"], pos=TIE))
    return parts + (extra or [])


def strand_pos(i):
    return STRANDS[i]["offset"]


# ---------------------------------------------------------------- character 0: washing and drying

# Foam spots on the hair (offsets from the neck) and their sizes.
SPOTS = [((-170, 360), "l"), ((40, 470), "m"), ((200, 380), "s"), ((-230, 250), "m"), ((230, 250), "l"),
         ((-40, 300), "s"), ((130, 540), "s")]
SPOT_SIZE = {"l": (300, 230), "m": (220, 170), "s": (150, 120)}


def foam_spot(i, offset, size):
    w, h = SPOT_SIZE[size]
    pop = state("pop", 0.45, events=[play("BubblePop")], tracks=[
        track("foam", "localScale", [[0, 1], [0.12, 1.25], [0.45, 0]]),
        track("foam", "alpha", [[0, 1], [0.45, 0]]),
        track("burst", "localScale", [[0, 0.3], [0.3, 1.4]]),
        track("burst", "alpha", [[0, 1], [0.45, 0]]),
        track("foam", "active", [[0, True], [0.44, False]]),
        track("burst", "active", [[0, True], [0.44, False]]),
    ])
    appear = state("foam_in", 0.35, events=[play("BubblePop")], to="foam_idle", tracks=[
        track("foam", "localScale", [[0, 0], [0.22, 1.15], [0.35, 1]]),
        track("foam", "alpha", [[0, 1]]),
        track("burst", "active", [[0, False]]),
    ])
    wobble = state("foam_idle", 1.6, [
        track("foam", "localScale.y", [[0, 1], [0.8, 1.06], [1.6, 1]]),
        track("foam", "rotation", [[0, -2], [0.8, 2], [1.6, -2]]),
    ], loop=True)
    return node("spot_%d" % i, pos=offset, comps=[
        box((w * 0.8, h * 0.8)), {"type": "WashTrigger"},
        animator([appear, wobble, pop], default="foam_in", enabled=False), sound("BubblePop"),
    ], children=[
        sprite_node("foam", "stage1/foam_spot_" + size, ORDER["foam"], active=False),
        sprite_node("burst", "stage1/foam_pop", ORDER["foam"] + 1, active=False),
    ])


def water_drops():
    drops = [((-200, 300), "l"), ((-60, 440), "m"), ((120, 470), "s"), ((230, 330), "m"), ((-250, 160), "s"),
             ((40, 250), "s"), ((180, 180), "l")]
    kids = [sprite_node("shine", "character/miro_hair_wet_shine", ORDER["hair_drops"] - 1, color="#FFFFFF")]
    for i, (p, s) in enumerate(drops):
        kids.append(sprite_node("drop_%d" % i, "stage1/water_drop_" + s, ORDER["hair_drops"], pos=p,
                                color="#FFFFFF"))
    return node("water", active=False, children=kids)


def character_0():
    strands = [sprite_node("strand_%d" % i, "character/miro_strand_%d_tint" % i, ORDER["strands"],
                           pos=strand_pos(i), color=TINTS["dirty"]) for i in range(3)]
    dirt = sprite_node("hair_dirt", "character/miro_hair_dirt", ORDER["hair_dirt"])
    head = node("head", children=head_parts(True, strands, [dirt, node("hair_02", children=[water_drops()])]))
    miro = node("miro", children=[sprite_node("body", "character/miro_body_cape", ORDER["body"]), head])
    root = node("miro_character_0", comps=[
        animator(washing_states("miro", "miro/head", ["miro/head/hair_dirt", "miro/head/hair_frizz"]),
                 default="miro_idle"),
        {"type": "Container", "sprites": [
            "miro/head/hair_fringe:SpriteRenderer", "miro/head/strand_0:SpriteRenderer",
            "miro/head/hair_back:SpriteRenderer", "miro/head/strand_1:SpriteRenderer",
            "miro/head/strand_2:SpriteRenderer"]},
    ], children=[
        miro,                                                               # 0: the figure
        node("spots", children=[foam_spot(i, p, s) for i, (p, s) in enumerate(SPOTS)]),   # 1
        node("fx_dry", pos=(150, 380), active=False, children=[             # 2: the basic dryer's warm air
            sprite_node("swirl", "stage2/fx_wind_swirl", ORDER["foam"], comps=[animator([state(
                "swirl", 0.9, [track("", "rotation", [[0, 0], [0.9, 40]]),
                               track("", "localScale", [[0, 0.85], [0.45, 1.1], [0.9, 0.85]])], loop=True)])]),
            effect("fx_dryer_air", pos=(120, 0), flip=True, scale=90),
        ]),
        node("fx_clean", pos=(0, 420), active=False, children=[             # 3: clean and dry
            sprite_node("shine", "fx/fx_hair_shine", ORDER["foam"] + 2, comps=[animator([state(
                "shine", 1.6, [track("", "localScale", [[0, 0.9], [0.8, 1.05], [1.6, 0.9]]),
                               track("", "alpha", [[0, 1], [0.8, 0.7], [1.6, 1]])], loop=True)])]),
            effect("fx_sparkle_stars", pos=(0, 40)),
        ]),
        node("Trigger", pos=(0, 340), comps=[box((600, 380))]),            # what the dryers blow at
        node("fx_bubble_group", pos=(0, 300), children=[effect("fx_foam_bubbles", pos=(0, 60), scale=120)]),
    ])
    return root


# ---------------------------------------------------------------- character 3: colouring

TUFT_REACH = 90   # extra height of the crown tuft's touch area, above the tuft

def character_3():
    # Strand 0 must be the newest touchable object: written last.
    strands = []
    for i in (2, 1, 0):
        w, h = STRANDS[i]["canvas"]
        px, py = STRANDS[i]["pivot"]
        cx, cy = (0.5 - px) * w, (0.5 - py) * h
        paint = node("paint", active=False, children=[
            sprite_node("splash", "fx/fx_paint_splash", ORDER["acsr_head"] + 1, pos=(cx, cy), comps=[animator([state(
                "splash", 0.6, [track("", "localScale", [[0, 0.2], [0.18, 1.2], [0.6, 1.0]]),
                                track("", "alpha", [[0, 1], [0.35, 1], [0.6, 0]])])])]),
            sprite_node("drops", "fx/fx_paint_drops", ORDER["acsr_head"] + 2, pos=(cx, cy + 30), comps=[animator([state(
                "drops", 0.7, [track("", "localPosition.y", [[0, cy + 30], [0.7, cy + 90]]),
                               track("", "alpha", [[0, 1], [0.7, 0]])])])]),
        ])
        # A small finger misses a short tuft: its touch area reaches well above it, into the
        # air where the stage's opening tap shows the child where to touch.
        reach = TUFT_REACH if i == 1 else 0
        strands.append(node("strand_%d" % i, pos=strand_pos(i), comps=[
            sr("character/miro_strand_%d_natural" % i, ORDER["strands"]),
            box((max(w, 150), max(h, 150) + reach), offset=(cx, cy + reach / 2)), {"type": "TouchReciever"},
        ], children=[paint]))
    lines = node("miro_hair_line", children=[
        sprite_node("line_%d" % i, "character/miro_strand_%d_line" % i, ORDER["strands"] + 2, pos=strand_pos(i))
        for i in range(3)])
    head = node("head", children=head_parts(False, strands, [lines]))
    idle = motion("miro", "miro/head", [[0, 0], [1.2, 8], [2.4, 0]], [[0, -2], [1.2, 2], [2.4, -2]], 2.4)
    states = [
        state("miro_idle", 2.4, idle + face_tracks("miro/head", blink(2.4), [[0, "smile"]]), loop=True),
        state("miro_idle_water", 2.4, idle + face_tracks("miro/head", blink(2.4, "happy"), [[0, "cat"]]), loop=True),
        state("miro_curious", 2.0, motion("miro", "miro/head", None, [[0, 0], [0.5, 10], [1.5, 10], [2.0, 0]], 2.0)
              + face_tracks("miro/head", [[0, "curious"], [1.0, "look_left"]], [[0, "o"]])),
        state("hi", 1.2, motion("miro", "miro/head", [[0, 0], [0.2, 40], [0.4, 0], [1.2, 0]], None, 1.2)
              + face_tracks("miro/head", [[0, "happy"]], [[0, "open"]]), to="miro_idle"),
    ]
    return node("miro_character_3", comps=[animator(states, default="miro_idle")], children=[
        node("miro", children=[sprite_node("body", "character/miro_body_cape", ORDER["body"]), head]),
    ])


# ---------------------------------------------------------------- character 4: dressing and the ending

STAND_AT = (0, -440)   # below the neck joint, where Miro's shoes end

def pose_keys(kind, length):
    """Shared motion of the head, the body and the accessories: all turn about the neck."""
    if kind == "tap":
        return {"y": [[0, 0], [0.15, -14], [0.35, 30], [0.55, 0], [length, 0]],
                "rot": [[0, 0], [0.3, -5], [0.6, 4], [length, 0]], "scale": [[0, 1], [length, 1]]}
    if kind == "ending":
        return {"y": [[0, 0], [0.3, 50], [0.6, 0], [0.9, 24], [1.2, 0], [2.4, 0]],
                "rot": [[0, 0], [0.6, 6], [1.2, -6], [1.8, 6], [2.4, 0]], "scale": [[0, 1], [2.4, 1]]}
    # "out": a happy spin into the dressing-room magic.
    return {"y": [[0, 0], [0.3, 40], [1.0, 60]], "rot": [[0, 0], [0.9, 20]], "scale": [[0, 1], [0.3, 1.05], [1.0, 0.6]]}


def pose_tracks(path, kind, length):
    k = pose_keys(kind, length)
    return [track(path, "localPosition.y", k["y"]), track(path, "rotation", k["rot"]),
            track(path, "localScale", k["scale"])]


POSES = [("tap", 1.0, False), ("ending", 2.4, True), ("out", 1.0, False)]


def head_states():
    s = []
    faces = {"tap": ([[0, "happy"], [0.8, "open"]], [[0, "open"], [0.8, "smile"]]),
             "ending": ([[0, "happy"], [1.9, "closed"], [2.05, "happy"]], [[0, "grin"], [1.2, "open"]]),
             "out": ([[0, "closed"]], [[0, "grin"]])}
    for look in ["basic"] + LOOKS:
        for kind, length, loop in POSES[:2]:
            eyes, mouth = faces[kind]
            s.append(state("%s_%s" % (kind, look), length, pose_tracks("", kind, length)
                           + face_tracks("", eyes, mouth), loop=loop))
    eyes, mouth = faces["out"]
    s.append(state("out", 1.0, pose_tracks("", "out", 1.0) + face_tracks("", eyes, mouth)))
    s.append(state("miro_idle", 2.4, [track("", "localPosition.y", [[0, 0], [1.2, 6], [2.4, 0]]),
                                      track("", "rotation", [[0, 0]]), track("", "localScale", [[0, 1]])]
                   + face_tracks("", blink(2.4), [[0, "smile"]]), loop=True))
    return s


def body_states(look):
    """The clothes' own animator: body and arms, plus the ending sparkle (child 1) left alone."""
    arm_l = "art/arm_l"
    arm_r = "art/arm_r"
    rest_l, rest_r = LAYOUT["arms"]["restRotation"]
    s = []
    for l in ["basic"] + LOOKS:
        # Every look's animator answers to every look's name: the game plays the current one.
        for kind, length, loop in POSES[:2]:
            wave = [[0, rest_l], [0.25, -70], [0.5, -40], [0.75, -70], [length, rest_l]]
            s.append(state("%s_%s" % (kind, l), length, pose_tracks("art", kind, length) + [
                track(arm_l, "rotation", wave if kind == "tap" or l == look else [[0, rest_l], [length, rest_l]]),
                track(arm_r, "rotation", [[0, rest_r], [length / 2, 60], [length, rest_r]]),
            ], loop=loop))
    s.append(state("out", 1.0, pose_tracks("art", "out", 1.0) + [
        track(arm_l, "rotation", [[0, rest_l], [0.5, -80]]), track(arm_r, "rotation", [[0, rest_r], [0.5, 80]])]))
    return s


def acsr_states():
    """An accessory follows the head (or the body) through the same poses; it pops in when put on."""
    s = []
    for look in ["basic"] + LOOKS:
        s.append(state("tap_" + look, 0.6, [track("", "localScale", [[0, 0.2], [0.25, 1.15], [0.6, 1]]),
                                            track("", "rotation", [[0, 0]]), track("", "localPosition.y", [[0, 0]])]))
        s.append(state("tap_body_" + look, 1.0, pose_tracks("", "tap", 1.0)))
        s.append(state("ending_" + look, 2.4, pose_tracks("", "ending", 2.4), loop=True))
    s.append(state("out", 1.0, pose_tracks("", "out", 1.0)))
    return s


def ending_burst():
    """What a tap in the ending sets off around Miro: a ring of light that grows past her, stars
    flying out and confetti and hearts raining, all at once and big enough to see across the
    room. The game restarts it (deactivate, activate) on every tap."""
    ring = sprite_node("ring", "fx/fx_ring", 24, layer="Effect", comps=[animator([state("burst", 0.7, [
        track("", "localScale", [[0, 0.3], [0.45, 3.2], [0.7, 3.8]]),
        track("", "alpha", [[0, 1], [0.4, 0.9], [0.7, 0]])])])])
    stars = []
    for i in range(8):
        ang = math.radians(i * 45 + 22.5)
        far = (math.cos(ang) * 520, math.sin(ang) * 520)
        stars.append(sprite_node("star_%d" % i, "fx/fx_star" if i % 2 else "fx/fx_heart", 25, layer="Effect",
                                 comps=[animator([state("fly", 0.9, [
                                     track("", "localPosition.x", [[0, 0], [0.6, far[0]], [0.9, far[0] * 1.1]]),
                                     track("", "localPosition.y", [[0, 0], [0.6, far[1]], [0.9, far[1] * 1.1 - 40]]),
                                     track("", "localScale", [[0, 0.4], [0.3, 1.6], [0.9, 1.0]]),
                                     track("", "rotation", [[0, 0], [0.9, 180 if i % 2 else -40]]),
                                     track("", "alpha", [[0, 1], [0.6, 1], [0.9, 0]])])])]))
    return node("burst", children=[ring] + stars + [
        effect("fx_confetti", pos=(0, 260), scale=160), effect("fx_hearts", pos=(0, -200), scale=150)])


def look_object(look, active):
    order = ORDER["body"]
    ll, rr = LAYOUT["arms"]["left"], LAYOUT["arms"]["right"]
    rest_l, rest_r = LAYOUT["arms"]["restRotation"]
    body = node("art", children=[
        sprite_node("arm_l", "character/miro_arm_" + look, ORDER["arms"], pos=ll, rot=rest_l),
        sprite_node("arm_r", "character/miro_arm_" + look, ORDER["arms"], pos=rr, rot=rest_r, scale=[-1, 1, 1]),
        sprite_node("body", "character/miro_body_" + look, order),
    ])
    ending = node("fx_ending", pos=(0, 200), active=False, children=[ending_burst()])
    return node("miro_body_" + look, active=active, comps=[animator(body_states(look), default="tap_" + look)],
                children=[body, ending])


def acsr_object(name):
    on_body = name in ("necklace", "scarf")
    order = ORDER["acsr_body"] if on_body else ORDER["acsr_head"]
    kids = [] if name is None else [sprite_node("art", "character/miro_acsr_" + name, order)]
    return node("miro_acsr_" + (name or "basic"), active=name is None,
                comps=[animator(acsr_states(), default="tap_body_basic")], children=kids)


def poof(scale_keys, sfx, scale=None, fade=False):
    """The magic puff of a change, with its sound."""
    length = scale_keys[-1][0]
    tracks = [track("", "localScale", scale_keys)]
    if fade:
        tracks.append(track("", "alpha", [[0, 1], [length, 0]]))
    return sprite_node("poof", "fx/fx_poof", 20, layer="Effect", scale=scale,
                       comps=[animator([state("poof", length, tracks, events=[play(sfx)])]), sound(sfx)])


def character_4():
    strands = [sprite_node("strand_%d" % i, "character/miro_strand_%d_natural" % i, ORDER["strands"],
                           pos=strand_pos(i)) for i in range(3)]
    head = node("miro_head_basic", comps=[animator(head_states(), default="miro_idle")],
                children=head_parts(False, strands))
    looks = node("parts_body", children=[look_object("basic", True)] + [look_object(l, False) for l in LOOKS])
    acsr = node("acsr", children=[acsr_object(None)] + [acsr_object(n) for n in ACSR])
    return node("miro_character_4", scale=0.75, comps=[
        {"type": "Container", "sprites": ["miro_head_basic/strand_%d:SpriteRenderer" % i for i in range(3)]},
        box((640, 1100), offset=(0, 40)), {"type": "TouchReciever"},
    ], children=[
        looks, head, acsr,
        node("fx_acsr", pos=(0, 350), children=[effect("fx_item_change", scale=130),
                                               poof([[0, 0.3], [0.3, 1.2], [0.6, 0]], "Sparkle")]),
        node("fx_body", pos=(0, -150), children=[effect("fx_item_change", scale=160),
                                                poof([[0, 0.4], [0.3, 1.6], [0.6, 0]], "Sparkle", scale=1.4)]),
        # Her rug and shadow under her feet: they move with her, so she stands on them in both
        # places the game puts her and on every screen shape.
        node("stand", pos=STAND_AT, children=[sprite_node("rug", "character/miro_stand", -2),
                                             sprite_node("shadow", "character/miro_shadow", -1, pos=(0, 4))]),
        node("fx_miro_out", pos=(0, 150), children=[effect("fx_sparkle_stars", scale=180),
                                                   poof([[0, 0.5], [0.5, 2.4], [1.0, 2.8]], "Whoosh",
                                                        fade=True)]),
    ])


# ---------------------------------------------------------------- stages

def stage_0():
    """The intro's preview: the four steps top to bottom on a board at the left, shown one by one."""
    return intro_preview("miro_stage_0", ["icon_wash", "icon_dry", "icon_color", "icon_dress"])


def stage_1():
    bubbles = [sprite_node("bubble_%d" % i, "stage1/foam_bubble" + ("_big" if i == 0 else ""), 7, layer="Stage",
                           pos=(0, -120)) for i in range(4)]
    foam = tool("foam", (560, 120), (240, 300), "stage1/tool_shampoo", "stage1/tool_shampoo_use", "WashPhysics",
                (0, -90), (170, 150),
                extra_use=[node("bubbles", children=bubbles), effect("fx_bubble_pop", pos=(0, -110), scale=70)],
                shampoo={"type": "Shampoo", "x": 0, "y": -120, "random": 70,
                         "bubbles": ["foam/use/bubbles/bubble_%d" % i for i in range(4)]})
    shower = tool("shower", (640, -170), (300, 320), "stage1/tool_shower", "stage1/tool_shower_use", "ShowerPhysics",
                  (-20, -110), (220, 200), path="ShowerGroup/shower",
                  extra_use=[sprite_node("spray", "stage1/shower_spray", 4, layer="Stage", pos=(-60, -40)),
                             effect("fx_water_spray", pos=(-60, -60), scale=90)])
    group = node("ShowerGroup", children=[shower])
    # The shower (tool 1) is written before the foam (tool 0), which is made last.
    return node("miro_stage_1", children=[bar_canvas("BarCanvas", "ui/bar_fill", ["bar_icon_foam", "bar_icon_shower"],
                                                     "UI"), group, foam])


def stage_2():
    basic = tool("basic", (600, -230), (420, 300), "stage2/tool_dryer_basic", "stage2/tool_dryer_basic_use", "Free",
                 (-250, 0), (300, 240), glow=False, path="BasicGroup/basic",
                 extra_use=[sprite_node("air", "stage2/fx_air_stream", 4, layer="Stage", pos=(-230, 20)),
                            effect("fx_dryer_air", pos=(-240, 20), flip=True)])
    fast = tool("fast", (560, 80), (420, 300), "stage2/tool_dryer_fast", "stage2/tool_dryer_fast_use", "Fast",
                (-250, 0), (300, 240), level=1, path="FastGroup/fast",
                extra_use=[sprite_node("air", "stage2/fx_air_stream", 4, layer="Stage", pos=(-230, 20),
                                       scale=[1.3, 1.3, 1]),
                           effect("fx_dryer_air", pos=(-240, 20), flip=True, scale=130)])
    return node("miro_stage_2", comps=[
        {"type": "DryTrigger", "m_free": "BasicGroup/basic/Free:Physics2DEventSender",
         "m_fast": "FastGroup/fast/Fast:Physics2DEventSender"},
    ], children=[
        bar_canvas("ImageUp", "ui/bar_fill_dry", ["bar_icon_dry"], "Stage"),
        node("BasicGroup", children=[basic]),
        node("FastGroup", children=[fast]),   # tool 0: made last
    ])


# The tutorials point at fixed places of the game's interface (reference pixels from the centre):
# the first colour button and the accessories' page button must sit there.
FIRST_COLOR_AT = (610, 120)
PAGE_BUTTON_AT = (600, 440)
COLOR_STEP = 130                # between the colour buttons' centres
LIST_INSET = 15                 # the panels' frame around their lists


def chosen_mark(size):
    """The chosen state of a list button, shown by the game over the chosen one."""
    return ui("chosen", size, (0, 0), active=False, comps=[image("stage3/btn_color_selected")])


def scroll_list(name, content, size, content_size, children):
    """A list that scrolls vertically inside its panel: panel > Viewport (clips) > content. The
    content hangs from the viewport's top, so the list opens at its first button."""
    view = node("Viewport", rect={"anchorMin": [0, 0], "anchorMax": [1, 1],
                                  "sizeDelta": [-2 * LIST_INSET, -2 * LIST_INSET]},
                comps=[{"type": "RectMask2D"}], children=[
        node(content, rect={"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
                            "sizeDelta": list(content_size)}, children=children)])
    return {"type": "InfiniteScrollRect", "content": "%s/Viewport/%s" % (name, content),
            "viewport": "%s/Viewport" % name, "horizontal": False, "vertical": True,
            "movementType": "Elastic"}, view


def color_button(k, content_h):
    y = content_h / 2 - LIST_INSET - 75 - COLOR_STEP * k
    return ui("hair_" + COLOR_NAMES[k], (150, 150), (0, y), comps=[
        image("stage3/btn_color_%d" % k, raycast=True), {"type": "Button", "transition": "None"},
        {"type": "ButtonInfo", "listName": "miro_hair_select"},
    ], children=[chosen_mark((170, 170))])


def stage_3():
    # Five buttons show at once and the list scrolls to the other two; the first one opens where
    # the colour tutorial taps.
    content_h = 2 * LIST_INSET + 150 + COLOR_STEP * 6 + 20
    view_h = 150 + COLOR_STEP * 4 + 2 * LIST_INSET
    top = FIRST_COLOR_AT[1] + 75 + 2 * LIST_INSET
    panel_h = view_h + 2 * LIST_INSET
    scroll, view = scroll_list("ColorPanel", "HairContent", (230, view_h), (230, content_h),
                               [color_button(k, content_h) for k in range(7)])
    panel = ui("ColorPanel", (230, panel_h), (FIRST_COLOR_AT[0], top - panel_h / 2),
               comps=[image("stage3/panel_colors", sliced=True, raycast=True), scroll], children=[view])
    return canvas("miro_stage_3", "UI", 0, [panel])


def item_button(kind, k, thumb, path):
    col, row = k % 3, k // 3
    name = "%s_%s" % (kind, thumb.split("_")[-1])
    return ui(name, (180, 180), (-200 + 200 * col, 210 - 210 * row), comps=[
        image("stage4/btn_item", raycast=True), {"type": "Button", "transition": "None"},
        {"type": "ButtonInfo", "ItemImage": "%s/%s/ItemImage:Image" % (path, name)},
    ], children=[
        # The chosen frame goes under the picture: the child sees what she chose, framed.
        ui("chosen", (196, 196), (0, 0), active=False, comps=[image("stage4/btn_item_selected")]),
        ui("ItemImage", (170, 170), (0, 0), comps=[image("stage4/" + thumb)])])


def item_panel(panel, content, kind, thumbs):
    path = "%s/Viewport/%s" % (panel, content)
    buttons = [item_button(kind, k, t, path) for k, t in enumerate(thumbs)]
    scroll, view = scroll_list(panel, content, (640, 700), (640, 640), buttons)
    return ui(panel, (640, 700), (610, -20), comps=[image("stage4/panel_items", sliced=True, raycast=True), scroll],
              children=[view])


def page_button(name, image_name, sprite, x):
    return ui(name, (200, 180), (x, PAGE_BUTTON_AT[1]), comps=[image(sprite, raycast=True),
                                                              {"type": "Button", "transition": "None"}],
              children=[ui(image_name, (200, 180), (0, 0), comps=[image(sprite)])])


def stage_4():
    # The page tutorial taps the accessories' button; the clothes' one sits beside it, apart.
    pages = [page_button("Page1Btn", "Page1Image", "stage4/page_acsr_idle", PAGE_BUTTON_AT[0]),
             page_button("Page2Btn", "Page2Image", "stage4/page_clothes_selected", PAGE_BUTTON_AT[0] + 230)]
    acsr = item_panel("ItemPanel", "AcsrContent", "acsr", ["thumb_acsr_" + a for a in ACSR])
    clothes = item_panel("ClothesPanel", "ClothesContent", "clothes", ["thumb_body_" + l for l in LOOKS])
    return canvas("miro_stage_4", "UI", 0, [acsr, clothes] + pages)


# ---------------------------------------------------------------- the game

def background():
    lights = ui("lights", (1920, 1000), (0, 540), pivot=[0.5, 1.0], comps=[image("bg/ending_lights"), animator([state(
        "sway", 3.0, [track("", "rotation", [[0, -3], [1.5, 3], [3.0, -3]])], loop=True)])])
    confetti = ui("confetti", (1920, 1080), (0, 0), comps=[image("bg/ending_confetti"), animator([state(
        "fall", 1.2, [track("", "localPosition.y", [[0, 300], [1.2, 0]]), track("", "alpha", [[0, 0], [0.3, 1]])],
        events=[play("Sparkle")])]), sound("Sparkle")])
    return canvas("Background", "Background", 0, [
        ui("bg", stretch=True, comps=[image("bg/bg_intro")], children=[
            node("ending_fx", rect={"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [1920, 1080]},
                 active=False, children=[lights, confetti])])], plane=20)


def game():
    sets = {"Sprite_Set_%d" % (i + 1): [art("character/miro_strand_%d_color%d" % (i, k)) for k in range(7)]
            for i in range(3)}
    manager = {"type": "MiroGameManager", "m_wub": "GameManager/wub",
               "m_TTouch": "GameUI/TutorialHand:TutorialTouch", "m_bg": "Background/bg:Image",
               "m_washValue": 14,
               "m_bgSprites": [art("bg/bg_bathroom"), art("bg/bg_salon"), art("bg/bg_boutique"), art("bg/bg_ending")],
               "m_pageSprite": [art("stage4/page_acsr_idle"), art("stage4/page_acsr_selected"),
                                art("stage4/page_clothes_idle"), art("stage4/page_clothes_selected")]}
    manager.update(sets)
    return node("ActivityMiro", children=[
        background(),
        node("GameManager", scale=[0.01, 0.01, 1], comps=[manager, {"type": "DataManager"}], children=[wub()]),
        canvas("GameUI", "UI", 10, [check_button(), hand()]),
        node("TouchEventSystem", comps=[{"type": "TouchEventSystem"}]),
    ])


def main():
    write(os.path.join(ROOT, "assets", "Resources", "Activity", "Games", "ActivityMiro.json"), game())
    for n, build in enumerate([stage_0, stage_1, stage_2, stage_3, stage_4]):
        write_key("miro_stage_%d" % n, build())
    for n, build in ((0, character_0), (3, character_3), (4, character_4)):
        write_key("miro_character_%d" % n, build())
    print("wrote the hair game's templates")


if __name__ == "__main__":
    main()
