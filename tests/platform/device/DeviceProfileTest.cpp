// Device profiles: the shipped files, partial files, overrides, the Screen, and bad profiles.
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/Screen.h"
#include "platform/device/Device.h"
#include "platform/device/DeviceProfile.h"

namespace {

using engine::Device;
using engine::DeviceProfile;
using engine::DeviceProfileError;
using testing_support::TempDir;
using testing_support::WriteFile;

// The current device is shared static state that also sets the Screen values, so it is reset
// before and after each test to keep one test's profile out of the next.
class DeviceProfileTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Device::Reset();
    }
    // Runs in the reverse order of SetUp: the device is reset while the world still exists.
    void TearDown() override {
        Device::Reset();
        TestWorld::TearDown();
    }
    // Counts captured entries of type Error, each comparison adding 0 or 1. Warnings and plain
    // messages do not count.
    int ErrorLines() const {
        int n = 0;
        for (const auto& e : engine::Debug::Captured()) n += e.type == engine::LogType::Error;
        return n;
    }
};

TEST_F(DeviceProfileTest, ShippedProfilesLoadByName) {
    struct Case {
        const char* name;
        int width, height;
        const char* country;
    };
    const Case cases[] = {
        {"phone-1920x1080", 1920, 1080, "KR"},
        {"phone-2400x1080", 2400, 1080, "US"},
        {"tablet-2048x1536", 2048, 1536, "ES"},
        {"phone-portrait-1080x2400", 1080, 2400, "GB"},
        {"default", 1920, 1080, "KR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceProfile p = DeviceProfile::Load(c.name);
        EXPECT_EQ(p.name, c.name);
        EXPECT_EQ(p.screen.width, c.width);
        EXPECT_EQ(p.screen.height, c.height);
        EXPECT_EQ(p.locale.country, c.country);
        // The safe area's right edge must not pass the screen's. For phone-2400x1080 that is 96 +
        // 2208 = 2304, within 2400.
        EXPECT_LE(p.screen.safeX + p.screen.safeWidth, p.screen.width);
    }
    EXPECT_EQ(ErrorLines(), 0) << LogText();
}

// LoadNamed throws on a bad profile instead of falling back, so the built-in default can't end up
// being compared with itself. Comparing the dumped JSON makes a mismatch show which field differs.
TEST_F(DeviceProfileTest, DefaultPhoneFileMatchesTheBuiltInDefault) {
    // The built-in default stands in when the file cannot be read, so the two must not drift apart.
    EXPECT_EQ(DeviceProfile::LoadNamed(DeviceProfile::kDefaultName).ToJson().dump(2), DeviceProfile::Default().ToJson().dump(2));
    // SetUp has just reset the device, so this is the profile a run gets when nothing else was
    // chosen.
    EXPECT_EQ(Device::Current().name, DeviceProfile::kDefaultName);
}

TEST_F(DeviceProfileTest, PartialFileKeepsDefaultsAndNormalisesCodes) {
    TempDir dir;
    WriteFile(dir / "mine.json",
              R"({"screen": {"width": 1200, "height": 1920, "safeArea": {"width": 1200, "height": 1800}},
                  "locale": {"language": "IW", "country": "il"},
                  "installedUrlSchemes": ["HTTPS", "kakaotalk"]})");
    // Load is given a path here and a bare name elsewhere. For a path the profile's name is the
    // file name without its extension, so mine.json gives mine.
    const DeviceProfile p = DeviceProfile::Load((dir / "mine.json").string());
    EXPECT_EQ(p.name, "mine");
    EXPECT_EQ(p.screen.width, 1200);
    EXPECT_EQ(p.screen.safeHeight, 1800);
    // The file has a screen group but no dpi in it, so defaults are filled in field by field and
    // not group by group.
    EXPECT_EQ(p.screen.dpi, DeviceProfile::Default().screen.dpi);
    // Language codes are lowered and country codes raised, whatever case the file uses. The old
    // code iw stays as it is and is not turned into he.
    EXPECT_EQ(p.locale.language, "iw");
    EXPECT_EQ(p.locale.country, "IL");
    EXPECT_EQ(p.installedUrlSchemes, (std::vector<std::string>{"https", "kakaotalk"}));
    EXPECT_EQ(p.os, DeviceProfile::Default().os);
}

