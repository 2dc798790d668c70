#pragma once
// Base of every game framework: the component on a game template's root that
// the game player drives through initialise, intro, loop, outro and ending.
#include "platform/Behaviour.h"
#include "platform/Routine.h"
#include "platform/Task.h"

namespace Tamsel::Dev {

class BaseGameFramework : public engine::Behaviour {
public:
    /// Runs an empty action on a worker and completes once it has run.
    virtual engine::Task<> SetAddressableBundle();
    /// Shows one of the two built-in ending screens with its clip.
    virtual void ShowEnding();
    virtual void InitGame() = 0;
    virtual engine::Routine OnGameIntro() = 0;
    virtual engine::Routine OnGameLoop() = 0;
    virtual engine::Routine OnGameOutro() = 0;
    virtual engine::Routine OnGameEnding() = 0;

    static void OccuredError() {}
};

/// Plays a clip at a volume through the game's sound manager; the media layer
/// sets it (the game frame sits below the sound manager).
using EndingClipPlayer = void (*)(const std::string& clipPath, float volume);
void SetEndingClipPlayer(EndingClipPlayer player);

}  // namespace Tamsel::Dev
