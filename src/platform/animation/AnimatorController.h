#pragma once
// The data an Animator plays: named states with a length, looping, property
// tracks, animation events and transitions on parameters. A controller is
// immutable once read and may be shared by many animators (a controller file
// under assets/Resources, "Animations/Miro" -> Animations/Miro.controller.json,
// or the same fields written inline in the Animator component).
//
// Format:
//   { "defaultState": "idle",                   (else the first state)
//     "parameters": [ { "name": "PlayIndex", "type": "int", "default": 0 },
//                     { "name": "tap", "type": "trigger" } ],      (int, float, bool, trigger)
//     "states": [
//       { "name": "idle", "length": 1.0, "loop": true, "speed": 1, "writeDefaults": true,
//         "tracks": [
//           { "path": "", "property": "localPosition", "keys": [[0, [0, 0]], [0.5, [0, 0.2]], [1, [0, 0]]] },
//           { "path": "arm", "property": "rotation", "keys": [{ "time": 0, "value": -10 }, { "time": 1, "value": 10 }] },
//           { "path": "face", "property": "sprite", "keys": [[0, "Sprites/face_a"], [0.5, "Sprites/face_b"]] },
//           { "path": "fx", "property": "active", "keys": [[0, false], [0.4, true]] } ],
//         "events": [ { "normalizedTime": 0.5, "function": "ActiveFX", "argument": 0 },
//                     { "time": 0.8, "function": "PlayAudioClipName", "argument": "miro_hi" } ],
//         "transitions": [ { "to": "main_touch_01", "conditions": [ { "parameter": "PlayIndex",
//                            "mode": "Equals", "threshold": 1 } ] },
//                          { "to": "idle", "hasExitTime": true, "exitTime": 1 } ] } ],
//     "anyState": [ ...transitions checked from every state... ] }
//
// Key times are seconds of the state; a key is [time, value] or {"time", "value"}.
// Properties: localPosition (+ .x .y .z), localEulerAngles (+ .x .y .z),
// rotation (= localEulerAngles.z), localScale (+ .x .y .z; a number scales
// evenly), color (+ .r .g .b .a, alpha = color.a) of the SpriteRenderer or UI
// graphic on the target, sprite (a resource path; SpriteRenderer or Image),
// active (the target's active flag). Numbers interpolate linearly unless the
// track says "interpolation": "constant"; sprites and active flags step.
// A state without "length" lasts until its last key or event (1 s when it has none).
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace engine {

class LoadContext;
class Sprite;

/// One animatable value of a target object.
enum class AnimChannel : std::uint8_t {
    PosX, PosY, PosZ,
    RotX, RotY, RotZ,
    ScaleX, ScaleY, ScaleZ,
    ColorR, ColorG, ColorB, ColorA,
    Sprite,
    Active,
    Count
};
using ChannelMask = std::uint32_t;
constexpr ChannelMask ChannelBit(AnimChannel c) { return ChannelMask(1) << static_cast<unsigned>(c); }
constexpr ChannelMask kTransformChannels = (ChannelMask(1) << 9) - 1;
constexpr ChannelMask kColorChannels = ChannelBit(AnimChannel::ColorR) | ChannelBit(AnimChannel::ColorG) |
                                       ChannelBit(AnimChannel::ColorB) | ChannelBit(AnimChannel::ColorA);

struct AnimTrack {
    /// Index into AnimatorController::paths.
    int pathIndex = 0;
    std::vector<AnimChannel> channels;
    /// True: hold each key's value until the next key.
    bool step = false;
    std::vector<float> times;
    /// times.size() * channels.size() numbers, key by key.
    std::vector<float> values;
    /// Sprite tracks: one per key.
    std::vector<std::shared_ptr<const Sprite>> sprites;
    /// Active tracks: one per key.
    std::vector<bool> flags;
};

struct AnimEvent {
    enum class Arg { None, Int, Float, String };
    /// Position in the state, 0 the start and 1 the end of one cycle.
    float normalizedTime = 0;
    std::string function;
    Arg arg = Arg::None;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct AnimParameter {
    enum class Type { Int, Float, Bool, Trigger };
    std::string name;
    Type type = Type::Int;
    float defaultValue = 0;
};

struct AnimCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEqual };
    int parameter = 0;
    Mode mode = Mode::If;
    float threshold = 0;
};

struct AnimTransition {
    int to = 0;
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;
    /// Normalized time the destination starts at.
    float offset = 0;
    /// Any-state transitions only: whether the destination may be the current state.
    bool canTransitionToSelf = false;
};

struct AnimState {
    std::string name;
    /// Seconds of one cycle at speed 1 (never 0).
    float length = 1;
    bool loop = false;
    float speed = 1;
    /// Restore what other states animate and this one does not, on entry.
    bool writeDefaults = true;
    std::vector<AnimTrack> tracks;
    /// Sorted by normalizedTime.
    std::vector<AnimEvent> events;
    std::vector<AnimTransition> transitions;
    /// Channels this state animates, per path.
    std::vector<ChannelMask> pathChannels;
};

class AnimatorController {
public:
    std::string name;
    /// Target paths relative to the animated object ("" is the object itself).
    std::vector<std::string> paths;
    /// Channels any state animates, per path.
    std::vector<ChannelMask> pathChannels;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    std::vector<AnimParameter> parameters;
    int defaultState = 0;

    /// Index of the state with this name ("Base Layer.name" too), or -1.
    int FindState(const std::string& stateName) const;
    int FindParameter(const std::string& parameterName) const;

    /// Reads a controller; every problem is one error line through `ctx` (with
    /// the path inside the data), and the rest is still read.
    static std::shared_ptr<const AnimatorController> Parse(const Json& data, LoadContext& ctx, std::string name);
    /// Reads a controller file (the resources loader for ".controller.json").
    static std::shared_ptr<const AnimatorController> LoadFile(const std::string& file, const std::string& name);
};

/// Teaches Resources to load AnimatorController assets (idempotent).
void RegisterAnimatorControllerLoader();

}  // namespace engine
