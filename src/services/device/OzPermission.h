#pragma once
// The run-time permission layer: whether the application may use the camera,
// the microphone and storage, answered from what this machine really has (a
// camera device, a capture device, a writable data folder), and a request that
// asks again and records the outcome. Nothing in the game needs a permission
// yet; the layer is here for the features that will.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Routine.h"
#include "platform/SingletonComponent.h"

namespace Tamsel::Util {

enum class PermissionType : int32_t { Camera = 0, Mic = 1, Storage = 2, ATT = 3 };
enum class PermissionState : int32_t { Denied = 0, Granted = 1, ShouldAsk = 2 };

/// Permission flags, combined with |.
enum class OzPermissionDefine : int32_t {
    Camera = 1,
    Mic = 2,
    StorageWrite = 4,
    StorageRead = 8,
    Notification = 16,
    DeviceConnect = 32,
    Network = 64,
};

struct AndroidPermissionString {
    static constexpr const char* Camera = "android.permission.CAMERA";
    static constexpr const char* StorageWrite = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* StorageRead = "android.permission.READ_EXTERNAL_STORAGE";
    static constexpr const char* Mic = "android.permission.RECORD_AUDIO";
};

/// "Camera", "Mic", "Storage", "ATT": the preference each type's last answer is kept under.
std::string PermissionTypeName(PermissionType type);

/// What the machine offers, each a separate question so that tests can stand in for the hardware.
struct MachineCapabilities {
    /// A video capture device the user may open (/dev/video*).
    std::function<bool()> hasCamera;
    /// A sound capture device (the audio layer's capture devices, else /proc/asound).
    std::function<bool()> hasCapture;
    /// The persistent data folder takes new files.
    std::function<bool()> canWriteData;

    /// The real machine.
    static MachineCapabilities Real();
};

class OzPermission : public engine::Behaviour {
public:
    virtual PermissionState CheckPermission(PermissionType type) = 0;
    virtual engine::Routine corRequestPermission(PermissionType type) = 0;
};

/// The permission object of this build. Granted when the machine has the thing and lets this user
/// use it; otherwise ShouldAsk until an answer was recorded (the type's preference missing or 2),
/// then Denied. The App Tracking question has no meaning here and is never granted.
class OzAndroidPermission : public OzPermission {
public:
    /// Replaced by tests; defaults to the real machine.
    static inline MachineCapabilities machine = MachineCapabilities::Real();

    PermissionState CheckPermission(PermissionType type) override;
    /// Asks again after a moment (the platform would show its dialog) and records the outcome in
    /// the type's preference: 1 granted, 0 denied.
    engine::Routine corRequestPermission(PermissionType type) override;

    /// The platform permission string of the last type checked.
    std::string m_permission;
};

class OzPermissionOperator : public engine::Behaviour {
public:
    /// Created on first use on a persistent object "PermissionObj" with the permission object.
    static OzPermissionOperator* Instance();
    PermissionState CheckPermission(PermissionType type);
    engine::Routine corPermissionRequest(PermissionType type);

    engine::Ref<OzPermission> m_permission;

private:
    static inline engine::Ref<OzPermissionOperator> s_instance;
};

class OzPermissionAnnounceManager {
public:
    OzPermissionAnnounceManager() = delete;
    /// Asks for the platform permission of a flag (camera, microphone, storage); others do nothing.
    /// Returns the state after asking.
    static PermissionState RequestPermissionAndroid(OzPermissionDefine permission);
    static void RequestPermissionIOS(OzPermissionDefine) {}
};

}  // namespace Tamsel::Util
