/*
 * Checks how event records travel to the collector and what happens to them when that fails. A
 * send writes its records and the ones already stored to the failed-event file, posts them in one
 * request, and clears them from the file only after status 200. The tests drive this coroutine
 * frame by frame against a real collector, a server with a chosen status that can hold its
 * answers, or a closed port. The file is the state shared between sends and between runs, so many
 * tests prepare it first and read it again afterwards. The rest covers limits, quitting and the
 * common block sent with each request.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "LoggingFixture.h"
#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/GameObject.h"
#include "platform/StaticCoroutine.h"
#include "platform/device/Device.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/logging/OzLogSender.h"

namespace logging_test {
namespace {

namespace fs = std::filesystem;
using engine::Json;
using Tamsel::Util::EventLogData;
using Tamsel::Util::OzEventLog;
using Tamsel::Util::OzLogSender;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

// Returns the keys in the order the object holds them, so the callers check the order of the
// members and that there are no extra ones.
std::vector<std::string> Keys(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Tests only the type and the format, since the moment of sending is not known to the test.
bool IsLogTime(const Json& value) {
    return value.is_string() &&
           engine::DateTime::TryParseExact(value.get<std::string>(), OzEventLog::TIME_FORMAT).has_value();
}

using OzLogSenderTest = LoggingTest;

// Two sends one after the other make two requests, each with a log of one entry, because the first
// was delivered and left nothing to carry over.
TEST_F(OzLogSenderTest, SendsTheCommonBlockThenTheRecordsToTheCollector) {
    Collector& collector = NewCollector();
    UseCollector(collector.url());
    RunToEnd(OzLogSender::SendEventLog(
        "main_menu", EventLogData{{"type", "Zebb_Nail"}, {"count", 3}, {"share", 0.5}, {"first", true}}));
    RunToEnd(OzLogSender::SendEventLog("info_tap"));

    const auto requests = collector.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const Json& r = requests[0];
    // The common block comes first and the log last.
    EXPECT_EQ(Keys(r), (std::vector<std::string>{"cms_id", "lang", "country", "timezone", "os", "os_ver", "id",
                                                 "device", "app_ver", "app_id", "variant", "log"}));
    const auto& profile = engine::Device::Current();
    EXPECT_EQ(r["cms_id"], "com.tamsel.makeover");
    EXPECT_EQ(r["lang"], "ko");
    EXPECT_EQ(r["country"], "kr");
    EXPECT_EQ(r["timezone"], engine::DateTime::LocalUtcOffset().count());
    EXPECT_EQ(r["os"], "android");
    EXPECT_EQ(r["os_ver"], profile.os.version);
    EXPECT_EQ(r["id"], profile.deviceId);
    EXPECT_EQ(r["device"], profile.model);
    EXPECT_EQ(r["app_ver"], engine::Application::version);
    EXPECT_EQ(r["app_id"], "com.tamsel.makeover");
    EXPECT_EQ(r["variant"], "gals");

    ASSERT_EQ(r["log"].size(), 1u);
    const Json& entry = r["log"][0];
    // Parameters follow event and time directly in the entry, in the order given, and keep their
    // JSON kinds.
    EXPECT_EQ(Keys(entry), (std::vector<std::string>{"event", "time", "type", "count", "share", "first"}));
    EXPECT_EQ(entry["event"], "main_menu");
    EXPECT_TRUE(IsLogTime(entry["time"])) << entry["time"];
    EXPECT_EQ(entry["type"], "Zebb_Nail");
    EXPECT_EQ(entry["count"], 3);
    EXPECT_EQ(entry["share"], 0.5);
    EXPECT_EQ(entry["first"], true);

    const Json& bare = requests[1]["log"];
    ASSERT_EQ(bare.size(), 1u);
    // Without data the entry has just these two members, with no empty placeholder for the
    // parameters.
    EXPECT_EQ(Keys(bare[0]), (std::vector<std::string>{"event", "time"}));
    EXPECT_EQ(bare[0]["event"], "info_tap");

    EXPECT_FALSE(fs::exists(FailedPath()));
    EXPECT_NE(engine::GameObject::Find("TimeChecker"), nullptr) << "the checker comes with the first send";
}

// Looks at the raw body, because a parsed request would hide the indentation and the encoding. The
// value holds &, + and %, which form encoding would normally change.
TEST_F(OzLogSenderTest, BodyIsTheDataFieldWithIndentedJsonAndTheFormHeader) {
    // The server is given the path of the failed-event file so that it can note the file's state
    // when a request arrives.
    StatusServer server(200, "ok", FailedPath().string());
    UseCollector(server.url());
    RunToEnd(OzLogSender::SendEventLog("miro_hair_select", EventLogData{{"type", "분홍 리본&더하기+100%_total"}}));

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    const std::string& body = received[0].body;
    EXPECT_EQ(received[0].path, "/q.php");
    EXPECT_EQ(received[0].contentType, "application/x-www-form-urlencoded");
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    ASSERT_EQ(body.rfind("data={\n  \"cms_id\": ", 0), 0u) << body;
    // Not percent-encoded: the text arrives byte for byte, Korean included.
    EXPECT_NE(body.find("\"type\": \"분홍 리본&더하기+100%_total\""), std::string::npos) << body;
    EXPECT_NE(body.find("\n  \"log\": [\n    {\n      \"event\": \"miro_hair_select\","), std::string::npos) << body;
    // Skips the five characters of "data=" and leaves the JSON document.
    const Json parsed = Json::parse(body.substr(5));
    EXPECT_EQ(parsed["log"][0]["type"], "분홍 리본&더하기+100%_total");
    EXPECT_EQ(body.substr(0, 3), "dat") << "no byte-order mark";
}

// The way a send ends: a server with a fixed status, a collector set to refuse, or an address
// where nothing listens.
enum class Answer { Status, Refused, TransportError };
// status and body are passed on only for Answer::Status. For the other two kinds the collector or
// the closed port decides the result.
struct OutcomeCase {
    const char* name;
    Answer answer;
    int status;
    const char* body;
    bool stored;
};

class SendOutcome : public LoggingTest, public ::testing::WithParamInterface<OutcomeCase> {};

// The body plays no part, so a 200 with an error text still counts as sent. Other 2xx answers such
// as 201 and 204 do not, and their record is stored.
TEST_P(SendOutcome, OnlyStatus200CountsAsSent) {
    const OutcomeCase& c = GetParam();
    // Declared outside the switch so that the server lives until the send has ended.
    std::unique_ptr<StatusServer> statusServer;
    switch (c.answer) {
        case Answer::Status:
            statusServer = std::make_unique<StatusServer>(c.status, c.body, FailedPath().string());
            UseCollector(statusServer->url());
            break;
        case Answer::Refused:
            UseCollector(NewCollector("always").url());
            break;
        case Answer::TransportError: UseCollector(ClosedPortUrl()); break;
    }
    RunToEnd(OzLogSender::SendEventLog("home_button", EventLogData{{"type", "Main"}}));

    // For a delivered record the file must be gone, not merely empty, and there is nothing further
    // to look at.
    if (!c.stored) {
        EXPECT_FALSE(fs::exists(FailedPath()));
        return;
    }
    const Json file = FailedFile();
    ASSERT_TRUE(file.is_object());
    ASSERT_EQ(file["failed_event"].size(), 1u);
    const Json& record = file["failed_event"][0];
    // The file uses the stored form, with name and a separate data member, and not the event form
    // that goes to the collector.
    EXPECT_EQ(Keys(record), (std::vector<std::string>{"name", "time", "data"}));
    EXPECT_EQ(record["name"], "home_button");
    EXPECT_TRUE(IsLogTime(record["time"]));
    EXPECT_EQ(record["data"], (Json{{"type", "Main"}}));
    EXPECT_EQ(testing_support::ReadFile(FailedPath()), file.dump(2)) << "stored as indented text";
    EXPECT_FALSE(HasLineContaining("home_button")) << "a failed send writes nothing to the log";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SendOutcome,
    ::testing::Values(OutcomeCase{"Ok", Answer::Status, 200, "", false},
                      OutcomeCase{"OkWithAnyBody", Answer::Status, 200, "error: everything is on fire", false},
                      OutcomeCase{"Created", Answer::Status, 201, "created", true},
                      OutcomeCase{"NoContent", Answer::Status, 204, "", true},
                      OutcomeCase{"CollectorRefuses500", Answer::Refused, 500, "", true},
                      OutcomeCase{"ConnectionRefused", Answer::TransportError, 0, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OzLogSenderTest, NextSendCarriesItsRecordsFirstAndTheStoredOnesAfter) {
    // Two records from an earlier day, one without data and one with, stand for what an earlier
    // run left behind.
    testing_support::WriteFile(
        FailedPath(), StoredFileText({OzEventLog("start_app", "2024-01-02 03:04:05", std::nullopt),
                                      OzEventLog("dryer_progressbar", "2024-01-02 03:05:00", EventLogData{{"percent", 40}})}));
    StatusServer server(200, "", FailedPath().string());
    UseCollector(server.url());
    RunToEnd(OzLogSender::SendEventLog("main_menu", EventLogData{{"type", "Main"}}));

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    // Until the 200, the file holds every record of the request, this send's first.
    ASSERT_TRUE(received[0].failedFileExisted);
    // The file is written before the request goes out. Were it written only after a failure,
    // records would be lost if the application ended while waiting.
    const Json inFlight = Json::parse(received[0].failedFileText)["failed_event"];
    ASSERT_EQ(inFlight.size(), 3u);
    EXPECT_EQ(inFlight[0]["name"], "main_menu");
    EXPECT_EQ(inFlight[1]["name"], "start_app");
    EXPECT_EQ(inFlight[2]["name"], "dryer_progressbar");
    const Json log = Json::parse(received[0].body.substr(5))["log"];
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["event"], "main_menu");
    // Stored records keep their original times and are turned into the log form on the way out:
    // start_app had no data, so only event and time are left.
    EXPECT_EQ(log[1], (Json{{"event", "start_app"}, {"time", "2024-01-02 03:04:05"}}));
    EXPECT_EQ(log[2], (Json{{"event", "dryer_progressbar"}, {"time", "2024-01-02 03:05:00"}, {"percent", 40}}));
    EXPECT_FALSE(fs::exists(FailedPath()));
}

// A failed resend must neither lose the old record nor store it twice. The new one goes in front,
// so the file then reads new, old.
TEST_F(OzLogSenderTest, FailureAfterMergeStoresNewAndResentRecords) {
    testing_support::WriteFile(FailedPath(), StoredFileText({OzEventLog("old", "2024-01-02 03:04:05", std::nullopt)}));
    UseCollector(ClosedPortUrl());
    RunToEnd(OzLogSender::SendEventLog("new"));
    EXPECT_EQ(FailedNames(), (std::vector<std::string>{"new", "old"}));
    EXPECT_EQ(FailedFile()["failed_event"][1]["time"], "2024-01-02 03:04:05") << "stored times are kept";
}

// An empty file is treated as a list without records. It does not count as unreadable, so no copy
// of it is kept beside the original.
TEST_F(OzLogSenderTest, EmptyFailedFileHoldsNoRecordsAndIsNotSetAside) {
    testing_support::WriteFile(FailedPath(), "");
    StatusServer server(200, "", FailedPath().string());
    UseCollector(server.url());
    RunToEnd(OzLogSender::SendEventLog("main_menu"));

    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(Json::parse(received[0].body.substr(5))["log"].size(), 1u);
    EXPECT_FALSE(fs::exists(FailedPath())) << "delivered: nothing is left to store";
    for (const auto& f : fs::directory_iterator(FailedPath().parent_path()))
        EXPECT_EQ(f.path().filename().string().find("unreadable"), std::string::npos) << f.path();
}

class UnreadableFile : public LoggingTest, public ::testing::WithParamInterface<const char*> {};

// Content that cannot be used must not block logging and must not be thrown away: it is moved to a
// file with another name, and the send goes on with its own record only.
TEST_P(UnreadableFile, IsKeptAsideAndDoesNotStopTheSend) {
    const std::string content = GetParam();
    testing_support::WriteFile(FailedPath(), content);
    Collector& collector = NewCollector();
    UseCollector(collector.url());
    RunToEnd(OzLogSender::SendEventLog("main_menu"));

    EXPECT_EQ(EventNames(collector.Entries()), (std::vector<std::string>{"main_menu"}));
    EXPECT_FALSE(fs::exists(FailedPath()));
    std::vector<fs::path> aside;
    for (const auto& f : fs::directory_iterator(FailedPath().parent_path()))
        if (f.path().filename().string().rfind("send_failed_event.json.unreadable-", 0) == 0) aside.push_back(f.path());
    // Fatal because the lines below use the first element.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testing_support::ReadFile(aside[0]), content);
    EXPECT_TRUE(HasLineContaining("cannot be read; kept as")) << LogText();

    // And the next failure starts a fresh file beside the kept one.
    UseCollector(ClosedPortUrl());
    // The kept copy is neither merged into the new file nor overwritten by it.
    RunToEnd(OzLogSender::SendEventLog("next_button"));
    EXPECT_EQ(FailedNames(), (std::vector<std::string>{"next_button"}));
    EXPECT_EQ(testing_support::ReadFile(aside[0]), content);
}

// The cases go from text that is not JSON, through a wrong top level, a wrong or absent list and
// wrong member types, to a cut-off document and a very deeply nested one. A single bad record
// makes the whole file unreadable, so it is set aside as one piece.
INSTANTIATE_TEST_SUITE_P(Contents, UnreadableFile,
                         ::testing::Values("not json at all", "[1, 2, 3]", R"({"failed_event": 3})",
                                           R"({"other": []})", R"({"failed_event": [{"name": 1, "time": "x"}]})",
                                           R"({"failed_event": [{"name": "a", "time": "x", "data": [1]}]})",
                                           R"({"failed_event": [{"name": "a", "time": "x", "data": {"k": [1]}}]})",
                                           "{\"failed_event\": [{\"name\": \"trunc",
                                           // nested far deeper than a failed-event list ever is
                                           "{\"failed_event\": [{\"name\": \"a\", \"time\": \"x\", \"data\": {\"k\": "
                                           "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1"));

TEST_F(OzLogSenderTest, MuteSendsNothingAndLeavesStoredRecords) {
    const std::string stored = StoredFileText({OzEventLog("old", "2024-01-02 03:04:05", std::nullopt)});
    testing_support::WriteFile(FailedPath(), stored);
    OzSettingAppInfomation::Instance();
    // Set before the send, which has to see the flag when it runs.
    OzSettingAppInfomation::instance->MuteEventLog = true;
    // Answers 200, so a send that slipped through would be received here and would also change the
    // stored file.
    StatusServer server(200, "", FailedPath().string());
    UseCollector(server.url());

    RunToEnd(OzLogSender::SendEventLog("main_menu"));
    // Extra frames would reveal a send started late or by something other than the call above.
    RunFrames(30);
    EXPECT_TRUE(server.Received().empty());
    // Compared byte for byte: while muted the file is not even rewritten.
    EXPECT_EQ(testing_support::ReadFile(FailedPath()), stored);
}

// Guards the merging of the file. If each failing send simply wrote its own list, the later one
// would wipe out the records of the earlier one.
TEST_F(OzLogSenderTest, TwoSendsInFlightThatBothFailKeepEveryRecord) {
    testing_support::WriteFile(FailedPath(), StoredFileText({OzEventLog("stored", "2024-01-02 03:04:05", std::nullopt)}));
    StatusServer server(500, "", FailedPath().string());
    // Answers are held back so that both requests are certainly open at the same time.
    server.Hold();
    UseCollector(server.url());

    auto first = StaticCoroutine::StartStaticCoroutine(OzLogSender::SendEventLog("first"));
    auto second = StaticCoroutine::StartStaticCoroutine(OzLogSender::SendEventLog("second"));
    // Both requests must have arrived before the release, otherwise the sends could run one after
    // the other and the overlap would not be tested.
    ASSERT_TRUE(RunUntil([&] { return server.Received().size() == 2; }));
    server.Release();
    ASSERT_TRUE(RunUntil([&] { return !first.IsRunning() && !second.IsRunning(); }));

    // The first send took the stored record; the second found no file and carried its own only.
    std::vector<std::vector<std::string>> carried;
    for (const auto& r : server.Received()) carried.push_back(EventNames(Json::parse(r.body.substr(5))["log"]));
    EXPECT_EQ(carried.size(), 2u);
    // Searched for and not indexed, because the two requests may arrive in either order.
    EXPECT_NE(std::find(carried.begin(), carried.end(), std::vector<std::string>{"first", "stored"}), carried.end());
    EXPECT_NE(std::find(carried.begin(), carried.end(), std::vector<std::string>{"second"}), carried.end());

    auto names = FailedNames();
    // Which send fails first is not fixed, so only the set of names is compared. Three names also
    // prove that the stored record was not doubled.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "stored"}));
}

// Plays an application that ends between the request and its answer. The records are already on
// disk, so the next run can deliver them.
TEST_F(OzLogSenderTest, RecordsOfASendCutShortAreSentAfterARestart) {
    testing_support::WriteFile(FailedPath(), StoredFileText({OzEventLog("stored", "2024-01-02 03:04:05", std::nullopt)}));
    {
        StatusServer server(200, "", FailedPath().string());
        // With the answer held back the send cannot finish, so the restart falls in the middle of
        // it.
        server.Hold();
        UseCollector(server.url());
        StaticCoroutine::StartStaticCoroutine(OzLogSender::SendEventLog("loading_time", EventLogData{{"Main", 4}}));
        ASSERT_TRUE(RunUntil([&] { return server.Received().size() == 1; }));
        EXPECT_EQ(FailedNames(), (std::vector<std::string>{"loading_time", "stored"})) << "on disk while in flight";

        Restart();  // the application ends while the answer is outstanding
        // Ending the run must neither drop the records nor add them a second time.
        EXPECT_EQ(FailedNames(), (std::vector<std::string>{"loading_time", "stored"}));
    }
    Collector& collector = NewCollector();
    UseCollector(collector.url());
    RunToEnd(OzLogSender::SendEventLog("start_app"));
    // The new run's own record leads, followed by the stored ones in the order they had in the
    // file.
    EXPECT_EQ(EventNames(collector.Entries()), (std::vector<std::string>{"start_app", "loading_time", "stored"}));
    EXPECT_EQ(collector.Entries()[1]["Main"], 4);
    EXPECT_FALSE(fs::exists(FailedPath()));
}

// Writing goes through a temporary file that is then renamed. A run killed in between leaves that
// file behind, and it may hold a record the real file does not have yet.
TEST_F(OzLogSenderTest, FirstSendTakesBackWhatAKillLeftInATemporaryFile) {
    const OzEventLog stored("stored", "2024-01-02 03:04:05", std::nullopt);
    const OzEventLog unrenamed("made_before_the_kill", "2024-01-02 03:04:06", EventLogData{{"n", 1}});
    testing_support::WriteFile(FailedPath(), StoredFileText({stored}));
    // A write that was cut short after its temporary file was complete, and one cut short inside it.
    const fs::path complete = FailedPath().string() + ".tmp-4242-1";
    const fs::path torn = FailedPath().string() + ".tmp-4343-7";
    // Holds the stored record as well, which is also in the real file, so a plain join of the two
    // would send it twice.
    testing_support::WriteFile(complete, StoredFileText({unrenamed, stored}));
    // Forty characters end inside the document. It cannot be parsed, so it adds no record, but it
    // is still removed.
    testing_support::WriteFile(torn, StoredFileText({unrenamed, stored}).substr(0, 40));
    Collector& collector = NewCollector();
    UseCollector(collector.url());
    RunToEnd(OzLogSender::SendEventLog("start_app"));

    EXPECT_EQ(EventNames(collector.Entries()),
              (std::vector<std::string>{"start_app", "made_before_the_kill", "stored"}))
        << "each record once: the one only the temporary file had, and the stored one";
    EXPECT_FALSE(fs::exists(complete));
    EXPECT_FALSE(fs::exists(torn));
    EXPECT_FALSE(fs::exists(FailedPath()));
}

// Fills the file five records over the limit and then adds one through a failed send, so MAX + 6
// records meet a limit of MAX and six have to go.
TEST_F(OzLogSenderTest, StoredRecordsAreCappedOldestFirst) {
    std::vector<OzEventLog> many;
    for (std::size_t i = 0; i < OzLogSender::MAX_STORED_RECORDS + 5; ++i)
        many.emplace_back("old_" + std::to_string(i), "2024-01-02 03:04:05", std::nullopt);
    testing_support::WriteFile(FailedPath(), StoredFileText(many));
    UseCollector(ClosedPortUrl());
    RunToEnd(OzLogSender::SendEventLog("newest"));

    const auto names = FailedNames();
    ASSERT_EQ(names.size(), OzLogSender::MAX_STORED_RECORDS);
    EXPECT_EQ(names.front(), "newest");
    // One place goes to the newest record, which leaves MAX - 1 old ones, old_0 to old_(MAX - 2).
    // Age is judged by position here, since all of them carry the same time.
    EXPECT_EQ(names.back(), "old_" + std::to_string(OzLogSender::MAX_STORED_RECORDS - 2));
    EXPECT_TRUE(HasLineContaining("the 6 oldest event records are dropped")) << LogText();

    // The byte cap holds for large records too.
    OzLogSender::SaveFailedLog({OzEventLog("big", "2024-01-02 03:04:05", EventLogData{{"blob", std::string(3 << 20, 'x')}})});
    // file_size throws when the path does not exist, so this also requires that a file is still
    // there after the save.
    EXPECT_LE(fs::file_size(FailedPath()), OzLogSender::MAX_STORED_BYTES);
}

// Covers both ends of the wait: a send that gets its answer within the grace period, and one that
// does not and must stay on disk.
TEST_F(OzLogSenderTest, QuitGivesSendsInFlightAGraceAndStoresWhatStaysOpen) {
    Collector& collector = NewCollector();
    UseCollector(collector.url());
    StaticCoroutine::StartStaticCoroutine(OzLogSender::SendEventLog("loading_time"));
    // The wait runs frames through this callback. The send is a coroutine, so without them it
    // could not move on to its answer.
    OzLogSender::AwaitSendsInFlight(2.0, [&] { engine().Step(); });
    EXPECT_EQ(OzLogSender::SendsInFlight(), 0u);
    EXPECT_EQ(EventNames(collector.Entries()), (std::vector<std::string>{"loading_time"}));

    StatusServer held(200, "", FailedPath().string());
    held.Hold();
    UseCollector(held.url());
    StaticCoroutine::StartStaticCoroutine(OzLogSender::SendEventLog("never_answered"));
    // The server never answers during this wait, so the call has to return by its time limit, with
    // the send still counted as open.
    OzLogSender::AwaitSendsInFlight(0.3, [&] { engine().Step(); });
    EXPECT_EQ(OzLogSender::SendsInFlight(), 1u);
    // The order matters: the restart comes before the release, so the late 200 can no longer clear
    // the record from the file.
    Restart();
    held.Release();
    EXPECT_EQ(FailedNames(), (std::vector<std::string>{"never_answered"}));
}

TEST_F(OzLogSenderTest, CommonBlockIsReadOnceAtTheFirstSend) {
    Collector& collector = NewCollector();
    UseCollector(collector.url());
    RunToEnd(OzLogSender::SendEventLog("first"));
    // Changed between the sends. The second request must still show the first values, which proves
    // that the block is kept and not read again.
    engine::Device::Override("locale.country", "US");
    engine::Device::Override("locale.language", "en");
    RunToEnd(OzLogSender::SendEventLog("second"));

    const auto requests = collector.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const Json& r : requests) {
        EXPECT_EQ(r["country"], "kr");
        EXPECT_EQ(r["lang"], "ko");
    }
}

// A platform and a screen size, with the os and variant texts expected from them.
struct DeviceCase {
    const char* name;
    engine::RuntimePlatform platform;
    int width, height;
    const char* os;
    const char* variant;
};

class DeviceClass : public LoggingTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceClass, NamesTheOsAndTheVariant) {
    const DeviceCase& c = GetParam();
    // Platform and screen must be set before Reload and SetUserData, because those two calls take
    // the values up for the request.
    engine::Application::platform = c.platform;
    engine::Device::Override("screen.width", std::to_string(c.width));
    engine::Device::Override("screen.height", std::to_string(c.height));
    OzSettingAppInfomation::Reload();
    // Refreshes the common block directly, so no send is needed and BuildRequest can be examined
    // by itself.
    OzLogSender::SetUserData();
    const Json request = OzLogSender::BuildRequest({});
    // The platform is static and would leak into later tests. It is put back before the checks, so
    // a failing check cannot skip it.
    engine::Application::platform = engine::RuntimePlatform::Android;
    EXPECT_EQ(request["os"], c.os);
    EXPECT_EQ(request["variant"], c.variant);
    // A request without records still has a log member, an empty array and not null.
    EXPECT_EQ(request["log"], Json::array());
}

// On Android the shape of the screen decides: 1920 by 1080 is a ratio of about 1.78 and gives
// gals, 1920 by 1200 is 1.6 and gives galtab. On the other platforms os and variant both carry the
// platform's name, and the tablet-like size of DesktopPlayer makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceClass,
    ::testing::Values(DeviceCase{"AndroidPhone", engine::RuntimePlatform::Android, 1920, 1080, "android", "gals"},
                      DeviceCase{"AndroidTablet", engine::RuntimePlatform::Android, 1920, 1200, "android", "galtab"},
                      DeviceCase{"DesktopPlayer", engine::RuntimePlatform::LinuxPlayer, 1920, 1200, "LinuxPlayer",
                                 "LinuxPlayer"},
                      DeviceCase{"Editor", engine::RuntimePlatform::LinuxEditor, 1920, 1080, "LinuxEditor",
                                 "LinuxEditor"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty device id or model goes out as null, so the collector can tell an unknown value from a
// real text. Both members stay in the request.
TEST_F(OzLogSenderTest, ProfileWithoutIdsSendsNull) {
    engine::Device::Override("deviceId", "");
    engine::Device::Override("model", "");
    OzLogSender::SetUserData();
    const Json request = OzLogSender::BuildRequest({});
    EXPECT_TRUE(request["id"].is_null());
    EXPECT_TRUE(request["device"].is_null());
}

}  // namespace
}  // namespace logging_test
