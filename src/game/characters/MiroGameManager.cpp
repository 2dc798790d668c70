/*
 * Runs Miro's makeover on top of MakeoverFramework: washing, drying, hair colouring, dressing and
 * an ending. NextProcess decides which stage follows, and each AwakeStage method gathers the scene
 * objects its stage works on. Choices travel between stages in DataManager::NowData.DataArr, whose
 * first entries hold the strand colours and whose last two hold clothes and accessory. The look
 * names and animators set while dressing are what the ending plays. Members such as m_sprites and
 * m_objectPrt refer to different things in different stages.
 */
#include "game/characters/MiroGameManager.h"

#include <algorithm>
#include <cmath>

#include "game/characters/SceneLookup.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DataManager.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "services/logging/MakeOverLogSender.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

using engine::Debug;
using Util::OzSoundManager;
using SceneLookup::ChildOf;
using SceneLookup::Named;
using SceneLookup::Restart;

namespace {

const engine::Vector3 kTutorialTarget{-534, 170, 0};

// Red, green and blue are given as 0 to 255 and scaled to 0 to 1; alpha is already 0 to 1 and is
// passed through.
engine::Color Rgb(float r, float g, float b, float a = 1) { return {r / 255.f, g / 255.f, b / 255.f, a}; }

engine::Animator* AnimatorOf(const char* name) {
    engine::GameObject* go = Named(name);
    return go ? go->GetComponent<engine::Animator>() : nullptr;
}

}  // namespace

TouchReciever* MiroGameManager::ToolAt(int i) const { return SceneLookup::ReceiverAt(*this, i); }

// The check matters because NextProcess clears the character between some stages.
void MiroGameManager::MoveCharacter(engine::Vector3 p) {
    if (m_mainCharater) m_mainCharater->transform().SetLocalPosition(p);
}

// With isException set, the third animator plays Anim_3_name while head and body still play
// animName. animTime is the point in the state to start from: 0 is its beginning, 1 its end.
void MiroGameManager::AnimUpdate(const std::string& animName, float animTime, bool isException) {
    Debug::Log("현재 클립 : " + animName);
    if (m_anim_3) m_anim_3->Play(isException ? Anim_3_name : animName, 0, animTime);
    if (m_anim_2) m_anim_2->Play(animName, 0, animTime);
    if (m_anim_1) m_anim_1->Play(animName, 0, animTime);
}

// ---- lifecycle and intro ------------------------------------------------------------------

void MiroGameManager::InitGame() {
    // Miro's names and values are assigned before the base InitGame, so they are already in place
    // when it runs.
    colorhex = {"#27BF97", "#FF4077", "#FFBB33", "#9C57FF", "#FF982A", "#474FF4", "#FF85D6"};
    m_makeoverCharacterType = MakeoverCharacterType::Miro;
    m_react = "miro_react_0";
    m_idle = "miro_idle";
    m_curious = "miro_curious";
    delay = 2;
    fastShare = 0;
    MakeoverFramework::InitGame();
}

void MiroGameManager::CharacterSpwanEvent() {
    if (CurrentMakeoverStage() == MakeoverStage::Intro) MoveCharacter({0, -170, 0});
}

// ---- stage 1 ------------------------------------------------------------------------------

void MiroGameManager::AwakeStage01() {
    MakeoverFramework::AwakeStage01();
    auto* container = m_mainCharater ? m_mainCharater->GetComponentInChildren<Container>(true) : nullptr;
    // Drying recolours these same sprites: NextProcess keeps the character from stage 1 to stage
    // 2, and AwakeStage02 does not collect them again.
    if (container) m_sprites = container->sprites;
}

engine::Routine MiroGameManager::StartMotion(engine::Vector3) {
    if (m_mainCharater) engine::Tween::LocalMove(m_mainCharater->transform(), {-534, -170, 0}, 1.f);
    // The wait is as long as the move, so the base motion starts once the character has arrived.
    // That motion is started as a separate routine, and this one ends without waiting for it.
    co_await engine::Seconds{1.f};
    StartRoutine(MakeoverFramework::StartMotion(kTutorialTarget));
}

