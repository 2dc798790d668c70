// The content manager, the download task and the game loader against the real
// content server on loopback.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentServerFixture.h"
#include "TestWorld.h"
#include "content/AddressableDownloadTask.h"
#include "content/AddressableManager.h"
#include "content/AddressableWrapper.h"
#include "content/MakeoverGameLoader.h"
#include "platform/Template.h"
#include "platform/addressables/Addressables.h"
#include "platform/device/Device.h"
#include "services/device/ErrorCode.h"
#include "services/device/OzSettingAppInfomation.h"
#include "contentformat/Sha256.h"

namespace {

using addressables_test::ContentServer;
using addressables_test::RunUntil;
using engine::Addressables;
using Tamsel::Addressable::AddressableManager;
using Tamsel::Addressable::AddressableWrapper;
using Tamsel::Addressable::MakeoverGameLoader;
using Tamsel::Util::EngineEditor::OzProjectAppSettings;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;
namespace fs = std::filesystem;

/// Everything a download's three callbacks reported.
struct DownloadRecord {
    // Each call of a callback adds an entry, so a second completion or failure shows as a list of
    // two instead of overwriting the first.
    std::vector<bool> completions;
    std::vector<std::pair<std::string, std::int32_t>> failures;
    std::vector<float> progress;
    // Progress alone does not end a download. Either a completion or a failure does, so the
    // waiting loop stops on whichever comes first.
    bool Ended() const { return !completions.empty() || !failures.empty(); }
};

// Gives each test a content server of its own and points the application's settings at it. The
// device overrides, the test-mode flag and the settings instance are static and outlive a test, so
// they are put back on both sides of it.
class AddressableContentTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        engine::Device::Reset();
        AddressableWrapper::isTest = false;
        m_server = std::make_unique<ContentServer>();
        // Both addresses lead to the same loopback server. The "/test" path alone tells which of
        // the two the application chose.
        UseServers(m_server->base(), m_server->base() + "/test");
    }
    void TearDown() override {
        // The static settings instance still holds the addresses of this test's server, which is
        // destroyed a few lines below, so it is replaced before the next test can read it.
        OzSettingAppInfomation::Reload();
        engine::Device::Reset();
        AddressableWrapper::isTest = false;
        m_server.reset();
        TestWorld::TearDown();
    }

    // Replaces the whole settings object and not just two fields: every setting other than the two
    // addresses has its default value during these tests.
    void UseServers(const std::string& cdn, const std::string& testServer) {
        auto settings = std::make_shared<OzProjectAppSettings>();
        settings->ContentServerUrl = cdn;
        settings->ContentServerTestUrl = testServer;
        OzSettingAppInfomation::instance = settings;
    }
    // The override is text, "true" or "false". It shows in AddressableWrapper::isTest only after
    // an Init, so tests restart and initialise after calling this.
    void SetTestMode(bool on) { engine::Device::Override("nativeTestMode", on ? "true" : "false"); }

    // Drives the engine until the initialisation task is done. A failed ASSERT here returns from
    // this helper only; the calling test runs on.
    void Init() {
        auto task = AddressableManager::Instance()->AddressableInit();
        ASSERT_TRUE(RunUntil(engine(), [&] { return task.IsDone(); }));
        // Holds for the starts without a server too: a catalogue that cannot be fetched or parsed
        // is logged by the manager and must not fault the task.
        EXPECT_FALSE(task.IsFaulted());
    }
    /// The next start of the application on the same data folder.
    void Restart() { RestartEngine(); }

    // Requests one key and pumps the engine until the request has ended, then returns a copy of
    // what was reported. The callbacks share ownership of the record, so one that fires after this
    // method has returned still writes to live memory.
    DownloadRecord Download(const std::string& key) {
        auto record = std::make_shared<DownloadRecord>();
        AddressableManager::Instance()->SetTask(
            key, [record](bool ok) { record->completions.push_back(ok); },
            [record](std::string reason, std::int32_t code) { record->failures.emplace_back(reason, code); },
            [record](float p) { record->progress.push_back(p); });
        // An ASSERT cannot be used in a function that returns a value. After a timeout the record
        // comes back with no completion and no failure, and the caller's own checks fail on that.
        EXPECT_TRUE(RunUntil(engine(), [&] { return record->Ended(); }));
        RunFrames(3);  // anything reported late would show up here
        return *record;
    }
    // Takes the size from the catalogue the server holds now, not from the file on disk. The
    // bundle must be listed there, because the result of the search is dereferenced directly.
    std::int64_t ServedSize(const std::string& bundle) const {
        return static_cast<std::int64_t>(m_server->Served().FindBundle(bundle)->size);
    }
    // Only builds the path, whether or not the file exists: "miro_stage_0" gives
    // bundles/miro_stage_0.zip under the data folder.
    fs::path Cached(const std::string& bundle) const { return dataDir().path() / "bundles" / (bundle + ".zip"); }

    std::unique_ptr<ContentServer> m_server;
};

