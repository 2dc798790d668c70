/*
 * Moves through the play stages on accumulated frame time, then logs and waits two seconds each
 * for outro and ending.
 */
#include "game/machine/EmptyFramework.h"

#include "platform/Debug.h"
#include "platform/Time.h"

namespace Tamsel::Dev {

void EmptyFramework::AdvanceOnTimer() {
    if (m_totalTime >= TEST_TIME_GAP) {
        m_totalTime = 0;
        // Leaving Stage04 passes true, which builds the ending before the stage changes.
        AdvanceStage(CurrentMakeoverStage() == MakeoverStage::Stage04);
    }
    m_totalTime += engine::Time::deltaTime;
}

engine::Routine EmptyFramework::OnGameOutro() {
    engine::Debug::Log("[EmptyScene] outro");
    co_await engine::Seconds{2.f};
}

engine::Routine EmptyFramework::OnGameEnding() {
    engine::Debug::Log("[EmptyScene] ending");
    co_await engine::Seconds{2.f};
}

}  // namespace Tamsel::Dev
