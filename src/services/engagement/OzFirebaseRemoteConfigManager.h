#pragma once
// The game's side of remote config: the defaults of the keys it reads, the
// fetch at start, and getters that never fail.
#include <cstdint>
#include <string>

#include "platform/Task.h"
#include "platform/firebase/FirebaseRemoteConfig.h"

namespace Tamsel::Util {

class OzFirebaseRemoteConfigManager {
public:
    OzFirebaseRemoteConfigManager() = delete;

    /// The defaults of every key the game reads.
    static engine::FirebaseRemoteConfig::Values DefaultValues();

    /// Applies the defaults, then fetches.
    static engine::Task<> SetDefaultConfig();
    /// Fetches, writes "FetchAsync::IsCompleted:... Status:..." and activates what came.
    static engine::Task<> FetchDataAsync();

    /// The active value of the key; "", 0 or false when it is missing or of another kind.
    static std::string GetStringValue(const std::string& key);
    static int64_t GetIntValue(const std::string& key);
    static bool GetBooleanValue(const std::string& key);
};

}  // namespace Tamsel::Util
