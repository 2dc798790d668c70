#!/usr/bin/env python3
"""Writes the face game's object templates (Tuvi).

    python3 content/tuvi_templates.py

Outputs (commit them):
  assets/Resources/Activity/Games/ActivityTuvi.json    the game (built in)
  content/tuvi_stage_<n>/tuvi_stage_<n>.json           stages 0-4 (download key per stage)
  content/tuvi_character_<n>/tuvi_character_<n>.json   Tuvi for stages 0-2, 3 and 4

Laid out in reference pixels (1920x1080, origin at the screen centre, y up);
sprites come from the key "tuvi_art" (content/tuvi_art.py). The game lists
touchable objects newest first, so where the order decides a role (tool 0 and
tool 1) the later role is written first.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.sprites import read_layout  # noqa: E402
from makeover_content.templates import *  # noqa: E402,F401,F403

use_game("tuvi")
LAYOUT = read_layout("tuvi_art")
ORDER = LAYOUT["sortingOrder"]
NAMES = LAYOUT["bombNames"]
ACSR = LAYOUT["accessories"]
PAINT = LAYOUT["paintings"]
HEAD = "figure/head"


def spr(name):
    return art("character/" + name)


# ---------------------------------------------------------------- Tuvi's face and motion

def face(eyes, mouth, head=HEAD):
    return [track(head + "/eyes", "sprite", [[t, spr("tuvi_eyes_" + e)] for t, e in eyes]),
            track(head + "/mouth", "sprite", [[t, spr("tuvi_mouth_" + m)] for t, m in mouth])]


def blink(length, eyes="open"):
    return [[0, eyes], [length - 0.3, "closed"], [length - 0.15, eyes]]


def motion(bob, tilt, length, root="figure", head=HEAD):
    return [track(root, "localPosition.y", bob or [[0, 0], [length, 0]]),
            track(head, "rotation", tilt or [[0, 0], [length, 0]])]


def shown(path, on):
    return track(path, "active", [[0, on]])


IDLE_MOTION = ([[0, 0], [1.2, 12], [2.4, 0]], [[0, -3], [1.2, 3], [2.4, -3]], 2.4)
CURIOUS_MOTION = ([[0, 0], [0.5, 16], [1.5, 16], [2.0, 0]], [[0, 0], [0.4, 10], [1.0, -10], [1.6, 10], [2.0, 0]], 2.0)
REACTS = [([[0, 0], [0.2, 50], [0.4, 0], [0.6, 24], [0.8, 0], [1.2, 0]], [[0, 0], [0.3, -10], [0.6, 10], [1.2, 0]],
           [[0, "happy"]], [[0, "grin"]]),
          ([[0, 0], [0.3, 30], [0.6, 0], [1.2, 0]], [[0, 0], [0.4, 8], [1.2, 0]], [[0, "open"], [0.6, "happy"]],
           [[0, "o"], [0.6, "open"]]),
          ([[0, 0], [0.6, 20], [1.2, 0]], [[0, 0], [0.3, -12], [0.9, -12], [1.2, 0]], [[0, "closed"], [0.8, "happy"]],
           [[0, "grin"]])]


def washing_states():
    """Tuvi of stages 0-2 (one animator on the character's root)."""
    suds_off, suds_on = shown(HEAD + "/suds", False), shown(HEAD + "/suds", True)
    s = [state("hi", 1.4, motion([[0, 0], [0.18, 60], [0.36, 0], [0.54, 30], [0.72, 0], [1.4, 0]],
                                 [[0, 0], [0.3, -8], [0.6, 8], [1.4, 0]], 1.4)
               + face([[0, "happy"], [1.0, "open"]], [[0, "open"], [1.0, "smile"]]), to="tuvi_idle"),
         state("tuvi_idle", 2.4, motion(*IDLE_MOTION) + face(blink(2.4), [[0, "smile"]]) + [suds_off], loop=True),
         state("tuvi_curious", 2.0, motion(*CURIOUS_MOTION) + face([[0, "curious"], [1.6, "open"]], [[0, "o"]])),
         # foam on: the mud goes under the suds, eyes squeezed shut
         state("tuvi_idle_wash", 2.4, motion(*IDLE_MOTION) + face([[0, "squeeze"]], [[0, "grin"]])
               + [suds_on], loop=True),
         state("tuvi_curious_wash", 2.0, motion(*CURIOUS_MOTION) + face([[0, "squeeze"], [1.0, "closed"]], [[0, "o"]])
               + [suds_on]),
         state("tuvi_idle_toothbrush", 2.4, motion(*IDLE_MOTION) + face(blink(2.4), [[0, "teeth"]]) + [suds_off],
               loop=True)]
    for i, (bob, tilt, eyes, mouth) in enumerate(REACTS):
        s.append(state("tuvi_react_0%d" % (i + 1), 1.2, motion(bob, tilt, 1.2) + face(eyes, mouth)))
    for i, eyes in enumerate([[[0, "closed"], [0.8, "happy"]], [[0, "happy"], [0.8, "closed"], [1.2, "happy"]]]):
        s.append(state("tuvi_tooth_0%d" % (i + 1), 1.6, motion([[0, 0], [0.4, 14], [0.8, 0], [1.2, 14], [1.6, 0]],
                                                               [[0, 0], [0.4, 8], [1.2, -8], [1.6, 0]], 1.6)
                       + face(eyes, [[0, "teeth"]])))
    return s


def germ(k, at):
    out = state("tuvi_germ_out", 0.8, [track("art", "sprite", [[0, spr("germ_%d_out" % k)]]),
                                      track("art", "localPosition.y", [[0, 0], [0.3, 90], [0.8, 260]]),
                                      track("art", "rotation", [[0, 0], [0.8, 200]]),
                                      track("art", "localScale", [[0, 1], [0.3, 1.2], [0.8, 0]])])
    wiggle = state("germ_idle", 1.0, [track("art", "sprite", [[0, spr("germ_%d" % k)]]),
                                     track("art", "rotation", [[0, -10], [0.5, 10], [1.0, -10]]),
                                     track("art", "localScale", [[0, 1], [0.5, 1.08], [1.0, 1]]),
                                     track("art", "localPosition.y", [[0, 0]])], loop=True)
    return node("germ_%d" % k, pos=at, active=False, comps=[animator([wiggle, out], default="germ_idle")],
                children=[sprite_node("art", "character/germ_%d" % k, ORDER["germs"])])


def head_parts(extra):
    return [sprite_node("hair_back", "character/tuvi_hair_back", ORDER["hair_back"]),
            sprite_node("face", "character/tuvi_face", ORDER["face"]),
            sprite_node("cheeks", "character/tuvi_cheeks", ORDER["cheeks"])] + extra


def eyes_and_mouth(mouth_children=None):
    return [sprite_node("eyes", "character/tuvi_eyes_open", ORDER["eyes"]),
            sprite_node("mouth", "character/tuvi_mouth_smile", ORDER["mouth"], children=mouth_children)]


# Foam spots on the face (offsets from the neck).
# Twelve or more, so that the foam half of the bar can be reached with a game washing value of 27.
SPOTS = [(-150, 330), (-50, 360), (60, 360), (160, 320), (-190, 240), (-90, 260), (10, 270), (110, 250), (200, 220),
         (-170, 140), (-60, 160), (50, 150), (160, 130), (0, 60)]


def foam_spot(i, at):
    appear = state("foam_in", 0.4, events=[play("BubblePop")], to="foam_idle", tracks=[
        track("foam", "localScale", [[0, 0], [0.25, 1.2], [0.4, 1]]), track("foam", "alpha", [[0, 1]]),
        track("pop", "active", [[0, False]])])
    idle = state("foam_idle", 1.4, [track("foam", "localScale.y", [[0, 1], [0.7, 1.08], [1.4, 1]]),
                                    track("foam", "rotation", [[0, 3], [0.7, -3], [1.4, 3]])], loop=True)
    pop = state("pop", 0.45, events=[play("BubblePop")], tracks=[
        track("foam", "localScale", [[0, 1], [0.15, 1.3], [0.45, 0]]), track("foam", "alpha", [[0, 1], [0.45, 0]]),
        track("pop", "localScale", [[0, 0.4], [0.3, 1.3]]), track("pop", "alpha", [[0, 1], [0.45, 0]]),
        track("foam", "active", [[0, True], [0.44, False]]), track("pop", "active", [[0, True], [0.44, False]])])
    return node("spot_%d" % i, pos=at, comps=[box((140, 110)), {"type": "WashTrigger"},
                                              animator([appear, idle, pop], default="foam_in", enabled=False),
                                              sound("BubblePop")],
                children=[sprite_node("foam", "stage1/foam_spot", ORDER["suds"], active=False, scale=0.75),
                          sprite_node("pop", "stage1/foam_pop", ORDER["suds"] + 1, active=False)])


def twinkle(length=1.4):
    return animator([state("twinkle", length, [track("", "localScale", [[0, 0.9], [length / 2, 1.08], [length, 0.9]]),
                                               track("", "alpha", [[0, 1], [length / 2, 0.6], [length, 1]])], loop=True)])


def character_0():
    mouth_x, mouth_y = LAYOUT["mouth"]
    germs = node("germs", pos=(mouth_x, mouth_y), children=[germ(0, (-52, 14)), germ(1, (8, -12)), germ(2, (58, 16))])
    shine = sprite_node("shine", "character/tuvi_teeth_shine", ORDER["shine"], active=False, comps=[twinkle()])
    head = node("head", children=head_parts([
        sprite_node("tuvi_dirt", "character/tuvi_dirt", ORDER["dirt"])] + eyes_and_mouth([shine]) + [
        germs, sprite_node("suds", "character/tuvi_suds", ORDER["suds"], active=False)]))
    figure = node("figure", children=[sprite_node("body", "character/tuvi_body_towel", ORDER["body"]), head])
    return node("tuvi_character_0", comps=[animator(washing_states(), default="tuvi_idle")], children=[
        figure,                                                                      # 0
        # 1: washed clean; showing it takes the mud away (no state of the animator tracks the mud, so it stays away)
        node("clean", active=False, comps=[
            animator([state("clean_in", 0.5, [track("sparkles", "localScale", [[0, 0], [0.3, 1.2], [0.5, 1]])],
                            events=[play("Sparkle"), {"function": "DisableOtherObj", "time": 0, "argument": "tuvi_dirt"}])]),
            sound("Sparkle")], children=[
            sprite_node("sparkles", "character/tuvi_clean", ORDER["shine"], comps=[twinkle(1.6)]),
            effect("fx_sparkle_stars", pos=(0, 260))]),
        node("spots", children=[foam_spot(i, p) for i, p in enumerate(SPOTS)]),      # 2
        node("Trigger", pos=(mouth_x, mouth_y), comps=[box((300, 200))]),             # 3: what the brushes touch
    ])


# ---------------------------------------------------------------- character 3: the bath

def character_3():
    waters = [sprite_node("water_%s" % NAMES[k], "character/tuvi_water_%d" % k, 22, pos=(0, -90), active=False,
                          comps=[animator([state("ripple", 1.6, [track("", "localScale.y", [[0, 1], [0.8, 1.06], [1.6, 1]])],
                                                 loop=True)])])
              for k in range(7)]
    head = node("head", children=head_parts(eyes_and_mouth()))
    states = [state("tuvi_bath_idle", 2.4, motion([[0, 0], [1.2, 14], [2.4, 0]], [[0, -4], [1.2, 4], [2.4, -4]], 2.4)
                    + face(blink(2.4, "happy"), [[0, "grin"]]), loop=True)]
    return node("tuvi_character_3", pos=(-330, -200), comps=[
        animator(states, default="tuvi_bath_idle"),
        {"type": "Container", "objs": ["water_%s" % n for n in NAMES]},
    ], children=[
        sprite_node("tub_back", "character/tub_back", 8, pos=(0, -60)),
        node("figure", pos=(0, 0), children=[sprite_node("body", "character/tuvi_body_towel", ORDER["body"]), head]),
        sprite_node("water", "character/tuvi_water_clear", 21, pos=(0, -90)),
    ] + waters + [
        sprite_node("tub_front", "character/tub_front", 24, pos=(0, -190)),
        sprite_node("duck", "character/rubber_duck", 25, pos=(-250, -150), comps=[animator([state(
            "float", 2.0, [track("", "localPosition.y", [[0, -150], [1.0, -136], [2.0, -150]]),
                           track("", "rotation", [[0, -6], [1.0, 6], [2.0, -6]])], loop=True)])]),
    ])


# ---------------------------------------------------------------- character 4: accessory, painting, ending

def character_4():
    paints = [sprite_node("paint_" + n, "character/paint_" + n, ORDER["paint"], active=False) for n in PAINT]
    acsrs = [sprite_node("acsr_" + n, "character/acsr_" + n, ORDER["acsr"], active=False) for n in ACSR]
    head = node("head", children=head_parts(paints + eyes_and_mouth() + acsrs))
    idle = motion(*IDLE_MOTION) + face(blink(2.4), [[0, "smile"]])
    states = [state("tuvi_idle", 2.4, idle, loop=True),
              state("tuvi_idle_acsr", 2.4, motion(*IDLE_MOTION) + face(blink(2.4, "happy"), [[0, "grin"]]), loop=True)]
    dances = [([[0, 0], [0.3, 60], [0.6, 0], [0.9, 60], [1.2, 0], [1.8, 0]], [[0, 0], [0.3, -12], [0.9, 12], [1.8, 0]]),
              ([[0, 0], [0.45, 40], [0.9, 0], [1.35, 40], [1.8, 0]], [[0, -10], [0.9, 10], [1.8, -10]]),
              ([[0, 0], [0.2, 80], [0.5, 0], [1.8, 0]], [[0, 0], [0.5, 14], [1.0, -14], [1.8, 0]])]
    for i, (bob, tilt) in enumerate(dances):
        states.append(state("tuvi_end_0%d" % (i + 1), 1.8, motion(bob, tilt, 1.8)
                            + face([[0, "happy"], [1.2, "open"]], [[0, "open"], [0.9, "grin"]])))
    sets = {"type": "TwoDimensionalContainer",
            "SetOne": [{"gameObj": [HEAD + "/paint_" + n]} for n in PAINT],     # the face-painting page
            "SetTwo": [{"gameObj": [HEAD + "/acsr_" + n]} for n in ACSR]}       # the accessory page
    return node("tuvi_character_4", pos=(-430, -120), comps=[animator(states, default="tuvi_idle"), sets], children=[
        node("figure", children=[sprite_node("body", "character/tuvi_body_dress", ORDER["body"]), head])])


# ---------------------------------------------------------------- stages

def stage_0():
    return intro_preview("tuvi_stage_0", ["icon_wash", "icon_brush", "icon_bathbomb", "icon_accessory"])


def stage_1():
    bubbles = [sprite_node("bubble_%d" % i, "stage1/foam_bubble", 7, layer="Stage", pos=(0, -120)) for i in range(4)]
    foam = tool("foam", (560, 120), (200, 300), "stage1/tool_foam", "stage1/tool_foam_use", "WashPhysics",
                (-40, 110), (160, 140),
                extra_use=[node("bubbles", children=bubbles), effect("fx_bubble_pop", pos=(-60, 130), scale=70)],
                shampoo={"type": "Shampoo", "x": -60, "y": 130, "random": 60,
                         "bubbles": ["foam/use/bubbles/bubble_%d" % i for i in range(4)]})
    shower = tool("shower", (640, -170), (260, 280), "stage1/tool_shower", "stage1/tool_shower_use", "ShowerPhysics",
                  (-70, -60), (220, 200), path="ShowerGroup/shower",
                  extra_use=[sprite_node("spray", "stage1/shower_spray", 4, layer="Stage", pos=(-40, 10)),
                             effect("fx_water_spray", pos=(-80, -40), scale=90)])
    # The shower (tool 1) before the foam (tool 0), which is made last.
    return node("tuvi_stage_1", children=[
        bar_canvas("BarCanvas", "ui/bar_fill", ["bar_icon_foam", "bar_icon_shower"], "Stage"),
        node("ShowerGroup", children=[shower]), foam])


def brush(name, at, electric, contact, level):
    kind = "electric" if electric else "plain"
    use_extra = [sprite_node("paste", "stage2/toothpaste_foam", 7, layer="Stage", pos=(-120, 60))]
    return tool(name, at, (420, 170), "stage2/tool_brush_" + kind, "stage2/tool_brush_%s_use" % kind, contact,
                (-110, 30), (130, 110), extra_use=use_extra, level=level, glow=False)


def stage_2():
    plain = brush("plain", (560, -220), False, "Free", 0)
    electric = brush("electric", (560, 60), True, "Fast", 1)
    return node("tuvi_stage_2", comps=[{"type": "DryTrigger"}], children=[
        bar_canvas("ImageUp", "ui/bar_fill_brush", ["bar_icon_brush"], "Stage"),
        plain,
        electric,   # tool 0: made last
    ])


def color_button(k):
    return ui("bomb_" + NAMES[k], (150, 150), (0, 390 - 130 * k), comps=[
        image("stage3/btn_color_%d" % k, raycast=True), {"type": "Button", "transition": "None"},
        {"type": "ButtonInfo", "listName": "tuvi_bathbomb_select"},
    ])


def bath_bomb(k):
    fizz = state("fizz", 1.2, [track("", "localScale", [[0, 0], [0.3, 1.2], [0.5, 1], [1.2, 1]]),
                               track("", "rotation", [[0, -20], [1.2, 20]])], events=[play("Fizz")],
                 to="bob")
    bob = state("bob", 1.6, [track("", "localScale", [[0, 1]]), track("", "rotation", [[0, 20], [0.8, 10], [1.6, 20]])],
                loop=True)
    return sprite_node("bomb_" + NAMES[k], "stage3/bathbomb_%d" % k, 23, pos=(-110, -270), active=False,
                       comps=[animator([fizz, bob], default="fizz"), sound("Fizz")],
                       children=[effect("fx_foam_bubbles", pos=(0, 40), scale=80)])


def stage_3():
    panel = ui("ColorPanel", (230, 1000), (610, 0), comps=[image("stage3/panel_colors", sliced=True)], children=[
        ui("HairContent", (230, 1000), (0, 0), children=[color_button(k) for k in range(7)])])
    return node("tuvi_stage_3", children=[canvas("ColorCanvas", "Stage", 0, [panel]),
                                          node("bathbomb", children=[bath_bomb(k) for k in range(7)])])


def item_button(kind, name, k, content_path):
    col, row = k % 3, k // 3
    button = "%s_%s" % (kind, name)
    return ui(button, (180, 180), (-200 + 200 * col, 210 - 210 * row), comps=[
        image("stage4/btn_item", raycast=True), {"type": "Button", "transition": "None"},
        {"type": "ButtonInfo", "ItemImage": "%s/%s/ItemImage:Image" % (content_path, button)},
    ], children=[ui("ItemImage", (170, 170), (0, 0), comps=[image("stage4/thumb_%s_%s" % (kind, name))])])


def item_panel(panel, content, kind, names):
    buttons = [item_button(kind, n, k, "StageCanvas/%s/%s" % (panel, content)) for k, n in enumerate(names)]
    return ui(panel, (640, 700), (610, -20), comps=[image("stage4/panel_items", sliced=True)], children=[
        ui(content, (640, 700), (0, 0), children=buttons)])


def stage_4():
    pages = [
        ui("Page1Btn", (200, 180), (500, 430), comps=[image("stage4/page_acsr_idle", raycast=True),
                                                      {"type": "Button", "transition": "None"}],
           children=[ui("Page1Image", (200, 180), (0, 0), comps=[image("stage4/page_acsr_idle")])]),
        ui("Page2Btn", (200, 180), (720, 430), comps=[image("stage4/page_paint_selected", raycast=True),
                                                      {"type": "Button", "transition": "None"}],
           children=[ui("Page2Image", (200, 180), (0, 0), comps=[image("stage4/page_paint_selected")])]),
    ]
    acsr = item_panel("ItemPanel", "AcsrContent", "acsr", ACSR)
    paint = item_panel("ClothesPanel", "ClothesContent", "paint", PAINT)
    return node("tuvi_stage_4", children=[canvas("StageCanvas", "Stage", 0, [acsr, paint] + pages)])


# ---------------------------------------------------------------- the game

BUBBLES = [(-700, 260), (-470, -230), (500, 330), (700, 20), (-260, 430)]


def bubble(i, at):
    path = "Background/bg/bubbles/bubble_%d" % i
    idle = state("bubble_idle", 2.0, [track("art", "active", [[0, True]]), track("art", "alpha", [[0, 1]]),
                                      track("art", "localScale", [[0, 1], [1.0, 1.06], [2.0, 1]]),
                                      track("art", "localPosition.y", [[0, 0], [1.0, 18], [2.0, 0]]),
                                      track("pop", "active", [[0, False]])], loop=True)
    pop = state("bubble_pop", 0.5, [track("art", "localScale", [[0, 1], [0.15, 1.3], [0.3, 0]]),
                                    track("art", "alpha", [[0, 1], [0.3, 0]]), track("art", "active", [[0, True], [0.3, False]]),
                                    track("pop", "active", [[0, True], [0.5, False]]),
                                    track("pop", "localScale", [[0, 0.5], [0.5, 1.4]]), track("pop", "alpha", [[0, 1], [0.5, 0]])])
    return ui("bubble_%d" % i, (220, 220), at, comps=[{"type": "Container", "sprites": [path + "/anim/art:SpriteRenderer"]}],
              children=[
                  node("anim", comps=[animator([idle, pop], default="bubble_idle")], children=[
                      sprite_node("art", "ending/bubble_0", 40, layer="Effect"),
                      sprite_node("pop", "fx/fx_pop", 41, layer="Effect", active=False)]),
                  ui("button", (220, 220), comps=[
                      {"type": "Image", "raycastTarget": True, "color": "#FFFFFF00"},
                      {"type": "Button", "transition": "None",
                       "onClick": [{"target": path + "/button:BubbleButton", "method": "Pop"}]},
                      {"type": "BubbleButton", "m_anim": path + "/anim:Animator", "m_game": "GameManager:TuviGameManager"}]),
              ])


def background():
    bubbles = node("bubbles", rect={"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [1920, 1080],
                                    "anchoredPosition": [0, -900]},
                   active=False, children=[bubble(i, p) for i, p in enumerate(BUBBLES)])
    return canvas("Background", "Background", 0, [
        ui("bg", stretch=True, comps=[image("bg/bg_intro")], children=[bubbles])], plane=20)


def game():
    manager = {"type": "TuviGameManager", "m_wub": "GameManager/wub",
               "m_TTouch": "GameUI/TutorialHand:TutorialTouch", "m_bg": "Background/bg:Image",
               "m_bgSprites": [art("bg/bg_bathroom"), art("bg/bg_bath"), art("bg/bg_vanity"), art("bg/bg_ending")],
               "m_pageSprite": [art("stage4/page_acsr_idle"), art("stage4/page_acsr_selected"),
                                art("stage4/page_paint_idle"), art("stage4/page_paint_selected")],
               "Sprite_Set_1": [art("ending/bubble_%d" % k) for k in range(7)]}
    return node("ActivityTuvi", children=[
        background(),
        node("GameManager", scale=[0.01, 0.01, 1], comps=[manager, {"type": "DataManager"}], children=[wub()]),
        canvas("GameUI", "UI", 10, [check_button(), hand()]),
        node("TouchEventSystem", comps=[{"type": "TouchEventSystem"}]),
    ])


def main():
    write(os.path.join(ROOT, "assets", "Resources", "Activity", "Games", "ActivityTuvi.json"), game())
    for n, build in enumerate([stage_0, stage_1, stage_2, stage_3, stage_4]):
        write_key("tuvi_stage_%d" % n, build())
    for n, build in ((0, character_0), (3, character_3), (4, character_4)):
        write_key("tuvi_character_%d" % n, build())
    print("wrote the face game's templates")


if __name__ == "__main__":
    main()
