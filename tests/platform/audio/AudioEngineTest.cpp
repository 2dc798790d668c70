/*
 * Drives the audio engine through its voices and checks their positions, their lifetime and the
 * recorded mix. With the silent backend time moves only through Advance, so positions and
 * recordings can be compared with frame counts worked out beforehand. A voice comes from
 * CreateVoice, gets a clip and is then played; Advance moves its position and, while a recording
 * runs, adds to the mix. The last test uses an SDL device instead, whose voices run in real time,
 * so it has to wait for the clip to finish.
 */
#include "platform/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AudioTestUtil.h"
#include "platform/Debug.h"

namespace {

using namespace audio_test;
using engine::AudioBackend;
using engine::AudioEngine;
using engine::Voice;

// One step is 48000 / 60 = 800 mixer frames.
constexpr double kFrame = 1.0 / 60.0;

/// A clip holding one constant level on both channels: its RMS in a mix is exactly level times gain.
std::shared_ptr<const engine::AudioClip> Level(float level, double seconds, std::string name = "level") {
    // The cast comes before the doubling, so the buffer always holds an even number of values and
    // thus whole stereo frames.
    return engine::AudioClip::FromMixerFrames(std::move(name),
                                              std::vector<float>(static_cast<std::size_t>(seconds * 48000) * 2, level));
}

// gtest builds the fixture anew for each test, so every test starts with its own engine, without
// voices or a recording from the test before.
class SilentEngineTest : public ::testing::Test {
protected:
    std::unique_ptr<AudioEngine> audio = AudioEngine::Create(AudioBackend::Silent);

    // Advances in separate steps rather than one long one, as a running game would; 60 calls make
    // one second.
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) audio->Advance(kFrame);
    }
};

// Follows a clip of 48000 frames to its end. 30 steps of 800 give 24000, the long step of 0.25 s
// adds 12000, and 14 more steps reach 47200, so the next 800 land exactly on the end.
TEST_F(SilentEngineTest, PositionsFollowGameTimeAndAClipStopsAtItsEnd) {
    EXPECT_EQ(AudioEngine::Instance(), audio.get());
    auto clip = Level(0.5f, 1.0);
    Voice v = audio->CreateVoice();
    v.SetClip(clip);
    v.Play();
    EXPECT_TRUE(v.isPlaying());
    RunFrames(30);
    EXPECT_EQ(v.timeSamples(), 24000);
    EXPECT_FLOAT_EQ(v.time(), 0.5f);
    audio->Advance(0.25);
    EXPECT_FLOAT_EQ(v.time(), 0.75f);
    RunFrames(14);
    EXPECT_TRUE(v.isPlaying());  // one frame before the end
    RunFrames(1);
    EXPECT_FALSE(v.isPlaying());
    // Played through: the position stays at the length, which is how a pool tells a finished source.
    EXPECT_FLOAT_EQ(v.time(), clip->length());
    // A finished voice no longer counts as playing, although its handle still exists.
    EXPECT_EQ(audio->playingVoiceCount(), 0);
    RunFrames(10);
    EXPECT_FLOAT_EQ(v.time(), clip->length());
    // Playing again starts over.
    v.Play();
    EXPECT_EQ(v.timeSamples(), 0);
    EXPECT_TRUE(v.isPlaying());
}

// Frame times need not be whole numbers of mixer frames. If each step of 52.8 were rounded to 53,
// a thousand steps would add 53000 frames instead of 52800.
TEST_F(SilentEngineTest, OddFrameTimesAddUpWithoutDrift) {
    Voice v = audio->CreateVoice();
    v.SetClip(Level(0.5f, 10.0));
    v.Play();
    for (int i = 0; i < 700; ++i) audio->Advance(0.007);  // 336 frames each
    EXPECT_EQ(v.timeSamples(), 700 * 336);
    for (int i = 0; i < 1000; ++i) audio->Advance(0.0011);  // 52.8 frames: rounding must not accumulate
    EXPECT_EQ(v.timeSamples(), 700 * 336 + 52800);
    // The engine's clock must agree with the voice: 235200 + 52800 = 288000 frames are 6.0 s.
    EXPECT_NEAR(audio->dspTime(), 4.9 + 1.1, 1e-9);
}

