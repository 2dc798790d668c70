// Where to touch, worked out from the scene, then the finger and one routine per stage.
//
// Sections: scene reading, UI, set-up, the finger, the game, stage 1: washing,
// stage 2: drying, UI lists, stage 3: colouring, stage 4: dressing, ending, the face game, the menu tour.
#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "game/characters/TuviGameManager.h"
#include "game/machine/MakeoverFramework.h"
#include "game/machine/TutorialTouch.h"
#include "services/device/OzLanguageManager.h"
#include "shell/SceneController.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/DrilTrigger.h"
#include "game/stages/WashTrigger.h"
#include "game/touch/TouchEventSystem.h"
#include "game/touch/TouchReciever.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/native/NativeUI.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/Screenshots.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "shell/SceneController.h"
#include "shell/boot/OzPermissionNotice.h"
#include "shell/menu/DownloadIcon.h"
#include "shell/account/AccountAutoPlay.h"
#include "shell/menu/MainScene.h"

namespace Tamsel::Dev {

using engine::Vector2;
using engine::Vector3;

namespace {

// ---- scene reading -----------------------------------------------------------------------

// A child's pace: a move of a sweep takes a few frames, a tap is held for a few.
constexpr int kFramesPerMove = 4;
constexpr int kTapFrames = 4;
constexpr float kLookSeconds = 1.f;
constexpr float kBasicDryerSeconds = 4.f;
constexpr float kEndingTapGap = 2.f;
constexpr int kEndingTaps = 3;
// Longest wait for the ending's line to end before the first tap.
constexpr float kEndingListenSeconds = 8.f;
// A held dryer whose bar has not moved for this long has lost the character.
constexpr float kStallSeconds = 3.f;
// Nails the basic drill goes over before the fast one takes the rest, and how long a drill is
// held on a nail that does not give before it moves on.
constexpr int kBasicDrillNails = 2;
constexpr float kNailStallSeconds = 6.f;

void Say(const std::string& what) { engine::Debug::Log("[Autoplay] " + what); }

engine::Routine Frames(int n) {
    for (int i = 0; i < n; ++i) co_await engine::NextFrame{};
}

bool In(const engine::Ref<MakeoverFramework>& fw, MakeoverStage stage) {
    return fw && fw->CurrentMakeoverStage() == stage;
}

bool Usable(const engine::Collider2D* c) { return c && c->enabled() && c->gameObject().activeInHierarchy(); }

bool OnScreen(Vector2 p) {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(engine::Screen::width) &&
           p.y < static_cast<float>(engine::Screen::height);
}

std::optional<Vector2> ToScreen(Vector2 world) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    Vector3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
    return Vector2{s.x, s.y};
}

std::optional<Vector2> ToWorld(Vector2 screen) {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return std::nullopt;
    Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0});
    return Vector2{w.x, w.y};
}

/// The receiver a finger put down at `screen` begins on, found as the touch system finds it.
TouchReciever* ReceiverAt(Vector2 screen) {
    auto world = ToWorld(screen);
    if (!world) return nullptr;
    for (const engine::RaycastHit2D& h : engine::Physics2D::RaycastAll(*world, {0, 0})) {
        if (!h.collider) continue;
        if (auto* r = h.collider->GetComponent<TouchReciever>()) return r;
    }
    return nullptr;
}

/// Whether the touch system leaves fingers over the UI to the UI: with touches in a multi-touch
/// scene (the mouse is the UI's pointer -1, never the finger it asks about).
bool UIKeepsFingers() {
    if (!engine::Input::touchSupported()) return false;
    for (TouchEventSystem* system : engine::FindObjectsOfType<TouchEventSystem>())
        if (system->isActive && system->enableMultiTouch) return true;
    return false;
}

bool UIAt(Vector2 screen) {
    engine::EventSystem* es = engine::EventSystem::current();
    return es && !es->RaycastAll(screen).empty();
}

/// A screen point that puts a finger on `r`: inside its collider, with `r` the first receiver
/// there, and with no UI in front where the UI would keep the finger (else preferably none).
/// Nearest to the collider's centre first, because parts often overlap at their edges. None
/// while nothing of it can be touched (hidden behind the loading screen, say).
std::optional<Vector2> TouchPoint(const TouchReciever& r) {
    auto* col = r.GetComponent<engine::Collider2D>();
    if (!Usable(col)) return std::nullopt;
    engine::Rect b = col->bounds();
    const Vector2 c = b.center();
    constexpr int kGrid = 9;
    std::vector<Vector2> samples{c};
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            samples.push_back({b.x + b.width * (i + 0.5f) / kGrid, b.y + b.height * (j + 0.5f) / kGrid});
    std::stable_sort(samples.begin(), samples.end(), [c](Vector2 a, Vector2 d) {
        return Vector2::Distance(a, c) < Vector2::Distance(d, c);
    });
    std::optional<Vector2> underUI;
    const bool uiKeeps = UIKeepsFingers();
    for (Vector2 world : samples) {
        if (!col->OverlapPoint(world)) continue;
        auto screen = ToScreen(world);
        if (!screen || !OnScreen(*screen) || ReceiverAt(*screen) != &r) continue;
        if (!UIAt(*screen)) return screen;
        if (!underUI && !uiKeeps) underUI = screen;
    }
    return underUI;
}

TouchReciever* ReceiverOf(const MakeoverFramework& fw, int i) {
    if (!fw.m_touchRecievers || i < 0 || i >= static_cast<int>(fw.m_touchRecievers->size())) return nullptr;
    return (*fw.m_touchRecievers)[i].get();
}

/// Receiver i when it can be touched now.
TouchReciever* LiveReceiver(const MakeoverFramework& fw, int i) {
    TouchReciever* r = ReceiverOf(fw, i);
    return r && Usable(r->GetComponent<engine::Collider2D>()) ? r : nullptr;
}

bool CheckReady(const MakeoverFramework& fw) {
    return fw.NextButton && Usable(fw.NextButton->GetComponent<engine::Collider2D>());
}

engine::Transform* FindBelow(engine::Transform& t, const std::string& name) {
    for (engine::Transform* c : t.children()) {
        if (c->gameObject().name == name) return c;
        if (engine::Transform* deeper = FindBelow(*c, name)) return deeper;
    }
    return nullptr;
}