// Extends the clip names, so "miro_idle" becomes "miro_idle_water". Each call appends again; only
// InitGame puts the short names back.
void MiroGameManager::WashStep01Exception() {
    m_idle += "_water";
    m_curious += "_water";
    if (engine::GameObject* hair = Named("hair_02")) {
        if (engine::Transform* water = hair->transform().Find("water"))
            water->gameObject().SetActive(true);
        else
            Debug::LogError("[Exception] hair_02 has no child 'water'");
    }
    // These are the wet colours. They equal what MiroStateUpdate computes for an empty bar, so
    // drying begins without a jump in colour.
    for (size_t i = 0; i < m_sprites.size(); ++i)
        if (m_sprites[i]) m_sprites[i]->color = i == 2 ? Rgb(41, 135, 117) : Rgb(53, 160, 142);
}

void MiroGameManager::WashStep02Exception() { PlayCharacter(m_idle); }

// ---- stage 2 ------------------------------------------------------------------------------

void MiroGameManager::AwakeStage02() {
    MakeoverFramework::AwakeStage02();
    m_step02Induce = "miro_dry_0";
    if (engine::GameObject* bubbles = Named("fx_bubble_group")) bubbles->SetActive(false);
    m_objectPrt = Named("water");
    // Remembered so that Update02Exception can tell when the fast dryer has turned to the other
    // side.
    if (TouchReciever* fast = ToolAt(0)) fastScale = fast->transform().localScale().x;
    TouchReciever* basic = ToolAt(1);
    if (m_TTouch && basic)
        m_tutorialCor = StartRoutine(m_TTouch->DragTutorial(basic->transform().localPosition(), kTutorialTarget, 1.f, 3));
}

void MiroGameManager::Update02Exception() {
    TouchReciever* fast = ToolAt(0);
    if (!fast) return;
    engine::Transform& t = fast->transform();
    // The scale is compared before it is rewritten below, so a turn is noticed on the next update.
    // When the tool moves from x 0 to x -20, this call sets the scale to -1, and the next one sees
    // -1 against the stored 1 and starts the "miro_dry_R_01" clip.
    if (t.localScale().x != fastScale) {
        NowFast = false;
        DryAnimationStart();
    }
    t.SetLocalScale(t.localPosition().x < -15.f ? engine::Vector3{-1, 1, 1} : engine::Vector3{1, 1, 1});
}

void MiroGameManager::DryAnimationStart() {
    NowFast = true;
    if (TouchReciever* fast = ToolAt(0)) fastScale = fast->transform().localScale().x;
    PlayCharacter(fastScale > 0 ? "miro_dry_L_01" : "miro_dry_R_01");
    // Only one fill routine may run, since a second would fill the bar at twice the speed. When
    // the tool turns sides, the running routine carries on and only the clip changes.
    if (!IsSet(m_dryCoroutine)) m_dryCoroutine = StartRoutine(FastDryTrigger());
}

// Fills the bar while the fast dryer is held. The first pass fills at once; each later pass first
// checks whether the tool is still touched and the bar is not yet full.
engine::Routine MiroGameManager::FastDryTrigger() {
    for (bool first = true;; first = false) {
        if (!first) {
            MiroStateUpdate();
            ToolObject* fast = ToolAt(0) ? ToolAt(0)->GetComponent<ToolObject>() : nullptr;
            if (!(fast && fast->isTouched) || (m_bar && m_bar->value() >= 1.f)) {
                // Any name other than "Free" adds nothing to the bar, so this call only refreshes
                // the colours and tests for completion. DryAnimationEnd then clears NowFast, which
                // ends the routine in this same pass.
                Dry("asdf");
                DryAnimationEnd();
            }
        }
        if (!NowFast) {
            // Clearing the handle lets DryAnimationStart launch a new routine next time.
            m_dryCoroutine = {};
            co_return;
        }
        // Seven seconds of holding fill an empty bar. fastShare grows by the same step, so 3.5
        // seconds with this tool adds 0.5 to the share reported at the end.
        if (m_bar) m_bar->SetValue(m_bar->value() + engine::Time::deltaTime / 7.f);
        fastShare += engine::Time::deltaTime / 7.f;
        co_await engine::NextFrame{};
    }
}

void MiroGameManager::DryAnimationEnd() {
    NowFast = false;
    PlayCharacter(m_idle);
}