TEST_F(DeviceProfileTest, OverridesSetOneFieldEach) {
    DeviceProfile p = DeviceProfile::Default();
    // Overrides normalise codes just as files do: kr is stored as KR.
    p.Override("locale.country", "kr");
    p.Override("screen.width", "2400");
    p.Override("screen.dpi", "480.5");
    // This relies on the width having been raised to 2400 first. The default safe area is 1920
    // wide, so its right edge moves to 80 + 1920 = 2000, which would lie outside the default 1920
    // screen.
    p.Override("screen.safeArea.x", "80");
    // The list is split at commas, spaces around an entry are trimmed and the empty entry after
    // the last comma is dropped, which leaves two schemes.
    p.Override("installedUrlSchemes", "https, kakaotalk ,");
    p.Override("nativeTestMode", "true");
    p.Override("systemLanguage", "Spanish");
    p.Override("launchUrl", "tamselmakeover://open?event=1");
    // ApplyOverride takes the key and the value in one string joined by an equals sign, where
    // Override takes them apart.
    p.ApplyOverride("freeStorageBytes=1024");
    EXPECT_EQ(p.locale.country, "KR");
    EXPECT_EQ(p.screen.width, 2400);
    EXPECT_FLOAT_EQ(p.screen.dpi, 480.5f);
    EXPECT_EQ(p.screen.safeX, 80);
    EXPECT_EQ(p.installedUrlSchemes, (std::vector<std::string>{"https", "kakaotalk"}));
    EXPECT_TRUE(p.nativeTestMode);
    EXPECT_EQ(p.systemLanguage, engine::SystemLanguage::Spanish);
    EXPECT_EQ(p.launchUrl, "tamselmakeover://open?event=1");
    EXPECT_EQ(p.freeStorageBytes, 1024);
}

