// The hair game's sound and speech content, and its download keys as the game gets them: the sound
// table names a clip for every effect and piece of music the game plays, the lines file and the
// speech table cover every spoken name in Korean, English and Spanish, the spoken clips built by
// espeak-ng decode, and the built bundles, served on loopback, give the game its clips and its
// templates their art by address.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ContentServerFixture.h"
#include "TestWorld.h"
#include "media/LocSoundData.h"
#include "media/SoundData.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Template.h"
#include "platform/addressables/Addressables.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAssets.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Image.h"
#include "services/device/OzLanguageManager.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::Json;
using Tamsel::Util::LocSoundData;
using Tamsel::Util::OzLanguageManager;
using Tamsel::Util::SoundData;

const fs::path kContent = MIRO_CONTENT_DIR;
const fs::path kGenerated = MIRO_GENERATED_CONTENT_DIR;
const fs::path kLines = MIRO_SPEECH_LINES;

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return Json::parse(in);
}

// What the hair game and the makeover machine play from the sound table.
const std::vector<std::string> kMusic = {"BaseBGM", "EndingBGM"};
const std::vector<std::string> kEffects = {"TutorialIcon", "CheckButtonClick", "CheckButtonOn", "BubbleStart", "Shower",
                                           "Bar",          "FreeTool",         "PurchaseTool",  "ItemButton",  "ColorChange",
                                           "ItemChange",   "EndingSFX01",      "EndingSFX02"};
// Played over and over while a tool is held, or as music: they must join up without a click.
const std::set<std::string> kLoops = {"BaseBGM", "EndingBGM", "Shower", "FreeTool", "PurchaseTool"};

/// Every spoken name: a base and the numbers the game asks for.
std::vector<std::string> SpokenNames() {
    const std::vector<std::pair<std::string, int>> series = {
        {"Intro0", 3},          {"IntroTutorial0", 5},       {"Stage01Tutorial0", 2}, {"Stage01StepOneVoice0", 3},
        {"Stage02Tutorial0", 1}, {"Stage02Induce0", 3},      {"Stage03Tutorial0", 2}, {"Stage04Tutorial0", 1},
        {"Ending0", 3},         {"EndingTap0", 4}};
    std::vector<std::string> names;
    for (const auto& [base, count] : series)
        for (int i = 1; i <= count; ++i) names.push_back(base + std::to_string(i));
    return names;
}

const std::vector<std::pair<std::string, std::string>> kLanguageLists = {{"m_lstKO", "ko"}, {"m_lstEN", "en"}, {"m_lstES", "es"}};

/// "miro_stage_sound/Bar.clip" -> "Bar".
std::string ClipName(const std::string& address) {
    std::string file = address.substr(address.find_last_of('/') + 1);
    return file.substr(0, file.find('.'));
}

float Peak(const AudioClip& clip) {
    float peak = 0;
    for (float v : clip.MixerFrames()) peak = std::max(peak, std::fabs(v));
    return peak;
}

TEST(MiroSound, TableNamesEveryClipTheGamePlaysAndEachOneSynthesizes) {
    const Json table = ReadJson(kContent / "miro_stage_sound" / "miro_stage_sound.sounddata.json");
    std::map<std::string, std::string> music, effects;  // name -> address
    for (const auto& a : table["m_lstBGM"]) music[ClipName(a)] = a;
    for (const auto& a : table["m_lstSFX"]) effects[ClipName(a)] = a;
    for (const auto& n : kMusic) EXPECT_TRUE(music.count(n)) << n;
    for (const auto& n : kEffects) EXPECT_TRUE(effects.count(n)) << n;

    engine::Debug::BeginCapture();
    for (const auto* list : {&music, &effects}) {
        for (const auto& [name, address] : *list) {
            SCOPED_TRACE(name);
            const fs::path file = kContent / (address + ".json");
            ASSERT_TRUE(fs::is_regular_file(file)) << "the table names " << address;
            const Json descriptor = ReadJson(file);
            auto clip = AudioClip::Load(file.string());
            ASSERT_TRUE(clip);
            EXPECT_EQ(clip->samples(), std::lround(descriptor["length"].get<double>() * 48000));
            // Audible, and never at full scale: effects play over the music and the speech.
            EXPECT_GT(Peak(*clip), 0.05f);
            EXPECT_LE(Peak(*clip), 0.95f);
            if (kLoops.count(name)) {
                EXPECT_TRUE(descriptor.value("seamless", false));
            } else if (list == &effects) {
                EXPECT_LE(clip->length(), 1.5f) << "a reaction to a touch stays short";
            }
        }
    }
    for (const auto& e : engine::Debug::Captured()) EXPECT_NE(e.type, engine::LogType::Error) << e.message;
    engine::Debug::EndCapture();
}

