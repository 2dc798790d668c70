#!/usr/bin/env python3
"""Writes the scenes and templates of the start of the game into
assets/Resources/: the title (Scenes/SplashScene.json, the intro's next scene), the main menu (Scenes/MainScene.json) and the
permission notice (PermissionNotice/Prefabs/PermissionCanvas.json).

Object names are the ones the code looks up: "TitleScene" with its cover
(children 0 default, 1 Spanish, 2 Korean art), the menu's "IconStrip" whose
buttons are the icons (their names are their labels: "lb_...", "video_...",
"narration_...", "interactive_..."), "downloadbar" under every game and video
icon, "btn_info", and the notice's lists and "Optional_*" objects.
Run `python3 content/menu_templates.py` after changing it and commit what it writes.
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.templates import node, rect, state, track, ui  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.join(os.path.dirname(HERE), "assets", "Resources")


def write(path, data):
    file = os.path.join(RESOURCES, path)
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w", encoding="utf-8") as f:
        json.dump(data, f, indent=2, ensure_ascii=False)
        f.write("\n")


def camera(colour):
    return node("Main Camera", pos=(0, 0, -10), comps=[{"type": "Camera", "orthographicSize": 5.4, "backgroundColor": colour}]) | {"tag": "MainCamera"}


def event_system(name="EventSystem"):
    return node(name, comps=[{"type": "EventSystem"}, {"type": "StandaloneInputModule"}])


def img(sprite, raycast=False, sliced=False, color=None, aspect=True):
    c = {"type": "Image", "sprite": sprite, "raycastTarget": raycast}
    if sliced:
        c["imageType"] = "Sliced"
    elif aspect:
        c["preserveAspect"] = True
    if color:
        c["color"] = color
    return c


def overlay(name, order, children, comps=None):
    return node(name, rect={}, comps=[
        {"type": "Canvas", "renderMode": "ScreenSpaceOverlay", "sortingLayerName": "UI", "sortingOrder": order},
        {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
         "matchWidthOrHeight": 1},
        {"type": "GraphicRaycaster"}] + (comps or []), children=children)


# ================================================================ title

def title():
    def sr(sprite, order):
        return {"type": "SpriteRenderer", "sprite": sprite, "sortingLayerName": "Background", "sortingOrder": order}
    cover = node("TitleCover", comps=[sr("UI/Title/title_bg", 0)], children=[
        node("cover_default", pos=(0, 2.65), comps=[sr("UI/Title/title_logo_en", 5)]),
        node("cover_es", pos=(0, 2.65), comps=[sr("UI/Title/title_logo_es", 5)]),
        node("cover_ko", pos=(0, 2.65), comps=[sr("UI/Title/title_logo_ko", 5)]),
        node("friends", pos=(0, -2.2), comps=[sr("UI/Title/title_friends", 3),
                                              {"type": "Animator", "states": [state("main_idle", 2.4, [
                                                  track("", "localScale", [[0, 1], [1.2, 1.03], [2.4, 1]])], loop=True)]}]),
        node("wub", pos=(7.2, -5.3), comps=[sr("UI/Title/title_wub", 4),
                                            {"type": "Animator", "states": [state("main_idle", 1.6, [
                                                track("", "rotation", [[0, -4], [0.8, 4], [1.6, -4]])], loop=True)]}]),
    ])
    return {"name": "SplashScene", "objects": [
        camera("#BDE6FF"),
        node("TitleScene", comps=[{"type": "TitleScene", "m_titleCover": "TitleScene/TitleCover:SpriteRenderer"}],
             children=[cover]),
    ]}


# ================================================================ main menu

def bounce(name, length, amount):
    return state(name, length, [track("", "localScale", [[0, 1], [length * 0.3, 1 + amount], [length * 0.55, 1 - amount * 0.5],
                                                         [length * 0.8, 1 + amount * 0.25], [length, 1]])])


def wiggle(name, length, degrees):
    return state(name, length, [track("", "rotation", [[0, 0], [length * 0.25, degrees], [length * 0.5, -degrees],
                                                       [length * 0.75, degrees * 0.5], [length, 0]])])


def hop(name, length, height):
    return state(name, length, [track("", "localPosition.y", [[0, 0], [length * 0.4, height], [length * 0.7, -height * 0.15],
                                                              [length, 0]])])


def spin(name, length):
    return state(name, length, [track("", "rotation", [[0, 0], [length, -360]])])


def idle_bob(amount=6, length=2.4):
    return state("main_idle", length, [track("", "localPosition.y", [[0, 0], [length / 2, amount], [length, 0]])], loop=True)


STRIP_PATH = "MainCanvas/Scroll/Viewport/IconStrip/"


def download_bar(label, width, y):
    # Scene references are paths from the scene's top object.
    return ui("downloadbar", (width, 64), (0, y), comps=[
        {"type": "Slider", "interactable": False, "transition": "None",
         "fillRect": STRIP_PATH + label + "/downloadbar/Fill Area/Fill",
         "direction": "LeftToRight", "value": 0}], children=[
        ui("Background", (width, 64), comps=[img("UI/Main/bar_bg", sliced=True)]),
        node("Fill Area", rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]}, children=[
            node("Fill", rect={"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [0, 0]},
                 comps=[img("UI/Main/bar_fill", sliced=True)])]),
        ui("cloud", (96, 78), (-width / 2 - 40, 6), comps=[img("UI/Main/bar_cloud")]),
    ])


def icon(label, pos, size, art_sprite, states=None, player=None, download=False, art_size=None, bar_width=340):
    """A button named by its label; its first child is the art the animator moves."""
    art_comps = [img(art_sprite)]
    if states:
        art_comps.append({"type": "Animator", "states": states, "defaultState": states[0]["name"]})
    if player:
        art_comps.append(dict({"type": "MainIconAnimationPlayer"}, **player))
    children = [ui("art", art_size or size, comps=art_comps)]
    comps = [img("UI/Main/" + art_sprite.split("/")[-1], raycast=True, color=[1, 1, 1, 0]),
             {"type": "Button", "transition": "None"}]
    if download:
        comps.append({"type": "DownloadIcon"})
        children.append(download_bar(label, bar_width, -size[1] / 2 - 28))
    return node(label, rect={"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "sizeDelta": list(size),
                             "anchoredPosition": list(pos)}, comps=comps, children=children)


def main_menu():
    touch = {"m_playAniCount": 2}
    strip = [
        icon("narration_wub", (230, -40), (380, 420), "UI/Main/wub_idle",
             states=[idle_bob(8, 2.0),
                     state("main_touch_01", 1.2, [track("", "sprite", [[0, "UI/Main/wub_talk"], [1.2, "UI/Main/wub_talk"]]),
                                                  track("", "localScale", [[0, 1], [0.3, 1.12], [0.6, 0.95], [1.2, 1]])]),
                     state("main_touch_02", 1.2, [track("", "sprite", [[0, "UI/Main/wub_hi"], [1.2, "UI/Main/wub_hi"]]),
                                                  track("", "rotation", [[0, 0], [0.4, 8], [0.8, -8], [1.2, 0]])])],
             player=touch),
        icon("lb_miro", (650, 30), (460, 560), "UI/Main/icon_miro", states=[idle_bob(6, 2.6)], download=True),
        icon("interactive_balloon", (975, 300), (200, 310), "UI/Main/toy_balloon",
             states=[idle_bob(14, 3.0), hop("main_touch_01", 1.0, 80), wiggle("main_touch_02", 0.9, 18)], player=touch),
        icon("lb_tuvi", (1210, 30), (460, 560), "UI/Main/icon_tuvi", states=[idle_bob(6, 2.9)], download=True),
        icon("video_makeover", (1580, 200), (300, 290), "UI/Main/video_makeover", download=True, bar_width=240),
        icon("video_miro", (1580, -190), (300, 290), "UI/Main/video_miro", download=True, bar_width=240),
        icon("lb_zebb", (1950, 30), (460, 560), "UI/Main/icon_zebb", states=[idle_bob(6, 2.7)], download=True),
        icon("interactive_flower", (2290, -270), (220, 300), "UI/Main/toy_flower",
             states=[wiggle("main_touch_01", 1.0, 14), bounce("main_touch_02", 0.8, 0.2)], player=touch),
        icon("video_tuvi", (2480, 200), (300, 290), "UI/Main/video_tuvi", download=True, bar_width=240),
        icon("video_zebb", (2480, -190), (300, 290), "UI/Main/video_zebb", download=True, bar_width=240),
        icon("interactive_star", (2800, 220), (240, 240), "UI/Main/toy_star",
             states=[spin("main_touch_01", 0.9), bounce("main_touch_02", 0.8, 0.25)], player=touch),
        icon("interactive_bird", (2810, -200), (250, 210), "UI/Main/toy_bird",
             states=[idle_bob(6, 1.0),
                     dict(hop("main_random_01", 0.8, 40), loop=True),
                     dict(wiggle("main_random_02", 1.2, 10), loop=True)],
             player={"m_isAutoPlayer": True, "m_isRandomAnimation": True, "m_playAniCount": 2}),
    ]
    # The bird hops or sways by the number the automatic player sets.
    bird = strip[-1]["children"][0]["components"][1]
    bird["parameters"] = [{"name": "PlayIndex", "type": "int", "default": 0}]
    bird["anyState"] = [{"to": "main_random_%02d" % n, "conditions": [{"parameter": "PlayIndex", "mode": "Equals", "threshold": n}]}
                        for n in (1, 2)]

    scroll = node("Scroll", rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}, comps=[
        {"type": "CustomScrollRect", "content": "MainCanvas/Scroll/Viewport/IconStrip", "viewport": "MainCanvas/Scroll/Viewport",
         "horizontal": True, "vertical": False, "movementType": "Elastic", "inertia": True, "decelerationRate": 0.135,
         "onValueChanged": [{"target": "MainCanvas/Scroll:CustomScrollRect", "method": "OnChangeScrollValue"}]}],
        children=[node("Viewport", rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                       comps=[img("UI/Main/main_bg", raycast=True, color=[1, 1, 1, 0])],
                       children=[node("IconStrip", rect={"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5],
                                                        "sizeDelta": [3000, 300], "anchoredPosition": [0, -40]},
                                      children=strip)])])
    top = [
        node("btn_info", rect={"anchorMin": [1, 1], "anchorMax": [1, 1], "sizeDelta": [150, 150], "anchoredPosition": [-110, -100]},
             comps=[img("UI/Main/btn_info", raycast=True), {"type": "Button", "transition": "ColorTint"}]),
        node("btn_moreapps", rect={"anchorMin": [0, 1], "anchorMax": [0, 1], "sizeDelta": [150, 150], "anchoredPosition": [110, -100]},
             comps=[img("UI/Main/btn_moreapps_0", raycast=True), {"type": "Button", "transition": "ColorTint"},
                    {"type": "MoreAppsIcon", "moreappsIcon": "MainCanvas/btn_moreapps:Image",
                     "icons": ["UI/Main/btn_moreapps_0", "UI/Main/btn_moreapps_1"]}]),
    ]
    bg = node("background", rect={"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [2600, 1080]},
              comps=[img("UI/Main/main_bg", aspect=False)])
    return {"name": "MainScene", "objects": [
        camera("#BDE6FF"),
        event_system(),
        node("MainScene", comps=[{"type": "MainScene"}]),
        # Asks for the notification consent once per installation, then schedules the reminders.
        node("PushAgreeDialog", comps=[{"type": "PushAgreeDialog"}]),
        overlay("MainCanvas", 0, [bg, scroll] + top),
    ]}


# ================================================================ permission notice

def permission_notice():
    W = 1240
    rows = node("contents", rect={"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [W, 420],
                                  "anchoredPosition": [0, -60]},
                comps=[{"type": "VerticalLayoutGroup", "spacing": 8, "childAlignment": "UpperCenter",
                        "childControlWidth": False, "childControlHeight": False,
                        "childForceExpandWidth": False, "childForceExpandHeight": False},
                       {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
                children=[
                    ui("noticeImage", (1160, 260), comps=[img("PermissionNotice/Images/perm_header")], active=False),
                    ui("noticeText", (1160, 120), comps=[{"type": "Text", "text": "앱 접근 권한 안내", "fontSize": 56,
                                                          "alignment": "MiddleCenter", "color": [0.35, 0.2, 0.31, 1]}]),
                    ui("Required_title", (1160, 70), comps=[img("PermissionNotice/Images/perm_section_required")]),
                    node("requiredList", rect={"sizeDelta": [1160, 30]},
                         comps=[{"type": "VerticalLayoutGroup", "spacing": 0, "childAlignment": "UpperCenter",
                                 "padding": {"top": 15}, "childControlWidth": False, "childControlHeight": False,
                                 "childForceExpandWidth": False, "childForceExpandHeight": False}]),
                    ui("Optional_offset", (1160, 20)),
                    ui("Optional_title", (1160, 70), comps=[img("PermissionNotice/Images/perm_section_optional")]),
                    ui("Optional_desc", (1160, 60), comps=[{"type": "Text", "text": "선택 권한은 허용하지 않아도 앱을 사용할 수 있어요.",
                                                            "fontSize": 34, "alignment": "MiddleLeft",
                                                            "color": [0.54, 0.42, 0.5, 1]}]),
                    node("optionalList", rect={"sizeDelta": [1160, 30]},
                         comps=[{"type": "VerticalLayoutGroup", "spacing": 0, "childAlignment": "UpperCenter",
                                 "padding": {"top": 15}, "childControlWidth": False, "childControlHeight": False,
                                 "childForceExpandWidth": False, "childForceExpandHeight": False}]),
                ])
    panel = node("panel", rect={"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [1320, 1000]},
                 comps=[img("PermissionNotice/Images/perm_panel", sliced=True)],
                 children=[rows,
                           node("button", rect={"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [420, 150],
                                                "anchoredPosition": [0, 100]},
                                comps=[img("PermissionNotice/Images/perm_confirm", raycast=True),
                                       {"type": "Button", "transition": "ColorTint"}])])
    dim = node("dim", rect={"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               comps=[{"type": "Image", "color": [0.16, 0.08, 0.2, 0.55], "raycastTarget": True}])
    root = overlay("PermissionCanvas", 50, [dim, panel], comps=[
        {"type": "OzPermissionNotice", "contents": "panel/contents:RectTransform",
         "requiredList": "panel/contents/requiredList:RectTransform",
         "optionalList": "panel/contents/optionalList:RectTransform",
         "noticeImage": "panel/contents/noticeImage", "noticeText": "panel/contents/noticeText",
         "button": "panel/button:Button"}])
    root["children"].append(event_system("PermissionEventSystem"))
    return root


def main():
    write("Scenes/SplashScene.json", title())
    write("Scenes/MainScene.json", main_menu())
    write("PermissionNotice/Prefabs/PermissionCanvas.json", permission_notice())
    print("wrote the title, menu and permission notice under", RESOURCES)


if __name__ == "__main__":
    main()
