/*
 * Both calls hand the scene name unchanged to the engine's SceneManager, and neither adds a delay
 * of its own.
 */
#include "services/device/CommonUtils.h"

#include "platform/SceneManager.h"

namespace Tamsel::Util::UtilAPI {

void CommonUtils::LoadSceneAsync(const std::string& sceneName) { engine::SceneManager::LoadSceneAsync(sceneName); }

void CommonUtils::LoadSceneAsyncWithTimeGap(const std::string& sceneName) {
    engine::SceneManager::LoadSceneAsync(sceneName);
}

}  // namespace Tamsel::Util::UtilAPI
