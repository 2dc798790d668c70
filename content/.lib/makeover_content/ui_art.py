"""Interface art every game draws in its own art key: the candy buttons, the
tutorial hand, panels, page tabs, soap bubbles and the progress bar's pieces.
Each function returns layers; the game's art script names and sizes them.
"""
import math

from .shapes import arc, circle, dark, ellipse, group, light, lin, line, path, poly, radial, rrect, shine, star
from .sprites import pivot_at

GREEN, GREEN_D, GREEN_INK = "#52D273", "#27A34C", "#1E6B38"


def round_button(size, base, ink, pressed=False, inner=None):
    """A glossy round candy button; `inner` layers are centred at (0, 0)."""
    w = size
    c = w / 2
    r = w / 2 - 10
    dy = 8 if pressed else 0
    L = []
    if not pressed:
        L.append(circle((c, c + 8), r, fill=dark(base, 0.35)))
    L += [circle((c, c + dy), r, grad=lin(light(base, 0.35 if not pressed else 0.1), dark(base, 0.1 if not pressed else 0.3)),
                 line=ink, lw=7),
          ellipse((c, c - r * 0.45 + dy), (r * 0.62, r * 0.3), fill="#FFFFFF", op=0.35 if not pressed else 0.2)]
    if inner:
        L.append(group(inner, translate=(c, c + dy), scale=0.94 if pressed else 1))
    return L


def tick(r):
    return [line([(-r * 0.5, r * 0.02), (-r * 0.14, r * 0.38), (r * 0.56, -r * 0.38)], GREEN_INK, r * 0.34, cap="round"),
            line([(-r * 0.5, -r * 0.04), (-r * 0.14, r * 0.32), (r * 0.56, -r * 0.44)], "#FFFFFF", r * 0.22, cap="round")]


def hand(pressing):
    skin, ink = "#FFE0CC", "#8A4A3A"
    L = []
    if pressing:
        L += [circle((90, 72), 28, line="#FFFFFF", lw=7, op=0.95, fill="#FFFFFF40"), circle((90, 72), 48, line="#FFFFFF", lw=5, op=0.6)]
    # pressing: the fingertip (60, 32) of the drawing lands on (90, 72); raised, it hovers above
    off = (30, 40) if pressing else (18, 28)
    L.append(group([
        # sleeve cuff and palm with four fingers curled, index pointing up-left
        rrect(150, 190, 110, 80, 30, grad=lin("#7CC8FF", "#4A9BE0"), line=ink, lw=6, rot=-38, origin=(200, 230)),
        path("M 60 48 C 52 30 70 18 84 30 L 150 112 C 178 96 214 108 226 130 C 240 154 236 196 212 214 "
             "C 190 232 150 232 126 214 L 96 184 C 84 172 96 156 110 164 L 124 172 Z",
             grad=lin(skin, "#F7C2A6"), line=ink, lw=6),
        arc((188, 150), 22, 240, 330, ink, 4, op=0.6), arc((202, 176), 20, 250, 340, ink, 4, op=0.6),
        ellipse((70, 40), (9, 7), fill="#FFFFFF", op=0.8, rot=45)],
        translate=off))
    return L


HAND = (330, 350)
# The hand is placed at target + (150, -150) (y up), so its pivot sits 150 px
# right of and 150 px below the pressing fingertip at (90, 72).
HAND_PIVOT = pivot_at(HAND, 90 + 150, 72 + 150)


def tab(icon, selected):
    base = "#FF8CC6" if selected else "#F3E3EE"
    ink = "#8A2E62" if selected else "#B79AAE"
    L = [rrect(8, 18 if selected else 30, 184, 150 if selected else 136, 36, fill=dark(base, 0.3) if selected else "#D9C6D3"),
         rrect(8, 8 if selected else 22, 184, 150 if selected else 136, 36, grad=lin(light(base, 0.3), base), line=ink, lw=6)]
    L.append(group(icon, translate=(100, 84 if selected else 92), scale=1.0 if selected else 0.86, opacity=1 if selected else 0.65))
    if selected:
        L += [star((168, 26), 16, 7, fill="#FFE45A", line="#B07A10", lw=3)]
    return L


def panel(w, h, base="#FFFFFF", rim="#FFB3D1", r=44):
    return [rrect(6, 14, w - 12, h - 18, r, fill=dark(rim, 0.25), op=0.5),
            rrect(6, 6, w - 12, h - 18, r, grad=lin(base, light(rim, 0.75)), line=rim, lw=10),
            rrect(22, 22, w - 44, h - 50, r - 16, line=light(rim, 0.5), lw=4, fill="#FFFFFF00")]


def bubble(c, r, op=1.0):
    return [circle(c, r, grad=radial("#FFFFFF40", "#BFE6FFB0", (0.45, 0.45), 0.55), line="#FFFFFFE8", lw=max(2, r * 0.09), op=op),
            arc(c, r * 0.72, 200, 250, "#FFFFFFD8", max(2, r * 0.14), cap="round", op=op),
            circle((c[0] + r * 0.38, c[1] + r * 0.4), max(1.5, r * 0.1), fill="#FFFFFFB0", op=op)]




def color_button(c, selected=False):
    """A round paint-pot button of colour `c` (170 x 170)."""
    L = []
    if selected:
        L.append(circle((85, 85), 82, fill="#FFFFFF", line="#FFD23F", lw=8))
    L += [circle((85, 91), 66, fill=dark(c, 0.4)),
          circle((85, 85), 66, fill=c, line="#FFFFFF", lw=10),
          circle((85, 85), 71, line=dark(c, 0.45), lw=4),
          # paint blob top with a drip, and a shine
          path("M 40 70 C 50 36 120 36 130 70 C 118 60 104 66 96 60 C 92 78 80 80 78 62 C 66 68 52 62 40 70 Z", fill=light(c, 0.3), op=0.8),
          ellipse((62, 60), (14, 8), fill="#FFFFFF", op=0.7, rot=-30)]
    return L
