// The device registration and its messaging topics against the real push server.
#include <gtest/gtest.h>

#include "EngagementFixture.h"
#include "platform/Application.h"
#include "platform/PlayerPrefs.h"
#include "platform/device/Device.h"
#include "platform/firebase/FirebaseMessaging.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzFCMTopicsRegister.h"

namespace engagement_test {
namespace {

using engine::Json;
using Tamsel::Util::OzFCMTopicsRegister;
using Strings = std::vector<std::string>;

// Checks the topic rules and the device id as plain functions, then registers a device with a
// running push server and compares three views of its topics: the list stored on the device, the
// server's list for the token and the server's journal of changes. A registration compares the
// wanted topics with the stored ones and sends only the differences, so each test states how many
// calls it expects and RegisterAndWait runs frames until that many have ended.
TEST(TopicsWanted, FromLanguageCountryAndTimeZone) {
    struct Case {
        const char* country;
        const char* language;
        double offset;
        Strings topics;
    };
    // The lists compare in order, so the order of topics is fixed too. Offsets are seconds and
    // lose their fraction of an hour: 19800 is 5.5 hours and gives oz_tz_5, -18000 gives oz_tz_-5.
    // A region inside the language wins over the country: "en-GB" in the US stays en-GB, while
    // plain "en" in IN becomes en-IN. The old code "iw" comes out as "he", and both spellings of
    // Taiwanese Chinese give the same list.
    const Case cases[] = {
        {"KR", "ko", 32400, {"oz_lang_cjk", "oz_lang_ko", "oz_country_KR", "oz_tz_9", "oz_appid_pkg"}},
        {"TW", "zh", 28800,
         {"oz_lang_zh-Hant", "oz_lang_cjk", "oz_lang_zh-TW", "oz_lang_zh", "oz_country_TW", "oz_tz_8", "oz_appid_pkg"}},
        {"SE", "sv", 3600, {"oz_lang_etc", "oz_lang_sv", "oz_country_etc", "oz_country_SE", "oz_tz_1", "oz_appid_pkg"}},
        {"IN", "en", 19800, {"oz_lang_en-IN", "oz_lang_en", "oz_country_IN", "oz_tz_5", "oz_appid_pkg"}},
        {"US", "en-GB", -18000, {"oz_lang_en-GB", "oz_lang_en", "oz_country_US", "oz_tz_-5", "oz_appid_pkg"}},
        {"TW", "zh-Hant-TW", 28800,
         {"oz_lang_zh-Hant", "oz_lang_cjk", "oz_lang_zh-TW", "oz_lang_zh", "oz_country_TW", "oz_tz_8", "oz_appid_pkg"}},
        {"IL", "iw", 7200, {"oz_lang_etc", "oz_lang_he", "oz_country_etc", "oz_country_IL", "oz_tz_2", "oz_appid_pkg"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OzFCMTopicsRegister::WantedTopics(c.country, c.language, c.offset, "pkg"), c.topics)
            << c.language << "/" << c.country;
}

TEST(TopicsDeviceUid, PerApplicationAndNeverTheMachineId) {
    const std::string machine = "3d1219c7c4c5404aaa1f6d2a48adfda4";
    const std::string a = OzFCMTopicsRegister::DeviceUid(machine, "com.tamsel.makeover");
    EXPECT_EQ(a.size(), 64u);
    // The id must be repeatable for one machine and application, and change when either of them
    // changes.
    EXPECT_EQ(a, OzFCMTopicsRegister::DeviceUid(machine, "com.tamsel.makeover"));
    EXPECT_NE(a, OzFCMTopicsRegister::DeviceUid(machine, "com.tamsel.other"));
    EXPECT_NE(a, OzFCMTopicsRegister::DeviceUid("0123456789abcdef0123456789abcdef", "com.tamsel.makeover"));
    // Not even the first eight characters of the machine id may appear in the result.
    EXPECT_EQ(a.find(machine.substr(0, 8)), std::string::npos);
}

class TopicsTest : public EngagementTest {
protected:
    void SetUp() override {
        EngagementTest::SetUp();
        m_server = std::make_unique<Server>();
        m_base = m_server->base();
        UseServer(m_base);
    }
    void TearDown() override {
        EngagementTest::TearDown();
        m_server.reset();
    }
    /// Registers as a new process would and waits until `calls` topic calls and the registration
    /// have ended; the list is stored right after the last call.
    void RegisterAndWait(int calls) {
        // CallsEnded counts every captured line, so the lines of an earlier registration must not
        // be in this capture.
        engine::Debug::BeginCapture();
        OzFCMTopicsRegister::ResetForTests();
        engine::FirebaseMessaging::Configure(m_base, AppId());
        m_expectedCalls = calls;
        OzFCMTopicsRegister::InitUserInfoFCM();
        // The topic calls and the registration may end in either order, so both are awaited.
        // Failures count as ended, which lets the wait finish with the server stopped.
        ASSERT_TRUE(RunUntil([&] {
            return CallsEnded() && (HasLineContaining("Respon : ") || HasLineContaining("request error :"));
        })) << LogText();
        // The last call's log line comes before the list is stored; without these frames
        // StoredTopics could still return the old list.
        RunFrames(5);
    }
    bool CallsEnded() {
        int ended = 0;
        for (const auto& e : engine::Debug::Captured())
            if (e.message.rfind("Subscribe topic : ", 0) == 0 || e.message.rfind("Unsubscribe topic : ", 0) == 0 ||
                e.message.rfind("Failed ", 0) == 0)
                ++ended;
        return ended >= m_expectedCalls;
    }
    static std::string AppId() { return Tamsel::Util::EngineEditor::OzSettingAppInfomation::GetAppId(); }
    Strings ServerTopics() {
        // Asks the server itself, so the result doesn't rest on what the client believes it has
        // registered.
        auto r = tools_test::Http({.method = "POST",
                                   .url = m_base + "/" + AppId() + "/topics/list",
                                   .body = Json{{"token", engine::FirebaseMessaging::Token()}}.dump(),
                                   .contentType = "application/json"});
        EXPECT_EQ(r.status, 200) << r.body;
        return Json::parse(r.body).at("topics").get<Strings>();
    }
    // The journal grows through the whole test: five lines after the first registration, seven
    // after the second.
    Strings Changes() {
        Strings out;
        for (const Json& line : m_server->Lines("topic_subscriptions.jsonl"))
            out.push_back(line.at("action").get<std::string>() + " " + line.at("topic").get<std::string>());
        return out;
    }
    static Strings Sorted(Strings s) {
        std::sort(s.begin(), s.end());
        return s;
    }

    std::unique_ptr<Server> m_server;
    std::string m_base;
    int m_expectedCalls = 0;
};

TEST_F(TopicsTest, RegistersTheDeviceAndKeepsItsTopicsInStep) {
    const Strings korea{"oz_lang_cjk", "oz_lang_ko", "oz_country_KR", "oz_tz_9", "oz_appid_" + engine::Application::identifier};
    ::setenv("TZ", "Asia/Seoul", 1);
    ::tzset();
    // Nothing is stored yet, so each of the five wanted topics costs one subscribe call.
    RegisterAndWait(5);
    const auto registrations = m_server->Lines("push_registrations.jsonl");
    ASSERT_EQ(registrations.size(), 1u);
    const Json& record = registrations[0].at("registration");
    EXPECT_EQ(record.at("method"), "fcm");
    // The registration carries the country in lower case, while the topic name keeps upper case.
    EXPECT_EQ(record.at("country"), "kr");
    EXPECT_EQ(record.at("language"), "ko");
    EXPECT_EQ(record.at("timezone"), 32400.0);
    EXPECT_EQ(record.at("devicetoken"), engine::FirebaseMessaging::Token());
    const std::string uid = record.at("deviceuid");
    EXPECT_EQ(uid.size(), 64u);
    const std::string machine = OzFCMTopicsRegister::ReadMachineId();
    // The machine id may be empty, and searching for an empty string always finds it at position
    // 0, so the check would fail without this guard.
    if (!machine.empty()) {
        EXPECT_EQ(registrations[0].dump().find(machine), std::string::npos);
    }
    EXPECT_EQ(OzFCMTopicsRegister::StoredTopics(), korea);
    EXPECT_EQ(Sorted(ServerTopics()), Sorted(korea));

    // Moved to Japan, same time zone: one topic goes, one comes, the rest is left alone.
    engine::Device::Override("locale.country", "JP");
    RegisterAndWait(2);
    const Strings changes = Changes();
    // Five subscriptions from the first registration plus the two changes. It must be an ASSERT
    // because the next check reads from begin() + 5.
    ASSERT_EQ(changes.size(), 7u);
    EXPECT_EQ(Strings(changes.begin() + 5, changes.end()),
              (Strings{"unsubscribe oz_country_KR", "subscribe oz_country_JP"}));
    EXPECT_EQ(Sorted(OzFCMTopicsRegister::StoredTopics()),
              Sorted({"oz_lang_cjk", "oz_lang_ko", "oz_country_JP", "oz_tz_9", "oz_appid_" + engine::Application::identifier}));
    EXPECT_EQ(Sorted(ServerTopics()), Sorted(OzFCMTopicsRegister::StoredTopics()));
    ::unsetenv("TZ");
    ::tzset();
}

TEST_F(TopicsTest, TopicsTheServerDidNotConfirmStayStored) {
    // What an earlier registration stored, in the form the preferences hold it.
    const Strings old{"oz_lang_cjk", "oz_lang_ko", "oz_country_XX", "oz_tz_99", "oz_appid_old"};
    // Topic keys count from 1, so index 0 is stored under TopicKey(1), and the number of topics
    // has a key of its own.
    for (std::size_t k = 0; k < old.size(); ++k)
        engine::PlayerPrefs::SetString(OzFCMTopicsRegister::TopicKey(static_cast<int>(k + 1)), old[k]);
    engine::PlayerPrefs::SetInt(OzFCMTopicsRegister::TOPIC_COUNT_KEY, static_cast<int>(old.size()));
    engine::PlayerPrefs::Save();
    m_server->Stop();
    RegisterAndWait(3 + 3);  // three obsolete, three new
    EXPECT_TRUE(HasLineContaining("Failed unregister topic : ")) << LogText();
    EXPECT_TRUE(HasLineContaining("Failed register topic : "));
    // Equal in content and order: a topic whose removal failed stays stored, so a later
    // registration can still see that it is obsolete, and a topic whose subscription failed is not
    // added.
    EXPECT_EQ(OzFCMTopicsRegister::StoredTopics(), old);
}

}  // namespace
}  // namespace engagement_test
