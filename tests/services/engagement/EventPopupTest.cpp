// The event popups against real files of the data folder, the headless native dialogs and, for
// pictures, a makeover-server on loopback.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "ToolsSupport.h"
#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Template.h"
#include "platform/ui/Button.h"
#include "platform/Transform.h"
#include "platform/input/Input.h"
#include "platform/native/NativeUI.h"
#include "platform/render/RenderTarget.h"
#include "platform/ui/InputPointerSource.h"
#include "platform/ui/RectTransform.h"
#include "services/device/OzNativeManager.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzDeepLinkParser.h"
#include "services/engagement/OzEventPopupHistoryFileManager.h"
#include "services/engagement/OzEventPopupModule.h"
#include "services/logging/OzLogSender.h"

namespace {

using engine::DateTime;
using engine::Json;
using namespace Tamsel::Util::EventPopup;
using Tamsel::Util::OzLogSender;

// Fourteen digits without separators: noon on 1 June 2026 is 20260601120000.
constexpr const char* kFormat = "yyyyMMddHHmmss";

// The baseline passes every condition for the fixture's user, a Korean in June 2026, so a test
// changes one thing and knows what caused the result. The message holds a backslash followed by an
// n, not a line break, as the event files write it.
Json Event(const std::string& id) {
    return Json{{"event_id", id},
                {"start_date", "20240101000000"},
                {"end_date", "20991231000000"},
                {"url", ""},
                {"language", {"ko-KR", "en"}},
                {"expose", {{"type", "times"}, {"value", 1}}},
                {"dialog", {{"type", "alert"}, {"title", "News " + id}, {"message", "Hello\\nthere"}}}};
}

// Holds the user, the surroundings and the history for one test. The hooks in `env` read the
// fields below when they are called, so a test flips a field instead of building a new
// environment.
class EventPopups : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // Nothing answers there: every record stays in the sender's file for the test to read.
        Tamsel::Util::EngineEditor::OzSettingAppInfomation::SetServerOverride("http://127.0.0.1:1");
        // The manager keeps histories in statics, and what an earlier test left there would be
        // merged into this test's file.
        OzEventPopupHistoryFileManager::Reset();
        // Dialogs wait unanswered until a test chooses the Ok or the Cancel policy.
        engine::NativeUI::SetPolicy(engine::DialogPolicy::None);
        // The action is static but captures this fixture, so TearDown has to clear it before the
        // object is gone.
        OzEventPopupAction::selfURLSchemeAction = [this](const std::string& url) { actions.push_back(url); };
        env.ownScheme = "tamselmakeover";
        env.isTestMode = [this] { return testMode; };
        env.firstOpenTime = [this] { return firstOpen; };
        env.isAuthorized = [this] { return loggedIn; };
        env.isInstalled = [this](const std::string& scheme) { return scheme == installedScheme; };
        // The conditions are judged against this fixed moment, not the real clock, so the fixed
        // dates of the events keep their meaning.
        user.presentDateTime = DateTime(2026, 6, 1, 12, 0, 0);
        user.countryCode = "KR";
        user.languageCode = "ko";
    }
    void TearDown() override {
        OzEventPopupAction::selfURLSchemeAction = nullptr;
        OzEventPopupHistoryFileManager::Reset();
        // Ok is the policy left behind for other tests, not the None that was set for this one.
        engine::NativeUI::SetPolicy(engine::DialogPolicy::Ok);
        Tamsel::Util::EngineEditor::OzSettingAppInfomation::ClearServerOverride();
        TestWorld::TearDown();
    }

    // Evaluates without showing a dialog. A new module for each call means that nothing but the
    // stored history carries over from one question to the next.
    std::vector<std::string> EligibleIds(const Json& events) {
        auto module = OzEventPopupModule::Create(env);
        module->Evaluate(events, user);
        std::vector<std::string> ids;
        for (const auto& info : module->eligible()) ids.push_back(info.eventId());
        return ids;
    }
    bool Eligible(const Json& event) { return EligibleIds(Json::array({event})).size() == 1; }

    // Writes the file directly, without the manager's memory, like a file left by an earlier run.
    void StoreHistory(std::vector<OzEventPopupHistory> histories) {
        Json list = Json::array();
        for (const auto& h : histories) list.push_back(h.ToJson());
        ASSERT_TRUE(engine::WriteFileAtomically(OzEventPopupHistoryFileManager::HistoryPath(),
                                                Json{{"event_history", list}}.dump(2)));
    }
    std::map<std::string, OzEventPopupHistory> FileHistories() {
        // Read from disk each time, so the answer is what was really written and not what the
        // manager remembers.
        OzEventPopupHistoryFileManager::ReadEventHistoryFile();
        return OzEventPopupHistoryFileManager::diReadHistory();
    }
    int CountLinesContaining(const std::string& part) const {
        int n = 0;
        // The comparison adds 1 for a matching line and 0 for any other.
        for (const auto& entry : engine::Debug::Captured()) n += entry.message.find(part) != std::string::npos;
        return n;
    }
    /// The records the log sender holds (the tests run without a collector, so every send stays).
    std::vector<Json> Logged(const std::string& name) {
        std::vector<Json> out;
        for (const auto& record : OzLogSender::ReadFailedLog())
            if (record.name == name) out.push_back(record.ToStoredJson());
        return out;
    }

    OzEventPopupEnvironment env;
    OzEventPopupUserData user;
    bool testMode = false;
    bool loggedIn = false;
    // No value stands for a first start that was never recorded, which holds no event back.
    std::optional<std::string> firstOpen;
    std::string installedScheme;
    std::vector<std::string> actions;
};

