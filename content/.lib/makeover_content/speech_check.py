#!/usr/bin/env python3
"""How well a listener can follow the spoken English lines: each clip the build
spoke is transcribed back by an offline recognizer (pocketsphinx with its
Debian English model) and compared word by word with its line.

    speech_check.py --lines assets/Speech/miro_lines.json --clips build/content-generated \
                    [--lines ... --clips ...] [--max-wer 0.6] [--jobs 6]

Prints one row per line (errors / words, what was heard) and the word error
rate over all lines; exits 1 when that rate is above --max-wer. The recognizer
knows nothing of the game's names, so "Miro" or "Wub" are never heard right:
a perfect voice scores about one error per name, which the bound allows for.
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile


# The recognizer's dictionary is American: a British spelling in a line is no error of the voice.
SPELLING = {"colour": "color", "colours": "colors"}


def words(text):
    return [SPELLING.get(w, w) for w in re.findall(r"[a-z']+", text.lower().replace("-", " "))]


def distance(ref, hyp):
    """Word-level edit distance (substitutions, insertions, deletions)."""
    prev = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        cur = [i] + [0] * len(hyp)
        for j, h in enumerate(hyp, 1):
            cur[j] = min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (r != h))
        prev = cur
    return prev[-1]


def transcribe(wav):
    with tempfile.TemporaryDirectory() as tmp:
        pcm = os.path.join(tmp, "16k.wav")
        # The model is trained on 16 kHz mono speech.
        subprocess.run(["sox", wav, "-r", "16000", "-c", "1", "-b", "16", pcm], check=True)
        out = subprocess.run(["pocketsphinx_continuous", "-infile", pcm], check=True, capture_output=True,
                             text=True)
    return " ".join(line.strip() for line in out.stdout.splitlines() if line.strip())


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--lines", required=True, action="append", help="a lines file (more than one may be given)")
    p.add_argument("--clips", required=True, action="append",
                   help="the folder the build spoke the lines into, one per --lines, in the same order")
    p.add_argument("--code", default="en")
    p.add_argument("--max-wer", type=float, default=1.0)
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    a = p.parse_args(argv)

    if len(a.clips) != len(a.lines):
        p.error("give one --clips folder per --lines file")
    todo = []
    for lines_file, clips in zip(a.lines, a.clips):
        with open(lines_file, encoding="utf-8") as f:
            doc = json.load(f)
        for clip in doc["clips"]:
            text = clip["lines"].get(a.code)
            if not text:
                continue
            folder, name = os.path.split(clip["path"])
            todo.append((clip["path"], text, os.path.join(clips, folder, "res-" + a.code, name + ".wav")))
    missing = [wav for _, _, wav in todo if not os.path.isfile(wav)]
    if missing:
        print("speech_check: no clip " + ", ".join(missing), file=sys.stderr)
        return 1

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        heard = list(pool.map(lambda t: transcribe(t[2]), todo))
    errors = total = 0
    for (path, text, _), hyp in zip(todo, heard):
        ref = words(text)
        e = distance(ref, words(hyp))
        errors += e
        total += len(ref)
        print("%3d/%-3d %-40s heard: %s" % (e, len(ref), path, hyp))
    wer = errors / total if total else 0.0
    print("word error rate of %d %s lines: %.2f (%d of %d words)" % (len(todo), a.code, wer, errors, total))
    if wer > a.max_wer:
        print("speech_check: above the allowed %.2f" % a.max_wer, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
