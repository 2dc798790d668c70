#!/usr/bin/env python3
"""Speaks one line of a game into a WAV file: the voicing every game's lines share.

    voice.py --lines assets/Speech/miro_lines.json --table speakers/miro --code en \
             --text line.txt --out Intro01.wav

The voice comes from the lines file (see speech.py): the table "voices" (the
narrator) or "speakers/<name>", entry <code>:

    {"engine": "festival", "voice": "cmu_us_slt_arctic_hts", "shift": 350, "tempo": 0.92}
    {"voice": "ko+f3", "pitch": 62, "speed": 140, "amplitude": 110}

"engine" is "espeak-ng" unless it says "festival". espeak-ng takes its own
"pitch" (0-99), "speed" (words a minute) and "amplitude"; festival speaks with
its voice as it is, and sox moves the result by "shift" cents and plays it
"tempo" times as fast (pitch unchanged). festival's HTS voice is far clearer to a
listener than espeak-ng in English; espeak-ng stays for the languages festival
has no voice for. The text goes through files and argument lists, never a shell.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile


def settings(lines_file, table, code):
    with open(lines_file, encoding="utf-8") as f:
        doc = json.load(f)
    node = doc
    for part in table.split("/"):
        node = node[part]
    return node[code]


def speak(voice, text_file, out):
    engine = voice.get("engine", "espeak-ng")
    if engine == "espeak-ng":
        subprocess.run(["espeak-ng", "-v", voice["voice"], "-p", str(voice.get("pitch", 50)),
                        "-s", str(voice.get("speed", 160)), "-a", str(voice.get("amplitude", 100)), "-b", "1",
                        "-f", text_file, "-w", out], check=True)
        return
    if engine != "festival":
        raise SystemExit("voice.py: unknown engine '%s'" % engine)
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "raw.wav")
        subprocess.run(["text2wave", "-eval", "(voice_%s)" % voice["voice"], "-o", raw, text_file], check=True,
                       stdout=subprocess.DEVNULL)
        effects = []
        if voice.get("shift"):
            effects += ["pitch", str(voice["shift"])]
        if voice.get("tempo") and voice["tempo"] != 1:
            effects += ["tempo", "-s", str(voice["tempo"])]
        # A short fade keeps the cut at either end from clicking; the peak is set to -1 dB so
        # every voice speaks at one loudness.
        subprocess.run(["sox", raw, "-b", "16", out] + effects + ["fade", "0.01", "0", "0.02", "gain", "-n", "-1"],
                       check=True)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--lines", required=True)
    p.add_argument("--table", required=True, help='"voices" or "speakers/<name>"')
    p.add_argument("--code", required=True)
    p.add_argument("--text", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args(argv)
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    # Written beside the target and renamed, so an interrupted build never leaves half a clip.
    part = a.out + ".part.wav"
    speak(settings(a.lines, a.table, a.code), a.text, part)
    os.replace(part, a.out)


if __name__ == "__main__":
    main(sys.argv[1:])
