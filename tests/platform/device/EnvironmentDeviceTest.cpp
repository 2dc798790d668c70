// The default device of a desktop run follows the user's locale and time zone.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "TestWorld.h"
#include "platform/device/DeviceProfile.h"

namespace {

using engine::DeviceProfile;
using engine::SystemLanguage;

// Stands in for the process environment. An unset name gives a null pointer, as getenv does, and a
// set one points into the map, which outlives the call. The default root does not exist, so the
// time zone files of the machine running the tests play no part.
DeviceProfile FromTable(const std::map<std::string, std::string>& vars, const std::string& root = "/nonexistent") {
    return DeviceProfile::FromEnvironment(
        [&vars](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        },
        root);
}

TEST(EnvironmentDevice, LocaleVariablesInPosixOrder) {
    struct Case {
        std::map<std::string, std::string> vars;
        const char* language;
        const char* country;
        SystemLanguage system;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG, and an empty variable counts as unset.
    // Encoding and modifier are cut off, so de_DE@euro gives de and DE. C, POSIX, nothing set or a
    // malformed language all give English without a country: the KR in ../../etc_KR is dropped
    // too.
    const Case cases[] = {
        {{{"LANG", "ko_KR.UTF-8"}}, "ko", "KR", SystemLanguage::Korean},
        {{{"LANG", "ko_KR.UTF-8"}, {"LC_MESSAGES", "es_MX.UTF-8"}}, "es", "MX", SystemLanguage::Spanish},
        {{{"LANG", "ko_KR.UTF-8"}, {"LC_MESSAGES", "es_MX"}, {"LC_ALL", "en_GB.UTF-8"}}, "en", "GB", SystemLanguage::English},
        {{{"LC_ALL", ""}, {"LANG", "de_DE@euro"}}, "de", "DE", SystemLanguage::German},
        {{{"LANG", "C.UTF-8"}}, "en", "", SystemLanguage::English},
        {{{"LANG", "POSIX"}}, "en", "", SystemLanguage::English},
        {{}, "en", "", SystemLanguage::English},
        {{{"LANG", "zh_TW.UTF-8"}}, "zh", "TW", SystemLanguage::ChineseTraditional},
        {{{"LANG", "zh_CN"}}, "zh", "CN", SystemLanguage::ChineseSimplified},
        {{{"LANG", "ja"}}, "ja", "", SystemLanguage::Japanese},
        {{{"LANG", "../../etc_KR"}}, "en", "", SystemLanguage::English},
    };
    for (const Case& c : cases) {
        const DeviceProfile p = FromTable(c.vars);
        SCOPED_TRACE(p.locale.language + "_" + p.locale.country);
        EXPECT_EQ(p.locale.language, c.language);
        EXPECT_EQ(p.locale.country, c.country);
        EXPECT_EQ(p.systemLanguage, c.system);
        // The rest is the default phone.
        EXPECT_EQ(p.screen, DeviceProfile::Default().screen);
    }
}

TEST(EnvironmentDevice, TimeZoneFromTzThenTheSystemFiles) {
    testing_support::TempDir root;
    // A leading colon is allowed in TZ and is not part of the zone name.
    EXPECT_EQ(FromTable({{"TZ", ":Asia/Seoul"}}, root.str()).timeZone, "Asia/Seoul");
    // The root is still empty and TZ is unset, so the zone stays blank instead of being guessed.
    EXPECT_EQ(FromTable({}, root.str()).timeZone, "");

    std::filesystem::create_directories(root / "etc");
    std::filesystem::create_symlink("/usr/share/zoneinfo/America/Mexico_City", root / "etc/localtime");
    // The zone name is the part of the link's target that follows zoneinfo/.
    EXPECT_EQ(FromTable({}, root.str()).timeZone, "America/Mexico_City");
    testing_support::WriteFile(root / "etc/timezone", "Europe/Madrid\n");
    // With both files present etc/timezone wins over the localtime link, and its trailing newline
    // is trimmed.
    EXPECT_EQ(FromTable({}, root.str()).timeZone, "Europe/Madrid");
    EXPECT_EQ(FromTable({{"TZ", "Asia/Seoul"}}, root.str()).timeZone, "Asia/Seoul");
    // A TZ that is not a zone name (a rule, a path outside the zone folder) falls through.
    EXPECT_EQ(FromTable({{"TZ", "../../etc/passwd"}}, root.str()).timeZone, "Europe/Madrid");

    // A profile's own zone is read back and checked like any field.
    DeviceProfile p = DeviceProfile::Default();
    p.Override("timeZone", "Asia/Seoul");
    EXPECT_EQ(p.timeZone, "Asia/Seoul");
    EXPECT_THROW(p.Override("timeZone", "a b"), engine::DeviceProfileError);
}

}  // namespace
