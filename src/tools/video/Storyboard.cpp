/*
 * Turns a JSON film description into pictures and sound. Load resolves the sprites, rigs, texts
 * and sounds for one language up front and throws when something named cannot be found, so
 * rendering works on loaded data. DrawFrame paints the picture for a time t from that data alone,
 * carrying nothing over from other frames but a cache of scaled backgrounds, so frames can be
 * drawn in any order. MixSound renders the whole soundtrack in one go, on the same clock in
 * seconds.
 */
#include "tools/video/Storyboard.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/audio/AudioSynth.h"
#include "platform/render/ShapeSprite.h"
#include "tools/video/TitleLettering.h"

namespace makeover::video {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Seconds a new background takes to fade in. The one before is drawn for just as long past its
// end, so that the fade has a picture beneath it.
constexpr double kSceneFade = 0.6;
constexpr double kTitleFade = 0.35;
/// Gap kept after a spoken line before the next one may start.
constexpr double kSpeechGap = 0.3;

[[noreturn]] void Fail(const std::string& why) { throw std::runtime_error(why); }

// A missing key gives the fallback, but a key that is present and malformed throws, so a typing
// error cannot pass as the default colour.
engine::Rgba Colour(const json& j, const char* key, engine::Rgba fallback) {
    if (!j.contains(key)) return fallback;
    engine::Rgba c;
    if (!j[key].is_string() || !engine::ParseHtmlColor(j[key].get<std::string>(), c))
        Fail(std::string("bad colour in '") + key + "'");
    return c;
}

// Finds art and sound files by trying the folders in order; the first that has the file wins. It
// keeps a reference to the folders, so it must not outlive them; Load uses it only as a local.
class Art {
public:
    explicit Art(const SourceFolders& f) : m_folders(f) {}

    // An empty path yields null, which stands for drawing nothing. A loaded sprite is remembered,
    // so each later request for the path returns the same object, and scenes that show the same
    // picture then share one entry in DrawFrame's background cache.
    engine::SpritePtr Sprite(const std::string& path) {
        if (path.empty()) return nullptr;
        if (auto it = m_sprites.find(path); it != m_sprites.end()) return it->second;
        for (const std::string& root : m_folders.art) {
            const fs::path file = fs::path(root) / (path + ".sprite.json");
            if (fs::exists(file)) {
                auto s = engine::ShapeSprite::LoadFile(file.string());
                // A file that exists but fails to load ends the search; a later folder is not
                // tried in its place.
                if (!s) Fail("the sprite '" + path + "' does not draw");
                return m_sprites[path] = s;
            }
        }
        Fail("no sprite '" + path + "' in the art folders");
    }

    // Takes the path with its extension, unlike Sprite, and loads the file anew on each call.
    std::shared_ptr<const engine::AudioClip> Sound(const std::string& path) {
        for (const std::string& root : m_folders.art) {
            const fs::path file = fs::path(root) / path;
            if (fs::exists(file)) {
                auto clip = engine::AudioClip::Load(file.string());
                if (!clip) Fail("the sound '" + path + "' does not load");
                return clip;
            }
        }
        Fail("no sound '" + path + "' in the art folders");
    }

