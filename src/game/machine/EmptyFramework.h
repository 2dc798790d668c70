#pragma once
// The placeholder game: the whole makeover machine with a timer in place of
// play. Each play stage lasts TEST_TIME_GAP seconds, then the next one comes;
// the fourth builds the ending on its way out. Without a character type of its
// own it plays the "empty_stage_" and "empty_character_" content.
#include "game/machine/MakeoverFramework.h"

namespace Tamsel::Dev {

class EmptyFramework : public MakeoverFramework {
public:
    static constexpr float TEST_TIME_GAP = 5.0f;
    /// Seconds spent in the current play stage.
    float m_totalTime = 0;

    void UpdateStage01() override { AdvanceOnTimer(); }
    void UpdateStage02() override { AdvanceOnTimer(); }
    void UpdateStage03() override { AdvanceOnTimer(); }
    void UpdateStage04() override { AdvanceOnTimer(); }
    engine::Routine OnGameOutro() override;
    engine::Routine OnGameEnding() override;

private:
    /// Advances once the stage's time is up; the frame that advances already counts for the new stage.
    void AdvanceOnTimer();
};

}  // namespace Tamsel::Dev
