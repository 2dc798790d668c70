#pragma once
// Remote config on the desktop: default values set by the game, values
// fetched from the remote side as one JSON document, and the active set that
// the getters read.
//
// The document (served by makeover-server, any static server will do):
//
//   {"parameters": {"menu_music": true, "event_limit": 3, "greeting": "hello"}}
//
// Values are text, numbers or booleans. A fetched document replaces the
// fetched set and is kept in "remote_config.json" of the data folder
// (written atomically); Activate makes the fetched set the active one. The
// next start begins with the kept document active, as the SDK does. A document
// that cannot be used (not JSON, too big, too deep, wrong shape) leaves every
// set as it was, with one "[Firebase]" line saying why.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/Task.h"

namespace engine {

/// A fetch that got no usable document; what() says why.
class RemoteConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FirebaseRemoteConfig {
public:
    FirebaseRemoteConfig() = delete;

    using Values = std::map<std::string, Json, std::less<>>;

    static constexpr const char* kCacheFileName = "remote_config.json";
    /// The largest document taken, and its nesting.
    static constexpr std::size_t kMaxDocumentBytes = 64 * 1024;
    static constexpr int kMaxDocumentDepth = 8;
    static constexpr double kFetchTimeout = 10.0;

    /// The parameters of a document, or nothing with the reason in `why`.
    static std::optional<Values> ParseDocument(std::string_view text, std::string* why = nullptr);

    /// The document's address; reads the kept document of the data folder into the active set.
    static void Configure(std::string documentUrl);

    /// Sets the defaults; the task ends once they apply (in the next continuation phase).
    static Task<> SetDefaultsAsync(Values defaults);
    /// Fetches the document into the fetched set and keeps it; throws RemoteConfigError when there
    /// is none to use.
    static Task<> FetchAsync();
    /// Makes the fetched set active; false when nothing new was fetched.
    static bool Activate();

    /// The active value of `key`, else its default, else nothing.
    static std::optional<Json> GetValue(std::string_view key);

    /// Forgets every set and the address (tests).
    static void Reset();
};

}  // namespace engine