/// The part of a tool that does the work: its contact area, else the tool's own collider.
engine::Collider2D* ContactArea(TouchReciever& tool) {
    for (const char* name : {"WashPhysics", "ShowerPhysics", "Fast", "Free"})
        if (engine::Transform* t = FindBelow(tool.transform(), name))
            if (auto* c = t->gameObject().GetComponent<engine::Collider2D>(); Usable(c)) return c;
    auto* own = tool.GetComponent<engine::Collider2D>();
    return Usable(own) ? own : nullptr;
}

/// Where the finger must be for the tool's contact area to sit on `target`: a dragged tool's
/// origin follows the finger, and its contact area keeps its offset from that origin.
std::optional<Vector2> FingerFor(TouchReciever& tool, Vector2 target) {
    engine::Collider2D* area = ContactArea(tool);
    Vector3 origin = tool.transform().position();
    Vector2 offset = area ? area->bounds().center() - Vector2{origin.x, origin.y} : Vector2{};
    return ToScreen(target - offset);
}

std::vector<engine::Collider2D*> FoamSpots() {
    std::vector<engine::Collider2D*> out;
    for (WashTrigger* spot : engine::FindObjectsOfType<WashTrigger>())
        if (auto* c = spot->GetComponent<engine::Collider2D>(); Usable(c)) out.push_back(c);
    // A zig-zag from left to right and back.
    std::stable_sort(out.begin(), out.end(), [](engine::Collider2D* a, engine::Collider2D* b) {
        return a->bounds().center().x < b->bounds().center().x;
    });
    return out;
}

/// The character's contact area for the dryers.
engine::Collider2D* DryTarget() {
    engine::Collider2D* head = nullptr;
    for (engine::Collider2D* c : engine::FindObjectsOfType<engine::Collider2D>()) {
        if (!Usable(c)) continue;
        if (c->gameObject().name == "Trigger") return c;
        if (!head && c->gameObject().name == "head") head = c;
    }
    return head;
}

float BarValue(const MakeoverFramework& fw) { return fw.m_bar ? fw.m_bar->value() : 0.f; }

/// A nail of the drilling stage that still has a layer on (the stage opens its collider).
engine::Collider2D* OpenNail(DrilTrigger& nail) {
    auto* c = nail.GetComponent<engine::Collider2D>();
    return Usable(c) && !nail.step[1] ? c : nullptr;
}

/// The open nail nearest to `from`, or null when every nail is done.
DrilTrigger* NearestOpenNail(Vector2 from) {
    DrilTrigger* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (DrilTrigger* nail : engine::FindObjectsOfType<DrilTrigger>()) {
        engine::Collider2D* c = OpenNail(*nail);
        if (!c) continue;
        const float d = Vector2::Distance(c->bounds().center(), from);
        if (d < bestDistance) bestDistance = d, best = nail;
    }
    return best;
}

// ---- UI ----------------------------------------------------------------------------------

/// A UI object's rectangle in screen pixels.
std::optional<engine::Rect> ScreenRect(engine::GameObject& go) {
    auto* rect = dynamic_cast<engine::RectTransform*>(&go.transform());
    if (!rect) return std::nullopt;
    auto corners = rect->GetWorldCorners();
    engine::Canvas* canvas = go.GetComponentInParent<engine::Canvas>();
    // An overlay canvas lives in screen pixels, a camera canvas in its camera's world.
    engine::Camera* cam = canvas && canvas->rootCanvas() ? canvas->rootCanvas()->eventCamera() : nullptr;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const Vector3& w : corners) {
        Vector3 s = cam ? cam->WorldToScreenPoint(w) : w;
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
    return engine::Rect{x0, y0, x1 - x0, y1 - y0};
}

bool IsSelfOrBelow(const engine::GameObject* hit, const engine::GameObject& go) {
    return hit && (hit == &go || hit->transform().IsChildOf(go.transform()));
}

/// The centre of a UI button when a finger there reaches it: on screen, inside the list's
/// window, and the topmost UI hit is the button itself.
std::optional<Vector2> VisiblePoint(engine::GameObject& button) {
    auto rect = ScreenRect(button);
    if (!rect) return std::nullopt;
    Vector2 c = rect->center();
    if (!OnScreen(c)) return std::nullopt;
    if (auto* scroll = button.GetComponentInParent<engine::ScrollRect>())
        if (engine::RectTransform* view = scroll->viewRect())
            if (auto window = ScreenRect(view->gameObject()); window && !window->Contains(c)) return std::nullopt;
    engine::EventSystem* es = engine::EventSystem::current();
    if (!es) return std::nullopt;
    auto hits = es->RaycastAll(c);
    if (hits.empty() || !IsSelfOrBelow(hits.front().gameObject.get(), button)) return std::nullopt;
    return c;
}

/// The buttons of a list that a press would do something with.
std::vector<engine::GameObject*> ListButtons(engine::GameObject& parent) {
    std::vector<engine::GameObject*> out;
    for (engine::Transform* t : parent.transform().children()) {
        engine::GameObject& go = t->gameObject();
        auto* button = go.GetComponent<engine::Button>();
        if (!go.activeInHierarchy() || go.name == "Blank" || !go.GetComponent<ButtonInfo>() || !button ||
            !button->IsInteractable())
            continue;
        out.push_back(&go);
    }
    return out;
}

engine::GameObject* Named(const char* name) { return engine::GameObject::Find(name); }

bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

}  // namespace

// ---- set-up ----------------------------------------------------------------------------------

AutoPlayer* AutoPlayer::Spawn() {
    engine::GameObject* go = engine::GameObject::Create("AutoPlayer");
    engine::DontDestroyOnLoad(*go);
    return go->AddComponent<AutoPlayer>();
}

void AutoPlayer::Start() { StartRoutine(Play()); }

void AutoPlayer::Update() {
    // The line heard last: still going, finished, or cut short by the game?
    if (m_heardClip) {
        engine::AudioSource* src = m_heardSource.get();
        const bool going = src && src->clip().get() == m_heardClip && src->isPlaying() && src->time() >= m_heardAt;
        if (going) {
            m_heardAt = src->time();
        } else {
            if (m_heardAt < m_heardLength - 0.1f)
                Say("cut '" + m_heardName + "' after " + std::to_string(m_heardAt) + " s");
            m_heardClip = nullptr;
            m_heardSource = nullptr;
        }
    }
    auto all = engine::FindObjectsOfType<MakeoverFramework>();
    if (all.empty() || !all.front()->m_nowSpeech) return;
    const MakeoverFramework& fw = *all.front();
    engine::AudioSource* source = fw.m_nowSpeech.get();
    const auto& clip = source->clip();
    if (!clip || !source->isPlaying() || (source == m_heardSource.get() && clip.get() == m_heardClip)) return;
    // The source of a finished line goes back to the pool and may play an effect next: only the
    // game's speech clips count.
    if (!fw.m_speechData) return;
    const auto& lines = fw.m_speechData->GetList(Util::OzLanguageManager::ContentsLanguage());
    if (std::none_of(lines.begin(), lines.end(), [&](const auto& c) { return c == clip; })) return;
    const float at = source->time();
    Say("hear '" + clip->name() + "' at " + std::to_string(engine::Time::time - at) + " s");
    m_heardSource = source;
    m_heardClip = clip.get();
    m_heardName = clip->name();
    m_heardLength = clip->length();
    m_heardAt = at;
}

