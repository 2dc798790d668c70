/*
 * Changes values over time. A factory function builds a record with one closure that reads the
 * start value and one that writes the value for an eased progress, and adds it to a single
 * process-wide list. Update steps the records in that list, first using up the delay, then reading
 * the start value, then applying progress, and drops the killed ones at the end. The list owns the
 * records while a TweenHandle holds a weak reference, so a handle kept too long does nothing.
 * Options can be chained after creation because the start value is not read until the tween first
 * runs.
 */
#include "platform/Tween.h"

#include <cmath>
#include <vector>

#include "platform/Transform.h"
#include "platform/World.h"

namespace engine {

struct TweenHandle::Data {
    Ref<Object> target;
    // Tells a tween made without a target from one whose target has since been destroyed; both
    // would read as a null target.
    bool hasTarget = false;
    std::function<void(float)> apply;  // eased progress 0..1 of one loop
    std::function<void()> begin;       // captures the start value when the tween starts
    std::function<void()> onComplete;
    std::function<void()> onLoopIncrement;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;
    // Number of plays; a negative number never ends. Both 0 and 1 end after the first play, as
    // loopDone is already 1 when compared.
    int loops = 1;
    int loopDone = 0;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool unscaled = false;
    bool started = false;
    bool killed = false;
};

// TweenHandle names this struct as a friend, which lets the free functions here reach the private
// weak pointer.
struct TweenAccess {
    static std::weak_ptr<TweenHandle::Data>& data(TweenHandle& h) { return h.m_data; }
};

namespace {
std::vector<std::shared_ptr<TweenHandle::Data>>& All() {
    // Built at the first call, so it does not depend on the order in which the program's statics
    // are set up.
    static std::vector<std::shared_ptr<TweenHandle::Data>> all;
    return all;
}

TweenHandle Make(Object* target, std::function<void()> begin, std::function<void(float)> apply, float duration) {
    auto d = std::make_shared<TweenHandle::Data>();
    d->target = Ref<Object>(target);
    d->hasTarget = target != nullptr;
    d->begin = std::move(begin);
    d->apply = std::move(apply);
    d->duration = std::max(0.f, duration);
    All().push_back(d);
    TweenHandle h;
    TweenAccess::data(h) = d;
    return h;
}

template <class V>
TweenHandle MakeValue(Object* target, std::function<V()> get, std::function<void(V)> set, V to, float duration,
                      std::function<V(V, V, float)> lerp) {
    // Shared by both closures: the first fills it when the tween starts, the second reads it on
    // each step.
    auto from = std::make_shared<V>();
    auto toPtr = std::make_shared<V>(to);
    return Make(
        target, [get, from] { *from = get(); },
        [set, from, toPtr, lerp](float t) { set(lerp(*from, *toPtr, t)); }, duration);
}

Vector3 LerpV3(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
}  // namespace

// The input is clamped but the result is not: OutBack and OutElastic pass 1 on the way, so values
// overshoot their end.
float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // The halves meet at t = 0.5, where both formulas give 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutSine: return -(std::cos(Mathf::PI * t) - 1) / 2;
        case Ease::OutBack: {
            const float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::OutBounce: {
            const float n1 = 7.5625f, d1 = 2.75f;
            // Each branch moves t to the centre of its own parabola and lifts it. At t = 0.5 the
            // second branch applies: t becomes about -0.045 and the result is about 0.766.
            if (t < 1 / d1) return n1 * t * t;
            if (t < 2 / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
        case Ease::OutElastic: {
            // At t = 1 the formula gives about 1.0005, so the ends are returned exactly to make
            // the value land on its target.
            if (t == 0 || t == 1) return t;
            const float c4 = (2 * Mathf::PI) / 3;
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
    }
    return t;
}

TweenHandle& TweenHandle::SetEase(Ease e) {
    // The lock fails once the record is gone; the option is then dropped and the chain goes on.
    if (auto d = m_data.lock()) d->ease = e;
    return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (auto d = m_data.lock()) d->delay = seconds;
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (auto d = m_data.lock()) {
        d->loops = loops;
        d->loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (auto d = m_data.lock()) d->onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::SetUpdate(bool unscaled) {
    if (auto d = m_data.lock()) d->unscaled = unscaled;
    return *this;
}
void TweenHandle::Kill(bool complete) {
    if (auto d = m_data.lock()) {
        if (d->killed) return;
        if (complete && d->apply) {
            // A tween still waiting in its delay has not read its start value, which the closures
            // need before the end value can be applied.
            if (!d->started && d->begin) d->begin();
            d->apply(1);
        }
        // Set before the callback, so that the callback sees an inactive tween and a second Kill
        // from inside it returns at once. Update removes the record later.
        d->killed = true;
        if (complete && d->onComplete) d->onComplete();
    }
}
bool TweenHandle::IsActive() const {
    auto d = m_data.lock();
    return d && !d->killed;
}
bool TweenHandle::IsPlaying() const { return IsActive(); }

namespace Tween {

TweenHandle LocalMove(Transform& t, Vector3 to, float duration) {
    // The closures hold a Ref and not the reference itself, so they can notice that the transform
    // was destroyed. The other transform tweens do the same.
    Ref<Transform> r(t);
    return MakeValue<Vector3>(
        &t, [r] { return r ? r->localPosition() : Vector3{}; },
        [r](Vector3 v) {
            if (r) r->SetLocalPosition(v);
        },
        to, duration, LerpV3);
}
// Works in world space: each step converts through the parent as it is then, so a moving parent
// does not carry the tween along.
TweenHandle Move(Transform& t, Vector3 to, float duration) {
    Ref<Transform> r(t);
    return MakeValue<Vector3>(
        &t, [r] { return r ? r->position() : Vector3{}; },
        [r](Vector3 v) {
            if (r) r->SetPosition(v);
        },
        to, duration, LerpV3);
}
TweenHandle LocalMoveX(Transform& t, float to, float duration) {
    Ref<Transform> r(t);
    return MakeValue<float>(
        &t, [r] { return r ? r->localPosition().x : 0.f; },
        [r](float v) {
            if (!r) return;
            // Position is read anew and one axis replaced, so a LocalMoveY can run on the same
            // transform at the same time.
            Vector3 p = r->localPosition();
            p.x = v;
            r->SetLocalPosition(p);
        },
        to, duration, [](float a, float b, float k) { return a + (b - a) * k; });
}
TweenHandle LocalMoveY(Transform& t, float to, float duration) {
    Ref<Transform> r(t);
    return MakeValue<float>(
        &t, [r] { return r ? r->localPosition().y : 0.f; },
        [r](float v) {
            if (!r) return;
            Vector3 p = r->localPosition();
            p.y = v;
            r->SetLocalPosition(p);
        },
        to, duration, [](float a, float b, float k) { return a + (b - a) * k; });
}
TweenHandle Scale(Transform& t, Vector3 to, float duration) {
    Ref<Transform> r(t);
    return MakeValue<Vector3>(
        &t, [r] { return r ? r->localScale() : Vector3::one(); },
        [r](Vector3 v) {
            if (r) r->SetLocalScale(v);
        },
        to, duration, LerpV3);
}
TweenHandle Scale(Transform& t, float to, float duration) { return Scale(t, Vector3{to, to, to}, duration); }
// Angles are blended as plain numbers, without seeking the shorter way: from 350 to 10 the
// half-way point is 180.
TweenHandle LocalRotate(Transform& t, Vector3 toEuler, float duration) {
    Ref<Transform> r(t);
    return MakeValue<Vector3>(
        &t, [r] { return r ? r->localEulerAngles() : Vector3{}; },
        [r](Vector3 v) {
            if (r) r->SetLocalEulerAngles(v);
        },
        toEuler, duration, LerpV3);
}
TweenHandle To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
               float duration) {
    return MakeValue<float>(target, std::move(getter), std::move(setter), to, duration,
                            [](float a, float b, float k) { return a + (b - a) * k; });
}
TweenHandle Fade(Object* target, std::function<Color()> getter, std::function<void(Color)> setter, float toAlpha,
                 float duration) {
    auto from = std::make_shared<Color>();
    return Make(
        target, [getter, from] { *from = getter(); },
        [setter, from, toAlpha](float k) {
            Color c = *from;
            // Alpha alone is blended. Red, green and blue are written back as they were at the
            // start, over any change made meanwhile.
            c.a = from->a + (toAlpha - from->a) * k;
            setter(c);
        },
        duration);
}
TweenHandle PunchScale(Transform& t, Vector3 punch, float duration) {
    Ref<Transform> r(t);
    auto from = std::make_shared<Vector3>();
    TweenHandle h = Make(
        &t, [r, from] { *from = r ? r->localScale() : Vector3::one(); },
        [r, from, punch](float k) {
            if (!r) return;
            // Three half waves that die away: k = 1/6 gives about 0.83 of the punch, k = 0.5 gives
            // -0.5, and k = 1 returns to the start scale.
            float wave = std::sin(k * Mathf::PI * 3) * (1 - k);
            r->SetLocalScale(*from + punch * wave);
        },
        duration);
    // The wave carries its own timing and decay; the default OutQuad would bend it.
    h.SetEase(Ease::Linear);
    return h;
}

void Update(float deltaTime, float unscaledDeltaTime) {
    auto& all = All();
    // Callbacks may start tweens and make the vector reallocate, hence the index and the copied
    // shared_ptr. Tweens added meanwhile are stepped in this same pass.
    for (size_t i = 0; i < all.size(); ++i) {
        auto d = all[i];
        if (d->killed) continue;
        if (d->hasTarget && !d->target) {
            d->killed = true;
            continue;
        }
        float dt = d->unscaled ? unscaledDeltaTime : deltaTime;
        if (d->delay > 0) {
            d->delay -= dt;
            if (d->delay > 0) continue;
            // Time beyond the delay is passed on to the tween: a delay of 0.1 and a step of 0.25
            // leave 0.15 to play.
            dt = -d->delay;
            d->delay = 0;
        }
        if (!d->started) {
            d->started = true;
            if (d->begin) d->begin();
        }
        d->elapsed += dt;
        bool finished = false;
        // One long step can finish several loops. With duration 1, elapsed 2.5 and three Yoyo
        // loops, the progress before easing is 1, then 0, then 0.5.
        while (true) {
            float dur = d->duration;
            float k = dur <= 0 ? 1.f : std::min(1.f, d->elapsed / dur);
            bool backwards = d->loopType == LoopType::Yoyo && (d->loopDone % 2 == 1);
            float eased = Evaluate(d->ease, backwards ? 1 - k : k);
            if (d->apply) d->apply(eased);
            // The setter may have killed the tween; leaving here keeps it from counting a loop or
            // reporting completion.
            if (d->killed) break;
            if (dur > 0 && d->elapsed < dur) break;
            ++d->loopDone;
            if (d->loops >= 0 && d->loopDone >= d->loops) {
                finished = true;
                break;
            }
            d->elapsed = dur > 0 ? d->elapsed - dur : 0;
            if (d->loopType != LoopType::Yoyo && d->begin && d->loopType == LoopType::Incremental) d->begin();
            // A loop without duration is played once per Update, otherwise an endless one would
            // never leave this while.
            if (dur <= 0) break;
        }
        if (finished && !d->killed) {
            d->killed = true;
            if (d->onComplete) d->onComplete();
        }
    }
    std::erase_if(all, [](const auto& d) { return d->killed; });
}

int KillAll() {
    int n = 0;
    for (auto& d : All())
        if (!d->killed) {
            // The flag matters beyond the clear: an Update on the stack may still hold the record
            // and checks it.
            d->killed = true;
            ++n;
        }
    All().clear();
    return n;
}

int Kill(const Object* target, bool complete) {
    int n = 0;
    // Walks a copy, since a completion callback run by Kill may start tweens and grow the real
    // list.
    for (auto& d : std::vector(All())) {
        if (d->killed || !d->hasTarget || d->target.get() != target) continue;
        TweenHandle h;
        TweenAccess::data(h) = d;
        h.Kill(complete);
        ++n;
    }
    return n;
}

void Reset() { KillAll(); }

int ActiveCount() {
    int n = 0;
    for (auto& d : All())
        if (!d->killed) ++n;
    return n;
}

}  // namespace Tween
}  // namespace engine
