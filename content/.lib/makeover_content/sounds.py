"""A game's sound table: synthesized clips (`<name>.clip.json`, the descriptor
format of src/platform/audio/README.md) and the SoundData that lists them.

    write_sound_table("tuvi", music={"BaseBGM": {...}}, effects={"Drop": {...}})

writes content/tuvi_stage_sound/ whole (key "tuvi_stage_sound", label "lb_tuvi").
The framework plays music by index (0 the stage music, 1 the ending) and
effects by name, so the order of `music` matters and that of `effects` does not.
"""
import json
import os
import shutil

# content/.lib/makeover_content/x.py -> content/ (the leading dot keeps the package out of the bundles)
CONTENT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def write_sound_table(prefix, music, effects):
    key = prefix + "_stage_sound"
    folder = os.path.join(CONTENT, key)
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    for name, clip in list(music.items()) + list(effects.items()):
        if "kind" not in clip or "length" not in clip:
            raise ValueError("clip %s needs a kind and a length" % name)
        with open(os.path.join(folder, name + ".clip.json"), "w", encoding="utf-8") as f:
            json.dump(clip, f, indent=2)
            f.write("\n")
    table = {"m_lstBGM": ["%s/%s.clip" % (key, n) for n in music],
             "m_lstSFX": ["%s/%s.clip" % (key, n) for n in effects]}
    with open(os.path.join(folder, key + ".sounddata.json"), "w", encoding="utf-8") as f:
        json.dump(table, f, indent=2)
        f.write("\n")
    with open(os.path.join(folder, "meta.json"), "w", encoding="utf-8") as f:
        f.write('{"labels": ["lb_%s"], "main": "%s.sounddata.json"}\n' % (prefix, key))
    print("wrote %d clips into %s" % (len(music) + len(effects), folder))
