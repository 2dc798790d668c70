// The executable playing whole games by itself: `makeover --autoplay` against the
// build's content (server-root), served by the real makeover-server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "ToolsSupport.h"

namespace fs = std::filesystem;

namespace {

const std::string kStageLine = "[Makeover]change stage : ";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

struct Played {
    tools_test::ProcessResult result;
    std::vector<std::string> lines;
    /// The stages in the order the stage-change line named them.
    std::vector<std::string> stages;
    /// The analytics events of the run, one JSON object each.
    std::vector<nlohmann::json> events;
    /// The pictures of --screenshot in the order they were taken.
    std::vector<std::string> pictures;

    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

}  // namespace

class AutoplayRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<tools_test::TempDir>();
        fs::create_directories(s_dir->path() / "server-data");
        s_server = std::make_unique<tools_test::ServerProcess>(
            std::vector<std::string>{"--root", MAKEOVER_SERVER_ROOT, "--data", (s_dir->path() / "server-data").string()});
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_dir.reset();
    }

    /// Plays `game` against the suite's server (or `server`), with `extra` arguments after the usual ones.
    static Played Play(const std::string& game, int seconds, const tools_test::ServerProcess* server = nullptr,
                       const std::vector<std::string>& extra = {}) {
        tools_test::TempDir run;
        const fs::path data = run.path() / "data";
        const fs::path shots = run.path() / "shots";
        Played p;
        std::vector<std::string> argv{MAKEOVER_BIN, "--headless", "--game", game, "--autoplay", "--seconds",
                                      std::to_string(seconds), "--server", (server ? server : s_server.get())->url(""),
                                      "--data-dir", data.string(), "--screenshot", shots.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        p.result = tools_test::RunProcess(argv);
        if (fs::is_directory(shots))
            for (const auto& entry : fs::directory_iterator(shots)) p.pictures.push_back(entry.path().filename().string());
        std::sort(p.pictures.begin(), p.pictures.end());
        p.lines = Lines(p.result.output);
        for (const std::string& line : p.lines)
            if (line.rfind(kStageLine, 0) == 0) p.stages.push_back(line.substr(kStageLine.size()));
        for (const std::string& line : tools_test::ReadLines(data / "analytics_events.jsonl"))
            if (!line.empty()) p.events.push_back(nlohmann::json::parse(line));
        return p;
    }

    static inline std::unique_ptr<tools_test::TempDir> s_dir;
    static inline std::unique_ptr<tools_test::ServerProcess> s_server;
};

const std::vector<std::string> kEveryStage{"Intro", "Stage01", "Stage02", "Stage03", "Stage04", "Ending"};

TEST_F(AutoplayRunTest, PlaysTheHairGameFromItsIntroBackToTheMainMenu) {
    Played p = Play("lb_miro", 900);
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    EXPECT_EQ(p.stages, kEveryStage) << p.result.output;

    // Both dryers were used: the fast one filled part of the bar, not all of it.
    int dryerReports = 0;
    for (const auto& e : p.events) {
        if (e.value("event", "") != "dryer_progressbar") continue;
        ++dryerReports;
        ASSERT_TRUE(e["params"].contains("percent")) << e.dump();
        const int percent = e["params"]["percent"].get<int>();
        EXPECT_GT(percent, 0);
        EXPECT_LT(percent, 100);
    }
    EXPECT_EQ(dryerReports, 1);
    // The event log reached the collector with the same report.
    bool collected = false;
    for (const std::string& line : tools_test::ReadLines(s_dir->path() / "server-data" / "collected_events.jsonl"))
        collected = collected || (line.find("dryer_progressbar") != std::string::npos &&
                                  line.find("percent") != std::string::npos);
    EXPECT_TRUE(collected);
    // The choices went through the UI buttons: three different hair colours, and looks other
    // than the basic ones.
    std::set<std::string> hair;
    std::map<std::string, std::string> finalItem;
    for (const auto& e : p.events) {
        const std::string type = e.contains("params") ? e["params"].value("type", "") : "";
        if (type.size() < 6 || type.substr(type.size() - 6) != "_final") continue;
        if (e["event"] == "miro_hair_select") hair.insert(type);
        finalItem[e["event"].get<std::string>()] = type;
    }
    EXPECT_EQ(hair.size(), 3u);
    for (const char* list : {"miro_clothes_select", "miro_acc_select"}) {
        ASSERT_TRUE(finalItem.count(list)) << list;
        EXPECT_NE(finalItem[list], "basic_final") << list;
    }
    // Every stage was left by its check button, the ending included.
    EXPECT_EQ(p.Count("[Autoplay] tap the check button"), 5) << p.result.output;
    EXPECT_TRUE(p.Has("[Autoplay] back in MainScene: the game is over")) << p.result.output;
    // The scene pictures (numbered in order) end with the main menu, after the ending's picture.
    ASSERT_FALSE(p.pictures.empty());
    auto ending = std::find_if(p.pictures.begin(), p.pictures.end(),
                               [](const std::string& f) { return f.find("stage_Ending") != std::string::npos; });
    ASSERT_NE(ending, p.pictures.end());
    EXPECT_TRUE(std::any_of(ending, p.pictures.end(),
                            [](const std::string& f) { return f.find("scene_MainScene") != std::string::npos; }));
    // Each play stage is pictured once more as finished, just before its check button.
    for (const char* stage : {"Stage01", "Stage02", "Stage03", "Stage04"})
        EXPECT_TRUE(std::any_of(p.pictures.begin(), p.pictures.end(), [&](const std::string& f) {
            return f.find(std::string("autoplay_") + stage + "_done") != std::string::npos;
        })) << stage;
}

