#!/usr/bin/env python3
"""Writes the nail game's sound table and spoken lines.

    python3 content/zebb_sounds.py

Outputs (commit them): content/zebb_stage_sound/ (synthesized music and
effects, key "zebb_stage_sound"), assets/Speech/zebb_lines.json (the lines the
build speaks) and content/zebb_stage_speech/ (the table that
names the spoken clips). The guide Wub narrates; Zebbo has a voice of its own.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".lib"))
from makeover_content.sounds import write_sound_table  # noqa: E402
from makeover_content.speech import GUIDE_VOICES, speaker_voices, write_speech  # noqa: E402

# A skipping salon tune in F, and a brass-like fanfare for the show.
BASE_NOTES = ["C5:0.5", "F5:0.5", "A5:0.5", "F5:0.5", "C6", "A5", "Bb5:0.5", "A5:0.5", "G5:0.5", "F5:0.5", "G5:2",
              "E5:0.5", "G5:0.5", "C6:0.5", "G5:0.5", "Bb5", "A5", "G5:0.5", "F5:0.5", "E5:0.5", "G5:0.5", "F5:2",
              "A5:0.5", "C6:0.5", "D6:0.5", "C6:0.5", "A5", "F5", "G5:0.5", "A5:0.5", "Bb5:0.5", "G5:0.5", "A5:2",
              "F5:0.5", "A5:0.5", "G5:0.5", "E5:0.5", "F5", "C5", "D5:0.5", "E5:0.5", "G5:0.5", "E5:0.5", "F5:2"]
MUSIC = {
    "BaseBGM": {"kind": "melody", "length": 16, "tempo": 120, "volume": 0.7, "seamless": True,
                "melody": {"instrument": {"type": "triangle", "vibrato": 0.04, "release": 0.06}, "volume": 0.3, "legato": 0.7,
                           "notes": BASE_NOTES},
                "tracks": [{"instrument": "bell", "volume": 0.1, "notes": ["r:3", "A6", "r:3", "G6", "r:3", "C7", "r:3", "F6:4", "r:15"]}],
                "chords": {"style": "arpeggio", "instrument": "marimba", "volume": 0.2, "step": 0.5,
                           "chords": ["F", "C", "C7", "F", "Bb", "F", "C7", "F"], "beats": 4},
                "bass": {"pattern": "octave", "volume": 0.3},
                "drums": {"stepsPerBeat": 2, "volume": 0.26, "kick": "X...x...", "snare": "....x...", "hat": "x.x.x.x.",
                          "shaker": ".x.x.x.x"}},
    "EndingBGM": {"kind": "melody", "length": 12.8, "tempo": 150, "volume": 0.75, "seamless": True,
                  "melody": {"instrument": {"type": "square", "vibrato": 0.06}, "volume": 0.28, "legato": 0.8,
                             "notes": ["F5:0.5", "F5:0.5", "A5:0.5", "C6:0.5", "F6:2", "E6:0.5", "D6:0.5", "C6:0.5", "Bb5:0.5", "A5",
                                       "C6", "G5:0.5", "A5:0.5", "Bb5:0.5", "G5:0.5", "C6:2", "A5:0.5", "Bb5:0.5", "C6:0.5", "D6:0.5",
                                       "C6", "A5", "G5:0.5", "E5:0.5", "G5:0.5", "Bb5:0.5", "A5:2", "F5:2"]},
                  "chords": {"style": "block", "instrument": "pluck", "volume": 0.2, "chords": ["F", "Bb", "C7", "F", "Dm", "Bb", "C7", "F"],
                             "beats": 4},
                  "bass": {"pattern": "root", "volume": 0.32},
                  "drums": {"stepsPerBeat": 2, "volume": 0.3, "kick": "x...x...", "snare": "..x...x.", "hat": "xxxxxxxx"}},
}
EFFECTS = {
    "CheckButtonClick": {"kind": "pop", "length": 0.18, "from": 1400, "to": 520, "volume": 0.85, "fadeOut": 0.04},
    "CheckButtonOn": {"kind": "chime", "length": 1.0, "notes": ["F5", "A5", "C6", "F6"], "spacing": 0.08, "volume": 0.6},
    "TutorialIcon": {"kind": "slide", "length": 0.32, "from": "F5", "to": "F6", "instrument": "triangle", "volume": 0.55, "fadeOut": 0.1},
    "BubbleStart": {"kind": "bubble", "length": 0.8, "count": 16, "pitch": 700, "spread": 0.9, "volume": 0.55, "fadeIn": 0.03,
                    "fadeOut": 0.12},
    "Shower": {"kind": "shower", "length": 2.0, "brightness": 5600, "low": 700, "drops": 50, "volume": 0.42, "seamless": True},
    "Bar": {"kind": "chime", "length": 1.2, "notes": ["A5", "C6", "F6", "A6", "C7"], "spacing": 0.07, "volume": 0.6},
    # The basic drill's steady whirr and the fast drill's higher, busier buzz.
    "FreeTool": {"kind": "hum", "length": 1.6, "pitch": 180, "air": 0.35, "wobble": 0.03, "spinUp": 0, "spinDown": 0, "volume": 0.36,
                 "seamless": True},
    "PurchaseTool": {"kind": "hum", "length": 1.6, "pitch": 320, "air": 0.5, "wobble": 0.05, "spinUp": 0, "spinDown": 0, "volume": 0.4,
                     "seamless": True},
    "BreakNail": {"kind": "scrub", "length": 0.35, "rate": 14, "brightness": 4800, "volume": 0.65, "fadeOut": 0.1},
    "ItemButton": {"kind": "pop", "length": 0.12, "from": 1000, "to": 340, "volume": 0.7},
    "ColorChange": {"kind": "splash", "length": 0.5, "from": 5200, "to": 800, "drops": 12, "volume": 0.5, "fadeOut": 0.12},
    "ItemChange": {"kind": "sparkle", "length": 0.7, "count": 16, "low": 86, "high": 104, "volume": 0.5, "fadeOut": 0.15},
    "EndingSFX01": {"kind": "chime", "length": 1.1, "notes": ["F6", "A6", "C7", "F7"], "spacing": 0.06, "volume": 0.6},
    "EndingSFX02": {"kind": "melody", "length": 1.0, "tempo": 240, "volume": 0.7, "repeat": False, "fadeOut": 0.15,
                    "melody": {"instrument": "marimba", "volume": 0.6, "notes": ["F5:0.5", "A5:0.5", "C6:0.5", "F6:1.5"]},
                    "tracks": [{"instrument": "bell", "volume": 0.2, "notes": ["r:1.5", "C7:1.5"]}]},
    "EndingSFX03": {"kind": "sparkle", "length": 0.9, "count": 20, "volume": 0.5, "fadeOut": 0.2},
    # Played by the templates' animation events.
    "BubblePop": {"kind": "pop", "length": 0.1, "from": 1600, "to": 640, "volume": 0.6},
    "Sparkle": {"kind": "sparkle", "length": 0.8, "count": 12, "low": 90, "high": 106, "volume": 0.45, "fadeOut": 0.2},
}

# Zebbo's voice is lower than the guide's, a boy's beside her (espeak-ng's "m3"; festival 300
# cents down in English).
SPEAKERS = {"zebbo": speaker_voices("m3", 74, -300, speed=150, amplitude=115)}
CLIPS = [
    ('Intro01', 'zebbo', {"ko": "안녕! 나는 줄무늬 제보야!", "en": "Hi there! I'm Zebbo, with stripes!", "es": "¡Hola! ¡Soy Zebbo, el de las rayas!"}),
    ('Intro02', None, {"ko": "어머, 제보 손톱이 진흙투성이야. 낡은 매니큐어도 벗겨졌네!", "en": "Oh my, Zebbo's nails are all muddy, and the old polish is chipped!", "es": "¡Vaya! Las uñas de Zebbo están llenas de barro y el esmalte viejo está roto."}),
    ('Intro03', None, {"ko": "우리가 제보 손톱을 반짝반짝 예쁘게 꾸며 주자!", "en": "Let's make Zebbo's nails sparkly and pretty!", "es": "¡Vamos a dejar las uñas de Zebbo brillantes y bonitas!"}),
    ('IntroTutorial01', None, {"ko": "먼저 보글보글 거품으로 손을 깨끗이 씻어 줘.", "en": "First, we wash the hands with lots of bubbles.", "es": "Primero, lavamos las manos con muchas burbujas."}),
    ('IntroTutorial02', None, {"ko": "그다음엔 드릴로 낡은 매니큐어를 벗겨 줘.", "en": "Then we take off the old polish with the drills.", "es": "Luego quitamos el esmalte viejo con los taladros."}),
    ('IntroTutorial03', None, {"ko": "그리고 손톱마다 예쁜 색을 칠해 줘.", "en": "Next, we paint every nail a pretty colour.", "es": "Después pintamos cada uña de un color bonito."}),
    ('IntroTutorial04', None, {"ko": "마지막으로 네일 아트랑 장신구를 골라 줘!", "en": "Last, we pick nail art and something shiny to wear!", "es": "¡Por último, elegimos dibujos para las uñas y algo brillante!"}),
    # The goodbye fits the 1.5 s the intro waits before stage 1 stops the speech.
    ('IntroTutorial05', None, {"ko": "잘 놀아!", "en": "Have fun!", "es": "¡A jugar!"}),
    ('Stage01Tutorial01', None, {"ko": "비누를 손에 대고 문질러 봐!", "en": "Rub the soap over Zebbo's hands!", "es": "¡Frota el jabón sobre las manos de Zebbo!"}),
    ('Stage01Tutorial02', None, {"ko": "이제 샤워기로 거품을 헹궈 줘!", "en": "Now rinse the bubbles off with the shower!", "es": "¡Ahora quita las burbujas con la ducha!"}),
    ('Stage01StepOneVoice01', 'zebbo', {"ko": "간지러워!", "en": "That tickles!", "es": "¡Me hace cosquillas!"}),
    ('Stage01StepOneVoice02', 'zebbo', {"ko": "거품이 보글보글!", "en": "So many bubbles!", "es": "¡Cuántas burbujas!"}),
    ('Stage01StepOneVoice03', 'zebbo', {"ko": "음, 좋은 냄새!", "en": "Mmm, it smells nice!", "es": "¡Mmm, qué bien huele!"}),
    ('Stage01Clear01', 'zebbo', {"ko": "와, 손이 깨끗해졌어!", "en": "Wow, my hands are all clean!", "es": "¡Guau, mis manos están limpias!"}),
    ('Stage02Tutorial01', None, {"ko": "드릴을 손톱에 대고 낡은 매니큐어를 벗겨 줘!", "en": "Hold a drill on each nail to take the old polish off!", "es": "¡Pon un taladro sobre cada uña para quitar el esmalte viejo!"}),
    ('Stage02Induce01', 'zebbo', {"ko": "위잉, 간질간질해!", "en": "Bzzz! That buzzes!", "es": "¡Bzzz! ¡Cómo vibra!"}),
    ('Stage02Induce02', 'zebbo', {"ko": "다른 손톱도 해 줘!", "en": "Do the other nails too!", "es": "¡Haz también las otras uñas!"}),
    ('Stage02Induce03', 'zebbo', {"ko": "빠른 드릴도 써 봐!", "en": "Try the fast drill too!", "es": "¡Prueba también el taladro rápido!"}),
    ('Stage03Tutorial01', None, {"ko": "손톱을 누르고 색을 골라 봐!", "en": "Tap a nail, then pick a colour!", "es": "¡Toca una uña y elige un color!"}),
    ('Stage03Tutorial02', None, {"ko": "어떤 색으로 칠해 볼까? 손톱을 눌러 봐!", "en": "Which colour shall we paint? Tap a nail!", "es": "¿De qué color la pintamos? ¡Toca una uña!"}),
    ('Stage03Tutorial03', None, {"ko": "여섯 손톱을 모두 칠해 줘!", "en": "Paint all six nails!", "es": "¡Pinta las seis uñas!"}),
    ('Stage03TwoTapVoice01', 'zebbo', {"ko": "우와, 정말 예쁜 색이다!", "en": "Ooh, what a pretty colour!", "es": "¡Oh, qué color tan bonito!"}),
    ('Stage04Tutorial01', None, {"ko": "네일 아트랑 장신구를 골라 봐!", "en": "Choose nail art and something shiny to wear!", "es": "¡Elige dibujos para las uñas y algo brillante!"}),
    ('Ending01', 'zebbo', {"ko": "내 손톱 좀 봐! 반짝반짝해!", "en": "Look at my nails! They sparkle!", "es": "¡Mira mis uñas! ¡Brillan!"}),
    ('Ending02', 'zebbo', {"ko": "고마워! 손톱이 너무 예뻐!", "en": "Thank you! My nails are so pretty!", "es": "¡Gracias! ¡Mis uñas son preciosas!"}),
    ('Ending03', 'zebbo', {"ko": "모두에게 자랑해야지!", "en": "I'm going to show everyone!", "es": "¡Se las voy a enseñar a todos!"}),
    ('Ending04', 'zebbo', {"ko": "나를 눌러 봐!", "en": "Tap me!", "es": "¡Tócame!"}),
]


def main():
    write_sound_table("zebb", MUSIC, EFFECTS)
    write_speech("zebb", GUIDE_VOICES, SPEAKERS, CLIPS,
                 comment="Lines of the nail game: the guide Wub speaks the intro and the tutorials, Zebbo its own lines. "
                         "Written by content/zebb_sounds.py.")


if __name__ == "__main__":
    main()
