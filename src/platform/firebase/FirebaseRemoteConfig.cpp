/*
 * Holds three sets of values: defaults, the fetched set and the active set. FetchAsync fills the
 * fetched set and the kept file, Activate moves that set into the active one, and GetValue looks
 * in the active set before the defaults. Configure comes first: it supplies the address FetchAsync
 * needs and activates the kept document. One mutex guards the sets and the address; file and
 * network work happens outside it.
 */
#include "platform/firebase/FirebaseRemoteConfig.h"

#include <filesystem>
#include <mutex>

#include <fmt/core.h>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/JsonLimits.h"
#include "platform/MainThread.h"
#include "platform/network/WebRequest.h"

namespace engine {
namespace {

// Shared by fetched and kept documents, so a document that passed as a download also passes when
// read back.
constexpr JsonLimits kDocumentLimits{FirebaseRemoteConfig::kMaxDocumentBytes, FirebaseRemoteConfig::kMaxDocumentDepth};

struct ConfigState {
    std::mutex lock;
    std::string url;
    FirebaseRemoteConfig::Values defaults;
    FirebaseRemoteConfig::Values active;
    std::optional<FirebaseRemoteConfig::Values> fetched;
};

ConfigState& State() {
    static ConfigState s;
    return s;
}

std::string CachePath() {
    return (std::filesystem::path(Application::persistentDataPath()) / FirebaseRemoteConfig::kCacheFileName).string();
}

}  // namespace

// All or nothing: one unsuitable parameter rejects the whole document. `why` is written only on
// failure.
std::optional<FirebaseRemoteConfig::Values> FirebaseRemoteConfig::ParseDocument(std::string_view text, std::string* why) {
    auto fail = [&](std::string reason) -> std::optional<Values> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    Json doc;
    try {
        doc = ParseJsonWithin(text, kDocumentLimits);
    } catch (const JsonLimitError& e) {
        return fail(e.what());
    } catch (const Json::exception&) {
        return fail("not JSON");
    }
    if (!doc.is_object()) return fail("not a JSON object");
    auto params = doc.find("parameters");
    // An empty "parameters" object is accepted and gives an empty set, which is different from no
    // result.
    if (params == doc.end() || !params->is_object()) return fail("no \"parameters\" object");
    Values values;
    for (auto it = params->begin(); it != params->end(); ++it) {
        const Json& v = it.value();
        // Null, arrays and nested objects are refused here.
        if (!(v.is_string() || v.is_number() || v.is_boolean()))
            return fail("parameter \"" + it.key() + "\" is neither text, a number nor a boolean");
        values[it.key()] = v;
    }
    return values;
}

void FirebaseRemoteConfig::Configure(std::string documentUrl) {
    std::optional<Values> kept;
    const std::string path = CachePath();
    // With an error code, exists() reports a failed check as false instead of throwing, and the
    // start goes on without a kept document.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::string why;
        auto text = ReadFileWithin(path, kMaxDocumentBytes, &why);
        if (text) kept = ParseDocument(*text, &why);
        if (!kept) Debug::LogWarning("[Firebase] the kept remote config is not used: " + why);
    }
    auto& s = State();
    std::lock_guard lock(s.lock);
    s.url = std::move(documentUrl);
    // Without a usable kept document the active set stays as it was.
    if (kept) s.active = std::move(*kept);
}

Task<> FirebaseRemoteConfig::SetDefaultsAsync(Values defaults) {
    // Shared with the posted step, which may run after this task was dropped.
    auto applied = std::make_shared<AsyncCompletion>();
    MainThread::Post([applied, defaults = std::move(defaults)]() mutable {
        auto& s = State();
        {
            std::lock_guard lock(s.lock);
            // The new defaults replace the old ones as a whole; keys missing from them are gone.
            s.defaults = std::move(defaults);
        }
        // Completed after the lock is released, since code waiting on the task may go on to call
        // GetValue, which takes the same mutex.
        applied->Complete();
    });
    co_await CompletionAwaiter<AsyncCompletion>{*applied};
}

Task<> FirebaseRemoteConfig::FetchAsync() {
    // The address is copied so that the lock is not held across the co_await; a Configure during
    // the fetch does not redirect it.
    std::string url;
    {
        auto& s = State();
        std::lock_guard lock(s.lock);
        url = s.url;
    }
    if (url.empty()) throw RemoteConfigError("remote config has no address");
    WebRequest request = WebRequest::Get(url);
    request.SetTimeout(kFetchTimeout).SetMaxBytes(kMaxDocumentBytes).Send();
    co_await request;
    if (request.result() != WebRequestResult::Success) {
        const std::string why = request.error().empty() ? fmt::format("status {}", request.responseCode()) : request.error();
        throw RemoteConfigError("remote config fetch from " + url + " failed: " + why);
    }
    std::string why;
    // Parsed before anything is stored, so an unusable document overwrites neither the kept file
    // nor the fetched set.
    auto values = ParseDocument(request.text(), &why);
    if (!values) {
        Debug::LogWarning("[Firebase] remote config from " + url + " is not used: " + why);
        throw RemoteConfigError("remote config from " + url + " is not usable: " + why);
    }
    // A failed write costs only the copy for the next start; the values can still be activated in
    // this run. A successful one is picked up by the next Configure even if Activate was never
    // called.
    std::string writeError;
    if (!WriteFileAtomically(CachePath(), request.text(), &writeError))
        Debug::LogWarning("[Firebase] cannot keep the remote config: " + writeError);
    auto& s = State();
    std::lock_guard lock(s.lock);
    s.fetched = std::move(*values);
}

bool FirebaseRemoteConfig::Activate() {
    auto& s = State();
    std::lock_guard lock(s.lock);
    if (!s.fetched) return false;
    s.active = std::move(*s.fetched);
    // A moved-from optional still holds a value, so without the reset a second Activate would
    // return true and install the leftovers.
    s.fetched.reset();
    return true;
}

std::optional<Json> FirebaseRemoteConfig::GetValue(std::string_view key) {
    auto& s = State();
    std::lock_guard lock(s.lock);
    // Activation replaces the active set whole, so a key absent from the newest document falls
    // back to its default here. The caller gets a copy.
    if (auto it = s.active.find(key); it != s.active.end()) return it->second;
    if (auto it = s.defaults.find(key); it != s.defaults.end()) return it->second;
    return std::nullopt;
}

void FirebaseRemoteConfig::Reset() {
    auto& s = State();
    std::lock_guard lock(s.lock);
    s.url.clear();
    s.defaults.clear();
    s.active.clear();
    s.fetched.reset();
}

}  // namespace engine
