/*
 * Checks the interface texts in the Korean, English and Spanish tables and the rules that choose
 * between them. A lookup uses the language passed to it, else the language that was set, else the
 * device locale; where there is no table, English steps in. A key without a text comes back as
 * itself and leaves a log line, so the tests compare texts with their keys and also watch the log.
 * The language choice and the device override are static state, which the fixture resets around
 * each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestWorld.h"
#include "platform/Json.h"
#include "platform/device/Device.h"
#include "platform/localization/Localization.h"

using engine::Localization;

namespace {

/// Every key the system looks up.
const char* const kKeys[] = {
    "exit_program", "alert_button_ok", "alert_button_cancel", "network_not_connected",
    "fatal_failed_to_connect_to_server", "local_noti_day1", "local_noti_day3", "local_noti_day7",
    "local_noti_day14", "terms_and_policy", "terms_and_policy_app", "check", "agree_policy", "agree_terms",
    "agree_terms_app", "read_more", "setting_popup", "sign_in", "create_account", "sign_out", "my_account",
    "account_details", "desc_sign_in", "desc_content_language", "policy", "terms_service",
    "open_source_license",
};

class InterfaceTexts : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Localization::Reset();
    }
    void TearDown() override {
        Localization::Reset();
        engine::Device::Reset();
        TestWorld::TearDown();
    }
};

TEST_F(InterfaceTexts, EveryKeyHasATextInEachLanguage) {
    for (const char* code : {"ko", "en", "es"}) {
        ASSERT_TRUE(Localization::HasTable(code)) << code;
        for (const char* key : kKeys) {
            const std::string text = Localization::GetText(key, code);
            EXPECT_FALSE(text.empty()) << code << " " << key;
            // A missing text is returned as the key, which is not empty, so the check above alone
            // would not notice it.
            EXPECT_NE(text, key) << code << " " << key;
        }
        EXPECT_FALSE(Localization::ApplicationName(code).empty()) << code;
    }
    EXPECT_FALSE(HasLineContaining("[Localization]")) << LogText();
    // Different texts for the same key show that each language really reads its own table and not
    // the English one.
    EXPECT_NE(Localization::GetText("sign_in", "ko"), Localization::GetText("sign_in", "en"));
    EXPECT_NE(Localization::GetText("sign_in", "es"), Localization::GetText("sign_in", "en"));
}

TEST_F(InterfaceTexts, TheTablesHaveTheSameKeys) {
    // Reads the JSON files directly, so it also finds a key that stands in just one table and is
    // not in the list above. That list alone could not show it.
    auto keysOf = [](const std::string& code) {
        const auto file = std::filesystem::path(testing_support::AssetDir()) / "Resources/Localization" / (code + ".json");
        const engine::Json doc = engine::Json::parse(testing_support::ReadFile(file));
        std::vector<std::string> keys;
        for (const auto& [key, text] : doc.at("texts").items()) keys.push_back(key);
        // Sorted, so that the order of the entries in a file does not matter; only the set of keys
        // has to agree.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    EXPECT_EQ(keysOf("ko"), keysOf("en"));
    EXPECT_EQ(keysOf("es"), keysOf("en"));
}

TEST_F(InterfaceTexts, TheDeviceLocalePicksTheTableElseEnglish) {
    engine::Device::Override("locale.language", "es");
    EXPECT_EQ(Localization::Language(), "es");
    EXPECT_EQ(Localization::GetText("alert_button_cancel"), Localization::GetText("alert_button_cancel", "es"));
    engine::Device::Override("locale.language", "fr");
    EXPECT_EQ(Localization::Language(), "en");
    EXPECT_EQ(Localization::GetText("alert_button_ok"), "OK");
    // The device locale is still "fr" here, so this also shows that a language set by hand wins
    // over the device's.
    Localization::SetLanguage("ko");
    EXPECT_EQ(Localization::GetText("alert_button_ok"), Localization::GetText("alert_button_ok", "ko"));
    Localization::SetLanguage("");
    EXPECT_EQ(Localization::Language(), "en");
}

TEST_F(InterfaceTexts, AMissingKeyShowsItselfAndIsLoggedOnce) {
    EXPECT_EQ(Localization::GetText("no_such_key", "en"), "no_such_key");
    // The second lookup gives the same answer but must add no second line, or a text drawn in
    // every frame would flood the log.
    EXPECT_EQ(Localization::GetText("no_such_key", "en"), "no_such_key");
    EXPECT_EQ(CountLines("[Localization] No text for key 'no_such_key' in 'en'"), 1) << LogText();
    EXPECT_FALSE(Localization::HasText("no_such_key"));
    // A language without a table reads the English one, path-like codes included.
    EXPECT_EQ(Localization::GetText("check", "fr"), Localization::GetText("check", "en"));
    EXPECT_EQ(Localization::GetText("check", "../en"), Localization::GetText("check", "en"));
}

TEST_F(InterfaceTexts, ApplicationNamesByLanguage) {
    EXPECT_NE(Localization::ApplicationName("ko"), Localization::ApplicationName("en"));
    // Korean has a name of its own, while "th" gets the English one.
    EXPECT_EQ(Localization::ApplicationName("th"), Localization::ApplicationName("en"));
    EXPECT_EQ(Localization::ApplicationName(""), Localization::ApplicationName("en"));
}

}  // namespace
