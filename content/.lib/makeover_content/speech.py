"""A game's spoken lines: one list gives both the lines file that the build
speaks (assets/Speech/<prefix>_lines.json, see Speech.cmake and voice.py) and
the LocSoundData of the key "<prefix>_stage_speech" that names the clips, so
the two cannot disagree.

    write_speech("tuvi", VOICES, SPEAKERS, [
        ("Intro01", "tuvi", {"ko": "...", "en": "...", "es": "..."}),   # spoken by the speaker "tuvi"
        ("Intro02", None, {...}),                                       # None: the narrator's voices
    ])

Every clip must have a line in each language of LANGUAGES; the LocSoundData
lists them in the same order for every language.

The voices: English is spoken by festival's HTS voice (far easier to follow than
espeak-ng; speech_check.py measures it), Korean and Spanish by espeak-ng, which
is all there is for them. GUIDE_VOICES is the guide Wub in every game; a game's
own character takes speaker_voices(...) with a pitch of its own, so the child
hears who is talking.
"""
import json
import os

# content/.lib/makeover_content/x.py -> content/ (the leading dot keeps the package out of the bundles)
CONTENT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ROOT = os.path.dirname(CONTENT)
LANGUAGES = [("en", "m_lstEN"), ("ko", "m_lstKO"), ("es", "m_lstES")]

ENGLISH_VOICE = "cmu_us_slt_arctic_hts"


def english(shift, tempo=1.0):
    """festival's English voice moved by `shift` cents and played `tempo` times as fast."""
    return {"engine": "festival", "voice": ENGLISH_VOICE, "shift": shift, "tempo": tempo}


# The guide: a little lower and slower than the voice as it is, calm and clear.
GUIDE_VOICES = {
    "ko": {"voice": "ko+f3", "pitch": 62, "speed": 140, "amplitude": 110},
    "en": english(-100, 0.95),
    "es": {"voice": "es+f3", "pitch": 62, "speed": 140, "amplitude": 100},
}


def speaker_voices(variant, pitch, shift, tempo=1.0, speed=150, amplitude=110):
    """A character's voices: espeak-ng's `variant` (e.g. "f2", "m3") at `pitch` (0-99) in Korean and
    Spanish, festival shifted by `shift` cents in English. Raising festival's voice much above
    +60 cents costs the recognizer (and a listener) dearly, so high voices stay near it."""
    return {
        "ko": {"voice": "ko+" + variant, "pitch": pitch, "speed": speed, "amplitude": amplitude},
        "en": english(shift, tempo),
        "es": {"voice": "es+" + variant, "pitch": pitch, "speed": speed - 5, "amplitude": amplitude - 10},
    }


def write_speech(prefix, voices, speakers, clips, comment=None):
    key = prefix + "_stage_speech"
    rows = []
    for name, speaker, lines in clips:
        missing = [code for code, _ in LANGUAGES if not lines.get(code)]
        if missing:
            raise ValueError("%s: no line in %s" % (name, ", ".join(missing)))
        if speaker is not None and speaker not in speakers:
            raise ValueError("%s: unknown speaker %s" % (name, speaker))
        row = {"path": "%s/%s" % (key, name)}
        if speaker:
            row["speaker"] = speaker
        row["lines"] = {code: lines[code] for code in ("ko", "en", "es")}
        rows.append("    " + json.dumps(row, ensure_ascii=False))
    head = {}
    if comment:
        head["comment"] = comment
    head["voices"] = voices
    head["speakers"] = speakers
    text = json.dumps(head, indent=2, ensure_ascii=False)[:-2]
    text += ',\n  "clips": [\n' + ",\n".join(rows) + "\n  ]\n}\n"
    with open(os.path.join(ROOT, "assets", "Speech", prefix + "_lines.json"), "w", encoding="utf-8") as f:
        f.write(text)
    folder = os.path.join(CONTENT, key)
    os.makedirs(folder, exist_ok=True)
    table = {field: ["%s/res-%s/%s" % (key, code, name) for name, _, _ in clips] for code, field in LANGUAGES}
    with open(os.path.join(folder, key + ".locsound.json"), "w", encoding="utf-8") as f:
        json.dump(table, f, indent=2, ensure_ascii=False)
        f.write("\n")
    with open(os.path.join(folder, "meta.json"), "w", encoding="utf-8") as f:
        f.write('{"labels": ["lb_%s"], "main": "%s.locsound.json"}\n' % (prefix, key))
    print("wrote %d spoken clips for %s" % (len(clips), key))
