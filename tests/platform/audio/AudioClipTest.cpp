/*
 * Feeds AudioClip sound files and buffers whose contents are computed here, and compares the
 * decoded result with the same formula. Files go into a temporary folder, pass through
 * AudioClip::Load and come back as interleaved stereo at 48 kHz, whatever the source rate and
 * channel count. Input that cannot be used must give a null clip, and for files also a line in the
 * log. Log checks depend on Debug::BeginCapture running before the call under test, since Captured
 * and CountLines are read afterwards.
 */
#include "platform/audio/AudioClip.h"

#include <gtest/gtest.h>

#include "AudioTestUtil.h"
#include "platform/Debug.h"

namespace {

using namespace audio_test;
using engine::AudioClip;

// One row of the format table. The label serves as the file name, the expected clip name and the
// suffix of the test name, so it must be unique and made of letters and digits, as gtest requires.
struct WavCase {
    const char* label;
    int bits;
    WavEncoding encoding;
    int channels;
    // Largest difference allowed per sample. It counts only when above 1/32767 (about 3.05e-5),
    // because the test takes the larger of the two: 0.01 holds for pcm8, while the 1e-6 of pcm24
    // gives way to the 16-bit step.
    double tolerance;
};

class WavFormatTest : public ::testing::TestWithParam<WavCase> {};

// Writes the same eight frames in each format and expects the same sound back. The rate is already
// 48000, so no resampling blurs the comparison and each frame can be checked by its index.
TEST_P(WavFormatTest, DecodesEveryWidthToTheSameValues) {
    const WavCase c = GetParam();
    TempDir dir;
    // Distinct values per channel so a swapped or dropped channel shows.
    const std::vector<double> left = {0.0, 0.5, -0.5, 0.25, -0.75, 0.125, 0.99, -0.99};
    std::vector<double> samples;
    for (double v : left) {
        samples.push_back(v);
        // The samples are interleaved, so a stereo file gets 16 values and a mono file 8. A left
        // value of 0.5 is paired with -0.25 on the right.
        if (c.channels == 2) samples.push_back(-v / 2);
    }
    const std::string path = dir.File(std::string(c.label) + ".wav");
    WriteBytes(path, MakeWav(samples, 48000, c.channels, c.bits, c.encoding));

    engine::Debug::BeginCapture();
    auto clip = AudioClip::Load(path);
    // Stops here on a null clip, because the lines below dereference it. The first logged line
    // becomes the failure text, and the empty check keeps index 0 from being read when nothing was
    // logged.
    ASSERT_TRUE(clip) << (engine::Debug::Captured().empty() ? "" : engine::Debug::Captured()[0].message);
    EXPECT_TRUE(engine::Debug::Captured().empty());
    EXPECT_EQ(clip->name(), c.label);
    EXPECT_EQ(clip->frequency(), 48000);
    // A loaded clip has two channels even when the file is mono; sourceChannels keeps the count
    // found in the file.
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->sourceChannels(), c.channels);
    EXPECT_EQ(clip->sourceFrequency(), 48000);
    // samples() counts frames, not single values: 8 for mono and stereo alike. A wrong count has
    // to end the test, as the loop below reads up to index 2 * 7 + 1 = 15.
    ASSERT_EQ(clip->samples(), static_cast<int>(left.size()));
    EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(left.size()) / 48000.0f);
    // Clips keep 16-bit samples: wider formats arrive within one 16-bit step.
    const double tolerance = std::max(c.tolerance, 1.0 / 32767);
    const auto frames = clip->MixerFrames();
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_NEAR(frames[2 * i], left[i], tolerance) << "frame " << i;
        const double right = c.channels == 2 ? -left[i] / 2 : left[i];  // mono plays on both sides
        EXPECT_NEAR(frames[2 * i + 1], right, tolerance) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, WavFormatTest,
                         ::testing::Values(WavCase{"pcm8", 8, WavEncoding::Pcm, 1, 1.0 / 100},
                                           WavCase{"pcm16", 16, WavEncoding::Pcm, 2, 1e-4},
                                           WavCase{"pcm24", 24, WavEncoding::Pcm, 1, 1e-6},
                                           WavCase{"pcm32", 32, WavEncoding::Pcm, 2, 1e-6},
                                           WavCase{"float32", 32, WavEncoding::Float, 1, 1e-7},
                                           WavCase{"float64", 64, WavEncoding::Float, 2, 1e-7},
                                           WavCase{"extensible16", 16, WavEncoding::ExtensiblePcm, 2, 1e-4}),
                         [](const auto& info) { return std::string(info.param.label); });

