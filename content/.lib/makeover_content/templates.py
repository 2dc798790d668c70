"""Object-template builders shared by the games' template scripts.

A script first names its game, then builds nodes and writes its keys:

    from makeover_content.templates import *
    use_game("tuvi")                 # art "tuvi_art/", sounds "tuvi_stage_sound/", label "lb_tuvi"
    write_key("tuvi_stage_1", node("tuvi_stage_1", children=[...]))

Templates are laid out in reference pixels (1920x1080, origin at the screen
centre, y up): the game's "GameManager" object has a scale of 0.01. Sprites are
named by their address in the game's art key (`art("ui/btn_check")`).
"""
import json
import os

# content/.lib/makeover_content/x.py -> content/ (the leading dot keeps the package out of the bundles)
CONTENT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ROOT = os.path.dirname(CONTENT)
EFFECTS = os.path.join(ROOT, "assets", "Resources", "Effects")

ART = SOUNDS = LABEL = None     # set by use_game()


def use_game(prefix):
    """Points art(), sound() and write_key() at the keys of the game `prefix` ("miro", "tuvi", ...)."""
    global ART, SOUNDS, LABEL
    ART = prefix + "_art/"
    SOUNDS = prefix + "_stage_sound/"
    LABEL = "lb_" + prefix


# ---------------------------------------------------------------- building blocks

def art(path):
    if ART is None:
        raise RuntimeError("call use_game() before building templates")
    return ART + path


def node(name, pos=None, scale=None, rot=None, active=True, comps=None, children=None, rect=None):
    n = {"name": name}
    if not active:
        n["active"] = False
    if rect is not None:
        n["rect"] = rect
    else:
        t = {}
        if pos is not None:
            t["position"] = [pos[0], pos[1], pos[2] if len(pos) > 2 else 0]
        if scale is not None:
            t["scale"] = scale if isinstance(scale, list) else [scale, scale, 1]
        if rot is not None:
            t["rotation"] = [0, 0, rot]
        if t:
            n["transform"] = t
    if comps:
        n["components"] = comps
    if children:
        n["children"] = children
    return n


def sr(sprite, order, layer="Character", color=None):
    c = {"type": "SpriteRenderer", "sprite": art(sprite), "sortingLayerName": layer, "sortingOrder": order}
    if color:
        c["color"] = color
    return c


def sprite_node(name, sprite, order, pos=None, layer="Character", color=None, active=True, scale=None, rot=None,
                children=None, comps=None):
    return node(name, pos=pos, scale=scale, rot=rot, active=active,
                comps=[sr(sprite, order, layer, color)] + (comps or []), children=children)


def box(size, offset=None, trigger=True):
    c = {"type": "BoxCollider2D", "isTrigger": trigger, "size": list(size)}
    if offset:
        c["offset"] = list(offset)
    return c


def image(sprite, raycast=False, sliced=False, color=None):
    c = {"type": "Image", "sprite": art(sprite), "raycastTarget": raycast}
    if sliced:
        c["imageType"] = "Sliced"
    if color:
        c["color"] = color
    return c


def rect(size=None, pos=None, pivot=None, stretch=False):
    r = {}
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
    if size:
        r["sizeDelta"] = list(size)
    if pos:
        r["anchoredPosition"] = list(pos)
    if pivot:
        r["pivot"] = list(pivot)
    return r


def ui(name, size=None, pos=None, comps=None, children=None, active=True, **kw):
    return node(name, rect=rect(size, pos, **kw), comps=comps, children=children, active=active)


def canvas(name, layer, order, children, comps=None, plane=10):
    return node(name, rect={}, comps=[
        {"type": "Canvas", "renderMode": "ScreenSpaceCamera", "sortingLayerName": layer, "sortingOrder": order,
         "planeDistance": plane},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
         "matchWidthOrHeight": 1},
        {"type": "GraphicRaycaster"},
        # Screens narrower than 16:9 match the width, as the scene's camera does, so the canvas
        # and the game's pixels stay one.
        {"type": "AspectRatioMatchSize", "DefaultMatch": 0, "OverMatch": 1, "MaxRatio": [16, 9]},
    ] + (comps or []), children=children)


def effect(template, name=None, pos=(0, 0), scale=100, active=True, flip=False):
    """A built-in particle effect copied in; its sizes are world units, so it is scaled to pixels."""
    with open(os.path.join(EFFECTS, template + ".json"), encoding="utf-8") as f:
        e = json.load(f)
    e["name"] = name or template
    e["transform"] = {"position": [pos[0], pos[1], 0], "scale": [-scale if flip else scale, scale, 1]}
    if not active:
        e["active"] = False
    return e


