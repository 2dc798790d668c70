#!/usr/bin/env python3
"""Writes the storyboards of the four menu videos and the intro clips into content/.videos/.

A storyboard is data (format in content/.videos/README.md); this script only saves typing: the
characters' rigs, the walk-ins and the cleaning steps are written once and reused by every film.
Run `python3 content/.videos/storyboards.py` after changing it and commit the JSON it writes; the
build renders the JSON (makeover-video), not this script.
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
C = "miro_art/character/"
HAIR = {"dirty": "#8FA391", "wet": "#35A08E", "dry": "#27BF97", "pink": "#FF4077", "gold": "#FFBB33",
        "violet": "#9C57FF"}
HAIR_PARTS = ["hair_back", "hair_frizz", "hair_fringe", "strand_0", "strand_1", "strand_2"]


def part(name, sprite, at=(0, 0), order=0, **extra):
    p = {"name": name, "sprite": sprite, "at": list(at), "order": order}
    p.update(extra)
    return p


def miro_rig():
    parts = [
        part("arm_l", C + "miro_arm_basic", (-106, -52), 0, rot=-12, swing=[6, 1.6]),
        part("body", C + "miro_body_cape", order=1),
        part("necklace", "", order=2),
        part("arm_r", C + "miro_arm_basic", (106, -52), 3, rot=12, scaleX=-1, swing=[-6, 1.6]),
        part("hair_back", C + "miro_hair_back_tint", order=4, color=HAIR["dirty"]),
        part("face", C + "miro_face", order=5),
        part("blush", C + "miro_blush", order=6),
        part("eyes", C + "miro_eyes_squint", order=7),
        part("mouth", C + "miro_mouth_wavy", order=7),
        part("hair_frizz", C + "miro_hair_frizz_tint", order=8, color=HAIR["dirty"]),
        part("hair_fringe", C + "miro_hair_fringe_tint", order=9, color=HAIR["dirty"]),
        part("strand_0", C + "miro_strand_0_tint", (-114, 416), 10, color=HAIR["dirty"]),
        part("strand_1", C + "miro_strand_1_tint", (0, 472), 10, color=HAIR["dirty"]),
        part("strand_2", C + "miro_strand_2_tint", (178, 340), 10, color=HAIR["dirty"]),
        part("hair_tie", C + "miro_hair_tie", (178, 344), 11),
        part("hair_dirt", C + "miro_hair_dirt", order=12),
        part("shine", "", order=12),
        part("drops", "", order=13),
        part("foam_0", "", (-170, 360), 15),
        part("foam_1", "", (40, 470), 15),
        part("foam_2", "", (200, 380), 15),
        part("foam_3", "", (-40, 300), 15),
        part("acsr_head", "", order=14),
    ]

    def tint(colour, keep=HAIR_PARTS):
        return {p: {"color": colour} for p in keep}

    foam = {"foam_0": "miro_art/stage1/foam_spot_l", "foam_1": "miro_art/stage1/foam_spot_m",
            "foam_2": "miro_art/stage1/foam_spot_s", "foam_3": "miro_art/stage1/foam_spot_m"}
    no_foam = {k: None for k in foam}
    happy = {"eyes": C + "miro_eyes_happy", "mouth": C + "miro_mouth_smile"}
    states = {
        "messy": {},
        "surprised": {"eyes": C + "miro_eyes_surprised", "mouth": C + "miro_mouth_o"},
        "foamy": dict(foam, eyes=C + "miro_eyes_closed", mouth=C + "miro_mouth_grin"),
        "wet": dict(tint(HAIR["wet"]), **no_foam, hair_dirt=None, hair_frizz=None, shine=C + "miro_hair_wet_shine",
                    eyes=C + "miro_eyes_closed", mouth=C + "miro_mouth_open"),
        "dry": dict(tint(HAIR["dry"]), **no_foam, hair_dirt=None, hair_frizz=None, **happy),
        "colored": dict(tint(HAIR["pink"], ["hair_back", "hair_fringe"]), **no_foam, hair_dirt=None, hair_frizz=None,
                        strand_0=C + "miro_strand_0_color1", strand_1=C + "miro_strand_1_color1",
                        strand_2=C + "miro_strand_2_color1", eyes=C + "miro_eyes_surprised",
                        mouth=C + "miro_mouth_open"),
    }

    def look(body, arm, head=None, neck=None, colour="pink", index=1):
        s = dict(tint(HAIR[colour], ["hair_back", "hair_fringe"]), **no_foam, hair_dirt=None, hair_frizz=None,
                 body=C + "miro_body_" + body, arm_l=C + "miro_arm_" + arm, arm_r=C + "miro_arm_" + arm,
                 eyes=C + "miro_eyes_happy", mouth=C + "miro_mouth_grin")
        for i in range(3):
            s["strand_%d" % i] = C + "miro_strand_%d_color%d" % (i, index)
        s["acsr_head"] = C + "miro_acsr_" + head if head else None
        s["necklace"] = C + "miro_acsr_" + neck if neck else None
        return s

    states["princess"] = look("princess", "princess", "crown", "necklace")
    states["sailor"] = look("sailor", "sailor", "bow", None, "gold", 2)
    states["tutu"] = look("tutu", "tutu", "flowers", None, "violet", 3)
    states["raincoat"] = look("raincoat", "raincoat", "bunny", "scarf", "pink", 1)
    states["sport"] = look("sport", "sport", "glasses", None, "gold", 2)
    states["pajama"] = look("pajama", "pajama", None, None, "dry", 0)
    states["pajama"]["eyes"] = C + "miro_eyes_closed"
    states["pajama"]["mouth"] = C + "miro_mouth_cat"
    return {"parts": parts, "states": states}


def wub_rig():
    w = "miro_art/wub/"
    return {"parts": [part("body", w + "wub_idle")],
            "states": {"idle": {}, "hi": {"body": w + "wub_hi"}, "talk": {"body": w + "wub_talk"},
                       "blink": {"body": w + "wub_blink"}, "out": {"body": w + "wub_out"}}}


def prop(sprite, keys, order=30):
    return {"sprite": sprite, "order": order, "keys": keys}


def hide(t):
    return {"t": t, "alpha": 0, "ease": "step"}


def guide(enter, leave, x=640, y=-470, talk=()):
    """The guide pops up from the bottom corner, waves, talks, and slides away."""
    states = [{"t": 0, "state": "hi"}]
    for start, end in talk:
        states += [{"t": start, "state": "talk"}, {"t": end, "state": "idle"}]
    return {"rig": "wub", "order": 40, "states": states, "keys": [
        {"t": 0, "x": x, "y": -1100, "scale": 0.7},
        {"t": enter, "y": -1100},
        {"t": enter + 0.8, "y": y, "ease": "outBack"},
        {"t": leave, "y": y},
        {"t": leave + 0.7, "y": -1100, "ease": "in"}]}


def sparkles(frm, to, sprite, area, count=12, rise=160, life=1.4, scale=(0.5, 1.0), seed=1, order=60):
    return {"from": frm, "to": to, "sprite": sprite, "area": area, "count": count, "rise": rise, "life": life,
            "scale": list(scale), "seed": seed, "order": order}


def title(frm, to, text, y=390, size=92, outline="#B04A9A"):
    return {"from": frm, "to": to, "text": text, "y": y, "size": size, "outline": outline}


SND = "miro_stage_sound/"


def makeover_story(film, name_text, lines, looks, length=37.0):
    """A messy Miro is washed, rinsed, dried, coloured and dressed, then shows off."""
    miro = {"rig": "miro", "order": 20, "bob": [14, 0.28], "keys": [
        {"t": 0, "x": -1400, "y": -120, "scale": 0.62},
        {"t": 2.0, "x": -1400},
        {"t": 5.0, "x": -150, "ease": "out"},
        {"t": 26.0, "x": -150},
        {"t": 27.0, "x": 0, "scale": 0.66},
        {"t": 29.0, "y": -60, "ease": "out"},
        {"t": 29.5, "y": -120, "ease": "in"},
        {"t": 30.3, "y": -40, "ease": "out"},
        {"t": 30.8, "y": -120, "ease": "in"}],
        "states": [{"t": 0, "state": "messy"}, {"t": 5.2, "state": "surprised"}, {"t": 8.6, "state": "foamy"},
                   {"t": 14.2, "state": "wet"}, {"t": 18.6, "state": "dry"}, {"t": 22.6, "state": "colored"}]}
    t = 26.6
    for look in looks:
        miro["states"].append({"t": t, "state": look})
        t += (length - 1.5 - 26.6) / len(looks)
    miro["states"].sort(key=lambda s: s["t"])
    # Miro only bobs while walking in: the bob is on the walk's own rig copy below.
    walker = dict(miro)
    tools = [
        prop("miro_art/stage1/tool_shampoo", [hide(0), {"t": 8.0, "x": 700, "y": 200, "alpha": 0, "ease": "step"},
                                              {"t": 8.1, "alpha": 1}, {"t": 9.0, "x": 60, "y": 160},
                                              {"t": 10.2, "x": -160, "y": 200}, {"t": 11.4, "x": 80, "y": 120},
                                              {"t": 12.6, "x": -100, "y": 180}, {"t": 13.6, "x": 700, "y": 300},
                                              {"t": 13.7, "alpha": 0}]),
        prop("miro_art/stage1/tool_shower", [hide(0), {"t": 13.8, "x": 800, "y": 380, "ease": "step"},
                                             {"t": 13.9, "alpha": 1}, {"t": 14.6, "x": 160, "y": 330},
                                             {"t": 16.0, "x": -220, "y": 330}, {"t": 17.3, "x": 150, "y": 330},
                                             {"t": 18.1, "x": 800, "y": 380}, {"t": 18.2, "alpha": 0}]),
        prop("miro_art/stage2/tool_dryer_basic", [hide(0), {"t": 18.2, "x": 820, "y": 140, "ease": "step", "rot": 10},
                                                  {"t": 18.3, "alpha": 1}, {"t": 19.0, "x": 330, "y": 160},
                                                  {"t": 20.4, "x": 300, "y": 80, "rot": 0},
                                                  {"t": 21.6, "x": 340, "y": 200, "rot": 15},
                                                  {"t": 22.3, "x": 900, "y": 160}, {"t": 22.4, "alpha": 0}]),
    ]
    board = {
        "length": length,
        "background": "#BDE4FF",
        "music": SND + "BaseBGM.clip.json",
        "musicVolume": 0.35,
        "scenes": [{"at": 0, "sprite": "miro_art/bg/bg_intro"}, {"at": 8.0, "sprite": "miro_art/bg/bg_bathroom"},
                   {"at": 18.2, "sprite": "miro_art/bg/bg_salon"}, {"at": 26.0, "sprite": "miro_art/bg/bg_ending"}],
        "actors": [walker, guide(0.6, 7.2, talk=[(1.2, 4.2), (4.6, 7.0)])] + tools,
        "particles": [
            sparkles(0.4, 4.0, "miro_art/fx/fx_star", [-900, 200, 1800, 200], 10, 80, 1.6, seed=2),
            sparkles(8.6, 14.0, "miro_art/stage1/foam_bubble", [-300, 150, 600, 400], 40, 260, 1.6, (0.6, 1.4), 3),
            sparkles(14.2, 18.2, "miro_art/stage1/water_drop_m", [-320, 250, 640, 250], 40, -420, 1.0, (0.5, 0.9), 4),
            sparkles(18.6, 22.4, "miro_art/stage2/fx_wind_swirl", [0, 0, 300, 400], 14, 60, 1.2, (0.5, 0.8), 5),
            sparkles(22.6, 25.8, "miro_art/fx/fx_paint_splash", [-300, 150, 600, 350], 10, 40, 1.0, (0.4, 0.7), 6),
            sparkles(26.5, length, "miro_art/fx/fx_confetti_0", [-960, 300, 1920, 300], 40, -500, 2.0, (0.8, 1.2), 7),
            sparkles(26.5, length, "miro_art/fx/fx_confetti_3", [-960, 300, 1920, 300], 40, -450, 2.2, (0.8, 1.2), 8),
            sparkles(27.0, length, "miro_art/fx/fx_heart", [-500, -200, 1000, 300], 16, 300, 1.6, (0.5, 0.9), 9),
            sparkles(27.0, length, "miro_art/fx/fx_sparkle", [-400, 0, 800, 500], 20, 80, 1.0, (0.4, 0.8), 10),
        ],
        "titles": [title(0.3, 4.6, name_text), title(length - 6.0, length - 0.4, {
            "ko": "짜잔!", "en": "Ta-da!", "es": "¡Tachán!"}, y=400, size=120)],
        "effects": [
            {"t": 0.6, "sound": SND + "Whoosh.clip.json", "volume": 0.6},
            {"t": 8.6, "sound": SND + "BubbleStart.clip.json"},
            {"t": 10.0, "sound": SND + "BubblePop.clip.json"}, {"t": 11.5, "sound": SND + "BubblePop.clip.json"},
            {"t": 13.0, "sound": SND + "BubblePop.clip.json"},
            {"t": 14.2, "sound": SND + "Shower.clip.json", "volume": 0.6},
            {"t": 18.6, "sound": SND + "Whoosh.clip.json"}, {"t": 20.2, "sound": SND + "Whoosh.clip.json"},
            {"t": 22.6, "sound": SND + "ColorChange.clip.json"},
            {"t": 26.6, "sound": SND + "ItemChange.clip.json"},
            {"t": 27.0, "sound": SND + "EndingSFX01.clip.json"},
            {"t": 29.0, "sound": SND + "Sparkle.clip.json"},
            {"t": 30.5, "sound": SND + "EndingSFX02.clip.json"},
        ],
        "narration": [{"t": t0, "clip": "%s_%02d" % (film, i + 1)} for i, t0 in enumerate(lines)],
    }
    return board


def intro_story(stage):
    w, h = stage
    portrait = h > w
    y_guide = -h / 2 + 120
    return {
        "length": 5.0,
        "stage": [w, h],
        "background": "#7ADEFF",
        "music": SND + "EndingSFX03.clip.json",
        "musicVolume": 0.8,
        "scenes": [{"at": 0, "sprite": "miro_art/bg/bg_intro"}],
        "actors": [{"rig": "wub", "order": 40, "states": [{"t": 0, "state": "idle"}, {"t": 1.4, "state": "hi"},
                                                           {"t": 3.6, "state": "blink"}, {"t": 3.8, "state": "hi"}],
                    "keys": [{"t": 0, "x": 0, "y": -h / 2 - 500, "scale": 0.9 if portrait else 0.75},
                             {"t": 0.4, "y": -h / 2 - 500}, {"t": 1.4, "y": y_guide, "ease": "outBack"},
                             {"t": 2.6, "y": y_guide + 30}, {"t": 3.4, "y": y_guide}]}],
        "particles": [sparkles(0.8, 5.0, "miro_art/fx/fx_sparkle", [-w / 2, 0, w, h / 2 - 100], 24, 60, 1.2, seed=11),
                      sparkles(1.2, 5.0, "miro_art/fx/fx_star", [-w / 2, -h / 4, w, h / 2], 16, 120, 1.6, seed=12)],
        "titles": [title(1.6, 4.9, {"ko": "메이크오버 프렌즈", "en": "Makeover Friends", "es": "Amigos Makeover"},
                         y=h * 0.28, size=150 if portrait else 140, outline="#7A3FA0")],
        "effects": [{"t": 0.4, "sound": SND + "Whoosh.clip.json", "volume": 0.7},
                    {"t": 1.6, "sound": SND + "Sparkle.clip.json"}],
    }


FILMS = {
    "video_makeover": {
        "name": {"ko": "메이크오버 프렌즈!", "en": "Makeover Friends!", "es": "¡Amigos Makeover!"},
        "looks": ["princess", "sailor", "tutu", "raincoat"],
        "lines": [1.2, 4.6, 9.0, 14.6, 19.0, 23.0, 27.2, 30.6],
        "speech": [
            ("wub", "안녕! 오늘은 친구들이 변신하는 날이야!",
             "Hi! I'm Wub. Today my friends get a big makeover!",
             "¡Hola! Soy Wub. ¡Hoy mis amigos se ponen guapísimos!"),
            ("wub", "어머, 미로 머리가 엉망이네! 우리가 도와주자!",
             "Oh my, Miro's hair is a mess! Let's help!",
             "¡Ay, el pelo de Miro está hecho un lío! ¡Vamos a ayudar!"),
            ("miro", "보글보글 거품으로 깨끗하게!", "Bubbly foam makes it clean!", "¡Espuma con burbujas para limpiar!"),
            ("miro", "쏴아, 물로 헹궈요!", "Splash! Rinse with water!", "¡Chof! ¡A enjuagar con agua!"),
            ("miro", "윙윙, 보송보송 말려요!", "Whoosh, dry and fluffy!", "¡Fuuu, seco y esponjoso!"),
            ("miro", "예쁜 색깔도 칠해요!", "Now a pretty colour!", "¡Ahora un color bonito!"),
            ("miro", "어떤 옷을 입을까? 이것도 좋고 저것도 좋아!", "Which outfit? I love them all!",
             "¿Qué ropa me pongo? ¡Me gusta toda!"),
            ("wub", "멋지다! 이제 네 차례야!", "Wonderful! Now it's your turn!", "¡Genial! ¡Ahora te toca a ti!"),
        ],
    },
    "video_miro": {
        "name": {"ko": "미로의 헤어 데이", "en": "Miro's Hair Day", "es": "El día de pelo de Miro"},
        "looks": ["princess"],
        "lines": [1.2, 5.2, 9.0, 14.6, 19.0, 23.0, 28.0],
        "speech": [
            ("wub", "저기 봐, 미로가 와!", "Look, here comes Miro!", "¡Mira, ahí viene Miro!"),
            ("miro", "앗, 내 머리가 엉망이야!", "Oh no, my hair is all messy!", "¡Oh, no, mi pelo está hecho un lío!"),
            ("miro", "샴푸로 쓱싹쓱싹, 거품이 가득!", "Scrub, scrub! Lots of bubbles!",
             "¡Frota, frota! ¡Cuántas burbujas!"),
            ("miro", "따뜻한 물로 헹궈요.", "Rinse it with warm water.", "Enjuaga con agua tibia."),
            ("miro", "드라이어로 보송보송!", "The dryer makes it soft!", "¡El secador lo deja suave!"),
            ("miro", "분홍색으로 칠해 볼까?", "Shall we try pink?", "¿Probamos el rosa?"),
            ("miro", "짜잔! 왕관도 썼어요. 정말 예쁘죠?", "Ta-da! I have a crown too. Pretty, right?",
             "¡Tachán! También tengo corona. ¿A que es bonita?"),
        ],
    },
    "video_zebb": {
        "name": {"ko": "반짝반짝 파티 준비", "en": "Ready for the Sparkle Party", "es": "Listos para la fiesta brillante"},
        "looks": ["tutu", "sport", "raincoat"],
        "lines": [1.2, 5.2, 9.0, 14.6, 19.0, 23.0, 27.2, 30.8],
        "speech": [
            ("wub", "제보의 반짝반짝 파티가 열려요!", "Zebbo is having a sparkle party!",
             "¡Zebbo hace una fiesta brillante!"),
            ("miro", "파티에 가려면 준비해야지!", "I need to get ready for the party!",
             "¡Tengo que prepararme para la fiesta!"),
            ("miro", "거품 목욕 시작!", "Bubble bath time!", "¡Hora del baño de burbujas!"),
            ("miro", "쏴아아, 시원해!", "Splash! So fresh!", "¡Chof! ¡Qué fresquito!"),
            ("miro", "윙윙 바람 솔솔.", "Whoosh goes the wind.", "Fuuu, sopla el viento."),
            ("miro", "반짝이는 색깔!", "A sparkly colour!", "¡Un color brillante!"),
            ("miro", "발레 옷, 운동복, 비옷! 뭘 입을까?", "Tutu, sports, or raincoat? Which one?",
             "¿Tutú, deporte o impermeable? ¿Cuál?"),
            ("wub", "모두 준비 끝! 파티하러 가자!", "All ready! Let's go party!", "¡Todo listo! ¡Vamos a la fiesta!"),
        ],
    },
    "video_tuvi": {
        "name": {"ko": "투비와 예쁜 하루", "en": "A Pretty Day with Tuvi", "es": "Un día bonito con Tuvi"},
        "looks": ["pajama", "sailor"],
        "lines": [1.2, 5.2, 9.0, 14.6, 19.0, 23.0, 27.2, 30.8],
        "speech": [
            ("wub", "투비가 미로에게 멋진 하루를 선물한대요!", "Tuvi has a pretty day planned for Miro!",
             "¡Tuvi ha preparado un día bonito para Miro!"),
            ("miro", "좋아! 먼저 깨끗하게 씻자!", "Yay! First, let's get clean!", "¡Bien! ¡Primero, a lavarse!"),
            ("miro", "뽀글뽀글 거품 놀이!", "Bubble, bubble, foam time!", "¡Burbujas, burbujas, espuma!"),
            ("miro", "물방울이 톡톡!", "Drip, drop, water drops!", "¡Plic, ploc, gotitas de agua!"),
            ("miro", "따뜻한 바람이 좋아.", "I like the warm wind.", "Me gusta el aire calentito."),
            ("miro", "예쁜 분홍색!", "Pretty pink!", "¡Rosa bonito!"),
            ("miro", "잠옷도 귀엽고, 세일러복도 멋져!", "Pyjamas are cute, the sailor suit is smart!",
             "¡El pijama es mono y el de marinero elegante!"),
            ("wub", "투비, 고마워! 너도 해 볼래?", "Thank you, Tuvi! Want to try too?",
             "¡Gracias, Tuvi! ¿Quieres probar tú?"),
        ],
    },
}

VOICES = {
    "ko": {"voice": "ko+f3", "pitch": 62, "speed": 140, "amplitude": 110},
    "en": {"voice": "en-us+f3", "pitch": 62, "speed": 145, "amplitude": 120},
    "es": {"voice": "es+f3", "pitch": 62, "speed": 140, "amplitude": 100},
}
MIRO_VOICE = {
    "ko": {"voice": "ko+f4", "pitch": 80, "speed": 150, "amplitude": 110},
    "en": {"voice": "en-us+f4", "pitch": 82, "speed": 150, "amplitude": 120},
    "es": {"voice": "es+f4", "pitch": 80, "speed": 145, "amplitude": 100},
}


def write(name, doc):
    with open(os.path.join(HERE, name), "w", encoding="utf-8") as f:
        json.dump(doc, f, ensure_ascii=False, indent=2)
        f.write("\n")


def main():
    write("rigs.json", {"miro": miro_rig(), "wub": wub_rig()})
    clips = []
    for film, film_data in FILMS.items():
        write(film + ".json", makeover_story(film, film_data["name"], film_data["lines"], film_data["looks"]))
        for i, (speaker, ko, en, es) in enumerate(film_data["speech"]):
            clip = {"path": "%s/%s_%02d" % (film, film, i + 1), "lines": {"ko": ko, "en": en, "es": es}}
            if speaker == "miro":
                clip["speaker"] = "miro"
            clips.append(clip)
    write("video_lines.json", {"comment": "Spoken lines of the menu videos; written by storyboards.py.",
                               "voices": VOICES, "speakers": {"miro": MIRO_VOICE}, "clips": clips})
    write("intro_landscape.json", intro_story((1920, 886)))
    write("intro_portrait.json", intro_story((886, 1920)))


if __name__ == "__main__":
    main()
