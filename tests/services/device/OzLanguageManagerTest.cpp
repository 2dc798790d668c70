/*
 * Pins down how the content language is chosen, remembered and turned into short codes and display
 * names. A language set during the run sits in a static and outranks the integer preference, the
 * preference outranks the device, and a decision taken from the device is written back as the new
 * preference. The fixture clears that static around each test, so what a test does to device,
 * preference and setter, and in which order, decides the source that wins. Code lookups ignore the
 * stored choice, and name lookups need no fixture at all.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/PlayerPrefs.h"
#include "platform/device/Device.h"
#include "services/device/LanguageCode.h"
#include "services/device/OzLanguageManager.h"

using engine::SystemLanguage;
using Tamsel::Util::LanguageCode;
using Tamsel::Util::OzLanguageManager;

namespace {

class ContentsLanguage : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // This static outlives a test, and a language left in it by an earlier test would outrank
        // the preference and the device prepared here.
        OzLanguageManager::contentslLanguage.reset();
    }
    void TearDown() override {
        OzLanguageManager::contentslLanguage.reset();
        // One test swaps the list of usable languages, so the copy taken at construction is put
        // back for the tests that follow.
        OzLanguageManager::usableLanguages = m_usable;
        engine::Device::Reset();
        TestWorld::TearDown();
    }
    static void DeviceSpeaks(SystemLanguage language) {
        // The override takes the language's name as text, not its number.
        engine::Device::Override("systemLanguage", std::string(engine::SystemLanguageName(language)));
    }
    /// What a later run would read: the saved file, not the memory.
    static int SavedPreference() {
        // Reload drops what is only in memory, so a value that was set but not saved shows up as
        // the fallback -999, which no test expects.
        engine::PlayerPrefs::Reload();
        return engine::PlayerPrefs::GetInt(OzLanguageManager::CONTENTS_LANGUAGE_KEY, -999);
    }

    // Filled while the fixture object is built, before SetUp and the test body, so it holds the
    // list as it was before the test changed it.
    std::vector<SystemLanguage> m_usable = OzLanguageManager::usableLanguages;
};

TEST_F(ContentsLanguage, FirstStartDecidesFromTheDeviceAndSavesIt) {
    // French falls back to English because it is not usable here, while Korean and Spanish are
    // kept as they are.
    const struct {
        SystemLanguage device;
        SystemLanguage expected;
    } cases[] = {
        {SystemLanguage::French, SystemLanguage::English},
        {SystemLanguage::Korean, SystemLanguage::Korean},
        {SystemLanguage::Spanish, SystemLanguage::Spanish},
        {SystemLanguage::SerboCroatian, SystemLanguage::English},
        {SystemLanguage::Unknown, SystemLanguage::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::SystemLanguageName(c.device)));
        // Wiping the preference is enough to make the next round a first start. The getter does
        // not fill the run's static, otherwise the second case would still answer English.
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::Save();
        DeviceSpeaks(c.device);
        EXPECT_EQ(OzLanguageManager::ContentsLanguage(), c.expected);
        EXPECT_EQ(SavedPreference(), static_cast<int>(c.expected));
        // Decided once: a device that changes its language later keeps the stored choice.
        DeviceSpeaks(SystemLanguage::Spanish == c.expected ? SystemLanguage::Korean : SystemLanguage::Spanish);
        EXPECT_EQ(OzLanguageManager::ContentsLanguage(), c.expected);
    }
}

TEST_F(ContentsLanguage, FrenchDeviceStoresTen) {
    DeviceSpeaks(SystemLanguage::French);
    OzLanguageManager::ContentsLanguage();
    // 10 is the number of English: the language decided on is stored, not the French the device
    // reported.
    EXPECT_EQ(SavedPreference(), 10);
}

TEST_F(ContentsLanguage, AStoredValueIsReturnedEvenWhenNotUsable) {
    // The key is spelled out here, so the test also fails if the getter starts to read another
    // name.
    engine::PlayerPrefs::SetInt("contentsLanguage", static_cast<int>(SystemLanguage::Japanese));
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::Japanese);
}

TEST_F(ContentsLanguage, SettingAUsableLanguageWinsAndIsSaved) {
    DeviceSpeaks(SystemLanguage::Korean);
    OzLanguageManager::SetContentsLanguage(SystemLanguage::Spanish);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::Spanish);
    // 34 is the number of Spanish, already in the file without a separate save call.
    EXPECT_EQ(SavedPreference(), 34);
    // This run's choice outranks whatever the preference says.
    engine::PlayerPrefs::SetInt("contentsLanguage", 23);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::Spanish);
}

TEST_F(ContentsLanguage, SettingAnUnusableLanguageLogsAndKeepsTheOldOne) {
    DeviceSpeaks(SystemLanguage::Korean);
    OzLanguageManager::SetContentsLanguage(SystemLanguage::English);
    OzLanguageManager::SetContentsLanguage(SystemLanguage::Japanese);
    EXPECT_TRUE(HasLine("'Japanese'은 설정할 수 있는 언어가 아닙니다.")) << LogText();
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::English);
    // The refused Japanese touched neither the static nor the file, which still holds 10 for
    // English.
    EXPECT_EQ(SavedPreference(), 10);

    // A number without a language name is refused in the same way, and the message then shows the
    // number itself.
    OzLanguageManager::SetContentsLanguage(static_cast<SystemLanguage>(77));
    EXPECT_TRUE(HasLine("'77'은 설정할 수 있는 언어가 아닙니다.")) << LogText();
}

TEST_F(ContentsLanguage, EveryChineseIsKeptAsChinese) {
    // Plain Chinese is not in this list, yet it is the answer below: both variants are usable and
    // are folded into the one value 6.
    OzLanguageManager::usableLanguages = {SystemLanguage::ChineseTraditional, SystemLanguage::ChineseSimplified};
    DeviceSpeaks(SystemLanguage::ChineseTraditional);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::Chinese);
    OzLanguageManager::SetContentsLanguage(SystemLanguage::ChineseSimplified);
    EXPECT_EQ(OzLanguageManager::ContentsLanguage(), SystemLanguage::Chinese);
    EXPECT_EQ(SavedPreference(), 6);
}

TEST_F(ContentsLanguage, LanguageCodesForFoldersAndKeys) {
    DeviceSpeaks(SystemLanguage::English);
    EXPECT_EQ(OzLanguageManager::GetLanguageCode(SystemLanguage::Unknown), "en");
    EXPECT_EQ(OzLanguageManager::GetLanguageCode(SystemLanguage::SerboCroatian), "en");
    EXPECT_EQ(OzLanguageManager::GetLanguageCode(static_cast<SystemLanguage>(43)), "en");
    EXPECT_EQ(OzLanguageManager::GetLanguageCode(SystemLanguage::ChineseTraditional), "zh");
    EXPECT_EQ(OzLanguageManager::GetLanguageCode(SystemLanguage::Romanian), "rm");
    DeviceSpeaks(SystemLanguage::Korean);
    // Unknown asks for the device's language at the time of the call. The answer was "en" a moment
    // ago and is "ko" now, so the earlier calls have fixed nothing.
    EXPECT_EQ(OzLanguageManager::GetLanguageCode(SystemLanguage::Unknown), "ko");
    DeviceSpeaks(SystemLanguage::Unknown);
    EXPECT_EQ(OzLanguageManager::GetLanguageCode(SystemLanguage::Unknown), "en");

    // The lookup underneath has no fallback: it returns nothing where the manager above answers
    // "en", and a direct caller has to handle that.
    EXPECT_EQ(LanguageCode::GetCode(SystemLanguage::Unknown), std::nullopt);
    EXPECT_EQ(LanguageCode::GetCode(SystemLanguage::SerboCroatian), std::nullopt);
    // A number below the range of the languages gives no code either.
    EXPECT_EQ(LanguageCode::GetCode(static_cast<SystemLanguage>(-1)), std::nullopt);
    EXPECT_EQ(LanguageCode::GetCode(SystemLanguage::Afrikaans), "af");
    EXPECT_EQ(LanguageCode::GetCode(SystemLanguage::Vietnamese), "vi");
    EXPECT_EQ(LanguageCode::GetCode(SystemLanguage::Spanish), "es");
}

// Italian has no name of its own in the table and reads "English", just as Unknown does.
TEST(LanguageNames, OwnNamesElseEnglish) {
    EXPECT_EQ(LanguageCode::GetLanguageName(SystemLanguage::Korean), "한국어");
    EXPECT_EQ(LanguageCode::GetLanguageName(SystemLanguage::Spanish), "Español");
    EXPECT_EQ(LanguageCode::GetLanguageName(SystemLanguage::ChineseSimplified), "中文");
    EXPECT_EQ(LanguageCode::GetLanguageName(SystemLanguage::Italian), "English");
    EXPECT_EQ(LanguageCode::GetLanguageName(SystemLanguage::Unknown), "English");
}

}  // namespace
