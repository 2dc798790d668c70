/*
 * Feeds JSON descriptors to engine::SynthesizeClip and checks the samples that come back, from
 * length and peak level to the pitch, timing and looping of notes. Positions in seconds become
 * frame numbers at 48000 Hz, and levels are measured on the interleaved stereo floats of
 * MixerFrames. Where errors matter, capture is begun on engine::Debug just before the call and the
 * logged lines are read afterwards. The last test goes through descriptor files and
 * AudioClip::Load instead.
 */
#include "platform/audio/AudioSynth.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "AudioTestUtil.h"
#include "platform/Debug.h"

namespace {

using namespace audio_test;
using nlohmann::json;

std::shared_ptr<const engine::AudioClip> Synth(const json& d, const std::string& name = "clip") {
    return engine::SynthesizeClip(d, name);
}

// Takes the descriptor by value, so the shared kBusyTune stays unchanged; an existing key is
// overwritten.
json With(json d, const std::string& key, json value) {
    d[key] = std::move(value);
    return d;
}

// Gives a frame number, cut down to a whole one: 0.25 s is 12000. The left float of that frame
// lies at twice the number.
std::size_t At(double seconds) { return static_cast<std::size_t>(seconds * 48000); }

double WindowRms(const engine::AudioClip& c, double from, double to) { return Rms(c.MixerFrames(), At(from), At(to)); }

const json kBusyTune = json::parse(R"({
  "kind": "melody", "tempo": 132, "volume": 1.0,
  "melody": {"instrument": {"type": "square", "vibrato": 0.2}, "volume": 1.0,
             "notes": ["C5", "E5", "G5", ["C6", 2], "r", [["E5", "G5", "C6"], 1, 0.8],
                       {"pitch": 79, "beats": 0.5}, "A5:0.5"]},
  "tracks": [{"instrument": "bell", "volume": 1.0, "octave": 1, "notes": ["C5:4", "G4:4"]},
             {"instrument": "marimba", "volume": 1.0, "notes": ["E4:2", "F#4:2", "Bb4:2", "G4:2"]}],
  "chords": {"instrument": "sine", "volume": 1.0, "style": "arpeggio", "chords": ["C", "Am7", ["F", 2], ["G7", 2]]},
  "bass": {"instrument": "pluck", "volume": 1.0, "pattern": "root-fifth"},
  "drums": {"volume": 1.0, "stepsPerBeat": 2, "kick": "X...x...", "snare": "..x...x.", "hat": "xxxxxxxx",
            "clap": "......X.", "shaker": "x.x.x.x.", "tom": ".......x", "openhat": "...x...."}
})");

TEST(AudioSynthTest, EveryKindHasItsExactLengthCleanEdgesAndNoClipping) {
    const std::vector<json> kinds = {
        kBusyTune,
        {{"kind", "tone"}, {"pitch", "A4"}, {"instrument", "triangle"}},
        {{"kind", "tone"}, {"frequency", 300}, {"instrument", "pluck"}},
        {{"kind", "slide"}, {"from", "C5"}, {"to", 1200}},
        {{"kind", "chime"}},
        {{"kind", "chime"}, {"notes", {"G5", 79, "D6"}}, {"spacing", 0.1}, {"instrument", "marimba"}},
        {{"kind", "pop"}},
        {{"kind", "swish"}},
        {{"kind", "whoosh"}, {"peak", 0.3}},
        {{"kind", "bubble"}, {"count", 5}},
        {{"kind", "splash"}},
        {{"kind", "sparkle"}},
        {{"kind", "drum"}, {"type", "snare"}},
        {{"kind", "hum"}},
        {{"kind", "shower"}},
        {{"kind", "scrub"}, {"rate", 6}},
    };
    for (json d : kinds) {
        // 0.1234 s is 5923.2 frames, so this length also checks rounding: the clip must have 5923.
        // The others give whole counts, 36000 and 105600.
        for (double length : {0.1234, 0.75, 2.2}) {
            d["length"] = length;
            d["volume"] = 1.0;
            const std::string label = d["kind"].get<std::string>() + " " + std::to_string(length);
            engine::Debug::BeginCapture();
            auto clip = Synth(d);
            ASSERT_TRUE(clip) << label << ": "
                              << (engine::Debug::Captured().empty() ? "" : engine::Debug::Captured()[0].message);
            EXPECT_EQ(clip->samples(), std::llround(length * 48000)) << label;
            EXPECT_EQ(clip->frequency(), 48000);
            // A silent clip would pass the length, peak and edge checks, so a minimum level is
            // asked for as well.
            EXPECT_GT(Rms(clip->MixerFrames(), 0, static_cast<std::size_t>(clip->samples())), 0.02) << label;
            EXPECT_LT(Peak(clip->MixerFrames()), 1.0) << label;
            // Starts and ends at rest, so playing or cutting it never clicks.
            const auto d0 = clip->MixerFrames();
            EXPECT_LT(std::fabs(d0[0]), 0.02) << label;
            EXPECT_LT(std::fabs(d0[d0.size() - 1]), 0.02) << label;
            EXPECT_LT(std::fabs(d0[d0.size() - 2]), 0.02) << label;
        }
    }
}