// Advances drying with the basic tool when the name is "Free", which takes 12 seconds for a full
// bar, and finishes the stage when the bar is full, whichever tool filled it.
void MiroGameManager::Dry(const std::string& name) {
    MiroStateUpdate();
    if (!m_bar) return;
    if (m_bar->value() < 1.f && name == "Free") {
        m_bar->SetValue(m_bar->value() + engine::Time::deltaTime / 12.f);
        LoopSoundDetect("FreeTool", 0);
    }
    TouchReciever* fast = ToolAt(0);
    engine::Transform* fastParent = fast ? fast->transform().parent() : nullptr;
    // The active parent doubles as a once-only guard: it is switched off below, so later calls
    // with a full bar do not report or clear the stage again.
    if (m_bar->value() >= 1.f && fastParent && fastParent->gameObject().activeSelf()) {
        m_bar->SetValue(1.f);
        StopLoopSound();
        PlayCharacter(m_idle);
        fastParent->gameObject().SetActive(false);
        if (TouchReciever* basic = ToolAt(1)) basic->gameObject().SetActive(false);
        if (engine::GameObject* mark = ChildOf(m_mainCharater.get(), 3)) mark->SetActive(true);
        // Rounded half to even, the catalogue's rule for shares.
        MakeOverLogSender::SendToolShare("dryer_progressbar", static_cast<std::int32_t>(std::nearbyint(fastShare * 100.f)));
        StageClear();
        m_bar->gameObject().SetActive(false);
    }
}

void MiroGameManager::MiroStateUpdate() {
    const float v = m_bar ? m_bar->value() : 0.f;
    engine::GameObject* first = ChildOf(m_objectPrt.get(), 0);
    auto* firstSprite = first ? first->GetComponent<engine::SpriteRenderer>() : nullptr;
    // Once the first water sprite reaches alpha 0, the whole block is skipped and the water stays
    // invisible.
    if (firstSprite && firstSprite->color.a != 0) {
        // Water fades faster than the bar fills: a bar at 0.5 gives alpha 0.15, and from about
        // 0.59 the result is below zero and is drawn as 0.
        waterAlpha = 1 - 1.7f * v;
        if (waterAlpha < -1) waterAlpha = 0;
        for (engine::Transform* c : m_objectPrt->transform().children())
            if (auto* s = c->gameObject().GetComponent<engine::SpriteRenderer>())
                s->color = {1, 1, 1, std::max(waterAlpha, 0.f)};  // a negative alpha is no colour to draw
    }
    // Blends from the wet to the dry colour in step with the bar. Sprite 2 goes from 41, 135, 117
    // to 49, 160, 142; the others go from 53, 160, 142 to 39, 191, 151, which is the first colour
    // in colorhex.
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        if (!m_sprites[i]) continue;
        m_sprites[i]->color = i == 2 ? Rgb(41 + 8 * v, 135 + 25 * v, 117 + 25 * v)
                                     : Rgb(53 - 14 * v, 160 + 31 * v, 142 + 9 * v);
    }
}

// ---- stage 3 ------------------------------------------------------------------------------

void MiroGameManager::AwakeStage03() {
    m_speechCor = StartRoutine(SpeechOrderCor("Stage03Tutorial0", 1));
    MakeoverFramework::AwakeStage03();
    MoveCharacter({-534, -170, 0});
    // From here m_sprites[i] belongs to touch receiver i instead of the container's list, and a
    // missing receiver leaves a null slot. This follows the base call so that receivers gathered
    // there are the ones used.
    if (m_touchRecievers) {
        const auto& locations = *m_touchRecievers;
        if (m_sprites.size() < locations.size()) m_sprites.resize(locations.size());
        for (size_t i = 0; i < locations.size(); ++i)
            m_sprites[i] = locations[i] ? locations[i]->GetComponent<engine::SpriteRenderer>() : nullptr;
    }
    // OnColorButton needs three flags to exist, and all of them start as false so the stage cannot
    // count as finished from an earlier run.
    if (m_isChanged.size() < 3) m_isChanged.resize(3);
    for (size_t i = 0; i < m_isChanged.size(); ++i) m_isChanged[i] = false;
    // Guide lines are stored by child order and hidden. The list only grows, so it always has room
    // for each child.
    if (engine::GameObject* lines = Named("miro_hair_line")) {
        const int n = lines->transform().childCount();
        if (static_cast<int>(m_lines.size()) < n) m_lines.resize(n);
        for (int i = 0; i < n; ++i) {
            engine::GameObject* line = ChildOf(lines, i);
            m_lines[i] = line;
            line->SetActive(false);
        }
    }
    if (m_mainCharater) m_anim_1 = m_mainCharater->GetComponentInChildren<engine::Animator>(true);
    if (m_anim_1) {
        m_anim_1->Play("miro_idle");
        m_anim_1->StartPlayback();
    }
    StartRoutine(Step03Tutorial(0, 3));
    if (m_TTouch) m_tutorialCor_2 = StartRoutine(m_TTouch->ClickTutorial({-440, 440, 0}, 3, 0.35f));
}

