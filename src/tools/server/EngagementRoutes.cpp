/*
 * Keeps topic subscriptions per application and token, and records crash reports, behind POST
 * routes. The store rebuilds its map by replaying a JSON-lines file, then appends each change to
 * that file before touching the map, so that the two agree after a restart. A handler reads the
 * body under a ceiling, checks the application id and the fields, and only then calls the store or
 * the crash file. Both objects are captured by reference and shared by concurrent requests.
 */
#include "tools/server/EngagementRoutes.h"

#include <httplib.h>

#include <cctype>
#include <fstream>
#include <optional>

#include "tools/server/Hardening.h"

namespace makeover::server {
namespace {

using Json = nlohmann::ordered_json;

void AnswerJson(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void AnswerError(httplib::Response& response, int status, const std::string& message) {
    AnswerJson(response, status, Json{{"error", status}, {"message", message}});
}

// Empty text is refused here, so callers need no check of their own. The length is tested first,
// so overlong text is never scanned.
bool AllOf(std::string_view text, std::size_t maxLength, bool (*allowed)(char)) {
    if (text.empty() || text.size() > maxLength) return false;
    for (char c : text)
        if (!allowed(c)) return false;
    return true;
}

bool IsAppId(std::string_view id) {
    // isalnum is undefined for negative values other than EOF, hence the cast: a byte such as 0xC3
    // may be a negative char.
    return AllOf(id, 256, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'; });
}

}  // namespace

// The parameter is copied into m_file, not moved, because the body still opens it. A missing file
// yields no lines and so an empty store.
TopicStore::TopicStore(std::filesystem::path file) : m_file(file) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        // A line cut by a kill of the server is skipped; the next change writes whole lines again.
        Json j = Json::parse(line, nullptr, false);
        // With exceptions switched off, a broken line parses to a discarded value, which is not an
        // object. The type tests matter because get<std::string>() throws on any other type.
        if (!j.is_object() || !j.contains("app_id") || !j.contains("token") || !j.contains("topic") ||
            !j.contains("action") || !j["app_id"].is_string() || !j["token"].is_string() || !j["topic"].is_string())
            continue;
        auto& set = m_topics[{j["app_id"].get<std::string>(), j["token"].get<std::string>()}];
        // Replay order decides the outcome: subscribe a, subscribe b, unsubscribe a leaves {b}.
        if (j["action"] == "subscribe")
            set.insert(j["topic"].get<std::string>());
        else if (j["action"] == "unsubscribe")
            set.erase(j["topic"].get<std::string>());
    }
}

bool TopicStore::IsValidTopic(std::string_view topic) {
    return AllOf(topic, 900, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%';
    });
}

bool TopicStore::IsValidToken(std::string_view token) {
    return AllOf(token, 4096, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

bool TopicStore::Change(const std::string& appId, const std::string& token, const std::string& topic, bool subscribe) {
    // The lock spans both the append and the map update, so the file holds the changes in the
    // order the map saw them; otherwise a replay could end with a different set. A repeated
    // subscribe adds a line but leaves the set as it was.
    std::lock_guard lock(m_lock);
    Json line{{"app_id", appId}, {"token", token}, {"action", subscribe ? "subscribe" : "unsubscribe"}, {"topic", topic}};
    if (!m_file.Append(line)) return false;
    auto& set = m_topics[{appId, token}];
    if (subscribe)
        set.insert(topic);
    else
        set.erase(topic);
    return true;
}

std::vector<std::string> TopicStore::Topics(const std::string& appId, const std::string& token) const {
    std::lock_guard lock(m_lock);
    auto it = m_topics.find({appId, token});
    if (it == m_topics.end()) return {};
    // Returns a copy in the set's sorted order, so a later Change cannot alter what the caller
    // holds.
    return {it->second.begin(), it->second.end()};
}

void RegisterEngagementRoutes(httplib::Server& server, TopicStore& topics, JsonLinesFile& crashes) {
    server.Post(R"(/([^/]+)/topics/(subscribe|unsubscribe|list))",
                [&topics](const httplib::Request& request, httplib::Response& response,
                          const httplib::ContentReader& reader) {
                    const std::optional<std::string> body = ReadBodyWithin(reader, kMaxTopicBody, response);
                    if (!body) return;
                    // For /my.game/topics/list the groups are "my.game" and "list".
                    const std::string appId = request.matches[1].str();
                    const std::string action = request.matches[2].str();
                    if (!IsAppId(appId)) return AnswerError(response, 400, "bad application id");
                    Json j = Json::parse(*body, nullptr, false);
                    if (!j.is_object()) return AnswerError(response, 400, "body is not a JSON object");
                    auto token = j.find("token");
                    if (token == j.end() || !token->is_string() || !TopicStore::IsValidToken(token->get<std::string>()))
                        return AnswerError(response, 400, "missing or bad token");
                    if (action != "list") {
                        auto topic = j.find("topic");
                        if (topic == j.end() || !topic->is_string() || !TopicStore::IsValidTopic(topic->get<std::string>()))
                            return AnswerError(response, 400, "missing or bad topic");
                        if (!topics.Change(appId, *token, *topic, action == "subscribe"))
                            return AnswerError(response, 500, "cannot record");
                    }
                    // Topics takes the lock anew, so the answer can already include another
                    // request's change to the same token.
                    AnswerJson(response, 200, Json{{"topics", topics.Topics(appId, *token)}});
                });

    server.Post(R"(/([^/]+)/crash/)", [&crashes](const httplib::Request& request, httplib::Response& response,
                                                 const httplib::ContentReader& reader) {
        const std::optional<std::string> body = ReadBodyWithin(reader, kMaxCrashReportBody, response);
        if (!body) return;
        const std::string appId = request.matches[1].str();
        if (!IsAppId(appId)) return AnswerError(response, 400, "bad application id");
        if (body->empty()) return AnswerError(response, 400, "empty report");
        // Dumping the report as a JSON string escapes its line breaks, so a multi-line report
        // still takes one line.
        if (!crashes.Append(Json{{"app_id", appId}, {"report", *body}})) return AnswerError(response, 500, "cannot record");
        AnswerJson(response, 200, Json{{"status", "ok"}});
    });
}

}  // namespace makeover::server
