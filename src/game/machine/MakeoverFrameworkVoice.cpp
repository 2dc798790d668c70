// Inducements and tutorials: what the character does while the child is idle,
// the opening of the play, and the stage 3 and 4 tutorials.
#include "game/machine/MakeoverFramework.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/stages/ButtonInfo.h"
#include "platform/Math.h"
#include "platform/input/Input.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace Tamsel::Dev {

namespace {

// A missing list, an index out of range or a receiver without a ToolObject counts as not held, so
// a stage with one tool can still be asked about tool 1.
bool Held(const MakeoverFramework& f, int i) {
    if (!f.m_touchRecievers || i < 0 || i >= static_cast<int>(f.m_touchRecievers->size())) return false;
    const auto& r = (*f.m_touchRecievers)[i];
    auto* tool = r ? r->GetComponent<ToolObject>() : nullptr;
    return tool && tool->isTouched;
}

/// The paint location the colour buttons write to now (the first button's page), or -1.
int ChosenLocation(const MakeoverFramework& f) {
    if (!f.m_objectPrt || f.m_objectPrt->transform().childCount() == 0) return -1;
    auto* info = f.m_objectPrt->transform().GetChild(0)->gameObject().GetComponent<ButtonInfo>();
    return info ? info->page : -1;
}

// Ignores an index out of range, so the -1 that ChosenLocation returns can be passed straight in.
void ShowLine(MakeoverFramework& f, int i, bool visible) {
    if (i >= 0 && i < static_cast<int>(f.m_lines.size()) && f.m_lines[i]) f.m_lines[i]->SetActive(visible);
}

bool Coloured(const MakeoverFramework& f, int i) {
    return i >= 0 && i < static_cast<int>(f.m_isChanged.size()) && f.m_isChanged[i];
}

engine::SpriteRenderer* PaintRenderer(MakeoverFramework& f, int i) {
    if (i < 0 || i >= static_cast<int>(f.m_sprites.size())) return nullptr;
    return f.m_sprites[i].get();
}

}  // namespace

// ---- per-frame inducements ---------------------------------------------------------------

void MakeoverFramework::UpdateStage01() {
    // m_nowMotion works as a lock: it is set before the routine starts, so the next frame does not
    // start a second one. isGameStart keeps the idle motion away until StartMotion has opened the
    // play.
    if (!m_touchRecievers || !isGameStart || Held(*this, 0) || Held(*this, 1) || m_nowMotion) return;
    m_nowMotion = true;
    StartRoutine(BehaviorInduce());
}

void MakeoverFramework::UpdateStage02() {
    if (!m_touchRecievers) return;
    // Holding tool 1 starts the drying voice, and holding neither tool starts the idle motion.
    // Holding only tool 0 starts nothing.
    if (Held(*this, 1) && !m_nowMotion) {
        m_nowMotion = true;
        StartRoutine(DryInduce());
    } else if (!Held(*this, 0) && !Held(*this, 1) && !m_nowMotion) {
        m_nowMotion = true;
        StartRoutine(BehaviorInduce());
    }
    Update02Exception();
}

// Starts a new round whenever the last has ended. One round is a 5 second wait and six blinks of
// 0.35 seconds, about 7.1 seconds in all.
void MakeoverFramework::UpdateStage03() {
    if (m_nowMotion) return;
    m_nowMotion = true;
    StartRoutine(BlinkMotion());
}

void MakeoverFramework::UpdateStage04() {}