// Half a second at 22050 Hz (11025 frames) has to stay half a second after conversion, which makes
// 24000 frames.
TEST(AudioClipTest, ResamplesToTheMixerRateWithoutChangingPitchOrLevel) {
    TempDir dir;
    const std::string path = dir.File("speech.wav");
    WriteBytes(path, MakeWav(Sine(1000, 0.5, 22050, 11025), 22050, 1, 16));
    auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sourceFrequency(), 22050);
    EXPECT_EQ(clip->samples(), 24000);  // round(11025 * 48000 / 22050)
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);
    // Away from the edges the result is the same 1 kHz sine sampled at 48 kHz.
    double worst = 0;
    const auto frames = clip->MixerFrames();
    // Leaves out 1000 frames, about 21 ms, at either end.
    for (int j = 1000; j < 23000; ++j) {
        const double expected = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * j / 48000.0);
        // Index 2 * j is the left value of frame j. Comparing sample by sample also catches a
        // shift in time, which a level measurement would miss.
        worst = std::max(worst, std::fabs(frames[2 * static_cast<std::size_t>(j)] - expected));
    }
    // 0.005 is one percent of the sine's amplitude of 0.5.
    EXPECT_LT(worst, 0.005);
}

// Converts two tones of one second each. At 48 kHz nothing above 24 kHz can be represented, so the
// 30 kHz tone must vanish while the 5 kHz tone keeps its level; checking only the first would let
// a filter pass that silences everything.
TEST(AudioClipTest, DownsamplingRemovesWhatTheMixerRateCannotHold) {
    // A 30 kHz tone at 96 kHz would fold back to an audible 18 kHz whistle without the low-pass.
    std::vector<float> tone, pass;
    for (double v : Sine(30000, 0.5, 96000, 96000)) tone.push_back(static_cast<float>(v));
    for (double v : Sine(5000, 0.5, 96000, 96000)) pass.push_back(static_cast<float>(v));
    auto folded = AudioClip::FromSamples("tone", 96000, 1, tone);
    auto kept = AudioClip::FromSamples("pass", 96000, 1, pass);
    ASSERT_TRUE(folded && kept);
    EXPECT_EQ(folded->samples(), 48000);
    // The tone's own RMS is 0.5 / sqrt(2) = 0.354, so staying below 0.005 means a drop of about 37
    // dB.
    EXPECT_LT(Rms(folded->MixerFrames(), 1000, 47000), 0.005);
    EXPECT_NEAR(Rms(kept->MixerFrames(), 1000, 47000), 0.5 / std::sqrt(2.0), 0.01);
}

