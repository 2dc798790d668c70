/*
 * Turns the JSON of an animation controller into one AnimatorController, checking each part as it
 * goes. Parse reads parameters first, then the states with their tracks and events, then the
 * transitions and last the default state, because each later stage looks up names by index in what
 * the earlier ones stored. Problems are reported through Where with the path of the offending
 * part, and reading goes on with that part dropped or left at its default. Tracks refer to their
 * targets through the shared path list, and channel masks kept per state and for the whole
 * controller record what is animated on each path.
 */
#include "platform/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/render/SpriteAssets.h"
#include "platform/ui/Event.h"

namespace engine {

namespace {

using C = AnimChannel;

/// Reports at a path below the one the context stands on, then steps back.
class Where {
public:
    // Keeps a reference, so the context must outlive this object. The base is fixed here and later
    // reports are appended to it: base "/a" and sub "/states/0" report at "/a/states/0".
    Where(LoadContext& ctx, std::string base) : m_ctx(ctx), m_base(std::move(base)) {}
    // The context's own path is put back after the report, so whoever continues with the context
    // still stands where it was.
    void Error(const std::string& sub, const std::string& msg) const {
        std::string saved = m_ctx.path();
        m_ctx.SetPath(m_base + sub);
        m_ctx.Error(msg);
        m_ctx.SetPath(saved);
    }
    LoadContext& ctx() const { return m_ctx; }

private:
    LoadContext& m_ctx;
    std::string m_base;
};

// What a property name means to the reader: the channels it drives, in the order their numbers are
// stored, and which form of value its keys take.
struct PropertyInfo {
    std::vector<C> channels;
    enum class Kind { Numbers, Color, Sprite, Flag } kind = Kind::Numbers;
    /// "localScale": a single number applies to every channel.
    bool uniformNumber = false;
};

// Matches names exactly and fills `out`, which must come in freshly constructed: the plain number
// properties set only the channels and rely on the default kind. A whole vector gives three
// channels, one component such as "localPosition.y" gives one.
bool LookupProperty(const std::string& p, PropertyInfo& out) {
    struct Vec {
        const char* name;
        C x, y, z;
    };
    static const Vec kVecs[] = {{"localPosition", C::PosX, C::PosY, C::PosZ},
                                {"localEulerAngles", C::RotX, C::RotY, C::RotZ},
                                {"localScale", C::ScaleX, C::ScaleY, C::ScaleZ}};
    for (const Vec& v : kVecs) {
        std::string n = v.name;
        if (p == n) {
            out.channels = {v.x, v.y, v.z};
            // Only the whole "localScale" may spread one number over its axes; a bare number for
            // "localPosition" is refused later in ReadNumbers.
            out.uniformNumber = n == "localScale";
            return true;
        }
        if (p == n + ".x") return out.channels = {v.x}, true;
        if (p == n + ".y") return out.channels = {v.y}, true;
        if (p == n + ".z") return out.channels = {v.z}, true;
    }
    // Shares its channel with "localEulerAngles.z", so both names set the same bit in the masks.
    if (p == "rotation") return out.channels = {C::RotZ}, true;
    if (p == "color") {
        out.channels = {C::ColorR, C::ColorG, C::ColorB, C::ColorA};
        out.kind = PropertyInfo::Kind::Color;
        return true;
    }
    if (p == "color.r") return out.channels = {C::ColorR}, true;
    if (p == "color.g") return out.channels = {C::ColorG}, true;
    if (p == "color.b") return out.channels = {C::ColorB}, true;
    if (p == "color.a" || p == "alpha") return out.channels = {C::ColorA}, true;
    if (p == "sprite") {
        out.channels = {C::Sprite};
        out.kind = PropertyInfo::Kind::Sprite;
        return true;
    }
    if (p == "active") {
        out.channels = {C::Active};
        out.kind = PropertyInfo::Kind::Flag;
        return true;
    }
    return false;
}

// Finds or adds a target path. "." and "" both mean the animated object itself, so they are folded
// into one entry.
int PathIndex(AnimatorController& c, const std::string& path) {
    std::string p = path == "." ? "" : path;
    auto it = std::find(c.paths.begin(), c.paths.end(), p);
    if (it != c.paths.end()) return static_cast<int>(it - c.paths.begin());
    c.paths.push_back(p);
    // `paths` and `pathChannels` are parallel and must grow together; the new mask starts empty
    // until a track is accepted.
    c.pathChannels.push_back(0);
    return static_cast<int>(c.paths.size()) - 1;
}

// Accepts both spellings of a key. `value` is left pointing into the JSON, so it lives only as
// long as that data, and its type is not checked here because that depends on the property.
bool ReadKey(const Json& k, float& time, const Json*& value) {
    if (k.is_array() && k.size() == 2 && k[0].is_number()) {
        time = k[0].get<float>();
        value = &k[1];
        return true;
    }
    if (k.is_object() && k.contains("time") && k["time"].is_number() && k.contains("value")) {
        time = k["time"].get<float>();
        value = &k["value"];
        return true;
    }
    return false;
}

/// Reads one key's numbers; false when the value does not fit the property.
bool ReadNumbers(const Json& v, const PropertyInfo& info, std::vector<C>& channels, bool first,
                 std::vector<float>& out) {
    // Every color key yields four numbers, whichever form it is written in. An array of three gets
    // alpha 1, so [1, 0, 0] is stored as 1, 0, 0, 1.
    if (info.kind == PropertyInfo::Kind::Color) {
        Color c;
        if (v.is_string()) {
            if (!TryParseHtmlString(v.get<std::string>(), c)) return false;
        } else if (v.is_array() && (v.size() == 3 || v.size() == 4) &&
                   std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
            c = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.f};
        } else {
            return false;
        }
        out.insert(out.end(), {c.r, c.g, c.b, c.a});
        return true;
    }
    if (v.is_number()) {
        // This tests the property's own channel count, not `channels`, which may have been
        // shortened by an earlier key.
        if (info.channels.size() == 1) {
            out.push_back(v.get<float>());
            return true;
        }
        if (!info.uniformNumber) return false;
        // One copy per channel still animated: a scale of 2 adds 2, 2, 2, or just 2, 2 when the
        // first key was [x, y].
        for (size_t i = 0; i < channels.size(); ++i) out.push_back(v.get<float>());
        return true;
    }
    if (v.is_array() && info.channels.size() == 3 && (v.size() == 2 || v.size() == 3) &&
        std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_number(); })) {
        // The first key decides whether z is animated; [x, y] leaves z alone.
        if (first && v.size() == 2) channels.resize(2);
        // Each key must supply as many numbers as the track has channels. After a first key of
        // three, [1, 2] is refused; after a first key of two, [1, 2, 3] is accepted and its 3 is
        // ignored.
        if (v.size() < channels.size()) return false;
        for (size_t i = 0; i < channels.size(); ++i) out.push_back(v[i].get<float>());
        return true;
    }
    return false;
}