// Polls once a frame for five seconds without a touch, then plays the curious animation once.
// Touching a tool or losing the bar ends the wait early and frees m_nowMotion, so that the count
// starts afresh.
engine::Routine MakeoverFramework::BehaviorInduce() {
    const double t0 = engine::Time::time;
    while (engine::Time::time < t0 + 10) {
        if (Held(*this, 0) || Held(*this, 1) || !m_bar || !m_bar->gameObject().activeInHierarchy()) {
            m_nowMotion = false;
            co_return;
        }
        if (engine::Time::time > t0 + 5) {
            PlayCharacter(m_curious);
            // Gives the animator a moment to enter the new state. Read at once, the length below
            // could still be that of the animation before it.
            co_await engine::Seconds{0.1f};
            co_await engine::Seconds{m_anim_1 ? m_anim_1->GetCurrentAnimatorStateInfo(0).length : 0.f};
            PlayCharacter(m_idle);
            m_nowMotion = false;
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

// The reverse of BehaviorInduce: here the five seconds count while tool 1 stays held, and letting
// go cancels them.
engine::Routine MakeoverFramework::DryInduce() {
    const double t0 = engine::Time::time;
    while (engine::Time::time < t0 + 10) {
        if (!Held(*this, 1)) {
            PlayCharacter(m_idle);
            m_nowMotion = false;
            co_return;
        }
        if (engine::Time::time > t0 + 5) {
            PlayCharacter(m_step02Induce + std::to_string(engine::Random::Range(1, 3)));
            // The value returned by the speech call is used as the waiting time, so the character
            // goes back to idle after that delay.
            co_await engine::Seconds{PlaySpeechRamdon("Stage02Induce0", 3)};
            PlayCharacter(m_idle);
            m_nowMotion = false;
            co_return;
        }
        co_await engine::NextFrame{};
    }
    // Reached when time jumps past both limits between two frames, for example from 4 to 11
    // seconds. Without the reset the lock would stay set and UpdateStage02 would start no further
    // motion.
    PlayCharacter(m_idle);
    m_nowMotion = false;
}

engine::Routine MakeoverFramework::BlinkMotion() {
    co_await engine::Seconds{5.f};
    for (int n = 0; n < 6; ++n) {
        // The phase is kept in a member so that ChoicePaintLocation can bring the outlines into
        // step when a location is picked in mid-blink. Six flips are an even number, so the phase
        // ends as it began.
        m_lineState = !m_lineState;
        // Read again on each pass, because another location may be chosen during the waits and its
        // outline must then stop blinking.
        const int chosen = ChosenLocation(*this);
        for (int i = 0; i < static_cast<int>(m_lines.size()); ++i)
            if (!Coloured(*this, i) && i != chosen) ShowLine(*this, i, m_lineState);
        co_await engine::Seconds{0.35f};
    }
    const int chosen = ChosenLocation(*this);
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i)
        if (!Coloured(*this, i) && i != chosen) ShowLine(*this, i, false);
    m_nowMotion = false;
}

// ---- openings and tutorials ----------------------------------------------------------------

engine::Routine MakeoverFramework::StartMotion(engine::Vector3 pos) {
    PlaySpeechOrder("Stage01Tutorial0", 1, 1.f);
    if (m_currentStage) m_currentStage->SetActive(true);
    TouchReciever* foam = m_touchRecievers && !m_touchRecievers->empty() ? (*m_touchRecievers)[0].get() : nullptr;
    if (m_TTouch && foam)
        m_tutorialCor = StartRoutine(m_TTouch->DragTutorial(foam->transform().localPosition(), pos, 1.0f, 3));
    PlayCharacter(m_idle);
    m_nowMotion = false;
    isGameStart = true;
    StartRoutine(IdleCatch());
    co_await engine::NextFrame{};
}

// Wraps BlinkTutorial and tidies up after it, however it ends. The sprite is remembered before the
// start because the tutorial may be cut off while its preview colour is showing.
engine::Routine MakeoverFramework::Step03Tutorial(int btnCount, int blinkCount) {
    const int t = m_makeoverCharacterType == MakeoverCharacterType::Zebb ? 2 : 0;
    engine::SpriteRenderer* renderer = PaintRenderer(*this, btnCount);
    std::shared_ptr<const engine::Sprite> basic = renderer ? renderer->sprite : nullptr;
    m_tutorialCor = StartRoutine(BlinkTutorial(btnCount, blinkCount));
    // The handle is the signal between the two routines. BlinkTutorial empties it when it
    // finishes, and clearing it from elsewhere releases this wait as well.
    co_await engine::Until{[this] { return !IsSet(m_tutorialCor); }};

    for (auto& line : m_lines)
        if (line) line->SetActive(false);
    // If location t has been painted in the meantime its new sprite must stay, so the remembered
    // one is put back only while it is uncoloured.
    if (!Coloured(*this, t))
        if (engine::SpriteRenderer* r = PaintRenderer(*this, btnCount)) r->sprite = basic;
    ShowLine(*this, ChosenLocation(*this), true);
    if (m_anim_1) m_anim_1->StopPlayback();
    // Hands the outlines back: UpdateStage03 may start blinking again, and ChoicePaintLocation
    // again sets their visibility.
    m_nowMotion = false;
    InduceMotion = false;
}

engine::Routine MakeoverFramework::BlinkTutorial(int btnCount, int blinkCount) {
    int t = 0;
    InduceMotion = true;
    co_await engine::Seconds{0.35f};
    // Two flips make one blink, so a blinkCount of 3 gives 6 flips over 2.1 seconds and leaves the
    // line as it was at the start.
    for (int n = 0; n < 2 * blinkCount; ++n) {
        if (btnCount >= 0 && btnCount < static_cast<int>(m_lines.size()) && m_lines[btnCount])
            m_lines[btnCount]->SetActive(!m_lines[btnCount]->activeSelf());
        co_await engine::Seconds{0.35f};
    }
    ShowLine(*this, ChosenLocation(*this), true);
    if (m_TTouch) m_tutorialCor_2 = StartRoutine(m_TTouch->ClickTutorial({610, 120, 0}, 3, 0.35f));
    co_await engine::Seconds{0.7f};
    // An empty second handle means the click demonstration is no longer running, so the preview is
    // left out. The first handle must still be cleared, or Step03Tutorial would go on waiting.
    if (!IsSet(m_tutorialCor_2)) {
        m_tutorialCor = {};
        co_return;
    }

    engine::SpriteRenderer* renderer = PaintRenderer(*this, btnCount);
    std::shared_ptr<const engine::Sprite> basic = renderer ? renderer->sprite : nullptr;
    // A preview of the third colour on the location.
    if (renderer && m_makeoverCharacterType == MakeoverCharacterType::Miro && Sprite_Set_1.size() > 2)
        renderer->sprite = Sprite_Set_1[2];
    if (m_makeoverCharacterType == MakeoverCharacterType::Zebb) {
        if (renderer && Sprite_Set_3.size() > 2) renderer->sprite = Sprite_Set_3[2];
        t = 2;
    }
    co_await engine::Seconds{1.75f};
    if (IsSet(m_tutorialCor_2) && !Coloured(*this, t))
        if (engine::SpriteRenderer* r = PaintRenderer(*this, btnCount)) r->sprite = basic;
    m_tutorialCor = {};
}

namespace {
/// A finger (or the mouse button) is on the screen.
bool PressHeld() { return engine::Input::touchCount() > 0 || engine::Input::GetMouseButton(0); }
}  // namespace

engine::Routine MakeoverFramework::Stage04Tutorial() {
    if (m_TTouch) m_tutorialCor = StartRoutine(m_TTouch->ClickTutorial({600, 440, 0}, 3, 0.35f));
    // The demonstration turns to the accessories and back. It never turns a page under a child's
    // finger: the press would end on the other page and its button would be lost, so a child who
    // has started playing ends the demonstration instead.
    for (const bool accessories : {true, false}) {
        // The pages turn at about 1.05 and 2.1 seconds, first to the accessories and then back to
        // the clothes page on which AwakeStage04 opened. Each turn first checks that the
        // demonstration is still running.
        co_await engine::Seconds{1.05f};
        if (!IsSet(m_tutorialCor)) co_return;
        if (PressHeld()) {
            StopRoutine(m_tutorialCor);
            m_tutorialCor = {};
            if (m_TTouch) m_TTouch->TutorialStop();
            co_return;
        }
        itemPageDis = accessories;
        UpdatePage();
    }
}

}  // namespace Tamsel::Dev
