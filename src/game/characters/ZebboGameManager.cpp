/*
 * Plays a nail makeover on top of the shared framework: washing, drilling, colouring six nails,
 * then nail art and an accessory, and an ending on a separate character. That character starts
 * loading when stage 4 opens; Ending either builds it at once or waits, with m_endingLoad telling
 * how far the loading is. Since the ending character is new, BuildEnding dresses it from the
 * choices in DataManager::NowData, where the leading entries are nail colours and the last two the
 * art and the accessory. NextProcess must have dropped the played character first, because Ending
 * does nothing while one exists.
 */
#include "game/characters/ZebboGameManager.h"

#include <cmath>

#include "content/MakeoverGameLoader.h"
#include "game/characters/SceneLookup.h"
#include "game/machine/TutorialTouch.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DataManager.h"
#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/CanvasScaler.h"
#include "services/logging/MakeOverLogSender.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

using engine::Debug;
using Util::OzSoundManager;
using SceneLookup::ChildOf;
using SceneLookup::Named;

namespace {

// Where the character stands to be worked on: StartMotion moves it here and AwakeStage03 puts it
// back.
const engine::Vector3 kPlayPosition{-362, -125, 0};
// The effect and the second speech of the ending start this long after the ending speech.
constexpr float kEndingBeat = 0.8334f;
// Ties together the m_isChanged flags, the six colour lists and the leading entries of the choice
// record.
constexpr int kNails = 6;

/// Entry `index` of a choice list, or null when the choice is none (1001) or out of range.
template <class T>
const T* At(const std::vector<T>& list, int index) {
    // The pointer leads into the list itself, so it is good only until that list changes.
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[index] : nullptr;
}

void SetAll(const Element& e, bool active) {
    for (const auto& go : e.gameObj)
        if (go) go->SetActive(active);
}

// Switching the collider off and on makes the physics take it up afresh; a receiver without a
// collider is left as it is.
void RestartCollider(TouchReciever* r) {
    if (!r) return;
    if (auto* c = r->GetComponent<engine::Collider2D>()) {
        c->SetEnabled(false);
        c->SetEnabled(true);
    }
}

}  // namespace

// Searched anew on each call and not stored, because the character is destroyed and replaced
// between the stages and the ending. Objects that are switched off are searched too.
Container* ZebboGameManager::CharacterContainer() const {
    return m_mainCharater ? m_mainCharater->GetComponentInChildren<Container>(true) : nullptr;
}

TwoDimensionalContainer* ZebboGameManager::CharacterSets() const {
    return m_mainCharater ? m_mainCharater->GetComponentInChildren<TwoDimensionalContainer>(true) : nullptr;
}

// An index past the end or an empty slot is passed over in silence, so callers need not know what
// the present character carries.
void ZebboGameManager::SetContainerObject(int index, bool active) {
    Container* c = CharacterContainer();
    if (!c) return;
    if (const auto* go = At(c->objs, index); go && *go) (*go)->SetActive(active);
}

void ZebboGameManager::StageCanvasToUI() {
    engine::GameObject* first = ChildOf(m_currentStage.get(), 0);
    if (auto* canvas = first ? first->GetComponent<engine::Canvas>() : nullptr) canvas->sortingLayerName = "UI";
}

// ---- lifecycle, intro and the next button ---------------------------------------------------

void ZebboGameManager::InitGame() {
    // Set before the base InitGame, so that it already works with this character's values.
    colorhex = {"#370A0D", "#00BDA9", "#12C9E9", "#5583F8", "#FFEDB8", "#51D7FF", "#FFEA31"};
    m_makeoverCharacterType = MakeoverCharacterType::Zebb;
    m_idle = "zebbo_idle";
    m_curious = "zebbo_curious";
    delay = 2.5f;
    fastShare = 0;
    m_colorChoiceCount = 0;
    // Starts each game from a clean state, so that Ending cannot take an earlier game's load for
    // its own.
    m_endingLoad = EndingLoad::NotStarted;
    MakeoverFramework::InitGame();
}

