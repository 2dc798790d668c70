#pragma once
// Scene and size helpers shared by the services.
#include <cstdint>
#include <string>

namespace Tamsel::Util::UtilAPI {

class CommonUtils {
public:
    /// Starts loading the scene asynchronously and returns at once.
    static void LoadSceneAsync(const std::string& sceneName);
    /// Same as LoadSceneAsync.
    static void LoadSceneAsyncWithTimeGap(const std::string& sceneName);
    /// Decimal kilobytes: bytes / 1000.
    static float BToKb(int64_t bytes) { return static_cast<float>(bytes) / 1000.f; }
};

}  // namespace Tamsel::Util::UtilAPI
