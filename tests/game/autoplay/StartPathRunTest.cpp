// The executable started the way the product starts (no --game): intro, title, the permission
// notice on a Korean locale only, the menu, its downloads, every game on the server played from
// the menu and back; then a second start of the same data folder with the server gone.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ToolsSupport.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// A headless start; with `autoplay` the menu tour plays to its end, else the run lasts `seconds`.
tools_test::ProcessResult Start(const std::string& lang, const std::string& server, const fs::path& data,
                                bool autoplay = true, int seconds = 900) {
    // The default device follows the locale of the environment the game is started in.
    setenv("LANG", lang.c_str(), 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    std::vector<std::string> args{MAKEOVER_BIN, "--headless", "--seconds", std::to_string(seconds), "--server", server,
                                  "--data-dir", data.string()};
    if (autoplay) args.push_back("--autoplay");
    return tools_test::RunProcess(args);
}

}  // namespace

TEST(StartPathRunTest, KoreanStartShowsTheNoticeToursTheMenuAndRestartsFromStoredCopies) {
    tools_test::TempDir dir;
    fs::create_directories(dir.path() / "server-data");
    // The build's server files with the face and nail games' bundles taken away: their downloads
    // fail, so the tour opens the hair game alone (each game's own run test plays it whole).
    const fs::path root = dir.path() / "root";
    fs::copy(MAKEOVER_SERVER_ROOT, root, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(root / "bundles")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tuvi_", 0) == 0 || name.rfind("zebb_", 0) == 0) fs::remove(entry.path());
    }
    auto server = std::make_unique<tools_test::ServerProcess>(
        std::vector<std::string>{"--root", root.string(), "--data", (dir.path() / "server-data").string()});
    const std::string base = server->url("");
    const fs::path data = dir.path() / "data";

    const auto first = Start("ko_KR.UTF-8", base, data);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(Contains(first.output, "Tamsel.Util.OzApplication is init.")) << first.output;
    EXPECT_TRUE(Contains(first.output, "[Debug] permission notice shown")) << first.output;
    EXPECT_TRUE(Contains(first.output, "[Autoplay] confirm the permission notice")) << first.output;
    EXPECT_TRUE(Contains(first.output, "[Autoplay] open the game lb_miro")) << first.output;
    EXPECT_TRUE(Contains(first.output, "[Makeover]change stage : Ending")) << first.output;
    EXPECT_TRUE(Contains(first.output, "[Autoplay] the menu tour is over (games played: 1)")) << first.output;
    EXPECT_FALSE(Contains(first.output, "[Autoplay] open the game lb_tuvi")) << first.output;
    // The stored copies are the files as served.
    EXPECT_EQ(tools_test::ReadFile(data / "my_app_data" / "version_data.json"),
              tools_test::ReadFile(fs::path(MAKEOVER_SERVER_ROOT) / "app/version/com.tamsel.makeover_phone"));
    EXPECT_EQ(tools_test::ReadFile(data / "my_app_data" / "list_data.json"),
              tools_test::ReadFile(fs::path(MAKEOVER_SERVER_ROOT) / "list/phone.json"));
    // The start events, the first open and the menu's reached the collector.
    const std::string collected = tools_test::ReadFile(dir.path() / "server-data" / "collected_events.jsonl");
    EXPECT_TRUE(Contains(collected, "\"start_app\"")) << collected;
    EXPECT_TRUE(Contains(collected, "\"ubid\"")) << collected;
    EXPECT_TRUE(Contains(collected, "\"main_menu\"")) << collected;

    // A later start without the server: the stored copies carry the title to the menu, the
    // notice stays confirmed, and nothing is recorded as a first open again.
    server->Stop(SIGKILL);
    const auto second = Start("ko_KR.UTF-8", base, data, false, 12);  // intro clip, title hold, loading screen
    ASSERT_EQ(second.exitCode, 0) << second.output;
    EXPECT_FALSE(Contains(second.output, "[NativePopup] show:")) << second.output;
    EXPECT_FALSE(Contains(second.output, "[Debug] permission notice shown")) << second.output;
    EXPECT_TRUE(Contains(second.output, "\nevent\n")) << second.output;  // the menu's opening step
    const std::string failed = tools_test::ReadFile(data / "my_app_data" / "send_failed_event.json");
    EXPECT_TRUE(Contains(failed, "start_app")) << failed;
    EXPECT_FALSE(Contains(failed, "ubid")) << failed;
}

TEST(StartPathRunTest, OtherLocalesSkipTheNoticeAndAFirstStartWithoutServerQuitsCleanly) {
    tools_test::TempDir dir;
    fs::create_directories(dir.path() / "server-data");
    tools_test::ServerProcess server({"--root", MAKEOVER_SERVER_ROOT, "--data", (dir.path() / "server-data").string()});
    // Runs without autoplay have nobody to tick the first start's agreement: these players gave it.
    for (const char* folder : {"en", "offline"})
        tools_test::WriteFile(dir.path() / folder / "prefs.json", R"({"policy_agree": {"int": 1}})");
    const auto english = Start("en_US.UTF-8", server.url(""), dir.path() / "en", false, 12);  // intro clip, title hold, loading screen
    EXPECT_EQ(english.exitCode, 0) << english.output;
    EXPECT_TRUE(Contains(english.output, "\nevent\n")) << english.output;
    EXPECT_FALSE(Contains(english.output, "[Debug] permission notice shown")) << english.output;

    const auto offline = Start("en_US.UTF-8", "http://127.0.0.1:1", dir.path() / "offline");
    EXPECT_EQ(offline.exitCode, 0) << offline.output;
    EXPECT_TRUE(Contains(offline.output, "[NativePopup] show:")) << offline.output;
    EXPECT_FALSE(Contains(offline.output, "\nevent\n")) << offline.output;
}