def state(name, length, tracks, loop=False, to=None, events=None):
    s = {"name": name, "length": length}
    if loop:
        s["loop"] = True
    s["tracks"] = tracks
    if events:
        s["events"] = events
    if to:
        s["transitions"] = [{"to": to, "hasExitTime": True, "exitTime": 1}]
    return s


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": keys}


def sound(*names):
    """Lets the animator on the same object play these effects of the sound table from its events."""
    return {"type": "ActionInAnimation", "m_lstAudioClip": [SOUNDS + n for n in names]}


def play(name, time=0.0):
    return {"function": "PlayAudioClipName", "time": time, "argument": name}


def animator(states, default=None, enabled=True, playback=False):
    a = {"type": "Animator", "states": states}
    if default:
        a["defaultState"] = default
    if not enabled:
        a["enabled"] = False
    if playback:
        a["playback"] = True
    return a


# ---------------------------------------------------------------- pieces every game has

def pop_in(delay=0.0):
    return animator([state("in", 0.5 + delay, [track("", "localScale", [[0, 0], [delay, 0], [delay + 0.3, 1.15],
                                                                        [delay + 0.5, 1]])])])


def intro_preview(key, icons):
    """A stage-0 object: the intro's preview of the four steps, top to bottom on a board at the left,
    each icon (an art name under "intro/") shown by the intro in turn, with an arrow from the one before."""
    kids = []
    for i, icon in enumerate(icons):
        arrow = [] if i == 0 else [node("arrow", rect=dict(rect((84, 50), (0, 104)), rotation=[0, 0, -90]),
                                        comps=[image("intro/intro_arrow")])]
        kids.append(node(icon, rect=rect((180, 188), (0, 315 - 210 * i)), comps=[image("intro/" + icon), pop_in()],
                         children=arrow, active=False))
    board = ui("preview", (250, 860), (-690, -50), comps=[image("intro/intro_board", sliced=True)], children=kids)
    return canvas(key, "Stage", 0, [board])


def bar(name, fill, icons):
    """The progress bar 'Slider': children 2, 3 and 5 are switched by the washing stage."""
    first = icons[0]
    second = icons[1] if len(icons) > 1 else icons[0]
    kids = [
        ui("Background", stretch=True, comps=[image("ui/bar_frame", sliced=True)]),
        node("Fill Area", rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-36, -36]},
             children=[node("Fill", rect={"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]},
                            comps=[image(fill, sliced=True)])]),
        ui(first, (140, 150), (-410, 0), comps=[image("ui/" + first)]),
        ui(second + "_2", (140, 150), (-410, 0), active=False, comps=[image("ui/" + second)]),
        node("Handle Slide Area", rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, 0]},
             children=[node("Handle", rect={"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": [120, 120]},
                            comps=[image("ui/bar_marker")])]),
        ui("burst", (300, 300), (0, 0), active=False, comps=[image("ui/bar_burst"), pop_in()]),
        ui("goal", (130, 130), (420, 0), comps=[image("ui/bar_goal"), animator([state(
            "twinkle", 1.2, [track("", "rotation", [[0, -8], [0.6, 8], [1.2, -8]])], loop=True)])]),
    ]
    return ui("Slider", (760, 100), (0, 430), comps=[
        {"type": "Slider", "fillRect": "%s/Slider/Fill Area/Fill:RectTransform" % name,
         "handleRect": "%s/Slider/Handle Slide Area/Handle:RectTransform" % name,
         "interactable": False, "value": 0},
    ], children=kids)


def tool(name, at, size, art_sprite, use_sprite, contact, contact_at, contact_size, extra_use=None, level=0,
         glow=True, shampoo=None, path=None):
    kids = []
    if glow:
        kids.append(sprite_node("glow", "stage1/tool_glow", 1, layer="Stage", comps=[animator([state(
            "glow", 1.4, [track("", "localScale", [[0, 0.9], [0.7, 1.08], [1.4, 0.9]]),
                          track("", "alpha", [[0, 0.9], [0.7, 0.6], [1.4, 0.9]])], loop=True)])]))
    kids.append(sprite_node("art", art_sprite, 5, layer="Stage"))
    kids.append(node("use", active=False, children=[sprite_node("art", use_sprite, 6, layer="Stage")]
                     + (extra_use or [])))
    kids.append(node(contact, pos=contact_at, comps=[box(contact_size), {"type": "Physics2DEventSender"}]))
    comps = [
        {"type": "ToolObject", "m_changeObj": "%s/use" % (path or name), "toolLevel": level},
        {"type": "Rigidbody2D", "bodyType": "Kinematic"},
        box(size), {"type": "TouchReciever"},
    ]
    if glow:
        comps[0]["m_glow"] = "%s/glow" % (path or name)
    if shampoo:
        comps.append(shampoo)
    return node(name, pos=at, comps=comps, children=kids)