// A first start gets the served catalogue during initialisation itself. The version therefore
// matches the server's although neither the check nor the update has logged a line.
TEST_F(AddressableContentTest, InitialisationWithAnUpToDateCatalogueChangesNothing) {
    Init();
    EXPECT_TRUE(HasLine("[VeldAddressable] Get")) << LogText();
    EXPECT_TRUE(HasLine("[Debug] runtime path : " + m_server->base())) << LogText();
    EXPECT_EQ(Addressables::CatalogVersion(), m_server->Served().version);
    EXPECT_FALSE(HasLineContaining("end update catalog")) << LogText();
    EXPECT_FALSE(HasLineContaining("check update catalog start")) << LogText();
    EXPECT_FALSE(HasLineContaining("[VeldAddressableException]")) << LogText();
}

// Two starts on one data folder with a changed catalogue between them. Only miro_stage_1 is
// edited, yet miro_stage_0 must leave the cache as well: the clearing goes by label, not by what
// changed.
TEST_F(AddressableContentTest, ChangedCatalogueIsLoadedAndTheCachedBundlesAreCleared) {
    Init();
    Download("lb_miro");
    ASSERT_TRUE(fs::exists(Cached("miro_stage_0")));

    testing_support::WriteFile(m_server->content() / "miro_stage_1" / "miro_stage_1.json",
                               R"({ "name": "miro_stage_1", "children": [] })");
    // The edited source reaches the application only through a rebuild, which gives the served
    // catalogue its new version.
    m_server->Rebuild();
    Restart();
    // Starts a new capture, so that the log checks below look at the second start and not at the
    // first one.
    engine::Debug::BeginCapture();
    Init();
    EXPECT_TRUE(HasLine("[VeldAddressable] end update catalog addresable")) << LogText();
    EXPECT_EQ(Addressables::CatalogVersion(), m_server->Served().version);
    EXPECT_FALSE(fs::exists(Cached("miro_stage_0"))) << "every bundle under \"default\" is cleared";
    EXPECT_FALSE(fs::exists(Cached("miro_stage_1")));
    EXPECT_FALSE(HasLineContaining("[VeldAddressableException]")) << LogText();
}

// The kept catalogue from the first start lets initialisation succeed with the server down. The
// check and the update are then both gone through, and neither may log an exception.
TEST_F(AddressableContentTest, FailedCatalogueCheckStillRunsTheFullUpdate) {
    Init();  // leaves a catalogue copy for the next start
    m_server->Stop();
    Restart();
    engine::Debug::BeginCapture();
    Init();
    EXPECT_TRUE(HasLine("[VeldAddressable] check update catalog start")) << LogText();
    EXPECT_TRUE(HasLine("[VeldAddressable] updateHandle end")) << LogText();
    EXPECT_FALSE(HasLineContaining("[VeldAddressableException]")) << LogText();
    EXPECT_TRUE(Addressables::IsInitialized()) << "the kept catalogue is in use";
}

// The server stops before the first Init, so unlike the test above there is no copy in the data
// folder to fall back on.
TEST_F(AddressableContentTest, NoNetworkAndNoCatalogueAtBootIsOnlyLogged) {
    m_server->Stop();
    Init();
    const auto lines = engine::Debug::Captured();
    // Comparing rfind at position 0 with 0 is a prefix test: both tags must open the message,
    // while the network error's own wording after them is left free.
    const auto it = std::find_if(lines.begin(), lines.end(), [](const engine::LogEntry& e) {
        return e.message.rfind("[VeldAddressableException] [Addressables] ", 0) == 0;
    });
    EXPECT_NE(it, lines.end()) << LogText();
    EXPECT_FALSE(HasLineContaining("check update catalog start")) << "no check without a catalogue";
}

