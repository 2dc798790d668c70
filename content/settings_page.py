#!/usr/bin/env python3
"""Writes the parents' settings page: its pictures (assets/Resources/UI/Settings/)
and its template (assets/Resources/UI/Popup/PopupParentSettings.json), and the
gear button that opens it from the account popup.

The page shows three volume sliders (music, sound effects, voices), the switch
for the guide's voice and the contents language. Grown-ups reach it through the
gate, but it is drawn like the rest of the game: candy colours, round buttons,
the guide on his own row. Every control is at least 120 reference pixels high,
so a finger hits it on a small phone.

Run `python3 content/settings_page.py` after changing it and commit what it
writes; the build does not run it.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.guide import WUB, WUB_BODY, WUB_INK, wub_layers  # noqa: E402
from makeover_content.shapes import *  # noqa: E402,F401,F403
from makeover_content.sprites import compact_json  # noqa: E402
from makeover_content.ui_art import GREEN, GREEN_D, GREEN_INK, round_button  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(os.path.dirname(HERE), "assets", "Resources")
ART = "UI/Settings/"
INK = "#27425E"
PINK, PINK_D, PINK_INK = "#FF8CC6", "#E0569C", "#8A2E62"

ROW_COLOURS = {  # icon button colours per row
    "music": ("#7CC8FF", "#2E6FA8"),
    "effects": ("#FFD45A", "#A0700E"),
    "voice": ("#FF9E7A", "#A8452A"),
    "guide": (WUB_BODY, WUB_INK),
    "language": ("#8FE3A8", GREEN_INK),
}


def write_sprite(name, size, layers, border=None, comment=None):
    d = {}
    if comment:
        d["comment"] = comment
    d["size"] = [int(size[0]), int(size[1])]
    d["pivot"] = [0.5, 0.5]
    if border:
        d["border"] = border
    d["layers"] = [l for l in layers if l]
    path_ = os.path.join(RESOURCES, ART + name + ".sprite.json")
    os.makedirs(os.path.dirname(path_), exist_ok=True)
    with open(path_, "w", encoding="utf-8") as f:
        f.write(compact_json(d))
        f.write("\n")
    return ART + name


# ---------------------------------------------------------------- pictures

def note_icon():
    return [circle((-22, 26), 15, fill="#FFFFFF", line=INK, lw=5), circle((26, 16), 15, fill="#FFFFFF", line=INK, lw=5),
            line([(-9, 22), (-9, -34)], INK, 7, cap="round"), line([(39, 12), (39, -44)], INK, 7, cap="round"),
            line([(-9, -34), (39, -44)], INK, 12, cap="round")]


def bell_icon():
    return [star((0, 0), 40, 20, count=8, fill="#FFFFFF", line=INK, lw=5),
            circle((0, 0), 11, fill="#FFE45A", line=INK, lw=4)]


def bubble_icon():
    return [path("M -40 -30 C -40 -46 -28 -50 -12 -50 L 18 -50 C 36 -50 44 -42 44 -26 L 44 4 C 44 20 34 26 18 26 "
                 "L -6 26 L -26 44 L -22 26 C -34 24 -40 16 -40 4 Z", fill="#FFFFFF", line=INK, lw=5),
            circle((-18, -12), 6, fill=INK), circle((2, -12), 6, fill=INK), circle((22, -12), 6, fill=INK)]


def guide_icon():
    s = 104.0 / WUB[1]
    return [group(wub_layers("talk"), translate=(-WUB[0] * s / 2, -WUB[1] * s / 2 - 4), scale=s)]


def globe_icon():
    return [circle((0, 0), 38, fill="#FFFFFF", line=INK, lw=5),
            ellipse((0, 0), (16, 38), line=INK, lw=4), line([(-38, 0), (38, 0)], INK, 4),
            line([(-33, -18), (33, -18)], INK, 3), line([(-33, 18), (33, 18)], INK, 3)]


def gear_icon():
    return [star((0, 0), 44, 34, count=10, fill="#FFFFFF", line=INK, lw=5),
            circle((0, 0), 15, fill=PINK, line=INK, lw=5)]


def draw_pictures():
    icons = {"music": note_icon(), "effects": bell_icon(), "voice": bubble_icon(), "guide": guide_icon(),
             "language": globe_icon()}
    for name, inner in icons.items():
        base, ink = ROW_COLOURS[name]
        write_sprite("icon_" + name, (140, 140), round_button(140, base, ink, inner=inner),
                     comment="row icon of the parents' settings: " + name)
    write_sprite("btn_settings", (150, 158), round_button(150, PINK, PINK_INK, inner=gear_icon()),
                 comment="the account popup's button to the parents' settings")
    write_sprite("track", (120, 60), [
        rrect(4, 10, 112, 46, 23, fill=dark("#F3E3EE", 0.25)),
        rrect(4, 6, 112, 46, 23, grad=lin("#FFFFFF", "#F3E3EE"), line="#D9B8CC", lw=5)],
        border=[30, 28, 30, 28], comment="volume slider: the groove")
    write_sprite("fill", (120, 60), [
        rrect(4, 6, 112, 46, 23, grad=lin(light(PINK, 0.35), PINK_D), line=PINK_INK, lw=5),
        rrect(18, 12, 84, 12, 6, fill="#FFFFFF", op=0.45)],
        border=[30, 28, 30, 28], comment="volume slider: the filled part")
    write_sprite("handle", (130, 130), round_button(130, "#FFFFFF", PINK_INK, inner=[heart((0, 2), 44, fill=PINK)]),
                 comment="volume slider: the knob a finger drags")
    write_sprite("switch_off", (260, 130), [
        rrect(8, 18, 244, 104, 52, fill=dark("#D9C6D3", 0.2)),
        rrect(8, 10, 244, 104, 52, grad=lin("#F3E3EE", "#D9C6D3"), line="#A58C9C", lw=6),
        circle((66, 62), 42, fill="#FFFFFF", line="#A58C9C", lw=6),
        line([(160, 48), (196, 84)], "#A58C9C", 9, cap="round"), line([(196, 48), (160, 84)], "#A58C9C", 9, cap="round")],
        comment="the guide's voice switch, off")
    write_sprite("switch_on", (260, 130), [
        rrect(8, 18, 244, 104, 52, fill=GREEN_D),
        rrect(8, 10, 244, 104, 52, grad=lin(light(GREEN, 0.3), GREEN), line=GREEN_INK, lw=6),
        circle((194, 62), 42, fill="#FFFFFF", line=GREEN_INK, lw=6),
        heart((194, 64), 40, fill=PINK),
        line([(56, 64), (74, 82), (106, 46)], "#FFFFFF", 11, cap="round")],
        comment="the guide's voice switch, on")


# ---------------------------------------------------------------- template

def rt(pos, size, anchor=(0.5, 0.5)):
    return {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch(inset=(0, 0), anchor_min=(0, 0), anchor_max=(1, 1)):
    return {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max), "pivot": [0.5, 0.5],
            "sizeDelta": list(inset)}


def img(sprite, raycast=True, sliced=False):
    c = {"type": "Image", "color": "#FFFFFF", "sprite": sprite}
    if sliced:
        c["imageType"] = "Sliced"
    if not raycast:
        c["raycastTarget"] = False
    return c


def text(size, align="MiddleLeft", color=INK):
    return {"type": "Text", "text": "", "fontSize": size, "color": color, "alignment": align, "raycastTarget": False,
            "fontStyle": "Bold"}


def row(name, y, control):
    return {"name": "row_" + name, "rect": rt((0, y), (1400, 140)), "children": [
        {"name": "icon", "rect": rt((-620, 0), (130, 130)), "components": [img(ART + "icon_" + name, raycast=False)]},
        {"name": "label", "rect": rt((-360, 0), (360, 120)), "components": [text(46)]},
        control]}


def slider(path_):
    base = path_ + "/slider"
    return {"name": "slider", "rect": rt((250, 0), (760, 130)), "components": [
        {"type": "Slider", "fillRect": base + "/Fill Area/Fill:RectTransform",
         "handleRect": base + "/Handle Slide Area/Handle:RectTransform", "value": 1}],
        "children": [
            {"name": "Background", "rect": stretch(anchor_min=(0, 0.27), anchor_max=(1, 0.73)),
             "components": [img(ART + "track", sliced=True)]},
            {"name": "Fill Area", "rect": stretch((-30, 0), (0, 0.27), (1, 0.73)), "children": [
                {"name": "Fill", "rect": stretch((30, 0), (0, 0), (0, 1)),
                 "components": [img(ART + "fill", raycast=False, sliced=True)]}]},
            {"name": "Handle Slide Area", "rect": stretch((-70, 0)), "children": [
                {"name": "Handle", "rect": stretch((130, 0), (0, 0), (0, 1)),
                 "components": [img(ART + "handle", raycast=False)]}]}]}


def switch(path_):
    return {"name": "switch", "rect": rt((-0, 0), (260, 130)), "components": [
        img(ART + "switch_off"),
        {"type": "Toggle", "isOn": True, "toggleTransition": "None", "graphic": path_ + "/switch/on"}],
        "children": [{"name": "on", "rect": stretch(), "components": [img(ART + "switch_on", raycast=False)]}]}


def language_list():
    """The opened list: items as tall as the other controls, opening upwards (the row is the page's
    lowest)."""
    return {"name": "Template", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 0],
                                         "anchoredPosition": [0, 4], "sizeDelta": [0, 3 * 130 + 12]},
            "components": [img("Account/tid_field", sliced=True),
                           {"type": "ScrollRect", "content": "Viewport/Content", "viewport": "Viewport",
                            "horizontal": False, "movementType": "Clamped"},
                           {"type": "DropdownTriggerActive"}],  # turns the arrow while the list is open
            "children": [{"name": "Viewport", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1],
                                                       "sizeDelta": [-12, -12]},
                          "components": [{"type": "RectMask2D"}],
                          "children": [{"name": "Content",
                                        "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                 "sizeDelta": [0, 132]},
                                        "children": [{"name": "Item",
                                                      "rect": {"anchorMin": [0, 0.5], "anchorMax": [1, 0.5],
                                                               "sizeDelta": [0, 130]},
                                                      "components": [{"type": "Toggle", "targetGraphic": "Item Background",
                                                                      "graphic": "Item Checkmark"}],
                                                      "children": [
                                                          {"name": "Item Background", "rect": stretch((-8, -8)),
                                                           "components": [{"type": "Image", "color": "#FFF1F7"}]},
                                                          {"name": "Item Checkmark",
                                                           "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
                                                                    "anchoredPosition": [50, 0], "sizeDelta": [56, 56]},
                                                           "components": [img("Account/tid_checkmark", raycast=False)]},
                                                          {"name": "Item Label",
                                                           "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                                    "offsetMin": [100, 1], "offsetMax": [-10, -2]},
                                                           "components": [text(44)]}]}]}]}]}


def dropdown(path_):
    return {"name": "language_dropdown", "rect": rt((140, 0), (540, 130)), "components": [
        img("Account/tid_field", sliced=True), {"type": "Dropdown", "captionText": path_ + "/language_dropdown/Label",
                                                "template": language_list()},
        {"type": "DropdownContentsLanguage"}], "children": [
        {"name": "Label", "rect": rt((-35, 0), (440, 120)), "components": [text(44, "MiddleCenter")]},
        {"name": "Arrow", "rect": rt((220, 0), (60, 60)),
         "components": [{"type": "Image", "color": "#FFFFFF", "sprite": "Account/tid_arrow", "raycastTarget": False}]}]}


def page():
    rows = [("music", 250, slider), ("effects", 100, slider), ("voice", -50, slider), ("guide", -200, switch),
            ("language", -350, dropdown)]
    children = [
        {"name": "popup_title", "rect": rt((0, 395), (1100, 110)), "components": [text(64, "MiddleCenter")]},
        {"name": "btn_close", "rect": rt((700, 395), (150, 158)),
         "components": [img("UI/Popup/popup_btn_close"), {"type": "Button", "transition": "ColorTint"}]}]
    for name, y, make in rows:
        children.append(row(name, y, make("panel/row_" + name)))
    return {"name": "PopupParentSettings", "rect": {}, "components": [
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingLayerName": "Popup", "sortingOrder": 20},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
         "matchWidthOrHeight": 1},
        {"type": "GraphicRaycaster"}, {"type": "OzParentSettingsPopup"}], "children": [
        {"name": "dim", "rect": stretch(), "components": [{"type": "Image", "color": [0.1, 0.05, 0.2, 0.55]}]},
        {"name": "panel", "rect": rt((0, 0), (1560, 1000)),
         "components": [img("UI/Popup/popup_panel", sliced=True)], "children": children}]}


def add_gear_to_account_popup():
    """The account popup's gear button, top left, the close button's mirror image."""
    file = os.path.join(RESOURCES, "UI/Popup/PopupLoginInfo_landscape.json")
    with open(file, encoding="utf-8") as f:
        popup = json.load(f)
    panel = next(c for c in popup["children"] if c["name"] == "panel")
    panel["children"] = [c for c in panel["children"] if c["name"] != "btn_settings"]
    panel["children"].insert(2, {"name": "btn_settings", "rect": rt((-650, 380), (150, 158)), "components": [
        img(ART + "btn_settings"), {"type": "Button", "transition": "ColorTint"}]})
    with open(file, "w", encoding="utf-8") as f:
        json.dump(popup, f, indent=2, ensure_ascii=False)
        f.write("\n")


def main():
    draw_pictures()
    with open(os.path.join(RESOURCES, "UI/Popup/PopupParentSettings.json"), "w", encoding="utf-8") as f:
        json.dump(page(), f, indent=2, ensure_ascii=False)
        f.write("\n")
    add_gear_to_account_popup()
    print("wrote the parents' settings page")


if __name__ == "__main__":
    main()