TEST_F(SilentEngineTest, LoopingWrapsAndPitchScalesTheRate) {
    Voice v = audio->CreateVoice();
    v.SetClip(Level(0.5f, 1.0));
    v.SetLoop(true);
    v.Play();
    // One step may cross the end of the clip several times: 2.5 s in a clip of 1 s wraps twice and
    // leaves 0.5 s.
    audio->Advance(2.5);
    EXPECT_TRUE(v.isPlaying());
    EXPECT_FLOAT_EQ(v.time(), 0.5f);
    v.SetLoop(false);
    v.SetPitch(2.0f);
    // At double pitch 0.2 s of game time moves the clip by 0.4 s, from 0.5 to 0.9. The next 0.05 s
    // cover the last 0.1 s, and without looping the voice ends there.
    audio->Advance(0.2);
    EXPECT_FLOAT_EQ(v.time(), 0.9f);
    audio->Advance(0.05);
    EXPECT_FALSE(v.isPlaying());
    // A pitch of zero is raised to the minimum instead of being kept.
    v.SetPitch(0.0f);
    EXPECT_FLOAT_EQ(v.pitch(), engine::kMinPitch);
}

TEST_F(SilentEngineTest, PauseHoldsThePositionUntilUnpaused) {
    Voice v = audio->CreateVoice();
    v.SetClip(Level(0.5f, 1.0));
    v.UnPause();  // not paused: nothing
    EXPECT_FALSE(v.isPlaying());
    v.Play();
    audio->Advance(0.3);
    v.Pause();
    EXPECT_FALSE(v.isPlaying());
    EXPECT_TRUE(v.isPaused());
    // Longer than what is left of the clip, so a voice that kept running while paused would have
    // finished by now.
    audio->Advance(1.0);
    EXPECT_FLOAT_EQ(v.time(), 0.3f);
    v.UnPause();
    EXPECT_TRUE(v.isPlaying());
    audio->Advance(0.2);
    EXPECT_FLOAT_EQ(v.time(), 0.5f);
    // Play on a paused voice continues it; Play on a playing voice restarts it.
    v.Pause();
    v.Play();
    EXPECT_FLOAT_EQ(v.time(), 0.5f);
    v.Play();
    EXPECT_FLOAT_EQ(v.time(), 0.0f);
    v.Pause();
    // Stop also ends a pause: the voice is then neither playing nor paused, and its position is
    // back at zero.
    v.Stop();
    EXPECT_FALSE(v.isPlaying());
    EXPECT_FALSE(v.isPaused());
    EXPECT_FLOAT_EQ(v.time(), 0.0f);
}

TEST_F(SilentEngineTest, SeekingClipsAndSettingsKeepToTheirRanges) {
    Voice v = audio->CreateVoice();
    v.Play();  // no clip: nothing to play
    EXPECT_FALSE(v.isPlaying());
    // Without a clip there is no length to seek in, so the position stays at zero.
    v.SetTime(0.5f);
    EXPECT_FLOAT_EQ(v.time(), 0.0f);

    auto clip = Level(0.5f, 1.0);
    v.SetClip(clip);
    v.SetTime(-1.0f);
    EXPECT_FLOAT_EQ(v.time(), 0.0f);
    // Frame 12000 is 0.25 s, so the next quarter second ends at 0.5.
    v.SetTimeSamples(12000);
    v.Play();  // starts from the set position
    audio->Advance(0.25);
    EXPECT_FLOAT_EQ(v.time(), 0.5f);
    // The position is held to the clip's length, 1.0 rather than 7.0.
    v.SetTime(7.0f);  // past the end: finished
    EXPECT_FLOAT_EQ(v.time(), 1.0f);
    EXPECT_FALSE(v.isPlaying());

    v.Play();
    // Moves off zero first, so that the rewind by the new clip can be seen.
    audio->Advance(0.1);
    v.SetClip(Level(0.5f, 2.0, "other"));  // a new clip stops and rewinds
    EXPECT_FALSE(v.isPlaying());
    EXPECT_FLOAT_EQ(v.time(), 0.0f);
    EXPECT_EQ(v.clip()->name(), "other");
    v.SetClip(nullptr);
    EXPECT_EQ(v.clip(), nullptr);

    v.SetVolume(3.0f);
    EXPECT_FLOAT_EQ(v.volume(), 1.0f);
    v.SetVolume(-1.0f);
    EXPECT_FLOAT_EQ(v.volume(), 0.0f);
}

