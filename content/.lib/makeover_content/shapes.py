"""Shape-layer builders for sprite descriptors, colour arithmetic and a small
reader of the path data the art scripts write.

Every layer function returns one layer dict of the shape-sprite format
(src/platform/render/README.md); `None` layers are dropped by `group` and by
`Sprites.sprite`, so a builder can write `cond and layer`.
"""
import math

# ---------------------------------------------------------------- colours

def rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def hexc(c, a=None):
    s = "#%02X%02X%02X" % tuple(max(0, min(255, int(round(v)))) for v in c)
    if a is not None:
        s += "%02X" % max(0, min(255, int(round(a * 255))))
    return s


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexc(tuple(x + (y - x) * t for x, y in zip(a, b)))


def light(c, t):
    return mix(c, "#FFFFFF", t)


def dark(c, t):
    return mix(c, "#2A1630", t)


def alpha(c, a):
    return hexc(rgb(c), a)

# ---------------------------------------------------------------- layers


def _paint(d, fill=None, grad=None, line=None, lw=None, op=None, rot=None, origin=None):
    if fill is not None:
        d["fill"] = fill
    if grad is not None:
        d["gradient"] = grad
    if line is not None:
        d["outline"] = line
        d["outlineWidth"] = lw if lw is not None else 5
    if op is not None:
        d["opacity"] = op
    if rot is not None:
        d["rotation"] = rot
    if origin is not None:
        d["origin"] = list(origin)
    return d


def R(v):
    return round(v, 2) if isinstance(v, float) else v


def P(pts):
    return [[R(x), R(y)] for x, y in pts]


def lin(a, b, angle=90):
    return {"from": a, "to": b, "angle": angle}


def stops(angle, *s):
    return {"stops": [[t, c] for t, c in s], "angle": angle}


def radial(a, b, center=(0.5, 0.5), radius=0.5):
    return {"type": "radial", "from": a, "to": b, "center": list(center), "radius": radius}


def ellipse(c, r, **k):
    return _paint({"type": "ellipse", "center": P([c])[0], "radius": r if isinstance(r, (int, float)) else [R(r[0]), R(r[1])]}, **k)


def circle(c, r, **k):
    return _paint({"type": "circle", "center": P([c])[0], "radius": R(r)}, **k)


def rect(x, y, w, h, **k):
    return _paint({"type": "rect", "rect": [R(x), R(y), R(w), R(h)]}, **k)


def rrect(x, y, w, h, rad, **k):
    return _paint({"type": "roundedRect", "rect": [R(x), R(y), R(w), R(h)], "radius": rad}, **k)


def poly(pts, smooth=False, **k):
    d = {"type": "polygon", "points": P(pts)}
    if smooth:
        d["smooth"] = True
    return _paint(d, **k)


def path(d, **k):
    return _paint({"type": "path", "d": d}, **k)


def star(c, r, inner=None, count=5, smooth=False, **k):
    d = {"type": "star", "center": P([c])[0], "radius": R(r), "count": count}
    if inner is not None:
        d["innerRadius"] = R(inner)
    if smooth:
        d["smooth"] = True
    return _paint(d, **k)


def heart(c, size, **k):
    return _paint({"type": "heart", "center": P([c])[0], "size": size}, **k)


def line(pts, color, width=4, end=None, smooth=False, closed=False, cap=None, op=None, grad=None):
    d = {"type": "line", "points": P(pts), "width": R(width)}
    if grad is not None:
        d["gradient"] = grad
    else:
        d["color"] = color
    if end is not None:
        d["widthEnd"] = R(end)
    if smooth:
        d["smooth"] = True
    if closed:
        d["closed"] = True
    if cap:
        d["cap"] = cap
    if op is not None:
        d["opacity"] = op
    return d


def arc(c, r, start, end, color, width=5, cap=None, op=None):
    d = {"type": "arc", "center": P([c])[0], "radius": r if isinstance(r, (int, float)) else [R(r[0]), R(r[1])],
         "start": start, "end": end, "width": R(width), "color": color}
    if cap:
        d["cap"] = cap
    if op is not None:
        d["opacity"] = op
    return d