TEST_F(EventPopups, EveryConditionDecides) {
    const std::string now = user.presentDateTime.ToString(kFormat);
    const std::string hourAgo = user.presentDateTime.AddHours(-1).ToString(kFormat);
    const std::string later = user.presentDateTime.AddHours(1).ToString(kFormat);
    struct Case {
        const char* what;
        // May edit the event, the fixture's fields or both, so it has to run before the event is
        // judged.
        std::function<void(Json&)> change;
        bool shown;
    };
    // The period includes its start and excludes its end: an event starting at 12:00:00 shows at
    // that second, one ending then does not. Languages compare by the part before the region and
    // by case, so "ko-KR" suits a "ko" user and "KO" does not. An app first opened one hour ago is
    // too young and one opened two hours ago is not, unless test mode is on. A start that is no
    // date is ignored, an end that is no date refuses the event.
    const Case cases[] = {
        {"plain", [](Json&) {}, true},
        {"ends now", [&](Json& e) { e["end_date"] = now; }, false},
        {"starts now", [&](Json& e) { e["start_date"] = now; }, true},
        {"starts later", [&](Json& e) { e["start_date"] = later; }, false},
        {"no end", [](Json& e) { e.erase("end_date"); }, false},
        {"end not a date", [](Json& e) { e["end_date"] = "tomorrow"; }, false},
        {"start not a date", [](Json& e) { e["start_date"] = "2024-01-01"; }, true},
        {"language ko-KR", [](Json& e) { e["language"] = {"ko-KR"}; }, true},
        {"language en only", [](Json& e) { e["language"] = {"en", "es"}; }, false},
        {"language entry too short", [](Json& e) { e["language"] = {"k", "en"}; }, false},
        {"language empty entry", [](Json& e) { e["language"] = {""}; }, false},
        {"no language", [](Json& e) { e.erase("language"); }, true},
        {"language upper case", [](Json& e) { e["language"] = {"KO"}; }, false},
        {"first opened an hour ago", [&](Json&) { firstOpen = hourAgo; }, false},
        {"first opened two hours ago", [&](Json&) { firstOpen = user.presentDateTime.AddHours(-2).ToString(kFormat); }, true},
        {"young but test mode", [&](Json&) { firstOpen = hourAgo; testMode = true; }, true},
        {"first open unreadable", [&](Json&) { firstOpen = "garbage"; }, true},
        {"login link, signed in", [&](Json& e) { e["url"] = "tamselmakeover://open?action=loginpopup"; loggedIn = true; }, false},
        {"signup link, signed in", [&](Json& e) { e["url"] = "tamselmakeover://open?action=signuppopup"; loggedIn = true; }, false},
        {"login link, signed out", [&](Json& e) { e["url"] = "tamselmakeover://open?action=loginpopup"; }, true},
        {"login text inside another link, signed in",
         [&](Json& e) { e["url"] = "https://x.example/?r=tamselmakeover://open?action=loginpopup"; loggedIn = true; }, true},
        {"allowed KR", [](Json& e) { e["condition"] = {{"allowed_country", {"US", "KR"}}}; }, true},
        {"allowed US", [](Json& e) { e["condition"] = {{"allowed_country", {"US"}}}; }, false},
        {"restricted KR", [](Json& e) { e["condition"] = {{"restricted_country", {"KR"}}}; }, false},
        {"allowed wins over restricted",
         [](Json& e) { e["condition"] = {{"allowed_country", {"KR"}}, {"restricted_country", {"KR"}}}; }, true},
        {"paid", [](Json& e) { e["condition"] = {{"paid", "paid"}}; }, true},
        {"both", [](Json& e) { e["condition"] = {{"paid", "both"}}; }, true},
        {"free", [](Json& e) { e["condition"] = {{"paid", "free"}}; }, false},
        {"needs an app that is missing",
         [](Json& e) { e["condition"] = {{"installed", "intalled"}, {"check_scheme", "other://"}}; }, false},
        {"needs an app that is there",
         [&](Json& e) { e["condition"] = {{"installed", "intalled"}, {"check_scheme", "other://"}}; installedScheme = "other://"; }, true},
        {"needs the app missing, it is there",
         [&](Json& e) { e["condition"] = {{"installed", "not"}, {"check_scheme", "other://"}}; installedScheme = "other://"; }, false},
        {"installed without a scheme", [](Json& e) { e["condition"] = {{"installed", "not"}}; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case may have changed these fields, so each round starts from a signed-out
        // user with no recorded first start and no other app.
        testMode = loggedIn = false;
        firstOpen.reset();
        installedScheme.clear();
        Json event = Event("1");
        c.change(event);
        EXPECT_EQ(Eligible(event), c.shown);
    }
}

TEST_F(EventPopups, AMalformedEventIsPassedOverAndTheRestAreStillLookedAt) {
    // The picture and its close area are given, but the area for OK is missing.
    Json noRect = Event("5");
    noRect["dialog"] = {{"type", "image"}, {"image", {{"url", "https://x.example/p.png"}}}, {"close_rect", {0, 0, 1, 1}}};
    Json alertWithoutText = Event("8");
    alertWithoutText["dialog"].erase("message");
    // Ten entries, of which the first and the last are usable. Having good ones at both ends shows
    // that the loop neither stops at a bad entry nor drops what it already had.
    const Json events = Json::array({
        Event("1"),
        Json{{"event_id", Json::object()}},
        [] { Json e = Event("3"); e["language"] = "ko"; return e; }(),
        [] { Json e = Event("4"); e["expose"]["value"] = "2"; return e; }(),
        noRect,
        "not an event",
        [] { Json e = Event("7"); e["start_date"] = 20240101000000LL; return e; }(),
        alertWithoutText,
        Event(""),
        [] { Json e = Event("10"); e["event_id"] = 10; return e; }(),
    });
    // The last event has the number 10 as its id, which is accepted and read as the text "10".
    EXPECT_EQ(EligibleIds(events), (std::vector<std::string>{"1", "10"}));
    // Ten entries less the two usable ones leave eight, each with one line.
    EXPECT_EQ(CountLinesContaining("Parsing json error : "), 8) << LogText();
    EXPECT_TRUE(HasLineContaining("Parsing json error : [EventPopup] event 3: \"language\" is not an array of texts"));
    EXPECT_TRUE(HasLineContaining("Parsing json error : [EventPopup] event 5: dialog \"ok_rect\" is not there"));
    // Not an array at all: nothing to show, one line.
    EXPECT_TRUE(EligibleIds(Json{{"event_id", "1"}}).empty());
}

TEST_F(EventPopups, ShowingsComeBackByTheirRule) {
    struct Step {
        // Counted from the start of the rule, not from the step before.
        double hoursLater;
        bool shown;
        bool answerOk;
    };
    struct Rule {
        const char* type;
        int value;
        std::vector<Step> steps;
    };
    // With "times" and 2, the showing at 0 blocks the one at 0.5 and the next comes at 1.01, after
    // which even hour 30 stays empty. "until_ok" ignores time once the OK at 2.02 is stored. For
    // "period" an OK changes nothing: it is given at 3.01 and the event is back at 6.02.
    const Rule rules[] = {
        // Two showings at least an hour apart, then never again.
        {"times", 2, {{0, true, false}, {0.5, false, false}, {1.01, true, false}, {30, false, false}}},
        // Back every hour until the OK.
        {"until_ok", 5, {{0, true, false}, {1.01, true, false}, {2.02, true, true}, {50, false, false}}},
        // Three hours' rest after each showing, as often as the period lasts.
        {"period", 0, {{0, true, false}, {2.9, false, false}, {3.01, true, true}, {6.02, true, false}}},
    };
    const DateTime start = user.presentDateTime;
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.type);
        // The file and the manager's memory both go, because the rules share the event id "1" and
        // would otherwise inherit each other's pacing.
        std::filesystem::remove(OzEventPopupHistoryFileManager::HistoryPath());
        OzEventPopupHistoryFileManager::Reset();
        Json event = Event("1");
        event["expose"] = {{"type", rule.type}, {"value", rule.value}};
        const OzEventPopupInfo info(event);
        for (const Step& step : rule.steps) {
            SCOPED_TRACE(step.hoursLater);
            user.presentDateTime = start.AddHours(step.hoursLater);
            ASSERT_EQ(Eligible(event), step.shown);
            // A step that shows nothing has no answer and writes no history, so the stored one
            // keeps pacing the next step.
            if (!step.shown) continue;
            const auto stored = FileHistories();
            const auto it = stored.find("1");
            // The first showing has no earlier history and passes null; later ones count on from
            // the stored entry.
            OzEventPopupHistoryFileManager::CreateSaveHistoryList({OzEventPopupModule::NextHistory(
                info, it == stored.end() ? nullptr : &it->second, step.answerOk, user.presentDateTime)});
            ASSERT_TRUE(OzEventPopupHistoryFileManager::SaveEventHistoryFile());
        }
    }
    user.presentDateTime = start;
}

