// The tool stages: dragging tools, washing progress and its voice, the
// washing and drying set-ups.
#include <algorithm>

#include "game/core/RunGameDis.h"
#include "game/machine/MakeoverFramework.h"
#include "game/machine/ToolObject.h"
#include "game/stages/Shampoo.h"
#include "game/stages/WashTrigger.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Math.h"
#include "platform/Transform.h"
#include "platform/World.h"

namespace Tamsel::Dev {

namespace {

/// Tool (or paint location) i of the stage; null when the stage has fewer.
TouchReciever* Tool(const MakeoverFramework& f, int i) {
    if (!f.m_touchRecievers || i < 0 || i >= static_cast<int>(f.m_touchRecievers->size())) return nullptr;
    return (*f.m_touchRecievers)[i].get();
}

// Null both when the index has no tool and when the receiver there has no ToolObject, as the drag
// handlers expect.
ToolObject* ToolObjectAt(const MakeoverFramework& f, int i) {
    TouchReciever* r = Tool(f, i);
    return r ? r->GetComponent<ToolObject>() : nullptr;
}

void SetActive(TouchReciever* tool, bool active) {
    if (tool) tool->gameObject().SetActive(active);
}

/// The parent object of a tool (the shower's group).
void SetParentActive(TouchReciever* tool, bool active) {
    if (!tool) return;
    if (engine::Transform* parent = tool->transform().parent()) parent->gameObject().SetActive(active);
}

engine::Slider* FindSlider() {
    engine::GameObject* go = engine::GameObject::Find("Slider");
    return go ? go->GetComponent<engine::Slider>() : nullptr;
}

void SetBarChild(engine::Slider* bar, int index, bool active) {
    if (!bar) return;
    engine::Transform& t = bar->transform();
    // Only the upper end is checked, so callers must not pass a negative index. A bar with fewer
    // children is left as it is.
    if (index < t.childCount()) t.GetChild(index)->gameObject().SetActive(active);
}

}  // namespace

// ---- dragging ------------------------------------------------------------------------------

void MakeoverFramework::OnBeginDrag(TouchInfo, int index, int toolLevel) {
    TutorialSkip();
    if (ToolObject* tool = ToolObjectAt(*this, index)) {
        tool->OnDragImage();
        tool->OnPickUp();
    }
    if (m_currentMakeoverStage == MakeoverStage::Stage01) {
        // m_step tells the halves of stage 1 apart: false while foaming, true once Wash has
        // brought out the shower. The loop started here runs until OnEndDrag stops it.
        if (m_step)
            LoopSoundDetect("Shower", 0);
        else
            LoopSoundDetect("BubbleStart", 0.15f);
    } else if (m_currentMakeoverStage == MakeoverStage::Stage02 && toolLevel > 0) {
        LoopSoundDetect("PurchaseTool", 0);
    }
}

void MakeoverFramework::OnDrag(TouchInfo touchInfo, int index) {
    TouchReciever* tool = Tool(*this, index);
    if (!tool) return;
    if (auto* shampoo = tool->GetComponent<Shampoo>()) shampoo->BubblesSpwan();
    // The bottom of the screen belongs to the bar and the buttons.
    const float y = std::max(touchInfo.position.y, 350.f);
    engine::Camera* camera = cam ? cam.get() : engine::Camera::main();
    if (!camera) return;
    engine::Vector3 world = camera->ScreenToWorldPoint({touchInfo.position.x, y, 0});
    tool->transform().SetPosition(world);
}

void MakeoverFramework::OnEndDrag(TouchInfo, int index) {
    StopLoopSound();
    if (ToolObject* tool = ToolObjectAt(*this, index)) tool->OnEndDrag();
}

// ---- stage 1 ------------------------------------------------------------------------------

void MakeoverFramework::AwakeStage01() {
    ShowBackgroundOf(MakeoverStage::Stage01);
    m_bar = FindSlider();
    m_step = false;
    EnoughBubble = false;
    m_nowWash = false;
    // Blocks the idle motion until StartMotion clears it.
    m_nowMotion = true;
    m_bubbleGroup.clear();
    // The spots are collected once here and used twice later: Wash pops them at the end of the
    // rinse, and AwakeStage02 hides them.
    for (WashTrigger* spot : engine::FindObjectsOfType<WashTrigger>()) m_bubbleGroup.emplace_back(spot);
    SetActive(Tool(*this, 0), true);
    SetParentActive(Tool(*this, 1), false);
    // Must come before StartMotion is started, since that routine switches the stage on again.
    if (m_currentStage) m_currentStage->SetActive(false);
    StartRoutine(StartMotion(engine::Vector3{0, 0, 0}));
    ReportScreen();
}

void MakeoverFramework::Wash() {
    if (!m_bar) return;
    const float v = m_bar->value();
    // Once the bar has passed 0.4 the flag stays set and the step is fixed at 0.0033, whatever
    // m_washValue is. The second half, from 0.5 to 1.0, then takes about 152 calls.
    if (v > 0.4f) EnoughBubble = true;
    m_bar->SetValue(EnoughBubble ? v + 0.0033f : v + 1.f / m_washValue);

    // m_step lets this block run once per stage, although the bar stays at or above 0.5
    // afterwards.
    if (m_bar->value() >= 0.5f && !m_step) {
        m_step = true;
        StopLoopSound();
        SetParentActive(Tool(*this, 1), true);
        SetActive(Tool(*this, 0), false);
        PlaySpeechOrder("Stage01Tutorial0", 2, 1.f);
        PlayEffect("Bar", 1.f);
        engine::Slider* bar = m_bar.get();
        SetBarChild(bar, 2, false);
        SetBarChild(bar, 5, true);
        SetBarChild(bar, 3, true);
        // The framework is passed as a parameter, not captured. A coroutine copies its parameters
        // into its frame, but captures live in the lambda object, which is gone by the time the
        // wait ends.
        StartRoutine([](MakeoverFramework* self) -> engine::Routine {
            co_await engine::Seconds{1.5f};
            self->Stage01_Check();
        }(this));
        WashStep01Exception();
        PlayCharacter(m_idle);
        m_nowWash = false;
        // Removes any overshoot, such as 0.502, so that rinsing starts from exactly half.
        if (m_bar) m_bar->SetValue(0.5f);
    }

    TouchReciever* shower = Tool(*this, 1);
    // Requiring an active shower ties the finish to the second half. Switching it off just below
    // also keeps later calls from clearing the stage again.
    if (m_bar && m_bar->value() >= 1.0f && shower && shower->gameObject().activeInHierarchy()) {
        shower->gameObject().SetActive(false);
        StageClear();
        StopLoopSound();
        WashStep02Exception();
        if (m_bar) m_bar->gameObject().SetActive(false);
        // Spots whose animator is missing or disabled are passed over and get no pop.
        for (auto& spot : m_bubbleGroup)
            if (spot && spot->Anim && spot->Anim->enabled()) StartRoutine(spot->BubblePop());
        m_dryCoroutine = {};
        m_nowWash = false;
    }
}

void MakeoverFramework::Stage01_Check() { SetBarChild(m_bar.get(), 5, false); }

// Starts the washing voice when a tool is held. m_nowWash keeps it from restarting on each call,
// and m_dryCoroutine keeps a second NowWash from running beside one that is still finishing its
// wait.
void MakeoverFramework::WashMotionStart() {
    ToolObject* foam = ToolObjectAt(*this, 0);
    ToolObject* shower = ToolObjectAt(*this, 1);
    const bool held = (foam && foam->isTouched) || (shower && shower->isTouched);
    if (!held || m_nowWash) return;
    m_nowWash = true;
    if (m_bar && m_bar->value() < 0.5f && !IsSet(m_dryCoroutine)) m_dryCoroutine = StartRoutine(NowWash());
}

engine::Routine MakeoverFramework::NowWash() {
    while (true) {
        // The conditions are tested only between rounds, so a line that has begun is waited out,
        // along with the 3 second pause, before the loop ends.
        if (!m_nowWash || !m_bar || m_bar->value() >= 0.5f) break;
        if (RunGameDis::GameLabel == "lb_miro") PlayCharacter(m_react + std::to_string(engine::Random::Range(1, 6)));
        co_await engine::Seconds{PlaySpeechRamdon("Stage01StepOneVoice0", 3)};
        PlayCharacter(m_idle);
        co_await engine::Seconds{3.f};
    }
    m_dryCoroutine = {};
}

// Compares the bar with its value one second earlier. If it has not moved, washing has paused and
// m_nowWash is cleared, which lets NowWash end and WashMotionStart begin again. It is needed only
// in the first half, so it stops at 0.5 or when the stage changes.
engine::Routine MakeoverFramework::IdleCatch() {
    float w = 0;
    while (true) {
        if (!m_bar || m_bar->value() >= 1.0f) co_return;
        if (w == m_bar->value()) m_nowWash = false;
        if (m_currentMakeoverStage != MakeoverStage::Stage01 || m_bar->value() >= 0.5f) co_return;
        w = m_bar->value();
        co_await engine::Seconds{1.f};
    }
}

// ---- stage 2 ------------------------------------------------------------------------------

void MakeoverFramework::AwakeStage02() {
    for (auto& spot : m_bubbleGroup)
        if (spot) spot->gameObject().SetActive(false);
    PlaySpeechOrder("Stage02Tutorial0", 1, 1.f);
    if (engine::GameObject* up = engine::GameObject::Find("ImageUp"))
        if (auto* canvas = up->GetComponent<engine::Canvas>()) canvas->sortingLayerName = "UI";
    // Looked up again for this stage because BehaviorInduce gives up at once when m_bar is missing
    // or inactive.
    m_bar = FindSlider();
    ReportScreen();
}

}  // namespace Tamsel::Dev