void AutoPlayer::OnDisable() { FingerUp(); }

// ---- the finger ------------------------------------------------------------------------------

void AutoPlayer::FingerDown(Vector2 at) {
    if (m_down) FingerUp();
    // The game reads the mouse as its finger where the device reports no touches.
    m_downIsTouch = engine::Input::touchSupported();
    if (m_downIsTouch)
        engine::Input::InjectTouch(kFinger, engine::TouchPhase::Began, at);
    else
        engine::Input::InjectMouse(0, true, at);
    m_down = true;
    m_at = at;
}

void AutoPlayer::FingerMove(Vector2 at) {
    if (!m_down) return;
    if (m_downIsTouch)
        engine::Input::InjectTouch(kFinger, engine::TouchPhase::Moved, at);
    else
        engine::Input::InjectMouseMove(at);
    m_at = at;
}

void AutoPlayer::FingerUp() {
    if (!m_down) return;
    if (m_downIsTouch)
        engine::Input::InjectTouch(kFinger, engine::TouchPhase::Ended, m_at);
    else
        engine::Input::InjectMouse(0, false, m_at);
    m_down = false;
}

engine::Routine AutoPlayer::Tap(Vector2 at) {
    FingerDown(at);
    co_await Frames(kTapFrames);
    FingerUp();
    co_await Frames(2);
}

engine::Routine AutoPlayer::Glide(Vector2 to, int frames) {
    const Vector2 from = m_at;
    frames = std::max(frames, 1);
    for (int i = 1; i <= frames && m_down; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        FingerMove(from + (to - from) * t);
        co_await engine::NextFrame{};
    }
}

// ---- the game --------------------------------------------------------------------------------

engine::Routine AutoPlayer::Play() {
    Say(std::string("playing with ") + (engine::Input::touchSupported() ? "a finger" : "the mouse"));
    bool played = false;
    while (true) {
        FrameworkRef fw;
        auto all = engine::FindObjectsOfType<MakeoverFramework>();
        if (!all.empty()) fw = all.front();
        if (!fw) {
            if (m_menuTour) {
                co_await TourStep();
                if (m_finished) co_return;
                continue;
            }
            if (played && engine::SceneManager::GetActiveScene().name == "MainScene") {
                Say("back in MainScene: the game is over");
                m_finished = true;
                co_return;
            }
            co_await engine::NextFrame{};
            continue;
        }
        switch (fw->CurrentMakeoverStage()) {
            case MakeoverStage::Intro: co_await PlayIntro(fw); break;
            case MakeoverStage::Stage01: co_await PlayWash(fw); break;
            case MakeoverStage::Stage02:
                if (engine::FindObjectsOfType<DrilTrigger>().empty())
                    co_await PlayDry(fw);
                else
                    co_await PlayDrill(fw);
                break;
            case MakeoverStage::Stage03: co_await PlayColour(fw); break;
            case MakeoverStage::Stage04: co_await PlayDress(fw); break;
            case MakeoverStage::Ending:
                co_await PlayEnding(fw);
                played = true;
                break;
            default: co_await engine::NextFrame{}; break;
        }
        FingerUp();
    }
}

engine::Routine AutoPlayer::PlayIntro(FrameworkRef fw) {
    // The guide explains the game; a child listens rather than skipping.
    Say("watch the intro");
    while (In(fw, MakeoverStage::Intro)) co_await engine::NextFrame{};
}

engine::Routine AutoPlayer::PressCheck(FrameworkRef fw) {
    const MakeoverStage stage = fw->CurrentMakeoverStage();
    co_await engine::Seconds{kLookSeconds};
    if (!In(fw, stage) || !CheckReady(*fw)) co_return;
    auto at = TouchPoint(*fw->NextButton);
    if (!at) {
        co_await engine::NextFrame{};
        co_return;
    }
    // The finished stage, as the child sees it before moving on.
    if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_" + ToString(stage) + "_done");
    Say("tap the check button");
    co_await Tap(*at);
    if (stage == MakeoverStage::Ending && engine::Screenshots::Enabled()) {
        // Back to the menu behind the loading screen: pictured once it is up, over everything.
        for (int i = 0; i < 120 && !SceneController::IsLoading(); ++i) co_await engine::NextFrame{};
        co_await Frames(3);
        if (SceneController::IsLoading()) engine::Screenshots::Capture("autoplay_loading");
    }
    // The press turns the button's collider off; a missed one is tried again by the caller.
    for (int i = 0; i < 30 && In(fw, stage) && CheckReady(*fw); ++i) co_await engine::NextFrame{};
}

// ---- stage 1: washing ----------------------------------------------------------------------

engine::Routine AutoPlayer::PlayWash(FrameworkRef fw) {
    while (In(fw, MakeoverStage::Stage01)) {
        if (CheckReady(*fw)) {
            co_await PressCheck(fw);
            continue;
        }
        // The foam tool first; the shower takes its place at half way.
        int index = -1;
        for (int i : {0, 1})
            if (LiveReceiver(*fw, i)) {
                index = i;
                break;
            }
        if (index < 0 || FoamSpots().empty()) {
            co_await engine::NextFrame{};
            continue;
        }
        co_await RubTool(fw, MakeoverStage::Stage01, index);
    }
}

engine::Routine AutoPlayer::PickUp(FrameworkRef fw, int index, engine::Ref<TouchReciever>* tool, std::string* name,
                                  bool* held) {
    *held = false;
    *tool = LiveReceiver(*fw, index);
    auto grip = *tool ? TouchPoint(**tool) : std::nullopt;
    if (!grip) {
        co_await engine::NextFrame{};
        co_return;
    }
    *name = "tool " + std::to_string(index) + " (" + (*tool)->gameObject().name + ")";
    Say("press " + *name);
    FingerDown(*grip);
    co_await Frames(2);
    if (!*tool || !(*tool)->isTouchBegan()) {
        FingerUp();
        Say(*name + " did not take the finger; trying again");
        co_await Frames(10);
        co_return;
    }
    *held = true;
}

