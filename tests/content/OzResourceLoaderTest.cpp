/*
 * Checks which clip the resource loader picks for a path and a language, on a resource tree
 * written to a temporary folder before each test. The valid clips differ in length, so a single
 * number tells which file was loaded. The variant for the language is looked for first, then the
 * English one, then the plain path. Some tests look at the combined path and others at the clip
 * that comes out of it.
 */
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "content/OzResourceLoader.h"
#include "platform/Resources.h"
#include "platform/audio/AudioClip.h"
#include "platform/device/Device.h"

using engine::AudioClip;
using engine::SystemLanguage;
using Tamsel::Util::OzResourceLoader;

namespace {

/// A resource tree whose clips tell apart by length (in tenths of a second).
class ResourceLoader : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        Clip("Sounds/plain_only", 1);
        Clip("Sounds/voice", 2);
        Clip("Sounds/res-en/voice", 3);
        Clip("Sounds/res-es/voice", 4);
        Clip("Sounds/res-ko/hidden", 5);
        Clip("Sounds/res-en/hidden", 6);
        Clip("Sounds/hidden", 7);
        Clip("res-ko/rootless", 8);
        // A template where a Korean clip would be hides the English clip.
        testing_support::WriteFile(m_res / "Sounds/res-ko/voice.json", R"({"name": "voice"})");
        UseResources(m_res.str());
    }
    void TearDown() override {
        // The language override is static in the device and would otherwise pick the variants of
        // the next test.
        engine::Device::Reset();
        TestWorld::TearDown();
    }
    // The file's text gets the length in seconds: 3 tenths are written as 0.300000.
    void Clip(const std::string& path, int tenths) {
        testing_support::WriteFile(m_res / (path + ".clip.json"),
                                   R"({"kind": "tone", "length": )" + std::to_string(tenths / 10.0) + "}");
    }
    // Rounds instead of cutting off, since a length such as 0.3 may come back slightly below its
    // value and would then count as 2. No clip gives 0, a length that the tree never uses.
    static int Tenths(const std::shared_ptr<const AudioClip>& clip) {
        return clip ? static_cast<int>(std::lround(clip->length() * 10)) : 0;
    }
    static int Load(const std::string& path, std::optional<SystemLanguage> language) {
        return Tenths(OzResourceLoader::Load<AudioClip>(path, language));
    }

    testing_support::TempDir m_res;
};

TEST_F(ResourceLoader, PicksTheVariantThenEnglishThenThePlainAsset) {
    // "hidden" has Korean, English and plain files but no Japanese one, so Japanese gets 6, the
    // English clip, and not 7. "rootless" has no folder, so its variant lies directly under
    // res-ko.
    const struct {
        const char* path;
        std::optional<SystemLanguage> language;
        int tenths;
    } cases[] = {
        {"Sounds/plain_only", SystemLanguage::Korean, 1},
        {"Sounds/plain_only", SystemLanguage::Spanish, 1},
        {"Sounds/plain_only", SystemLanguage::SerboCroatian, 1},
        {"Sounds/voice", SystemLanguage::Spanish, 4},
        {"Sounds/voice", SystemLanguage::English, 3},
        {"Sounds/voice", SystemLanguage::French, 3},
        {"Sounds/voice", SystemLanguage::SerboCroatian, 3},
        {"Sounds/hidden", SystemLanguage::Korean, 5},
        {"Sounds/hidden", SystemLanguage::Japanese, 6},
        // Any asset at the Korean path is taken as the variant: the template there is no clip, so
        // the English clip is never tried and the plain one is used.
        {"Sounds/voice", SystemLanguage::Korean, 2},
        {"rootless", SystemLanguage::Korean, 8},
    };
    for (const auto& c : cases) {
        // The language is dereferenced here, so each case must name one. Loading without a
        // language has its own test below.
        SCOPED_TRACE(std::string(c.path) + " in " + std::string(engine::SystemLanguageName(*c.language)));
        EXPECT_EQ(Load(c.path, c.language), c.tenths);
    }
}

