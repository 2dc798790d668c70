// Remote config fetched from the real server: values, the kept copy, defaults and bad documents.
#include <gtest/gtest.h>

#include "EngagementFixture.h"
#include "platform/firebase/FirebaseRemoteConfig.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzFirebaseRemoteConfigManager.h"

namespace engagement_test {
namespace {

namespace fs = std::filesystem;
using engine::FirebaseRemoteConfig;
using Tamsel::Util::OzFirebaseRemoteConfigManager;

// Puts config documents under the root of a local server, fetches them through the real client and
// checks the values, the log and the copy kept in the data folder. Serve writes the document and
// Fetch configures the client, starts the fetch and runs frames until its task ends, so Serve must
// come first when a document is wanted. The kept copy links one fetch to the next: it supplies the
// values after a restart and must survive failed fetches.
class RemoteConfigTest : public EngagementTest {
protected:
    void SetUp() override {
        EngagementTest::SetUp();
        m_server = std::make_unique<Server>();
        UseServer(m_server->base());
        m_url = m_server->base() + "/remote-config/" + Tamsel::Util::EngineEditor::OzSettingAppInfomation::GetAppId() + ".json";
    }
    void TearDown() override {
        EngagementTest::TearDown();
        // The server goes last, so it is still there while the base class takes its own parts
        // down.
        m_server.reset();
    }
    void Serve(const std::string& text) {
        // The path below the root mirrors m_url, so the client finds the file by its application
        // id; a second call replaces the document.
        testing_support::WriteFile(m_server->root() / "remote-config" /
                                       (Tamsel::Util::EngineEditor::OzSettingAppInfomation::GetAppId() + ".json"),
                                   text);
    }
    /// Configures and fetches as the start does; waits for the fetch's line.
    void Fetch() {
        engine::Debug::BeginCapture();
        FirebaseRemoteConfig::Configure(m_url);
        engine::Task<> t = OzFirebaseRemoteConfigManager::SetDefaultConfig();
        // A failed fetch is also done, so this wait serves the error tests too; they tell the
        // outcomes apart by the log line.
        ASSERT_TRUE(RunUntil([&] { return t.IsDone(); })) << LogText();
    }
    fs::path Kept() const { return dataDir() / FirebaseRemoteConfig::kCacheFileName; }

    std::unique_ptr<Server> m_server;
    std::string m_url;
};

TEST_F(RemoteConfigTest, FetchedValuesAreActiveKeptAndActiveAgainAtTheNextStart) {
    const std::string doc = R"({"parameters": {"greeting": "hi", "reminder_hour": 8, "menu_event_popups": false}})";
    Serve(doc);
    Fetch();
    EXPECT_TRUE(HasLine("FetchAsync::IsCompleted:True IsCanceled:False IsFaulted:False Status:RanToCompletion")) << LogText();
    EXPECT_EQ(OzFirebaseRemoteConfigManager::GetStringValue("greeting"), "hi");
    EXPECT_EQ(OzFirebaseRemoteConfigManager::GetIntValue("reminder_hour"), 8);
    EXPECT_FALSE(OzFirebaseRemoteConfigManager::GetBooleanValue("menu_event_popups"));
    // The kept file is the served text byte for byte, not a rewritten form of it.
    EXPECT_EQ(testing_support::ReadFile(Kept()), doc);
    // Unknown keys and other kinds never fail.
    EXPECT_EQ(OzFirebaseRemoteConfigManager::GetStringValue("nothing"), "");
    // "greeting" holds "hi", which is no number, so the integer read gives 0.
    EXPECT_EQ(OzFirebaseRemoteConfigManager::GetIntValue("greeting"), 0);

    // The next start reads the kept values before any fetch, and keeps them when the server is gone.
    Restart();
    m_server->Stop();
    Fetch();
    EXPECT_TRUE(HasLine("FetchAsync::IsCompleted:True IsCanceled:False IsFaulted:True Status:Faulted")) << LogText();
    // The default for this key is 9, so an 8 after a failed fetch can only come from the kept
    // copy.
    EXPECT_EQ(OzFirebaseRemoteConfigManager::GetIntValue("reminder_hour"), 8);
}

TEST_F(RemoteConfigTest, WithoutAnyDocumentTheDefaultsServe) {
    Fetch();  // the served root has no document: 404
    EXPECT_TRUE(HasLineContaining("IsFaulted:True"));
    EXPECT_EQ(OzFirebaseRemoteConfigManager::GetIntValue("reminder_hour"), 9);
    EXPECT_TRUE(OzFirebaseRemoteConfigManager::GetBooleanValue("menu_event_popups"));
    // A failed fetch must not leave a file behind, or the next start would take it for a kept
    // document.
    EXPECT_FALSE(fs::exists(Kept()));
}

TEST_F(RemoteConfigTest, AnUnusableDocumentChangesNothingAndSaysWhyOnce) {
    const std::string good = R"({"parameters": {"reminder_hour": 10}})";
    Serve(good);
    Fetch();
    // 10 differs from the default 9, so the loop below would notice both a changed value and a
    // fall back to the defaults.
    ASSERT_EQ(OzFirebaseRemoteConfigManager::GetIntValue("reminder_hour"), 10);
    struct Case {
        std::string document;
        std::string reason;
    };
    // Each reason is a fragment the log must contain. The last two documents are well-formed JSON:
    // one nests 200 arrays, the other carries a string of 71,680 characters and is reported by the
    // fetch's own line.
    const Case cases[] = {
        {"<html>not json</html>", "not JSON"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"values": {}})", "no \"parameters\" object"},
        {R"({"parameters": {"reminder_hour": [7]}})", "parameter \"reminder_hour\" is neither"},
        {R"({"parameters": )" + std::string(200, '[') + std::string(200, ']') + "}", "nested deeper"},
        {R"({"parameters": {"pad": ")" + std::string(70 * 1024, 'x') + "\"}}", "remote config fetch from"},
    };
    for (const Case& c : cases) {
        Serve(c.document);
        Fetch();
        EXPECT_EQ(OzFirebaseRemoteConfigManager::GetIntValue("reminder_hour"), 10) << c.reason;
        EXPECT_TRUE(HasLineContaining(c.reason)) << c.reason << "\n" << LogText();
        int notUsed = 0;
        for (const auto& e : engine::Debug::Captured())
            if (e.message.find("is not used: ") != std::string::npos) ++notUsed;
        // At most one rather than exactly one, because a document refused during the fetch need
        // not produce an "is not used" line.
        EXPECT_LE(notUsed, 1) << c.reason;
        // The good document must remain on disk, since the next start reads its values from there.
        EXPECT_EQ(testing_support::ReadFile(Kept()), good) << c.reason;
    }
}

}  // namespace
}  // namespace engagement_test