// The second start finds a new hash and a catalogue that is cut off in the middle. The error must
// be logged and the version of the first start must stay.
TEST_F(AddressableContentTest, CatalogueUpdateThatDoesNotParseIsLoggedWithBothTags) {
    Init();
    const std::string version = Addressables::CatalogVersion();
    // The text ends right after "keys":, where a value has to follow, so no JSON parser can accept
    // it.
    const std::string bad = "{ \"format\": 1, \"keys\": ";
    testing_support::WriteFile(m_server->root() / "catalog.json", bad);
    // The hash matches the broken text. The pair agrees with itself and differs from the kept
    // copy, which leaves the parsing as the step that fails.
    testing_support::WriteFile(m_server->root() / "catalog.hash", makeover::content::Sha256Hex(bad));
    Restart();
    engine::Debug::BeginCapture();
    Init();
    EXPECT_TRUE(HasLineContaining(
        "[VeldAddressableException] [VeldAddressableException] check catalog : [Addressables] catalog.json does not parse"))
        << LogText();
    EXPECT_FALSE(HasLineContaining("end update catalog")) << LogText();
    EXPECT_EQ(Addressables::CatalogVersion(), version) << "the kept catalogue stays in use";
}

// The test-mode switch picks the test storage server; everything else the delivery network.
TEST_F(AddressableContentTest, TestModeChoosesTheTestContentServer) {
    // The second content tree is built into the "test" folder of the server's root, which is
    // exactly the path SetUp gave as the test server's address.
    const fs::path testContent = m_server->root() / "test-src";
    fs::create_directories(testContent / "test_only_key");
    testing_support::WriteFile(testContent / "test_only_key" / "test_only_key.json", R"({ "name": "test_only_key" })");
    ContentServer::Build(testContent, m_server->root() / "test");

    // Each catalogue has a key that the other lacks. One download that completes and one that
    // fails together prove which server was used, beyond what the logged address says.
    struct Case {
        bool testMode;
        std::string base;
        const char* presentKey;
        const char* absentKey;
    };
    for (const Case& c : {Case{true, m_server->base() + "/test", "test_only_key", "lb_miro"},
                          Case{false, m_server->base(), "lb_miro", "test_only_key"}}) {
        SCOPED_TRACE(c.testMode ? "test mode" : "production");
        SetTestMode(c.testMode);
        Restart();
        // Bundles cached by the first case are removed, so the second has to fetch its own from
        // the server it chose.
        fs::remove_all(dataDir().path() / "bundles");
        engine::Debug::BeginCapture();
        Init();
        EXPECT_EQ(AddressableWrapper::isTest, c.testMode);
        EXPECT_TRUE(HasLine("[Debug] runtime path : " + c.base)) << LogText();
        EXPECT_EQ(Addressables::RemoteBase(), c.base);
        EXPECT_EQ(Download(c.presentKey).completions, std::vector<bool>{true});
        EXPECT_EQ(Download(c.absentKey).failures.size(), 1u);
    }
}

// With nothing cached, the logged size is the sum of both bundles behind the key, and the progress
// runs up to exactly 1.
TEST_F(AddressableContentTest, DownloadReportsSizeProgressAndOneCompletion) {
    Init();
    const DownloadRecord r = Download("lb_miro");
    EXPECT_EQ(r.completions, std::vector<bool>{true});
    EXPECT_TRUE(r.failures.empty());
    ASSERT_FALSE(r.progress.empty()) << "at least one frame passes while the bundles arrive";
    // Equal neighbours pass, so 0, 0.4, 0.4, 1 is accepted, while 0, 0.5, 0.4, 1 is not: progress
    // may stall but never go back.
    EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
    EXPECT_GE(r.progress.front(), 0.f);
    EXPECT_EQ(r.progress.back(), 1.f);
    const std::int64_t size = ServedSize("miro_stage_0") + ServedSize("miro_stage_1");
    EXPECT_TRUE(HasLine("[VeldAddressable] Bundle Size:" + std::to_string(size))) << LogText();
    EXPECT_TRUE(HasLine("[VeldAddressable]Succeeded")) << LogText();
    EXPECT_TRUE(fs::exists(Cached("miro_stage_1")));
}

// The first download fills the cache and the second is the one examined. It still has to report
// its completion, since the caller waits for a callback even when there is nothing to fetch.
TEST_F(AddressableContentTest, AlreadyCachedKeyCompletesWithoutASizeLine) {
    Init();
    Download("video_miro_pad_ko");
    engine::Debug::BeginCapture();
    const DownloadRecord r = Download("video_miro_pad_ko");
    EXPECT_EQ(r.completions, std::vector<bool>{true});
    EXPECT_TRUE(r.failures.empty());
    EXPECT_FALSE(HasLineContaining("Bundle Size")) << LogText();
    EXPECT_TRUE(HasLine("[VeldAddressable]Succeeded")) << LogText();
}

