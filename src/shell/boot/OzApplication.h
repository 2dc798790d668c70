#pragma once
// The application object: once per process, after the first scene has loaded,
// it records the start with the log server (and, on the first start of this
// installation, the first-open event and time), keeps the screen awake and
// sets up the account SDK. It lives in the app shell because it reports through
// the event log, which sits above the device services.
#include <functional>
#include <string>

#include "platform/SingletonComponent.h"
#include "services/device/IOzApplication.h"

namespace Tamsel::Util {

class OzApplication : public SingletonComponent<OzApplication> {
public:
    /// Integer preference: 1 once the first open was recorded.
    static constexpr const char* FIRST_OPEN_KEY = "isFirstOpenApp";
    /// Text preference: local time of the first open, "yyyyMMddHHmmss".
    static constexpr const char* FIRST_OPEN_TIME_KEY = "isFirstOpenAppTime";
    static constexpr const char* FIRST_OPEN_TIME_FORMAT = "yyyyMMddHHmmss";

    /// The application side in use (the device bridge or the desktop stand-in).
    IOzApplication* application = nullptr;
    std::string openedURLString;

    /// Sets up the account SDK with the market and test mode of this build. Until an account SDK
    /// is linked in, the default writes one line saying there is none.
    static inline std::function<void(bool isTest)> s_setupSDK;

    /// Creates the application object (which starts its steps) and writes "<name> is init.".
    static void InitApplication();

    /// "start_app" with "pu" = "y", "start_app" again, and on the first open "ubid" and the
    /// first-open preferences. Errors go to the debug log.
    void AppFirstOpen();
    void InitSDK();
    /// A hook for builds that record more on the first open; empty here.
    virtual void AppFirstOpenCustom() {}

    void Start() override;
};

}  // namespace Tamsel::Util