// A voice has exactly one owner. Moving the handle hands the running voice over, and destroying
// the owner ends the sound.
TEST_F(SilentEngineTest, VoicesAreOwnedHandles) {
    auto clip = Level(0.5f, 1.0);
    {
        Voice a = audio->CreateVoice();
        a.SetClip(clip);
        a.SetVolume(0.3f);
        a.Play();
        EXPECT_EQ(audio->playingVoiceCount(), 1);
        Voice b = std::move(a);
        EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): a moved-from voice is null
        // Calls on a null handle do nothing; in particular, this one must not restart the voice
        // that b now holds.
        a.Play();
        EXPECT_FALSE(a.isPlaying());
        EXPECT_TRUE(b.isPlaying());
    }
    // The handle b went out of scope and its voice stopped, although clip itself is still held
    // here.
    EXPECT_EQ(audio->playingVoiceCount(), 0);
    // A reused slot starts from the defaults.
    Voice c = audio->CreateVoice();
    EXPECT_EQ(c.clip(), nullptr);
    EXPECT_FLOAT_EQ(c.volume(), 1.0f);
    EXPECT_FALSE(c.isPlaying());

    Voice null;
    null.SetClip(clip);
    null.Play();
    EXPECT_FALSE(null.isPlaying());
    EXPECT_EQ(null.clip(), nullptr);

    // Voices outliving the engine stay safe to use and to destroy.
    Voice late = audio->CreateVoice();
    late.SetClip(clip);
    // Destroys the engine before the voice. The calls below, and the destructor of late at the end
    // of the test, then run without an engine.
    audio.reset();
    EXPECT_EQ(AudioEngine::Instance(), nullptr);
    late.Play();
    EXPECT_TRUE(late.isPlaying());
}

// Plays two clips at known times and measures the written file section by section. The four runs
// make 30 + 60 + 30 + 30 = 150 steps, which is 2.5 s or 120000 frames; silence is recorded too, so
// times in the file match game time.
TEST_F(SilentEngineTest, TheRecordingIsSoundExactlyWhereClipsPlay) {
    audio_test::TempDir dir;
    auto mixer = engine::AudioMixer::CreateDefault();
    mixer->SetFloat("BGMVolume", -6.0f);
    audio->StartRecording();
    RunFrames(30);  // 0.0 - 0.5 s: nothing

    Voice sfx = audio->CreateVoice();
    sfx.SetClip(Level(0.5f, 0.5));
    // Clip level 0.5 times volume 0.5 gives the 0.25 expected below.
    sfx.SetVolume(0.5f);
    sfx.Play();
    RunFrames(60);  // 0.5 - 1.0 s: the clip; 1.0 - 1.5 s: nothing

    Voice music = audio->CreateVoice();
    // A quarter second, looped twice in the half second it plays, so a gap at the loop point would
    // lower the measured level.
    music.SetClip(Level(0.4f, 0.25));
    music.SetOutputAudioMixerGroup(mixer->FindGroup("BGM"));
    music.SetLoop(true);
    music.Play();
    RunFrames(30);  // 1.5 - 2.0 s: the music through BGM at -6 dB
    music.Stop();
    RunFrames(30);  // 2.0 - 2.5 s: nothing after a 5 ms fade

    EXPECT_NEAR(audio->recordedSeconds(), 2.5, 1e-9);
    const std::string path = dir.File("out.wav");
    ASSERT_TRUE(audio->WriteWav(path));
    const WavFile wav = ReadWav16(path);
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_EQ(wav.bits, 16);
    ASSERT_EQ(wav.samples.size(), 2u * 120000u);
    // Turns seconds into frame indexes for one channel, so the checks below can use the times
    // noted above.
    auto rms = [&](double from, double to, int ch = 0) {
        return Rms(wav.samples, static_cast<std::size_t>(from * 48000), static_cast<std::size_t>(to * 48000), ch);
    };
    // Compared with exactly zero: where no clip plays, the 16-bit samples must be zeros, not
    // merely quiet.
    EXPECT_EQ(rms(0.0, 0.5), 0.0);
    EXPECT_NEAR(rms(0.5, 1.0), 0.25, 1e-3);
    EXPECT_NEAR(rms(0.5, 1.0, 1), 0.25, 1e-3);
    EXPECT_EQ(rms(1.0, 1.5), 0.0);
    // -6 dB is a factor of 10^(-6/20) = 0.5012, so a level of 0.4 comes out at about 0.2.
    EXPECT_NEAR(rms(1.52, 2.0), 0.4 * 0.5012, 1e-3);
    EXPECT_GT(rms(2.0, 2.005), 0.0);  // the stop fades rather than cuts
    EXPECT_LT(rms(2.0, 2.005), 0.4 * 0.5012);
    EXPECT_EQ(rms(2.005, 2.5), 0.0);
}

