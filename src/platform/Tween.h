#pragma once
// The tween facility: move, scale, rotate and fade over a time, with easing,
// delays, loops and completion callbacks. A tween dies with its target.
#include <functional>
#include <memory>

#include "platform/Math.h"
#include "platform/Object.h"

namespace engine {

class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutSine, OutBack, OutBounce, OutElastic };
enum class LoopType { Restart, Yoyo, Incremental };

float Evaluate(Ease ease, float t);

class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle& SetEase(Ease e);
    TweenHandle& SetDelay(float seconds);
    /// -1 loops forever.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& OnComplete(std::function<void()> fn);
    /// Runs on unscaled time when true.
    TweenHandle& SetUpdate(bool unscaled);
    void Kill(bool complete = false);
    bool IsActive() const;
    bool IsPlaying() const;

    /// Internal state of one tween.
    struct Data;

private:
    friend struct TweenAccess;
    std::weak_ptr<Data> m_data;
};

namespace Tween {
TweenHandle LocalMove(Transform& t, Vector3 to, float duration);
TweenHandle Move(Transform& t, Vector3 to, float duration);
TweenHandle LocalMoveX(Transform& t, float to, float duration);
TweenHandle LocalMoveY(Transform& t, float to, float duration);
TweenHandle Scale(Transform& t, Vector3 to, float duration);
TweenHandle Scale(Transform& t, float to, float duration);
TweenHandle LocalRotate(Transform& t, Vector3 toEuler, float duration);
/// A float property of any object (alpha of an image, a volume, ...).
TweenHandle To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float to,
               float duration);
/// Fade of anything with a colour.
TweenHandle Fade(Object* target, std::function<Color()> getter, std::function<void(Color)> setter, float toAlpha,
                 float duration);
/// A punch: out and back about the start (shake-like feedback on a tap).
TweenHandle PunchScale(Transform& t, Vector3 punch, float duration);

/// Advances every tween (the frame loop calls it).
void Update(float deltaTime, float unscaledDeltaTime);
/// Stops every tween without completing it.
int KillAll();
/// Stops the tweens of one target.
int Kill(const Object* target, bool complete = false);
/// Back to the initial state: no tweens, default settings.
void Reset();
int ActiveCount();
}  // namespace Tween

}  // namespace engine