TEST(MiroSpeech, LinesCoverEverySpokenNameInThreeLanguagesAndTheTableListsThem) {
    const Json lines = ReadJson(kLines);
    std::vector<std::string> inLines;
    for (const auto& clip : lines["clips"]) {
        const std::string path = clip["path"];
        ASSERT_EQ(path.rfind("miro_stage_speech/", 0), 0u) << path;
        const std::string name = path.substr(path.find('/') + 1);
        inLines.push_back(name);
        for (const auto& [list, code] : kLanguageLists) {
            ASSERT_TRUE(clip["lines"].contains(code)) << name << " has no " << code << " line";
            EXPECT_FALSE(clip["lines"][code].get<std::string>().empty()) << name;
        }
        // Miro speaks with a voice of its own; the others are the guide's.
        const Json& voices = clip.contains("speaker") ? lines["speakers"][clip["speaker"].get<std::string>()] : lines["voices"];
        for (const auto& [list, code] : kLanguageLists) EXPECT_TRUE(voices.contains(code)) << name << " " << code;
    }
    for (const auto& name : SpokenNames())
        EXPECT_NE(std::find(inLines.begin(), inLines.end(), name), inLines.end()) << name << " is never spoken";

    // The table of the download key lists exactly the spoken clips, in the lines' order, per language.
    const Json table = ReadJson(kContent / "miro_stage_speech" / "miro_stage_speech.locsound.json");
    EXPECT_EQ(table.size(), kLanguageLists.size()) << "languages without lines speak English";
    for (const auto& [list, code] : kLanguageLists) {
        std::vector<std::string> expected;
        for (const auto& name : inLines) expected.push_back("miro_stage_speech/res-" + code + "/" + name);
        EXPECT_EQ(table[list].get<std::vector<std::string>>(), expected) << list;
    }
}

TEST(MiroSpeech, SpokenClipsBuiltByTheSpeechStepDecode) {
    const Json lines = ReadJson(kLines);
    for (const auto& clip : lines["clips"]) {
        const std::string name = clip["path"].get<std::string>().substr(std::string("miro_stage_speech/").size());
        for (const auto& [list, code] : kLanguageLists) {
            const fs::path wav = kGenerated / "miro_stage_speech" / ("res-" + code) / (name + ".wav");
            auto decoded = AudioClip::Load(wav.string());
            ASSERT_TRUE(decoded) << wav;
            EXPECT_EQ(decoded->name(), name);
            // Short sentences for small children; the ordered speeches wait for exactly this length.
            EXPECT_GT(decoded->length(), 0.4f) << wav;
            EXPECT_LT(decoded->length(), 8.0f) << wav;
            EXPECT_GT(Peak(*decoded), 0.1f) << wav;
            // The guide's goodbye plays while the intro's last 1.5 s run out, then the first
            // stage stops whatever is still speaking: it must end in time to be heard whole.
            if (name == "IntroTutorial05") {
                EXPECT_LE(decoded->length(), 1.5f) << wav;
            }
        }
    }
}

/// The hair game's keys (content/miro_*, with the generated speech merged in), built, served and
/// downloaded under the game's label.
class MiroBundles : public testing_support::TestWorld {
protected:
    static void SetUpTestSuite() {
        s_sources = std::make_unique<tools_test::TempDir>();
        const fs::path merged = s_sources->path() / "content";
        fs::create_directories(merged);
        for (const auto& e : fs::directory_iterator(kContent))
            if (e.is_directory() && e.path().filename().string().rfind("miro_", 0) == 0)
                fs::copy(e.path(), merged / e.path().filename(), fs::copy_options::recursive);
        fs::copy(kGenerated / "miro_stage_speech", merged / "miro_stage_speech", fs::copy_options::recursive);
        s_server = std::make_unique<addressables_test::ContentServer>(merged);
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_sources.reset();
    }
    void SetUp() override {
        TestWorld::SetUp();
        Tamsel::Util::RegisterSoundDataLoaders();
        engine::Addressables::SetRemoteLoadPath(s_server->base() + "/");
        auto op = engine::Addressables::DownloadDependenciesAsync("lb_miro");
        ASSERT_TRUE(addressables_test::RunUntil(engine(), [&] { return op.IsDone(); }));
        ASSERT_EQ(op.Status(), engine::AsyncOperationStatus::Succeeded) << op.OperationException();
    }
    void TearDown() override {
        OzLanguageManager::contentslLanguage.reset();
        TestWorld::TearDown();
    }

