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

#include "SpeechMatch.h"
#include "ToolsSupport.h"
#include "contentformat/Catalog.h"
#include "contentformat/Sha256.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/Texture.h"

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
    /// The pictures of --screenshot in the order they were taken, in `shots`.
    std::vector<std::string> pictures;
    fs::path shots;

    /// The first picture whose name holds `part`, or empty.
    fs::path Picture(const std::string& part) const {
        for (const auto& f : pictures)
            if (f.find(part) != std::string::npos) return shots / f;
        return {};
    }

    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

/// Pixels of `picture` inside [x0, x1) x [y0, y1) (screen pixels, y down) that `like` accepts.
template <class Like>
int CountPixels(const fs::path& picture, int x0, int y0, int x1, int y1, Like like) {
    auto t = engine::Texture::LoadFile(picture.string());
    if (!t) return -1;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(y1, t->Height()); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, t->Width()); ++x)
            if (like(engine::UnpremultiplyPixel(t->At(x, y)))) ++n;
    return n;
}

/// The tutorial hand's skin (its drawing shades #FFE0CC to #F7C2A6).
bool HandSkin(engine::Rgba c) { return c.r >= 0xF0 && c.g >= 0xBC && c.g <= 0xE6 && c.b >= 0x9C && c.b <= 0xD4; }

/// The lens of the ending's camera button (#9ED8FF).
bool CameraLens(engine::Rgba c) {
    return std::abs(c.r - 0x9E) < 24 && std::abs(c.g - 0xD8) < 24 && std::abs(c.b - 0xFF) < 24;
}

std::vector<fs::path> PngsIn(const fs::path& dir) {
    std::vector<fs::path> out;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".png") out.push_back(e.path());
    return out;
}


/// The ending of a run in `run` (pictures/ as its XDG_PICTURES_DIR, data/ its data folder) left
/// one photo in the pictures folder's "Makeover" folder and the same in the album: the screen at
/// 1920x1080 without the game's buttons, while the ending's own picture shows the camera button.
void ExpectOnePhotoOfTheEnding(const Played& p, const fs::path& run) {
    const auto photos = PngsIn(run / "pictures" / "Makeover");
    ASSERT_EQ(photos.size(), 1u) << p.result.output;
    EXPECT_EQ(photos[0].filename().string().rfind("Makeover_", 0), 0u) << photos[0];
    const auto album = PngsIn(run / "data" / "album");
    ASSERT_EQ(album.size(), 1u);
    EXPECT_EQ(fs::file_size(album[0]), fs::file_size(photos[0]));
    const fs::path endingShot = p.Picture("autoplay_Ending_done");
    ASSERT_FALSE(endingShot.empty());
    auto photo = engine::Texture::LoadFile(photos[0].string());
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->Width(), 1920);
    EXPECT_EQ(photo->Height(), 1080);
    // The camera button stands left of the check button, its lens near (1440, 930) in every game;
    // only that square is looked at, since the nail game's show board has nails of the lens's blue.
    EXPECT_GT(CountPixels(endingShot, 1340, 830, 1540, 1030, CameraLens), 1000) << endingShot;
    EXPECT_LT(CountPixels(photos[0], 1340, 830, 1540, 1030, CameraLens), 100) << photos[0];
}

struct Language {
    const char* code;    ///< folder of the spoken clips, res-<code>
    const char* system;  ///< the device's system language
};
const Language kEnglish{"en", "English"};

/// A device profile file in `run` whose system and content language is `lang`.
fs::path SpeechDevice(const fs::path& run, const Language& lang) {
    const fs::path device = run / "device.json";
    tools_test::WriteFile(device, std::string(R"({"name": "speech-)") + lang.code + R"(", "systemLanguage": ")" +
                                      lang.system + R"(", "locale": {"language": ")" + lang.code + R"("}})");
    return device;
}