void ZebboGameManager::CharacterSpwanEvent() {
    if (CurrentMakeoverStage() != MakeoverStage::Intro || !m_mainCharater) return;
    // Small and low for the intro; StartMotion later grows the character from 0.4 to full size
    // while moving it.
    m_mainCharater->transform().SetLocalPosition({73, -333, 0});
    m_mainCharater->transform().SetLocalScale({0.4f, 0.4f, 1});
}

void ZebboGameManager::NextProcess() {
    // Taken before the base call, which may change the current stage; the switch is about the
    // stage being left.
    const MakeoverStage stage = CurrentMakeoverStage();
    MakeoverFramework::NextProcess();
    NextButton->gameObject().SetActive(false);
    // Clearing the reference matters as much as destroying the object: Ending returns at once
    // while m_mainCharater is set.
    auto dropCharacter = [this] {
        if (m_mainCharater) engine::Destroy(m_mainCharater.get());
        m_mainCharater = nullptr;
    };
    switch (stage) {
        case MakeoverStage::Stage01: SetCurrentMakeoverStage(MakeoverStage::Stage02); break;
        case MakeoverStage::Stage02:
            dropCharacter();
            AdvanceStage(false);
            break;
        // The character stays, since art and accessory go onto the nails just coloured.
        case MakeoverStage::Stage03: SetCurrentMakeoverStage(MakeoverStage::Stage04); break;
        case MakeoverStage::Stage04:
            // The played character goes for good here; the ending brings its own, and the empty
            // reference is what lets Ending proceed.
            dropCharacter();
            AdvanceStage(true);
            break;
        case MakeoverStage::Ending: SceneController::LoadingMainScene(); break;
        default: break;
    }
}

// ---- stage 1: washing ------------------------------------------------------------------------

void ZebboGameManager::AwakeStage01() {
    MakeoverFramework::AwakeStage01();
    // Both objects are found by name; a missing one costs an error line from Named and the stage
    // goes on.
    if (engine::GameObject* desk = Named("wub_desk")) engine::Destroy(desk);
    if (engine::GameObject* tail = Named("tail")) tail->SetActive(false);
    StageCanvasToUI();
}

// The position passed in is not used. Growing and moving both last one second, as does the wait,
// so the two container objects and the framework's motion appear only when the character stands
// still.
engine::Routine ZebboGameManager::StartMotion(engine::Vector3) {
    if (m_mainCharater) {
        engine::Tween::Scale(m_mainCharater->transform(), engine::Vector3{1, 1, 1}, 1.f);
        engine::Tween::LocalMove(m_mainCharater->transform(), kPlayPosition, 1.f);
    }
    co_await engine::Seconds{1.f};
    SetContainerObject(0, true);
    SetContainerObject(1, true);
    StartRoutine(MakeoverFramework::StartMotion({-290, 40, 0}));
}

// Takes away the two objects that StartMotion switched on.
void ZebboGameManager::WashStep01Exception() {
    SetContainerObject(0, false);
    SetContainerObject(1, false);
}

void ZebboGameManager::WashStep02Exception() {
    PlaySpeechOrder("Stage01Clear0", 1, 1.f);
    // The animation name is a template field, read in Load.
    PlayCharacter(m_zebboHappy);
}

// ---- stage 2: drilling -----------------------------------------------------------------------

