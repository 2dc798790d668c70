// The tutorial hand's two demonstrations: tapping a spot and dragging a tool.
#include "game/machine/MakeoverFramework.h"
#include "game/machine/TutorialTouch.h"
#include "platform/Transform.h"
#include "platform/Tween.h"

namespace Tamsel::Dev {

namespace {
// Plays the tutorial hand's demonstrations as routines that swap two finger pictures and move the
// hand, tolerating a missing picture. Both offset their positions by m_pointPosition, test after
// each wait that the hand still exists, and finish through TutorialStop.
void Show(engine::Ref<engine::GameObject>& image, bool visible) {
    if (image) image->SetActive(visible);
}
}  // namespace

engine::Routine TutorialTouch::ClickTutorial(engine::Vector3 Position, int TouchCount, float TouchDelay) {
    // Usually run by the framework, so the hand may be gone at any wait.
    engine::Ref<TutorialTouch> self(this);
    transform().SetLocalPosition(Position + m_pointPosition);
    m_isDown = true;
    Show(m_DownFinger, false);
    Show(m_UpFinger, true);
    co_await engine::Seconds{TouchDelay};
    // Each tap takes two passes, down then up: a TouchCount of 2 gives four passes and ends with
    // the raised finger. m_isDown is true while m_UpFinger is the one shown.
    for (int i = 0; i < 2 * TouchCount; ++i) {
        if (!self) co_return;
        m_isDown = !m_isDown;
        Show(m_UpFinger, m_isDown);
        Show(m_DownFinger, !m_isDown);
        co_await engine::Seconds{TouchDelay};
    }
    if (self) TutorialStop();
}

engine::Routine TutorialTouch::DragTutorial(engine::Vector3 StartPosition, engine::Vector3 MovePosition,
                                            float MoveTime, int LoopCount) {
    engine::Ref<TutorialTouch> self(this);
    Show(m_DownFinger, true);
    Show(m_UpFinger, false);
    for (int i = 0; i < LoopCount; ++i) {
        transform().SetLocalPosition(StartPosition + m_pointPosition);
        co_await engine::Seconds{0.3f};
        if (!self) co_return;
        engine::Tween::LocalMove(transform(), MovePosition + m_pointPosition, MoveTime);
        // Outlasts the tween by 0.3 s, so the hand rests at the target before jumping back. With a
        // MoveTime of 1, one loop lasts 1.6 s.
        co_await engine::Seconds{MoveTime + 0.3f};
        if (!self) co_return;
    }
    TutorialStop();
    if (m_main) m_main->m_tutorialCor = {};
}

}  // namespace Tamsel::Dev
