#pragma once
// The messaging-topic and crash-report endpoints of makeover-server.
//
//   POST /<app id>/topics/subscribe     {"token", "topic"}  200 {"topics": [...]} | 400
//   POST /<app id>/topics/unsubscribe   {"token", "topic"}  200 {"topics": [...]} | 400
//   POST /<app id>/topics/list          {"token"}           200 {"topics": [...]} | 400
//   POST /<app id>/crash/               the report as text  200 | 400
//
// Every topic change is one line of topic_subscriptions.jsonl in the data folder
// ({"app_id", "token", "action", "topic"}); the subscriptions are rebuilt from it at start, so a
// restarted server knows them. Each crash report is one line of crash_reports.jsonl
// ({"app_id", "report"}). Tokens travel in bodies only, never in addresses.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/server/Collector.h"

namespace httplib {
class Server;
}

namespace makeover::server {

constexpr std::size_t kMaxTopicBody = 8 * 1024;
constexpr std::size_t kMaxCrashReportBody = 256 * 1024;

/// Subscriptions per application and token, kept in memory and as JSON lines.
class TopicStore {
public:
    explicit TopicStore(std::filesystem::path file);

    /// A topic name the service takes: 1 to 900 of [A-Za-z0-9-_.~%].
    static bool IsValidTopic(std::string_view topic);
    /// A messaging token: 1 to 4096 of [A-Za-z0-9-_:.].
    static bool IsValidToken(std::string_view token);

    /// Applies and records one change; false when it could not be recorded (nothing changes then).
    bool Change(const std::string& appId, const std::string& token, const std::string& topic, bool subscribe);
    std::vector<std::string> Topics(const std::string& appId, const std::string& token) const;

private:
    JsonLinesFile m_file;
    mutable std::mutex m_lock;
    std::map<std::pair<std::string, std::string>, std::set<std::string>> m_topics;
};

/// Adds the routes. `topics` and `crashes` outlive the server.
void RegisterEngagementRoutes(httplib::Server& server, TopicStore& topics, JsonLinesFile& crashes);

}  // namespace makeover::server
