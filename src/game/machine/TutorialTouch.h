#pragma once
// The tutorial hand: two images, finger raised (first child) and finger
// pressing (second child). The framework hides it whenever a tutorial ends
// early; the tap and drag demonstrations arrive with the stage tutorials.
// Template fields: "m_pointPosition" [x, y, z].
#include "platform/Behaviour.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace Tamsel::Dev {

class MakeoverFramework;

class TutorialTouch : public engine::Behaviour {
public:
    /// The framework on the scene object "GameManager", when there is one.
    engine::Ref<MakeoverFramework> m_main;
    engine::Ref<engine::GameObject> m_UpFinger;
    engine::Ref<engine::GameObject> m_DownFinger;
    bool m_isDown = false;
    /// Added to every target so that the fingertip, not the hand's origin, rests on it.
    engine::Vector3 m_pointPosition{150, -150, 0};

    /// Hides both hand images.
    void TutorialStop();
    /// Taps the hand TouchCount times on Position (local), TouchDelay apart.
    engine::Routine ClickTutorial(engine::Vector3 Position, int TouchCount, float TouchDelay);
    /// Drags the pressing hand LoopCount times from StartPosition to MovePosition, then clears
    /// the framework's main tutorial.
    engine::Routine DragTutorial(engine::Vector3 StartPosition, engine::Vector3 MovePosition, float MoveTime,
                                 int LoopCount);

    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