engine::Routine AutoPlayer::RubTool(FrameworkRef fw, MakeoverStage stage, int index) {
    engine::Ref<TouchReciever> tool;
    std::string name;
    bool held = false;
    co_await PickUp(fw, index, &tool, &name, &held);
    if (!held) co_return;
    Say("drag " + name + " over the foam spots on the character");
    // A spot reacts only to a contact entering it: every move goes to a spot the tool is not on
    // now, along a zig-zag over all spots; when it is on every spot at once it moves off them.
    size_t cursor = 0;
    int direction = 1;
    while (In(fw, stage) && tool && tool->gameObject().activeInHierarchy() && tool->isTouchBegan()) {
        std::vector<engine::Collider2D*> spots = FoamSpots();
        engine::Collider2D* area = ContactArea(*tool);
        if (spots.empty() || !area) {
            FingerMove(m_at);
            co_await engine::NextFrame{};
            continue;
        }
        std::optional<Vector2> target;
        const size_t n = spots.size();
        for (size_t tried = 0; tried < 2 * n && !target; ++tried) {
            if (n > 1) {
                if (cursor >= n - 1 && direction > 0) direction = -1;
                if (cursor == 0 && direction < 0) direction = 1;
            }
            cursor = std::min(cursor, n - 1);
            engine::Collider2D* spot = spots[cursor];
            if (n > 1) cursor += direction;
            if (!area->IsTouching(*spot)) target = spot->bounds().center();
        }
        if (!target) {
            // Off the top of the spots by the height of the contact area.
            float top = -std::numeric_limits<float>::max(), x = 0;
            for (auto* s : spots) {
                top = std::max(top, s->bounds().yMax());
                x += s->bounds().center().x / static_cast<float>(n);
            }
            target = Vector2{x, top + area->bounds().height};
        }
        auto finger = FingerFor(*tool, *target);
        if (!finger) {
            co_await engine::NextFrame{};
            continue;
        }
        co_await Glide(*finger, kFramesPerMove);
    }
    FingerUp();
    Say("release " + name);
    co_await Frames(2);
}

// ---- stage 2: drying -------------------------------------------------------------------------

engine::Routine AutoPlayer::PlayDry(FrameworkRef fw) {
    // Tool 1 is the basic dryer, tool 0 the fast one: the basic one first for a while, as a child
    // tries both, then the fast one until the hair is dry.
    bool triedBasic = false;
    while (In(fw, MakeoverStage::Stage02)) {
        if (CheckReady(*fw)) {
            co_await PressCheck(fw);
            continue;
        }
        const bool fast = LiveReceiver(*fw, 0) != nullptr;
        const bool basic = LiveReceiver(*fw, 1) != nullptr;
        if (!DryTarget() || (!fast && !basic)) {
            co_await engine::NextFrame{};
            continue;
        }
        if (!triedBasic && basic) {
            triedBasic = true;
            co_await HoldTool(fw, MakeoverStage::Stage02, 1, kBasicDryerSeconds);
            continue;
        }
        co_await HoldTool(fw, MakeoverStage::Stage02, fast ? 0 : 1, -1.f);
    }
}

engine::Routine AutoPlayer::HoldTool(FrameworkRef fw, MakeoverStage stage, int index, float seconds) {
    engine::Ref<TouchReciever> tool;
    std::string name;
    bool held = false;
    co_await PickUp(fw, index, &tool, &name, &held);
    if (!held) co_return;
    Say("drag " + name + " onto the character" +
        (seconds >= 0 ? " for " + std::to_string(static_cast<int>(seconds)) + " s" : " until the hair is dry"));
    const double start = engine::Time::time;
    double lastProgress = start;
    float lastBar = BarValue(*fw);
    float angle = 0;
    bool arrived = false;
    while (In(fw, stage) && tool && tool->gameObject().activeInHierarchy() && tool->isTouchBegan()) {
        if (seconds >= 0 && engine::Time::time - start >= seconds) break;
        if (CheckReady(*fw)) break;
        if (float bar = BarValue(*fw); bar != lastBar) {
            lastBar = bar;
            lastProgress = engine::Time::time;
        } else if (engine::Time::time - lastProgress >= kStallSeconds) {
            Say(name + " dries nothing; lifting it to try again");
            break;
        }
        engine::Collider2D* target = DryTarget();
        if (!target) {
            FingerMove(m_at);
            co_await engine::NextFrame{};
            continue;
        }
        // Held beside the character's right side, the air blowing into it, with small circles
        // as a hand wiggles a dryer: the tool's contact area overlaps the target's edge.
        engine::Rect b = target->bounds();
        engine::Collider2D* area = ContactArea(*tool);
        const float reach = area ? area->bounds().width : b.width / 2;
        const float overlap = std::min(reach, b.width) * 0.55f;
        const float radius = std::min(b.width, b.height) / 8.f;
        angle += 2.f * engine::Mathf::PI * engine::Time::deltaTime * 2.f;
        const Vector2 edge{b.xMax() + reach / 2 - overlap, b.center().y};
        Vector2 spot = edge + Vector2{std::cos(angle) * radius * 0.3f, std::sin(angle) * radius};
        auto finger = FingerFor(*tool, spot);
        if (!finger) {
            co_await engine::NextFrame{};
            continue;
        }
        if (!arrived) {
            co_await Glide(*finger, 3 * kFramesPerMove);
            arrived = true;
            continue;
        }
        FingerMove(*finger);
        co_await engine::NextFrame{};
    }
    FingerUp();
    Say("release " + name);
    co_await Frames(2);
}

// ---- stage 2 of the nail game: drilling --------------------------------------------------------

engine::Routine AutoPlayer::PlayDrill(FrameworkRef fw) {
    // Tool 1 is the basic drill, tool 0 the fast one: a child tries the basic one on a couple of
    // nails and then takes the fast one for the rest.
    int basicNails = 0;
    while (In(fw, MakeoverStage::Stage02)) {
        if (CheckReady(*fw)) {
            co_await PressCheck(fw);
            continue;
        }
        const bool fast = LiveReceiver(*fw, 0) != nullptr;
        const bool basic = LiveReceiver(*fw, 1) != nullptr;
        if (!NearestOpenNail({0, 0}) || (!fast && !basic)) {
            co_await engine::NextFrame{};
            continue;
        }
        if (basic && (basicNails < kBasicDrillNails || !fast)) {
            co_await DrillNails(fw, 1, kBasicDrillNails - basicNails, &basicNails);
            continue;
        }
        int fastNails = 0;
        co_await DrillNails(fw, 0, std::numeric_limits<int>::max(), &fastNails);
    }
}

