#pragma once
// The application on an Android device: its content folder, the link of the
// intent that opened or resumed it, the soft navigation bar, the maker's
// native test mode and the data partition's free space.
#include <string>

#include "platform/SingletonComponent.h"
#include "services/device/IOzApplication.h"

namespace Tamsel::Util {

class OzAndroidApplication : public SingletonComponent<OzAndroidApplication>, public IOzApplication {
public:
    /// The persistent data folder followed by "/DLC/gals/"; set when the object is created.
    static inline std::string dataPath;
    /// The data string of the intent that opened or last resumed the activity.
    static inline std::string deepLinkURL;
    /// Height of the soft navigation bar in pixels, 0 when there is none.
    int nSoftNaviHeight = 0;

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    std::string GetDataPath() override { return dataPath; }
    /// Shows the short toast "Test mode for Android." when the test mode is on.
    bool IsTestMode() override;
    bool IsTestModeNonMessage() override;
    std::string GetDeeplinkURL() override { return deepLinkURL; }
    bool CheckAvailableStorageSpace(int64_t checkSize) override;

    /// The platform's "config_showNavigationBar" resource.
    bool IsUseSoftNavi();
    /// Keeps the navigation bar's height when the device shows one.
    void SetSoftNaviInfo();
    int GetNaviHeight() const { return nSoftNaviHeight; }

private:
    void ReadIntent();
};

}  // namespace Tamsel::Util