void ZebboGameManager::AwakeStage02() {
    MakeoverFramework::AwakeStage02();
    m_step02Induce = "zebbo_drill_0";
    for (DrilTrigger* nail : engine::FindObjectsOfType<DrilTrigger>())
        if (auto* box = nail->GetComponent<engine::BoxCollider2D>()) box->SetEnabled(true);
    StageCanvasToUI();
    if (engine::GameObject* bubbles = Named("fx_bubble_group")) bubbles->SetActive(false);
    PlayCharacter(m_idle);
    TouchReciever* basic = SceneLookup::ReceiverAt(*this, 1);
    // The drag hint starts from the basic drill's own position, so it needs both the tutorial hand
    // and that tool; without either the stage runs with no hint.
    if (m_TTouch && basic)
        m_tutorialCor = StartRoutine(m_TTouch->DragTutorial(basic->transform().localPosition(), {-290, 0, 0}, 1.f, 3));
}

// Counts one broken layer per call, whichever tool did it, and closes the stage when the bar is
// practically full.
void ZebboGameManager::Dril(const std::string& toolName) {
    if (!m_bar) return;
    // Twelve calls fill the bar.
    m_bar->SetValue(m_bar->value() + 1.f / 12.f);
    // Grows by the same step as the bar, so three of twelve layers broken with the fast drill give
    // 0.25, sent as 25.
    if (toolName == "Fast") fastShare += 1.f / 12.f;
    TouchReciever* fast = SceneLookup::ReceiverAt(*this, 0);
    TouchReciever* basic = SceneLookup::ReceiverAt(*this, 1);
    // Null when the drill or its parent is missing. The test of running starts with this pointer,
    // so the drill is not touched when it does not exist.
    engine::Transform* fastParent = fast ? fast->transform().parent() : nullptr;
    // The stage is over once the fast drill has gone; a layer breaking after that counts for nothing.
    const bool running = fastParent && fastParent->gameObject().activeSelf() && fast->gameObject().activeSelf();
    // Eleven layers give about 0.917 and do not pass, twelve give about 1 and do. A limit of 0.95
    // lies between them, so small rounding errors in the added twelfths cannot keep the stage
    // open.
    if (m_bar->value() <= 0.95f || !running) return;
    StopLoopSound();
    if (basic) basic->gameObject().SetActive(false);
    // This also makes the running test above fail on later calls, so the share is sent and the
    // stage cleared only once.
    fast->gameObject().SetActive(false);
    // Rounded half to even, the catalogue's rule for shares.
    MakeOverLogSender::SendToolShare("dril_progressbar", static_cast<std::int32_t>(std::nearbyint(fastShare * 100.f)));
    StageClear();
    m_bar->gameObject().SetActive(false);
}

// ---- stage 3: colouring ----------------------------------------------------------------------

void ZebboGameManager::AwakeStage03() {
    m_colorChoiceCount = 0;
    m_speechCor = StartRoutine(Stage03Speech());
    MakeoverFramework::AwakeStage03();
    StageCanvasToUI();
    if (m_mainCharater) m_mainCharater->transform().SetLocalPosition(kPlayPosition);
    if (m_touchRecievers) {
        const auto& nails = *m_touchRecievers;
        // Both lists are grown to match the nails, so one index means the same nail in all three.
        // They are not shortened, and a nail without a sprite or outline leaves a null in its
        // place.
        if (m_sprites.size() < nails.size()) m_sprites.resize(nails.size());
        if (m_lines.size() < nails.size()) m_lines.resize(nails.size());
        for (size_t i = 0; i < nails.size(); ++i) {
            m_sprites[i] = nails[i] ? nails[i]->GetComponent<engine::SpriteRenderer>() : nullptr;
            // The outline hangs beside the nail, not under it: it is the second child of the
            // nail's parent.
            engine::Transform* finger = nails[i] ? nails[i]->transform().parent() : nullptr;
            m_lines[i] = finger ? ChildOf(&finger->gameObject(), 1) : nullptr;
            if (!m_lines[i]) Debug::LogError("[Exception] nail " + std::to_string(i) + " has no outline mark");
        }
    }
    // OnColorButton needs at least six flags before it can call the stage complete, and they all
    // start as not coloured.
    if (m_isChanged.size() < kNails) m_isChanged.resize(kNails);
    for (size_t i = 0; i < m_isChanged.size(); ++i) m_isChanged[i] = false;
    if (m_anim_1) m_anim_1->StartPlayback();
    StartRoutine(Step03Tutorial(2, 3));
    if (m_TTouch) m_tutorialCor_2 = StartRoutine(m_TTouch->ClickTutorial({-630, -100, 0}, 3, 0.35f));
}