    // Builds paths such as speech/film/res-en/clip.wav. There is no falling back to English here
    // as there is for titles: a missing recording stops the load.
    std::shared_ptr<const engine::AudioClip> Speech(const std::string& film, const std::string& language,
                                                   const std::string& clip) {
        const fs::path file = fs::path(m_folders.speech) / film / ("res-" + language) / (clip + ".wav");
        auto c = engine::AudioClip::LoadWav(file.string(), clip);
        if (!c) Fail("no spoken line " + file.string());
        return c;
    }

private:
    const SourceFolders& m_folders;
    std::map<std::string, engine::SpritePtr> m_sprites;
};

// Builds the parts in drawing order, then the named states, each a map from part name to the look
// that replaces the part's own.
std::shared_ptr<const Rig> LoadRig(const json& j, Art& art) {
    auto rig = std::make_shared<Rig>();
    for (const json& p : j.at("parts")) {
        Part part;
        part.name = p.value("name", "");
        part.sprite = art.Sprite(p.value("sprite", ""));
        if (p.contains("at")) {
            part.x = p["at"].at(0);
            part.y = p["at"].at(1);
        }
        part.rot = p.value("rot", 0.0f);
        part.scaleX = p.value("scaleX", 1.0f);
        part.scaleY = p.value("scaleY", 1.0f);
        part.order = p.value("order", 0);
        part.color = Colour(p, "color", part.color);
        if (p.contains("swing")) {
            part.swingDegrees = p["swing"].at(0);
            // The lower bound keeps DrawFrame from dividing by zero when it works out the swing.
            part.swingPeriod = std::max(0.05f, p["swing"].at(1).get<float>());
        }
        rig->parts.push_back(std::move(part));
    }
    // Parts are drawn from first to last, so a higher order lies on top; the stable sort leaves
    // equal orders as the file lists them.
    std::stable_sort(rig->parts.begin(), rig->parts.end(), [](const Part& a, const Part& b) { return a.order < b.order; });
    if (j.contains("states"))
        for (const auto& [state, looks] : j["states"].items()) {
            rig->states[state];  // a state may change nothing (the rig's own look)
            for (const auto& [partName, value] : looks.items()) {
                // Looks are matched by name while drawing, where an unknown name would simply have
                // no effect, so it is refused here.
                const bool known = std::any_of(rig->parts.begin(), rig->parts.end(),
                                               [&](const Part& p) { return p.name == partName; });
                if (!known) Fail("state '" + state + "' names no part '" + partName + "'");
                Look look;
                // A look takes one of three forms. An object may change sprite, colour or both,
                // and keeps the part's own sprite if it names none. A string changes the sprite
                // alone. Null leaves the look without a sprite, which hides the part in that
                // state.
                if (value.is_object()) {
                    const Part& part = *std::find_if(rig->parts.begin(), rig->parts.end(),
                                                     [&](const Part& p) { return p.name == partName; });
                    look.sprite = value.contains("sprite") ? art.Sprite(value["sprite"].get<std::string>()) : part.sprite;
                    // Without a colour the look's own stays unset, and DrawFrame then keeps the
                    // part's tint. The white fallback is never reached, since the key was just
                    // tested.
                    if (value.contains("color")) look.color = Colour(value, "color", engine::Rgba::White());
                } else if (!value.is_null()) {
                    look.sprite = art.Sprite(value.get<std::string>());
                }
                rig->states[state][partName] = look;
            }
        }
    return rig;
}

// Maps progress from 0 to 1 onto eased progress that starts at 0 and ends at 1. At u = 0.25, "in"
// gives 0.0625, "out" 0.4375 and the smooth curve at the end about 0.156. That last curve also
// serves any name not listed.
double Ease(const std::string& ease, double u) {
    u = std::clamp(u, 0.0, 1.0);
    if (ease == "linear") return u;
    if (ease == "in") return u * u;
    if (ease == "out") return 1 - (1 - u) * (1 - u);
    // Overshoots before settling: at u = 0.6 the result is about 1.10. Values interpolated with it
    // can therefore leave the range between their two keys.
    if (ease == "outBack") {
        const double c1 = 1.70158, c3 = c1 + 1;
        return 1 + c3 * std::pow(u - 1, 3) + c1 * std::pow(u - 1, 2);
    }
    if (ease == "step") return u < 1 ? 0 : 1;
    return u * u * (3 - 2 * u);  // inOut
}

// Interpolates an actor's pose at time t. The keys must be non-empty and in time order, which Load
// checks. Before the first key and after the last, the nearest one holds.
Key KeyAt(const std::vector<Key>& keys, double t) {
    if (t <= keys.front().t) return keys.front();
    if (t >= keys.back().t) return keys.back();
    // Finds the first key later than t. The two returns above guarantee that it exists and has a
    // predecessor. Of two keys at the same time the second is taken as the start, so such a pair
    // makes a hard cut.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](double v, const Key& k) { return v < k.t; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const double span = b.t - a.t;
    // The easing belongs to the key being approached. With x = 0 at t = 1 and x = 100 at t = 3,
    // time 1.5 gives u = 0.25, and "inOut" puts x at about 15.6.
    const float e = static_cast<float>(Ease(b.ease, span > 0 ? (t - a.t) / span : 1));
    auto lerp = [e](float p, float q) { return p + (q - p) * e; };
    // Angles are interpolated as plain numbers: from 350 to 10 the actor turns back through 340
    // degrees, not forward through 20.
    return {t, lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.scale, b.scale), lerp(a.rot, b.rot), lerp(a.alpha, b.alpha), b.ease};
}