// Only the left channel carries a tone, so a leak or a mix of the two channels shows up as level
// on the right.
TEST(AudioClipTest, DecodesOggVorbisKeepingChannelsApart) {
    TempDir dir;
    std::vector<double> stereo;
    const auto left = Sine(440, 0.5, 44100, 22050);
    for (double v : left) {
        stereo.push_back(v);
        stereo.push_back(0.0);
    }
    const std::string path = dir.File("theme.ogg");
    ASSERT_TRUE(WriteOgg(path, stereo, 44100, 2));
    engine::Debug::BeginCapture();
    auto clip = AudioClip::Load(path);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(engine::Debug::Captured().empty());
    EXPECT_EQ(clip->name(), "theme");
    EXPECT_EQ(clip->sourceFrequency(), 44100);
    EXPECT_EQ(clip->sourceChannels(), 2);
    EXPECT_EQ(clip->samples(), 24000);
    // The last argument picks the channel. The margin is wider than for WAV data because Vorbis is
    // lossy and does not return the exact input.
    EXPECT_NEAR(Rms(clip->MixerFrames(), 2000, 22000, 0), 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_LT(Rms(clip->MixerFrames(), 2000, 22000, 1), 0.01);
}

// Each file is damaged in its own way, yet the outcome must be the same: a null clip and exactly
// one error line that contains the path.
TEST(AudioClipTest, AFileThatDoesNotDecodeGivesOneErrorLineNamingItAndNoClip) {
    TempDir dir;
    const auto good = MakeWav(Sine(440, 0.5, 48000, 4800), 48000, 1, 16);
    std::vector<double> ogg = Sine(440, 0.5, 44100, 4410);
    const std::string goodOgg = dir.File("good.ogg");
    ASSERT_TRUE(WriteOgg(goodOgg, ogg, 44100, 1));
    std::ifstream oggIn(goodOgg, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> oggBytes((std::istreambuf_iterator<char>(oggIn)), std::istreambuf_iterator<char>());

    std::vector<std::uint8_t> garbage(4096);
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (auto& b : garbage) b = static_cast<std::uint8_t>(rng());
    auto badBits = good;
    // The field moves from byte 34 to byte 46. Only its low byte is changed, from 16 to 12,
    // because the high byte is 0 in both cases.
    badBits[34 + 12] = 12;  // bits per sample (after the 12-byte LIST chunk)
    // Keeps the 12-byte RIFF header, the 12-byte LIST chunk and the 24-byte fmt chunk, 48 bytes in
    // all, and ends just before the data chunk.
    auto noData = std::vector<std::uint8_t>(good.begin(), good.begin() + 12 + 12 + 24);

    // The valid WAV bytes under the names wav-inside.ogg and notes.txt must fail too: the
    // extension decides how a file is read, and good content does not make up for a wrong one. The
    // 30 bytes of truncated.wav end inside the fmt chunk.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"garbage.wav", garbage},
        {"empty.wav", {}},
        {"truncated.wav", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
        {"nodata.wav", noData},
        {"badbits.wav", badBits},
        {"wav-inside.ogg", good},
        {"truncated.ogg", std::vector<std::uint8_t>(oggBytes.begin(), oggBytes.begin() + 60)},
        {"notes.txt", good},
    };
    for (const auto& [name, bytes] : files) {
        const std::string path = dir.File(name);
        WriteBytes(path, bytes);
        // Capturing starts again for each file; otherwise the count of one line below would
        // include the lines of earlier files.
        engine::Debug::BeginCapture();
        EXPECT_EQ(AudioClip::Load(path), nullptr) << name;
        const auto lines = engine::Debug::Captured();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0].type, engine::LogType::Error) << name;
        EXPECT_NE(lines[0].message.find(path), std::string::npos) << lines[0].message;
    }
    engine::Debug::BeginCapture();
    EXPECT_EQ(AudioClip::Load(dir.File("missing.wav")), nullptr);
    EXPECT_EQ(engine::Debug::CountLines("[Audio] Cannot load clip " + dir.File("missing.wav") + ": cannot open file"), 1);
}

// A buffer must hold whole frames: 3 values on 2 channels make one and a half, and a single value
// is half a stereo frame. Four values make the two frames checked at the end.
TEST(AudioClipTest, BuildsFromBuffersAndRefusesEmptyOnes) {
    EXPECT_EQ(AudioClip::FromSamples("x", 48000, 2, std::vector<float>{}), nullptr);
    EXPECT_EQ(AudioClip::FromSamples("x", 48000, 2, std::vector<float>{0.1f, 0.2f, 0.3f}), nullptr);
    EXPECT_EQ(AudioClip::FromMixerFrames("x", {0.1f}), nullptr);
    auto clip = AudioClip::FromMixerFrames("pair", {0.1f, -0.1f, 0.2f, -0.2f});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_EQ(clip->name(), "pair");
}

// Only the last extension is removed, so theme.synth.json keeps its .synth. A dot in a folder
// name, as in dir.v2/plain, does not count as an extension.
TEST(AudioClipTest, ClipNamesComeFromTheFileName) {
    EXPECT_EQ(engine::ClipNameFromPath("Common/Sounds/btn.wav"), "btn");
    EXPECT_EQ(engine::ClipNameFromPath("a/theme.synth.json"), "theme.synth");
    EXPECT_EQ(engine::ClipNameFromPath("plain"), "plain");
    EXPECT_EQ(engine::ClipNameFromPath("dir.v2/plain"), "plain");
}

}  // namespace