engine::Routine AutoPlayer::DrillNails(FrameworkRef fw, int index, int nails, int* broken) {
    engine::Ref<TouchReciever> tool;
    std::string name;
    bool held = false;
    co_await PickUp(fw, index, &tool, &name, &held);
    if (!held) co_return;
    Say("drill the nails with " + name);
    // Where the bit sits from the drill's origin, taken once from the transforms: a collider's
    // bounds lag a frame behind a drill that moves every frame, and chasing them drifts away.
    Vector2 bit{};
    if (engine::Collider2D* area = ContactArea(*tool)) {
        const Vector3 a = area->transform().position(), o = tool->transform().position();
        bit = Vector2{a.x - o.x, a.y - o.y};
    }
    auto fingerFor = [&](Vector2 target) { return ToScreen(target - bit); };
    int done = 0;
    float angle = 0;
    auto holding = [&] { return In(fw, MakeoverStage::Stage02) && tool && tool->gameObject().activeInHierarchy() && tool->isTouchBegan(); };
    while (holding() && done < std::max(nails, 1) && !CheckReady(*fw)) {
        engine::Collider2D* area = ContactArea(*tool);
        DrilTrigger* next = area ? NearestOpenNail(area->bounds().center()) : nullptr;
        if (!next) {
            FingerMove(m_at);
            co_await engine::NextFrame{};
            continue;
        }
        engine::Ref<DrilTrigger> nail(next);
        const Vector2 centre = OpenNail(*nail)->bounds().center();
        if (auto finger = fingerFor(centre)) co_await Glide(*finger, 3 * kFramesPerMove);
        const double start = engine::Time::time;
        // Small circles on the nail, as a hand holds a buzzing drill; until both layers are off.
        while (holding() && nail && OpenNail(*nail) && engine::Time::time - start < kNailStallSeconds) {
            angle += 2.f * engine::Mathf::PI * engine::Time::deltaTime * 1.5f;
            // A tenth of the nail's width, in world units.
            const float r = OpenNail(*nail)->bounds().width * 0.1f;
            const Vector2 spot = centre + Vector2{std::cos(angle) * r, std::sin(angle) * r};
            if (auto finger = fingerFor(spot)) FingerMove(*finger);
            co_await engine::NextFrame{};
        }
        if (nail && !OpenNail(*nail)) {
            ++done;
            ++*broken;
            Say("a nail is clean");
        } else if (holding()) {
            Say("this nail does not give; trying another one");
        }
    }
    FingerUp();
    Say("release " + name);
    co_await Frames(2);
}

// ---- UI lists --------------------------------------------------------------------------------

engine::Routine AutoPlayer::TapListButton(engine::GameObject* parentPtr, int preferred, std::string what,
                                         std::set<std::string>* used, bool* tapped) {
    *tapped = false;
    engine::Ref<engine::GameObject> parent(parentPtr);
    std::vector<engine::GameObject*> buttons = parent ? ListButtons(*parent) : std::vector<engine::GameObject*>{};
    if (buttons.empty()) {
        co_await engine::NextFrame{};
        co_return;
    }
    const size_t n = buttons.size();
    const size_t first = static_cast<size_t>(std::max(preferred, 0)) % n;
    // The wanted one if it is in view, else the next one in view that was not chosen before;
    // after a few scrolls that bring nothing new, a chosen one will do.
    const bool anyWillDo = m_fruitlessScrolls >= 3;
    for (size_t k = 0; k < n; ++k) {
        engine::GameObject* b = buttons[(first + k) % n];
        if (!anyWillDo && used->count(b->name)) continue;
        if (auto at = VisiblePoint(*b)) {
            Say("tap " + what + " '" + b->name + "'");
            co_await Tap(*at);
            used->insert(b->name);
            m_fruitlessScrolls = 0;
            *tapped = true;
            co_return;
        }
    }
    // Nothing new in view: drag the list so that the wanted one comes towards the middle.
    engine::GameObject* wanted = buttons[first];
    auto* scroll = wanted->GetComponentInParent<engine::ScrollRect>();
    engine::RectTransform* view = scroll ? scroll->viewRect() : nullptr;
    auto window = view ? ScreenRect(view->gameObject()) : std::nullopt;
    auto rect = ScreenRect(*wanted);
    ++m_fruitlessScrolls;
    if (!window || !rect) {
        co_await engine::NextFrame{};
        co_return;
    }
    Vector2 delta = window->center() - rect->center();
    delta.x = scroll->horizontal ? std::clamp(delta.x, -0.4f * window->width, 0.4f * window->width) : 0;
    delta.y = scroll->vertical ? std::clamp(delta.y, -0.4f * window->height, 0.4f * window->height) : 0;
    if (std::abs(delta.x) < 1 && std::abs(delta.y) < 1) {
        co_await engine::NextFrame{};
        co_return;
    }
    Say("scroll the list towards " + what + " '" + wanted->name + "'");
    FingerDown(window->center());
    co_await Frames(2);
    co_await Glide(window->center() + delta, 12);
    co_await Frames(3);
    FingerUp();
    co_await engine::Seconds{0.5f};
}

// ---- stage 3: colouring ----------------------------------------------------------------------