    static inline std::unique_ptr<tools_test::TempDir> s_sources;
    static inline std::unique_ptr<addressables_test::ContentServer> s_server;
};

TEST_F(MiroBundles, SoundAndSpeechTablesGiveTheGameItsClips) {
    auto sound = engine::Addressables::LoadCached<SoundData>("miro_stage_sound");
    ASSERT_TRUE(sound);
    for (const auto& n : kMusic) EXPECT_TRUE(sound->GetBGMClip(n)) << n;
    for (const auto& n : kEffects) EXPECT_TRUE(sound->GetSFXClip(n)) << n;

    auto speech = engine::Addressables::LoadCached<LocSoundData>("miro_stage_speech");
    ASSERT_TRUE(speech);
    std::map<std::string, double> lengths;  // per language, one clip: the languages differ
    for (auto [language, code] : {std::pair{engine::SystemLanguage::Korean, "ko"}, std::pair{engine::SystemLanguage::English, "en"},
                                  std::pair{engine::SystemLanguage::Spanish, "es"}}) {
        OzLanguageManager::SetContentsLanguage(language);
        for (const auto& name : SpokenNames()) {
            auto clip = speech->GetLocAudioClip(name);
            ASSERT_TRUE(clip) << code << " " << name;
        }
        const auto wav = AudioClip::Load((kGenerated / "miro_stage_speech" / (std::string("res-") + code) / "Intro02.wav").string());
        EXPECT_EQ(speech->GetLocAudioClip("Intro02")->samples(), wav->samples()) << code;
        lengths[code] = wav->lengthSeconds();
    }
    EXPECT_NE(lengths["ko"], lengths["en"]);
    // Languages without recordings of their own speak English.
    EXPECT_EQ(&speech->GetList(engine::SystemLanguage::Japanese), &speech->m_lstEN);
    EXPECT_FALSE(HasLineContaining("[Exception]")) << LogText();
}

TEST_F(MiroBundles, TemplatesNameTheArtByItsAddress) {
    const Json root = Json::parse(R"({
      "name": "art_probe",
      "children": [
        {"name": "check", "components": [{"type": "SpriteRenderer", "sprite": "miro_art/ui/btn_check"}]},
        {"name": "missing", "components": [{"type": "SpriteRenderer", "sprite": "miro_art/ui/no_such_sprite"}]},
        {"name": "ui", "rect": {}, "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay"}],
         "children": [{"name": "skip", "rect": {}, "components": [{"type": "Image", "sprite": "miro_art/ui/btn_skip"}]}]}
      ]})");
    engine::Template probe("art_probe", "art_probe.json", root);
    ASSERT_TRUE(probe.Instantiate());
    auto* check = engine::GameObject::Find("check")->GetComponent<engine::SpriteRenderer>();
    ASSERT_TRUE(check && check->sprite);
    EXPECT_EQ(check->sprite->Name(), "btn_check");
    EXPECT_EQ(check->sprite->Rect().w, 240);
    auto* skip = engine::GameObject::Find("skip")->GetComponent<engine::Image>();
    ASSERT_TRUE(skip && skip->sprite);
    EXPECT_EQ(skip->sprite->Name(), "btn_skip");
    // A wrong address is one error line and the placeholder, as for a wrong resource path.
    auto* missing = engine::GameObject::Find("missing")->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(missing->sprite, engine::Sprite::Placeholder());
    int errors = 0;
    for (const auto& e : engine::Debug::Captured()) errors += e.type == engine::LogType::Error;
    EXPECT_EQ(errors, 1) << LogText();
    EXPECT_TRUE(HasLineContaining("no sprite at 'miro_art/ui/no_such_sprite'")) << LogText();
}

}  // namespace