TEST_F(EventPopups, TheAnswerIsLoggedActedOnAndWrittenMergedIntoTheHistory) {
    // "gone_1" belongs to no event of this test, and "2" is eligible but comes second. Neither may
    // be lost when the history of "1" is written.
    StoreHistory({{"gone_1", "20250101000000", 3}, {"2", "20240101000000", 1}});
    engine::NativeUI::SetPolicy(engine::DialogPolicy::Ok);
    Json first = Event("1");
    first["url"] = "https://news.example/spring";
    first["dialog"]["ok_btn"] = "Look";
    first["dialog"]["close_btn"] = "";
    const Json events = Json::array({first, Event("2"), [] {
                                         Json e = Event("3");
                                         e["condition"] = {{"allowed_country", {"US"}}};
                                         return e;
                                     }()});
    // The list of opened addresses belongs to the process and only its growth counts here.
    const auto opened = engine::Application::openedURLs().size();
    // ShowPopup is given no user and takes the present from the real clock, so the stored time is
    // compared with real time as well.
    const DateTime before = DateTime::Now();
    OzEventPopupModule::Create(env)->ShowPopup(events, "");
    ASSERT_TRUE(HasLineContaining("[NativePopup] show: News 1 / Hello\\nthere [Look|")) << LogText();
    // The dialog is up as soon as ShowPopup returns, but its answer is delivered while frames run.
    RunFrames(3);
    ASSERT_TRUE(HasLine("[NativePopup] answer: News 1 -> ok")) << LogText();
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), "https://news.example/spring");

    const auto shown = Logged("patcher_event");
    // One record although two events were eligible: only the first is shown.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["data"], (Json{{"event_id", "1"}, {"button", "ok"}}));
    const auto ok = Logged("patcher_event_ok");
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0]["data"], (Json{{"event_id", "1"}, {"type", "url"}}));

    // The shown event's new history, and every other stored one kept (the eligible second's too).
    const auto file = FileHistories();
    ASSERT_EQ(file.size(), 3u);
    EXPECT_EQ(file.at("gone_1"), (OzEventPopupHistory{"gone_1", "20250101000000", 3}));
    EXPECT_EQ(file.at("2"), (OzEventPopupHistory{"2", "20240101000000", 1}));
    // The event allows one showing, so after this one nothing is left: 1 - 1 = 0.
    EXPECT_EQ(file.at("1").exposeValue, 0);
    const DateTime next = DateTime::ParseExact(file.at("1").nextTime, kFormat);
    // The next showing is one hour after the answer. The stored text has no fractions of a second,
    // hence the second of tolerance on both sides.
    EXPECT_GE(next, before.AddHours(1).AddSeconds(-1));
    EXPECT_LE(next, DateTime::Now().AddHours(1).AddSeconds(1));
}

