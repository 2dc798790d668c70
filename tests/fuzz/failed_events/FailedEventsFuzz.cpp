// send_failed_event.json as a start finds it, through the sender's own reading and writing: the
// records it reads must be stored and read back the same.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzDataFolder.h"
#include "platform/Application.h"
#include "services/logging/OzLogSender.h"

namespace fs = std::filesystem;
using Tamsel::Util::OzEventLog;
using Tamsel::Util::OzLogSender;

namespace {


std::vector<std::string> Stored(const std::vector<OzEventLog>& records) {
    std::vector<std::string> out;
    for (const OzEventLog& r : records) out.push_back(r.ToStoredJson().dump());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = fuzz_support::DataFolder("failed");
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    fs::create_directories(OzLogSender::LocalDataFolder());
    std::ofstream(OzLogSender::FailedLogPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    const std::vector<OzEventLog> records = OzLogSender::ReadFailedLog();
    if (records.empty() || records.size() > OzLogSender::MAX_STORED_RECORDS) return 0;
    fs::remove(OzLogSender::FailedLogPath());
    OzLogSender::SaveFailedLog(records);
    const std::vector<OzEventLog> again = OzLogSender::ReadFailedLog();
    // The byte cap may drop the oldest; what is kept is the newest, unchanged.
    const std::vector<std::string> before = Stored(records), after = Stored(again);
    if (after.empty() || after.size() > before.size()) std::abort();
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) std::abort();
    return 0;
}
