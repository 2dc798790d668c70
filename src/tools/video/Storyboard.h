#pragma once
// A storyboard: a short film written as data. Backgrounds change by scene,
// actors (rigs of shape-art parts, or one sprite) move between keyframes with
// easing and switch looks by state, little particles rise, titles show in the
// film's language, and the sound track is made of the games' own music,
// effects and the spoken lines. Format: content/.videos/README.md.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/Sprite.h"

namespace makeover::video {

class TitleLettering;

/// Where the tool finds what a storyboard names.
struct SourceFolders {
    std::vector<std::string> art;  ///< roots searched for "<path>.sprite.json" and sound descriptors
    std::string speech;            ///< spoken lines: <speech>/<film>/res-<lang>/<clip>.wav
};

struct Key {
    double t = 0;
    float x = 0, y = 0, scale = 1, rot = 0, alpha = 1;
    std::string ease = "inOut";
};

struct Part {
    std::string name;
    engine::SpritePtr sprite;  ///< the look before any state changes it (may be null: hidden)
    float x = 0, y = 0, rot = 0, scaleX = 1, scaleY = 1;
    int order = 0;
    float swingDegrees = 0, swingPeriod = 1;
    engine::Rgba color = engine::Rgba::White();
};

/// What a state does to one part: another sprite (null hides it) and perhaps another tint.
struct Look {
    engine::SpritePtr sprite;
    std::optional<engine::Rgba> color;
};

struct Rig {
    std::vector<Part> parts;
    /// state name -> part name -> look
    std::map<std::string, std::map<std::string, Look>> states;
};

struct Actor {
    std::shared_ptr<const Rig> rig;
    int order = 0;
    std::vector<Key> keys;
    std::vector<std::pair<double, std::string>> states;
    float bobHeight = 0, bobPeriod = 0.5f;
};

struct Emitter {
    double from = 0, to = 0;
    engine::SpritePtr sprite;
    int count = 10;
    float area[4] = {0, 0, 100, 100};  ///< x, y, w, h of the birth area (stage units, y up, centre origin)
    float rise = 100, life = 1.0f, minScale = 0.6f, maxScale = 1.0f;
    std::uint32_t seed = 1;
    int order = 0;
};

struct Title {
    double from = 0, to = 0;
    std::string text;
    float y = 380;
    int size = 88;
    engine::Rgba color{255, 255, 255, 255}, outline{122, 63, 160, 255};
};

struct Cue {
    double t = 0;
    std::shared_ptr<const engine::AudioClip> clip;
    float volume = 1;
    std::string name;
};

class Storyboard {
public:
    /// Reads a storyboard for one language; throws std::runtime_error naming what is wrong.
    static Storyboard Load(const nlohmann::json& board, const nlohmann::json& rigs, const std::string& film,
                           const std::string& language, const SourceFolders& folders);

    double length() const { return m_length; }
    float stageWidth() const { return m_stageW; }
    float stageHeight() const { return m_stageH; }

    /// Draws the film at `t` seconds into the canvas's whole target.
    void DrawFrame(engine::Canvas2D& canvas, double t) const;
    /// The sound track: 48 kHz stereo interleaved, `length()` long.
    std::vector<float> MixSound() const;
    /// The spoken lines in the order and at the times they play (after any shifting).
    const std::vector<Cue>& narration() const { return m_narration; }

private:
    double m_length = 30;
    float m_stageW = 1920, m_stageH = 1080;
    engine::Rgba m_background{190, 228, 255, 255};
    std::vector<std::pair<double, engine::SpritePtr>> m_scenes;
    std::vector<Actor> m_actors;
    std::vector<Emitter> m_emitters;
    std::vector<Title> m_titles;
    /// Fonts of the titles; it keeps the sizes it opened, so drawing changes it.
    mutable std::shared_ptr<TitleLettering> m_lettering;
    std::shared_ptr<const engine::AudioClip> m_music;
    float m_musicVolume = 0.4f;
    std::vector<Cue> m_narration;
    std::vector<Cue> m_effects;
    /// Backgrounds drawn once at the frame's size: a scene's picture never moves, and a plain copy
    /// costs a fraction of a scaled draw.
    mutable std::map<const engine::Sprite*, std::shared_ptr<const engine::Texture>> m_backgroundCache;
    mutable int m_cacheWidth = 0, m_cacheHeight = 0;
};

}  // namespace makeover::video
