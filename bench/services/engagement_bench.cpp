// How long the menu's first opening spends sorting the version file's events (1,000 of them,
// against the device and a history that knows half of them), and what parsing one link costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Application.h"
#include "services/engagement/OzDeepLinkParser.h"
#include "services/engagement/OzEventPopupHistoryFileManager.h"
#include "services/engagement/OzEventPopupModule.h"

namespace fs = std::filesystem;
using engine::Json;
using namespace Tamsel::Util::EventPopup;

namespace {

// Builds n events that differ only by index, so every run sorts the same mix. The dates run from
// 2024 to 2099 and so enclose the fixed user date used below. With i = 6 the event gets the app
// link and "period"; with i = 7, a web link and "times".
Json Events(int n) {
    Json events = Json::array();
    for (int i = 0; i < n; ++i) {
        Json e{{"event_id", std::to_string(i)},
               {"start_date", "20240101000000"},
               {"end_date", "20991231235959"},
               {"url", i % 3 ? "https://news.example/" + std::to_string(i) : "tamselmakeover://open?action=loginpopup"},
               {"language", {"es", "en-US", "ko-KR"}},
               {"expose", {{"type", i % 2 ? "times" : "period"}, {"value", 2}}},
               {"dialog", {{"type", "alert"}, {"title", "Event"}, {"message", "Hello"}}}};
        // Every fourth event carries a condition. These indices are even, so in the benchmark
        // below each conditioned event also has a history record.
        if (i % 4 == 0) e["condition"] = {{"allowed_country", {"US", "GB", "KR"}}, {"paid", "both"},
                                          {"installed", "not"}, {"check_scheme", "othergame://"}};
        events.push_back(std::move(e));
    }
    return events;
}

// Writes a history file for the even ids, 500 of the 1,000, then times a new module sorting the
// same events on each pass.
void BM_EvaluateThousandEvents(benchmark::State& state) {
    // The process id in the name keeps runs at the same time out of each other's history.
    const fs::path dir = fs::temp_directory_path() / ("makeover-bench-events-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    OzEventPopupHistoryFileManager::Reset();
    std::vector<OzEventPopupHistory> histories;
    for (int i = 0; i < 1000; i += 2) histories.push_back({std::to_string(i), "20250101000000", 1});
    OzEventPopupHistoryFileManager::CreateSaveHistoryList(histories);
    OzEventPopupHistoryFileManager::SaveEventHistoryFile();

    // Built once ahead of the loop, so making the JSON stays out of the measured time.
    const Json events = Events(1000);
    OzEventPopupEnvironment env;
    env.ownScheme = "tamselmakeover";
    // Fixed answers and a fixed date below keep the result independent of the machine and the day.
    env.isTestMode = [] { return false; };
    env.firstOpenTime = [] { return std::optional<std::string>("20240101000000"); };
    env.isAuthorized = [] { return false; };
    env.isInstalled = [](const std::string&) { return false; };
    const OzEventPopupUserData user{engine::DateTime(2026, 6, 1, 12, 0, 0), "KR", "ko"};
    for (auto _ : state) {
        auto module = OzEventPopupModule::Create(env);
        module->Evaluate(events, user);  // reads the history file too, as every evaluation does
        benchmark::DoNotOptimize(module->eligible().size());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_EvaluateThousandEvents)->Unit(benchmark::kMillisecond);

void BM_ParseLink(benchmark::State& state) {
    // Mixes plain separators with a percent-encoded ampersand and an HTML-escaped one.
    const std::string link = "tamselmakeover://open?action=loginpopup&from=event%26campaign=spring&amp;ref=menu_2026";
    for (auto _ : state) {
        Tamsel::Util::OzDeepLinkParser parser(link);
        benchmark::DoNotOptimize(parser.Querys().size());
    }
}
BENCHMARK(BM_ParseLink)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