engine::Routine AutoPlayer::WatchTutorial(FrameworkRef fw, Vector3 target, float seconds, std::string picture) {
    const double start = engine::Time::time;
    const MakeoverStage stage = fw ? fw->CurrentMakeoverStage() : MakeoverStage::None;
    while (In(fw, stage) && engine::Time::time - start < seconds) {
        TutorialTouch* hand = fw->m_TTouch.get();
        const bool showing = hand && ((hand->m_UpFinger && hand->m_UpFinger->activeInHierarchy()) ||
                                      (hand->m_DownFinger && hand->m_DownFinger->activeInHierarchy()));
        const Vector3 at = hand ? hand->transform().localPosition() - hand->m_pointPosition : Vector3{};
        if (showing && std::abs(at.x - target.x) < 1 && std::abs(at.y - target.y) < 1) {
            Say("watch the tutorial hand at (" + std::to_string(static_cast<int>(target.x)) + ", " +
                std::to_string(static_cast<int>(target.y)) + ")");
            if (engine::Screenshots::Enabled()) engine::Screenshots::Capture(picture);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine AutoPlayer::PlayColour(FrameworkRef fw) {
    if (fw->m_makeoverCharacterType == MakeoverCharacterType::Tuvi) {
        co_await PlayBathBomb(fw);
        co_return;
    }
    // A child watches the hand show a strand and then the first colour before trying.
    co_await WatchTutorial(fw, {610, 120, 0}, 4.f, "autoplay_Stage03_tutorial");
    // Some order, and a different colour each time (three strands in the hair game, six nails in
    // the nail game).
    const int order[] = {1, 0, 2, 3, 4, 5};
    std::set<int> coloured;
    std::set<std::string> colours;
    int colour = 1;
    while (In(fw, MakeoverStage::Stage03)) {
        if (CheckReady(*fw)) {
            co_await PressCheck(fw);
            continue;
        }
        const int wanted = fw->m_isChanged.empty() ? 3 : std::min<int>(6, static_cast<int>(fw->m_isChanged.size()));
        const int locations =
            fw->m_touchRecievers ? std::min<int>(wanted, static_cast<int>(fw->m_touchRecievers->size())) : 0;
        if (locations == 0 || !Named("HairContent")) {
            co_await engine::NextFrame{};
            continue;
        }
        // The next strand without a colour; the framework's record says which ones have one.
        auto hasColour = [&](int i) {
            if (i < static_cast<int>(fw->m_isChanged.size())) return static_cast<bool>(fw->m_isChanged[i]);
            return coloured.count(i) > 0;
        };
        int strand = -1;
        for (int i : order)
            if (i < locations && !hasColour(i) && LiveReceiver(*fw, i)) {
                strand = i;
                break;
            }
        if (strand < 0) {
            co_await engine::NextFrame{};
            continue;
        }
        TouchReciever* location = LiveReceiver(*fw, strand);
        auto at = TouchPoint(*location);
        if (!at) {
            co_await engine::NextFrame{};
            continue;
        }
        Say("tap paint location " + std::to_string(strand) + " (" + location->gameObject().name + ")");
        co_await Tap(*at);
        co_await engine::Seconds{0.5f};
        if (!In(fw, MakeoverStage::Stage03)) break;
        bool tapped = false;
        co_await TapListButton(Named("HairContent"), colour, "colour", &colours, &tapped);
        if (tapped) {
            coloured.insert(strand);
            colour += 2;
        }
        co_await engine::Seconds{0.5f};
    }
}

// ---- stage 4: dressing -----------------------------------------------------------------------

engine::Routine AutoPlayer::PlayDress(FrameworkRef fw) {
    // Two clothes looks, one after the other, then an accessory from the other page.
    struct Pick {
        bool accessory;
        int button;
    };
    const Pick picks[] = {{false, 1}, {false, 3}, {true, 2}};
    co_await WatchTutorial(fw, {600, 440, 0}, 2.f, "autoplay_Stage04_tutorial");
    size_t done = 0;
    int pageTries = 0;
    std::set<std::string> clothes, accessories;
    while (In(fw, MakeoverStage::Stage04)) {
        const bool lists = fw->m_clothesPanel || fw->m_itemPanel;
        if (done < std::size(picks) && lists) {
            const Pick& pick = picks[done];
            // The clothes page shows while itemPageDis is false; "Page1Btn" turns to the
            // accessories and "Page2Btn" back (see OnPageButton).
            const bool onPage = pick.accessory ? Shown(fw->m_itemPanel) : Shown(fw->m_clothesPanel);
            if (!onPage) {
                const char* want = pick.accessory ? "Page1Btn" : "Page2Btn";
                const char* other = pick.accessory ? "Page2Btn" : "Page1Btn";
                // Should the page button not turn the page, the other one is tried too.
                const char* name = (pageTries++ / 2) % 2 == 0 ? want : other;
                engine::GameObject* button = Named(name);
                auto at = button ? VisiblePoint(*button) : std::nullopt;
                if (!at) {
                    co_await engine::NextFrame{};
                    continue;
                }
                Say(std::string("tap the page button '") + name + "' for the " +
                    (pick.accessory ? "accessories" : "clothes"));
                co_await Tap(*at);
                co_await engine::Seconds{0.5f};
                continue;
            }
            pageTries = 0;
            engine::GameObject* parent = pick.accessory ? fw->m_acsrBntParents.get() : fw->m_clothesBntParents.get();
            bool tapped = false;
            co_await TapListButton(parent, pick.button, pick.accessory ? "accessory" : "clothes",
                                   pick.accessory ? &accessories : &clothes, &tapped);
            if (tapped) {
                ++done;
                co_await engine::Seconds{1.5f};
            }
            continue;
        }
        if (CheckReady(*fw)) {
            co_await PressCheck(fw);
            continue;
        }
        co_await engine::NextFrame{};
    }
}

// ---- ending ----------------------------------------------------------------------------------

engine::Routine AutoPlayer::TakePhoto(FrameworkRef fw) {
    for (int tries = 0; tries < 120 && In(fw, MakeoverStage::Ending); ++tries) {
        engine::GameObject* button = Named("btn_photo");
        if (auto at = button ? VisiblePoint(*button) : std::nullopt) {
            Say("tap the camera button");
            co_await Tap(*at);
            co_await engine::Seconds{1.f};
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine AutoPlayer::PlayEnding(FrameworkRef fw) {
    if (fw->m_makeoverCharacterType == MakeoverCharacterType::Tuvi) co_await PopBubbles(fw);
    int taps = 0;
    // Miro says how she likes her new look; a child listens before tapping her.
    for (const double heard = engine::Time::time; In(fw, MakeoverStage::Ending) &&
                                                  engine::Time::time - heard < kEndingListenSeconds;) {
        if (!fw->m_nowSpeech || !fw->m_nowSpeech->isPlaying()) break;
        co_await engine::NextFrame{};
    }
    const double start = engine::Time::time;
    bool photographed = false;
    while (In(fw, MakeoverStage::Ending)) {
        if (taps >= kEndingTaps && !photographed) {
            photographed = true;
            co_await TakePhoto(fw);
            continue;
        }
        if (taps < kEndingTaps) {
            // The character is the first touchable object of the ending (not the check button).
            TouchReciever* character = nullptr;
            if (fw->m_touchRecievers)
                for (const auto& r : *fw->m_touchRecievers)
                    if (r && r.get() != fw->NextButton.get() && Usable(r->GetComponent<engine::Collider2D>())) {
                        character = r.get();
                        break;
                    }
            auto at = character ? TouchPoint(*character) : std::nullopt;
            if (at) {
                Say("tap the character (" + character->gameObject().name + ")");
                co_await Tap(*at);
                ++taps;
                co_await engine::Seconds{0.3f};
                if (taps == 1 && engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_Ending_tap");
                co_await engine::Seconds{kEndingTapGap - 0.3f};
                continue;
            }
            // An ending with nothing to tap still has its check button.
            if (!(CheckReady(*fw) && engine::Time::time - start > 3 * kEndingTapGap)) {
                co_await engine::NextFrame{};
                continue;
            }
            // ... and its camera button first.
            taps = kEndingTaps;
            continue;
        }
        if (CheckReady(*fw)) {
            co_await PressCheck(fw);
            continue;
        }
        co_await engine::NextFrame{};
    }
}

// ---- the face game --------------------------------------------------------------------------

engine::Routine AutoPlayer::PlayBathBomb(FrameworkRef fw) {
    // Two different colours: the second choice has a voice of its own.
    std::set<std::string> colours;
    int picks = 0;
    int colour = 1;
    while (In(fw, MakeoverStage::Stage03)) {
        if (picks < 2) {
            bool tapped = false;
            co_await TapListButton(Named("HairContent"), colour, "bath-bomb colour", &colours, &tapped);
            if (tapped) {
                ++picks;
                colour += 3;
                co_await engine::Seconds{2.f};
            }
            continue;
        }
        if (CheckReady(*fw)) {
            co_await PressCheck(fw);
            continue;
        }
        co_await engine::NextFrame{};
    }
}

namespace {

/// The bubble buttons of the ending that can be pressed now, once their group has floated up.
std::vector<engine::GameObject*> PoppableBubbles(const TuviGameManager& game) {
    std::vector<engine::GameObject*> out;
    if (!Shown(game.m_endingBubble) || game.m_endingBubble->transform().localPosition().magnitude() > 1.f) return out;
    for (BubbleButton* b : engine::FindObjectsOfType<BubbleButton>()) {
        if (!b->transform().IsChildOf(game.m_endingBubble->transform())) continue;
        auto* button = b->GetComponent<engine::Button>();
        if (button && button->enabled() && button->IsInteractable()) out.push_back(&b->gameObject());
    }
    std::sort(out.begin(), out.end(), [](engine::GameObject* a, engine::GameObject* c) {
        return a->transform().parent()->GetSiblingIndex() < c->transform().parent()->GetSiblingIndex();
    });
    return out;
}

}  // namespace

engine::Routine AutoPlayer::PopBubbles(FrameworkRef fw) {
    engine::Ref<TuviGameManager> game(dynamic_cast<TuviGameManager*>(fw.get()));
    int popped = 0;
    const double start = engine::Time::time;
    // The bubbles come after Tuvi's ending dance and speech; a child pops each one it sees.
    while (game && In(fw, MakeoverStage::Ending) && popped < 5) {
        if (engine::Time::time - start > 120) {
            Say("no bubbles to pop");
            co_return;
        }
        auto bubbles = PoppableBubbles(*game);
        std::optional<Vector2> at;
        engine::GameObject* target = nullptr;
        for (engine::GameObject* b : bubbles)
            if ((at = VisiblePoint(*b))) {
                target = b;
                break;
            }
        if (!at) {
            co_await engine::NextFrame{};
            continue;
        }
        Say("pop the bubble '" + target->transform().parent()->gameObject().name + "'");
        co_await Tap(*at);
        ++popped;
        co_await engine::Seconds{0.6f};
    }
    if (!game || !In(fw, MakeoverStage::Ending)) co_return;
    // All five popped: the bubble scene plays again; the child watches it come back.
    Say("watch the bubbles come back");
    for (int i = 0; i < 600 && In(fw, MakeoverStage::Ending) && PoppableBubbles(*game).size() < 5; ++i)
        co_await engine::NextFrame{};
    if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_Ending_bubbles_back");
}

}  // namespace Tamsel::Dev

// ---- the menu tour ---------------------------------------------------------------------------

namespace Tamsel::Dev {

namespace {

/// The menu's icons with `part` in their label, in strip order.
std::vector<engine::GameObject*> MenuIcons(const std::string& part) {
    std::vector<engine::GameObject*> out;
    engine::GameObject* strip = engine::GameObject::Find("IconStrip");
    if (!strip) return out;
    for (engine::Transform* t : strip->transform().children())
        if (t->gameObject().activeInHierarchy() && t->gameObject().name.find(part) != std::string::npos)
            out.push_back(&t->gameObject());
    return out;
}

bool InMenu() {
    return engine::SceneManager::GetActiveScene().name == "MainScene" && !SceneController::IsLoading();
}

bool InVideoScene() {
    return engine::SceneManager::GetActiveScene().name == "VideoPlayer" && !SceneController::IsLoading();
}

/// A button of the video scene's panel by its object name.
engine::GameObject* VideoButton(const std::string& name) {
    engine::GameObject* go = engine::GameObject::Find(name);
    return go && go->activeInHierarchy() ? go : nullptr;
}

// The picture of an event popup, while it waits for an answer.
engine::GameObject* OpenEventPicture() {
    engine::GameObject* canvas = engine::GameObject::Find("PopupCanvas");
    return canvas && canvas->transform().Find("popup/ok") ? canvas : nullptr;
}

}  // namespace

AccountAutoPlay::Finger AutoPlayer::AccountFinger() {
    return {[this](Vector2 at) { return Tap(at); }, [](engine::GameObject& go) { return VisiblePoint(go); }, &Say};
}

engine::Routine AutoPlayer::TourStep() {
    // The agreement of a first start comes before anything else.
    if (AccountAutoPlay::PolicyOpen()) {
        co_await AccountAutoPlay::PassPolicy(AccountFinger());
        co_return;
    }
    // The permission notice comes first where it shows.
    for (Util::OzPermissionNotice* notice : engine::FindObjectsOfType<Util::OzPermissionNotice>()) {
        if (!notice->button) continue;
        co_await engine::RealSeconds{kLookSeconds};  // the notice stops game time; a child reads it
        if (auto at = VisiblePoint(notice->button->gameObject())) {
            Say("confirm the permission notice");
            if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_permission_notice");
            co_await Tap(*at);
        }
        co_await engine::NextFrame{};
        co_return;
    }
    if (InVideoScene()) {
        co_await WatchVideo();
        co_return;
    }
    // An event's picture is answered as the dialogs are (--dialogs): OK, close, or left open.
    if (engine::GameObject* picture = OpenEventPicture()) {
        const engine::DialogPolicy policy = engine::NativeUI::Policy();
        if (policy == engine::DialogPolicy::None) {
            co_await engine::NextFrame{};
            co_return;
        }
        co_await engine::Seconds{kLookSeconds};
        if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_event_picture");
        const bool ok = policy == engine::DialogPolicy::Ok;
        engine::Transform* area = picture->transform().Find(ok ? "popup/ok" : "popup/close");
        if (auto at = area ? VisiblePoint(area->gameObject()) : std::nullopt) {
            Say(ok ? "answer the event picture: ok" : "answer the event picture: close");
            co_await Tap(*at);
        }
        co_await engine::NextFrame{};
        co_return;
    }
    if (!InMenu() || engine::FindObjectsOfType<MainScene>().empty()) {
        co_await engine::NextFrame{};
        co_return;
    }
    co_await WaitForDownloads();
    if (!InMenu() || OpenEventPicture()) co_return;

    if (m_accountTour && !m_toured.count("#account")) {
        m_toured.insert("#account");
        co_await AccountAutoPlay::PlayAccount(AccountFinger());
        co_return;
    }

    // Every game whose content came, one after another.
    for (engine::GameObject* icon : MenuIcons("lb_")) {
        auto* download = icon->GetComponent<DownloadIcon>();
        if (m_toured.count(icon->name) || !download || !download->IsReady()) continue;
        m_toured.insert(icon->name);
        co_await engine::Seconds{kLookSeconds};
        bool tapped = false;
        Say("open the game " + icon->name);
        co_await TapIcon(icon, &tapped);
        for (int i = 0; i < 120 && engine::SceneManager::GetActiveScene().name == "MainScene"; ++i)
            co_await engine::NextFrame{};
        co_return;
    }

    // Then the rest of the menu, once.
    if (!m_toured.count("#extras")) {
        m_toured.insert("#extras");
        for (engine::GameObject* icon : MenuIcons("narration_")) {
            bool tapped = false;
            Say("listen to the guide");
            co_await TapIcon(icon, &tapped);
            std::vector<MainScene*> menus = engine::FindObjectsOfType<MainScene>();
            engine::Ref<MainScene> menu = menus.empty() ? nullptr : menus.front();
            while (menu && menu->Narrating()) co_await engine::NextFrame{};
        }
        for (engine::GameObject* icon : MenuIcons("interactive_")) {
            bool tapped = false;
            Say("tap the toy " + icon->name);
            co_await TapIcon(icon, &tapped);
            co_await engine::Seconds{1.2f};
        }
        if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_menu_toys");
        if (MainScene::s_setVideoToPlay) {
            for (engine::GameObject* icon : MenuIcons("video_")) {
                auto* download = icon->GetComponent<DownloadIcon>();
                if (!download || !download->IsReady()) continue;
                bool tapped = false;
                Say("watch the video " + icon->name);
                co_await TapIcon(icon, &tapped);
                co_return;
            }
        }
    }

    const auto games = std::count_if(m_toured.begin(), m_toured.end(), [](const std::string& t) { return t.starts_with("lb_"); });
    Say("the menu tour is over (games played: " + std::to_string(games) + ")");
    m_finished = true;
    if (engine::Application::isHeadless) engine::Application::Quit();
}

engine::Routine AutoPlayer::WatchVideo() {
    // A child watches for a while, taps the picture so the panel shows, pauses and plays again,
    // then goes home.
    Say("watch the video");
    co_await engine::Seconds{8.f};
    const Vector2 middle{static_cast<float>(engine::Screen::width) * 0.5f, static_cast<float>(engine::Screen::height) * 0.4f};
    auto press = [this, middle](const std::string& name) -> engine::Routine {
        if (!InVideoScene()) co_return;
        co_await Tap(middle);  // the panel shows at a touch and fades after the last one
        co_await Frames(10);
        engine::GameObject* button = VideoButton(name);
        auto at = button ? VisiblePoint(*button) : std::nullopt;
        if (!at) {
            Say("the video panel has no " + name);
            co_return;
        }
        Say("press " + name);
        if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_video_panel_" + name);
        co_await Tap(*at);
    };
    co_await press("btn_pause");
    co_await engine::Seconds{1.5f};
    co_await press("btn_play");
    co_await engine::Seconds{2.f};
    co_await press("btn_home");
    for (int i = 0; i < 600 && !InMenu(); ++i) co_await engine::NextFrame{};
}

engine::Routine AutoPlayer::WaitForDownloads() {
    int reported = -1;
    while (InMenu()) {
        float least = 1.f;
        bool running = false;
        for (DownloadIcon* icon : engine::FindObjectsOfType<DownloadIcon>())
            if (icon->Downloading()) {
                running = true;
                least = std::min(least, icon->Progress());
            }
        if (!running) co_return;
        const int percent = static_cast<int>(least * 100);
        if (percent / 25 != reported / 25) {
            reported = percent;
            Say("waiting for the downloads (" + std::to_string(percent) + "%)");
            if (engine::Screenshots::Enabled()) engine::Screenshots::Capture("autoplay_menu_downloading");
        }
        co_await engine::NextFrame{};
    }
}

engine::Routine AutoPlayer::TapIcon(engine::GameObject* iconObject, bool* tapped) {
    engine::Ref<engine::GameObject> icon = iconObject;
    *tapped = false;
    const float w = static_cast<float>(engine::Screen::width);
    const float h = static_cast<float>(engine::Screen::height);
    float lastX = -1e9f;
    for (int attempt = 0; attempt < 8 && icon; ++attempt) {
        auto rect = ScreenRect(*icon);
        if (!rect) co_return;
        const float x = rect->center().x;
        // Well inside the screen, or as far in as the strip goes (its ends stop the swipe).
        const bool inside = x > w * 0.06f && x < w * 0.94f;
        if (inside || std::abs(x - lastX) < 4.f) {
            if (auto at = VisiblePoint(*icon)) {
                co_await Tap(*at);
                *tapped = true;
                co_return;
            }
        }
        lastX = x;
        // Swipe the strip the way a finger does: a short drag from the middle towards where the
        // icon should go; the strip's inertia carries it a little further.
        const float shift = std::clamp(w * 0.5f - x, -w * 0.35f, w * 0.35f);
        const Vector2 from{w * 0.5f, h * 0.5f};
        FingerDown(from);
        co_await Glide(from + Vector2{shift, 0}, 18);
        FingerUp();
        co_await Frames(45);
    }
    Say("could not reach " + (icon ? icon->name : std::string("an icon")));
}

}  // namespace Tamsel::Dev
