// The AudioSource component and the audio system, in a headless world whose
// voices follow the frames' time.
#include <gtest/gtest.h>

#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "TestWorld.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Template.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/BundleArchive.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioSource.h"

using namespace engine;

namespace {

// A 330 Hz sine with a peak of 0.25 on both channels. Rounding to whole frames makes 0.2 s exactly
// 9600 frames.
std::shared_ptr<const AudioClip> Tone(double seconds) {
    const auto frames = static_cast<size_t>(std::llround(seconds * kMixerRate));
    std::vector<float> stereo(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = 0.25f * static_cast<float>(std::sin(6.2831853 * 330.0 * i / 48000.0));
    return AudioClip::FromMixerFrames("tone", std::move(stereo));
}

/// Peak of the last `seconds` of the recorded mix, read back from a WAV file.
double RecordedPeak(const testing_support::TempDir& dir, double seconds) {
    // The whole recording so far is written again on each call, so the end of the file is the
    // moment of the call. The result is -1 if the file cannot be written or has no data chunk.
    const auto file = dir / "mix.wav";
    if (!AudioEngine::Instance()->WriteWav(file.string())) return -1;
    const std::string bytes = testing_support::ReadFile(file);
    const size_t data = bytes.find("data");
    if (data == std::string::npos) return -1;
    // Skips the four letters of the tag and the four-byte size after it. From there to the end of
    // the file everything is read as samples, so the data chunk has to be the last one.
    const size_t begin = data + 8;
    const size_t count = (bytes.size() - begin) / 2;
    // Counts single values of both channels: 0.1 s is 9600 of them. The min keeps the subtraction
    // from going below zero when the recording is shorter than asked for.
    const size_t from = count - std::min(count, static_cast<size_t>(seconds * kMixerRate * 2));
    double peak = 0;
    for (size_t i = from; i < count; ++i) {
        // Read as unsigned, because a negative char would be sign-extended and spoil the high byte
        // when the two are combined.
        const auto lo = static_cast<unsigned char>(bytes[begin + 2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[begin + 2 * i + 1]);
        // The low byte comes first. The cast to 16 bits restores the sign: 0xC000 becomes -16384,
        // a level of 0.5.
        peak = std::max(peak, std::abs(static_cast<int16_t>(lo | hi << 8) / 32768.0));
    }
    return peak;
}

class AudioSources : public testing_support::TestWorld {
protected:
    // Turns playOnAwake off so that each test decides itself when the sound starts.
    AudioSource* Make(std::shared_ptr<const AudioClip> clip) {
        auto* go = GameObject::Create("Speaker");
        auto* source = go->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->SetClip(std::move(clip));
        return source;
    }
};

// Plays 0.5 s, pauses, then runs 0.6 s more: 1.1 s in all, enough to pass the end of a clip of one
// second. The 0.3 s in between must not count.
TEST_F(AudioSources, PositionsFollowGameTimeThroughPauseAndEnd) {
    ASSERT_NE(AudioEngine::Instance(), nullptr);
    auto* source = Make(Tone(1.0));
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    RunFor(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5, 1e-3);
    source->Pause();
    EXPECT_TRUE(source->isPaused());
    RunFor(0.3);
    EXPECT_NEAR(source->time(), 0.5, 1e-3);
    source->UnPause();
    RunFor(0.6);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->timeSamples(), source->clip()->samples()) << "a clip played through rests at its end";
    source->Play();
    RunFrames(1);
    EXPECT_TRUE(source->isPlaying());
    // One frame after the restart the position is near zero, not still at the end.
    EXPECT_LT(source->time(), 0.1);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioSources, LoopingWrapsAndANewClipStopsTheOldOne) {
    auto* source = Make(Tone(0.2));
    source->SetLoop(true);
    source->Play();
    // Wraps twice in a clip of 0.2 s and ends up near 0.1.
    RunFor(0.5);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.2);
    source->SetClip(Tone(0.2));
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(nullptr);
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "nothing to play";
}

TEST_F(AudioSources, PlayOnAwakeStartsOnEveryEnableAndDisablingStops) {
    auto* go = GameObject::Create("Speaker");
    // Deactivated before the component is added, so the source cannot start before it has a clip.
    // playOnAwake is left as it is and takes effect with the first activation.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->SetClip(Tone(1.0));
    EXPECT_FALSE(source->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    // Moves well past the 0.05 s limit used at the end, so a source that resumed instead of
    // starting over would be noticed.
    RunFor(0.3);
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_FALSE(source->isPlaying()) << "an inactive source does not play";
    go->SetActive(true);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.05);
}

TEST_F(AudioSources, MuteAndASilencedGroupAreNotHeardButPlayOn) {
    testing_support::TempDir dir;
    // Resources hands out const assets, but SetFloat changes the mixer, so the const has to be
    // cast away.
    auto mixer = std::const_pointer_cast<AudioMixer>(Resources::Load<AudioMixer>("Common/SoundMixer"));
    ASSERT_TRUE(mixer);
    EXPECT_EQ(mixer->name(), "SoundMixer");
    auto* source = Make(Tone(2.0));
    AudioEngine::Instance()->StartRecording();
    source->Play();
    RunFor(0.3);
    EXPECT_GT(RecordedPeak(dir, 0.1), 0.1);

    source->SetMute(true);
    RunFor(0.3);
    // Looks at the last 0.2 s of the 0.3 s run, which leaves out the first tenth after the switch.
    EXPECT_LT(RecordedPeak(dir, 0.2), 1e-4);
    EXPECT_TRUE(source->isPlaying());
    // The position includes the muted time: 0.3 + 0.3 s.
    EXPECT_NEAR(source->time(), 0.6, 1e-3);

    source->SetMute(false);
    source->SetOutputAudioMixerGroup(mixer->FindGroup("SFX"));
    mixer->SetFloat("SFXVolume", -80);
    RunFor(0.3);
    // About 0.9 s of the 2 s clip have been played, so the silence comes from the group and not
    // from the clip's end.
    EXPECT_LT(RecordedPeak(dir, 0.2), 1e-4);
    // The volume belongs to the mixer and not to the source, so it is reset for anyone else who
    // holds this mixer.
    mixer->ClearFloat("SFXVolume");
}

// Values from a template obey the same limits as the setters, so a volume of 1.5 arrives as 1. The
// output is written as a mixer path, a colon and a group name.
TEST_F(AudioSources, TemplatesSetClipAndFields) {
    auto tpl = std::make_shared<Template>("Speaker", "speaker.json", Json::parse(R"({
      "name": "Speaker",
      "components": [{"type": "AudioSource", "clip": "Common/Sounds/btn", "volume": 1.5, "pitch": 0.5,
                      "loop": true, "playOnAwake": false, "output": "Common/SoundMixer:BGM"}]
    })"));
    auto* go = tpl->Instantiate();
    auto* source = go->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->name(), "btn");
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    EXPECT_FLOAT_EQ(source->pitch(), 0.5f);
    EXPECT_TRUE(source->loop());
    EXPECT_FALSE(source->isPlaying());
    ASSERT_TRUE(source->outputAudioMixerGroup());
    EXPECT_EQ(source->outputAudioMixerGroup()->path(), "Master/BGM");