TEST_F(EventPopups, OwnLinksRunTheActionAndOtherAppsOpenByTheirScheme) {
    engine::NativeUI::SetPolicy(engine::DialogPolicy::Ok);
    Json own = Event("own");
    own["url"] = "tamselmakeover://open?action=loginpopup&from=event";
    const auto opened = engine::Application::openedURLs().size();
    OzEventPopupModule::Create(env)->ShowPopup(Json::array({own}), "");
    RunFrames(3);
    // The link carries the game's own scheme, so it goes to the action whole, query included, and
    // is never handed to the system.
    EXPECT_EQ(actions, (std::vector<std::string>{"tamselmakeover://open?action=loginpopup&from=event"}));
    EXPECT_EQ(engine::Application::openedURLs().size(), opened);
    // The separate OK record is for links that leave the game.
    EXPECT_TRUE(Logged("patcher_event_ok").empty());

    // The other game is installed: OK opens it instead of the store page.
    env.isInstalled = [](const std::string& scheme) { return Tamsel::Util::OzNativeManager::DetectAppInstalled(scheme); };
    Json other = Event("other");
    other["url"] = "https://store.example/othergame";
    // With this flag OK opens the checked scheme instead of the event's address, provided that the
    // app is found.
    other["condition"] = {{"run_installed_app", true}, {"check_scheme", "market://details?id=othergame"}};
    OzEventPopupModule::Create(env)->ShowPopup(Json::array({other}), "");
    RunFrames(3);
    ASSERT_EQ(engine::Application::openedURLs().size(), opened + 1);
    EXPECT_EQ(engine::Application::openedURLs().back(), "market://details?id=othergame");
    const auto ok = Logged("patcher_event_ok");
    // Still one record, since the own link before it left none.
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0]["data"]["type"], "scheme");

    // Close: logged, nothing opened, the history still written.
    engine::NativeUI::SetPolicy(engine::DialogPolicy::Cancel);
    Json closed = Event("closed");
    closed["url"] = "https://news.example/x";
    OzEventPopupModule::Create(env)->ShowPopup(Json::array({closed}), "");
    RunFrames(3);
    EXPECT_EQ(engine::Application::openedURLs().size(), opened + 1);
    // The answers to the two earlier dialogs are in this list too, so the matching record is
    // counted rather than the length checked.
    const auto answers = Logged("patcher_event");
    EXPECT_EQ(std::count_if(answers.begin(), answers.end(),
                            [](const Json& r) { return r["data"] == Json{{"event_id", "closed"}, {"button", "close"}}; }),
              1);
    // Closing counts as a showing: without a history the event would come back at once.
    EXPECT_EQ(FileHistories().count("closed"), 1u);

    // A dialog of another kind shows nothing and records nothing.
    Json banner = Event("banner");
    banner["dialog"]["type"] = "banner";
    OzEventPopupModule::Create(env)->ShowPopup(Json::array({banner}), "");
    RunFrames(3);
    // An event that was not shown may not use up one of its showings.
    EXPECT_EQ(FileHistories().count("banner"), 0u);
    EXPECT_TRUE(engine::NativeUI::OpenDialogs().empty());
}

