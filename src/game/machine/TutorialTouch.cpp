/*
 * Plays two demonstrations with a pointing hand, as routines that wait between steps. Awake takes
 * the first two children as the raised and the pressing image, and either may be null, so their
 * uses check first. Both routines put the hand at a target plus m_pointPosition, and after a wait
 * they confirm the component still exists before touching its members. A routine that runs to its
 * end hides the hand through TutorialStop.
 */
#include "game/machine/TutorialTouch.h"

#include "game/machine/MakeoverFramework.h"
#include "platform/LoadContext.h"
#include "platform/Transform.h"
#include "platform/Tween.h"

namespace Tamsel::Dev {

void TutorialTouch::Awake() {
    m_main = nullptr;
    if (engine::GameObject* manager = engine::GameObject::Find("GameManager"))
        m_main = manager->GetComponent<MakeoverFramework>();
    m_pointPosition = {150, -150, 0};
    engine::Transform& t = transform();
    m_UpFinger = t.childCount() > 0 ? &t.GetChild(0)->gameObject() : nullptr;
    m_DownFinger = t.childCount() > 1 ? &t.GetChild(1)->gameObject() : nullptr;
}

void TutorialTouch::TutorialStop() {
    if (m_UpFinger) m_UpFinger->SetActive(false);
    if (m_DownFinger) m_DownFinger->SetActive(false);
}

void TutorialTouch::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (data.contains("m_pointPosition")) m_pointPosition = ctx.ReadVector3(data["m_pointPosition"], m_pointPosition);
}

// The hand's two demonstrations: tapping a spot and dragging a tool.
namespace {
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
    // One tap is two flips, press then release, so a TouchCount of 2 makes four flips and ends on
    // the raised image. m_isDown is true while the raised image shows, which is why the first
    // flip, to false, brings up the pressing one.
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
        // The extra 0.3 seconds rest the hand on the target before the next pass jumps back to the
        // start.
        co_await engine::Seconds{MoveTime + 0.3f};
        if (!self) co_return;
    }
    TutorialStop();
    // Reached only after all passes; the early exits above leave the handle untouched.
    if (m_main) m_main->m_tutorialCor = {};
}

}  // namespace Tamsel::Dev