engine::Routine ZebboGameManager::Stage03Speech() {
    // One of two openings is played to its end, then the fixed third line follows.
    co_await engine::Seconds{PlaySpeechRamdon("Stage03Tutorial0", 2)};
    PlaySpeechOrder("Stage03Tutorial0", 3, 1.f);
    // Cleared as soon as the third line has started, so an empty handle does not mean silence.
    // That is why OnColorButton stops m_nowSpeech separately.
    m_speechCor = {};
}

void ZebboGameManager::OnColorButton(ButtonInfo& btn) {
    // Runs first, so that a nail it marks as coloured already counts in the check below.
    MakeoverFramework::OnColorButton(btn);
    // Complete only when all six flags are set; with five of six, the loop stops at the missing
    // one and the stage stays open.
    bool all = m_isChanged.size() >= kNails;
    for (size_t i = 0; all && i < kNails; ++i) all = m_isChanged[i];
    if (all) StageClear();
    // Compared before the increment, so the value is 1 on the second tap.
    if (m_colorChoiceCount == 1) {
        // The second choice shows the child has got it: the tutorial lines give way to praise.
        if (IsSet(m_speechCor)) StopRoutine(m_speechCor);
        m_speechCor = {};
        if (m_nowSpeech) OzSoundManager::Instance()->Stop(m_nowSpeech);
        m_nowSpeech = nullptr;
        PlaySpeechOrder("Stage03TwoTapVoice0", 1, 1.f);
    }
    m_colorChoiceCount += 1;
}

// ---- stage 4: nail art and accessory --------------------------------------------------------

void ZebboGameManager::AwakeStage04() {
    MakeoverFramework::AwakeStage04();
    StageCanvasToUI();
    // The character is still the one from stage 3, so its outline marks have to be hidden before
    // the nail art begins.
    for (auto& line : m_lines)
        if (line) line->SetActive(false);
    // Not waited for: the loading goes on while the child plays this stage, which usually leaves
    // less to wait for at the ending.
    WaitEndingCharcter();
}

engine::Task<> ZebboGameManager::WaitEndingCharcter() {
    // Set before the first wait, so an Ending that comes early sees that there is something to
    // wait for.
    m_endingLoad = EndingLoad::Loading;
    const std::string key = m_characterAddresskey + kEndingKey;
    auto ending = co_await Addressable::MakeoverGameLoader::LoadAsset<engine::Template>(key);
    // The loader has said why when there is nothing; the ending says what that means.
    if (!ending) {
        m_endingLoad = EndingLoad::Failed;
        co_return;
    }
    // Stored before the state changes, because Loaded is the sign that BuildEnding may use the
    // template without testing it.
    m_preLoadNextCharater = ending;
    m_endingLoad = EndingLoad::Loaded;
}

void ZebboGameManager::ItemBtnAction(ButtonInfo& btn) {
    const auto& arr = DataManager::NowData.DataArr;
    // Read from the record, with NONE for a page outside it; NONE matches no element, so the whole
    // set is switched off.
    const int index = btn.page >= 0 && btn.page < static_cast<int>(arr.size()) ? arr[btn.page] : DataStructure::NONE;
    TwoDimensionalContainer* sets = CharacterSets();
    if (!sets) {
        Debug::LogError("[Exception] the character has no TwoDimensionalContainer");
        return;
    }
    StartRoutine(ItemOneUpdate(index, itemPageDis ? sets->SetTwo : sets->SetOne));
}

