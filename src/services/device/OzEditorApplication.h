#pragma once
// The application as seen on a development desktop: test mode always on,
// no content folder, no links, storage never short.
#include "services/device/IOzApplication.h"

namespace Tamsel::Util {

class OzEditorApplication : public IOzApplication {
public:
    std::string GetDataPath() override { return ""; }
    bool IsTestMode() override { return true; }
    bool IsTestModeNonMessage() override { return true; }
    std::string GetDeeplinkURL() override { return ""; }
    bool CheckAvailableStorageSpace(int64_t /*checkSize*/) override { return true; }
};

}  // namespace Tamsel::Util