// Scrambles the bits so that neighbouring inputs give unrelated outputs. Unsigned arithmetic
// wraps, so the result is the same on every platform.
std::uint32_t Hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Gives a number from 0 up to but not including 1 that depends only on its arguments, so a
// particle keeps its traits from frame to frame. The salt separates the draws made for one
// particle. Only 24 bits are used because a float holds them exactly; more could round up to 1.
float Random01(std::uint32_t seed, std::uint32_t i, std::uint32_t salt) {
    return static_cast<float>(Hash(seed * 7919u + i * 104729u + salt) & 0xFFFFFF) / static_cast<float>(0x1000000);
}

// Clamps first, because eased values may overshoot and would wrap round in a byte; 0.5 becomes
// 128.
std::uint8_t Alpha(float a) { return static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)); }

// A plain string serves every language. An object is searched for the language asked for, then for
// English.
std::string TextFor(const json& text, const std::string& language) {
    if (text.is_string()) return text.get<std::string>();
    if (text.contains(language)) return text[language].get<std::string>();
    if (text.contains("en")) return text["en"].get<std::string>();
    Fail("a title has no text in '" + language + "' nor in English");
}

}  // namespace

// Checks and resolves the whole board, so mistakes surface before any frame is rendered. Actors,
// particles, titles and sounds are optional sections, each read as empty when absent.
Storyboard Storyboard::Load(const json& board, const json& rigs, const std::string& film, const std::string& language,
                            const SourceFolders& folders) {
    Art art(folders);
    Storyboard s;
    s.m_length = board.value("length", 30.0);
    // Written as a negation so that NaN is refused too. The upper bound also limits the buffer
    // MixSound allocates.
    if (!(s.m_length > 0 && s.m_length <= 600)) Fail("the length must be between 0 and 600 seconds");
    if (board.contains("stage")) {
        s.m_stageW = board["stage"].at(0);
        s.m_stageH = board["stage"].at(1);
    }
    s.m_background = Colour(board, "background", s.m_background);
    // Scenes keep the order of the board, and DrawFrame takes the start of the next entry as the
    // end of the current one, so they need to be listed in time order.
    for (const json& sc : board.value("scenes", json::array()))
        s.m_scenes.emplace_back(sc.at("at").get<double>(), art.Sprite(sc.at("sprite").get<std::string>()));

    std::map<std::string, std::shared_ptr<const Rig>> loadedRigs;
    for (const json& a : board.value("actors", json::array())) {
        Actor actor;
        if (a.contains("rig")) {
            const std::string name = a["rig"];
            if (!rigs.contains(name)) Fail("no rig '" + name + "'");
            // Actors that name the same rig share one loaded copy. That works because a rig is
            // constant after loading; the pose and state of each actor are worked out apart from
            // it.
            auto& rig = loadedRigs[name];
            if (!rig) rig = LoadRig(rigs[name], art);
            actor.rig = rig;
        } else {
            // A lone sprite is wrapped in a rig of one unnamed part, so that drawing has a single
            // path. Such a rig has no states, so a states entry on the actor is refused below.
            auto rig = std::make_shared<Rig>();
            Part part;
            part.sprite = art.Sprite(a.at("sprite").get<std::string>());
            rig->parts.push_back(std::move(part));
            actor.rig = rig;
        }
        actor.order = a.value("order", 0);
        for (const json& k : a.at("keys")) {
            Key key;
            key.t = k.at("t");
            key.x = k.value("x", 0.0f);
            key.y = k.value("y", 0.0f);
            key.scale = k.value("scale", 1.0f);
            key.rot = k.value("rot", 0.0f);
            key.alpha = k.value("alpha", 1.0f);
            key.ease = k.value("ease", "inOut");
            // A key that leaves out a value keeps the one before.
            if (!actor.keys.empty()) {
                // This reference points into the vector that the push_back below may reallocate,
                // so it must not be used after that call.
                const Key& prev = actor.keys.back();
                if (!k.contains("x")) key.x = prev.x;
                if (!k.contains("y")) key.y = prev.y;
                if (!k.contains("scale")) key.scale = prev.scale;
                if (!k.contains("rot")) key.rot = prev.rot;
                if (!k.contains("alpha")) key.alpha = prev.alpha;
                // Equal times are allowed and give a jump. KeyAt's binary search relies on this
                // order.
                if (key.t < prev.t) Fail("actor keys must be in time order");
            }
            actor.keys.push_back(key);
        }
        if (actor.keys.empty()) Fail("an actor needs at least one key");
        for (const json& st : a.value("states", json::array())) {
            const std::string state = st.at("state");
            // Checked here because DrawFrame looks the state up with at(), which would throw in
            // the middle of rendering.
            if (!actor.rig->states.contains(state)) Fail("the rig has no state '" + state + "'");
            actor.states.emplace_back(st.at("t").get<double>(), state);
        }
        if (a.contains("bob")) {
            actor.bobHeight = a["bob"].at(0);
            // Keeps the divisor used for the bobbing in DrawFrame away from zero.
            actor.bobPeriod = std::max(0.05f, a["bob"].at(1).get<float>());
        }
        s.m_actors.push_back(std::move(actor));
    }
    // The stable sort keeps actors of equal order in the order of the board, later ones on top.
    std::stable_sort(s.m_actors.begin(), s.m_actors.end(), [](const Actor& a, const Actor& b) { return a.order < b.order; });

    for (const json& e : board.value("particles", json::array())) {
        Emitter em;
        em.from = e.at("from");
        em.to = e.at("to");
        em.sprite = art.Sprite(e.at("sprite").get<std::string>());
        // At least 1 because the birth times are divided by the count; the upper bound caps the
        // drawing work per frame.
        em.count = std::clamp(e.value("count", 10), 1, 500);
        // The area is left edge, lower edge, width and height in stage units; DrawFrame scatters
        // the starting points inside it.
        for (int i = 0; i < 4; ++i) em.area[i] = e.at("area").at(i);
        em.rise = e.value("rise", 100.0f);
        // DrawFrame divides a particle's age by its life, so zero is ruled out.
        em.life = std::max(0.1f, e.value("life", 1.0f));
        if (e.contains("scale")) {
            em.minScale = e["scale"].at(0);
            em.maxScale = e["scale"].at(1);
        }
        // Two emitters with the same seed draw the same random numbers, so give them different
        // seeds if their patterns should differ.
        em.seed = e.value("seed", 1u);
        em.order = e.value("order", 100);
        s.m_emitters.push_back(std::move(em));
    }

    // The lettering is created with the first title and then shared. A board without titles leaves
    // it null, which is fine because DrawFrame uses it only inside its loop over the titles.
    for (const json& t : board.value("titles", json::array())) {
        Title title;
        title.from = t.at("from");
        title.to = t.at("to");
        title.text = TextFor(t.at("text"), language);
        title.y = t.value("y", title.y);
        title.size = t.value("size", title.size);
        title.color = Colour(t, "color", title.color);
        title.outline = Colour(t, "outline", title.outline);
        // A character no font of the lettering has would show as a box in every frame of the
        // title: refuse the film instead of rendering it.
        if (!s.m_lettering) s.m_lettering = std::make_shared<TitleLettering>();
        if (auto missing = s.m_lettering->Undrawable(title.text); !missing.empty()) {
            std::string list;
            for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
            Fail("the title \"" + title.text + "\" in '" + language + "' has " + list +
                 ", which none of the titles' fonts draws");
        }
        s.m_titles.push_back(std::move(title));
    }

    if (board.contains("music")) s.m_music = art.Sound(board["music"].get<std::string>());
    s.m_musicVolume = board.value("musicVolume", s.m_musicVolume);
    for (const json& e : board.value("effects", json::array()))
        s.m_effects.push_back({e.at("t").get<double>(), art.Sound(e.at("sound").get<std::string>()), e.value("volume", 0.8f),
                               e.at("sound").get<std::string>()});

    // Spoken lines keep their order; one that would start before the last has ended waits for it,
    // so a longer language never talks over itself.
    double free = 0;
    // Lines are handled in the order of the board, not sorted by time. If the first starts at 2.0
    // and lasts 3.0 s, free becomes 5.3: a second line set for 4.0 moves to 5.3, while one set for
    // 7.0 stays.
    for (const json& n : board.value("narration", json::array())) {
        const std::string clip = n.at("clip");
        Cue cue{n.at("t").get<double>(), art.Speech(film, language, clip), n.value("volume", 1.0f), clip};
        cue.t = std::max(cue.t, free);
        free = cue.t + cue.clip->lengthSeconds() + kSpeechGap;
        // Tested after the shift, so delays that add up over several long lines are caught as
        // well. The gap after the line does not count.
        if (cue.t + cue.clip->lengthSeconds() > s.m_length)
            Fail("the line '" + clip + "' in '" + language + "' runs past the end of the film");
        s.m_narration.push_back(std::move(cue));
    }
    return s;
}