TEST_F(AutoplayRunTest, PlaysThePlaceholderToItsEndingPressingTheCheckButtonWhereItShows) {
    Played p = Play("", 60);
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    EXPECT_EQ(p.stages, kEveryStage) << p.result.output;
    // The placeholder shows the button only in stage 4 and the ending; it has no tools to use.
    EXPECT_EQ(p.Count("[Autoplay] tap the check button"), 2) << p.result.output;
    EXPECT_TRUE(p.Has("[Autoplay] watch the intro"));
    for (const std::string& line : p.lines) EXPECT_EQ(line.find("[Autoplay] press tool"), std::string::npos) << line;
}

TEST_F(AutoplayRunTest, PlaysTheNailGameFromItsIntroBackToTheMainMenu) {
    tools_test::TempDir out;
    const fs::path wav = out.path() / "run.wav";
    Played p = Play("lb_zebb", 900, nullptr, {"--audio-out", wav.string()});
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    EXPECT_EQ(p.stages, kEveryStage) << p.result.output;

    // Both drills broke layers: the fast one's share is neither none nor all.
    int drillReports = 0;
    for (const auto& e : p.events) {
        if (e.value("event", "") != "dril_progressbar") continue;
        ++drillReports;
        ASSERT_TRUE(e["params"].contains("percent")) << e.dump();
        const int percent = e["params"]["percent"].get<int>();
        EXPECT_GT(percent, 0);
        EXPECT_LT(percent, 100);
    }
    EXPECT_EQ(drillReports, 1);
    bool collected = false;
    for (const std::string& line : tools_test::ReadLines(s_dir->path() / "server-data" / "collected_events.jsonl"))
        collected = collected || (line.find("dril_progressbar") != std::string::npos && line.find("percent") != std::string::npos);
    EXPECT_TRUE(collected);
    // Six nails in six different colours, and nail art and an accessory other than none.
    std::set<std::string> colours;
    std::map<std::string, std::string> finalItem;
    for (const auto& e : p.events) {
        const std::string type = e.contains("params") ? e["params"].value("type", "") : "";
        if (type.size() < 6 || type.substr(type.size() - 6) != "_final") continue;
        if (e["event"] == "zebbo_color_select") colours.insert(type);
        finalItem[e["event"].get<std::string>()] = type;
    }
    EXPECT_EQ(colours.size(), 6u);
    for (const char* list : {"zebbo_nailart_select", "zebbo_acc_select"}) {
        ASSERT_TRUE(finalItem.count(list)) << list;
        EXPECT_NE(finalItem[list], "basic_final") << list;
    }
    EXPECT_EQ(p.Count("[Autoplay] a nail is clean"), 6) << p.result.output;
    EXPECT_GE(p.Count("[Autoplay] tap the character (zebbo_ending_touch)"), 1) << p.result.output;
    EXPECT_EQ(p.Count("[Autoplay] tap the check button"), 5) << p.result.output;
    EXPECT_TRUE(p.Has("[Autoplay] back in MainScene: the game is over")) << p.result.output;
    EXPECT_TRUE(std::any_of(p.pictures.begin(), p.pictures.end(),
                            [](const std::string& f) { return f.find("stage_Ending") != std::string::npos; }));
    EXPECT_GT(fs::file_size(wav), 44u);
}