def bar_canvas(name, fill, icons, layer):
    return canvas(name, layer, 0, [bar(name, fill, icons)])


def wub():
    def pose(sprite):
        return track("art", "sprite", [[0, art("wub/" + sprite)]])
    states = [
        state("wub_in", 0.45, [track("art", "localScale", [[0, 0], [0.3, 1.15], [0.45, 1]]), pose("wub_hi")],
              to="wub_idle"),
        state("wub_hi", 1.0, [track("art", "rotation", [[0, 0], [0.15, -10], [0.3, 10], [0.45, -10], [0.6, 10], [0.8, 0]]),
                              track("art", "localPosition.y", [[0, 0], [0.25, 45], [0.5, 0], [1.0, 0]]),
                              track("art", "localScale", [[0, 1]]), pose("wub_hi")], to="wub_idle"),
        state("wub_talk", 0.5, [track("art", "sprite", [[0, art("wub/wub_talk")], [0.25, art("wub/wub_idle")]]),
                                track("art", "localPosition.y", [[0, 0], [0.25, 12], [0.5, 0]]),
                                track("art", "rotation", [[0, 0]]), track("art", "localScale", [[0, 1]])], loop=True),
        state("wub_idle", 2.0, [track("art", "sprite", [[0, art("wub/wub_idle")], [1.7, art("wub/wub_blink")],
                                                        [1.85, art("wub/wub_idle")]]),
                                track("art", "localPosition.y", [[0, 0], [1, 18], [2, 0]]),
                                track("art", "rotation", [[0, -4], [1, 4], [2, -4]]),
                                track("art", "localScale", [[0, 1]])], loop=True),
        state("wub_out", 0.6, [pose("wub_out"), track("art", "localScale", [[0, 1], [0.2, 1.2], [0.6, 0]]),
                               track("art", "localPosition.y", [[0, 0], [0.6, 160]]),
                               track("art", "rotation", [[0, 0], [0.6, 180]])]),
    ]
    return node("wub", active=False, pos=(600, -500), scale=1.1, comps=[animator(states, default="wub_in")],
                children=[sprite_node("art", "wub/wub_idle", 30, layer="Effect")])


def check_button():
    states = [
        state("btn_check", 0.4, [track("", "localScale", [[0, 0], [0.25, 1.18], [0.4, 1]]),
                                 track("", "rotation", [[0, -30], [0.25, 6], [0.4, 0]]),
                                 track("glow", "active", [[0, True]])], to="btn_check_idle"),
        state("btn_check_idle", 1.2, [track("", "localScale", [[0, 1], [0.6, 1.08], [1.2, 1]]),
                                      track("", "rotation", [[0, 0]]),
                                      track("glow", "rotation", [[0, 0], [1.2, 30]])], loop=True),
        state("btn_check_tap", 0.4, [track("", "localScale", [[0, 1], [0.1, 0.78], [0.24, 1.12], [0.4, 1]]),
                                     track("", "rotation", [[0, 0]]),
                                     track("art", "sprite", [[0, art("ui/btn_check_pressed")], [0.3, art("ui/btn_check")]])]),
        state("btn_check_tap2", 0.6, [track("", "localScale", [[0, 1], [0.1, 0.78], [0.3, 1.15], [0.6, 1]]),
                                      track("", "rotation", [[0, 0], [0.6, -360]]),
                                      track("art", "sprite", [[0, art("ui/btn_check_pressed")], [0.4, art("ui/btn_check")]])]),
    ]
    return ui("btn_check", (240, 240), (150, -390), comps=[
        box((240, 240)), {"type": "TouchReciever"}, animator(states, default="btn_check"),
    ], children=[ui("glow", (320, 320), comps=[image("ui/btn_check_glow")]),
                 ui("art", (240, 240), comps=[image("ui/btn_check")])])


def hand():
    pivot = [0.7273, 0.3657]
    return ui("TutorialHand", (330, 350), comps=[{"type": "TutorialTouch"}], children=[
        ui("up", (330, 350), pivot=pivot, active=False, comps=[image("ui/hand_up")]),
        ui("down", (330, 350), pivot=pivot, active=False, comps=[image("ui/hand_down")]),
    ])


# ---------------------------------------------------------------- output

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write_key(key, data):
    folder = os.path.join(CONTENT, key)
    write(os.path.join(folder, key + ".json"), data)
    with open(os.path.join(folder, "meta.json"), "w", encoding="utf-8") as f:
        f.write('{"labels": ["%s"], "main": "%s.json"}\n' % (LABEL, key))
