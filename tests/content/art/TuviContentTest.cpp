// The face game's sound and speech: the sound table names a clip for every effect and piece of
// music the face game and the makeover machine play, each one synthesizes audibly; the speech
// table names every spoken clip the face game asks for in Korean, English and Spanish, and the
// clips built by espeak-ng decode.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Debug.h"
#include "platform/Json.h"
#include "platform/audio/AudioClip.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::Json;

// Both roots are macros that the build must define. The tables and sound descriptions are read
// from this one, the spoken WAV files from kGenerated.
const fs::path kContent = TUVI_CONTENT_DIR;
const fs::path kGenerated = TUVI_GENERATED_CONTENT_DIR;

// A file that does not open is recorded as a failure without ending the test, and the caller gets
// an empty object.
Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    return in ? Json::parse(in) : Json::object();
}

// Cuts after the last slash and before the first dot, so "a/b/Drop.x.json" gives "Drop". With no
// slash, npos + 1 wraps to 0 and the whole text is kept.
std::string ClipName(const std::string& address) {
    std::string file = address.substr(address.find_last_of('/') + 1);
    return file.substr(0, file.find('.'));
}

// Starts at zero, so a clip with no frames counts as silent and fails the loudness checks.
float Peak(const AudioClip& clip) {
    float peak = 0;
    for (float v : clip.MixerFrames()) peak = std::max(peak, std::fabs(v));
    return peak;
}

TEST(TuviSound, TableNamesEveryClipTheGamePlaysAndEachOneSynthesizes) {
    const Json table = ReadJson(kContent / "tuvi_stage_sound" / "tuvi_stage_sound.sounddata.json");
    std::map<std::string, std::string> music, effects;
    // Keyed by short name for the lookups below, while the value keeps the full address needed to
    // find the file.
    for (const auto& a : table["m_lstBGM"]) music[ClipName(a)] = a;
    for (const auto& a : table["m_lstSFX"]) effects[ClipName(a)] = a;
    for (const char* n : {"BaseBGM", "EndingBGM"}) EXPECT_TRUE(music.count(n)) << n;
    for (const char* n : {"TutorialIcon", "CheckButtonClick", "CheckButtonOn", "BubbleStart", "Shower", "Bar", "FreeTool",
                          "PurchaseTool", "ItemButton", "ColorChange", "ItemChange", "Drop", "EndingSFX01", "BubblePop",
                          "Fizz", "Sparkle"})
        EXPECT_TRUE(effects.count(n)) << n;
    // Clips named here must be marked seamless and are exempt from the length limit for effects.
    const std::set<std::string> loops = {"BaseBGM", "EndingBGM", "Shower", "FreeTool", "PurchaseTool"};
    // Capture starts before any clip loads, so that errors logged during loading or synthesis
    // reach the check after the loop.
    engine::Debug::BeginCapture();
    for (const auto* list : {&music, &effects}) {
        for (const auto& [name, address] : *list) {
            SCOPED_TRACE(name);
            const fs::path file = kContent / (address + ".json");
            ASSERT_TRUE(fs::is_regular_file(file));
            auto clip = AudioClip::Load(file.string());
            // Fatal, because the lines below dereference the clip.
            ASSERT_TRUE(clip);
            EXPECT_GT(Peak(*clip), 0.05f);
            EXPECT_LE(Peak(*clip), 0.95f);
            if (loops.count(name)) {
                EXPECT_TRUE(ReadJson(file).value("seamless", false));
            } else if (list == &effects) {
                EXPECT_LE(clip->length(), 1.5f) << "a reaction to a touch stays short";
            }
        }
    }
    for (const auto& e : engine::Debug::Captured()) EXPECT_NE(e.type, engine::LogType::Error) << e.message;
    engine::Debug::EndCapture();
}

TEST(TuviSpeech, EveryClipTheGameAsksForIsSpokenInThreeLanguages) {
    // Each pair is a name stem and a count: {"Intro0", 3} means Intro01, Intro02 and Intro03. The
    // stem carries the zero, so a count must stay below 10.
    const std::vector<std::pair<std::string, int>> series = {
        {"Intro0", 3},          {"IntroTutorial0", 5},   {"Stage01Tutorial0", 2},  {"Stage01StepOneVoice0", 3},
        {"Stage01Clear0", 1},   {"Stage02Tutorial0", 1}, {"Stage02Induce0", 3},    {"Stage03Tutorial0", 2},
        {"Stage03TwoTapVoice0", 2}, {"Stage04Tutorial0", 1}, {"Ending0", 4},       {"EndingSFX0", 6}};
    const Json table = ReadJson(kContent / "tuvi_stage_speech" / "tuvi_stage_speech.locsound.json");
    for (const auto& [list, code] : std::vector<std::pair<std::string, std::string>>{
             {"m_lstKO", "ko"}, {"m_lstEN", "en"}, {"m_lstES", "es"}}) {
        std::set<std::string> names;
        for (const auto& a : table[list]) names.insert(ClipName(a));
        for (const auto& [base, count] : series)
            for (int i = 1; i <= count; ++i) {
                const std::string name = base + std::to_string(i);
                EXPECT_TRUE(names.count(name)) << code << " lacks " << name;
                // The path is built from the language code and name, not from the table's address,
                // as in res-en/Intro01.wav. The table entry and the built file are thus checked
                // separately.
                auto clip = AudioClip::Load((kGenerated / "tuvi_stage_speech" / ("res-" + code) / (name + ".wav")).string());
                ASSERT_TRUE(clip) << code << " " << name;
                EXPECT_GT(clip->length(), 0.3f) << code << " " << name;
                EXPECT_GT(Peak(*clip), 0.05f) << code << " " << name;
            }
    }
}

}  // namespace
