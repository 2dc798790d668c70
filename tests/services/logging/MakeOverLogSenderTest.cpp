/*
 * Checks which events a tap produces and which of two destinations they reach: the captured
 * Firebase events or the collector that stands for the own log. The fixture points the sender at a
 * fresh collector, a test calls the static send methods, runs frames until the sends end and then
 * compares both sides. Firebase events can be read as soon as a call returns, while collector
 * entries need those frames. Screen names come from a label and a game stage, and a mark in the
 * preferences decides whether first_menu goes out. The sender, the preferences and the capture
 * list are static, so a test clears or sets them in a fixed order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "LoggingFixture.h"
#include "game/core/MakeoverStage.h"
#include "platform/PlayerPrefs.h"
#include "platform/World.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/MakeOverLogSender.h"
#include "services/logging/OzFirebaseManager.h"

namespace logging_test {
namespace {

namespace fs = std::filesystem;
using engine::AnalyticsEvent;
using engine::AnalyticsParameter;
using engine::FirebaseAnalytics;
using engine::Json;
using Tamsel::Dev::MakeoverStage;
using Tamsel::Dev::MakeOverLogSender;
using Tamsel::Dev::MakeOverScreen;
using Tamsel::Util::EventLogData;
using Tamsel::Util::OzFirebaseManager;
using Tamsel::Util::EngineEditor::AndroidPlatform;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

// Keeps the order of capture, so comparing the result with a list checks the sequence and the
// number of events as well as their names.
std::vector<std::string> Names(const std::vector<AnalyticsEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) out.push_back(e.name);
    return out;
}

// Gives each test its own collector. The base SetUp runs first because NewCollector and
// UseCollector belong to that fixture.
class CatalogueTest : public LoggingTest {
protected:
    void SetUp() override {
        LoggingTest::SetUp();
        m_collector = &NewCollector();
        UseCollector(m_collector->url());
    }
    /// Runs frames until the static runner has no send left.
    void FinishSends() {
        // A fatal assertion here leaves only this helper: after a timeout the calling test still
        // goes on to its own checks.
        ASSERT_TRUE(RunUntil([] { return engine::World::Current().routines().RunningCount() == 0; }));
    }
    // Not owned here: it points at the object NewCollector returned by reference, and is set
    // before a test body runs.
    Collector* m_collector = nullptr;
};

// The position in the list is the enum value, so this pins the order of the enumerators as well as
// their text. Inserting a screen in the middle would shift every later name and fail here.
TEST(MakeOverScreenNames, EveryValueHasItsNameAndOthersTheirNumber) {
    const std::vector<std::string> names = {
        "Main",         "Miro_Hair",        "Miro_Stage01",   "Miro_Stage02",     "Miro_Stage03", "Miro_Stage04",
        "Miro_Hair_Ending", "Zebb_Nail",    "Zebb_Stage01",   "Zebb_Stage02",     "Zebb_Stage03", "Zebb_Stage04",
        "Zebb_Nail_Ending", "Tuvi_Face",    "Tuvi_Stage01",   "Tuvi_Stage02",     "Tuvi_Stage03", "Tuvi_Stage04",
        "Tuvi_Face_Ending", "Video_MakeOver", "Video_Miro",   "Video_Zebb",       "Video_Tuvi"};
    for (int v = 0; v < static_cast<int>(names.size()); ++v)
        EXPECT_EQ(ToString(static_cast<MakeOverScreen>(v)), names[static_cast<size_t>(v)]) << v;
    // The 23 names cover the values 0 to 22, so -1 and 23 are the nearest values outside on either
    // side. They come out as plain numbers instead of failing.
    EXPECT_EQ(ToString(static_cast<MakeOverScreen>(-1)), "-1");
    EXPECT_EQ(ToString(static_cast<MakeOverScreen>(23)), "23");
}

TEST(MakeOverScreenLookup, LabelsAndGameStages) {
    // Matching is exact. The upper-case label and the one with a trailing space fall back to Main,
    // just as the empty label does.
    const std::vector<std::pair<std::string, MakeOverScreen>> labels = {
        {"lb_miro", MakeOverScreen::Miro_Hair},         {"lb_zebb", MakeOverScreen::Zebb_Nail},
        {"lb_tuvi", MakeOverScreen::Tuvi_Face},         {"video_makeover", MakeOverScreen::Video_MakeOver},
        {"video_miro", MakeOverScreen::Video_Miro},     {"video_zebb", MakeOverScreen::Video_Zebb},
        {"video_tuvi", MakeOverScreen::Video_Tuvi},     {"", MakeOverScreen::Main},
        {"LB_MIRO", MakeOverScreen::Main},              {"lb_miro ", MakeOverScreen::Main}};
    for (const auto& [label, screen] : labels) EXPECT_EQ(MakeOverLogSender::GetScreen(label), screen) << label;

    struct Combine {
        const char* label;
        MakeoverStage stage;
        const char* name;
    };
    // A game label moves along its own block of screens with the stage, so lb_zebb with Stage01
    // gives Zebb_Stage01. Video labels differ from GetScreen: video_miro with Intro gives Main
    // here, not Video_Miro. An empty label with None gives a value outside the enum, which prints
    // as -1.
    for (const Combine& c : {Combine{"lb_miro", MakeoverStage::Intro, "Miro_Hair"},
                             Combine{"lb_miro", MakeoverStage::Ending, "Miro_Hair_Ending"},
                             Combine{"lb_zebb", MakeoverStage::Stage01, "Zebb_Stage01"},
                             Combine{"lb_tuvi", MakeoverStage::Stage03, "Tuvi_Stage03"},
                             Combine{"lb_tuvi", MakeoverStage::Stage04, "Tuvi_Stage04"},
                             Combine{"video_miro", MakeoverStage::Intro, "Main"},
                             Combine{"", MakeoverStage::None, "-1"}}) {
        EXPECT_EQ(ToString(MakeOverLogSender::GetCombineScreen(c.label, static_cast<int32_t>(c.stage))), c.name) << c.label;
    }
}

// Two equal taps give three Firebase events: first_menu is sent ahead of the first main_menu, and
// the second tap adds only another main_menu.
TEST_F(CatalogueTest, FirstGameTapSendsFirstMenuOncePerInstallation) {
    MakeOverLogSender::SendMainIconTap("lb_zebb");
    MakeOverLogSender::SendMainIconTap("lb_zebb");
    FinishSends();

    const auto firebase = FirebaseAnalytics::Captured();
    EXPECT_EQ(Names(firebase), (std::vector<std::string>{"first_menu", "main_menu", "main_menu"}));
    // first_menu carries the same screen as the tap that caused it, so lb_zebb shows up as
    // Zebb_Nail in both events.
    EXPECT_EQ(firebase[0].Text("type"), "Zebb_Nail");
    EXPECT_EQ(firebase[1].Text("type"), "Zebb_Nail");
    EXPECT_EQ(EventNames(m_collector->Entries()), (std::vector<std::string>{"main_menu", "main_menu"}))
        << "first_menu goes to Firebase only";
    EXPECT_EQ(m_collector->Entries()[0]["type"], "Zebb_Nail");

    // The mark is saved with the preferences: a new run does not send it again.
    engine::PlayerPrefs::Reload();
    // Read after the reload, so the value comes from what was saved and not from memory alone.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("first_menu"), 1);
    // Captured events pile up over the whole test. Without this the next comparison would also see
    // the three earlier ones.
    FirebaseAnalytics::ClearCaptured();
    MakeOverLogSender::SendMainIconTap("video_tuvi");
    // Read before any frame has run: the Firebase part happens inside the call, and only the send
    // to the collector needs FinishSends.
    EXPECT_EQ(Names(FirebaseAnalytics::Captured()), (std::vector<std::string>{"main_menu"}));
    FinishSends();
}

// A tap that resolves to Main must not use up the one first_menu event. The mark stays unset, so
// the next tap on a known label still sends it.
TEST_F(CatalogueTest, UnknownLabelSendsMainAndLeavesTheFirstMenuForLater) {
    MakeOverLogSender::SendMainIconTap("btn_info");
    EXPECT_EQ(Names(FirebaseAnalytics::Captured()), (std::vector<std::string>{"main_menu"}));
    EXPECT_EQ(FirebaseAnalytics::Captured()[0].Text("type"), "Main");
    // The key must be absent altogether, not just zero.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("first_menu"));

    FirebaseAnalytics::ClearCaptured();
    MakeOverLogSender::SendMainIconTap("video_makeover");
    // The unknown tap came first, yet this second tap counts as the first menu choice and sends
    // both events, with first_menu in front.
    EXPECT_EQ(Names(FirebaseAnalytics::Captured()), (std::vector<std::string>{"first_menu", "main_menu"}));
    EXPECT_EQ(FirebaseAnalytics::Captured()[0].Text("type"), "Video_MakeOver");
    FinishSends();
    // The collector is not cleared between the taps, so these are the entries of both: one
    // main_menu for each, and no first_menu.
    EXPECT_EQ(EventNames(m_collector->Entries()), (std::vector<std::string>{"main_menu", "main_menu"}));
}

// One button press and the single event expected from it. The label, stage and video id describe
// where the player is, and type is the text that should be reported for that place.
struct ButtonCase {
    const char* name;
    // Receives the label and stage of the case. Presses that do not depend on the current screen
    // ignore both.
    std::function<void(std::string_view label, std::int32_t stage)> press;
    const char* label;
    MakeoverStage stage;
    // What the video id source returns during the press. An empty text is used where the case does
    // not involve a video.
    const char* videoId;
    const char* event;
    const char* type;
};

class ButtonEvents : public CatalogueTest, public ::testing::WithParamInterface<ButtonCase> {};

// The same event name and type must reach both Firebase and the collector, exactly once each.
TEST_P(ButtonEvents, ReportTheScreenTheyWerePressedOn) {
    const ButtonCase& c = GetParam();
    const std::string videoId = c.videoId;
    // Set before the press, since the sender may ask for the id while it handles the tap. The
    // lambda holds its own copy of the text, so it stays valid for as long as the static source
    // keeps it.
    MakeOverLogSender::s_videoIdSource = [videoId] { return videoId; };
    c.press(c.label, static_cast<std::int32_t>(c.stage));
    FinishSends();

    const auto firebase = FirebaseAnalytics::Captured();
    // Fatal on purpose: with no event captured, the access to element 0 below would be out of
    // range.
    ASSERT_EQ(Names(firebase), (std::vector<std::string>{c.event}));
    EXPECT_EQ(firebase[0].Text("type"), c.type);
    const auto entries = m_collector->Entries();
    ASSERT_EQ(EventNames(entries), (std::vector<std::string>{c.event}));
    EXPECT_EQ(entries[0]["type"], c.type);
}

// Several cases carry a decoy. HomeInGame has video_zebb as video id but must report the stage,
// Miro_Stage02. HomeInVideoPlayer has lb_zebb and Ending but must report Video_Miro. An unknown
// video id falls back to Main, and ItemChosen reports its own two texts whatever the screen is.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonEvents,
    ::testing::Values(
        ButtonCase{"NextInFaceStage3", [](auto l, auto s) { MakeOverLogSender::SendOnBtn(false, false, l, s); }, "lb_tuvi",
                   MakeoverStage::Stage03, "", "next_button", "Tuvi_Stage03"},
        ButtonCase{"HomeInGame", [](auto l, auto s) { MakeOverLogSender::SendOnBtn(true, false, l, s); }, "lb_miro", MakeoverStage::Stage02,
                   "video_zebb", "home_button", "Miro_Stage02"},
        ButtonCase{"HomeInVideoPlayer", [](auto l, auto s) { MakeOverLogSender::SendOnBtn(true, true, l, s); }, "lb_zebb",
                   MakeoverStage::Ending, "video_miro", "home_button", "Video_Miro"},
        ButtonCase{"HomeWithUnknownVideo", [](auto l, auto s) { MakeOverLogSender::SendOnBtn(true, true, l, s); }, "", MakeoverStage::None,
                   "video_other", "home_button", "Main"},
        ButtonCase{"QuickPlay", [](auto, auto) { MakeOverLogSender::SendQuickPlayTap("lb_zebb"); }, "", MakeoverStage::None, "",
                   "vid_to_game", "Zebb_Nail"},
        ButtonCase{"ItemChosen", [](auto, auto) { MakeOverLogSender::SendOnItemBtn("miro_hair_select", "pink_ribbon_total"); },
                   "lb_miro", MakeoverStage::Stage04, "", "miro_hair_select", "pink_ribbon_total"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, ToolShareAndTotalsAreIntegerParameters) {
    MakeOverLogSender::SendToolShare("dryer_progressbar", 73);
    MakeOverLogSender::SendTotalAmount(MakeOverLogSender::KEY_LOADING_TIME,
                                       {{"Main", 3}, {"Miro_Hair", 0}, {"Video_Tuvi", 12}});
    FinishSends();

    const auto firebase = FirebaseAnalytics::Captured();
    ASSERT_EQ(Names(firebase), (std::vector<std::string>{"dryer_progressbar", "loading_time"}));
    // The variant type is compared too, so the share must arrive as a 64-bit integer, not as a
    // text or a floating-point number.
    EXPECT_EQ(firebase[0].parameters, (std::vector<AnalyticsParameter>{{"percent", std::int64_t{73}}}));
    // A total of zero is still sent, and the parameters keep the order in which they were given.
    EXPECT_EQ(firebase[1].parameters,
              (std::vector<AnalyticsParameter>{{"Main", std::int64_t{3}}, {"Miro_Hair", std::int64_t{0}},
                                               {"Video_Tuvi", std::int64_t{12}}}));
    auto entries = m_collector->Entries();
    ASSERT_EQ(entries.size(), 2u);
    if (entries[0]["event"] != "dryer_progressbar") std::swap(entries[0], entries[1]);  // either order
    EXPECT_EQ(entries[0]["percent"], 73);
    // Compared as text so that the order of the members counts. The time is copied from the entry
    // itself because it is not known in advance, which leaves the other members to be checked.
    EXPECT_EQ(entries[1].dump(), Json({{"event", "loading_time"},
                                       {"time", entries[1]["time"]},
                                       {"Main", 3},
                                       {"Miro_Hair", 0},
                                       {"Video_Tuvi", 12}})
                                     .dump());
}

// Follows one value of each kind to three places: the captured event, the log lines and the
// analytics file.
TEST_F(CatalogueTest, FirebaseParametersAreTypedAndLogged) {
    OzFirebaseManager::SendEventLog("kinds", EventLogData{{"text", "pink"},
                                                          {"small", 5},
                                                          {"big", std::int64_t{1} << 40},
                                                          {"single", 1.5f},
                                                          {"double", 0.25},
                                                          {"flag", true}});
    OzFirebaseManager::SendEventLog("info_tap");
    OzFirebaseManager::SendEventLog("moreapps_tap", EventLogData{});

    const auto firebase = FirebaseAnalytics::Captured();
    ASSERT_EQ(Names(firebase), (std::vector<std::string>{"kinds", "info_tap", "moreapps_tap"}));
    // Integers of either width arrive as 64-bit and a float arrives as a double, while a boolean
    // becomes the text "True". 1.5 and 0.25 are exact in binary, so the equality does not depend
    // on rounding.
    EXPECT_EQ(firebase[0].parameters, (std::vector<AnalyticsParameter>{{"text", "pink"},
                                                                       {"small", std::int64_t{5}},
                                                                       {"big", std::int64_t{1} << 40},
                                                                       {"single", 1.5},
                                                                       {"double", 0.25},
                                                                       {"flag", "True"}}));
    EXPECT_TRUE(firebase[1].parameters.empty());
    for (const char* line : {"[Firebase] event : kinds / text / pink", "[Firebase] event : kinds / small / 5",
                             "[Firebase] event : kinds / big / 1099511627776", "[Firebase] event : kinds / single / 1.5",
                             "[Firebase] event : kinds / double / 0.25", "[Firebase] event : kinds / flag / True"})
        EXPECT_TRUE(HasLine(line)) << line << "\n" << LogText();
    // Log lines are written per parameter, so an event without parameters leaves none.
    EXPECT_FALSE(HasLineContaining("info_tap"));

    // The same events, kinds kept, in the analytics file of the data folder.
    const auto lines = tools_test::ReadLines(FirebaseAnalytics::FilePath());
    // One line for each event, in sending order, each a JSON document of its own.
    ASSERT_EQ(lines.size(), 3u);
    const Json kinds = Json::parse(lines[0]);
    EXPECT_EQ(kinds["event"], "kinds");
    EXPECT_TRUE(kinds["params"]["small"].is_number_integer());
    EXPECT_TRUE(kinds["params"]["single"].is_number_float());
    EXPECT_EQ(kinds["params"]["single"], 1.5);
    EXPECT_EQ(kinds["params"]["flag"], "True");
    // An event sent without data is stored with an empty object, not with null or without the
    // member.
    EXPECT_EQ(Json::parse(lines[1])["params"], Json::object());
    EXPECT_TRUE(m_collector->Requests().empty()) << "these go to Firebase only";
}

TEST_F(CatalogueTest, ScreenViewIsThePredefinedEvent) {
    OzFirebaseManager::SetScreenView(
        ToString(MakeOverLogSender::GetCombineScreen("lb_tuvi", static_cast<int32_t>(MakeoverStage::Stage03))));
    OzFirebaseManager::SetScreenView("Main");
    const auto firebase = FirebaseAnalytics::Captured();
    ASSERT_EQ(Names(firebase), (std::vector<std::string>{"screen_view", "screen_view"}));
    EXPECT_EQ(firebase[0].parameters, (std::vector<AnalyticsParameter>{{"screen_name", "Tuvi_Stage03"}}));
    EXPECT_EQ(firebase[1].Text("screen_name"), "Main");
    // Gives a send to the collector, had one been started, some frames to show up before the check
    // that there is none.
    RunFrames(5);
    EXPECT_TRUE(m_collector->Requests().empty()) << "screen views go to Firebase only";
}

// This first tap on lb_zebb would give a first_menu on the other store. Here neither destination
// gets it, because that event has no path to the own log.
TEST_F(CatalogueTest, AmazonBuildSendsNothingToFirebaseAndEverythingToTheOwnLog) {
    // Called ahead of the next line because that one writes through the static instance pointer.
    OzSettingAppInfomation::Instance();
    OzSettingAppInfomation::instance->AndroidPlatform = AndroidPlatform::Amazon;
    MakeOverLogSender::SendMainIconTap("lb_zebb");
    MakeOverLogSender::SendToolShare("dril_progressbar", 20);
    OzFirebaseManager::SetScreenView("Main");
    OzFirebaseManager::SendEventLog("info_tap");
    FinishSends();

    EXPECT_TRUE(FirebaseAnalytics::Captured().empty());
    EXPECT_FALSE(fs::exists(FirebaseAnalytics::FilePath()));
    auto names = EventNames(m_collector->Entries());
    std::sort(names.begin(), names.end());  // two sends in flight together arrive in either order
    // The two calls made directly on OzFirebaseManager leave nothing here: only events sent
    // through MakeOverLogSender reach the own log.
    EXPECT_EQ(names, (std::vector<std::string>{"dril_progressbar", "main_menu"}));
    // The store setting also changes the identifiers in the common block, so the collector can
    // tell this build from the other one.
    EXPECT_EQ(m_collector->Requests()[0]["cms_id"], "com.tamsel.makeover.amazon");
    EXPECT_EQ(m_collector->Requests()[0]["app_id"], "B09MAKEOVR");
}

}  // namespace
}  // namespace logging_test
