#pragma once
// Plays the states of an AnimatorController on its object and the children
// the tracks name. One layer (index 0).
//
// Timing: the AnimatorSystem advances every enabled animator once a frame,
// after LateUpdate, by Time::deltaTime times `speed` (unscaled time with
// updateMode UnscaledTime). normalizedTime is the state's time over its length
// and keeps growing past 1, looping or not; a looping state's pose wraps, a
// finished one holds its last pose.
//
// Play takes effect at once: the state info and the pose change in the call.
// Play(name) without a time keeps a state that is already playing;
// Play(name, layer, 0) restarts it. An unknown state logs one error line and
// keeps the current state.
//
// Enabling the animator (or activating its object) starts the default state
// from its beginning with the parameters at their defaults, as Rebind does;
// values the controller animates go back to what they were when the animator
// first saw them.
//
// Animation events call a method, registered with EventMethods (ui/Event.h),
// on every component of the animator's object that has it: with the event's
// integer, number or text argument when the method takes one, else without.
// An event nobody receives logs one error line per function name.
//
// Playback mode (StartPlayback) freezes the animator: time stands still and
// no events fire until StopPlayback; Play still changes the pose.
#include <array>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/animation/AnimatorController.h"

namespace engine {

class GameObject;
class Sprite;

/// What GetCurrentAnimatorStateInfo reports.
struct AnimatorStateInfo {
    std::string name;
    /// Seconds of one cycle at the state's speed.
    float length = 0;
    /// Cycles played: 0.5 half way, 1 at the end, past 1 after it.
    float normalizedTime = 0;
    bool loop = false;
    float speed = 1;
    /// True for the state's name or "Base Layer." followed by it.
    bool IsName(const std::string& stateName) const {
        return !name.empty() && (stateName == name || stateName == "Base Layer." + name);
    }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator : public Behaviour {
public:
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    /// Multiplies the time every state advances by.
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    const std::shared_ptr<const AnimatorController>& controller() const { return m_controller; }
    /// Swaps the controller and starts its default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);

    /// Plays a state from `normalizedTime` (kNoTime: keep it if it already plays, else from 0).
    /// `layer` is -1 (any) or 0.
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kNoTime);
    /// Switches to a state; there is no blending, so this is Play with a start offset.
    void CrossFade(const std::string& stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = kNoTime);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    bool HasState(int layerIndex, const std::string& stateName) const;
    int layerCount() const { return 1; }

    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    /// Set until a transition that tests it fires.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);

    /// Back to the first-seen values, the parameters' defaults and the default state.
    void Rebind();

    /// Freezes the animator where it stands.
    void StartPlayback();
    /// Lets it play on from where it was frozen.
    void StopPlayback();
    bool isInPlayback() const { return m_playback; }

    /// Advances by `deltaTime` seconds (already chosen by update mode): pose,
    /// events, then transitions. The AnimatorSystem calls it every frame.
    void Advance(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    struct Binding {
        Ref<GameObject> target;
        bool captured = false;
        std::array<float, static_cast<size_t>(AnimChannel::Sprite)> numbers{};
        std::shared_ptr<const Sprite> sprite;
        bool active = true;
    };

    void EnsureBindings();
    GameObject* Resolve(int pathIndex);
    void Capture(Binding& b);
    void RestoreDefaults(ChannelMask (*maskOf)(const Animator&, int));
    void EnterState(int state, float normalizedTime);
    void Evaluate();
    void WriteTrack(const AnimTrack& track, double localTime);
    void FireEvents(double fromNormalized, double toNormalized, bool inclusiveStart);
    void Dispatch(const AnimEvent& e);
    bool CheckTransitions(double normalizedTime);
    bool ConditionsHold(const AnimTransition& t) const;
    void ResetParameters();
    int Parameter(const std::string& name) const;
    void Reset();
    std::string Who() const;

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<Binding> m_bindings;
    mutable std::vector<float> m_params;
    int m_state = -1;
    /// Seconds into the state, already multiplied by the speeds.
    double m_time = 0;
    bool m_justEntered = false;
    unsigned m_generation = 0;
    bool m_playback = false;
    bool m_startInPlayback = false;
    /// Play was asked of this animator while it was not running, and the log has said so.
    bool m_idleReported = false;
    /// Missing receivers and parameters already reported.
    mutable std::set<std::string> m_reported;
};

}  // namespace engine