// Reads one track into the state and adds its channels to the masks. A fault in the track itself
// drops the whole track, a fault in a key drops just that key. `at` is the track's path in the
// data, used for the reports.
void ReadTrack(const Json& t, AnimatorController& c, AnimState& s, const Where& w, const std::string& at) {
    if (!t.is_object()) return w.Error(at, "a track must be an object");
    std::string property = t.value("property", std::string());
    PropertyInfo info;
    if (!LookupProperty(property, info)) return w.Error(at, "unknown animated property '" + property + "'");
    const Json* keysJson = t.contains("keys") ? &t["keys"] : nullptr;
    if (!keysJson || !keysJson->is_array() || keysJson->empty())
        return w.Error(at, "a track needs a non-empty \"keys\" array");
    std::string path = t.contains("path") && t["path"].is_string() ? t["path"].get<std::string>() : "";

    AnimTrack track;
    // The path is registered before the keys are read, so it stays in the list with no channels if
    // the track turns out to have no usable key.
    track.pathIndex = PathIndex(c, path);
    track.channels = info.channels;
    std::string interp = t.value("interpolation", std::string("linear"));
    // An unknown word is reported but the track is kept; a numeric track is then treated as
    // linear.
    if (interp != "linear" && interp != "constant") w.Error(at + "/interpolation", "interpolation is linear or constant");
    // Sprites and flags have no in-between values, so they step whatever the interpolation says.
    track.step = interp == "constant" || info.kind == PropertyInfo::Kind::Sprite ||
                 info.kind == PropertyInfo::Kind::Flag;

    // One key held together while sorting. The track stores times and values in separate arrays,
    // which would otherwise have to be reordered in step.
    struct Key {
        float time;
        std::vector<float> numbers;
        std::shared_ptr<const Sprite> sprite;
        bool flag = false;
    };
    std::vector<Key> keys;
    for (size_t i = 0; i < keysJson->size(); ++i) {
        std::string kat = at + "/keys/" + std::to_string(i);
        float time = 0;
        const Json* value = nullptr;
        // The checks on `time` run only once ReadKey has filled it. Refusing values that are not
        // finite also keeps the sort below valid, since NaN has no place in an ordering.
        if (!ReadKey((*keysJson)[i], time, value) || !std::isfinite(time) || time < 0) {
            w.Error(kat, "a key is [time, value] with a time of at least 0");
            continue;
        }
        Key k{time, {}, nullptr, false};
        switch (info.kind) {
        case PropertyInfo::Kind::Sprite:
            // The key is kept whatever the resolver returns, so the track still holds one sprite
            // for each accepted key.
            k.sprite = ResolveSpriteReference(*value, [&](const std::string& msg) { w.Error(kat, msg); });
            break;
        case PropertyInfo::Kind::Flag:
            if (!value->is_boolean()) {
                w.Error(kat, "an active key's value is true or false");
                // Inside the switch, `continue` moves on to the next key of the loop and so skips
                // the push below it.
                continue;
            }
            k.flag = value->get<bool>();
            break;
        default:
            // `keys.empty()` marks the first accepted key, not index 0: if key 0 was refused, key
            // 1 decides how many channels are animated. ReadNumbers may shorten `track.channels`,
            // while `info.channels` keeps the full list.
            if (!ReadNumbers(*value, info, track.channels, keys.empty(), k.numbers)) {
                w.Error(kat, "the value does not fit property '" + property + "'");
                continue;
            }
        }
        keys.push_back(std::move(k));
    }
    // A track without keys is never stored. Parse relies on this when it takes the last time of
    // each track.
    if (keys.empty()) return;
    // Keys may be written in any order. Two keys at the same time keep their order in the file, so
    // a sudden jump can be written as a pair.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    for (Key& k : keys) {
        track.times.push_back(k.time);
        // Numbers are packed key by key, so key i starts at i times the channel count. For an [x,
        // y] track, key 2 occupies values 4 and 5.
        track.values.insert(track.values.end(), k.numbers.begin(), k.numbers.end());
        if (info.kind == PropertyInfo::Kind::Sprite) track.sprites.push_back(k.sprite);
        if (info.kind == PropertyInfo::Kind::Flag) track.flags.push_back(k.flag);
    }
    ChannelMask mask = 0;
    // Built from the final channel list, so a position track of [x, y] keys sets bits 0 and 1
    // (mask 3) and makes no claim on z.
    for (C ch : track.channels) mask |= ChannelBit(ch);
    // Earlier tracks or states may have added several paths since this state last grew, so it
    // catches up with the whole list before it is indexed.
    if (s.pathChannels.size() < c.paths.size()) s.pathChannels.resize(c.paths.size(), 0);
    s.pathChannels[track.pathIndex] |= mask;
    c.pathChannels[track.pathIndex] |= mask;
    s.tracks.push_back(std::move(track));
}

