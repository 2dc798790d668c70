/*
 * Answers permission questions by probing the machine and keeps the last requested outcome in the
 * preferences. The announce manager maps a flag to a type and starts a request on the operator, a
 * persistent object that forwards to its permission component. That component probes, waits,
 * probes again and records. The recorded answer matters only when the probe fails, where it
 * separates ShouldAsk from Denied.
 */
#include "services/device/OzPermission.h"

#include <SDL.h>
#include <glob.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/PlayerPrefs.h"
#include "platform/World.h"

namespace Tamsel::Util {

namespace {

// True when at least one match can be opened for both reading and writing. No match makes glob
// return non-zero and gives false; the zeroed glob_t keeps the globfree call valid in that case
// too.
bool AnyOpenable(const char* pattern) {
    glob_t found{};
    bool ok = false;
    if (glob(pattern, 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc && !ok; ++i) ok = access(found.gl_pathv[i], R_OK | W_OK) == 0;
    globfree(&found);
    return ok;
}

bool AudioLayerHasCapture() {
    // Only an audio layer that is up can count its devices (headless runs have none up).
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 && SDL_GetNumAudioDevices(1) > 0;
}

bool ProcAsoundHasCapture() {
    // Lines look like "00-00: ALC3246 Analog : ALC3246 Analog : playback 1 : capture 1".
    std::ifstream in("/proc/asound/pcm");
    std::string line;
    // If the file cannot be opened, the first getline fails and the answer is false.
    while (std::getline(in, line))
        if (line.find("capture") != std::string::npos) return true;
    return false;
}

bool DataFolderWritable() {
    const std::string& dir = engine::Application::persistentDataPath();
    std::error_code ec;
    // Creating a file in a directory takes both write and search rights, hence W_OK with X_OK. The
    // error_code form reports a failing lookup as false where the other form would throw.
    return !dir.empty() && std::filesystem::is_directory(dir, ec) && access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

// These names double as preference keys, so changing one loses the answer recorded under it.
std::string PermissionTypeName(PermissionType type) {
    switch (type) {
        case PermissionType::Camera: return "Camera";
        case PermissionType::Mic: return "Mic";
        case PermissionType::Storage: return "Storage";
        case PermissionType::ATT: return "ATT";
    }
    return "Unknown";
}

// Each function probes anew when called, so a device plugged in later is noticed. The capture
// question stops at the first source that says yes.
MachineCapabilities MachineCapabilities::Real() {
    return {[] { return AnyOpenable("/dev/video*"); },
            [] { return AudioLayerHasCapture() || ProcAsoundHasCapture() || AnyOpenable("/dev/snd/pcmC*D*c"); },
            [] { return DataFolderWritable(); }};
}

// The probe outranks the record: a camera recorded as 0 but now present is Granted, and one
// recorded as 1 but now gone is Denied. A capability function that is not set counts as absent.
// The permission string is updated as a side effect, except for ATT, which leaves the previous
// one.
PermissionState OzAndroidPermission::CheckPermission(PermissionType type) {
    bool available = false;
    switch (type) {
        case PermissionType::Camera:
            m_permission = AndroidPermissionString::Camera;
            available = machine.hasCamera && machine.hasCamera();
            break;
        case PermissionType::Mic:
            m_permission = AndroidPermissionString::Mic;
            available = machine.hasCapture && machine.hasCapture();
            break;
        case PermissionType::Storage:
            m_permission = AndroidPermissionString::StorageWrite;
            available = machine.canWriteData && machine.canWriteData();
            break;
        case PermissionType::ATT: break;
    }
    if (available) return PermissionState::Granted;
    const std::string key = PermissionTypeName(type);
    // The 2 is the value of ShouldAsk. A missing key has to be tested by itself, as it means no
    // answer was recorded yet.
    if (!engine::PlayerPrefs::HasKey(key) || engine::PlayerPrefs::GetInt(key) == 2) return PermissionState::ShouldAsk;
    return PermissionState::Denied;
}

engine::Routine OzAndroidPermission::corRequestPermission(PermissionType type) {
    // Something already granted ends here, without waiting and without a record.
    if (CheckPermission(type) == PermissionState::Granted) co_return;
    engine::Debug::Log("[Debug] permission request: " + PermissionTypeName(type));
    co_await engine::RealSeconds{0.2f};
    // The second probe waits until the application has focus, so it sees the state after any
    // dialog has closed.
    co_await engine::Until{[] { return engine::Application::isFocused; }};
    // The machine decides; asking cannot conjure a camera.
    const bool granted = CheckPermission(type) == PermissionState::Granted;
    // Writing 0 moves a failed type from ShouldAsk to Denied in later checks.
    engine::PlayerPrefs::SetInt(PermissionTypeName(type), granted ? 1 : 0);
    engine::PlayerPrefs::Save();
}

OzPermissionOperator* OzPermissionOperator::Instance() {
    if (OzPermissionOperator* existing = s_instance.get()) return existing;
    engine::GameObject* go = engine::GameObject::Create("PermissionObj");
    engine::DontDestroyOnLoad(*go);
    auto* op = go->AddComponent<OzPermissionOperator>();
    // The component is attached before the instance is published, so callers of Instance find it
    // in place.
    op->m_permission = go->AddComponent<OzAndroidPermission>();
    s_instance = op;
    return op;
}

PermissionState OzPermissionOperator::CheckPermission(PermissionType type) {
    // Without a permission component the answer is Denied, and a request ends at once.
    return m_permission ? m_permission->CheckPermission(type) : PermissionState::Denied;
}

engine::Routine OzPermissionOperator::corPermissionRequest(PermissionType type) {
    if (m_permission) co_await m_permission->corRequestPermission(type);
}

// Takes one flag at a time: Camera and Mic combined give 3, which matches no case and returns
// Denied. Both storage flags lead to the same type. Unsupported flags return before the operator
// is created.
PermissionState OzPermissionAnnounceManager::RequestPermissionAndroid(OzPermissionDefine permission) {
    PermissionType type;
    switch (permission) {
        case OzPermissionDefine::Camera: type = PermissionType::Camera; break;
        case OzPermissionDefine::Mic: type = PermissionType::Mic; break;
        case OzPermissionDefine::StorageWrite:
        case OzPermissionDefine::StorageRead: type = PermissionType::Storage; break;
        default: return PermissionState::Denied;
    }
    OzPermissionOperator* op = OzPermissionOperator::Instance();
    op->StartRoutine(op->corPermissionRequest(type));
    return op->CheckPermission(type);
}

}  // namespace Tamsel::Util
