// The version file's "event" array and the event history file, as the event popups read them:
// any input is sorted without a throw, and the history written from it reads back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzDataFolder.h"
#include "platform/Application.h"
#include "platform/JsonLimits.h"
#include "platform/render/Texture.h"
#include "services/engagement/OzEventPopupDraw.h"
#include "services/engagement/OzEventPopupHistoryFileManager.h"
#include "services/engagement/OzEventPopupModule.h"

namespace fs = std::filesystem;
using namespace Tamsel::Util::EventPopup;

namespace {


OzEventPopupEnvironment Environment() {
    OzEventPopupEnvironment env;
    env.ownScheme = "tamselmakeover";
    env.isTestMode = [] { return false; };
    env.firstOpenTime = [] { return std::optional<std::string>("20240101000000"); };
    env.isAuthorized = [] { return true; };
    env.isInstalled = [](const std::string& scheme) { return scheme.size() % 2 == 0; };
    return env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = fuzz_support::DataFolder("events");
    const std::string text(reinterpret_cast<const char*>(data), size);
    OzEventPopupHistoryFileManager::Reset();
    fs::remove_all(dir / "my_app_data");
    fs::create_directories(dir / "my_app_data");

    // The same bytes as the history file...
    std::ofstream(OzEventPopupHistoryFileManager::HistoryPath(), std::ios::binary) << text;
    OzEventPopupHistoryFileManager::ReadEventHistoryFile();
    const auto read = OzEventPopupHistoryFileManager::diReadHistory();
    if (!read.empty()) {
        if (!OzEventPopupHistoryFileManager::SaveEventHistoryFile()) std::abort();
        OzEventPopupHistoryFileManager::Reset();
        OzEventPopupHistoryFileManager::ReadEventHistoryFile();
        if (OzEventPopupHistoryFileManager::diReadHistory() != read) std::abort();
    }

    // ... and as the event array (or a version file holding one).
    engine::Json doc;
    try {
        doc = engine::ParseJsonWithin(text, engine::kStateFileLimits);
    } catch (const std::exception&) {
        return 0;
    }
    const engine::Json* events = &doc;
    if (doc.is_object() && doc.contains("event")) events = &doc["event"];
    OzEventPopupUserData user{engine::DateTime(2026, 6, 1, 12, 0, 0), "KR", "ko"};
    auto module = OzEventPopupModule::Create(Environment());
    module->Evaluate(*events, user);
    const std::size_t sorted = module->eligible().size() + module->ineligible().size();
    if (events->is_array() ? sorted > events->size() : sorted != 0) std::abort();
    for (const auto& info : module->eligible()) {
        // What may show can be drawn: its areas are numbers the clipper takes.
        if (info.dialog().value("type", "") == "image")
            ClipToPicture({info.dialog()["ok_rect"][0].get<int>(), info.dialog()["ok_rect"][1].get<int>(),
                           info.dialog()["ok_rect"][2].get<int>(), info.dialog()["ok_rect"][3].get<int>()},
                          OzEventPopupDraw::MAX_PICTURE_SIDE, OzEventPopupDraw::MAX_PICTURE_SIDE);
        (void)OzEventPopupModule::NextHistory(info, nullptr, true, user.presentDateTime);
    }
    // The bytes as a downloaded picture's header.
    if (auto header = engine::ReadPictureHeader(text); header && (header->width <= 0 || header->height <= 0)) std::abort();
    return 0;
}
