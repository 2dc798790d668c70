/*
 * Plays one character's makeover by overriding steps of the shared framework: washing, brushing, a
 * bath bomb colour, accessories, then bubbles to pop. Each Awake method prepares its stage and
 * starts coroutines for whatever unfolds over time, while Dry, OnColorButton, ItemBtnAction and
 * BubbleTap react to the child. NextProcess moves from stage to stage and decides whether the
 * character object is kept, hidden or destroyed. m_idle and m_curious hold the animation names
 * that fit the moment, so code that changes the look changes them as well. Choices go into
 * DataManager::NowData, and the ending reads the colour back from there.
 */
#include "game/characters/TuviGameManager.h"

#include <cmath>

#include "game/characters/SceneLookup.h"
#include "game/machine/ToolObject.h"
#include "game/machine/TutorialTouch.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/Container.h"
#include "game/stages/DataManager.h"
#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Math.h"
#include "platform/Time.h"
#include "platform/Tween.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "services/logging/MakeOverLogSender.h"
#include "shell/SceneController.h"

namespace Tamsel::Dev {

using engine::Debug;
using Util::OzSoundManager;

using SceneLookup::ChildOf;
using SceneLookup::Named;
using SceneLookup::Restart;

namespace {

// Has the same x as the spot StartMotion slides the character to, 260 units higher (170 against
// -90), so the two belong together.
const engine::Vector3 kTutorialTarget{-534, 170, 0};
// Serves both as the number of bubbles EndingTap brings up and as the number of pops BubbleTap
// waits for before a replay. The two uses have to agree, or the replay would come early or not at
// all.
constexpr int kBubbles = 5;

// Takes null so that it can wrap ChildOf directly: a missing child and a child without an animator
// both come out as null.
engine::Animator* AnimatorOf(engine::GameObject* go) { return go ? go->GetComponent<engine::Animator>() : nullptr; }

/// The chosen entry of a stage's list, or NONE when the page is not one of the record's.
int Chosen(int page) {
    // The result is an index into some other list, and NONE is no valid position there, so callers
    // still check it against their own list.
    const auto& arr = DataManager::NowData.DataArr;
    return page >= 0 && page < static_cast<int>(arr.size()) ? arr[page] : DataStructure::NONE;
}

/// Clears the inducement flag however the inducement ends: finished, stopped with the stage, or
/// its object destroyed. Left set, the framework would never start another inducement.
struct MotionDone {
    // Held as a Ref and tested in the destructor, because the coroutine frame owning this object
    // may be torn down when the game is already gone.
    engine::Ref<TuviGameManager> game;
    ~MotionDone() {
        if (game) game->m_nowMotion = false;
    }
};

}  // namespace

// In the brushing stage index 0 is the electric brush and 1 the plain one. A missing list, an
// index out of range and an empty slot all give null, so callers test the result once.
TouchReciever* TuviGameManager::ToolAt(int i) const {
    if (!m_touchRecievers || i < 0 || i >= static_cast<int>(m_touchRecievers->size())) return nullptr;
    return (*m_touchRecievers)[i].get();
}

void TuviGameManager::MoveCharacter(engine::Vector3 p) {
    if (m_mainCharater) m_mainCharater->transform().SetLocalPosition(p);
}

void TuviGameManager::StageCanvasToUI() {
    // ChildOf passes a null stage through, so a missing stage, a missing child and a missing
    // canvas all end in the one error line below.
    engine::GameObject* first = ChildOf(m_currentStage.get(), 0);
    auto* canvas = first ? first->GetComponent<engine::Canvas>() : nullptr;
    if (canvas)
        canvas->sortingLayerName = "UI";
    else
        Debug::LogError("[Exception] the stage's first child has no canvas");
}

// ---- lifecycle and intro ------------------------------------------------------------------

void TuviGameManager::InitGame() {
    // The fields are filled before the base InitGame runs, so that it already finds this
    // character's values.
    colorhex = {"#370A0D", "#00BDA9", "#12C9E9", "#5583F8", "#FFEDB8", "#51D7FF", "#FFEA31"};
    m_makeoverCharacterType = MakeoverCharacterType::Tuvi;
    // A prefix, not a full name: WashStep02Exception appends the number of the reaction.
    m_react = "tuvi_react_0";
    m_idle = "tuvi_idle";
    m_curious = "tuvi_curious";
    delay = 2.5f;
    m_washValue = 27;
    fastShare = 0;
    m_colorChoiceCount = 0;
    m_endingCount = 0;
    m_germs = {0, 1, 2};
    MakeoverFramework::InitGame();
}

void TuviGameManager::CharacterSpwanEvent() {
    if (CurrentMakeoverStage() == MakeoverStage::Intro) MoveCharacter({0, -170, 0});
}

void TuviGameManager::NextProcess() {
    // Read before the base call, so the switch below acts on the stage being left even if the base
    // changes the current one.
    const MakeoverStage stage = CurrentMakeoverStage();
    MakeoverFramework::NextProcess();
    if (NextButton) NextButton->gameObject().SetActive(false);
    // The reference is cleared along with the object, because the other methods take a null
    // m_mainCharater to mean that there is no character to work on.
    auto dropCharacter = [this] {
        if (m_mainCharater) engine::Destroy(m_mainCharater.get());
        m_mainCharater = nullptr;
    };
    switch (stage) {
        // The character is not dropped here: the teeth are brushed on the one that was just
        // washed.
        case MakeoverStage::Stage01: SetCurrentMakeoverStage(MakeoverStage::Stage02); break;
        case MakeoverStage::Stage02:
            // Dry and BehaviorInduce test this reference before touching a germ, so clearing it
            // keeps them off the stage that is ending.
            m_germsParent = nullptr;
            dropCharacter();
            AdvanceStage(false);
            break;
        case MakeoverStage::Stage03:
            dropCharacter();
            SetCurrentMakeoverStage(MakeoverStage::Stage04);
            break;
        case MakeoverStage::Stage04:
            // Only hidden, not destroyed: Ending switches this same object on again, with the
            // accessory and painting the child chose.
            if (m_mainCharater) m_mainCharater->SetActive(false);
            AdvanceStage(true);
            break;
        case MakeoverStage::Ending: SceneController::LoadingMainScene(); break;
        default: break;
    }
}

// ---- stage 1: washing ---------------------------------------------------------------------

void TuviGameManager::AwakeStage01() {
    MakeoverFramework::AwakeStage01();
    StageCanvasToUI();
    // Can start right away, since the routine itself waits for the bar to move.
    StartRoutine(IfBubbleUp());
}

// The position passed in is ignored. The character slides for one second, the routine waits that
// same second, and only then does the framework's own motion begin, as a routine of its own, so
// the tutorial does not point at a moving character.
engine::Routine TuviGameManager::StartMotion(engine::Vector3) {
    if (m_mainCharater) engine::Tween::LocalMove(m_mainCharater->transform(), {-534, -90, 0}, 1.f);
    co_await engine::Seconds{1.f};
    StartRoutine(MakeoverFramework::StartMotion(kTutorialTarget));
}

engine::Routine TuviGameManager::IfBubbleUp() {
    // Each wait also tests m_bar, so without a bar the condition stays false and the routine
    // simply goes on waiting. The animation names change together with the animation, so that code
    // playing m_idle or m_curious later keeps the current look.
    co_await engine::NextFrame{};
    co_await engine::Until{[this] { return m_bar && m_bar->value() > 0.f; }};
    m_idle = "tuvi_idle_wash";
    m_curious = "tuvi_curious_wash";
    PlayCharacter("tuvi_idle_wash");
    // At a bar value of 0.5 the wash look is still on; at 0.81 the plain names return.
    // AwakeStage02 builds on the plain m_idle set here.
    co_await engine::Until{[this] { return m_bar && m_bar->value() > 0.8f; }};
    m_idle = "tuvi_idle";
    m_curious = "tuvi_curious";
    PlayCharacter("tuvi_idle");
}

// A missing clean look costs only the error line; the speech and the reaction still play.
void TuviGameManager::WashStep02Exception() {
    if (engine::GameObject* clean = ChildOf(m_mainCharater.get(), 1))
        clean->SetActive(true);
    else
        Debug::LogError("[Exception] the character has no second child (the clean look)");
    PlaySpeechOrder("Stage01Clear0", 1, 1.f);
    // The upper bound of Range is excluded, so this gives tuvi_react_01, tuvi_react_02 or
    // tuvi_react_03.
    PlayCharacter(m_react + std::to_string(engine::Random::Range(1, 4)));
}

// ---- stage 2: brushing --------------------------------------------------------------------

void TuviGameManager::AwakeStage02() {
    MakeoverFramework::AwakeStage02();
    // Dry raises this by 0.3 for each germ, so the three leave as the bar passes about 0.3, 0.6
    // and 0.9, the last one before the bar is full.
    m_cleanPer = 0.3f;
    m_germs = {0, 1, 2};
    m_germsParent = Named("germs");
    // Appends to the current name, so m_idle must be plain tuvi_idle at this point; the result is
    // tuvi_idle_toothbrush. Dry sets the plain name again when the last germ has left.
    m_idle += "_toothbrush";
    PlayCharacter(m_idle);
    m_step02Induce = "tuvi_tooth_0";
    StageCanvasToUI();
    // Shows the germs again so that the scene agrees with the refilled m_germs.
    if (m_germsParent)
        for (engine::Transform* germ : m_germsParent->transform().children()) germ->gameObject().SetActive(true);
    // The drag hint starts at the plain brush's own position, so it follows when the template
    // places the brush elsewhere.
    TouchReciever* plain = ToolAt(1);
    if (m_TTouch && plain)
        m_tutorialCor = StartRoutine(m_TTouch->DragTutorial(plain->transform().localPosition(), {-550, -100, 0}, 1.f, 3));
}

// Adds one frame's worth of progress per call, so it expects to be called once a frame while a
// tool is brushing. It then lets a germ go if the bar has passed the next mark, and closes the
// stage when the bar is full.
void TuviGameManager::Dry(const std::string& name) {
    if (!m_bar) return;
    if (m_bar->value() < 1.f) {
        if (name == "Free") {
            // An empty bar takes 12 seconds of brushing with this tool; at 60 frames a second one
            // call adds 1/720.
            m_bar->SetValue(m_bar->value() + engine::Time::deltaTime / 12.f);
            LoopSoundDetect("FreeTool", 0);
        } else if (name == "Fast") {
            // Fills an empty bar in 7 seconds. The same step goes into fastShare, which thus holds
            // the part of the bar this tool filled: 3.5 seconds give 0.5, sent as 50 at the end.
            m_bar->SetValue(m_bar->value() + engine::Time::deltaTime / 7.f);
            fastShare += engine::Time::deltaTime / 7.f;
        }
    }
    // At most one germ leaves per call. The test for an empty list also keeps Range and the erase
    // below from working on no germs at all.
    if (m_bar->value() > m_cleanPer && !m_germs.empty()) {
        m_cleanPer += 0.3f;
        // A position in m_germs, not a child index: with {0, 2} left and p = 1, the germ that
        // leaves is child 2.
        const int p = engine::Random::Range(0, static_cast<int>(m_germs.size()));
        // A missing "germs" was reported when the stage began; the bar still counts the germs off.
        if (m_germsParent) {
            if (engine::Animator* germ = AnimatorOf(ChildOf(m_germsParent.get(), m_germs[p])))
                germ->Play("tuvi_germ_out");
            else
                Debug::LogError("[Exception] germs has no germ " + std::to_string(m_germs[p]) + " with an animator");
        }
        // Comes after the last use of m_germs[p], because erasing moves the later entries forward.
        // BehaviorInduce shows only germs still listed, so this one stays away.
        m_germs.erase(m_germs.begin() + p);
        PlayEffect("Drop", 1.f);
        // Changes only the name; the plain idle is seen the next time m_idle is played.
        if (m_germs.empty()) m_idle = "tuvi_idle";
    }
    // The electric brush being active doubles as the mark that the stage is still running. The
    // block below switches it off, so the closing steps and the log entry happen once even if Dry
    // is called again.
    TouchReciever* electric = ToolAt(0);
    if (m_bar->value() >= 1.f && electric && electric->gameObject().activeSelf()) {
        electric->gameObject().SetActive(false);
        if (TouchReciever* plain = ToolAt(1)) plain->gameObject().SetActive(false);
        if (engine::GameObject* shine = ChildOf(Named("mouth"), 0)) shine->SetActive(true);
        m_bar->SetValue(1.f);
        StopLoopSound();
        PlayCharacter(m_idle);
        // Rounded half to even, the catalogue's rule for shares.
        MakeOverLogSender::SendToolShare("electric_brush_progressbar",
                                         static_cast<std::int32_t>(std::nearbyint(fastShare * 100.f)));
        StageClear();
        // Hiding the bar also ends a BehaviorInduce that is still counting down, since that
        // returns once the bar is not active.
        m_bar->gameObject().SetActive(false);
    }
}

// Waits for five seconds without a brush being held, then lets the character look around once.
// Picking up either brush or losing the bar during that time ends the routine without a show.
engine::Routine TuviGameManager::BehaviorInduce() {
    // Has to be a named local: it lives as long as the coroutine frame, and its destructor runs on
    // each way out.
    MotionDone done{engine::Ref<TuviGameManager>(this)};
    const double t0 = engine::Time::time;
    auto held = [this](int i) {
        TouchReciever* r = ToolAt(i);
        auto* tool = r ? r->GetComponent<ToolObject>() : nullptr;
        return tool && tool->isTouched;
    };
    // The branch at five seconds returns, so the ten-second limit matters only when a single long
    // frame jumps past both marks.
    while (engine::Time::time < t0 + 10) {
        // Tested on each frame of the countdown but not during the show, so a brush picked up
        // after it has begun does not cut it short.
        if (held(0) || held(1) || !m_bar || !m_bar->gameObject().activeInHierarchy()) co_return;
        if (engine::Time::time > t0 + 5) {
            // The germs hide while Tuvi looks around and come back where they still are.
            if (m_germsParent)
                for (engine::Transform* germ : m_germsParent->transform().children()) germ->gameObject().SetActive(false);
            PlayCharacter(m_curious);
            // Gives the animator time to enter the new state; read at once, the length could still
            // be that of the idle before it.
            co_await engine::Seconds{0.1f};
            co_await engine::Seconds{m_anim_1 ? m_anim_1->GetCurrentAnimatorStateInfo(0).length : 0.f};
            // m_germs is read after the wait, so a germ that left in the meantime is not brought
            // back.
            if (m_germsParent)
                for (int g : m_germs)
                    if (engine::GameObject* germ = ChildOf(m_germsParent.get(), g)) germ->SetActive(true);
            PlayCharacter(m_idle);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

// ---- stage 3: the bath bomb ---------------------------------------------------------------

void TuviGameManager::AwakeStage03() {
    m_colorChoiceCount = 0;
    MakeoverFramework::AwakeStage03();
    // The handle is kept so that the second colour choice can stop this introduction.
    m_speechCor = StartRoutine(Stage03Speech());
    StageCanvasToUI();
    m_objectPrt = Named("bathbomb");
    m_tutorialCor = StartRoutine(TuviStage03Tutorial());
}

void TuviGameManager::UpdateStage03() {}

engine::Routine TuviGameManager::Stage03Speech() {
    // Waiting for the returned length keeps the routine going for as long as the line is heard.
    co_await engine::Seconds{PlaySpeechRamdon("Stage03Tutorial0", 2)};
}

engine::Routine TuviGameManager::TuviStage03Tutorial() {
    if (m_TTouch) m_tutorialCor_2 = StartRoutine(m_TTouch->ClickTutorial({610, 120, 0}, 3, 0.35f));
    co_await engine::Seconds{0.7f};
    // Tested after the pause, so a hint whose handle was cleared during the first 0.7 seconds
    // brings no preview.
    if (IsSet(m_tutorialCor_2)) {
        // Held as a Ref across the 1.75 seconds, because the bath bomb may be gone when the wait
        // ends.
        engine::Ref<engine::GameObject> preview = ChildOf(m_objectPrt.get(), 2);
        if (preview) preview->SetActive(true);
        co_await engine::Seconds{1.75f};
        if (preview) preview->SetActive(false);
    }
    m_tutorialCor = {};
    m_tutorialCor_2 = {};
}

void TuviGameManager::OnColorButton(ButtonInfo& btn) {
    TutorialSkip();
    // Logged before DataUpdate, so Chosen still gives what the page held before this tap.
    btn.LogChoice(Chosen(btn.page));
    PlayEffect("ItemButton", 0.5f);
    PlayEffect("ColorChange", 0.5f);
    m_nowSound = PlayEffect("BubbleStart", 1.f);
    DataManager::DataUpdate(btn.index, btn.page);
    if (!m_colorFirebase.empty()) m_colorFirebase[0] = btn.gameObject().name;

    // The bath bomb of the colour and the matching water on Tuvi; a template with fewer bombs than
    // waters (or none) still switches what it has.
    auto* container = m_mainCharater ? m_mainCharater->GetComponentInChildren<Container>(true) : nullptr;
    // The waters set the count; ChildOf gives null for a bomb that does not exist, and without a
    // container the loop does not run.
    const int count = container ? static_cast<int>(container->objs.size()) : 0;
    if (!container) Debug::LogError("[Exception] the stage 3 character has no Container");
    for (int i = 0; i < count; ++i) {
        const bool on = i == btn.index;
        if (engine::GameObject* bomb = ChildOf(m_objectPrt.get(), i)) bomb->SetActive(on);
        if (container->objs[i]) container->objs[i]->SetActive(on);
    }

    // Tested before the increment: the first tap sees 0, the second 1, the third 2. Only the
    // second one replaces the introduction with the new line.
    if (m_colorChoiceCount == 1) {
        if (IsSet(m_speechCor)) StopRoutine(m_speechCor);
        m_speechCor = {};
        if (m_nowSpeech) OzSoundManager::Instance()->Stop(m_nowSpeech);
        m_nowSpeech = nullptr;
        PlaySpeechRamdon("Stage03TwoTapVoice0", 2);
    }
    ++m_colorChoiceCount;
    // Called on each choice, since one colour is enough to finish; the child may still go on
    // trying others.
    StageClear();
}

// ---- stage 4: accessory and face painting ---------------------------------------------------

void TuviGameManager::AwakeStage04() {
    // Cleared first, because the stage 3 character was destroyed and its animator must not be used
    // again. The new one is looked for on the character itself, then among its children, before
    // the base stage setup runs.
    m_anim_1 = nullptr;
    if (m_mainCharater) {
        m_anim_1 = m_mainCharater->GetComponent<engine::Animator>();
        if (!m_anim_1) m_anim_1 = m_mainCharater->GetComponentInChildren<engine::Animator>(true);
    }
    StageCanvasToUI();
    MakeoverFramework::AwakeStage04();
}

void TuviGameManager::ItemBtnAction(ButtonInfo& btn) {
    // Comes from the record and not from the button, so the record must already hold the new
    // choice when this is called.
    const int index = Chosen(btn.page);
    auto* sets = m_mainCharater ? m_mainCharater->GetComponentInChildren<TwoDimensionalContainer>(true) : nullptr;
    if (!sets) {
        Debug::LogError("[Exception] the stage 4 character has no TwoDimensionalContainer");
        return;
    }
    StartRoutine(ItemOneUpdate(index, itemPageDis ? sets->SetTwo : sets->SetOne));
}

// The set is taken by value because the coroutine goes on in the next frame, when a reference into
// the character's container might no longer hold.
engine::Routine TuviGameManager::ItemOneUpdate(int index, std::vector<Element> set) {
    co_await engine::NextFrame{};
    for (int i = 0; i < static_cast<int>(set.size()); ++i)
        for (auto& obj : set[i].gameObj)
            if (obj) obj->SetActive(i == index);
}

// ---- ending -------------------------------------------------------------------------------

std::shared_ptr<const engine::Sprite> TuviGameManager::ChosenBubbleSprite() const {
    // Page 0 holds the bath bomb colour. When nothing was chosen the result is null, and EndingTap
    // leaves the bubbles with their template sprites.
    const int colour = Chosen(0);
    if (colour < 0 || colour >= static_cast<int>(Sprite_Set_1.size())) return nullptr;
    return Sprite_Set_1[colour];
}

engine::GameObject* TuviGameManager::Bubble(int i) const { return ChildOf(m_endingBubble.get(), i); }

void TuviGameManager::Ending() {
    MakeoverFramework::Ending();
    m_endingCount = 0;
    // Undoes the hiding that NextProcess did after stage 4.
    if (m_mainCharater) m_mainCharater->SetActive(true);
    m_endingBubble = ChildOf(m_bg ? &m_bg->gameObject() : nullptr, 0);
    if (m_endingBubble)
        m_endingBubble->SetActive(true);
    else
        Debug::LogError("[Exception] the background has no bubble group (its first child)");
    MoveCharacter({0, -100, 0});
    // Must be read before EndingTap slides the group to zero, or a replay would have no starting
    // place to return to.
    if (m_endingBubble) endingPos = m_endingBubble->transform().localPosition();
    StartRoutine(EndingMotionWait());
}

engine::Routine TuviGameManager::EndingMotionWait() {
    PlayCharacter("tuvi_end_0" + std::to_string(engine::Random::Range(1, 4)));
    auto stateLength = [this] { return m_anim_1 ? m_anim_1->GetCurrentAnimatorStateInfo(0).length : 0.f; };
    float total = stateLength();
    // A whole number of dances that covers the ending speech; a state without length cannot
    // cover anything, so the bubbles come after the speech alone.
    if (total <= 0.f) total = speechLength;
    // With a dance of 2 seconds and a speech of 5, the total grows 2, 4, 6 and the bubbles come
    // after 6 seconds, so no dance is cut off.
    while (total < speechLength) {
        co_await engine::NextFrame{};
        const float length = stateLength();
        if (length <= 0.f) {
            total = speechLength;
            break;
        }
        total += length;
    }
    co_await engine::Seconds{total};
    // Started without waiting for it, so the bubbles rise while the next speech is heard.
    StartRoutine(EndingTap(false));
    co_await engine::Seconds{PlaySpeechOrder("Ending0", 4, 1.f)};
    PlayCharacter("tuvi_idle_acsr");
}

engine::Routine TuviGameManager::EndingTap(bool replay) {
    if (replay) {
        // Reset at once, while the popped bubbles still have their buttons disabled, so taps of
        // the new round count from zero.
        m_endingCount = 0;
        PlayCharacter("tuvi_end_0" + std::to_string(engine::Random::Range(1, 4)));
        PlaySpeechRamdon("EndingSFX0", 6);
        co_await engine::Seconds{1.f};
        // The group jumps back only after a second, which leaves the last pop time to be seen.
        if (m_endingBubble) m_endingBubble->transform().SetLocalPosition(endingPos);
    }
    const auto colour = ChosenBubbleSprite();
    // Without a bubble group (said once by Ending) there is nothing to bring up.
    for (int i = 0; m_endingBubble && i < kBubbles; ++i) {
        engine::Ref<engine::GameObject> bubble = Bubble(i);
        if (!bubble) {
            Debug::LogError("[Exception] the bubble group has no bubble " + std::to_string(i));
            continue;
        }
        bubble->SetActive(true);
        // A replay resets what popping changed: the animation and the disabled button. The sprites
        // were set in the first round and stay.
        if (replay) {
            if (engine::Animator* anim = AnimatorOf(ChildOf(bubble.get(), 0))) anim->Play("bubble_idle");
            if (engine::GameObject* button = ChildOf(bubble.get(), 1))
                if (auto* b = button->GetComponent<engine::Button>()) b->SetEnabled(true);
            Restart(bubble.get());
        } else if (colour) {
            if (auto* container = bubble->GetComponent<Container>())
                for (auto& r : container->sprites)
                    if (r) r->sprite = colour;
        }
        // Spaces the bubbles out: five of them take one second before the whole group slides up.
        co_await engine::Seconds{0.2f};
    }
    if (m_endingBubble) engine::Tween::LocalMove(m_endingBubble->transform(), {0, 0, 0}, 1.f);
    m_nowSound = PlayEffect("BubbleStart", 1.f);
    co_await engine::Seconds{1.f};
    // In the first round EndingMotionWait plays this idle once its speech is over.
    if (replay) PlayCharacter("tuvi_idle_acsr");
}

void TuviGameManager::BubbleTap(engine::Animator* anim) {
    if (!anim) return;
    // A bubble without its button child can still pop; it just cannot be switched off.
    engine::Transform* parent = anim->transform().parent();
    engine::GameObject* button = parent ? ChildOf(&parent->gameObject(), 1) : nullptr;
    auto* b = button ? button->GetComponent<engine::Button>() : nullptr;
    // A disabled button marks a bubble already popped, so a second tap on it neither plays nor
    // counts.
    if (b && !b->enabled()) return;
    if (b)
        b->SetEnabled(false);
    else
        Debug::LogError("[Exception] a bubble has no button (the second child of its animator's parent)");
    anim->Play("bubble_pop");
    m_nowSound = PlayEffect("EndingSFX01", 1.f);
    ++m_endingCount;
    // An exact match, so the fifth pop starts a single replay; EndingTap then sets the count back
    // to zero.
    if (m_endingCount == kBubbles) StartRoutine(EndingTap(true));
}

void BubbleButton::Pop() {
    if (m_game) m_game->BubbleTap(m_anim.get());
}

void BubbleButton::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // Absent keys leave the references unset; Pop and BubbleTap both accept that and do nothing.
    if (data.contains("m_anim")) ctx.Reference(data["m_anim"], m_anim);
    if (data.contains("m_game")) ctx.Reference(data["m_game"], m_game);
}

}  // namespace Tamsel::Dev