TEST_F(AutoplayRunTest, ANailGameWhoseEndingCharacterIsMissingEndsInTheMenu) {
    // The served content without the ending character's bundle.
    tools_test::TempDir root;
    fs::copy(MAKEOVER_SERVER_ROOT, root.path() / "root", fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(root.path() / "root" / "bundles" / "zebb_character_ending.zip"));
    fs::create_directories(root.path() / "data");
    tools_test::ServerProcess server({"--root", (root.path() / "root").string(), "--data", (root.path() / "data").string()});
    Played p = Play("lb_zebb", 900, &server);
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    EXPECT_EQ(p.stages, kEveryStage) << p.result.output;
    EXPECT_EQ(p.Count("[Exception] the ending character 'zebb_character_ending' could not be loaded; back to the main menu"), 1)
        << p.result.output;
    EXPECT_TRUE(p.Has("[Autoplay] back in MainScene: the game is over")) << p.result.output;
    // Nothing stood in for the ending character: no ending taps, no ending check button.
    EXPECT_EQ(p.Count("[Autoplay] tap the check button"), 4) << p.result.output;
}

namespace {

/// Loudness (RMS of 16-bit samples, all channels) of each whole second of a PCM WAV file.
std::vector<double> LoudnessPerSecond(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    std::vector<double> out;
    if (bytes.size() < 12 || std::string(bytes.data(), 4) != "RIFF") return out;
    std::uint32_t rate = 0, channels = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt " && at + 16 <= bytes.size()) {
            channels = static_cast<unsigned char>(bytes[at + 10]);
            rate = u32(at + 12);
        } else if (id == "data" && rate && channels) {
            const size_t samples = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            const auto* pcm = reinterpret_cast<const std::int16_t*>(bytes.data() + at + 8);
            const size_t perSecond = rate * channels;
            for (size_t s = 0; s + perSecond <= samples; s += perSecond) {
                double sum = 0;
                for (size_t i = s; i < s + perSecond; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
                out.push_back(std::sqrt(sum / static_cast<double>(perSecond)));
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

}  // namespace

TEST_F(AutoplayRunTest, PlaysTheFaceGameFromItsIntroBackToTheMainMenuWithSound) {
    tools_test::TempDir sound;
    const fs::path wav = sound.path() / "tuvi.wav";
    Played p = Play("lb_tuvi", 300, nullptr, {"--audio-out", wav.string()});  // the game takes about 70 s
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    EXPECT_EQ(p.stages, kEveryStage) << p.result.output;

    // Both brushes were used: the electric one brushed part of the bar, not all of it.
    int brushReports = 0;
    for (const auto& e : p.events) {
        if (e.value("event", "") != "electric_brush_progressbar") continue;
        ++brushReports;
        ASSERT_TRUE(e["params"].contains("percent")) << e.dump();
        EXPECT_GT(e["params"]["percent"].get<int>(), 0);
        EXPECT_LT(e["params"]["percent"].get<int>(), 100);
    }
    EXPECT_EQ(brushReports, 1);
    bool collected = false;
    for (const std::string& line : tools_test::ReadLines(s_dir->path() / "server-data" / "collected_events.jsonl"))
        collected = collected || (line.find("electric_brush_progressbar") != std::string::npos &&
                                  line.find("percent") != std::string::npos);
    EXPECT_TRUE(collected);
    // The choices went through the buttons: a bath bomb, a face painting and an accessory.
    std::map<std::string, std::string> finalItem;
    for (const auto& e : p.events) {
        const std::string type = e.contains("params") ? e["params"].value("type", "") : "";
        if (type.size() > 6 && type.substr(type.size() - 6) == "_final") finalItem[e["event"].get<std::string>()] = type;
    }
    for (const char* list : {"tuvi_bathbomb_select", "tuvi_facepainting_select", "tuvi_acc_select"}) {
        ASSERT_TRUE(finalItem.count(list)) << list;
        EXPECT_NE(finalItem[list], "basic_final") << list;
    }
    // All five bubbles popped (the scene then comes back), and every stage ended by its check button.
    EXPECT_EQ(std::count_if(p.lines.begin(), p.lines.end(),
                            [](const std::string& l) { return l.rfind("[Autoplay] pop the bubble", 0) == 0; }),
              5);
    EXPECT_TRUE(p.Has("[Autoplay] watch the bubbles come back"));
    EXPECT_EQ(p.Count("[Autoplay] tap the check button"), 5) << p.result.output;
    EXPECT_TRUE(p.Has("[Autoplay] back in MainScene: the game is over")) << p.result.output;
    for (const char* stage : {"Stage01", "Stage02", "Stage03", "Stage04", "Ending"})
        EXPECT_TRUE(std::any_of(p.pictures.begin(), p.pictures.end(), [&](const std::string& f) {
            return f.find(std::string("autoplay_") + stage + "_done") != std::string::npos;
        })) << stage;
    // The game is never silent for long: music under everything, speech and effects on top.
    const std::vector<double> loud = LoudnessPerSecond(wav);
    ASSERT_GE(loud.size(), 60u);
    const auto audible = std::count_if(loud.begin(), loud.begin() + 60, [](double r) { return r > 500; });
    EXPECT_GE(audible, 55) << "of the first 60 seconds";
}