    auto broken = std::make_shared<Template>("Broken", "broken.json", Json::parse(R"({
      "name": "Broken", "components": [{"type": "AudioSource", "clip": "Common/Sounds/none", "output": "Common/SoundMixer:Nowhere"}]
    })"));
    // Names that cannot be found do not stop the instantiation at the first problem: the clip and
    // the group are each reported.
    broken->Instantiate();
    EXPECT_TRUE(HasLineContaining("no audio clip at 'Common/Sounds/none'")) << LogText();
    EXPECT_TRUE(HasLineContaining("no mixer group 'Common/SoundMixer:Nowhere'")) << LogText();
}

TEST_F(AudioSources, WavAssetsLoadUnderTheirAssetName) {
    testing_support::TempDir res;
    Resources::SetRoot(res.str());
    // 0.1 s of 16-bit mono silence at 24 kHz.
    std::string wav = "RIFF";
    // Appends the lowest n bytes of v, low byte first, as WAV requires: 24000 in four bytes
    // becomes C0 5D 00 00.
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) wav.push_back(static_cast<char>(v >> (8 * i)));
    };
    const uint32_t frames = 2400;
    // The RIFF size leaves out the first 8 bytes of the file: 36 + 4800 = 4836 in a file of 4844
    // bytes.
    put(36 + frames * 2, 4);
    wav += "WAVEfmt ";
    // The fmt fields in order: chunk size 16, PCM, one channel, rate, bytes per second (24000 *
    // 2), bytes per frame, bits per sample.
    put(16, 4), put(1, 2), put(1, 2), put(24000, 4), put(48000, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(frames * 2, 4);
    wav.append(frames * 2, '\0');
    testing_support::WriteFile(res / "Sounds/res-en/hello.wav", wav);
    // Asked for without the extension; the clip's name is the last part of the path.
    auto clip = Resources::Load<AudioClip>("Sounds/res-en/hello");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "hello");
    // 2400 frames at 24 kHz become 4800 at the mixer's 48 kHz.
    EXPECT_EQ(clip->samples(), 4800);
}