// Paints from back to front: background colour, scenes, actors mixed with particles, then titles.
// Although const, it fills the background cache, so calls on the same board are not independent of
// each other across threads.
void Storyboard::DrawFrame(engine::Canvas2D& canvas, double t) const {
    using engine::PixelTransform;
    engine::RenderTarget& target = canvas.Target();
    const float W = static_cast<float>(target.Width()), H = static_cast<float>(target.Height());
    // The stage fills the frame's height; a narrower frame shows its middle.
    const float k = H / m_stageH;
    // Stage coordinates have their origin in the middle with y upwards, hence the negative scale.
    // With a stage height of 1080 on a frame 540 high, k is 0.5 and the stage point (0, 100) lands
    // 50 pixels above the centre.
    const PixelTransform stage = PixelTransform::Translate(W / 2, H / 2) * PixelTransform::Scale(k, -k);
    canvas.Clear(m_background);

    // Cached pictures are rendered at the exact frame size, so none of them fits once the size
    // changes.
    if (m_cacheWidth != target.Width() || m_cacheHeight != target.Height()) {
        m_backgroundCache.clear();
        m_cacheWidth = target.Width();
        m_cacheHeight = target.Height();
    }
    // Renders a background once at frame size and afterwards only blends the stored picture. The
    // cache is keyed by the sprite's address, which stays valid because m_scenes holds the
    // sprites.
    auto drawBackground = [&](const engine::Sprite& sp, float alpha) {
        auto& cached = m_backgroundCache[&sp];
        if (!cached) {
            engine::RenderTarget picture(target.Width(), target.Height());
            engine::Canvas2D painter(picture);
            painter.Clear(m_background);
            const engine::PixelRect r = sp.Rect();
            const engine::Vec2f pv = sp.PivotPixels();
            // A picture covers the stage at its own proportions, centred: a landscape background on
            // the portrait stage shows its middle instead of being squeezed.
            const float cover = std::max(m_stageW * k / static_cast<float>(r.w), m_stageH * k / static_cast<float>(r.h));
            // Sprites are placed by their pivot, so the innermost shift moves the top left corner
            // to the origin before scaling. A 1920x1080 picture on a 1080x1920 stage at k = 1 gets
            // cover 1.78, becomes about 3413 pixels wide and starts at x = -1167.
            painter.DrawSprite(sp, PixelTransform::Translate((W - static_cast<float>(r.w) * cover) / 2,
                                                             (H - static_cast<float>(r.h) * cover) / 2) *
                                       PixelTransform::Scale(cover, cover) * PixelTransform::Translate(pv.x, pv.y));
            cached = picture.ToTexture();
        }
        // The stored picture maps pixel for pixel onto the frame, so nearest sampling loses
        // nothing.
        canvas.DrawTexture(*cached, {0, 0, cached->Width(), cached->Height()}, PixelTransform::Identity(),
                           {255, 255, 255, Alpha(alpha)}, engine::Sampling::Nearest, engine::kEdgeNone);
    };
    // Later scenes are painted over earlier ones. With starts at 0 and 5, time 5.3 shows the first
    // in full and the second over it at half strength; from 5.6 on the first is skipped. The
    // opening scene has nothing to fade from and starts at full strength. A scene without a sprite
    // still ends the one before it.
    for (std::size_t i = 0; i < m_scenes.size(); ++i) {
        const double start = m_scenes[i].first;
        if (start > t || !m_scenes[i].second) continue;
        const double end = i + 1 < m_scenes.size() ? m_scenes[i + 1].first : 1e9;
        if (t >= end + kSceneFade) continue;
        const float alpha = i == 0 ? 1.0f : static_cast<float>(std::min(1.0, (t - start) / kSceneFade));
        drawBackground(*m_scenes[i].second, alpha);
    }

    // Actors and particles share one draw order.
    struct Item {
        int order;
        const Actor* actor;
        const Emitter* emitter;
    };
    std::vector<Item> items;
    // Actors go in before emitters, so with the stable sort below an emitter of equal order is
    // drawn on top of the actor.
    for (const Actor& a : m_actors) items.push_back({a.order, &a, nullptr});
    for (const Emitter& e : m_emitters) items.push_back({e.order, nullptr, &e});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });

    for (const Item& item : items) {
        if (item.actor) {
            const Actor& a = *item.actor;
            const Key key = KeyAt(a.keys, t);
            if (key.alpha <= 0.001f) continue;
            // The last listed entry whose time has come decides, so states should be in time
            // order. Before the first one looks stays null and the parts show their own look.
            const std::map<std::string, Look>* looks = nullptr;
            for (const auto& [when, state] : a.states)
                if (when <= t) looks = &a.rig->states.at(state);
            // The absolute sine makes one hop per period and never dips below the key's position.
            // With height 20 and period 0.5 the actor is 20 up at t = 0.25 and back down at 0.5.
            float bob = 0;
            if (a.bobHeight != 0)
                bob = a.bobHeight * static_cast<float>(std::fabs(std::sin(t * M_PI / a.bobPeriod)));
            // Applied from right to left: scale, turn, then move, so an actor grows and turns
            // about its own origin and not about the stage's centre.
            const PixelTransform root = stage * PixelTransform::Translate(key.x, key.y + bob) *
                                        PixelTransform::Rotate(key.rot) * PixelTransform::Scale(key.scale, key.scale);
            for (const Part& p : a.rig->parts) {
                engine::SpritePtr sprite = p.sprite;
                engine::Rgba tint = p.color;
                if (looks)
                    if (auto it = looks->find(p.name); it != looks->end()) {
                        sprite = it->second.sprite;
                        if (it->second.color) tint = *it->second.color;
                    }
                if (!sprite) continue;
                // The fade of the actor multiplies the tint's own alpha: 0.5 with a tint alpha of
                // 200 gives 100.
                tint.a = Alpha(key.alpha * tint.a / 255.0f);
                float rot = p.rot;
                // A full sine, so the period covers a swing to both sides and back, starting from
                // the resting angle at t = 0.
                if (p.swingDegrees != 0) rot += p.swingDegrees * static_cast<float>(std::sin(t * 2 * M_PI / p.swingPeriod));
                const float ppu = sprite->PixelsPerUnit();
                // Dividing by the pixels per unit turns sprite pixels into stage units. The
                // negative y undoes the flip in the stage transform, without which the sprites
                // would stand on their heads.
                const PixelTransform place = root * PixelTransform::Translate(p.x, p.y) * PixelTransform::Rotate(rot) *
                                             PixelTransform::Scale(p.scaleX / ppu, -p.scaleY / ppu);
                canvas.DrawSprite(*sprite, place, tint);
            }
        } else {
            const Emitter& e = *item.emitter;
            // Births stop one lifetime before the end, so that the last particle has gone by then:
            // from 2 to 10 with life 1 leaves 7 s. If life exceeds the whole window, the small
            // minimum makes all of them start almost at once, and they outlast it.
            const double span = std::max(1e-3, e.to - e.from - e.life);
            for (int i = 0; i < e.count; ++i) {
                // Each particle is born once, at a random point in its own slice of the span,
                // which avoids clumps and gaps. With 7 particles over 7 s from t = 2, number 3
                // appears between 5 and 6.
                const double birth = e.from + span * (static_cast<double>(i) + Random01(e.seed, i, 1)) / e.count;
                const double age = t - birth;
                if (age < 0 || age > e.life) continue;
                const float u = static_cast<float>(age / e.life);
                // The sway is 18 stage units to either side; adding i shifts the phase so that
                // particles do not move in step.
                const float x = e.area[0] + e.area[2] * Random01(e.seed, i, 2) + 18 * std::sin(u * 6.0f + i);
                const float y = e.area[1] + e.area[3] * Random01(e.seed, i, 3) + e.rise * u;
                // A particle starts at 60 percent of its size and reaches full size after a
                // quarter of its life.
                const float sc = (e.minScale + (e.maxScale - e.minScale) * Random01(e.seed, i, 4)) * (0.6f + 0.4f * std::min(1.0f, u * 4));
                // Fades in over the first fifth of the life and out over the last third.
                const float alpha = std::min(1.0f, std::min(u * 5, (1 - u) * 3));
                const float ppu = e.sprite->PixelsPerUnit();
                const PixelTransform place = stage * PixelTransform::Translate(x, y) *
                                             PixelTransform::Rotate(360 * Random01(e.seed, i, 5) + 90 * u) *
                                             PixelTransform::Scale(sc / ppu, -sc / ppu);
                canvas.DrawSprite(*e.sprite, place, {255, 255, 255, Alpha(alpha)});
            }
        }
    }

    for (const Title& title : m_titles) {
        if (t < title.from || t > title.to) continue;
        // The smallest term wins, so a title shorter than both fades together never reaches full
        // strength. For a title from 1 to 3, alpha is 0.5 at 1.175 and zero again at 3.
        const float alpha = static_cast<float>(std::min({1.0, (t - title.from) / kTitleFade, (title.to - t) / kTitleFade}));
        // Titles pop in: a little larger at first, settling to their size.
        const float grow = 1.0f + 0.25f * std::max(0.0f, 1.0f - static_cast<float>((t - title.from) / kTitleFade));
        // The size is in whole pixels with a floor of 8. Size 100 at k = 0.5 starts at 62 and
        // settles at 50.
        const int size = std::max(8, static_cast<int>(title.size * k * grow));
        // title.y counts upwards from the middle, as actor positions do. Lifting the top by 0.6 of
        // the current size lets the text grow around that height during the pop instead of only
        // downwards.
        const float top = H / 2 - title.y * k - size * 0.6f;
        engine::Rgba outline = title.outline;
        outline.a = Alpha(alpha * outline.a / 255.0f);
        engine::Rgba fill = title.color;
        fill.a = Alpha(alpha * fill.a / 255.0f);
        m_lettering->Draw(canvas, title.text, W / 2, top, size, static_cast<int>(W * 0.9f), fill, outline,
                          std::max(1, size / 14));
    }
}