// Unlike StartRecording followed by WriteWav, this form opens the file first and fills it while
// the engine advances.
TEST_F(SilentEngineTest, StreamedRecordingGoesToItsFileAsItIsMixed) {
    audio_test::TempDir dir;
    const std::string path = dir.File("streamed.wav");
    ASSERT_TRUE(audio->StartRecordingTo(path));
    Voice sfx = audio->CreateVoice();
    sfx.SetClip(Level(0.5f, 0.5));
    sfx.Play();
    RunFrames(60);  // 0.0 - 0.5 s: the clip, 0.5 - 1.0 s: nothing
    EXPECT_NEAR(audio->recordedSeconds(), 1.0, 1e-9);
    // The samples are on disk already (the header's sizes come at the end).
    EXPECT_GE(std::filesystem::file_size(path), 44u + 2u * 2u * 40000u);
    ASSERT_TRUE(audio->FinishRecording());
    EXPECT_FALSE(audio->isRecording());
    // Now every frame has to be there: 44 header bytes plus 48000 frames of 4 bytes make 192044.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 2u * 2u * 48000u);

    const WavFile wav = ReadWav16(path);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.samples.size(), 2u * 48000u);
    EXPECT_NEAR(Rms(wav.samples, 0, 24000, 0), 0.5, 1e-3);
    EXPECT_EQ(Rms(wav.samples, 24000, 48000, 1), 0.0);

    engine::Debug::BeginCapture();
    // A file that cannot be opened must not leave the engine in a recording state.
    EXPECT_FALSE(audio->StartRecordingTo(dir.File("no/such/folder/x.wav")));
    EXPECT_FALSE(audio->isRecording());
    EXPECT_EQ(engine::Debug::CountLines("[Audio] Cannot write " + dir.File("no/such/folder/x.wav")), 1);
}

// Four voices at 0.7 add up to 2.8, far above full scale. Cut down to 16 bits, that sum would wrap
// to about 0.8, which the lower limit on the peak catches.
TEST_F(SilentEngineTest, LoudSumsAreLimitedNotWrapped) {
    audio->StartRecording();
    // Keeps the handles for the whole run, since a voice ends when its handle is destroyed.
    std::vector<Voice> voices;
    for (int i = 0; i < 4; ++i) {
        voices.push_back(audio->CreateVoice());
        voices.back().SetClip(Level(0.7f, 0.5));
        voices.back().Play();
    }
    RunFrames(30);
    audio->StopRecording();
    // Time goes on after the recording has stopped, but its length must stay at half a second and
    // it can still be written.
    RunFrames(30);
    EXPECT_NEAR(audio->recordedSeconds(), 0.5, 1e-9);
    audio_test::TempDir dir;
    ASSERT_TRUE(audio->WriteWav(dir.File("loud.wav")));
    const WavFile wav = ReadWav16(dir.File("loud.wav"));
    ASSERT_FALSE(wav.samples.empty());
    const double peak = Peak(wav.samples);
    EXPECT_GT(peak, 0.9);
    EXPECT_LT(peak, 1.0);
    // All inputs are positive, so a zero or negative sample would mean a gap or a wrapped sum.
    for (float s : wav.samples) ASSERT_GT(s, 0.0f);

    engine::Debug::BeginCapture();
    EXPECT_FALSE(audio->WriteWav(dir.File("no/such/folder/x.wav")));
    EXPECT_EQ(engine::Debug::CountLines("[Audio] Cannot write " + dir.File("no/such/folder/x.wav")), 1);
}

TEST(SdlEngineTest, PlaysThroughTheDummyDeviceOnItsOwnClock) {
    // Must come before Create, because SDL reads the variable when it opens its audio driver. The
    // dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto audio = AudioEngine::Create(AudioBackend::Sdl);
    // With a silent engine the long Advance below would finish the clip at once, and the test
    // would prove nothing about the device.
    ASSERT_EQ(audio->backend(), AudioBackend::Sdl);
    auto clip = Level(0.5f, 0.1);
    Voice v = audio->CreateVoice();
    v.SetClip(clip);
    v.Play();
    audio->Advance(10.0);  // game time does not move a device's voices
    // The device moves the voice at its own pace, so the test polls. The deadline turns a device
    // that never gets there into a failure instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (v.isPlaying() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(v.isPlaying());
    EXPECT_FLOAT_EQ(v.time(), clip->length());
    EXPECT_GE(audio->dspTime(), 0.1);
}

}  // namespace
