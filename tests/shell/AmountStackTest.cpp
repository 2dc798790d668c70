/*
 * Checks how AmountStack sums whole amounts per screen and sends them as one analytics event.
 * AddAmount picks the entry from its menu flag or, without it, from the static RunGameDis label
 * and stage, so the tests set those before each call. SendTotalAmount then turns the ordered list
 * into event parameters, which the tests read back from the captured events.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "game/core/RunGameDis.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "shell/AmountStack.h"

namespace {

using Tamsel::Dev::AmountStack;
using Tamsel::Dev::AmountStackType;
using Tamsel::Dev::MakeoverStage;

class AmountStackTest : public testing_support::TestWorld {
protected:
    // Label, stage and captured events are static and outlive a test, so each test clears them to
    // avoid inheriting a screen or an event.
    void SetUp() override {
        TestWorld::SetUp();
        RunGameDis::GameLabel.clear();
        RunGameDis::Stage = MakeoverStage::None;
        engine::FirebaseAnalytics::ClearCaptured();
    }
};

TEST_F(AmountStackTest, StartsWithTheNineteenGameScreensAtZero) {
    AmountStack stack(AmountStackType::LoadingTime);
    const std::vector<std::string> keys = {
        "Main",         "Miro_Hair",    "Miro_Stage01", "Miro_Stage02",     "Miro_Stage03", "Miro_Stage04",
        "Miro_Hair_Ending", "Zebb_Nail", "Zebb_Stage01", "Zebb_Stage02",    "Zebb_Stage03", "Zebb_Stage04",
        "Zebb_Nail_Ending", "Tuvi_Face", "Tuvi_Stage01", "Tuvi_Stage02",    "Tuvi_Stage03", "Tuvi_Stage04",
        "Tuvi_Face_Ending"};
    // A wrong size has to stop the test here, since the loop indexes the list by the expected
    // keys.
    ASSERT_EQ(stack.m_diConsumption.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(stack.m_diConsumption[i].first, keys[i]);
        EXPECT_EQ(stack.m_diConsumption[i].second, 0);
    }
}

TEST_F(AmountStackTest, AddsToTheMenuOrToTheCurrentGameScreen) {
    AmountStack stack(AmountStackType::LoadingTime);
    stack.AddAmount(true, 3);
    RunGameDis::GameLabel = "lb_miro";
    RunGameDis::Stage = MakeoverStage::Intro;
    stack.AddAmount(false, 2);
    stack.AddAmount(false, 1);
    RunGameDis::GameLabel = "lb_tuvi";
    RunGameDis::Stage = MakeoverStage::Stage03;
    stack.AddAmount(false, 4);
    RunGameDis::Stage = MakeoverStage::Ending;
    stack.AddAmount(true, 1);  // the menu flag wins over the game choice

    // 3 + 1 from the two menu calls. The second came while a Tuvi ending was current, so
    // Tuvi_Face_Ending stays 0.
    EXPECT_EQ(stack.Amount("Main"), 4);
    // The Intro stage of lb_miro counts under Miro_Hair: 2 + 1 = 3.
    EXPECT_EQ(stack.Amount("Miro_Hair"), 3);
    EXPECT_EQ(stack.Amount("Tuvi_Stage03"), 4);
    EXPECT_EQ(stack.Amount("Tuvi_Face_Ending"), 0);
    EXPECT_FALSE(HasLine("[AmountStack] not exist key"));
}

TEST_F(AmountStackTest, AScreenWithoutAKeyOnlyWritesTheDebugLine) {
    AmountStack stack(AmountStackType::LoadingTime);
    // A copy, so the comparison below catches both a changed sum and an added key.
    const auto before = stack.m_diConsumption;
    stack.AddAmount(false, 5);  // a video opened before any game: no screen of the list
    EXPECT_EQ(CountLines("[AmountStack] not exist key"), 1);
    EXPECT_EQ(stack.m_diConsumption, before);
}

TEST_F(AmountStackTest, LoadingTimesAreSentAsOneEventWithEveryScreenInOrder) {
    AmountStack stack(AmountStackType::LoadingTime);
    stack.AddAmount(true, 7);
    RunGameDis::GameLabel = "lb_zebb";
    RunGameDis::Stage = MakeoverStage::Stage04;
    stack.AddAmount(false, 2);
    stack.SendTotalAmount();

    auto events = engine::FirebaseAnalytics::Captured("loading_time");
    ASSERT_EQ(events.size(), 1u);
    // Screens with a sum of 0 are sent too, so the event has one parameter for each key.
    ASSERT_EQ(events[0].parameters.size(), stack.m_diConsumption.size());
    for (size_t i = 0; i < stack.m_diConsumption.size(); ++i) {
        const auto& [key, sum] = stack.m_diConsumption[i];
        EXPECT_EQ(events[0].parameters[i].name, key);
        EXPECT_EQ(events[0].parameters[i].value, engine::AnalyticsParameter::Value(std::int64_t{sum})) << key;
    }
    // Index 11 follows from the list: Main is 0, the six Miro screens are 1 to 6, and Zebb_Nail
    // starts at 7.
    EXPECT_EQ(events[0].parameters[11].name, "Zebb_Stage04");
    EXPECT_EQ(events[0].parameters[11].value, engine::AnalyticsParameter::Value(std::int64_t{2}));

    AmountStack other(AmountStackType::None);
    other.SendTotalAmount();
    // A stack of type None sends nothing, so the total over all names is still the one event sent
    // above.
    EXPECT_EQ(engine::FirebaseAnalytics::Captured().size(), 1u);
}

}  // namespace