TEST_F(EventPopups, TheHistorySurvivesAKillDuringItsWriteAndABrokenFile) {
    // Event 1 may not return before 2099, so as long as this file is readable the event stays
    // hidden.
    StoreHistory({{"1", "20990101000000", 1}});
    // Held in memory only. The fork copies it, so the child can die while writing it and the
    // parent still has it to save afterwards.
    OzEventPopupHistoryFileManager::CreateSaveHistoryList({{"2", "20250101000000", 0}});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child kills itself in the middle of the write. SIGKILL cannot be caught, so no
        // cleanup runs, as with a power cut or a forced stop.
        engine::detail::SetAtomicWriteProbe([](engine::detail::AtomicWriteStep step) {
            if (step == engine::detail::AtomicWriteStep::HalfWritten) ::kill(::getpid(), SIGKILL);
        });
        OzEventPopupHistoryFileManager::SaveEventHistoryFile();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the probe not fired, the child would have left with exit code 3 and this check would
    // fail.
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // The old file, whole: event 1 still waits.
    EXPECT_FALSE(Eligible(Event("1")));
    ASSERT_TRUE(OzEventPopupHistoryFileManager::SaveEventHistoryFile());
    // The parent's write joins entry 2 to the entry 1 that survived on disk.
    EXPECT_EQ(FileHistories().size(), 2u);

    // A torn or foreign file paces nothing and is replaced by the next write.
    testing_support::WriteFile(OzEventPopupHistoryFileManager::HistoryPath(), "{\"event_history\": [{\"event_id\": \"1\", \"ne");
    // Without a readable history event 1 is free to show again, where the whole file had held it
    // back.
    EXPECT_TRUE(Eligible(Event("1")));
    EXPECT_TRUE(HasLineContaining("[Debug] event history file not read: "));
    // This one is valid JSON with three entries: a number, an entry without its next time, and a
    // complete one for "3".
    testing_support::WriteFile(OzEventPopupHistoryFileManager::HistoryPath(),
                               "{\"event_history\": [7, {\"event_id\": \"1\"}, {\"event_id\": \"3\", \"next_time\": "
                               "\"20990101000000\", \"expose_value\": 1}]}");
    EXPECT_EQ(FileHistories().size(), 1u);
    // One line for each of the two broken entries; the complete one is read in spite of them.
    EXPECT_EQ(CountLinesContaining("Make event history exception : "), 2);
    // What could be read stays (3), the run's saved history joins it (2); the broken entries go.
    ASSERT_TRUE(OzEventPopupHistoryFileManager::SaveEventHistoryFile());
    const auto after = FileHistories();
    EXPECT_EQ(after.size(), 2u);
    // Two entries in all and both ids found, so nothing but "3" and "2" is left.
    EXPECT_EQ(after.count("3") + after.count("2"), 2u);
}

