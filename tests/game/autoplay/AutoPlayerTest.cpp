// The autoplay on small stages: it plays only through injected fingers (or the
// mouse), and the stage's receivers, contacts and buttons react through the
// real touch system, physics and UI event system.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/machine/GameMachineComponents.h"
#include "game/machine/MakeoverFramework.h"
#include "game/machine/ToolObject.h"
#include "game/stages/ButtonInfo.h"
#include "game/stages/DataManager.h"
#include "game/stages/GameStageComponents.h"
#include "game/touch/GameTouchComponents.h"
#include "game/touch/Physics2DEventSender.h"
#include "game/touch/SimulateTouchWithMouse.h"
#include "game/touch/TouchEventSystem.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputPointerSource.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UIScene.h"
#include "shell/SceneController.h"

using namespace engine;
using namespace Tamsel::Dev;

namespace {

/// The framework as a stage change leaves it, with the hair game's rule that colouring every
/// strand brings the check button.
class StageFramework : public MakeoverFramework {
public:
    using MakeoverFramework::StepSpwanEvent;
    void OnColorButton(ButtonInfo& btn) override {
        MakeoverFramework::OnColorButton(btn);
        if (std::all_of(m_isChanged.begin(), m_isChanged.end(), [](bool b) { return b; })) StageClear();
    }
};

RectTransform* MakeRect(Transform& parent, const std::string& name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::CreateUI(name);
    go->transform().SetParent(&parent, false);
    auto* rt = static_cast<RectTransform*>(&go->transform());
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return rt;
}

}  // namespace

/// Runs with a touch screen (true) and with a mouse standing in for the finger (false).
class AutoPlayerTest : public testing_support::TestWorld, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        RegisterGameTouchComponents();
        RegisterGameMachineComponents();
        RegisterGameStageComponents();
        Tamsel::InteractiveCore::Utils::SimulateTouchWithMouse::ResetInstance();
        Device::Override("touchSupported", GetParam() ? "true" : "false");
        m_pointers = PointerSource::SetCurrent(&InputPointerSource::Instance());
        DataManager::NowData = DataStructure{};

        GameObject* camObj = GameObject::Create("Main Camera");
        camObj->tag = "MainCamera";
        camObj->AddComponent<Camera>();
        camObj->transform().SetPosition({0, 0, -10});
        // Multi-touch: a finger over the UI is the UI's alone, as in the game scenes.
        GameObject::Create("TouchEventSystem")->AddComponent<TouchEventSystem>()->enableMultiTouch = true;
        GameObject* events = GameObject::Create("EventSystem");
        events->AddComponent<EventSystem>();
        events->AddComponent<StandaloneInputModule>();

        // The check button: a receiver with a collider; a press turns the collider off, as the game's does.
        GameObject* check = GameObject::Create("btn_check");
        check->transform().SetPosition({7, -4, 0});
        check->AddComponent<BoxCollider2D>()->size = {1.2f, 1.2f};
        auto* next = check->AddComponent<TouchReciever>();
        next->SetOnTouchBegin([this, check](Tamsel::Dev::TouchInfo) {
            ++checkPresses;
            check->GetComponent<BoxCollider2D>()->SetEnabled(false);
        });
        check->SetActive(false);

        fw = GameObject::Create("GameManager")->AddComponent<StageFramework>();
        fw->NextButton = next;
        fw->cam = Camera::main();
        fw->m_soundData = std::make_shared<Tamsel::Util::SoundData>();
        fw->m_speechData = std::make_shared<Tamsel::Util::LocSoundData>();
        // The framework brings the loading screen up; the intro would have taken it down.
        SceneController::Instance()->ShowLoading(false, 0, true);
    }
    void TearDown() override {
        m_engine.reset();
        PointerSource::SetCurrent(m_pointers);
        Device::Reset();
        Tamsel::InteractiveCore::Utils::SimulateTouchWithMouse::ResetInstance();
        TestWorld::TearDown();
    }

    GameObject* Load(const std::string& file) {
        auto t = Template::FromFile(std::string(AUTOPLAY_FIXTURES) + "/" + file + ".json", file);
        return t->Instantiate(&fw->transform());
    }
    /// A stage as its change leaves it: character, stage object, wiring and set-up.
    void Enter(MakeoverStage stage, const std::string& stageFile, const std::string& characterFile) {
        fw->m_mainCharater = Load(characterFile);
        fw->m_currentStage = stageFile.empty() ? GameObject::Create("stage") : Load(stageFile);
        fw->m_currentMakeoverStage = stage;
        fw->StepSpwanEvent();
    }
    /// Frames until `done` holds, at most `seconds` of game time.
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) RunFrames(1);
        return done();
    }
    bool FingerUp() const { return Input::touchCount() == 0 && !Input::GetMouseButton(0); }

    StageFramework* fw = nullptr;
    int checkPresses = 0;

private:
    PointerSource* m_pointers = nullptr;
};

