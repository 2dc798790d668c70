#pragma once
// The animation of a menu icon, on the icon's first child next to its
// animator: a numbered touch action per tap (in turn or at random), or, for an
// automatic icon, a new action every 3 s by the animator's "PlayIndex".
#include <cstdint>
#include <string>

#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/animation/Animator.h"

namespace Tamsel::Dev {

class MainIconAnimationPlayer : public engine::Behaviour {
public:
    static constexpr const char* PLAY_INDEX_KEY = "PlayIndex";
    static constexpr float AUTO_PLAY_SECONDS = 3.0f;

    bool m_isRandomAnimation = false;
    bool m_isAutoPlayer = false;
    int32_t m_playAniCount = 2;
    int32_t m_currentAniIndex = 0;
    std::string m_playAniBase;
    engine::Ref<engine::Animator> m_animator;
    /// The automatic loop, or the wait for a tapped action to finish.
    engine::RoutineHandle m_playCor;

    void Awake() override;
    void Start() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

    /// Plays the next action once, unless one is playing or the icon plays by itself.
    void PlayAnimation();
    /// The next action number: 1 to m_playAniCount, in turn or at random.
    int32_t NextIndex();
    /// True while a tapped action plays or the automatic loop runs.
    bool IsPlaying() const { return m_playCor.IsRunning(); }

private:
    engine::Routine CorAutoPlay();
    engine::Routine CorWaitAction();
};

}  // namespace Tamsel::Dev
