#!/usr/bin/env python3
"""Writes the face game's sound table (key tuvi_stage_sound: music and effects,
synthesized from descriptors) and its spoken lines (assets/Speech/tuvi_lines.json,
voiced at build time, and the key tuvi_stage_speech that lists them).

    python3 content/tuvi_sounds.py

The guide Wub speaks the intro with the narrator's voices (as in every game);
Tuvi speaks the rest with a voice of her own.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.sounds import write_sound_table  # noqa: E402
from makeover_content.speech import GUIDE_VOICES, speaker_voices, write_speech  # noqa: E402

# ---------------------------------------------------------------- music and effects

MUSIC = {
    # A light waltz-like loop in G for the bathroom: marimba melody over a soft bass.
    "BaseBGM": {"kind": "melody", "length": 16, "tempo": 112, "volume": 0.7, "seamless": True,
                "melody": {"instrument": "marimba", "volume": 0.34, "legato": 0.7,
                           "notes": ["G4:0.5", "B4:0.5", "D5", "B4:0.5", "D5:0.5", "G5", "F#5:0.5", "E5:0.5", "D5",
                                     "C5:0.5", "E5:0.5", "G5", "E5:0.5", "C5:0.5", "A4", "B4:0.5", "D5:0.5", "G5",
                                     "F#5:0.5", "A5:0.5", "G5", "D5:0.5", "B4:0.5", "A4", "G4:0.5", "A4:0.5", "B4",
                                     "C5:0.5", "D5:0.5", "E5", "D5:2"]},
                "tracks": [{"instrument": {"type": "triangle"}, "volume": 0.22,
                            "notes": ["G2:2", "D3:2", "C3:2", "G2:2", "E3:2", "D3:2", "C3:2", "D3:2"]}]},
    # The ending: a bright bubbly fanfare.
    "EndingBGM": {"kind": "melody", "length": 12, "tempo": 140, "volume": 0.75, "seamless": True,
                  "melody": {"instrument": {"type": "square", "vibrato": 0.06}, "volume": 0.28, "legato": 0.75,
                             "notes": ["D5:0.5", "G5:0.5", "B5", "A5:0.5", "G5:0.5", "E5", "G5:0.5", "A5:0.5", "B5:2",
                                       "C6:0.5", "B5:0.5", "A5", "G5:0.5", "F#5:0.5", "G5", "D5:0.5", "E5:0.5", "G5:2",
                                       "r:2"]},
                  "tracks": [{"instrument": "bell", "volume": 0.16, "notes": ["G3:4", "C4:4", "D4:4", "G3:2", "r:2"]}]},
}

EFFECTS = {
    "CheckButtonClick": {"kind": "pop", "length": 0.18, "from": 1200, "to": 520, "volume": 0.85, "fadeOut": 0.04},
    "CheckButtonOn": {"kind": "chime", "length": 1.0, "notes": ["D6", "F#6", "A6", "D7"], "spacing": 0.08, "volume": 0.6},
    "TutorialIcon": {"kind": "slide", "length": 0.3, "from": "G5", "to": "G6", "instrument": "triangle", "volume": 0.55,
                     "fadeOut": 0.1},
    # washing: the foam pump squishes bubbles, the hand shower rushes
    "BubbleStart": {"kind": "bubble", "length": 0.8, "count": 16, "pitch": 700, "spread": 0.9, "volume": 0.55,
                    "fadeIn": 0.03, "fadeOut": 0.12},
    "Shower": {"kind": "shower", "length": 2.0, "brightness": 4800, "low": 500, "drops": 50, "volume": 0.4, "seamless": True},
    "Bar": {"kind": "chime", "length": 1.2, "notes": ["A5", "D6", "F#6", "A6", "D7"], "spacing": 0.07, "volume": 0.6},
    # brushing: the plain brush scrubs softly, the electric one buzzes
    "FreeTool": {"kind": "shower", "length": 1.0, "brightness": 2600, "low": 900, "drops": 18, "volume": 0.3, "seamless": True},
    "PurchaseTool": {"kind": "hum", "length": 2.0, "pitch": 310, "air": 0.45, "wobble": 0.04, "spinUp": 0, "spinDown": 0,
                     "volume": 0.36, "seamless": True},
    "Drop": {"kind": "slide", "length": 0.35, "from": "C6", "to": "C5", "instrument": "sine", "volume": 0.6, "fadeOut": 0.1},
    "ItemButton": {"kind": "pop", "length": 0.12, "from": 900, "to": 300, "volume": 0.7},
    "ColorChange": {"kind": "splash", "length": 0.5, "from": 5200, "to": 600, "drops": 16, "volume": 0.5, "fadeOut": 0.12},
    "ItemChange": {"kind": "sparkle", "length": 0.7, "count": 16, "low": 86, "high": 104, "volume": 0.5, "fadeOut": 0.15},
    # a bubble popping in the ending
    "EndingSFX01": {"kind": "pop", "length": 0.16, "from": 1800, "to": 700, "volume": 0.8, "fadeOut": 0.05},
    # played by the templates' animation events
    "BubblePop": {"kind": "pop", "length": 0.1, "from": 1600, "to": 650, "volume": 0.6},
    "Fizz": {"kind": "bubble", "length": 1.0, "count": 30, "pitch": 1400, "spread": 1.2, "volume": 0.45, "fadeIn": 0.02,
             "fadeOut": 0.3},
    "Sparkle": {"kind": "sparkle", "length": 0.8, "count": 12, "low": 88, "high": 106, "volume": 0.45, "fadeOut": 0.2},
}

# ---------------------------------------------------------------- speech

# Tuvi speaks a little higher than the guide (espeak-ng) and with festival's voice as it is in
# English, where it was heard best (word error rate 0.30 against 0.37 at +30 cents).
SPEAKERS = {"tuvi": speaker_voices("f2", 88, 0, speed=150, amplitude=110)}

T = "tuvi"
LINES = [
    ("Intro01", T, {"ko": "안녕! 나는 투비야!", "en": "Hello! I'm Tuvi!", "es": "¡Hola! ¡Soy Tuvi!"}),
    ("Intro02", None, {"ko": "어머, 투비 얼굴에 진흙이 묻었네!", "en": "Oh my, Tuvi has mud all over her face!",
                       "es": "¡Vaya, Tuvi tiene barro por toda la cara!"}),
    ("Intro03", None, {"ko": "우리가 투비를 예쁘게 꾸며 주자!", "en": "Let's make Tuvi fresh and pretty!",
                       "es": "¡Vamos a dejar a Tuvi limpia y guapa!"}),
    ("IntroTutorial01", None, {"ko": "먼저 거품으로 얼굴을 씻어요.", "en": "First, we wash her face with foam.",
                               "es": "Primero, lavamos su cara con espuma."}),
    ("IntroTutorial02", None, {"ko": "그다음 칫솔로 이를 닦아요.", "en": "Then we brush her teeth.",
                               "es": "Luego cepillamos sus dientes."}),
    ("IntroTutorial03", None, {"ko": "목욕 폭탄 색을 골라요.", "en": "We pick a colour for the bath bomb.",
                               "es": "Elegimos un color para la bomba de baño."}),
    ("IntroTutorial04", None, {"ko": "장신구와 페이스 페인팅으로 꾸며요.", "en": "And we add an accessory and a face painting.",
                               "es": "Y le ponemos un accesorio y una pintura en la cara."}),
    # The goodbye fits the 1.5 s the intro waits before stage 1 stops the speech.
    ("IntroTutorial05", None, {"ko": "잘 놀아!", "en": "Have fun!", "es": "¡A jugar!"}),
    ("Stage01Tutorial01", T, {"ko": "거품을 내 얼굴에 문질러 줘!", "en": "Rub the foam on my face!",
                              "es": "¡Frota la espuma en mi cara!"}),
    ("Stage01Tutorial02", T, {"ko": "이제 샤워기로 헹궈 줘!", "en": "Now rinse it off with the shower!",
                              "es": "¡Ahora enjuágame con la ducha!"}),
    ("Stage01StepOneVoice01", T, {"ko": "간지러워!", "en": "That tickles!", "es": "¡Me hace cosquillas!"}),
    ("Stage01StepOneVoice02", T, {"ko": "보글보글 거품이다!", "en": "Bubbly bubbles!", "es": "¡Burbujas y burbujas!"}),
    ("Stage01StepOneVoice03", T, {"ko": "더 문질러 줘!", "en": "Scrub some more!", "es": "¡Frota un poco más!"}),
    ("Stage01Clear01", T, {"ko": "와, 얼굴이 반짝반짝해!", "en": "Wow, my face is sparkling clean!",
                           "es": "¡Guau, mi cara está limpísima!"}),
    ("Stage02Tutorial01", T, {"ko": "내 이에 세균이 있어! 칫솔로 닦아 줘!", "en": "There are germs on my teeth! Brush them away!",
                              "es": "¡Hay gérmenes en mis dientes! ¡Cepíllalos!"}),
    ("Stage02Induce01", T, {"ko": "치카치카!", "en": "Brush, brush, brush!", "es": "¡Cepilla, cepilla!"}),
    ("Stage02Induce02", T, {"ko": "세균들이 도망가!", "en": "The germs are running away!", "es": "¡Los gérmenes se escapan!"}),
    ("Stage02Induce03", T, {"ko": "이가 하얘지고 있어!", "en": "My teeth are getting so white!",
                            "es": "¡Mis dientes están cada vez más blancos!"}),
    ("Stage03Tutorial01", T, {"ko": "목욕 폭탄 색을 골라 줘!", "en": "Pick a colour for my bath bomb!",
                              "es": "¡Elige un color para mi bomba de baño!"}),
    ("Stage03Tutorial02", T, {"ko": "무슨 색 물에서 목욕할까?", "en": "What colour should my bath be?",
                              "es": "¿De qué color será mi baño?"}),
    ("Stage03TwoTapVoice01", T, {"ko": "우와, 색이 또 바뀌었어!", "en": "Ooh, the colour changed again!",
                                 "es": "¡Oh, el color cambió otra vez!"}),
    ("Stage03TwoTapVoice02", T, {"ko": "보글보글, 이 색도 좋아!", "en": "Fizz fizz! I like this one too!",
                                 "es": "¡Chis chis! ¡Este también me gusta!"}),
    ("Stage04Tutorial01", T, {"ko": "장신구와 페이스 페인팅을 골라 줘!", "en": "Choose an accessory and a face painting for me!",
                              "es": "¡Elige un accesorio y una pintura para mi cara!"}),
    ("Ending01", T, {"ko": "나 정말 예뻐졌어!", "en": "I look wonderful!", "es": "¡Me veo maravillosa!"}),
    ("Ending02", T, {"ko": "고마워, 최고야!", "en": "Thank you, you're the best!", "es": "¡Gracias, eres el mejor!"}),
    ("Ending03", T, {"ko": "반짝반짝 빛나!", "en": "I'm all shiny and bright!", "es": "¡Estoy brillante y radiante!"}),
    ("Ending04", T, {"ko": "비눗방울을 터뜨려 봐!", "en": "Pop the bubbles!", "es": "¡Revienta las burbujas!"}),
    ("EndingSFX01", T, {"ko": "야호!", "en": "Yay!", "es": "¡Yupi!"}),
    ("EndingSFX02", T, {"ko": "우와!", "en": "Wow!", "es": "¡Guau!"}),
    ("EndingSFX03", T, {"ko": "펑펑!", "en": "Pop, pop!", "es": "¡Pum, pum!"}),
    ("EndingSFX04", T, {"ko": "또 하자!", "en": "Again!", "es": "¡Otra vez!"}),
    ("EndingSFX05", T, {"ko": "너무 예뻐!", "en": "So pretty!", "es": "¡Qué bonito!"}),
    ("EndingSFX06", T, {"ko": "만세!", "en": "Hooray!", "es": "¡Hurra!"}),
]


def main():
    write_sound_table("tuvi", MUSIC, EFFECTS)
    write_speech("tuvi", GUIDE_VOICES, SPEAKERS, LINES,
                 comment="Lines of the face game: the guide Wub speaks the intro, Tuvi everything else. Written by "
                         "content/tuvi_sounds.py; spoken into the download key tuvi_stage_speech.")


if __name__ == "__main__":
    main()
