/*
 * Checks the tree of mixer groups: finding groups, setting volumes through exposed parameters, and
 * building a mixer from JSON. A parameter changes the decibel value of one group, and a group's
 * gain is the product of its own factor and those of its parents, so a change at the top reaches
 * everything below. Descriptions that break a rule must give a null mixer and one logged line.
 */
#include "platform/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AudioTestUtil.h"
#include "platform/Debug.h"

namespace {

using engine::AudioMixer;

// Reduces groups to their paths, so that a failed comparison prints readable names. The order is
// kept and is therefore part of what is checked.
std::vector<std::string> Paths(const std::vector<std::shared_ptr<engine::AudioMixerGroup>>& groups) {
    std::vector<std::string> out;
    for (const auto& g : groups) out.push_back(g->path());
    return out;
}

// FindMatchingGroups takes a path from the root and returns that group with everything below it.
// Path parts must match whole, so Mast finds nothing, and BGM fails because it does not start at
// the root. FindGroup, by contrast, takes the bare name.
TEST(AudioMixerTest, GroupsMatchByPathBelowAGivenGroup) {
    auto mixer = AudioMixer::CreateDefault();
    ASSERT_TRUE(mixer);
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("Master")),
              (std::vector<std::string>{"Master", "Master/BGM", "Master/SFX"}));
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("Master/BGM")), (std::vector<std::string>{"Master/BGM"}));
    EXPECT_TRUE(mixer->FindMatchingGroups("Mast").empty());
    EXPECT_TRUE(mixer->FindMatchingGroups("BGM").empty());
    EXPECT_EQ(mixer->FindGroup("SFX")->parent(), mixer->FindGroup("Master").get());
    EXPECT_EQ(mixer->FindGroup("Nope"), nullptr);
    // The names come back in alphabetical order.
    EXPECT_EQ(mixer->exposedParameters(), (std::vector<std::string>{"BGMVolume", "MasterVolume", "SFXVolume"}));
}

// Volumes are set in decibels and read back as linear factors: gain = 10^(dB / 20), multiplied up
// to the root.
TEST(AudioMixerTest, ExposedParametersSetGroupVolumesThatMultiplyDownTheTree) {
    auto mixer = AudioMixer::CreateDefault();
    auto master = mixer->FindGroup("Master"), bgm = mixer->FindGroup("BGM"), sfx = mixer->FindGroup("SFX");
    EXPECT_FLOAT_EQ(bgm->gain(), 1.0f);

    ASSERT_TRUE(mixer->SetFloat("BGMVolume", -6.0f));
    EXPECT_NEAR(bgm->gain(), 0.5012f, 1e-4);
    EXPECT_FLOAT_EQ(sfx->gain(), 1.0f);
    ASSERT_TRUE(mixer->SetFloat("MasterVolume", -6.0f));
    // Two steps of -6 dB add up to -12 dB, or 0.5012 * 0.5012 = 0.2512. SFX has only the master's
    // -6 dB.
    EXPECT_NEAR(bgm->gain(), 0.2512f, 1e-4);
    EXPECT_NEAR(sfx->gain(), 0.5012f, 1e-4);
    float v = 0;
    // Reads back the group's own setting: still -6, not the -12 that results together with the
    // master.
    ASSERT_TRUE(mixer->GetFloat("BGMVolume", v));
    EXPECT_FLOAT_EQ(v, -6.0f);

    // The range is the settings' range; the floor is silence.
    mixer->SetFloat("MasterVolume", 30.0f);
    mixer->GetFloat("MasterVolume", v);
    EXPECT_FLOAT_EQ(v, 20.0f);
    mixer->SetFloat("MasterVolume", -100.0f);
    mixer->GetFloat("MasterVolume", v);
    EXPECT_FLOAT_EQ(v, -80.0f);
    // The lowest setting counts as exact silence; by the formula, -80 dB would still be 0.0001.
    EXPECT_EQ(master->gain(), 0.0f);
    EXPECT_EQ(sfx->gain(), 0.0f);

    ASSERT_TRUE(mixer->ClearFloat("MasterVolume"));
    ASSERT_TRUE(mixer->ClearFloat("BGMVolume"));
    EXPECT_FLOAT_EQ(bgm->gain(), 1.0f);

    // A marker value: GetFloat must leave its output alone when the parameter does not exist.
    v = 123.0f;
    // Master names a group, not an exposed parameter, so it is refused here.
    EXPECT_FALSE(mixer->SetFloat("Master", 0.0f));
    EXPECT_FALSE(mixer->GetFloat("VoiceVolume", v));
    EXPECT_FLOAT_EQ(v, 123.0f);
    EXPECT_FALSE(mixer->ClearFloat("VoiceVolume"));
}