// Owns its copy of the set, since it continues a frame later, when the caller has long returned.
engine::Routine ZebboGameManager::ItemOneUpdate(int index, std::vector<Element> set) {
    co_await engine::NextFrame{};
    for (int i = 0; i < static_cast<int>(set.size()); ++i) SetAll(set[i], i == index);
}

// ---- ending ----------------------------------------------------------------------------------

void ZebboGameManager::Ending() {
    // BuildEnding fills m_mainCharater, so a repeated call after that changes nothing.
    if (m_mainCharater) return;
    // A child who gets to the end before the character has arrived waits for it.
    if (m_endingLoad == EndingLoad::Loaded)
        BuildEnding();
    else
        StartRoutine(CorWaitEnding());
}

engine::Routine ZebboGameManager::CorWaitEnding() {
    // Only a load under way is waited for. One that failed or was never started goes straight to
    // the error and back to the menu.
    if (m_endingLoad == EndingLoad::Loading) co_await engine::Until{[this] { return m_endingLoad != EndingLoad::Loading; }};
    if (m_endingLoad == EndingLoad::Loaded) {
        BuildEnding();
        co_return;
    }
    // Showing the stage-3 character instead would dress the wrong object; the menu is the way out.
    Debug::LogError("[Exception] the ending character '" + m_characterAddresskey + kEndingKey +
                    "' could not be loaded; back to the main menu");
    SceneController::LoadingMainScene();
}

// Needs m_endingLoad to be Loaded, as it uses the template unchecked. The character is created
// first, because the base Ending and the container lookups below work on it.
void ZebboGameManager::BuildEnding() {
    // A value of 0.5 lets width and height count equally when the canvas is scaled to the screen.
    if (engine::Transform* parent = transform().parent())
        if (auto* scaler = parent->gameObject().GetComponent<engine::CanvasScaler>()) scaler->matchWidthOrHeight = 0.5f;
    m_mainCharater = m_preLoadNextCharater->Instantiate(&transform());
    MakeoverFramework::Ending();

    engine::GameObject* acsr = Named("zebbo_nail_acsr_ending");
    // Replaces the animator of the dropped character, so EndingTouch plays on this one. Without
    // the object it becomes null, and the plays are skipped.
    m_anim_1 = acsr ? acsr->GetComponent<engine::Animator>() : nullptr;
    const int a = engine::Random::Range(1, 4);
    if (m_anim_1) m_anim_1->Play("zebbo_nail_ending_0" + std::to_string(a));
    // The tap animation gets the same number as the ending pose: 2 goes with zebbo_nail_ending_02.
    // The digit is added to the stored name, so this may run only once per loaded game.
    m_endingTap += std::to_string(a);

    const auto& arr = DataManager::NowData.DataArr;
    // Art and accessory are counted from the end: with eight entries, art is entry 6 and the
    // accessory entry 7, leaving 0 to 5 for the nails. The tests for L >= 2 keep these indexes
    // from going negative.
    const int L = static_cast<int>(arr.size());
    TwoDimensionalContainer* sets = CharacterSets();
    if (L >= 2 && sets)
        if (const Element* art = At(sets->SetOne, arr[L - 2])) SetAll(*art, true);
    // Last among its siblings means drawn last, so the ending does not cover the button.
    NextButton->transform().SetAsLastSibling();
    RestartCollider(NextButton.get());
    if (L >= 2 && sets)
        if (const Element* item = At(sets->SetTwo, arr[L - 1])) SetAll(*item, true);

    if (Container* c = CharacterContainer()) {
        const SpriteList* colours[] = {&Sprite_Set_1, &Sprite_Set_2, &Sprite_Set_3,
                                       &Sprite_Set_4, &Sprite_Set_5, &Sprite_Set_6};
        // Stops at six nails or at the end of the record, whichever comes first.
        for (int nail = 0; nail < kNails && nail < L; ++nail) {
            const auto* sprite = At(*colours[nail], arr[nail]);
            // A nail without a colour keeps the look it has in the template.
            if (!sprite) continue;
            // Each nail has two renderers in a row: nail 0 uses sprites 0 and 1, nail 2 uses 4 and
            // 5.
            for (int k = 2 * nail; k < 2 * nail + 2; ++k)
                if (const auto* r = At(c->sprites, k); r && *r) (*r)->sprite = *sprite;
        }
    }
    StartRoutine(ZebboEndingSpeech());
}