TEST(AudioSynthTest, SameDescriptorSameSamplesAndTheSeedChangesNoise) {
    for (const char* kind : {"swish", "splash", "sparkle", "shower", "scrub", "bubble"}) {
        json d = {{"kind", kind}, {"length", 0.5}};
        auto a = Synth(d), b = Synth(d);
        // The first two clips use the default seed; this added key is all that differs for the
        // third.
        d["seed"] = 99;
        auto c = Synth(d);
        ASSERT_TRUE(a && b && c);
        EXPECT_TRUE(a->MixerFrames() == b->MixerFrames()) << kind;
        EXPECT_FALSE(a->MixerFrames() == c->MixerFrames()) << kind;
    }
    auto x = Synth(With(kBusyTune, "length", 3.0));
    auto y = Synth(With(kBusyTune, "length", 3.0));
    ASSERT_TRUE(x && y);
    EXPECT_TRUE(x->MixerFrames() == y->MixerFrames());
}

TEST(AudioSynthTest, NotesSoundWhereTheScoreSaysAndRestsAreSilent) {
    // 120 beats per minute: one beat is 0.5 s. A held note is followed by its 0.12 s release.
    auto clip = Synth(json::parse(R"({"kind": "melody", "length": 2.5, "tempo": 120, "repeat": false,
        "melody": {"instrument": "sine", "notes": ["C5", "r", "E5:2"]}})"));
    ASSERT_TRUE(clip);
    EXPECT_GT(WindowRms(*clip, 0.05, 0.40), 0.1);
    // With a 0.12 s release, silence from 0.60 s on means the note is let go by 0.48 s, a little
    // before its beat ends at 0.5 s.
    EXPECT_LT(WindowRms(*clip, 0.60, 0.95), 1e-4);
    EXPECT_GT(WindowRms(*clip, 1.05, 1.85), 0.1);
    // The score is four beats, 2.0 s; with repeat on, C5 would start again here.
    EXPECT_LT(WindowRms(*clip, 2.10, 2.50), 1e-4);

    // With repeat (the default) the one-second tune fills the whole length.
    auto looped = Synth(json::parse(R"({"kind": "melody", "length": 3.0, "tempo": 120,
        "melody": {"instrument": "sine", "notes": ["C5", "r"]}})"));
    ASSERT_TRUE(looped);
    // Two beats make one pass of 1 s, so passes start at 0, 1 and 2 s.
    for (double start : {0.0, 1.0, 2.0}) {
        EXPECT_GT(WindowRms(*looped, start + 0.05, start + 0.4), 0.1) << start;
        EXPECT_LT(WindowRms(*looped, start + 0.6, start + 0.95), 1e-4) << start;
    }
}

TEST(AudioSynthTest, PitchNamesAndMidiNumbersGiveTheSameNote) {
    auto named = Synth({{"kind", "tone"}, {"length", 1.0}, {"pitch", "A4"}});
    auto number = Synth({{"kind", "tone"}, {"length", 1.0}, {"pitch", 69}});
    ASSERT_TRUE(named && number);
    EXPECT_TRUE(named->MixerFrames() == number->MixerFrames());
    int crossings = 0;
    const auto d = named->MixerFrames();
    // Steps through the left channel, away from the clip's ends. Over half a second the number of
    // crossings equals the frequency in hertz, so the tolerance of 2 means about 2 Hz.
    for (std::size_t i = At(0.25); i < At(0.75); ++i) crossings += (d[2 * i] < 0) != (d[2 * i + 2] < 0) ? 1 : 0;
    EXPECT_NEAR(crossings, 440, 2);  // half a second of 440 Hz crosses zero 440 times
}

TEST(AudioSynthTest, FadesShapeTheLevel) {
    auto clip = Synth({{"kind", "tone"}, {"length", 2.0}, {"fadeIn", 0.5}, {"fadeOut", 0.5}});
    ASSERT_TRUE(clip);
    const double middle = WindowRms(*clip, 0.8, 1.2);
    // A straight-line fade on a steady tone would reach a gain of 0.2 at 0.1 s and an RMS of about
    // 0.115 of the full level over this window, so the limit of a tenth asks for a gentler start
    // than that.
    EXPECT_LT(WindowRms(*clip, 0.0, 0.1), middle * 0.1);
    EXPECT_LT(WindowRms(*clip, 1.9, 2.0), middle * 0.1);
    EXPECT_GT(WindowRms(*clip, 0.6, 0.7), middle * 0.8);
}