// An event whose time may still be in seconds. It can be normalized only once the state's length
// is known, and the length may itself depend on the events.
struct PendingEvent {
    AnimEvent ev;
    bool seconds = false;
    float time = 0;
};

// Appends one event, or reports and appends nothing.
void ReadEvent(const Json& e, std::vector<PendingEvent>& out, const Where& w, const std::string& at) {
    if (!e.is_object() || !e.contains("function") || !e["function"].is_string())
        return w.Error(at, "an animation event needs a \"function\" text");
    PendingEvent p;
    p.ev.function = e["function"].get<std::string>();
    // The method is looked up while reading, so the methods must be registered before a controller
    // that names them is parsed.
    if (!EventMethods::Find(p.ev.function))
        return w.Error(at, "no component has a method '" + p.ev.function + "' for animation events");
    // When both times are given, the normalized one wins and "time" is not looked at.
    if (e.contains("normalizedTime") && e["normalizedTime"].is_number()) {
        p.time = e["normalizedTime"].get<float>();
    } else if (e.contains("time") && e["time"].is_number()) {
        p.time = e["time"].get<float>();
        p.seconds = true;
    } else {
        return w.Error(at, "an animation event needs a \"time\" (seconds) or a \"normalizedTime\"");
    }
    if (!std::isfinite(p.time) || p.time < 0) return w.Error(at, "an animation event's time must be at least 0");
    if (auto it = e.find("argument"); it != e.end() && !it->is_null()) {
        // The integer test must come before the general number test, which integers pass too. An
        // integer fills both fields: 3 gives intValue 3 and floatValue 3.0, whereas 0.5 leaves
        // intValue at 0.
        if (it->is_number_integer()) {
            p.ev.arg = AnimEvent::Arg::Int;
            p.ev.intValue = it->get<int>();
            p.ev.floatValue = static_cast<float>(p.ev.intValue);
        } else if (it->is_number()) {
            p.ev.arg = AnimEvent::Arg::Float;
            p.ev.floatValue = it->get<float>();
        } else if (it->is_string()) {
            p.ev.arg = AnimEvent::Arg::String;
            p.ev.stringValue = it->get<std::string>();
        } else {
            return w.Error(at + "/argument", "an event argument is one integer, number or text");
        }
    }
    out.push_back(std::move(p));
}

