/*
 * Loads project settings from JSON and points their server addresses at one base. A single table
 * ties each JSON key to a checked setter; FromJson starts from the defaults and runs each key of
 * the object through that table. Bad input is logged and skipped there, so loading still yields
 * usable settings. ApplyServer is stricter: it relies on NormalizeServerUrl, which throws on an
 * address it cannot accept.
 */
#include "services/device/OzProjectAppSettings.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/Debug.h"

namespace Tamsel::Util::EngineEditor {

namespace {

// One table row. A reader that returns false must leave the settings untouched, because the caller
// then reports that the default was kept.
struct Field {
    const char* name;
    std::function<bool(OzProjectAppSettings&, const engine::Json&)> read;  // false: wrong type
};

// M is a pointer to a bool member, and the settings object comes in at each call, so a row is tied
// to no instance. The type is tested before get, so a number or a string such as "true" is refused
// and not converted.
template <class M>
Field Bool(const char* name, M member) {
    return {name, [member](OzProjectAppSettings& s, const engine::Json& j) {
                if (!j.is_boolean()) return false;
                s.*member = j.get<bool>();
                return true;
            }};
}

// The same for string members: null is refused, while an empty string is accepted and replaces the
// default.
template <class M>
Field Text(const char* name, M member) {
    return {name, [member](OzProjectAppSettings& s, const engine::Json& j) {
                if (!j.is_string()) return false;
                s.*member = j.get<std::string>();
                return true;
            }};
}

// Built on first use and then shared. Keys must match exactly, case included, and a new settings
// member is not loaded until it has a row here.
const std::vector<Field>& Fields() {
    using S = OzProjectAppSettings;
    static const std::vector<Field> fields = {
        Bool("RequireInternet", &S::RequireInternet),
        Bool("RequireNetworkState", &S::RequireNetworkState),
        Bool("RequireCamera", &S::RequireCamera),
        Bool("RequireRecord", &S::RequireRecord),
        Bool("RequireWriteExternal", &S::RequireWriteExternal),
        Bool("OptionalInternet", &S::OptionalInternet),
        Bool("OptionalNetworkState", &S::OptionalNetworkState),
        Bool("OptionalCamera", &S::OptionalCamera),
        Bool("OptionalRecord", &S::OptionalRecord),
        Bool("OptionalWriteExternal", &S::OptionalWriteExternal),
        Text("AppName", &S::AppName),
        Text("AppSKU", &S::AppSKU),
        Text("AppURLScheme", &S::AppURLScheme),
        Bool("MuteEventLog", &S::MuteEventLog),
        Text("appId_amazon", &S::appId_amazon),
        Text("appId_googlemarket", &S::appId_googlemarket),
        Text("appId_appstore", &S::appId_appstore),
        Text("storeId_amazon", &S::storeId_amazon),
        Text("storeId_googlemarket", &S::storeId_googlemarket),
        Text("storeId_appstore", &S::storeId_appstore),
        Text("bundleId_appstore", &S::bundleId_appstore),
        {"AndroidPlatform",
         [](S& s, const engine::Json& j) {
             // Written by name ("Google", "Amazon") or by the enumeration's value.
             if (j.is_string()) {
                 const auto text = j.get<std::string>();
                 if (text == "Google") s.AndroidPlatform = AndroidPlatform::Google;
                 else if (text == "Amazon") s.AndroidPlatform = AndroidPlatform::Amazon;
                 else return false;
                 return true;
             }
             if (j.is_number_integer()) {
                 // Read as 64 bits and checked before the cast, so a large number cannot be cut
                 // down to a valid one: 4294967297 would be 1 in 32 bits.
                 const auto v = j.get<int64_t>();
                 if (v != 0 && v != 1) return false;
                 s.AndroidPlatform = static_cast<AndroidPlatform>(v);
                 return true;
             }
             return false;
         }},
        Text("VersionServiceTestUrl", &S::VersionServiceTestUrl),
        Text("VersionServiceUrl", &S::VersionServiceUrl),
        Text("ContentServerTestUrl", &S::ContentServerTestUrl),
        Text("ContentServerUrl", &S::ContentServerUrl),
        Text("LogCollectorUrl", &S::LogCollectorUrl),
        Text("PushServerUrl", &S::PushServerUrl),
        Text("RemoteConfigUrl", &S::RemoteConfigUrl),
        Text("AccountServerUrl", &S::AccountServerUrl),
    };
    return fields;
}

}  // namespace

// Problems are handled member by member: one wrong value costs only its own default, and the
// remaining keys are still read. Data that is not an object gives the plain defaults.
OzProjectAppSettings OzProjectAppSettings::FromJson(const engine::Json& data, const std::string& source) {
    OzProjectAppSettings s;
    if (!data.is_object()) {
        engine::Debug::LogError("[Exception] settings asset " + source + " is not a JSON object; using defaults");
        return s;
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        // Points into the static table, so it stays valid after the search. A null left after the
        // loop means that no row has this key.
        const Field* field = nullptr;
        for (const Field& f : Fields())
            if (it.key() == f.name) field = &f;
        if (!field) {
            engine::Debug::LogError("[Exception] settings asset " + source + ": unknown member '" + it.key() + "'");
        } else if (!field->read(s, *it)) {
            engine::Debug::LogError("[Exception] settings asset " + source + ": member '" + it.key() +
                                    "' has the wrong type or value; keeping its default");
        }
    }
    return s;
}

// Gives the address without trailing slashes, so that paths can be appended, or throws
// std::invalid_argument. The two prefixes are compared case-sensitively.
std::string OzProjectAppSettings::NormalizeServerUrl(const std::string& baseUrl) {
    const bool web = baseUrl.rfind("http://", 0) == 0 || baseUrl.rfind("https://", 0) == 0;
    // The index where the host begins: "://" is found at 5 after "https", giving 8, and at 4 after
    // "http", giving 7. Without a scheme, npos + 3 wraps round to a small number, but the web test
    // comes first in the condition below and rejects such text before the index is used.
    const auto schemeEnd = baseUrl.find("://") + 3;
    if (!web || baseUrl.size() <= schemeEnd || baseUrl[schemeEnd] == '/' ||
        baseUrl.find_first_of("?# \t\r\n") != std::string::npos)
        throw std::invalid_argument("[Exception] a server address must be http:// or https:// with a host, and no "
                                    "query or fragment: '" + baseUrl + "'");
    // A path is kept and its closing slashes go: "host/api//" ends as "host/api". The host's first
    // character was checked not to be a slash, so the loop stops before reaching the scheme.
    std::string url = baseUrl;
    while (url.size() > schemeEnd && url.back() == '/') url.pop_back();
    return url;
}

// Replaces all the server addresses together, whatever was loaded before, so it belongs after
// FromJson.
void OzProjectAppSettings::ApplyServer(const std::string& baseUrl) {
    // Normalizing comes first: a bad address throws before the first assignment and leaves the
    // settings as they were. It also keeps a base that ends in a slash from giving "//version".
    const std::string base = NormalizeServerUrl(baseUrl);
    VersionServiceTestUrl = base + "/version";
    VersionServiceUrl = base + "/app/version";
    ContentServerTestUrl = base;
    ContentServerUrl = base;
    LogCollectorUrl = base + "/q.php";
    PushServerUrl = base;
    RemoteConfigUrl = base;
    AccountServerUrl = base;
}

}  // namespace Tamsel::Util::EngineEditor