TEST_F(AudioSources, BundleEntriesBecomeClipsNamedAfterTheAsset) {
    testing_support::TempDir dir;
    const auto file = (dir / "sounds.zip").string();
    {
        int err = 0;
        zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        auto add = [&](const char* name, const std::string& body) {
            // libzip reads the buffer only when the archive is closed, by which time body may be
            // gone, so it gets a copy. The final 1 passed to zip_source_buffer hands the copy over
            // to be released with free, hence malloc.
            auto* copy = static_cast<char*>(std::malloc(body.size()));
            std::memcpy(copy, body.data(), body.size());
            zip_file_add(z, name, zip_source_buffer(z, copy, body.size(), 1), ZIP_FL_OVERWRITE);
        };
        add("sounds/Bar.clip.json", R"({"kind": "pop", "length": 0.25})");
        add("sounds/Broken.clip.json", R"({"kind": "pop"})");
        add("sounds/Noise.wav", "RIFF0000WAVEnothing");
        // The archive is written to disk here, so this must succeed before BundleArchive opens the
        // file.
        ASSERT_EQ(zip_close(z), 0);
    }
    BundleArchive archive(file, "miro_stage_1");
    auto load = [&](const std::string& path) {
        const auto* loader = AddressableLoaders::Find(typeid(AudioClip), path);
        // Deliberately another exception type than the AddressablesError expected below, so a
        // missing loader cannot pass for a rejected file.
        if (!loader) throw std::runtime_error("no loader for " + path);
        AddressableEntry entry(archive, "key", path);
        // The loader returns a pointer without the clip's type. The cast is valid because the
        // loader was looked up for AudioClip.
        return std::static_pointer_cast<const AudioClip>((*loader)(archive.Read(path, 1 << 20), entry));
    };
    auto bar = load("sounds/Bar.clip.json");
    ASSERT_TRUE(bar);
    // The whole .clip.json ending is dropped, whereas ClipNameFromPath would leave Bar.clip.
    EXPECT_EQ(bar->name(), "Bar");
    EXPECT_EQ(bar->samples(), 12000);
    // The description lacks a length. Loaders for bundles report failure by throwing, not by
    // returning null as AudioClip::Load does.
    EXPECT_THROW(load("sounds/Broken.clip.json"), AddressablesError);
    EXPECT_THROW(load("sounds/Noise.wav"), AddressablesError);
}

}  // namespace