void MiroGameManager::OnColorButton(ButtonInfo& btn) {
    MakeoverFramework::OnColorButton(btn);
    // Tested after the base call, so a flag raised during it counts for this same press. All three
    // strands must have been changed.
    if (m_isChanged.size() >= 3 && m_isChanged[0] && m_isChanged[1] && m_isChanged[2]) StageClear();
}

void MiroGameManager::UpdateStage03() {
    // The first entry that has a ButtonInfo and is not named "Blank" supplies the page for the
    // whole list. If there is none, page stays -1 and MarkChosen switches the marks off.
    MakeoverFramework::UpdateStage03();
    // The colour buttons write to the strand chosen last; they show that strand's colour.
    int page = -1;
    if (m_objectPrt)
        for (engine::Transform* c : m_objectPrt->transform().children())
            if (auto* info = c->gameObject().GetComponent<ButtonInfo>(); info && c->gameObject().name != "Blank") {
                page = info->page;
                break;
            }
    MarkChosen(m_objectPrt.get(), page);
}

// Shows the "chosen" mark on the button whose index equals the record's entry for this page. With
// a record of 4, 0, 2 and page 2, the button with index 2 is marked. A page outside the record
// counts as no choice, so no button is marked.
void MiroGameManager::MarkChosen(engine::GameObject* list, int page) {
    if (!list) return;
    const auto& arr = DataManager::NowData.DataArr;
    const int chosen = page >= 0 && page < static_cast<int>(arr.size()) ? arr[page] : DataStructure::NONE;
    for (engine::Transform* c : list->transform().children()) {
        auto* info = c->gameObject().GetComponent<ButtonInfo>();
        engine::Transform* mark = c->Find("chosen");
        if (!info || !mark) continue;
        const bool on = chosen != DataStructure::NONE && info->index == chosen;
        // The stage updates call this repeatedly, so the object is touched only when its state has
        // to change.
        if (mark->gameObject().activeSelf() != on) mark->gameObject().SetActive(on);
    }
}

// ---- stage 4 ------------------------------------------------------------------------------

void MiroGameManager::UpdateStage04() {
    MakeoverFramework::UpdateStage04();
    // The accessory is the last entry of the record and the clothes the one before it: with five
    // entries, pages 4 and 3. A record too short gives a negative page, which clears the marks.
    const int L = static_cast<int>(DataManager::NowData.DataArr.size());
    MarkChosen(m_acsrBntParents.get(), L - 1);
    MarkChosen(m_clothesBntParents.get(), L - 2);
}

void MiroGameManager::AwakeStage04() {
    auto* container = m_mainCharater ? m_mainCharater->GetComponentInChildren<Container>(true) : nullptr;
    const auto& arr = DataManager::NowData.DataArr;
    // Carries the hair colours over to this stage's character, since the one from stage 3 was
    // destroyed. A record starting 2, 0, 1 puts Sprite_Set_1[2] on part 0. A choice that is
    // negative or beyond its set leaves the part's own sprite.
    const SpriteList* sets[] = {&Sprite_Set_1, &Sprite_Set_2, &Sprite_Set_3};
    for (int i = 0; container && i < 3; ++i) {
        if (i >= static_cast<int>(container->sprites.size()) || !container->sprites[i]) continue;
        const int chosen = i < static_cast<int>(arr.size()) ? arr[i] : -1;
        if (chosen >= 0 && chosen < static_cast<int>(sets[i]->size())) container->sprites[i]->sprite = (*sets[i])[chosen];
    }
    MoveCharacter({-560, 85, 0});
    m_clothesParents = Named("parts_body");
    m_acsrParents = Named("acsr");
    m_anim_1 = AnimatorOf("miro_head_basic");
    m_anim_2 = AnimatorOf("miro_body_basic");
    m_anim_3 = AnimatorOf("miro_acsr_basic");
    m_fx_changeItem1 = Named("fx_acsr");
    m_fx_changeItem2 = Named("fx_body");
    m_fx_miro_out = Named("fx_miro_out");
    for (auto* fx : {m_fx_changeItem1.get(), m_fx_changeItem2.get(), m_fx_miro_out.get()})
        if (fx) fx->SetActive(false);
    // Runs last, so the base stage start finds the parents, animators and effects already
    // assigned.
    MakeoverFramework::AwakeStage04();
}