// Mode names are case-sensitive; on an unknown name `out` is left as it was.
bool ReadConditionMode(const std::string& m, AnimCondition::Mode& out) {
    using M = AnimCondition::Mode;
    static const std::pair<const char*, M> kModes[] = {{"If", M::If},         {"IfNot", M::IfNot},
                                                        {"Greater", M::Greater}, {"Less", M::Less},
                                                        {"Equals", M::Equals}, {"NotEqual", M::NotEqual}};
    for (auto& [name, mode] : kModes)
        if (m == name) return out = mode, true;
    return false;
}

/// Transitions name states that may come later in the file; they are read
/// once every state is known.
void ReadTransitions(const Json& list, AnimatorController& c, std::vector<AnimTransition>& out, bool anyState,
                     const Where& w, const std::string& at) {
    // A null list counts as no transitions and is not reported.
    if (list.is_null()) return;
    if (!list.is_array()) return w.Error(at, "transitions must be an array");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& t = list[i];
        std::string tat = at + "/" + std::to_string(i);
        if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
            w.Error(tat, "a transition needs a \"to\" state name");
            continue;
        }
        AnimTransition tr;
        std::string to = t["to"].get<std::string>();
        // Targets are stored as state indices, so the order of the states must not change after
        // this.
        tr.to = c.FindState(to);
        if (tr.to < 0) {
            w.Error(tat, "a transition leads to the unknown state '" + to + "'");
            continue;
        }
        // Writing "exitTime" is enough to turn the exit time on; an explicit "hasExitTime"
        // overrides that. With neither, exitTime is 1 but has no say.
        tr.hasExitTime = t.value("hasExitTime", t.contains("exitTime"));
        tr.exitTime = t.value("exitTime", 1.f);
        tr.offset = t.value("offset", 0.f);
        // The setting is honored for any-state transitions and stays false for those of a single
        // state.
        tr.canTransitionToSelf = anyState && t.value("canTransitionToSelf", false);
        bool ok = true;
        if (auto cj = t.find("conditions"); cj != t.end()) {
            if (!cj->is_array()) {
                w.Error(tat + "/conditions", "conditions must be an array");
                continue;
            }
            for (size_t k = 0; k < cj->size(); ++k) {
                const Json& cond = (*cj)[k];
                std::string cat = tat + "/conditions/" + std::to_string(k);
                AnimCondition ac;
                std::string param = cond.is_object() ? cond.value("parameter", std::string()) : std::string();
                ac.parameter = c.FindParameter(param);
                if (ac.parameter < 0) {
                    w.Error(cat, "a condition names the unknown parameter '" + param + "'");
                    // One bad condition drops the whole transition. Keeping it without that
                    // condition would let it fire more easily than written.
                    ok = false;
                    break;
                }
                AnimParameter::Type type = c.parameters[ac.parameter].type;
                // An int parameter is compared by default, the other types are tested with "If".
                // With the default threshold, a condition naming just an int parameter means
                // "equals 0".
                std::string mode = cond.value("mode", std::string(type == AnimParameter::Type::Int ? "Equals" : "If"));
                if (!ReadConditionMode(mode, ac.mode)) {
                    w.Error(cat, "unknown condition mode '" + mode + "'");
                    ok = false;
                    break;
                }
                ac.threshold = cond.value("threshold", 0.f);
                tr.conditions.push_back(ac);
            }
        }
        if (!ok) continue;
        // With neither a condition nor an exit time nothing would say when to leave the state, so
        // such a transition is refused.
        if (!tr.hasExitTime && tr.conditions.empty()) {
            w.Error(tat, "a transition needs conditions or an exit time");
            continue;
        }
        out.push_back(std::move(tr));
    }
}

}  // namespace