TEST(EventPictureAreas, AreClippedToThePicture) {
    EXPECT_EQ(ClipToPicture({10, 20, 30, 40}, 100, 100), (PictureRect{10, 20, 30, 40}));
    // 80 + 50 ends at 130 and is cut to 100, which leaves a width of 20; 90 + 50 is cut in the
    // same way and leaves a height of 10.
    EXPECT_EQ(ClipToPicture({80, 90, 50, 50}, 100, 100), (PictureRect{80, 90, 20, 10}));
    // The part left of and above the picture is taken off the size too: -10 + 30 ends at 20, so 20
    // pixels remain from 0.
    EXPECT_EQ(ClipToPicture({-10, -10, 30, 30}, 100, 100), (PictureRect{0, 0, 20, 20}));
    // The sum of x and width does not fit into 32 bits. It must not wrap round to a small number
    // and pass for an area inside the picture.
    EXPECT_EQ(ClipToPicture({2147483600, 0, 2147483647, 10}, 100, 100), std::nullopt);
    EXPECT_EQ(ClipToPicture({0, 0, -5, 10}, 100, 100), std::nullopt);
    // Column 100 is the first one outside a picture 100 wide, so the area touches the edge and
    // covers nothing.
    EXPECT_EQ(ClipToPicture({100, 0, 10, 10}, 100, 100), std::nullopt);
}

// ---- pictures over HTTP --------------------------------------------------------------------

