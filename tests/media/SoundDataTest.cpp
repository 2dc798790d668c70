/*
 * Checks the tables that turn a name into an audio clip: music and effect lists sharing one cache,
 * speech lists chosen by language, and plain name lists with clamped ranges. The early tests fill
 * the tables by hand; later ones build them from JSON or load them as assets from a temporary
 * resource folder. Speech lookups depend on a static contents language, which has to be set before
 * the lookup and is cleared after each test. A failed lookup gives null or an empty name and
 * leaves a log line, so both are checked.
 */
#include <gtest/gtest.h>

#include "MediaTestUtil.h"
#include "TestWorld.h"
#include "media/LocSoundData.h"
#include "media/MakeoverGameSoundName.h"
#include "media/SoundData.h"
#include "platform/Resources.h"
#include "services/device/OzLanguageManager.h"

using engine::SystemLanguage;
using media_test::Tone;
using Tamsel::Util::LocSoundData;
using Tamsel::Util::OzLanguageManager;
using Tamsel::Util::SoundData;

namespace {

class SoundTables : public testing_support::TestWorld {
protected:
    void TearDown() override {
        // The contents language is static; without the reset, the next test would inherit the one
        // set last.
        OzLanguageManager::contentslLanguage.reset();
        TestWorld::TearDown();
    }
};

TEST_F(SoundTables, AFoundClipIsCachedByNameAcrossLists) {
    SoundData data;
    auto music = Tone("Same", 0.2);
    auto effect = Tone("Same", 0.3);
    data.m_lstBGM = {Tone("BaseBGM", 0.1), music};
    data.m_lstSFX = {effect};
    // The cache is keyed by name alone. This lookup stores the music clip under "Same", and the
    // effect lookup after it gets that entry without reaching its own list.
    EXPECT_EQ(data.GetBGMClip("Same"), music);
    EXPECT_EQ(data.GetSFXClip("Same"), music) << "the first lookup decides for both lists";
    EXPECT_EQ(data.m_diCachingAudioClip.size(), 1u);
}

TEST_F(SoundTables, AMissIsLoggedEveryTimeAndNotCached) {
    SoundData data;
    data.m_lstSFX = {Tone("Bar", 0.1)};
    EXPECT_EQ(data.GetSFXClip("bar"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(data.GetSFXClip("bar"), nullptr);
    // A miss leaves no cache entry, so the second lookup searches again and logs a second line.
    EXPECT_EQ(CountLines("[Exception] Not find clip in list"), 2);
    EXPECT_TRUE(data.m_diCachingAudioClip.empty());
}

TEST_F(SoundTables, EmptyListsAnswerNoneWithTheirOwnLine) {
    SoundData data;
    EXPECT_EQ(data.GetBGMClip("BaseBGM"), nullptr);
    EXPECT_TRUE(HasLine("[Exception] BGN list is null or empty"));
    EXPECT_EQ(data.GetSFXClip("Bar"), nullptr);
    // For an empty list this gives a null pointer, not a pointer to an empty vector, so callers
    // have to check it. It logs the same line as the lookup before it, which makes two.
    EXPECT_EQ(data.GetSFXList(), nullptr);
    EXPECT_EQ(CountLines("[Exception] SFX list is null or empty"), 2);
    EXPECT_EQ(data.GetCommonClip("btn"), nullptr);
    EXPECT_TRUE(HasLine("[Exception] Common clip list is null or empty"));
    // The check for an empty list comes before the search, so an empty table does not also report
    // a clip that was not found.
    EXPECT_FALSE(HasLine("[Exception] Not find clip in list"));
}

TEST_F(SoundTables, SpeechComesFromTheContentsLanguagesList) {
    LocSoundData speech;
    speech.m_lstEN = {Tone("Intro01", 0.1), Tone("Intro02", 0.1)};
    speech.m_lstKO = {Tone("Intro01", 0.2)};
    speech.m_lstZH = {Tone("Intro01", 0.3)};
    // Each language with the list that must answer for it. The three Chinese variants share one
    // list, and a language whose list is empty or does not exist falls back to English.
    const struct {
        SystemLanguage language;
        const std::vector<Tamsel::Util::AudioClipRef>* list;
    } cases[] = {
        {SystemLanguage::Korean, &speech.m_lstKO},
        {SystemLanguage::ChineseTraditional, &speech.m_lstZH},
        {SystemLanguage::ChineseSimplified, &speech.m_lstZH},
        {SystemLanguage::Chinese, &speech.m_lstZH},
        {SystemLanguage::French, &speech.m_lstEN},
        {SystemLanguage::Spanish, &speech.m_lstEN},  // empty as a whole: English
        {SystemLanguage::Japanese, &speech.m_lstEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(engine::SystemLanguageName(c.language)));
        // Compares addresses, not contents, which shows exactly which list was chosen.
        EXPECT_EQ(&speech.GetList(c.language), c.list);
    }

    OzLanguageManager::contentslLanguage = SystemLanguage::ChineseTraditional;
    // All three lists hold an Intro01, so the language alone decides which clip comes back.
    EXPECT_EQ(speech.GetLocAudioClip("Intro01"), speech.m_lstZH[0]);
    OzLanguageManager::contentslLanguage = SystemLanguage::French;
    EXPECT_EQ(speech.GetLocAudioClip("Intro02"), speech.m_lstEN[1]);
    // Korean has recordings, just not this one: no English stand-in.
    OzLanguageManager::contentslLanguage = SystemLanguage::Korean;
    EXPECT_EQ(speech.GetLocAudioClip("Intro02"), nullptr);
    EXPECT_TRUE(HasLine("[Exception] Not find clip in list"));
}

TEST_F(SoundTables, ATableBuildsAnotherLanguagesSpeechOnlyWhenItIsAskedFor) {
    // The resolver records every path it is asked for, in order, which shows when clips are built
    // and how often.
    std::vector<std::string> built;
    auto resolve = [&built](const std::string& path) -> Tamsel::Util::AudioClipRef {
        built.push_back(path);
        // Paths ending in "gone" stand for missing clips. Others give a tone named after their
        // last part, so "res-en/Intro01" becomes "Intro01".
        return path.ends_with("gone") ? nullptr : Tone(path.substr(path.rfind('/') + 1), 0.1);
    };
    const engine::Json table = engine::Json::parse(R"({
      "m_lstEN": ["res-en/Intro01"], "m_lstKO": ["res-ko/Intro01", "res-ko/gone"],
      "m_lstES": ["res-es/Intro01"], "m_lstJA": []})");
    // Has to be set before FromJson(), which builds the English list and the list of the current
    // contents language straight away and leaves the others for later.
    OzLanguageManager::contentslLanguage = SystemLanguage::Spanish;
    auto speech = LocSoundData::FromJson(table, "speech", resolve);
    EXPECT_EQ(built, (std::vector<std::string>{"res-en/Intro01", "res-es/Intro01"}));
    ASSERT_EQ(speech->m_lstES.size(), 1u);
    EXPECT_EQ(speech->GetLocAudioClip("Intro01"), speech->m_lstES[0]);

    // The language changes in the settings while the table is held: its clips come then, once.
    OzLanguageManager::contentslLanguage = SystemLanguage::Korean;
    // Changing the language builds nothing by itself: the missing Korean clip is not reported
    // until the first lookup.
    EXPECT_FALSE(HasLine("[Audio] speech: no clip at 'res-ko/gone'"));
    ASSERT_TRUE(speech->GetLocAudioClip("Intro01"));
    EXPECT_EQ(speech->GetLocAudioClip("Intro01"), speech->m_lstKO[0]);
    // Two paths from the load plus two Korean ones. The second lookup used the list already built,
    // otherwise the count would be 6.
    EXPECT_EQ(built.size(), 4u);
    EXPECT_EQ(CountLines("[Audio] speech: no clip at 'res-ko/gone'"), 1);
    // An empty list still speaks English, and reading it built nothing.
    EXPECT_EQ(&speech->GetList(SystemLanguage::Japanese), &speech->m_lstEN);
    EXPECT_EQ(built.size(), 4u);
}

TEST_F(SoundTables, SpeechEntriesBelongToTheirLanguageAndEnglishToAll) {
    // The language is read from a whole folder name such as "res-ko" anywhere in the path.
    // "fires-ko/" contains the text "res-ko/" but is another folder, and a bare "res-ko" is a file
    // name. Paths without a language folder are spoken in every language.
    const struct {
        const char* path;
        SystemLanguage language;
        bool spoken;
    } cases[] = {
        {"res-ko/Intro01.wav", SystemLanguage::Korean, true},
        {"res-ko/Intro01.wav", SystemLanguage::Spanish, false},
        {"res-en/Intro01.wav", SystemLanguage::Spanish, true},
        {"speech/res-zh/Intro01.wav", SystemLanguage::ChineseTraditional, true},
        {"speech/res-zh/Intro01.wav", SystemLanguage::French, false},
        {"res-es/Intro01.wav", SystemLanguage::French, false},  // French speaks English
        {"sounds/bgm.wav", SystemLanguage::Korean, true},
        {"fires-ko/crackle.wav", SystemLanguage::Spanish, true},  // not a language folder
        {"res-ko", SystemLanguage::Spanish, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::string(engine::SystemLanguageName(c.language)));
        EXPECT_EQ(LocSoundData::IsSpokenIn(c.path, c.language), c.spoken);
    }
}

TEST_F(SoundTables, DataAssetsLoadFromTheResources) {
    testing_support::TempDir res;
    testing_support::WriteFile(res / "Game/Sounds/BaseBGM.clip.json", R"({"kind": "tone", "length": 0.2})");
    testing_support::WriteFile(res / "Game/Sounds/Bar.clip.json", R"({"kind": "pop", "length": 0.1})");
    testing_support::WriteFile(res / "Game/Speech/Intro01.clip.json", R"({"kind": "tone", "length": 0.3})");
    // The two notations lead to the same folder: "./Sounds/BaseBGM" counts from the table's own
    // folder, "Game/Sounds/Bar" from the resource root.
    testing_support::WriteFile(res / "Game/sound.sounddata.json",
                               R"({"m_lstBGM": ["./Sounds/BaseBGM"], "m_lstSFX": ["Game/Sounds/Bar", "Game/Sounds/Gone"]})");
    testing_support::WriteFile(res / "Game/speech.locsound.json", R"({"m_lstKO": ["./Speech/Intro01"]})");
    UseResources(res.str());
    // The loaders have to be registered before the first Load() of a table, because they turn the
    // JSON files into SoundData and LocSoundData.
    Tamsel::Util::RegisterSoundDataLoaders();

    auto data = engine::Resources::Load<SoundData>("Game/sound");
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->GetBGMClip(Tamsel::Util::MakeoverGameSoundName::BaseBGM));
    EXPECT_FLOAT_EQ(data->GetBGMClip("BaseBGM")->length(), 0.2f);
    EXPECT_TRUE(data->GetSFXClip(Tamsel::Util::MakeoverGameSoundName::Bar));
    // The entry without a clip is dropped, not kept as a null: two names were listed and one clip
    // remains.
    EXPECT_EQ(data->m_lstSFX.size(), 1u);
    EXPECT_TRUE(HasLine("[Audio] Game/sound: no clip at 'Game/Sounds/Gone'")) << LogText();

    auto speech = engine::Resources::Load<LocSoundData>("Game/speech");
    ASSERT_TRUE(speech);
    OzLanguageManager::contentslLanguage = SystemLanguage::Korean;
    EXPECT_TRUE(speech->GetLocAudioClip("Intro01"));
}

/// A name table of the kind the games derive.
class Names : public Tamsel::Util::SoundNames {
public:
    using SoundNames::GetNameInList;
    using SoundNames::GetRandomName;
    using SoundNames::GetRandomNameInRange;
};

TEST_F(SoundTables, NameListsClampAndLog) {
    const std::vector<std::string> three{"a", "b", "c"};
    const std::vector<std::string> none;
    // The range is clamped into the list and its end is exclusive. 5 to 9 leaves only the last
    // name, and -4 to 1 leaves only index 0, which makes these random picks predictable.
    EXPECT_EQ(Names::GetRandomNameInRange(&three, 5, 9), "c");
    EXPECT_EQ(Names::GetRandomNameInRange(&three, -4, 1), "a");
    EXPECT_EQ(Names::GetRandomNameInRange(&three, 1, 0), "b") << "an end below the start gives the start";
    // The picks are random, so they are repeated. The second check can fail only if the end, index
    // 2, were included.
    for (int i = 0; i < 20; ++i) {
        const std::string n = Names::GetRandomName(&three);
        EXPECT_TRUE(n == "a" || n == "b" || n == "c") << n;
        EXPECT_NE(Names::GetRandomNameInRange(&three, 0, 2), "c");
    }
    EXPECT_EQ(Names::GetNameInList(&three, 1), "b");

    EXPECT_EQ(Names::GetNameInList(&three, 3), "");
    EXPECT_TRUE(HasLine("[Exception] Name list index out of range"));
    EXPECT_EQ(Names::GetNameInList(&none, 0), "");
    EXPECT_EQ(Names::GetRandomName(nullptr), "");
    // An empty list and a null pointer log the same line, one for each of the two calls.
    EXPECT_EQ(CountLines("[Exception] Name list is null or empty"), 2);

    Names table;
    Tamsel::Util::SoundNames& base = table;
    // A table that overrides nothing answers each of these lookups with an empty name.
    EXPECT_EQ(base.GetNameInList(0), "");
    EXPECT_EQ(base.GetRandomName(), "");
    EXPECT_EQ(base.GetRandomNameInRange(0, 3), "");
}

}  // namespace
