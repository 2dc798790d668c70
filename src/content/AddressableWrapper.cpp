/*
 * Registers a named path variable with the engine and sets the remote load path to that name in
 * braces, so the server address is chosen from the test flag and the settings when the variable is
 * read.
 */
#include "content/AddressableWrapper.h"

#include "platform/Debug.h"
#include "platform/addressables/Addressables.h"
#include "services/device/OzSettingAppInfomation.h"

namespace Tamsel::Addressable {

std::string AddressableWrapper::remotePath() {
    const auto& settings = Tamsel::Util::EngineEditor::OzSettingAppInfomation::Instance();
    std::string path = isTest ? settings.ContentServerTestUrl : settings.ContentServerUrl;
    engine::Debug::Log("[Debug] runtime path : " + path);
    return path;
}

void AddressableWrapper::Configure() {
    // The lambda puts off the choice; calling remotePath() here would fix the value isTest has at
    // registration.
    engine::Addressables::RegisterPathVariable(REMOTE_PATH_VARIABLE, [] { return remotePath(); });
    engine::Addressables::SetRemoteLoadPath(std::string("{") + REMOTE_PATH_VARIABLE + "}");
}

}  // namespace Tamsel::Addressable