class EventPictures : public EventPopups {
protected:
    void SetUp() override {
        EventPopups::SetUp();
        std::filesystem::create_directories(root / "pics");
        engine::RenderTarget picture(400, 300);
        picture.Clear({240, 120, 170, 255});
        ASSERT_TRUE(picture.SavePng((root / "pics" / "event.png").string()));
        // Named like a picture but holding text, so the contents have to decide, not the name.
        testing_support::WriteFile(root / "pics" / "text.png", "<html>not a picture</html>");
        // A small file whose header claims a picture of 100000 x 100000 pixels.
        std::string huge = tools_test::ReadFile(root / "pics" / "event.png");
        // The number 100000 as four bytes, highest first: 65536 + 34464.
        const unsigned char side[4] = {0x00, 0x01, 0x86, 0xA0};
        // In a PNG the signature takes 8 bytes and the first chunk's length and type 8 more, so
        // the width starts at byte 16 and the height at byte 20.
        huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
        huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
        testing_support::WriteFile(root / "pics" / "huge.png", huge);
        server = std::make_unique<tools_test::ServerProcess>(
            std::vector<std::string>{"--root", root.str(), "--data", data.str()});
        // Makes the interface listen to the engine's input, which is where the injected touches
        // arrive.
        engine::PointerSource::SetCurrent(&engine::InputPointerSource::Instance());
    }
    void TearDown() override {
        // The server is stopped while the engine is still there and before the folders it serves
        // are removed.
        server.reset();
        EventPopups::TearDown();
    }

    // Areas are x, y, width and height in pixels of the 400 x 300 picture. The OK area reaches far
    // beyond it on purpose, while the close area ends exactly at the right edge.
    Json PictureEvent(const std::string& url) {
        Json e = Event("pic");
        e["dialog"] = {{"type", "image"},
                       {"image", {{"url", url}}},
                       {"ok_rect", {300, 200, 500, 500}},
                       {"close_rect", {350, 0, 50, 50}}};
        return e;
    }
    // Loading needs both frames and real time, so each round runs one frame and sleeps 5 ms, for
    // at least three seconds in all. Null means either a reported failure or that the time ran
    // out, so callers also check the log.
    engine::GameObject* WaitForPopup() {
        for (int i = 0; i < 600; ++i) {
            if (auto* go = engine::GameObject::Find("PopupCanvas")) return go;
            RunFrames(1);
            // Gives up early once the failure is logged, but not while log records are still being
            // sent.
            if (!OzLogSender::SendsInFlight() && HasLineContaining("[Exception] event picture")) return nullptr;
            usleep(5000);
        }
        return nullptr;
    }
    // The object must have a RectTransform, since the cast is not checked. Corners 0 and 2 lie
    // diagonally opposite, so their midpoint is the centre, and an overlay canvas needs no camera
    // for the conversion.
    engine::Vector2 ScreenCentre(engine::GameObject& go) {
        auto* rect = dynamic_cast<engine::RectTransform*>(&go.transform());
        const auto corners = rect->GetWorldCorners();
        const engine::Vector3 mid{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, 0};
        return engine::RectTransformUtility::WorldToScreenPoint(nullptr, mid);
    }
    // Press and release fall into separate frames, so the interface sees both phases of the touch.
    void Tap(engine::Vector2 at) {
        engine::Input::InjectTouch(1, engine::TouchPhase::Began, at);
        RunFrames(1);
        engine::Input::InjectTouch(1, engine::TouchPhase::Ended, at);
        RunFrames(1);
    }

    // Declared before the server, so the folders are destroyed after it.
    testing_support::TempDir root, data;
    std::unique_ptr<tools_test::ServerProcess> server;
};

