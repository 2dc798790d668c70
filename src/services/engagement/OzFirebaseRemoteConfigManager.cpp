/*
 * Reads remote settings through engine::FirebaseRemoteConfig and turns its JSON values into plain
 * types with fallbacks. SetDefaultConfig installs the defaults before it awaits the fetch, so a
 * getter has something to read while the server has not answered. The getters keep no state of
 * their own; each call looks the key up again.
 */
#include "services/engagement/OzFirebaseRemoteConfigManager.h"

#include <cmath>
#include <limits>

#include <fmt/core.h>

#include "platform/Debug.h"

namespace Tamsel::Util {

engine::FirebaseRemoteConfig::Values OzFirebaseRemoteConfigManager::DefaultValues() {
    // The keys of the served document; a run that never reached the server reads these.
    return {{"menu_event_popups", true}, {"reminder_hour", 9}, {"greeting", ""}};
}

engine::Task<> OzFirebaseRemoteConfigManager::SetDefaultConfig() {
    co_await engine::FirebaseRemoteConfig::SetDefaultsAsync(DefaultValues());
    co_await FetchDataAsync();
}

engine::Task<> OzFirebaseRemoteConfigManager::FetchDataAsync() {
    bool faulted = false;
    bool canceled = false;
    try {
        co_await engine::FirebaseRemoteConfig::FetchAsync();
    } catch (const engine::TaskCancelled&) {
        // The outcome is kept in flags so that one status line after the try covers success, fault
        // and cancellation. A fault ends here as a log line, while a cancellation is thrown again
        // below and skips Activate.
        canceled = true;
    } catch (const std::exception& e) {
        faulted = true;
        engine::Debug::Log(std::string("[Firebase] ") + e.what());
    }
    const char* status = canceled ? "Canceled" : faulted ? "Faulted" : "RanToCompletion";
    engine::Debug::Log(fmt::format("FetchAsync::IsCompleted:True IsCanceled:{} IsFaulted:{} Status:{}",
                                   canceled ? "True" : "False", faulted ? "True" : "False", status));
    if (canceled) throw engine::TaskCancelled();
    engine::FirebaseRemoteConfig::Activate();
}

std::string OzFirebaseRemoteConfigManager::GetStringValue(const std::string& key) {
    auto v = engine::FirebaseRemoteConfig::GetValue(key);
    if (!v) return "";
    if (v->is_string()) return v->get<std::string>();
    if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
    // Other kinds become their JSON text: the number 9 reads as "9".
    return v->dump();
}

int64_t OzFirebaseRemoteConfigManager::GetIntValue(const std::string& key) {
    auto v = engine::FirebaseRemoteConfig::GetValue(key);
    if (!v) return 0;
    // Must come before the integer test, which is also true for unsigned values; a number above
    // the int64_t maximum would otherwise be converted out of range.
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? 0 : static_cast<int64_t>(u);
    }
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // Casting a double outside the int64_t range is undefined, and 9.2e18 lies just below its
        // limit of about 9.22e18. NaN passes both comparisons, hence isfinite. The cast drops the
        // fraction: 9.7 gives 9.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18) return 0;
        return static_cast<int64_t>(d);
    }
    return 0;
}

bool OzFirebaseRemoteConfigManager::GetBooleanValue(const std::string& key) {
    auto v = engine::FirebaseRemoteConfig::GetValue(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    // The match is exact: "True" and the number 1 both read as false.
    if (v->is_string()) return *v == "true" || *v == "1";
    return false;
}

}  // namespace Tamsel::Util