// An unknown key is refused before any transfer, which is why no progress is reported either.
TEST_F(AddressableContentTest, MissingKeyFailsOnceWithNoKeyAndNeverCompletes) {
    Init();
    const DownloadRecord r = Download("lb_nobody");
    ASSERT_EQ(r.failures.size(), 1u);
    EXPECT_EQ(r.failures[0].first, "There is no adressable key");
    EXPECT_EQ(r.failures[0].second, 402);
    EXPECT_TRUE(r.completions.empty());
    EXPECT_TRUE(r.progress.empty());
    EXPECT_TRUE(HasLine("[VeldAddressable] Not exists key")) << LogText();
}

// The initialisation is started but not waited for. Download pumps the same engine, so both
// advance together and the request has to hold until the catalogue is there.
TEST_F(AddressableContentTest, DownloadRequestedBeforeInitialisationWaitsForTheCatalogue) {
    auto init = AddressableManager::Instance()->AddressableInit();
    const DownloadRecord r = Download("miro_stage_1");
    EXPECT_EQ(r.completions, std::vector<bool>{true});
    // Brings the initialisation to its end inside the test, so that it is not still pending when
    // TearDown takes the server away.
    ASSERT_TRUE(RunUntil(engine(), [&] { return init.IsDone(); }));
}

// A download that ends without its content is a bundle error for the menu, not a completion:
// a completion would let the child open a game whose bundles never arrived.
TEST_F(AddressableContentTest, DownloadThatFailsIsReportedAsABundleError) {
    Init();
    struct Case {
        const char* what;
        std::function<void()> breakIt;
    };
    // The order matters because the damage adds up: the first case needs a running server that
    // lacks the file, and the second stops that server for good.
    const std::vector<Case> cases{
        {"bundle gone from the server", [&] { fs::remove(m_server->root() / "bundles" / "miro_stage_1.zip"); }},
        {"network gone", [&] { m_server->Stop(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.breakIt();
        engine::Debug::BeginCapture();
        const DownloadRecord r = Download("miro_stage_1");
        ASSERT_EQ(r.failures.size(), 1u);
        EXPECT_EQ(r.failures[0].first, Tamsel::Constant::ErrorMessage::GAME_DOWNLOAD_ADRESSABLE_BUNDLE);
        // The same code is expected with the network gone, where no server has answered. It is the
        // application's own code for a bundle error and not a passed-on HTTP status.
        EXPECT_EQ(r.failures[0].second, 404);
        EXPECT_TRUE(r.completions.empty());
        EXPECT_TRUE(HasLine("[VeldAddressable]Failed")) << LogText();
        EXPECT_FALSE(fs::exists(Cached("miro_stage_1")));
    }
}

// The bundle is not downloaded beforehand, so LoadAsset has to fetch it on its own the first time.
TEST_F(AddressableContentTest, LoadAssetGivesTheTemplateOfAKey) {
    Init();
    auto task = MakeoverGameLoader::LoadAsset<engine::Template>("miro_stage_1");
    ASSERT_TRUE(RunUntil(engine(), [&] { return task.IsDone(); }));
    auto stage = task.GetResult();
    ASSERT_NE(stage, nullptr) << LogText();
    EXPECT_EQ(stage->name(), "miro_stage_1");
    EXPECT_TRUE(HasLine("[Debug] LoadAsset"));

    // Cached now: the next load works without the server.
    m_server->Stop();
    // A new start on the same data folder with the server stopped: the catalogue and the bundle
    // can now come only from disk.
    Restart();
    auto cached = MakeoverGameLoader::LoadAsset<engine::Template>("miro_stage_1");
    ASSERT_TRUE(RunUntil(engine(), [&] { return cached.IsDone(); }));
    ASSERT_NE(cached.GetResult(), nullptr) << LogText();
    EXPECT_EQ(cached.GetResult()->root()["children"][0]["name"], "HairContent");
}

// An unknown key is an ordinary result, not a fault: the task ends normally with a null template,
// and callers must test for that.
TEST_F(AddressableContentTest, LoadAssetOfAnUnknownKeyGivesNothing) {
    Init();
    auto task = MakeoverGameLoader::LoadAsset<engine::Template>("miro_stage_9");
    ASSERT_TRUE(RunUntil(engine(), [&] { return task.IsDone(); }));
    EXPECT_FALSE(task.IsFaulted());
    EXPECT_EQ(task.GetResult(), nullptr);
    EXPECT_TRUE(HasLine("[VeldAddressableException][Addressables] no asset for key \"miro_stage_9\"")) << LogText();
}

}  // namespace