TEST_F(EventPictures, ThePictureShowsWithItsAreasAndTheOkAreaAnswers) {
    // The menu below: a screen-wide button on the interface layer that must not see the taps.
    engine::Template menuLayout(
        "Menu", "",
        Json{{"name", "Menu"},
             {"rect", Json::object()},
             {"components", Json::array({Json{{"type", "Canvas"}, {"renderMode", "ScreenSpaceOverlay"},
                                               {"sortingLayerName", "UI"}, {"sortingOrder", 5000}},
                                         Json{{"type", "GraphicRaycaster"}}})},
             {"children", Json::array({Json{{"name", "everything"},
                                            {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}}},
                                            {"components", Json::array({Json{{"type", "Image"}}, Json{{"type", "Button"}}})}}})}});
    engine::GameObject* menu = menuLayout.Instantiate(nullptr, true);
    ASSERT_NE(menu, nullptr);
    // Has to stay 0 to the end: each tap belongs to the popup, even where the popup has no button.
    int menuTaps = 0;
    menu->transform().Find("everything")->gameObject().GetComponent<engine::Button>()->onClick.AddListener([&] { ++menuTaps; });
    // A relative address resolves against the version file's.
    OzEventPopupModule::Create(env)->ShowPopup(Json::array({PictureEvent("../../pics/event.png")}),
                                               server->url("/app/version/app_phone"));
    // The version file lies in /app/version/, and two steps up from there lead to /pics/event.png.
    engine::GameObject* canvas = WaitForPopup();
    ASSERT_NE(canvas, nullptr) << LogText();
    auto* popup = canvas->transform().Find("popup");
    ASSERT_NE(popup, nullptr);
    auto* popupRect = dynamic_cast<engine::RectTransform*>(popup);
    // The popup takes the picture's own size, so areas given in pixels fit it without scaling.
    EXPECT_EQ(popupRect->sizeDelta().x, 400);
    EXPECT_EQ(popupRect->sizeDelta().y, 300);
    auto* ok = dynamic_cast<engine::RectTransform*>(canvas->transform().Find("popup/ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->sizeDelta().x, 100);  // 300 + 500 clipped to the picture's 400
    // 200 + 500 is cut to the picture's height of 300, which leaves 100.
    EXPECT_EQ(ok->sizeDelta().y, 100);

    // A tap on the dimmed background neither answers nor goes through.
    Tap({20, 20});
    EXPECT_TRUE(canvas->activeSelf());
    EXPECT_EQ(menuTaps, 0);
    EXPECT_TRUE(Logged("patcher_event").empty());

    Tap(ScreenCentre(ok->gameObject()));
    // The canvas is hidden as soon as the answer is given, but the object is still there and its
    // pointer can be used.
    EXPECT_FALSE(canvas->activeSelf());
    const auto shown = Logged("patcher_event");
    ASSERT_EQ(shown.size(), 1u) << LogText();
    EXPECT_EQ(shown[0]["data"], (Json{{"event_id", "pic"}, {"button", "ok"}}));
    EXPECT_EQ(FileHistories().count("pic"), 1u);
    EXPECT_EQ(menuTaps, 0);
    // The hidden canvas is destroyed a little later, so Find has nothing to return once this time
    // has passed.
    RunFor(0.6);
    EXPECT_EQ(engine::GameObject::Find("PopupCanvas"), nullptr);
}

TEST_F(EventPictures, APictureThatCannotBeShownShowsNothingAndKeepsTheEvent) {
    // The cases fail at different points: after loading, on the contents or on the size in the
    // header; on the server's answer; and for the last two on the address, before anything is
    // fetched.
    const std::pair<std::string, std::string> cases[] = {
        {server->url("/pics/text.png"), "not a PNG or JPEG picture"},
        {server->url("/pics/huge.png"), "picture of 100000x100000 pixels, more than 4096 on a side"},
        {server->url("/pics/missing.png"), "404"},
        {"file:///etc/passwd", "not an http(s) address"},
        {"ftp://127.0.0.1/event.png", "not an http(s) address"},
    };
    for (const auto& [url, why] : cases) {
        SCOPED_TRACE(url);
        OzEventPopupModule::Create(env)->ShowPopup(Json::array({PictureEvent(url)}), "");
        EXPECT_EQ(WaitForPopup(), nullptr);
        EXPECT_TRUE(HasLineContaining(why)) << LogText();
        // Starts a new log for the next case. Otherwise the old failure line would end the next
        // wait at once.
        engine::Debug::BeginCapture();
    }
    // With no history written the event stays eligible, so it can show at a later start when its
    // picture is available.
    EXPECT_FALSE(std::filesystem::exists(OzEventPopupHistoryFileManager::HistoryPath()));
    EXPECT_TRUE(Logged("patcher_event").empty());
}

}  // namespace
