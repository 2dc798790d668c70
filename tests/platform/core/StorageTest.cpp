/*
 * Checks stored preferences, JSON text, tweens, singleton components and the analytics log through
 * their public calls. The tests share one fixture, whose data folder holds the preferences file
 * and whose captured log shows why a file was turned down. The damage tests write a broken file
 * first, let the engine read or extend it, then compare the values, the bytes on disk and the log.
 * The tween tests depend on the order of starting, running frames and destroying, because progress
 * and clean-up are checked after the frames have run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestWorld.h"
#include "platform/Application.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Debug.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/PlayerPrefs.h"
#include "platform/SingletonComponent.h"
#include "platform/Tween.h"
#include "platform/World.h"

using namespace engine;
namespace fs = std::filesystem;

class Storage : public testing_support::TestWorld {};

TEST_F(Storage, PrefsRoundTripThroughTheFile) {
    PlayerPrefs::SetInt("count", 3);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("contentsLanguage", "ko");
    PlayerPrefs::Save();
    // Reloading after the save makes the checks below read values that went through the file, not
    // ones still held in memory.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("count"), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("contentsLanguage"), "ko");
    EXPECT_EQ(PlayerPrefs::GetInt("volume", -1), -1);  // a float is not an int
    EXPECT_TRUE(PlayerPrefs::HasKey("count"));
    PlayerPrefs::DeleteKey("count");
    EXPECT_FALSE(PlayerPrefs::HasKey("count"));
    // The frame loop saves what changed.
    PlayerPrefs::SetInt("later", 7);
    RunFrames(1);
    EXPECT_NE(testing_support::ReadFile(PlayerPrefs::FilePath()).find("\"later\""), std::string::npos);
    // No temporary file is left behind.
    for (auto& e : fs::directory_iterator(dataDir().path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Storage, UnreadablePrefsAreKeptAsideAndTheRunStartsEmpty) {
    const std::string file = (dataDir().path() / "prefs.json").string();
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Every text mentions the key half, so a partly loaded file would show up in the HasKey check.
    // The nested case opens 200000 brackets against a limit of 64, and the huge one holds 5242880
    // filler characters against a limit of 4194304 bytes.
    const Case cases[] = {
        {"torn", "{ \"half\": {\"int\": 1", "does not parse; kept as"},
        // Valid JSON, but deep enough to run the stack out in any recursive walk of it.
        {"nested", "{\"half\": " + std::string(200000, '[') + std::string(200000, ']') + "}",
         "is nested deeper than 64 levels; kept as"},
        {"huge", "{\"half\": {\"string\": \"" + std::string(5 * 1024 * 1024, 'x') + "\"}}",
         "cannot be used: it is larger than 4194304 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left its kept copy and a new prefs.json here. Without this sweep the
        // count of kept copies would reach 2 in the second case.
        for (auto& e : fs::directory_iterator(dataDir().path())) fs::remove_all(e.path());
        engine::Debug::BeginCapture();
        testing_support::WriteFile(file, c.text);
        PlayerPrefs::Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("half"));
        EXPECT_TRUE(HasLineContaining(c.reason)) << LogText();
        int aside = 0;
        for (auto& e : fs::directory_iterator(dataDir().path()))
            if (e.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) {
                ++aside;
                // The copy must match byte for byte, so nothing the player had is lost when the
                // file is turned down.
                EXPECT_EQ(testing_support::ReadFile(e.path()), c.text);
            }
        EXPECT_EQ(aside, 1);
        // A rejected file must not block later saves: a new value still has to survive a save and
        // a reload.
        PlayerPrefs::SetInt("fresh", 1);
        PlayerPrefs::Save();
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
    }
}

TEST_F(Storage, JsonIsWrittenWithTwoSpacesInMemberOrder) {
    Json j;
    j["zeta"] = 1;
    j["alpha"] = Json::array({1});
    // Members come out in the order they were added, so zeta stays ahead of alpha instead of being
    // sorted.
    EXPECT_EQ(JsonDump(j), "{\n  \"zeta\": 1,\n  \"alpha\": [\n    1\n  ]\n}");
}

TEST_F(Storage, TweensMoveScaleFadeAndDieWithTheirTarget) {
    GameObject* go = GameObject::Create("T");
    bool completed = false;
    Tween::LocalMove(go->transform(), {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] { completed = true; });
    RunFor(0.5);
    // Linear easing puts the object at 5 halfway from 0 to 10. The tolerance of 0.2 allows for
    // frames that do not land exactly on half a second.
    EXPECT_NEAR(go->transform().localPosition().x, 5, 0.2);
    // This makes 1.1 seconds in total, past the tween's 1 second, so the value must stop at
    // exactly 10 instead of overshooting.
    RunFor(0.6);
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 10);
    EXPECT_TRUE(completed);
    Color c{1, 1, 1, 1};
    Tween::Fade(go, [&] { return c; }, [&](Color v) { c = v; }, 0.f, 0.5f);
    // The scale lasts 10 seconds and the fade 0.5, so after the next 0.6 seconds the scale is the
    // one tween still active when its target is destroyed.
    Tween::Scale(go->transform(), 3.f, 10.f);
    RunFor(0.6);
    EXPECT_FLOAT_EQ(c.a, 0);
    EXPECT_EQ(Tween::ActiveCount(), 1);
    Destroy(go);
    RunFrames(2);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

namespace {
class SoundManagerLike : public Tamsel::Util::SingletonComponent<SoundManagerLike> {};
}  // namespace

TEST_F(Storage, SingletonIsCreatedOnceNamedAfterItsTypeAndSurvivesSceneLoads) {
    // Both settings start at values other than the expected 0 and 60, so the checks below prove
    // that creating the instance changed them.
    QualitySettings::vSyncCount = 1;
    Application::targetFrameRate = -1;
    SoundManagerLike* a = SoundManagerLike::Instance();
    SoundManagerLike* b = SoundManagerLike::Instance();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->gameObject().name, "(anonymous namespace).SoundManagerLike");
    // Living in the persistent scene is what lets the instance outlast scene loads.
    EXPECT_EQ(a->gameObject().sceneHandle(), world().persistentScene());
    EXPECT_EQ(QualitySettings::vSyncCount, 0);
    EXPECT_EQ(Application::targetFrameRate, 60);
    // One placed by hand is not the instance.
    GameObject::Create("Manual")->AddComponent<SoundManagerLike>();
    EXPECT_EQ(SoundManagerLike::Instance(), a);
}

TEST_F(Storage, AnalyticsLineTornByAKillIsCutBeforeTheNextAppend) {
    const std::string file = engine::FirebaseAnalytics::FilePath();
    const std::string whole = R"({"time":"2024-01-02 03:04:05","event":"start_app","params":{}})" "\n";
    // The second record stops in the middle of a key and has no newline, as a write cut short
    // would leave it.
    testing_support::WriteFile(file, whole + R"({"time":"2024-01-02 03:04:06","eve)");
    engine::FirebaseAnalytics::LogEvent("main_menu");
    engine::FirebaseAnalytics::LogEvent("next");

    const std::string text = testing_support::ReadFile(file);
    // Searching backwards from position 0 is a prefix test: the complete first line must survive
    // untouched while the torn tail goes.
    ASSERT_EQ(text.rfind(whole, 0), 0u) << text;
    std::vector<std::string> events;
    std::size_t start = 0;
    // Each pass parses one line up to its newline, so a leftover fragment would fail to parse.
    // After the last newline start equals the text size, unless something unterminated follows.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        events.push_back(Json::parse(text.substr(start, end - start))["event"].get<std::string>());
    EXPECT_EQ(start, text.size()) << "ends with a whole line";
    EXPECT_EQ(events, (std::vector<std::string>{"start_app", "main_menu", "next"}));
    EXPECT_TRUE(HasLineContaining("ended inside an event")) << LogText();
}