INSTANTIATE_TEST_SUITE_P(FingerAndMouse, AutoPlayerTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Touch" : "Mouse"; });

TEST_P(AutoPlayerTest, RubsEachWashingToolOverTheSpotsUntilItGoesAwayThenPressesTheCheckButton) {
    fw->m_washValue = 2.2f;  // two spots foaming fill most of the foam half
    Enter(MakeoverStage::Stage01, "wash_stage", "wash_character");
    GameObject* foam = &(*fw->m_touchRecievers)[0]->gameObject();
    GameObject* shower = &(*fw->m_touchRecievers)[1]->gameObject();
    const Vector3 foamHome = foam->transform().position();

    // Entries per spot and contact area, as the spots' own senders report them.
    std::map<std::string, std::map<std::string, int>> entries;
    for (const char* spot : {"spot0", "spot1", "spot2", "spot3"})
        GameObject::Find(spot)->GetComponent<Physics2DEventSender>()->SetOnTriggerEnter2D(
            [&entries, spot](Collider2D& other) { ++entries[spot][other.gameObject().name]; });

    AutoPlayer::Spawn();
    ASSERT_TRUE(RunUntil([&] { return checkPresses > 0; }, 120)) << LogText();

    EXPECT_GE(fw->m_bar->value(), 1.f);
    EXPECT_FALSE(foam->activeSelf());
    EXPECT_FALSE(shower->activeSelf()) << "the rinse ended by itself";
    for (const char* spot : {"spot0", "spot1", "spot2", "spot3"}) {
        // The contact areas sit off the tools' centres; only the right finger point brings them in.
        EXPECT_GE(entries[spot]["WashPhysics"], 2) << spot;
        EXPECT_GE(entries[spot]["ShowerPhysics"], 10) << spot;
    }
    RunFor(1);
    EXPECT_EQ(checkPresses, 1);
    EXPECT_TRUE(FingerUp());
    EXPECT_EQ(foam->transform().position(), foamHome) << "let go, the tool went back";
    EXPECT_TRUE(HasLine("[Autoplay] drag tool 0 (foam) over the foam spots on the character")) << LogText();
    EXPECT_TRUE(HasLine("[Autoplay] drag tool 1 (shower) over the foam spots on the character"));
    EXPECT_EQ(CountLines("[Autoplay] tap the check button"), 1);
}

TEST_P(AutoPlayerTest, ColoursEveryStrandWithAnotherVisibleColourAndScrollsForAFreshOne) {
    // The colours: seven buttons in a list whose window shows two of them.
    GameObject* ui = GameObject::CreateUI("ColourCanvas");
    auto* canvas = ui->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    ui->AddComponent<GraphicRaycaster>();
    canvas->UpdateRootLayout();
    RectTransform* view = MakeRect(ui->transform(), "ColourList", {600, 0}, {300, 160});
    view->gameObject().AddComponent<Image>();
    view->gameObject().AddComponent<RectMask2D>();
    auto* scroll = view->gameObject().AddComponent<ScrollRect>();
    RectTransform* content = MakeRect(*view, "HairContent", {0, 0}, {7 * 150, 150});
    content->SetAnchors({0, 0.5f}, {0, 0.5f});
    content->SetPivot({0, 0.5f});
    content->SetAnchoredPosition({0, 0});
    scroll->content = content;
    scroll->vertical = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;
    std::vector<std::string> clicked;
    for (int i = 0; i < 7; ++i) {
        RectTransform* b = MakeRect(*content, "c" + std::to_string(i), {75.f + 150.f * i, 0}, {140, 140});
        b->SetAnchors({0, 0.5f}, {0, 0.5f});
        b->gameObject().AddComponent<Image>();
        auto* button = b->gameObject().AddComponent<Button>();
        b->gameObject().AddComponent<ButtonInfo>();
        button->onClick.AddListener([&clicked, b] { clicked.push_back(b->gameObject().name); });
    }
    fw->colorhex = {"#27BF97", "#FF4077", "#FFBB33", "#9C57FF", "#FF982A", "#474FF4", "#FF85D6"};
    Enter(MakeoverStage::Stage03, "", "colour_character");
    ASSERT_EQ(fw->m_touchRecievers->size(), 3u);

    AutoPlayer::Spawn();
    ASSERT_TRUE(RunUntil([&] { return checkPresses > 0; }, 60)) << LogText();

    // Each strand took the colour of a button pressed through the UI, each a different one.
    const auto& chosen = DataManager::NowData.DataArr;
    std::set<int> colours(chosen.begin(), chosen.begin() + 3);
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours.count(DataStructure::NONE), 0u);
    EXPECT_EQ(clicked.size(), 3u);
    const std::set<std::string> pressed(clicked.begin(), clicked.end());
    for (int strand = 0; strand < 3; ++strand) {
        EXPECT_TRUE(fw->m_isChanged[strand]) << strand;
        EXPECT_TRUE(pressed.count("c" + std::to_string(chosen[strand]))) << strand;
    }
    // The two in view were taken; the third needed the list moved.
    EXPECT_TRUE(HasLineContaining("[Autoplay] scroll the list towards colour")) << LogText();
    EXPECT_LT(content->anchoredPosition().x, -100);
    RunFor(1);
    EXPECT_EQ(checkPresses, 1);
    EXPECT_TRUE(FingerUp());
}
