// The main theme and a button click through the real mixer, headless: the
// recorded mix holds sound exactly where something plays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "MediaTestUtil.h"
#include "TestWorld.h"
#include "content/OzResourceLoader.h"
#include "media/CommonDataPath.h"
#include "media/OzSoundManager.h"
#include "platform/audio/AudioEngine.h"

using Tamsel::Util::CommonDataPath;
using Tamsel::Util::OzSoundManager;

namespace {

// Limits for the RMS level of a stretch of the mix: below kSilent counts as silence, above
// kAudible as sound. They lie a factor of 200 apart, so a level in between fails either check.
constexpr double kSilent = 1e-4;
constexpr double kAudible = 0.02;

class SoundMix : public testing_support::TestWorld {};

TEST_F(SoundMix, ThemeAndClickAreHeardWhereTheyPlayAndNowhereElse) {
    auto* audio = engine::AudioEngine::Instance();
    ASSERT_NE(audio, nullptr);
    // Pins the run to the silent backend, so the result does not hang on the machine's sound
    // output.
    ASSERT_EQ(audio->backend(), engine::AudioBackend::Silent);
    auto* sound = OzSoundManager::Instance();
    audio->StartRecording();

    // The calls below lay out the file: silence to 0.5 s, the theme to 2.0 s, silence to 3.0 s,
    // then the click until the end at 3.5 s. The windows checked later follow from these lengths
    // and have to change with them.
    RunFor(0.5);
    sound->PlayBGM(std::string(CommonDataPath::COMMON_SOUND_BASE) + CommonDataPath::BGM_MAIN, 1.0f);
    RunFor(1.5);
    sound->StopBGM();
    RunFor(1.0);
    ASSERT_TRUE(sound->PlaySound(CommonDataPath::COMMON_BTN_SOUND, 1.0f));
    RunFor(0.5);

    const auto file = dataDir() / "mix.wav";
    ASSERT_TRUE(audio->WriteWav(file.string()));
    const auto wav = media_test::ReadWav(file.string());
    ASSERT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.channels, 2);
    EXPECT_NEAR(wav.seconds(), 3.5, 0.02);
    // The windows around the theme keep up to 0.05 s clear of its start and stop, so a block
    // boundary in the mixer does not upset them.
    EXPECT_LT(wav.Rms(0.0, 0.49), kSilent) << "before the theme";
    EXPECT_GT(wav.Rms(0.55, 1.95), kAudible) << "the theme";
    EXPECT_LT(wav.Rms(2.05, 2.99), kSilent) << "after StopBGM";
    EXPECT_GT(wav.Rms(3.0, 3.1), kAudible) << "the click";
    // The click has to have died away within 0.3 s of its start.
    EXPECT_LT(wav.Rms(3.3, 3.49), kSilent) << "after the click";
    // Every stretch of the theme carries sound: no gaps in the tune.
    for (double t = 0.55; t < 1.9; t += 0.25) EXPECT_GT(wav.Rms(t, t + 0.25), kAudible / 2) << t;
}

TEST_F(SoundMix, TheGuideSpeaksEveryContentsLanguage) {
    using engine::SystemLanguage;
    for (const char* name : {"wub_title", "wub_narration01", "wub_narration02"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(CommonDataPath::COMMON_SOUND_BASE) + name;
        // The path is the same in all four loads; the language argument alone decides which
        // recording is found.
        auto ko = Tamsel::Util::OzResourceLoader::Load<engine::AudioClip>(path, SystemLanguage::Korean);
        auto en = Tamsel::Util::OzResourceLoader::Load<engine::AudioClip>(path, SystemLanguage::English);
        auto es = Tamsel::Util::OzResourceLoader::Load<engine::AudioClip>(path, SystemLanguage::Spanish);
        auto fr = Tamsel::Util::OzResourceLoader::Load<engine::AudioClip>(path, SystemLanguage::French);
        ASSERT_TRUE(ko && en && es && fr);
        EXPECT_NE(ko, en);
        EXPECT_NE(es, en);
        EXPECT_EQ(fr, en) << "a language without recordings hears English";
        // French is left out because it was just shown to be the English clip.
        for (const auto& clip : {ko, en, es}) {
            EXPECT_EQ(clip->name(), name);
            EXPECT_GT(clip->length(), 1.5f);
            float peak = 0;
            // Takes the largest absolute sample of the clip. The bounds below reject both a nearly
            // silent recording and one that reaches full scale.
            for (float v : clip->MixerFrames()) peak = std::max(peak, std::abs(v));
            EXPECT_GT(peak, 0.2f);
            EXPECT_LT(peak, 0.99f) << "no clipping";
        }
    }
}

#ifdef MAKEOVER_EXECUTABLE
/// The executable with --audio-out on a scene whose only sounds start with it: two one-shot clips.
TEST(SoundMixExecutable, AudioOutWritesTheHeadlessMix) {
    namespace fs = std::filesystem;
    testing_support::TempDir dir;
    fs::create_directories(dir / "assets/Resources");
    // Brings in the common clips but no scenes, so the scene written next is the only one in this
    // asset folder.
    fs::copy(testing_support::AssetDir() + "/Resources/Common", dir / "assets/Resources/Common",
             fs::copy_options::recursive);
    // "Quiet" holds the theme with playOnAwake off. If it started anyway, the silence expected
    // after the two short clips would be broken.
    testing_support::WriteFile(dir / "assets/Resources/Scenes/SoundCheck.json", R"({
  "name": "SoundCheck",
  "objects": [
    {"name": "Click", "components": [{"type": "AudioSource", "clip": "Common/Sounds/btn"}]},
    {"name": "Swish", "components": [{"type": "AudioSource", "clip": "Common/Sounds/scroll_u", "volume": 0.8}]},
    {"name": "Quiet", "components": [{"type": "AudioSource", "clip": "Common/Sounds/bgm_main", "playOnAwake": false}]}
  ]
})");
    const auto out = dir / "out.wav";
    // The paths are in single quotes for the shell, and the executable's path is a string literal
    // joined in at compile time. Assets, data, log and recording all stay in the temporary folder.
    const std::string command = "MAKEOVER_ASSETS='" + (dir / "assets").string() + "' '" MAKEOVER_EXECUTABLE
                                "' --headless --scene SoundCheck --seconds 2 --data-dir '" +
                                (dir / "data").string() + "' --log '" + (dir / "log.txt").string() +
                                "' --audio-out '" + out.string() + "'";
    // The log is printed on failure, since the child process leaves no other trace in the test's
    // output.
    ASSERT_EQ(std::system(command.c_str()), 0) << testing_support::ReadFile(dir / "log.txt");
    const auto wav = media_test::ReadWav(out.string());
    ASSERT_EQ(wav.rate, 48000) << testing_support::ReadFile(dir / "log.txt");
    EXPECT_NEAR(wav.seconds(), 2.0, 0.05);
    // Both clips start with the scene, so the sound lies at the very beginning, and both have to
    // be over by 0.6 s.
    EXPECT_GT(wav.Rms(0.0, 0.3), kAudible);
    EXPECT_LT(wav.Rms(0.6, 1.95), kSilent);
}
#endif

}  // namespace