void MiroGameManager::ItemBtnAction(ButtonInfo& btn) {
    const auto& arr = DataManager::NowData.DataArr;
    const int c = btn.page >= 0 && btn.page < static_cast<int>(arr.size()) ? arr[btn.page] : DataStructure::NONE;
    // Child 0 of the parts parent stands for no choice, so record value 3 selects child 4.
    const int index = c == DataStructure::NONE ? 0 : c + 1;
    // The button's own list says what it dresses (the accessories are the last entry of the
    // record), not the page shown a frame later: the page can turn in between.
    const bool accessory = btn.page == static_cast<int>(arr.size()) - 1;
    StartRoutine(ItemOneUpdate(index, accessory));
}

// Switches the dressed part one frame after the button press. The parent is picked before the
// wait, so a page turn in between cannot redirect it.
engine::Routine MiroGameManager::ItemOneUpdate(int index, bool accessory) {
    engine::Ref<engine::GameObject> parent = accessory ? m_acsrParents : m_clothesParents;
    co_await engine::NextFrame{};
    if (InduceMotion) {
        AnimUpdate(Tap + Anim_2_name, 1, true);
        co_await engine::Seconds{0.00001f};
    }
    // Tested after the waits, because the parent may have been destroyed meanwhile.
    if (!parent) co_return;
    // Visits all children, so the chosen part is switched on and every other one off in the same
    // pass.
    for (int k = 0; k < parent->transform().childCount(); ++k) {
        engine::GameObject& child = parent->transform().GetChild(k)->gameObject();
        if (k != index) {
            child.SetActive(false);
            continue;
        }
        child.SetActive(true);
        if (accessory) {
            // Each accessory is driven by its own animator, so the reference must move to the part
            // now shown; otherwise later AnimUpdate calls would drive a hidden one.
            m_anim_3 = child.GetComponent<engine::Animator>();
            if (m_anim_3) m_anim_3->Play(Tap + Anim_2_name, 0, 0);
            Restart(m_fx_changeItem1.get());
            // The effect appears lower, at 100 instead of 350, for parts 0, 2 and 7.
            const bool low = index == 0 || index == 2 || index == 7;
            if (m_fx_changeItem1) m_fx_changeItem1->transform().SetLocalPosition({0, low ? 100.f : 350.f, 0});
        } else {
            m_anim_2 = child.GetComponent<engine::Animator>();
            // The look is the part's name after its first 10 characters: "miro_body_dress" gives
            // "dress". A name of 10 characters or fewer gives an empty look instead of an
            // exception.
            Anim_2_name = child.name.size() > 10 ? child.name.substr(10) : std::string{};
            Restart(m_fx_changeItem2.get());
            Anim_3_name = Tap_Body + Anim_2_name;
            if (index != 0) {
                AnimUpdate(Tap + Anim_2_name, 0, true);
            } else {
                // For part 0 the third animator jumps to the end of its state while body and head
                // play from the start; for other parts all three start together.
                if (m_anim_3) m_anim_3->Play(Anim_3_name, 0, 1);
                if (m_anim_2) m_anim_2->Play(Tap + Anim_2_name, 0, 0);
                if (m_anim_1) m_anim_1->Play(Tap + Anim_2_name, 0, 0);
            }
        }
    }
}

// ---- next button and ending ---------------------------------------------------------------

void MiroGameManager::NextMotion() {
    MakeoverFramework::NextMotion();
    // Only the dressing stage has Miro's own exit animation and effect.
    if (CurrentMakeoverStage() != MakeoverStage::Stage04) return;
    if (m_fx_miro_out) m_fx_miro_out->SetActive(true);
    AnimUpdate("out", 0, false);
}