def group(layers, translate=None, rotation=None, scale=None, origin=None, opacity=None, mirror=None, name=None):
    d = {"type": "group", "layers": [l for l in layers if l]}
    if name:
        d["name"] = name
    if translate is not None:
        d["translate"] = [R(translate[0]), R(translate[1])]
    if rotation is not None:
        d["rotation"] = rotation
    if scale is not None:
        d["scale"] = scale if isinstance(scale, (int, float)) else [R(scale[0]), R(scale[1])]
    if origin is not None:
        d["origin"] = [R(origin[0]), R(origin[1])]
    if opacity is not None:
        d["opacity"] = opacity
    if mirror is not None:
        d["mirrorX"] = R(mirror)
    return d


def shine(c, r, op=0.7, rot=-30):
    """A soft white highlight blob."""
    return ellipse(c, r, fill="#FFFFFF", op=op, rot=rot)


# ---------------------------------------------------------------- path geometry
# A small reader of the path data this script writes (absolute M L C Q Z), so
# that outlines, bounds and tight canvases can be computed from the same shape.


def path_points(d, steps=16):
    toks = d.replace(",", " ").split()
    i, cur, start, out, cmd = 0, (0.0, 0.0), (0.0, 0.0), [], None
    polys = []

    def num():
        nonlocal i
        v = float(toks[i])
        i += 1
        return v
    while i < len(toks):
        t = toks[i]
        if t.isalpha():
            cmd = t
            i += 1
            if cmd == "Z":
                if out:
                    polys.append(out)
                out = []
                cur = start
                continue
        if cmd == "M":
            cur = (num(), num())
            start = cur
            if out:
                polys.append(out)
            out = [cur]
            cmd = "L"
        elif cmd == "L":
            cur = (num(), num())
            out.append(cur)
        elif cmd == "C":
            c1, c2, p = (num(), num()), (num(), num()), (num(), num())
            p0 = cur
            for s in range(1, steps + 1):
                u = s / steps
                a = (1 - u) ** 3
                b = 3 * (1 - u) ** 2 * u
                c = 3 * (1 - u) * u * u
                e = u ** 3
                out.append((a * p0[0] + b * c1[0] + c * c2[0] + e * p[0], a * p0[1] + b * c1[1] + c * c2[1] + e * p[1]))
            cur = p
        elif cmd == "Q":
            c1, p = (num(), num()), (num(), num())
            p0 = cur
            for s in range(1, steps + 1):
                u = s / steps
                out.append(((1 - u) ** 2 * p0[0] + 2 * (1 - u) * u * c1[0] + u * u * p[0],
                            (1 - u) ** 2 * p0[1] + 2 * (1 - u) * u * c1[1] + u * u * p[1]))
            cur = p
        else:
            raise ValueError("path command " + str(cmd))
    if out:
        polys.append(out)
    return polys


def bounds_of(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def shift_path(d, dx, dy):
    toks = d.replace(",", " ").split()
    out, i, cmd, k = [], 0, None, 0
    for t in toks:
        if t.isalpha():
            out.append(t)
            k = 0
            continue
        v = float(t) + (dx if k % 2 == 0 else dy)
        out.append(("%.1f" % v).rstrip("0").rstrip("."))
        k += 1
    return " ".join(out)


def dashes(poly_pts, dash=22, gap=14):
    """Splits a closed outline into dash polylines."""
    pts = poly_pts + [poly_pts[0]]
    segs, cur, acc, on = [], [pts[0]], 0.0, True
    for a, b in zip(pts, pts[1:]):
        ln = math.dist(a, b)
        pos = 0.0
        while pos < ln:
            left = (dash if on else gap) - acc
            step = min(left, ln - pos)
            pos += step
            acc += step
            p = (a[0] + (b[0] - a[0]) * pos / ln, a[1] + (b[1] - a[1]) * pos / ln)
            if on:
                cur.append(p)
            if acc >= (dash if on else gap) - 1e-6:
                if on and len(cur) > 1:
                    segs.append(cur)
                on = not on
                acc = 0.0
                cur = [p]
    if on and len(cur) > 1:
        segs.append(cur)
    return segs