engine::Routine ZebboGameManager::ZebboEndingSpeech() {
    co_await engine::Seconds{kEndingBeat};
    PlayEffect("EndingSFX03", 1.f);
    if (m_nowSpeech) {
        // Waits for the rest of the speech: of 3 seconds, 0.8334 have passed, so about 2.17
        // remain.
        co_await engine::Seconds{speechLength - kEndingBeat};
        PlaySpeechOrder("Ending0", 4, 1.f);
        // Object 0 is the effect that EndingTouch restarts on each tap.
        SetContainerObject(0, true);
        // The upper bound is excluded, so the sound is EndingSFX01 or EndingSFX02.
        m_nowSound = PlayEffect("EndingSFX0" + std::to_string(engine::Random::Range(1, 3)), 1.f);
    }
    // The taps are wired with or without an ending speech, and to the ending character only:
    // the check button is a receiver of the ending too.
    std::vector<engine::Ref<TouchReciever>> found;
    for (TouchReciever* r : engine::FindObjectsOfType<TouchReciever>()) found.emplace_back(r);
    // Replaces the receivers of the last stage with those present now, held as Refs so that a
    // destroyed one can be noticed.
    m_touchRecievers = std::move(found);
    TouchReciever* tap = nullptr;
    for (const auto& r : *m_touchRecievers)
        if (r && r->gameObject().name == kEndingTouchName && m_mainCharater &&
            r->transform().IsChildOf(m_mainCharater->transform()))
            tap = r.get();
    if (tap) {
        // The callback keeps a Ref and not the bare pointer, because the receiver may still report
        // a touch when the game is gone.
        engine::Ref<ZebboGameManager> self(this);
        tap->SetOnTouchBegin([self](TouchInfo) {
            if (self) self->EndingTouch();
        });
    } else {
        Debug::LogError(std::string("[Exception] the ending character has no '") + kEndingTouchName + "' to tap");
    }
    RestartCollider(NextButton.get());
}

void ZebboGameManager::EndingTouch() {
    auto* sound = OzSoundManager::Instance();
    // The sound of the last tap is cut off first, so quick taps do not pile up.
    if (m_nowSound) sound->Stop(m_nowSound);
    m_nowSound = nullptr;
    // The effect is switched off and on to start over; a missing container or an empty slot leaves
    // only sound and animation.
    if (Container* c = CharacterContainer())
        if (const auto* fx = At(c->objs, 0)) SceneLookup::Restart(fx->get());
    m_nowSound = PlayEffect("EndingSFX0" + std::to_string(engine::Random::Range(1, 3)), 1.f);
    // The explicit start time of zero makes the animation begin again even when it is already
    // playing.
    if (m_anim_1) m_anim_1->Play(m_endingTap, 0, 0.f);
}

// ---- template fields ------------------------------------------------------------------------

void ZebboGameManager::Load(const engine::Json& data, engine::LoadContext& ctx) {
    MakeoverFramework::Load(data, ctx);
    // The present value serves as the default, so a template without the key keeps it. m_endingTap
    // is read as a prefix, to which BuildEnding adds the number.
    m_zebboHappy = ctx.Get<std::string>(data, "m_zebboHappy", m_zebboHappy);
    m_endingTap = ctx.Get<std::string>(data, "m_endingTap", m_endingTap);
}

}  // namespace Tamsel::Dev
