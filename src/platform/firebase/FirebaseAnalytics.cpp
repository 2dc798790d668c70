#include "platform/firebase/FirebaseAnalytics.h"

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

bool AppendLine(const std::string& file, const std::string& line) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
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
    if (!AppendLine(file, line) && s.unwritableFiles.insert(file).second)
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