TEST_F(ResourceLoader, CombinesFolderCodeAndName) {
    EXPECT_EQ(OzResourceLoader::CombineResourcePath("Sounds/voice", SystemLanguage::Spanish), "Sounds/res-es/voice");
    // The file there is a template and not a clip. The path is chosen by whether any asset exists,
    // without regard to its type.
    EXPECT_EQ(OzResourceLoader::CombineResourcePath("Sounds/voice", SystemLanguage::Korean), "Sounds/res-ko/voice");
    EXPECT_EQ(OzResourceLoader::CombineResourcePath("Sounds/voice", SystemLanguage::Thai), "Sounds/res-en/voice");
    // No code: "Sounds/res-/voice" holds nothing, so English.
    EXPECT_EQ(OzResourceLoader::CombineResourcePath("Sounds/voice", SystemLanguage::SerboCroatian),
              "Sounds/res-en/voice");
    // Without a language the path comes back untouched, and not even the English folder is
    // considered.
    EXPECT_EQ(OzResourceLoader::CombineResourcePath("Sounds/voice", std::nullopt), "Sounds/voice");
    EXPECT_EQ(OzResourceLoader::CombineResourcePath("rootless", SystemLanguage::Korean), "res-ko/rootless");
}

TEST_F(ResourceLoader, AVariantWithoutCodeIsLookedForFirst) {
    // Written after UseResources and still found, so a test may add files to the tree later on.
    Clip("Sounds/res-/voice", 9);
    EXPECT_EQ(OzResourceLoader::CombineResourcePath("Sounds/voice", SystemLanguage::SerboCroatian),
              "Sounds/res-/voice");
    EXPECT_EQ(Load("Sounds/voice", SystemLanguage::SerboCroatian), 9);
}

TEST_F(ResourceLoader, WithoutALanguageTheDeviceLanguagePicks) {
    engine::Device::Override("systemLanguage", "Spanish");
    EXPECT_EQ(Load("Sounds/voice", std::nullopt), 4);
    // There is no res-de folder, so German falls back to the English clip, just as a language
    // passed in would.
    engine::Device::Override("systemLanguage", "German");
    EXPECT_EQ(Load("Sounds/voice", std::nullopt), 3);
    EXPECT_EQ(Load("Sounds/plain_only", std::nullopt), 1);
}

TEST_F(ResourceLoader, AMissingAssetIsNullWithOneLine) {
    EXPECT_EQ(OzResourceLoader::Load<AudioClip>("Sounds/none", SystemLanguage::Korean), nullptr);
    EXPECT_TRUE(HasLine("Sounds/none 이(가) 존재하지 않습니다.")) << LogText();
    // The fallback tries several paths, but the caller's path is reported once and not once for
    // each attempt.
    EXPECT_EQ(CountLines("Sounds/none 이(가) 존재하지 않습니다."), 1);
}

TEST_F(ResourceLoader, ABrokenClipIsOneErrorNamingTheFileAndNoClip) {
    // One file is valid JSON with text where the length should be a number; the other starts like
    // a WAV file and goes on with junk. Both must give null and not an empty clip.
    testing_support::WriteFile(m_res / "Sounds/broken.clip.json", R"({"kind": "tone", "length": "long"})");
    testing_support::WriteFile(m_res / "Sounds/noise.wav", "RIFF....WAVEjunk");
    EXPECT_EQ(OzResourceLoader::Load<AudioClip>("Sounds/broken", SystemLanguage::English), nullptr);
    EXPECT_EQ(OzResourceLoader::Load<AudioClip>("Sounds/noise", SystemLanguage::English), nullptr);
    // Counted per file name, so that one broken file logged twice cannot make up for the other not
    // being logged.
    int broken = 0, noise = 0;
    for (const auto& e : engine::Debug::Captured()) {
        if (e.message.find("broken.clip.json") != std::string::npos) ++broken;
        if (e.message.find("noise.wav") != std::string::npos) ++noise;
    }
    EXPECT_EQ(broken, 1) << LogText();
    EXPECT_EQ(noise, 1) << LogText();
}

}  // namespace