void MiroGameManager::NextProcess() {
    // Read before the base call, so the switch acts on the stage being left even if that call
    // changes the current one.
    const MakeoverStage stage = CurrentMakeoverStage();
    MakeoverFramework::NextProcess();
    auto dropCharacter = [this] {
        if (m_mainCharater) engine::Destroy(m_mainCharater.get());
        // Cleared straight away so the null checks elsewhere see no character until the next one
        // is assigned.
        m_mainCharater = nullptr;
    };
    switch (stage) {
        case MakeoverStage::Stage01: SetCurrentMakeoverStage(MakeoverStage::Stage02); break;
        case MakeoverStage::Stage02:
            dropCharacter();
            AdvanceStage(false);
            break;
        case MakeoverStage::Stage03:
            dropCharacter();
            SetCurrentMakeoverStage(MakeoverStage::Stage04);
            break;
        case MakeoverStage::Stage04: AdvanceStage(true); break;
        case MakeoverStage::Ending: SceneController::LoadingMainScene(); break;
        default: break;
    }
}

void MiroGameManager::Ending() {
    if (m_fx_miro_out) m_fx_miro_out->SetActive(false);
    // Uses the look left by stage 4, so "dress" plays "ending_dress".
    AnimUpdate("ending_" + Anim_2_name, 0, false);
    MoveCharacter({0, -100, 0});
    MakeoverFramework::Ending();
    engine::GameObject* bg = m_bg ? &m_bg->gameObject() : nullptr;
    if (engine::GameObject* first = ChildOf(bg, 0)) first->SetActive(true);

    // Replaces the earlier stage's receivers with those found in the scene now; the first one
    // found handles the ending taps.
    std::vector<engine::Ref<TouchReciever>> found;
    for (TouchReciever* r : engine::FindObjectsOfType<TouchReciever>()) found.emplace_back(r);
    m_touchRecievers = std::move(found);
    if (!m_touchRecievers->empty() && (*m_touchRecievers)[0]) {
        // The callback holds an engine reference and tests it, as the receiver can outlive this
        // manager.
        engine::Ref<MiroGameManager> self(this);
        (*m_touchRecievers)[0]->SetOnTouchBegin([self](TouchInfo t) {
            if (self) self->EndingTouch(t);
        });
    }

    // Repeated after the base ending, so the animation starts afresh and the final position is y
    // 60, not -100.
    AnimUpdate("ending_" + Anim_2_name, 0, false);
    MoveCharacter({0, 60, 0});
    if (engine::GameObject* mark = ChildOf(m_anim_2 ? &m_anim_2->gameObject() : nullptr, 1)) mark->SetActive(true);
}

void MiroGameManager::EndingTouch(TouchInfo) {
    auto* sound = OzSoundManager::Instance();
    // The previous speech and effect are stopped first, so quick taps do not pile up sounds.
    // Clearing the handles keeps a stopped sound from being stopped twice.
    if (m_nowSpeech) sound->Stop(m_nowSpeech);
    m_nowSpeech = nullptr;
    if (m_nowSound) sound->Stop(m_nowSound);
    m_nowSound = nullptr;
    PlaySpeechRamdon("EndingTap0", 4);
    // The upper bound is exclusive, so this plays "EndingSFX01" or "EndingSFX02".
    m_nowSound = PlayEffect("EndingSFX0" + std::to_string(engine::Random::Range(1, 3)), 1.f);
    AnimUpdate("ending_" + Anim_2_name, 0, false);
    engine::GameObject* first = ChildOf(m_bg ? &m_bg->gameObject() : nullptr, 0);
    Restart(ChildOf(first, 0));
    Restart(ChildOf(first, 1));
    Restart(ChildOf(m_anim_2 ? &m_anim_2->gameObject() : nullptr, 1));
}

// ---- template fields ------------------------------------------------------------------------

void MiroGameManager::Load(const engine::Json& data, engine::LoadContext& ctx) {
    MakeoverFramework::Load(data, ctx);
    // The current value serves as the default, so a template without the key keeps it.
    Anim_2_name = ctx.Get<std::string>(data, "Anim_2_name", Anim_2_name);
    Anim_3_name = ctx.Get<std::string>(data, "Anim_3_name", Anim_3_name);
    Tap = ctx.Get<std::string>(data, "Tap", Tap);
    Tap_Body = ctx.Get<std::string>(data, "Tap_Body", Tap_Body);
}

}  // namespace Tamsel::Dev
