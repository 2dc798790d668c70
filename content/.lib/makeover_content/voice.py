#!/usr/bin/env python3
"""Speaks one line of a game into a WAV file: the voicing every game's lines share.

    voice.py --voice Intro01.voice.json --text Intro01.txt --out Intro01.wav

The voice file holds one entry of a lines file's "voices" or "speakers/<name>"
table (see speech.py), as Speech.cmake writes it for each clip:

    {"engine": "festival", "voice": "cmu_us_slt_arctic_hts", "shift": 350, "tempo": 0.92}
    {"voice": "ko+f3", "pitch": 62, "speed": 140, "amplitude": 110}

"engine" is "espeak-ng" unless it says "festival". espeak-ng takes its own
"pitch" (0-99), "speed" (words a minute) and "amplitude"; festival speaks with
its voice as it is, and sox moves the result by "shift" cents and plays it
"tempo" times as fast (pitch unchanged). festival's HTS voice is far clearer to a
listener than espeak-ng in English; espeak-ng stays for the languages festival
has no voice for. The text goes through files and argument lists, never a shell.

A spoken clip is kept in a cache named by the voice, the text and this file's
voicing (MAKEOVER_SPEECH_CACHE, else $XDG_CACHE_HOME/makeover/speech, else
~/.cache/makeover/speech; "off" turns it off), so that every build tree on a
machine, the sanitized one of CI included, speaks a line only once. The
synthesizers are deterministic, so a cached clip is the clip the build would
speak.
"""
import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Raised whenever speak() changes what it makes of the same voice and text, so that no clip made
# the old way is taken from the cache.
VOICING = 3


def cache_folder():
    folder = os.environ.get("MAKEOVER_SPEECH_CACHE")
    if folder == "off":
        return None
    if not folder:
        base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
        folder = os.path.join(base, "makeover", "speech")
    return folder


def cache_key(voice, text):
    doc = json.dumps({"voicing": VOICING, "voice": voice, "text": text}, sort_keys=True, ensure_ascii=False)
    return hashlib.sha256(doc.encode("utf-8")).hexdigest()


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
        subprocess.run(["sox", "-R", raw, "-b", "16", out] + effects + ["fade", "0.01", "0", "0.02", "gain", "-n", "-1"],
                       check=True)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--voice", required=True, help="a JSON file with the voice entry")
    p.add_argument("--text", required=True)
    p.add_argument("--out", required=True)
    a = p.parse_args(argv)
    with open(a.voice, encoding="utf-8") as f:
        voice = json.load(f)
    with open(a.text, encoding="utf-8") as f:
        text = f.read()
    os.makedirs(os.path.dirname(os.path.abspath(a.out)), exist_ok=True)
    # Written beside the target and renamed, so an interrupted build never leaves half a clip.
    part = a.out + ".part.wav"
    folder = cache_folder()
    cached = os.path.join(folder, cache_key(voice, text) + ".wav") if folder else None
    if cached and os.path.isfile(cached):
        shutil.copyfile(cached, part)
        os.replace(part, a.out)
        return
    speak(voice, a.text, part)
    if cached:
        try:
            os.makedirs(folder, exist_ok=True)
            fd, tmp = tempfile.mkstemp(dir=folder, suffix=".part")
            os.close(fd)
            shutil.copyfile(part, tmp)
            os.replace(tmp, cached)
        except OSError as e:
            # A cache that cannot be written only costs time.
            print("voice.py: not cached (%s)" % e, file=sys.stderr)
    os.replace(part, a.out)


if __name__ == "__main__":
    main(sys.argv[1:])
