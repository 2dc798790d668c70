/*
 * Exercises the in-game interface with the objects stored in the game scene's JSON. SetUp
 * activates the scene, instantiates the EventSystem and InGameUI nodes from the file and keeps the
 * CoreUI found there. The tests then tap real screen positions, so a click passes through layout
 * and event handling before it reaches a button's listeners.
 */
#include <gtest/gtest.h>

#include "ShellSceneFixture.h"
#include "platform/Template.h"
#include "platform/ui/Button.h"
#include "shell/CoreUI.h"

namespace shell_test {
namespace {

using Tamsel::Dev::CoreUI;

/// The in-game interface exactly as the game scene holds it.
class CoreUITest : public ShellSceneTest {
protected:
    void SetUp() override {
        ShellSceneTest::SetUp();
        ASSERT_TRUE(SceneManager::ActivateNow("Activity"));
        const std::string file = testing_support::AssetDir() + "/Resources/Scenes/Activity.json";
        Json scene = Json::parse(testing_support::ReadFile(file));
        // Only these two nodes are built: InGameUI carries the CoreUI, and EventSystem is there
        // for the taps.
        for (const Json& node : scene["objects"])
            if (node["name"] == "EventSystem" || node["name"] == "InGameUI") {
                Template part(node["name"].get<std::string>(), file, node);
                GameObject* go = part.Instantiate(nullptr, /*keepName*/ true);
                if (node["name"] == "InGameUI") ui = go->GetComponent<CoreUI>();
            }
        // Without a CoreUI each test would dereference an empty reference, so setup stops here.
        ASSERT_TRUE(ui);
        EXPECT_FALSE(HasLineContaining("Activity.json")) << LogText();
        // One frame runs before a test measures or taps the elements.
        Frame();
    }

    /// The screen pixel at the centre of a UI element of the overlay canvas.
    static Vector2 Centre(Component& c) {
        auto corners = static_cast<RectTransform&>(c.transform()).GetWorldCorners();
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre.
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }
    static Vector2 Size(Component& c) { return static_cast<RectTransform&>(c.transform()).rect().size(); }

    Ref<CoreUI> ui;
};

TEST_F(CoreUITest, TheHomeButtonClicksReportsAndReturnsToTheMenu) {
    ASSERT_TRUE(ui->m_backBtn);
    EXPECT_TRUE(ui->m_backBtn->gameObject().activeInHierarchy());
    EXPECT_GE(Size(*ui->m_backBtn).x, 120.f);
    EXPECT_GE(Size(*ui->m_backBtn).y, 120.f);
    EXPECT_EQ(ui->m_backBtn->onClick.GetListenerCount(), 1);

    // Label and stage together form the reported type, here Miro_Stage02, so they must be set
    // before the tap.
    RunGameDis::GameLabel = "lb_miro";
    RunGameDis::Stage = Tamsel::Dev::MakeoverStage::Stage02;
    Tap(Centre(*ui->m_backBtn));
    EXPECT_TRUE(SceneController::IsLoading());
    auto events = FirebaseAnalytics::Captured("home_button");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("type"), "Miro_Stage02");
    // The tap only starts the scene change; the menu becomes active once the change has run to its
    // end.
    FinishChange();
    EXPECT_EQ(ActiveScene(), "MainScene");
}

TEST_F(CoreUITest, TheSkipButtonWaitsHiddenForTheMakeoverMachine) {
    ASSERT_TRUE(ui->Skip());
    EXPECT_EQ(ui->Skip(), ui->skipBtn);
    EXPECT_FALSE(ui->skipBtn->gameObject().activeSelf());
    EXPECT_GE(Size(*ui->skipBtn).x, 120.f);
    EXPECT_GE(Size(*ui->skipBtn).y, 120.f);

    bool skipped = false;
    // The button starts inactive, so the test shows it first and lets a frame pass before tapping.
    ui->skipBtn->gameObject().SetActive(true);
    ui->skipBtn->onClick.AddListener([&] { skipped = true; });
    Frame();
    Tap(Centre(*ui->skipBtn));
    EXPECT_TRUE(skipped);
    // Skipping calls the listener but, unlike the home button, starts no scene change.
    EXPECT_FALSE(SceneController::IsLoading());
}

TEST_F(CoreUITest, TheEndingPopupShowsOnlyWhenAsked) {
    ASSERT_TRUE(ui->m_showPopup);
    EXPECT_FALSE(ui->m_showPopup->activeSelf());
    ui->ShowEndingPopup();
    EXPECT_TRUE(ui->m_showPopup->activeInHierarchy());

    ui->m_showPopup = nullptr;  // a scene without one
    // Nothing is asserted after this call: the test passes if it returns without touching the null
    // popup.
    ui->ShowEndingPopup();
}

}  // namespace
}  // namespace shell_test
