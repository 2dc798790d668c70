"""The guide Wub, who introduces every game: the same poses in every art key."""
from .shapes import arc, circle, dark, ellipse, group, light, lin, line, path, radial, shine, star

WUB = (400, 440)
WUB_PIVOT = (0.5, 0.03)
WUB_BODY = "#B79CFF"
WUB_INK = "#4B3A86"


def wub_layers(pose):
    arm_l = (58, 300, 20)
    arm_r = (342, 300, -20)
    eyes = "open"
    mouth = "smile"
    tilt = 0
    if pose == "blink":
        eyes = "happy"
    if pose == "hi":
        arm_r = (352, 176, 30)
        mouth = "open"
    elif pose == "talk":
        mouth = "talk"
        arm_l, arm_r = (52, 270, 40), (348, 270, -40)
    elif pose == "out":
        arm_l, arm_r = (56, 170, -30), (344, 170, 30)
        eyes = "happy"
        mouth = "open"
        tilt = -6
    def arm(a):
        x, y, r = a
        return ellipse((x, y), (26, 44), grad=lin(light(WUB_BODY, 0.1), dark(WUB_BODY, 0.15)), line=WUB_INK, lw=6, rot=r)
    L = [ellipse((140, 402), (46, 26), grad=lin(WUB_BODY, dark(WUB_BODY, 0.2)), line=WUB_INK, lw=6),
         ellipse((260, 402), (46, 26), grad=lin(WUB_BODY, dark(WUB_BODY, 0.2)), line=WUB_INK, lw=6),
         group([line([(160, 130), (140, 84), (118, 56)], WUB_INK, 8, smooth=True, cap="round"),
                star((116, 50), 22, 10, fill="#FFE04A", line=WUB_INK, lw=5)], mirror=200),
         path("M 200 100 C 310 100 356 180 356 260 C 356 350 300 404 200 404 C 100 404 44 350 44 260 C 44 180 90 100 200 100 Z",
              grad=radial(light(WUB_BODY, 0.35), WUB_BODY, (0.4, 0.3), 0.7), line=WUB_INK, lw=7),
         ellipse((200, 318), (96, 70), fill=light(WUB_BODY, 0.55), op=0.9),
         shine((128, 160), (26, 14), 0.55, -35),
         group([ellipse((138, 318), (24, 13), fill="#FF8FB8", op=0.6)], mirror=200),
         arm(arm_l), arm(arm_r)]
    if eyes == "open":
        L.append(group([ellipse((152, 228), (34, 40), fill="#FFFFFF", line=WUB_INK, lw=5),
                        ellipse((158, 236), (20, 25), fill="#231A4A"),
                        circle((150, 224), 9, fill="#FFFFFF"), circle((166, 248), 4, fill="#FFFFFF")], mirror=200))
    else:
        L.append(group([arc((152, 240), (26, 22), 200, 340, WUB_INK, 8, cap="round")], mirror=200))
    if mouth == "smile":
        L.append(arc((200, 282), (34, 24), 20, 160, WUB_INK, 7, cap="round"))
    elif mouth == "open":
        L.append(path("M 162 276 Q 200 280 238 276 Q 234 330 200 332 Q 166 330 162 276 Z", fill="#A02C5A", line=WUB_INK, lw=5))
        L.append(ellipse((200, 316), (18, 9), fill="#FF8EAE"))
    elif mouth == "talk":
        L.append(ellipse((200, 296), (24, 20), fill="#A02C5A", line=WUB_INK, lw=5))
        L.append(ellipse((200, 306), (12, 7), fill="#FF8EAE"))
    return [group(L, rotation=tilt, origin=(200, 420))] if tilt else L


def emit_guide(sheet, folder="wub/"):
    """Full poses on one canvas, so an animator swaps sprites (blink: idle with closed eyes)."""
    for pose in ["idle", "blink", "hi", "talk", "out"]:
        sheet.sprite(folder + "wub_" + pose, WUB, wub_layers(pose), WUB_PIVOT, comment="the guide, pose '%s'" % pose)
