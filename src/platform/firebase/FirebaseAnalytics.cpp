#include "platform/firebase/FirebaseAnalytics.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>

#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/Debug.h"
#include "platform/Json.h"

namespace engine {

namespace {

struct AnalyticsStore {
    std::mutex lock;
    bool enabled = true;
    std::deque<AnalyticsEvent> captured;
    std::set<std::string> unwritableFiles;  // each reported once, not once per event
    std::set<std::string> checkedFiles;     // looked at for a torn last line in this run
};

AnalyticsStore& Store() {
    static AnalyticsStore store;
    return store;
}

std::string EventLine(const AnalyticsEvent& event) {
    Json params = Json::object();
    for (const AnalyticsParameter& p : event.parameters) {
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    Json line = Json::object();
    line["time"] = DateTime::Now().ToString("yyyy-MM-dd HH:mm:ss");
    line["event"] = event.name;
    line["params"] = std::move(params);
    // Names come from game data; a stray byte must not cost the event.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

// A run killed in the middle of an append leaves a line without its end; the next append would
// glue its event onto it and both lines would be lost to every reader. The fragment is cut off
// (it never was a whole event) before the first append of a run. Returns the bytes cut.
std::uintmax_t CutTornLastLine(const std::string& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return 0;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return 0;
    // Back from the end, a block at a time, to the last line break.
    std::uintmax_t keep = 0;
    char block[4096];
    for (std::uintmax_t end = size; end > 0 && keep == 0;) {
        const std::uintmax_t start = end > sizeof block ? end - sizeof block : 0;
        const std::size_t n = static_cast<std::size_t>(end - start);
        if (std::fseek(in, static_cast<long>(start), SEEK_SET) != 0 || std::fread(block, 1, n, in) != n) break;
        for (std::size_t i = n; i > 0; --i)
            if (block[i - 1] == '\n') {
                keep = start + i;
                break;
            }
        end = start;
    }
    std::fclose(in);
    if (keep == size) return 0;
    std::filesystem::resize_file(file, keep, ec);
    return ec ? 0 : size - keep;
}

bool AppendLine(const std::string& file, const std::string& line, std::set<std::string>& checked) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    if (checked.insert(file).second) {
        if (const std::uintmax_t cut = CutTornLastLine(file))
            Debug::LogError("[Firebase] " + file + " ended inside an event; its last " + std::to_string(cut) +
                            " bytes are cut off");
    }
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (!out) return false;
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

const AnalyticsParameter* AnalyticsEvent::Find(std::string_view parameterName) const {
    for (const AnalyticsParameter& p : parameters)
        if (p.name == parameterName) return &p;
    return nullptr;
}

std::string AnalyticsEvent::Text(std::string_view parameterName) const {
    const AnalyticsParameter* p = Find(parameterName);
    if (!p) return {};
    const auto* text = std::get_if<std::string>(&p->value);
    return text ? *text : std::string();
}

void FirebaseAnalytics::LogEvent(std::string_view name) { LogEvent(name, std::span<const AnalyticsParameter>()); }

void FirebaseAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
    AnalyticsEvent event{std::string(name), {parameters.begin(), parameters.end()}};
    const std::string file = FilePath();
    const std::string line = EventLine(event);

    AnalyticsStore& s = Store();
    std::lock_guard guard(s.lock);
    if (!s.enabled) return;
    if (!AppendLine(file, line, s.checkedFiles) && s.unwritableFiles.insert(file).second)
        Debug::LogError("[Firebase] cannot write analytics events to " + file);
    s.captured.push_back(std::move(event));
    if (s.captured.size() > kCaptureLimit) s.captured.pop_front();
}

void FirebaseAnalytics::LogScreenView(std::string_view screenName) {
    LogEvent(kEventScreenView, {AnalyticsParameter(kParameterScreenName, std::string(screenName))});
}

void FirebaseAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    AnalyticsStore& s = Store();
    std::lock_guard guard(s.lock);
    s.enabled = enabled;
}

bool FirebaseAnalytics::IsAnalyticsCollectionEnabled() {
    AnalyticsStore& s = Store();
    std::lock_guard guard(s.lock);
    return s.enabled;
}

std::vector<AnalyticsEvent> FirebaseAnalytics::Captured() {
    AnalyticsStore& s = Store();
    std::lock_guard guard(s.lock);
    return {s.captured.begin(), s.captured.end()};
}

std::vector<AnalyticsEvent> FirebaseAnalytics::Captured(std::string_view name) {
    std::vector<AnalyticsEvent> out;
    for (AnalyticsEvent& e : Captured())
        if (e.name == name) out.push_back(std::move(e));
    return out;
}

void FirebaseAnalytics::ClearCaptured() {
    AnalyticsStore& s = Store();
    std::lock_guard guard(s.lock);
    s.captured.clear();
}

std::string FirebaseAnalytics::FilePath() {
    return (std::filesystem::path(Application::persistentDataPath()) / kFileName).string();
}

}  // namespace engine