// Returns interleaved stereo at the mixer rate, exactly as long as the film. Music, effects and
// speech are summed unclipped, and only the finished sum is limited.
std::vector<float> Storyboard::MixSound() const {
    const std::size_t frames = static_cast<std::size_t>(std::llround(m_length * engine::kMixerRate));
    std::vector<float> mix(frames * 2, 0.0f);
    // The start is cut to a whole frame before doubling, so left samples always land on left ones.
    // A negative time starts at 0, and whatever runs past the film's end is dropped.
    auto add = [&](const engine::AudioClip& clip, double at, float volume) {
        const auto data = clip.MixerFrames();
        const std::size_t start = static_cast<std::size_t>(std::max(0.0, at) * engine::kMixerRate) * 2;
        for (std::size_t i = 0; i < data.size() && start + i < mix.size(); ++i) mix[start + i] += data[i] * volume;
    };
    // The music ducks under speech so that every word is heard.
    std::vector<float> duck(frames, 1.0f);
    // Marks the target gain from a quarter of a second before each line to a quarter after it.
    // Overlapping margins just set the same value again.
    for (const Cue& c : m_narration) {
        const double from = c.t - 0.25, to = c.t + c.clip->lengthSeconds() + 0.25;
        for (std::size_t f = static_cast<std::size_t>(std::max(0.0, from) * engine::kMixerRate);
             f < frames && f < static_cast<std::size_t>(to * engine::kMixerRate); ++f)
            duck[f] = 0.45f;
    }
    // Smooth the gain changes over about 0.15 s.
    float g = 1.0f;
    // The most the gain may move per frame, measured for a full change of 1. Going from 1 to 0.45
    // thus takes about 0.08 s, so the music is down before a line begins if there is room for the
    // lead-in.
    const float step = 1.0f / (0.15f * engine::kMixerRate);
    for (std::size_t f = 0; f < frames; ++f) {
        g += std::clamp(duck[f] - g, -step, step);
        duck[f] = g;
    }
    // An empty clip is skipped because its length is the divisor that loops the music below.
    if (m_music && m_music->samples() > 0) {
        const auto data = m_music->MixerFrames();
        const std::size_t n = data.size();
        const double fadeOut = 1.5;
        for (std::size_t f = 0; f < frames; ++f) {
            const double t = static_cast<double>(f) / engine::kMixerRate;
            // Fades in over half a second and out over the last 1.5 s; in a film of 30 s the
            // factor at 29.25 is 0.5.
            const float fade = static_cast<float>(std::clamp(std::min(t / 0.5, (m_length - t) / fadeOut), 0.0, 1.0));
            const float gain = m_musicVolume * duck[f] * fade;
            mix[2 * f] += data[(2 * f) % n] * gain;
            mix[2 * f + 1] += data[(2 * f + 1) % n] * gain;
        }
    }
    for (const Cue& c : m_effects) add(*c.clip, c.t, c.volume);
    for (const Cue& c : m_narration) add(*c.clip, c.t, c.volume);
    // A soft limit keeps loud moments from clipping.
    for (float& v : mix) v = v / (1.0f + std::fabs(v) * 0.25f) * 1.1f;
    // The curve above does not bound the sum by itself: 1.0 becomes 0.88, but 2.0 becomes about
    // 1.47, so anything beyond roughly 1.16 still needs this cut.
    for (float& v : mix) v = std::clamp(v, -0.99f, 0.99f);
    return mix;
}

}  // namespace makeover::video