/// Every speech line the run says it played is found in its recording `wav`, as far as it played,
/// from the clips the build spoke for `speechKey` in `code`. The goodbye and the ending's lines
/// are never cut short; the others may be, by the child's next press.
/// Every speech and sound clip the run asked for is in its game's lists (in the run's language).
void ExpectEveryClipAskedForExists(const Played& p) {
    EXPECT_EQ(p.Count("[Exception] Not find clip in list"), 0) << p.result.output;
    for (const std::string& line : p.lines) EXPECT_EQ(line.find("는 없는 클립입니다"), std::string::npos) << line;
}

void ExpectEveryLineInTheRecording(const Played& p, const fs::path& wav, const std::string& speechKey,
                                   const std::string& code) {
    ExpectEveryClipAskedForExists(p);
    const std::vector<speech_match::Heard> heard = speech_match::HeardLines(p.lines);
    EXPECT_FALSE(heard.empty()) << p.result.output;
    auto recording = engine::AudioClip::Load(wav.string());
    ASSERT_TRUE(recording) << wav;
    const std::vector<float> rec = speech_match::Mono4k(*recording);
    const fs::path clips = fs::path(MAKEOVER_GENERATED_CONTENT) / speechKey / ("res-" + code);
    for (const auto& h : heard) {
        const bool whole = h.name == "IntroTutorial05" || h.name.rfind("Ending0", 0) == 0;
        if (whole) {
            EXPECT_LT(h.cutAfter, 0) << h.name << " was cut after " << h.cutAfter << " s";
        }
        auto clip = engine::AudioClip::Load((clips / (h.name + ".wav")).string());
        ASSERT_TRUE(clip) << h.name;
        const speech_match::Match m = speech_match::Find(rec, speech_match::Mono4k(*clip), h.at, h.cutAfter);
        EXPECT_TRUE(m.whole()) << speechKey << "/" << h.name << " at " << h.at << " s: " << m.found << " of "
                               << m.stretches << " stretches heard, worst " << m.worst;
    }
}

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

    /// Plays `game` headless into `run` (data/, shots/, pictures/ for photos) against the suite's
    /// server (or `server`), with `extra` arguments after the usual ones.
    static Played Play(const std::string& game, int seconds, const fs::path& run,
                       const tools_test::ServerProcess* server = nullptr, const std::vector<std::string>& extra = {}) {
        const fs::path data = run / "data";
        const fs::path shots = run / "shots";
        Played p;
        std::vector<std::string> argv{"/usr/bin/env", "XDG_PICTURES_DIR=" + (run / "pictures").string(),
                                      MAKEOVER_BIN, "--headless", "--game", game, "--autoplay", "--seconds",
                                      std::to_string(seconds), "--server", (server ? server : s_server.get())->url(""),
                                      "--data-dir", data.string(), "--screenshot", shots.string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        p.result = tools_test::RunProcess(argv);
        if (fs::is_directory(shots))
            for (const auto& entry : fs::directory_iterator(shots)) p.pictures.push_back(entry.path().filename().string());
        std::sort(p.pictures.begin(), p.pictures.end());
        p.shots = shots;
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
    tools_test::TempDir run;
    Played p = Play("lb_miro", 900, run.path());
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
    // The tutorial hand is drawn above the lists it points at: the colour list of stage 3 (its
    // first button's centre is at (1570, 420) of the 1920x1080 screen) and the accessories' page
    // button of stage 4 (centre (1560, 100)); the fingertip rests there and the hand reaches
    // right and down from it, across the panels.
    const fs::path colourTutorial = p.Picture("autoplay_Stage03_tutorial");
    const fs::path pageTutorial = p.Picture("autoplay_Stage04_tutorial");
    ASSERT_FALSE(colourTutorial.empty()) << p.result.output;
    ASSERT_FALSE(pageTutorial.empty()) << p.result.output;
    // (Drawn behind the panels, the hand left 14 and 935 such pixels there; above them, 9059 and 3825.)
    EXPECT_GT(CountPixels(colourTutorial, 1570, 420, 1680, 640, HandSkin), 4000) << colourTutorial;
    EXPECT_GT(CountPixels(pageTutorial, 1560, 100, 1655, 188, HandSkin), 2500) << pageTutorial;
    // The ending left a photo of Miro in the pictures folder and the album.
    ExpectOnePhotoOfTheEnding(p, run.path());
    ExpectEveryClipAskedForExists(p);
    // Each play stage is pictured once more as finished, just before its check button.
    for (const char* stage : {"Stage01", "Stage02", "Stage03", "Stage04"})
        EXPECT_TRUE(std::any_of(p.pictures.begin(), p.pictures.end(), [&](const std::string& f) {
            return f.find(std::string("autoplay_") + stage + "_done") != std::string::npos;
        })) << stage;
}

TEST_F(AutoplayRunTest, PlaysThePlaceholderToItsEndingPressingTheCheckButtonWhereItShows) {
    tools_test::TempDir run;
    Played p = Play("", 60, run.path());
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
    Played p = Play("lb_zebb", 900, out.path(), nullptr,
                    {"--device", SpeechDevice(out.path(), kEnglish).string(), "--audio-out", wav.string()});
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
    ExpectEveryLineInTheRecording(p, wav, "zebb_stage_speech", "en");
    ExpectOnePhotoOfTheEnding(p, out.path());
}

TEST_F(AutoplayRunTest, ANailGameWhoseEndingCharacterIsMissingEndsInTheMenu) {
    // The served content with a bundle in place of the ending character's that downloads as the
    // catalogue says but does not hold the ending character (another character's bundle).
    tools_test::TempDir root;
    fs::copy(MAKEOVER_SERVER_ROOT, root.path() / "root", fs::copy_options::recursive);
    const fs::path served = root.path() / "root";
    const std::string stranger = tools_test::ReadFile(served / "bundles" / "zebb_character_0.zip");
    tools_test::WriteFile(served / "bundles" / "zebb_character_ending.zip", stranger);
    auto catalog = makeover::content::ParseCatalog(tools_test::ReadFile(served / "catalog.json"));
    for (auto& b : catalog.bundles)
        if (b.name == "zebb_character_ending") {
            b.size = stranger.size();
            b.sha256 = makeover::content::Sha256Hex(stranger);
        }
    catalog.version = catalog.ComputeVersion();
    const std::string json = makeover::content::WriteCatalog(catalog);
    tools_test::WriteFile(served / "catalog.json", json);
    tools_test::WriteFile(served / "catalog.hash", makeover::content::Sha256Hex(json));
    fs::create_directories(root.path() / "data");
    tools_test::ServerProcess server({"--root", (root.path() / "root").string(), "--data", (root.path() / "data").string()});
    tools_test::TempDir run;
    Played p = Play("lb_zebb", 900, run.path(), &server);
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    EXPECT_EQ(p.stages, kEveryStage) << p.result.output;
    EXPECT_EQ(p.Count("[Exception] the ending character 'zebb_character_ending' could not be loaded; back to the main menu"), 1)
        << p.result.output;
    EXPECT_TRUE(p.Has("[Autoplay] back in MainScene: the game is over")) << p.result.output;
    // Nothing stood in for the ending character: no ending taps, no ending check button.
    EXPECT_EQ(p.Count("[Autoplay] tap the check button"), 4) << p.result.output;
}

// A server whose bundle does not match its catalogue: the game tries it a few times, then tells the
// grown-up with the bundle error's code and takes the child to the menu instead of the game.
TEST_F(AutoplayRunTest, AGameWhoseBundleIsCorruptEndsInTheMenuWithTheContentErrorDialog) {
    tools_test::TempDir root;
    fs::copy(MAKEOVER_SERVER_ROOT, root.path() / "root", fs::copy_options::recursive);
    const fs::path bundle = root.path() / "root" / "bundles" / "miro_stage_0.zip";
    std::string bytes = tools_test::ReadFile(bundle);
    ASSERT_FALSE(bytes.empty());
    bytes[bytes.size() / 2] ^= 0x5a;
    tools_test::WriteFile(bundle, bytes);
    fs::create_directories(root.path() / "data");
    tools_test::ServerProcess server({"--root", (root.path() / "root").string(), "--data", (root.path() / "data").string()});
    tools_test::TempDir run;
    // The dialog stays open, so the menu's picture shows it.
    Played p = Play("lb_miro", 30, run.path(), &server, {"--dialogs", "none"});
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    EXPECT_TRUE(p.stages.empty()) << "the game never started: " << p.result.output;
    // Before the dialog: the first attempt and two more, after pauses. (The menu's own download of the
    // game's key tries again later and fails the same way; the menu keeps that to its download bar.)
    int retries = 0;
    for (const std::string& line : p.lines) {
        if (line.rfind("[ContentError] ", 0) == 0) break;
        if (line.find("miro_stage_0") != std::string::npos && line.find("trying again") != std::string::npos) ++retries;
    }
    EXPECT_EQ(retries, 2) << p.result.output;
    const auto shown = std::find_if(p.lines.begin(), p.lines.end(),
                                    [](const std::string& l) { return l.rfind("[NativePopup] show: ", 0) == 0; });
    ASSERT_NE(shown, p.lines.end()) << p.result.output;
    EXPECT_NE(shown->find("Error code: 404"), std::string::npos) << *shown;
    EXPECT_EQ(std::count_if(p.lines.begin(), p.lines.end(),
                            [](const std::string& l) { return l.rfind("[NativePopup] show: ", 0) == 0; }),
              1)
        << "one dialog: " << p.result.output;
    const fs::path menu = p.Picture("scene_MainScene");
    ASSERT_FALSE(menu.empty()) << "the menu was never shown: " << p.result.output;
    EXPECT_TRUE(p.Picture("scene_Activity").empty()) << p.result.output;
    // The dialog's white panel sits in the middle of the menu's picture.
    EXPECT_GT(CountPixels(menu, 860, 440, 1060, 640, [](engine::Rgba c) { return c.r > 240 && c.g > 240 && c.b > 240; }),
              20000)
        << menu;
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
    // The game takes about 70 s.
    Played p = Play("lb_tuvi", 300, sound.path(), nullptr,
                    {"--device", SpeechDevice(sound.path(), kEnglish).string(), "--audio-out", wav.string()});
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
    ExpectEveryLineInTheRecording(p, wav, "tuvi_stage_speech", "en");
    ExpectOnePhotoOfTheEnding(p, sound.path());
}


// ---- speech heard whole ----------------------------------------------------------------------


class HairGameSpeech : public AutoplayRunTest, public ::testing::WithParamInterface<Language> {};

TEST_P(HairGameSpeech, EveryLineTheRunPlaysIsInItsRecording) {
    const Language lang = GetParam();
    tools_test::TempDir run;
    const fs::path wav = run.path() / "run.wav";
    Played p = Play("lb_miro", 900, run.path(), nullptr,
                    {"--device", SpeechDevice(run.path(), lang).string(), "--audio-out", wav.string()});
    ASSERT_EQ(p.result.exitCode, 0) << p.result.output;
    ASSERT_EQ(p.stages, kEveryStage) << p.result.output;

    std::set<std::string> names;
    for (const auto& h : speech_match::HeardLines(p.lines)) names.insert(h.name);
    // The guide's intro, Miro's tutorials and one of her three ending lines.
    for (const char* line : {"Intro01", "Intro02", "Intro03", "IntroTutorial01", "IntroTutorial04", "IntroTutorial05",
                             "Stage01Tutorial01", "Stage03Tutorial01", "Stage04Tutorial01"})
        EXPECT_TRUE(names.count(line)) << line << " never played\n" << p.result.output;
    const int endings = static_cast<int>(names.count("Ending01") + names.count("Ending02") + names.count("Ending03"));
    EXPECT_EQ(endings, 1) << p.result.output;
    ExpectEveryLineInTheRecording(p, wav, "miro_stage_speech", lang.code);
}

INSTANTIATE_TEST_SUITE_P(Languages, HairGameSpeech,
                         ::testing::Values(Language{"ko", "Korean"}, Language{"en", "English"},
                                           Language{"es", "Spanish"}),
                         [](const auto& info) { return std::string(info.param.code); });
