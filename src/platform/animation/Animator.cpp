/*
 * Runs a state machine whose states write keyed values onto an object and its children. Each step
 * moves the clock, writes the pose, fires the events passed and then tests transitions, in that
 * order. States are entered through EnterState alone, which raises m_generation so that a running
 * step can tell that a callback replaced its state. Bindings run parallel to the controller's
 * paths and keep the values first seen on each target; these must be captured before a state
 * writes, or the restored defaults would be animated ones.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <functional>
#include <tuple>
#include <typeindex>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"

namespace engine {

namespace {

using C = AnimChannel;
constexpr size_t kNumbers = static_cast<size_t>(C::Sprite);

size_t Idx(C c) { return static_cast<size_t>(c); }

/// Every channel, as values ready to be written to one target.
struct ChannelValues {
    std::array<float, kNumbers> numbers{};
    std::shared_ptr<const Sprite> sprite;
    bool flag = true;
};

// Vectors and colours are read, changed in the masked components and written back, so components
// outside the mask keep what other code gave them.
void Apply(GameObject& go, ChannelMask mask, const ChannelValues& v) {
    auto has = [mask](C c) { return (mask & ChannelBit(c)) != 0; };
    auto n = [&v](C c) { return v.numbers[Idx(c)]; };
    if (mask & kTransformChannels) {
        Transform& t = go.transform();
        if (has(C::PosX) || has(C::PosY) || has(C::PosZ)) {
            Vector3 p = t.localPosition();
            if (has(C::PosX)) p.x = n(C::PosX);
            if (has(C::PosY)) p.y = n(C::PosY);
            if (has(C::PosZ)) p.z = n(C::PosZ);
            t.SetLocalPosition(p);
        }
        if (has(C::RotX) || has(C::RotY) || has(C::RotZ)) {
            Vector3 e = t.localEulerAngles();
            if (has(C::RotX)) e.x = n(C::RotX);
            if (has(C::RotY)) e.y = n(C::RotY);
            if (has(C::RotZ)) e.z = n(C::RotZ);
            t.SetLocalEulerAngles(e);
        }
        if (has(C::ScaleX) || has(C::ScaleY) || has(C::ScaleZ)) {
            Vector3 s = t.localScale();
            if (has(C::ScaleX)) s.x = n(C::ScaleX);
            if (has(C::ScaleY)) s.y = n(C::ScaleY);
            if (has(C::ScaleZ)) s.z = n(C::ScaleZ);
            t.SetLocalScale(s);
        }
    }
    if (mask & kColorChannels) {
        auto blend = [&](Color c) {
            if (has(C::ColorR)) c.r = n(C::ColorR);
            if (has(C::ColorG)) c.g = n(C::ColorG);
            if (has(C::ColorB)) c.b = n(C::ColorB);
            if (has(C::ColorA)) c.a = n(C::ColorA);
            return c;
        };
        // A SpriteRenderer wins over a Graphic on the same object; Capture picks in the same
        // order, so a saved colour goes back to the component it came from.
        if (auto* sr = go.GetComponent<SpriteRenderer>()) sr->color = blend(sr->color);
        else if (auto* g = go.GetComponent<Graphic>()) g->color = blend(g->color);
    }
    if (has(C::Sprite)) {
        if (auto* sr = go.GetComponent<SpriteRenderer>()) sr->sprite = v.sprite;
        else if (auto* img = go.GetComponent<Image>()) img->sprite = v.sprite;
    }
    if (has(C::Active) && go.activeSelf() != v.flag) go.SetActive(v.flag);
}

// The any_cast takes a pointer, so an entry holding a call of another type gives null instead of
// throwing, and the search goes on.
template <class... A>
const std::function<void(Object&, A...)>* FindForm(const std::vector<const EventMethods::Entry*>& forms) {
    for (const EventMethods::Entry* e : forms)
        if (e->params == std::type_index(typeid(std::tuple<A...>)))
            if (auto* fn = std::any_cast<std::function<void(Object&, A...)>>(&e->call)) return fn;
    return nullptr;
}

/// Calls the form of the method that takes the event's argument; a method
/// without parameters takes any event, and one that takes a value gets that
/// type's zero from an event without argument.
bool CallWith(Component& c, const std::vector<const EventMethods::Entry*>& forms, const AnimEvent& e) {
    using Arg = AnimEvent::Arg;
    auto none = FindForm<>(forms);
    auto i = FindForm<int>(forms);
    auto f = FindForm<float>(forms);
    auto s = FindForm<std::string>(forms);
    std::function<void()> call;
    // An integer event falls back to the float form, but a float event doesn't fall back to the
    // int form. An integer event for a method that takes only text leaves the call empty, unless a
    // form without parameters exists too.
    switch (e.arg) {
    case Arg::Int:
        if (i) call = [&] { (*i)(c, e.intValue); };
        else if (f) call = [&] { (*f)(c, e.floatValue); };
        break;
    case Arg::Float:
        if (f) call = [&] { (*f)(c, e.floatValue); };
        break;
    case Arg::String:
        if (s) call = [&] { (*s)(c, e.stringValue); };
        break;
    case Arg::None:
        if (i) call = [&] { (*i)(c, 0); };
        else if (f) call = [&] { (*f)(c, 0.f); };
        else if (s) call = [&] { (*s)(c, std::string()); };
        break;
    }
    if (!call && none) call = [&] { (*none)(c); };
    if (!call) return false;
    World::Guard(call);
    return true;
}

}  // namespace

// ---- set-up -------------------------------------------------------------------

void Animator::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    speed = ctx.Get<float>(data, "speed", speed);
    std::string mode = ctx.Get<std::string>(data, "updateMode", "Normal");
    if (mode == "UnscaledTime") updateMode = AnimatorUpdateMode::UnscaledTime;
    else if (mode != "Normal") ctx.Error("updateMode is Normal or UnscaledTime");
    m_startInPlayback = ctx.Get<bool>(data, "playback", false);
    m_playback = m_startInPlayback;
    if (auto it = data.find("controller"); it != data.end() && !it->is_null()) {
        std::string path = it->is_string() ? it->get<std::string>() : std::string();
        m_controller = path.empty() ? nullptr : Resources::Load<AnimatorController>(path);
        if (!m_controller) ctx.Error("no animator controller at '" + path + "'");
    } else if (data.contains("states")) {
        m_controller = AnimatorController::Parse(data, ctx, gameObject().name);
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    // The restore has to use the old controller, since the bindings are indexed by its paths;
    // after the swap they would be matched with the wrong masks.
    if (m_controller) RestoreDefaults([](const Animator& a, int p) { return a.m_controller->pathChannels[p]; });
    m_controller = std::move(controller);
    m_bindings.clear();
    m_state = -1;
    if (isActiveAndEnabled()) Reset();
}

void Animator::Awake() {}

void Animator::OnEnable() {
    if (auto* sys = AnimatorSystem::Get()) sys->Add(*this);
    Reset();
}

void Animator::OnDisable() {
    if (auto* sys = AnimatorSystem::Get()) sys->Remove(*this);
}

// The order matters: first-seen values are captured before they are restored, and the parameters
// are reset before a transition can test them. Without states nothing is touched.
void Animator::Reset() {
    if (!m_controller || m_controller->states.empty()) return;
    EnsureBindings();
    RestoreDefaults([](const Animator& a, int p) { return a.m_controller->pathChannels[p]; });
    ResetParameters();
    EnterState(m_controller->defaultState, 0);
}

// Differs from Reset in dropping the cached targets, but only after the old ones got their values
// back. The captured flag stays set, so another object found later at the same path is restored to
// the first one's values, not its own.
void Animator::Rebind() {
    if (!m_controller || m_controller->states.empty()) return;
    EnsureBindings();
    RestoreDefaults([](const Animator& a, int p) { return a.m_controller->pathChannels[p]; });
    // The hierarchy may have changed since the targets were found.
    for (Binding& b : m_bindings) b.target.reset();
    ResetParameters();
    EnterState(m_controller->defaultState, 0);
}

void Animator::ResetParameters() {
    m_params.clear();
    for (const AnimParameter& p : m_controller->parameters) m_params.push_back(p.defaultValue);
}

std::string Animator::Who() const { return gameObject().name; }

// ---- targets --------------------------------------------------------------------

void Animator::EnsureBindings() {
    if (m_bindings.size() != m_controller->paths.size()) m_bindings.resize(m_controller->paths.size());
    // First-seen values are taken before any state writes.
    for (size_t p = 0; p < m_bindings.size(); ++p) Resolve(static_cast<int>(p));
}

// A miss isn't cached, so a part that appears later is found on a later call. The empty path means
// the animator's own object.
GameObject* Animator::Resolve(int pathIndex) {
    Binding& b = m_bindings[pathIndex];
    if (GameObject* go = b.target.get()) return go;
    const std::string& path = m_controller->paths[pathIndex];
    GameObject* go = nullptr;
    if (path.empty()) {
        go = &gameObject();
    } else if (Transform* t = transform().Find(path)) {
        go = &t->gameObject();
    }
    if (!go) return nullptr;
    b.target = go;
    // Captured only once per path: by a later lookup the animator may already have changed the
    // object.
    if (!b.captured) {
        Capture(b);
        b.captured = true;
    }
    return go;
}

void Animator::Capture(Binding& b) {
    GameObject& go = *b.target;
    Transform& t = go.transform();
    Vector3 p = t.localPosition(), e = t.localEulerAngles(), s = t.localScale();
    // The order has to follow the channel enum; the four ones stand in for the colour, which is
    // filled in by name below.
    b.numbers = {p.x, p.y, p.z, e.x, e.y, e.z, s.x, s.y, s.z, 1, 1, 1, 1};
    Color c = Color::white();
    if (auto* sr = go.GetComponent<SpriteRenderer>()) {
        c = sr->color;
        b.sprite = sr->sprite;
    } else if (auto* g = go.GetComponent<Graphic>()) {
        c = g->color;
        if (auto* img = dynamic_cast<Image*>(g)) b.sprite = img->sprite;
    }
    b.numbers[Idx(C::ColorR)] = c.r;
    b.numbers[Idx(C::ColorG)] = c.g;
    b.numbers[Idx(C::ColorB)] = c.b;
    b.numbers[Idx(C::ColorA)] = c.a;
    b.active = go.activeSelf();
}

void Animator::RestoreDefaults(ChannelMask (*maskOf)(const Animator&, int)) {
    for (size_t p = 0; p < m_bindings.size(); ++p) {
        Binding& b = m_bindings[p];
        ChannelMask mask = maskOf(*this, static_cast<int>(p));
        if (!mask || !b.captured) continue;
        GameObject* go = b.target.get();
        if (!go) continue;
        ChannelValues v;
        v.numbers = b.numbers;
        v.sprite = b.sprite;
        v.flag = b.active;
        Apply(*go, mask, v);
    }
}

// ---- playing ---------------------------------------------------------------------

void Animator::EnterState(int state, float normalizedTime) {
    const AnimState& s = m_controller->states[state];
    m_state = state;
    // The start is a fraction of the length: 0.25 in a state of 2 seconds gives 0.5 seconds.
    m_time = static_cast<double>(normalizedTime) * s.length;
    // Makes the next Advance count events at the exact start time, which its open lower bound
    // would otherwise miss.
    m_justEntered = true;
    ++m_generation;
    // Restores the channels that the controller animates on a path but this state doesn't. If the
    // controller moves PosX and ColorA and the state only PosX, ColorA goes back to its first-seen
    // value. The mask function reads m_state, so that has to be set first.
    if (s.writeDefaults) {
        m_bindings.resize(m_controller->paths.size());
        RestoreDefaults([](const Animator& a, int p) {
            const AnimState& cur = a.m_controller->states[a.m_state];
            return a.m_controller->pathChannels[p] & ~cur.pathChannels[p];
        });
    }
    Evaluate();
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
    if (layer != -1 && layer != 0) {
        Debug::LogError("[Animator] " + Who() + ": layer " + std::to_string(layer) + " does not exist");
        return;
    }
    int idx = m_controller ? m_controller->FindState(stateName) : -1;
    if (idx < 0) {
        Debug::LogError("[Animator] " + Who() + ": no state '" + stateName + "' to play");
        return;
    }
    if (!isActiveAndEnabled()) {
        // An animator that is not running ignores Play: its object is hidden or switched
        // off, and starting a state there would jump it mid-way when it is shown again. Games
        // ask switched-off animators to play on every touch, so this is said once per animator.
        if (!m_idleReported) {
            m_idleReported = true;
            const char* why = enabled() ? "its object is inactive" : "the animator is disabled";
            Debug::LogWarning("[Animator] " + Who() + ": " + why + ", so it plays nothing (first asked for '" +
                              stateName + "')");
        }
        return;
    }
    // Negative infinity is kNoTime: the state already playing is left to run on, and another one
    // starts at 0. A finite time, even 0, restarts the same state.
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (idx == m_state) return;
        normalizedTime = 0;
    }
    EnsureBindings();
    EnterState(idx, normalizedTime);
}

// The transition duration is ignored. Without an offset, fading to the state already playing
// changes nothing.
void Animator::CrossFade(const std::string& stateName, float, int layer, float normalizedTimeOffset) {
    Play(stateName, layer, normalizedTimeOffset);
}

bool Animator::HasState(int layerIndex, const std::string& stateName) const {
    return layerIndex == 0 && m_controller && m_controller->FindState(stateName) >= 0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layerIndex) const {
    AnimatorStateInfo info;
    if (layerIndex != 0 || !m_controller || m_state < 0) return info;
    const AnimState& s = m_controller->states[m_state];
    info.name = s.name;
    info.loop = s.loop;
    info.speed = s.speed;
    // Only the state's own speed counts: 2 seconds at speed 0.5 are reported as 4, and at speed 0
    // a cycle never ends.
    info.length = s.speed != 0 ? s.length / std::fabs(s.speed) : std::numeric_limits<float>::infinity();
    info.normalizedTime = static_cast<float>(m_time / s.length);
    return info;
}

void Animator::StartPlayback() { m_playback = true; }

void Animator::StopPlayback() { m_playback = false; }

void Animator::Advance(float deltaTime) {
    if (!m_controller || m_state < 0 || m_playback) return;
    const AnimState& s = m_controller->states[m_state];
    double from = m_time / s.length;
    m_time += static_cast<double>(deltaTime) * speed * s.speed;
    double to = m_time / s.length;
    // The flag is cleared before a callback can run, since one that calls Play sets it again for
    // the new state.
    bool inclusive = m_justEntered;
    m_justEntered = false;

    // Writing the pose can switch this object off, and event methods may even destroy the
    // animator. The reference is tested before members are read, and a changed generation means
    // that the two times belong to a state already left.
    Ref<Animator> self(this);
    unsigned generation = m_generation;
    auto stillHere = [&] { return self && generation == m_generation && isActiveAndEnabled(); };
    Evaluate();
    if (!stillHere()) return;
    FireEvents(from, to, inclusive);
    if (!stillHere()) return;
    CheckTransitions(to);
}

void Animator::Evaluate() {
    const AnimState& s = m_controller->states[m_state];
    double local;
    // At 5 seconds a looping state of 2 seconds shows second 1, and one that doesn't loop shows
    // its end at 2. fmod keeps the sign, so with time running backwards -0.5 is shifted to 1.5.
    if (s.loop) {
        local = std::fmod(m_time, static_cast<double>(s.length));
        if (local < 0) local += s.length;
    } else {
        local = std::clamp(m_time, 0.0, static_cast<double>(s.length));
    }
    for (const AnimTrack& t : s.tracks) WriteTrack(t, local);
}

// Finds the last key at or before the time and blends towards the next. With keys at 0, 1 and 3
// and time 2, i is 1 and frac 0.5; outside the keys frac stays 0 and the end value holds. A track
// needs at least one key, since both ends are read.
void Animator::WriteTrack(const AnimTrack& track, double localTime) {
    if (static_cast<size_t>(track.pathIndex) >= m_bindings.size()) m_bindings.resize(m_controller->paths.size());
    GameObject* go = Resolve(track.pathIndex);
    if (!go) return;  // Nothing at this path (a part removed or renamed): the other tracks still play.
    const size_t n = track.times.size();
    const float t = static_cast<float>(localTime);
    size_t i = 0;
    float frac = 0;
    if (t >= track.times.back()) {
        i = n - 1;
    } else if (t > track.times.front()) {
        // The time lies below the last key here, so upper_bound finds an entry and i + 1 is in
        // range.
        i = static_cast<size_t>(std::upper_bound(track.times.begin(), track.times.end(), t) - track.times.begin()) - 1;
        float span = track.times[i + 1] - track.times[i];
        frac = span > 0 ? (t - track.times[i]) / span : 0.f;
    }
    ChannelValues v;
    ChannelMask mask = 0;
    const size_t k = track.channels.size();
    for (size_t c = 0; c < k; ++c) {
        C ch = track.channels[c];
        mask |= ChannelBit(ch);
        if (ch == C::Sprite) {
            v.sprite = track.sprites[i];
        } else if (ch == C::Active) {
            v.flag = track.flags[i];
        } else {
            // Values are stored key by key: with 3 channels, channel 2 of key 1 is at 1 * 3 + 2 =
            // 5. Between 10 and 20 a frac of 0.5 gives 15, while a stepped track stays at 10.
            float a = track.values[i * k + c];
            float b = i + 1 < n ? track.values[(i + 1) * k + c] : a;
            v.numbers[Idx(ch)] = track.step ? a : a + (b - a) * frac;
        }
    }
    Apply(*go, mask, v);
}

void Animator::FireEvents(double from, double to, bool inclusiveStart) {
    const AnimState& s = m_controller->states[m_state];
    // Backward time fires nothing, and neither does a standing clock except on the first step
    // after entering.
    if (s.events.empty() || to < from || (to == from && !inclusiveStart)) return;
    // The start is excluded because the previous step included it as its end, so an event on the
    // border fires once.
    auto hit = [&](double t) { return (inclusiveStart ? t >= from : t > from) && t <= to; };
    // An event repeats at each whole cycle plus its own time. From 0.9 to 1.1 the cycles are 0 and
    // 1: an event at 0.95 fires in cycle 0, one at 0 in cycle 1.
    long first = s.loop ? static_cast<long>(std::floor(from)) : 0;
    long last = s.loop ? static_cast<long>(std::floor(to)) : 0;
    // A frame far longer than the state would fire the same events many times over.
    first = std::max(first, last - 1);
    Ref<Animator> self(this);
    unsigned generation = m_generation;
    // With the cap, a step from 0.5 to 5.2 covers cycles 4 and 5, so an event at 0.1 fires twice,
    // not five times.
    for (long cycle = first; cycle <= last; ++cycle) {
        for (const AnimEvent& e : s.events) {
            if (!hit(static_cast<double>(cycle) + e.normalizedTime)) continue;
            Dispatch(e);
            if (!self || generation != m_generation || !isActiveAndEnabled()) return;
        }
    }
}

void Animator::Dispatch(const AnimEvent& e) {
    // A copy of references, because a called method may add or remove components while the loop
    // runs; one destroyed meanwhile reads as null and is skipped.
    std::vector<Ref<Component>> components(gameObject().components().begin(), gameObject().components().end());
    bool received = false;
    const std::vector<EventMethods::Entry>* entries = EventMethods::Find(e.function);
    for (const Ref<Component>& r : components) {
        Component* c = r.get();
        if (!c || !entries) continue;
        std::vector<const EventMethods::Entry*> forms;
        for (const EventMethods::Entry& entry : *entries)
            if (entry.accepts(*c)) forms.push_back(&entry);
        if (!forms.empty() && CallWith(*c, forms, e)) received = true;
    }
    // The insert succeeds only for a new name, which limits the error to one per function; the
    // prefix keeps event names apart from parameter names in the shared set.
    if (!received && m_reported.insert("event:" + e.function).second)
        Debug::LogError("[Animator] " + Who() + ": animation event '" + e.function + "' of state '" +
                        m_controller->states[m_state].name + "' has no receiver");
}

// The conditions are joined by "and", so an empty list passes. Bools and triggers are stored as 0
// or 1, which If and IfNot test.
bool Animator::ConditionsHold(const AnimTransition& t) const {
    using M = AnimCondition::Mode;
    for (const AnimCondition& c : t.conditions) {
        float v = m_params[c.parameter];
        bool ok = false;
        switch (c.mode) {
        case M::If: ok = v != 0; break;
        case M::IfNot: ok = v == 0; break;
        case M::Greater: ok = v > c.threshold; break;
        case M::Less: ok = v < c.threshold; break;
        case M::Equals: ok = v == c.threshold; break;
        case M::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

bool Animator::CheckTransitions(double normalizedTime) {
    // The exit time is compared with the unwrapped time: in a looping state an exit time of 0.9 is
    // still met at 1.3, and the conditions alone decide from then on.
    auto passes = [&](const AnimTransition& t) {
        return (!t.hasExitTime || normalizedTime >= t.exitTime) && ConditionsHold(t);
    };
    const AnimTransition* chosen = nullptr;
    // These are tried before the state's own transitions, and the first in list order that passes
    // is taken. Unless it may go to itself, the current state is skipped as a target, or a
    // condition that stays true would keep restarting it.
    for (const AnimTransition& t : m_controller->anyState) {
        if (t.to == m_state && !t.canTransitionToSelf) continue;
        if (passes(t)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen)
        for (const AnimTransition& t : m_controller->states[m_state].transitions)
            if (passes(t)) {
                chosen = &t;
                break;
            }
    if (!chosen) return false;
    // Only the triggers tested by the chosen transition are used up; others stay set for later
    // checks.
    for (const AnimCondition& c : chosen->conditions)
        if (m_controller->parameters[c.parameter].type == AnimParameter::Type::Trigger) m_params[c.parameter] = 0;
    EnterState(chosen->to, chosen->offset);
    return true;
}

// ---- parameters -------------------------------------------------------------------

int Animator::Parameter(const std::string& name) const {
    int idx = m_controller ? m_controller->FindParameter(name) : -1;
    if (idx < 0) {
        if (m_reported.insert("param:" + name).second)
            Debug::LogWarning("[Animator] " + Who() + ": no parameter '" + name + "'");
        return -1;
    }
    // Values can be set or read before the animator first runs, so slots not yet filled get their
    // defaults here.
    if (m_params.size() != m_controller->parameters.size()) {
        for (size_t i = m_params.size(); i < m_controller->parameters.size(); ++i)
            m_params.push_back(m_controller->parameters[i].defaultValue);
    }
    return idx;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (int i = Parameter(name); i >= 0) m_params[i] = static_cast<float>(value);
}
int Animator::GetInteger(const std::string& name) const {
    int i = Parameter(name);
    // The shared storage is float, so this truncates towards zero: 2.7 reads as 2.
    return i >= 0 ? static_cast<int>(m_params[i]) : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
    if (int i = Parameter(name); i >= 0) m_params[i] = value;
}
float Animator::GetFloat(const std::string& name) const {
    int i = Parameter(name);
    return i >= 0 ? m_params[i] : 0.f;
}
void Animator::SetBool(const std::string& name, bool value) {
    if (int i = Parameter(name); i >= 0) m_params[i] = value ? 1.f : 0.f;
}
bool Animator::GetBool(const std::string& name) const {
    int i = Parameter(name);
    return i >= 0 && m_params[i] != 0;
}
// A trigger is stored as a bool that CheckTransitions clears; while no transition uses it up, it
// stays set until it is reset.
void Animator::SetTrigger(const std::string& name) { SetBool(name, true); }
void Animator::ResetTrigger(const std::string& name) { SetBool(name, false); }

}  // namespace engine