TEST(AudioSynthTest, SeamlessMusicCarriesItsLastReleaseIntoTheStart) {
    // Four beats at 120 fill exactly the 2.0 s length, and legato 1.0 holds the note to its end,
    // so the whole 0.3 s release falls past the end of the clip.
    const auto tune = json::parse(R"({"kind": "melody", "length": 2.0, "tempo": 120,
        "melody": {"legato": 1.0, "instrument": {"type": "sine", "release": 0.3}, "notes": ["C4:4"]}})");
    auto plain = Synth(tune);
    auto seamless = Synth(With(tune, "seamless", true));
    ASSERT_TRUE(plain && seamless);
    const auto d = seamless->MixerFrames();
    // The plain clip starts from rest, so the level found at the start of the seamless one can be
    // put down to the carried release.
    EXPECT_LT(std::fabs(plain->MixerFrames()[0]), 1e-3);
    EXPECT_GT(Rms(d, 0, At(0.01)), 0.1);  // the previous pass is still ringing
    EXPECT_LT(std::fabs(d[0] - d[d.size() - 2]), 0.05);  // no step at the loop point
}

TEST(AudioSynthTest, BadDescriptorsGiveOneErrorLineAndNoClip) {
    const std::vector<std::pair<std::string, json>> cases = {
        {"not an object", json::array()},
        {"no kind", {{"length", 1}}},
        {"no length", {{"kind", "pop"}}},
        {"zero length", {{"kind", "pop"}, {"length", 0}}},
        {"negative length", {{"kind", "pop"}, {"length", -1}}},
        {"too long", {{"kind", "pop"}, {"length", 601}}},
        {"text length", {{"kind", "pop"}, {"length", "1"}}},
        {"loud", {{"kind", "pop"}, {"length", 1}, {"volume", 2}}},
        {"unknown kind", {{"kind", "cowbell"}, {"length", 1}}},
        {"empty melody", {{"kind", "melody"}, {"length", 1}}},
        {"bad note", json::parse(R"({"kind":"melody","length":1,"melody":{"notes":["H4"]}})")},
        {"bad beats", json::parse(R"({"kind":"melody","length":1,"melody":{"notes":["C4:0"]}})")},
        {"bad chord", json::parse(R"({"kind":"melody","length":1,"chords":{"chords":["Cx"]}})")},
        {"bass alone", json::parse(R"({"kind":"melody","length":1,"bass":{"pattern":"root"}})")},
        {"bad drum", json::parse(R"({"kind":"melody","length":1,"drums":{"cowbell":"x..."}})")},
        {"bad instrument", {{"kind", "tone"}, {"length", 1}, {"instrument", "violin"}}},
        {"rest tone", {{"kind", "tone"}, {"length", 1}, {"pitch", "r"}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [name, d] = cases[i];
        // Starts a new capture per case, so that the line count below covers this descriptor
        // alone.
        engine::Debug::BeginCapture();
        EXPECT_EQ(Synth(d, "bad_" + std::to_string(i)), nullptr) << name;
        const auto lines = engine::Debug::Captured();
        ASSERT_EQ(lines.size(), 1u) << name;
        EXPECT_EQ(lines[0].type, engine::LogType::Error) << name;
        // The colon in the expected prefix keeps the name bad_1 from matching a line about bad_10.
        EXPECT_TRUE(lines[0].message.starts_with("[Audio] Cannot synthesize clip bad_" + std::to_string(i) + ": "))
            << lines[0].message;
    }
}

TEST(AudioSynthTest, DescriptorFilesLoadThroughTheClipLoader) {
    TempDir dir;
    const std::string good = dir.File("btn.json"), bad = dir.File("broken.json"), wrong = dir.File("wrong.json");
    // Each stream is a temporary that closes at the end of its statement, so the file is complete
    // before Load reads it.
    std::ofstream(good) << R"({"kind": "pop", "length": 0.2})";
    std::ofstream(bad) << R"({"kind": "pop", "length": )";
    // Valid JSON without a length: it parses and then fails in synthesis, while the broken file
    // already fails in parsing.
    std::ofstream(wrong) << R"({"kind": "pop"})";
    auto clip = engine::AudioClip::Load(good);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "btn");
    EXPECT_EQ(clip->samples(), 9600);
    for (const std::string& path : {bad, wrong}) {
        engine::Debug::BeginCapture();
        EXPECT_EQ(engine::AudioClip::Load(path), nullptr);
        // Both failures must give a single line that names the path, with no second one from the
        // synthesizer.
        ASSERT_EQ(engine::Debug::Captured().size(), 1u);
        EXPECT_TRUE(engine::Debug::HasLineContaining("[Audio] Cannot load clip " + path + ": "));
    }
}

}  // namespace
