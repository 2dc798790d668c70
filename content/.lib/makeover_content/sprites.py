"""A game's sprite sheet: shape-sprite descriptors collected by name, then
written as one folder of `.sprite.json` files (a download key), with the
key's `layout.json` and `meta.json`.

    SHEET = Sprites("tuvi_art", labels=["lb_tuvi"])
    SHEET.sprite("ui/btn_check", (240, 240), layers)
    SHEET.write(layout)             # replaces content/tuvi_art/ entirely
"""
import json
import os
import shutil

# content/.lib/makeover_content/x.py -> content/ (the leading dot keeps the package out of the bundles)
CONTENT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def pivot_at(size, x, y):
    """Engine pivot (0,0 bottom-left) of the canvas point (x, y) (y down)."""
    return (x / size[0], 1.0 - y / size[1])


def compact_json(d):
    """Two-space JSON with each layer on one line, so a diff shows which layer changed."""
    def dump_layers(layers, indent):
        pad = " " * indent
        rows = []
        for l in layers:
            if l.get("type") == "group":
                inner = {k: v for k, v in l.items() if k != "layers"}
                head = json.dumps(inner, ensure_ascii=False)[:-1]
                rows.append(pad + head + ', "layers": [\n' + dump_layers(l["layers"], indent + 2) + "\n" + pad + "]}")
            else:
                rows.append(pad + json.dumps(l, ensure_ascii=False))
        return ",\n".join(rows)
    parts = []
    for k, v in d.items():
        if k == "layers":
            parts.append('  "layers": [\n' + dump_layers(v, 4) + "\n  ]")
        else:
            parts.append("  " + json.dumps(k) + ": " + json.dumps(v, ensure_ascii=False))
    return "{\n" + ",\n".join(parts) + "\n}"


class Sprites:
    """The sprites of one art key, in the order they were drawn."""

    def __init__(self, key, labels):
        self.key = key
        self.labels = list(labels)
        self.out = os.path.join(CONTENT, key)
        self.sprites = {}

    def sprite(self, name, size, layers, pivot=(0.5, 0.5), border=None, scale=None, comment=None):
        """Adds one sprite; returns its name. A name drawn twice is an error."""
        d = {}
        if comment:
            d["comment"] = comment
        d["size"] = [int(round(size[0])), int(round(size[1]))]
        if scale:
            d["scale"] = scale
        d["pivot"] = [round(pivot[0], 4), round(pivot[1], 4)]
        if border:
            d["border"] = border
        else:
            # The games' world objects are laid out in reference pixels, so one
            # sprite pixel is one unit; 9-slice frames stay at the canvases' 100.
            d["pixelsPerUnit"] = 1
        d["layers"] = [l for l in layers if l]
        if name in self.sprites:
            raise ValueError("sprite written twice: " + name)
        self.sprites[name] = d
        return name

    def layers(self, name):
        """The layers of a sprite already drawn (to reuse it inside an icon)."""
        return self.sprites[name]["layers"]

    def write(self, layout):
        """Replaces the key's folder with the sprites, layout.json and meta.json."""
        if os.path.isdir(self.out):
            shutil.rmtree(self.out)
        for name, d in self.sprites.items():
            file = os.path.join(self.out, name + ".sprite.json")
            os.makedirs(os.path.dirname(file), exist_ok=True)
            with open(file, "w", encoding="utf-8") as f:
                f.write(compact_json(d))
                f.write("\n")
        write_layout(self.key, layout)
        with open(os.path.join(self.out, "meta.json"), "w", encoding="utf-8") as f:
            f.write('{"labels": %s}\n' % json.dumps(self.labels))
        print("wrote %d sprites into %s" % (len(self.sprites), self.out))


def write_layout(key, layout):
    """layout.json of an art key: where a character's parts sit (offsets in reference pixels, y up
    from the character root), the sorting orders and any table the template script shares with the
    art script. The art script writes it; the template script and the contact-sheet tests read it."""
    os.makedirs(os.path.join(CONTENT, key), exist_ok=True)
    with open(os.path.join(CONTENT, key, "layout.json"), "w", encoding="utf-8") as f:
        json.dump(layout, f, indent=2, ensure_ascii=False)
        f.write("\n")


def read_layout(key):
    with open(os.path.join(CONTENT, key, "layout.json"), encoding="utf-8") as f:
        return json.load(f)
