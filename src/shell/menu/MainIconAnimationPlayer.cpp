/*
 * Plays numbered actions on an icon's animator, either in a timed loop or one per tap. Both ways
 * draw their number from the same counter and share one routine handle, which is how a tap is
 * ignored while the loop or an earlier action runs. Awake must find the animator before either can
 * show anything.
 */
#include "shell/menu/MainIconAnimationPlayer.h"

#include <fmt/format.h>

#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "shell/menu/MainIconAniState.h"

namespace Tamsel::Dev {

void MainIconAnimationPlayer::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    m_isRandomAnimation = ctx.Get<bool>(data, "m_isRandomAnimation", m_isRandomAnimation);
    m_isAutoPlayer = ctx.Get<bool>(data, "m_isAutoPlayer", m_isAutoPlayer);
    m_playAniCount = ctx.Get<int32_t>(data, "m_playAniCount", m_playAniCount);
}

void MainIconAnimationPlayer::Awake() { m_animator = GetComponent<engine::Animator>(); }

void MainIconAnimationPlayer::Start() {
    m_playAniBase = m_isRandomAnimation ? MainIconAniState::RANDOM_ACTION_BASE : MainIconAniState::TOUCH_ACTION_BASE;
    if (m_isAutoPlayer) m_playCor = StartRoutine(CorAutoPlay());
}

int32_t MainIconAnimationPlayer::NextIndex() {
    // A count of zero or less is treated as 1. In turn, a count of 2 gives 1, 2, 1, 2.
    const int32_t count = m_playAniCount > 0 ? m_playAniCount : 1;
    int32_t next = m_isRandomAnimation ? engine::Random::Range(1, count + 1) : m_currentAniIndex + 1;
    if (next > count) next = 1;
    m_currentAniIndex = next;
    return next;
}

engine::Routine MainIconAnimationPlayer::CorAutoPlay() {
    while (true) {
        const int32_t index = NextIndex();
        // The loop sets a parameter and leaves the transition to the animator, whereas a tap plays
        // a state by name.
        if (m_animator) m_animator->SetInteger(PLAY_INDEX_KEY, index);
        co_await engine::Seconds{AUTO_PLAY_SECONDS};
    }
}

void MainIconAnimationPlayer::PlayAnimation() {
    if (m_playCor.IsRunning() || !m_animator) return;
    const int32_t index = NextIndex();
    m_animator->Rebind();
    // The number is padded to two digits: index 2 of a touch icon plays "main_touch_02".
    m_animator->Play(m_playAniBase + fmt::format("{:02}", index), 0, 0);
    m_playCor = StartRoutine(CorWaitAction());
}

// A normalized time of 1 is one full pass of the state. The wait also ends if the animator
// disappears, so the handle does not stay busy.
engine::Routine MainIconAnimationPlayer::CorWaitAction() {
    while (m_animator && m_animator->GetCurrentAnimatorStateInfo(0).normalizedTime <= 1.0f) co_await engine::NextFrame{};
}

}  // namespace Tamsel::Dev
