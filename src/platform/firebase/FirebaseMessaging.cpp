/*
 * Keeps one messaging token per data folder and uses it for topic calls and token handlers, while
 * messages go straight to their own handlers. The shared state sits behind one mutex, which is
 * held while the token is loaded but released before handlers run or a request is awaited.
 * Configure has to come before SubscribeAsync or UnsubscribeAsync, which fail without a server and
 * an app id; the token and the handlers need no configuration.
 */
#include "platform/firebase/FirebaseMessaging.h"

#include <cctype>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include <fmt/core.h>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/Json.h"
#include "platform/JsonLimits.h"
#include "platform/MainThread.h"
#include "platform/network/WebRequest.h"

namespace engine {
namespace {

// Random bytes in a token; at two hex digits each they give 64 characters.
constexpr std::size_t kTokenBytes = 32;
constexpr std::uint64_t kAnswerLimit = 64 * 1024;

struct MessagingState {
    std::mutex lock;
    std::string serverBase;
    std::string appId;
    std::string token;
    std::string tokenFolder;  // the data folder the token was read from
    std::vector<FirebaseMessaging::TokenHandler> tokenHandlers;
    std::vector<FirebaseMessaging::MessageHandler> messageHandlers;
};

MessagingState& State() {
    static MessagingState s;
    return s;
}

// Checks length and digits, so a cut-off token in the file is replaced rather than sent.
// Upper-case hex passes too.
bool IsTokenText(const std::string& t) {
    if (t.size() != kTokenBytes * 2) return false;
    for (char c : t)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string MakeToken() {
    std::random_device random;  // the kernel's random source
    std::string token;
    // Padded to two digits: 10 becomes "0a". Without the padding a token could come out shorter
    // than 64 and be refused at the next load.
    for (std::size_t i = 0; i < kTokenBytes; ++i) token += fmt::format("{:02x}", random() & 0xff);
    return token;
}

/// The token of the current data folder: the stored one, or a new one that is stored at once.
std::string LoadToken(MessagingState& s) {
    // The caller holds the lock. The cached token counts only for the folder it came from, so a
    // changed data folder leads to a new read.
    const std::string folder = Application::persistentDataPath();
    if (!s.token.empty() && s.tokenFolder == folder) return s.token;
    const std::string path = (std::filesystem::path(folder) / FirebaseMessaging::kTokenFileName).string();
    std::string token;
    // No text at all goes on to a new token without a warning; text that does not parse leaves
    // `token` empty and is warned about below.
    if (auto text = ReadFileWithin(path, kStateFileLimits.maxBytes)) {
        try {
            Json doc = ParseJsonWithin(*text, kStateFileLimits);
            if (doc.is_object() && doc.contains("token") && doc["token"].is_string()) token = doc["token"];
        } catch (const std::exception&) {
        }
        if (!IsTokenText(token)) {
            Debug::LogWarning("[Firebase] the stored messaging token is unreadable; a new one is made");
            token.clear();
        }
    }
    if (token.empty()) {
        token = MakeToken();
        Json doc;
        doc["token"] = token;
        // A failed write is only logged: the new token still serves from memory.
        std::string why;
        if (!WriteFileAtomically(path, doc.dump(2) + "\n", &why))
            Debug::LogWarning("[Firebase] cannot keep the messaging token: " + why);
    }
    s.token = token;
    s.tokenFolder = folder;
    return token;
}

// Takes its strings by value because the coroutine still needs them after the suspension, when a
// caller's originals may be gone.
Task<> TopicCall(std::string action, std::string topic) {
    if (!FirebaseMessaging::IsValidTopic(topic)) throw MessagingError("invalid topic name '" + topic + "'");
    std::string url;
    std::string token;
    {
        // This block ends before the co_await, so the mutex is not held while the coroutine is
        // suspended.
        auto& s = State();
        std::lock_guard lock(s.lock);
        if (s.serverBase.empty() || s.appId.empty()) throw MessagingError("messaging has no push server");
        url = s.serverBase + "/" + s.appId + "/topics/" + action;
        token = LoadToken(s);
    }
    Json body;
    body["token"] = token;
    body["topic"] = topic;
    WebRequest request = WebRequest::Post(url, body.dump(), "Content-Type", "application/json");
    request.SetTimeout(FirebaseMessaging::kRequestTimeout).SetMaxBytes(kAnswerLimit).Send();
    co_await request;
    // Any status but 200 is a failure, even another 2xx. With no error text from the request the
    // message reads like "subscribe news: status 404".
    if (request.result() != WebRequestResult::Success || request.responseCode() != 200) {
        const std::string why = request.error().empty() ? fmt::format("status {}", request.responseCode()) : request.error();
        throw MessagingError(fmt::format("{} {}: {}", action, topic, why));
    }
}

}  // namespace

void FirebaseMessaging::Configure(std::string serverBase, std::string appId) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    while (!serverBase.empty() && serverBase.back() == '/') serverBase.pop_back();
    // Stored without trailing slashes, since TopicCall adds its own "/" after the base.
    s.serverBase = std::move(serverBase);
    s.appId = std::move(appId);
}

void FirebaseMessaging::AddTokenReceived(TokenHandler handler) {
    auto& s = State();
    std::string token;
    {
        std::lock_guard lock(s.lock);
        s.tokenHandlers.push_back(handler);
        token = LoadToken(s);
    }
    // The posted step owns copies of the handler and the token, so it needs no lock and still runs
    // if Reset comes first.
    MainThread::Post([handler = std::move(handler), token] { handler(token); });
}

void FirebaseMessaging::AddMessageReceived(MessageHandler handler) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    s.messageHandlers.push_back(std::move(handler));
}

void FirebaseMessaging::DeliverMessage(const MessagingMessage& message) {
    std::vector<MessageHandler> handlers;
    {
        auto& s = State();
        std::lock_guard lock(s.lock);
        // Copied so that handlers run unlocked and may call back into this class. With no handler
        // connected the message is dropped, not kept for later.
        handlers = s.messageHandlers;
    }
    for (auto& h : handlers) h(message);
}

std::string FirebaseMessaging::Token() {
    auto& s = State();
    std::lock_guard lock(s.lock);
    return LoadToken(s);
}

bool FirebaseMessaging::IsValidTopic(std::string_view topic) {
    if (topic.empty() || topic.size() > 900) return false;
    for (char c : topic)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~' || c == '%'))
            return false;
    return true;
}

Task<> FirebaseMessaging::SubscribeAsync(std::string topic) { return TopicCall("subscribe", std::move(topic)); }
Task<> FirebaseMessaging::UnsubscribeAsync(std::string topic) { return TopicCall("unsubscribe", std::move(topic)); }

void FirebaseMessaging::Reset() {
    // The token file stays on disk, so the next call that needs a token reads the stored one back.
    auto& s = State();
    std::lock_guard lock(s.lock);
    s.serverBase.clear();
    s.appId.clear();
    s.token.clear();
    s.tokenFolder.clear();
    s.tokenHandlers.clear();
    s.messageHandlers.clear();
}

}  // namespace engine