TEST_F(DeviceProfileTest, BadOverridesThrowAndLeaveTheProfileAlone) {
    struct Case {
        const char* key;
        const char* value;
        const char* mentions;
    };
    // The cases cover a misspelt field, a group used as a field, and values of the wrong form or
    // range. 12a shows that a number must use up the whole text, and 5000 is wider than the
    // default 1920 screen.
    const Case cases[] = {
        {"locale.countyr", "KR", "unknown field 'locale.countyr'"},
        {"screen", "1", "is a group"},
        {"screen.width", "12a", "screen.width"},
        {"screen.width", "0", "screen.width"},
        {"nativeTestMode", "yes", "true or false"},
        {"screen.safeArea.width", "5000", "screen.safeArea.width"},
        {"systemLanguage", "Klingon", "Klingon"},
        {"installedUrlSchemes", "not a scheme", "not a link scheme"},
        {"freeStorageBytes", "-1", "freeStorageBytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        DeviceProfile p = DeviceProfile::Default();
        // The exception is caught by hand because its message is checked too: it has to tell the
        // user which field or value was wrong.
        try {
            p.Override(c.key, c.value);
            ADD_FAILURE() << "no error";
        } catch (const DeviceProfileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
        }
        // A refused override must change nothing, so a caller can catch the error and go on using
        // the same profile.
        EXPECT_EQ(p, DeviceProfile::Default());
    }
    DeviceProfile p = DeviceProfile::Default();
    EXPECT_THROW(p.ApplyOverride("no-equals-sign"), DeviceProfileError);
}

TEST_F(DeviceProfileTest, ActiveProfileSetsTheScreen) {
    Device::SetCurrent(DeviceProfile::Load("phone-2400x1080"));
    EXPECT_EQ(engine::Screen::width, 2400);
    EXPECT_EQ(engine::Screen::height, 1080);
    EXPECT_FLOAT_EQ(engine::Screen::dpi, 400);
    // The rectangle is x, y, width, height. 96 on the left and 2208 across leave 2400 - 96 - 2208
    // = 96 on the right.
    EXPECT_EQ(engine::Screen::safeArea, engine::Rect(96, 0, 2208, 1080));

    // An override on the active device has to reach both the Screen values and the stored profile,
    // or the two would disagree.
    Device::Override("screen.height", "1200");
    EXPECT_EQ(engine::Screen::height, 1200);
    EXPECT_EQ(Device::Current().screen.height, 1200);

    Device::Reset();
    EXPECT_EQ(engine::Screen::width, 1920);
    EXPECT_EQ(engine::Screen::safeArea, engine::Rect(0, 0, 1920, 1080));
}

TEST_F(DeviceProfileTest, BadProfileGivesOneClearErrorAndTheDefault) {
    TempDir dir;
    WriteFile(dir / "broken.json", "{ \"screen\": ");
    WriteFile(dir / "typo.json", R"({"screen": {"widht": 100}})");
    WriteFile(dir / "wrongtype.json", R"({"touchSupported": "yes"})");
    // The width is 100, but starting at 1900 the area ends at 2000, beyond the default width of
    // 1920 that applies because the file gives none.
    WriteFile(dir / "outside.json", R"({"screen": {"safeArea": {"x": 1900, "width": 100}}})");
    WriteFile(dir / "list.json", R"([1, 2])");
    // These 200000 bytes are under the size limit of 1048576, so it is the depth limit that must
    // stop them.
    WriteFile(dir / "deep.json", std::string(100000, '[') + std::string(100000, ']'));
    // This one is flat, valid JSON with 2097152 filler characters, so only its size can be the
    // reason for refusing it.
    WriteFile(dir / "huge.json", "{\"model\": \"" + std::string(2 * 1024 * 1024, 'x') + "\"}");
    struct Case {
        std::string nameOrFile;
        const char* reason;
    };
    const Case cases[] = {
        {(dir / "missing.json").string(), "cannot read the file"},
        {(dir / "broken.json").string(), "not valid JSON"},
        {(dir / "typo.json").string(), "unknown field 'screen.widht'"},
        {(dir / "wrongtype.json").string(), "field 'touchSupported' must be true or false"},
        {(dir / "outside.json").string(), "screen.safeArea.width"},
        {(dir / "list.json").string(), "must be a JSON object"},
        {(dir / "deep.json").string(), "nested deeper than 32 levels"},
        {(dir / "huge.json").string(), "larger than 1048576 bytes"},
        {"no-such-device", "no such profile"},
        {"bad name!", "is not a profile name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nameOrFile);
        // Capturing starts afresh for each case, so the count of one error below belongs to this
        // profile alone.
        engine::Debug::BeginCapture();
        const DeviceProfile p = DeviceProfile::LoadOrDefault(c.nameOrFile);
        EXPECT_EQ(p, DeviceProfile::Default());
        // This has to be an ASSERT: the next line takes the first captured entry, and front() on
        // an empty list is undefined.
        ASSERT_EQ(ErrorLines(), 1) << LogText();
        const std::string line = engine::Debug::Captured().front().message;
        EXPECT_NE(line.find(c.nameOrFile), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("using phone-1920x1080"), std::string::npos) << line;
    }
}

TEST_F(DeviceProfileTest, NamedProfilesStayInTheirFolder) {
    TempDir dir;
    WriteFile(dir / "Devices" / "ok.json", "{}");
    // The content is valid, so a refusal of this file can't be put down to bad JSON.
    WriteFile(dir / "secret.json", "{}");
    // The profile folder is static and outlives the test, so it is remembered here and put back at
    // the end for the tests that load shipped profiles.
    const std::string saved = DeviceProfile::ProfileFolder();
    DeviceProfile::SetProfileFolder((dir / "Devices").string());
    EXPECT_EQ(DeviceProfile::LoadNamed("ok").name, "ok");
    EXPECT_THROW(DeviceProfile::LoadNamed("..secret"), DeviceProfileError);
    EXPECT_THROW(DeviceProfile::LoadNamed("../secret"), DeviceProfileError);
    DeviceProfile::SetProfileFolder(saved);
}

}  // namespace