TEST(AudioMixerTest, LoadsADescriptionFileWithItsOwnVolumes) {
    audio_test::TempDir dir;
    const std::string path = dir.File("SoundMixer.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(path) << R"({
      "groups": [
        {"name": "Master"},
        {"name": "BGM", "parent": "Master", "volume": -3},
        {"name": "SFX", "parent": "Master"},
        {"name": "Speech", "parent": "SFX", "volume": 6}
      ],
      "exposed": {"MasterVolume": "Master", "BGMVolume": "BGM", "SFXVolume": "SFX"}
    })";
    auto mixer = AudioMixer::Load(path);
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->name(), "SoundMixer");
    EXPECT_EQ(Paths(mixer->FindMatchingGroups("Master/SFX")),
              (std::vector<std::string>{"Master/SFX", "Master/SFX/Speech"}));
    auto speech = mixer->FindGroup("Speech");
    // Speech has +6 dB of its own and its parents are at 0 dB, which gives 10^(6/20) = 1.9953.
    // Lowering SFX by 6 dB then brings it back to 1.
    EXPECT_NEAR(speech->gain(), 1.9953f, 1e-3);
    mixer->SetFloat("SFXVolume", -6.0f);
    EXPECT_NEAR(speech->gain(), 1.0f, 1e-3);
    // Moves away from the file's value first, so that ClearFloat has something to undo.
    mixer->SetFloat("BGMVolume", 0.0f);
    mixer->ClearFloat("BGMVolume");  // back to the asset's -3 dB, not to 0
    float v = 0;
    mixer->GetFloat("BGMVolume", v);
    EXPECT_FLOAT_EQ(v, -3.0f);

    // A group handle keeps its mixer alive.
    mixer.reset();
    // The mixer is now reached through the group alone, and the -6 dB set on SFX still applies.
    EXPECT_EQ(speech->audioMixer().name(), "SoundMixer");
    EXPECT_NEAR(speech->gain(), 1.0f, 1e-3);
}

TEST(AudioMixerTest, BrokenDescriptionsGiveOneErrorLineAndNoMixer) {
    audio_test::TempDir dir;
    // Each entry breaks one rule: at least one group, unique names, a parent listed before its
    // child, no slash in a name since it separates path parts, exposed parameters that point to
    // existing groups, a numeric volume, and valid JSON.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"nogroups", R"({"groups": []})"},
        {"twice", R"({"groups": [{"name": "Master"}, {"name": "Master"}]})"},
        {"orphan", R"({"groups": [{"name": "BGM", "parent": "Master"}, {"name": "Master"}]})"},
        {"slash", R"({"groups": [{"name": "A/B"}]})"},
        {"exposed", R"({"groups": [{"name": "Master"}], "exposed": {"SFXVolume": "SFX"}})"},
        {"volume", R"({"groups": [{"name": "Master", "volume": "loud"}]})"},
        {"json", R"({"groups": [)"},
    };
    for (const auto& [name, text] : cases) {
        const std::string path = dir.File(name + ".json");
        std::ofstream(path) << text;
        engine::Debug::BeginCapture();
        EXPECT_EQ(AudioMixer::Load(path), nullptr) << name;
        const auto lines = engine::Debug::Captured();
        ASSERT_EQ(lines.size(), 1u) << name;
        // Only the start of the message is fixed, as the reason after it differs from case to
        // case.
        EXPECT_TRUE(lines[0].message.starts_with("[Audio] Cannot load mixer " + path + ": ")) << lines[0].message;
    }
    engine::Debug::BeginCapture();
    // Already parsed JSON has no path, so the given name stands in the message, which also says
    // create instead of load. The quotes make the empty group name visible.
    EXPECT_EQ(AudioMixer::FromJson(nlohmann::json::parse(R"({"groups": [{"name": ""}]})"), "Inline"), nullptr);
    EXPECT_EQ(engine::Debug::CountLines("[Audio] Cannot create mixer Inline: bad group name ''"), 1);
}

}  // namespace