int AnimatorController::FindState(const std::string& stateName) const {
    static const std::string kLayerPrefix = "Base Layer.";
    // `rfind` from position 0 matches only at the start, so "Base Layer.idle" finds "idle" while a
    // prefix further inside a name is left alone.
    std::string n = stateName.rfind(kLayerPrefix, 0) == 0 ? stateName.substr(kLayerPrefix.size()) : stateName;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Linear search by exact name; returns -1 when there is none. Parse uses it to refuse duplicates,
// ReadTransitions to resolve conditions.
int AnimatorController::FindParameter(const std::string& parameterName) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == parameterName) return static_cast<int>(i);
    return -1;
}

// Never returns null: data that is not an object gives an empty controller and an error. Callers
// must therefore be ready for a controller without states.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const Json& data, LoadContext& ctx,
                                                                    std::string name) {
    auto c = std::make_shared<AnimatorController>();
    c->name = std::move(name);
    // A root path of "/" becomes empty, since the paths added later begin with their own slash;
    // "//states/0" would result otherwise.
    Where w(ctx, ctx.path() == "/" ? "" : ctx.path());
    if (!data.is_object()) {
        w.Error("", "an animator controller must be an object");
        return c;
    }

    if (auto pj = data.find("parameters"); pj != data.end()) {
        if (!pj->is_array()) {
            w.Error("/parameters", "parameters must be an array");
        } else {
            for (size_t i = 0; i < pj->size(); ++i) {
                const Json& p = (*pj)[i];
                std::string at = "/parameters/" + std::to_string(i);
                if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
                    w.Error(at, "a parameter needs a \"name\"");
                    continue;
                }
                AnimParameter ap;
                ap.name = p["name"].get<std::string>();
                std::string type = p.value("type", std::string("int"));
                if (type == "int") ap.type = AnimParameter::Type::Int;
                else if (type == "float") ap.type = AnimParameter::Type::Float;
                else if (type == "bool") ap.type = AnimParameter::Type::Bool;
                else if (type == "trigger") ap.type = AnimParameter::Type::Trigger;
                else {
                    w.Error(at, "unknown parameter type '" + type + "'");
                    continue;
                }
                if (auto d = p.find("default"); d != p.end()) {
                    // Defaults of every type are held as a float, with true as 1 and false as 0.
                    // An unusable default is reported, and the parameter is kept with 0.
                    if (d->is_boolean()) ap.defaultValue = d->get<bool>() ? 1.f : 0.f;
                    else if (d->is_number()) ap.defaultValue = d->get<float>();
                    else w.Error(at + "/default", "a parameter's default is a number or true/false");
                }
                // The first declaration wins, which keeps each name tied to one index.
                if (c->FindParameter(ap.name) >= 0) {
                    w.Error(at, "parameter '" + ap.name + "' is declared twice");
                    continue;
                }
                c->parameters.push_back(std::move(ap));
            }
        }
    }

    const Json* statesJson = data.contains("states") ? &data["states"] : nullptr;
    // Runs parallel to `c->states`: refused states enter neither list, so index i means the same
    // state in both. The pointers refer into `data`, which stays unchanged during the call.
    std::vector<const Json*> stateNodes;
    if (statesJson && !statesJson->is_array()) w.Error("/states", "states must be an array");
    if (statesJson && statesJson->is_array()) {
        for (size_t i = 0; i < statesJson->size(); ++i) {
            const Json& sj = (*statesJson)[i];
            std::string at = "/states/" + std::to_string(i);
            if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) {
                w.Error(at, "a state needs a \"name\"");
                continue;
            }
            AnimState s;
            s.name = sj["name"].get<std::string>();
            if (c->FindState(s.name) >= 0) {
                w.Error(at, "state '" + s.name + "' is declared twice");
                continue;
            }
            s.loop = sj.value("loop", false);
            s.speed = sj.value("speed", 1.f);
            s.writeDefaults = sj.value("writeDefaults", true);
            if (auto tj = sj.find("tracks"); tj != sj.end()) {
                if (!tj->is_array()) w.Error(at + "/tracks", "tracks must be an array");
                else
                    for (size_t k = 0; k < tj->size(); ++k)
                        ReadTrack((*tj)[k], *c, s, w, at + "/tracks/" + std::to_string(k));
            }
            float lastKey = 0;
            // Times are sorted and no stored track is empty, so the last one is the track's
            // latest.
            for (const AnimTrack& t : s.tracks) lastKey = std::max(lastKey, t.times.back());
            std::vector<PendingEvent> events;
            if (auto ej = sj.find("events"); ej != sj.end()) {
                if (!ej->is_array()) w.Error(at + "/events", "events must be an array");
                else
                    for (size_t k = 0; k < ej->size(); ++k)
                        ReadEvent((*ej)[k], events, w, at + "/events/" + std::to_string(k));
            }
            // Only events in seconds extend the state; a normalized time is relative to the length
            // and cannot help to define it. Keys up to 0.8 s and an event at 1.2 s give 1.2 s.
            for (const PendingEvent& e : events)
                if (e.seconds) lastKey = std::max(lastKey, e.time);
            // With nothing later than time 0 the state lasts 1 s, so the length stays above 0 for
            // the division below.
            float length = lastKey > 0 ? lastKey : 1.f;
            if (auto lj = sj.find("length"); lj != sj.end()) {
                // A given length replaces the derived one, even if it is shorter than the last
                // key. Zero, a negative number or another type is reported, and the derived length
                // stands.
                if (lj->is_number() && lj->get<float>() > 0) length = lj->get<float>();
                else w.Error(at + "/length", "a state's length is a number of seconds above 0");
            }
            s.length = length;
            for (PendingEvent& e : events) {
                // An event at 0.5 s in a state of 2 s lands at 0.25; a normalized time is taken
                // over as it is.
                e.ev.normalizedTime = e.seconds ? e.time / length : e.time;
                s.events.push_back(std::move(e.ev));
            }
            // Sorted after the conversion, since events in seconds and normalized ones can be
            // compared only now. Equal times keep the order of the file.
            std::stable_sort(s.events.begin(), s.events.end(), [](const AnimEvent& a, const AnimEvent& b) {
                return a.normalizedTime < b.normalizedTime;
            });
            c->states.push_back(std::move(s));
            stateNodes.push_back(&sj);
        }
    }
    // States read early know fewer paths than later ones added. Filling up with 0 gives each state
    // one mask per path, so any path index can be used on any state.
    for (AnimState& s : c->states) s.pathChannels.resize(c->paths.size(), 0);

    // By now all states are stored. ReadTransitions only looks up names in the controller, so the
    // reference to this state's transition list stays valid while it is filled.
    for (size_t i = 0; i < c->states.size(); ++i) {
        const Json& sj = *stateNodes[i];
        if (sj.contains("transitions"))
            ReadTransitions(sj["transitions"], *c, c->states[i].transitions, false, w,
                            "/states/" + std::to_string(i) + "/transitions");
    }
    if (data.contains("anyState")) ReadTransitions(data["anyState"], *c, c->anyState, true, w, "/anyState");

    if (auto dj = data.find("defaultState"); dj != data.end()) {
        std::string def = dj->is_string() ? dj->get<std::string>() : std::string();
        int idx = c->FindState(def);
        // A wrong or non-text name is reported and `defaultState` stays 0, the first state.
        if (idx < 0) w.Error("/defaultState", "the default state '" + def + "' is not a state");
        else c->defaultState = idx;
    }
    return c;
}

// Returns null when the file cannot be read or is not valid JSON, and logs only the second case
// here. Faults in the content go through Parse, which still returns a controller.
std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(const std::string& file,
                                                                       const std::string& name) {
    const auto text = Resources::ReadFile(file);
    if (!text) return nullptr;
    Json j;
    try {
        j = Json::parse(*text);
    } catch (const std::exception& e) {
        Debug::LogError("[Resources] " + file + ": does not parse: " + e.what());
        return nullptr;
    }
    LoadContext ctx(file, nullptr);
    return Parse(j, ctx, name);
}

// The flag makes repeated calls harmless. A loaded controller is named after the last part of its
// resource path: "Animations/Miro" gives "Miro".
void RegisterAnimatorControllerLoader() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader<AnimatorController>(
        {".controller.json"}, [](const std::string& file, const std::string& path) {
            auto slash = path.find_last_of('/');
            return AnimatorController::LoadFile(file, slash == std::string::npos ? path : path.substr(slash + 1));
        });
}

}  // namespace engine
