#pragma once
// The game's analytics calls into Firebase Analytics. An Android build for
// the Amazon market sends nothing to Firebase (the own event log still gets
// everything, see MakeOverLogSender).
#include <functional>
#include <optional>
#include <string>

#include "services/logging/OzEventLog.h"

namespace Tamsel::Util {

class OzFirebaseManager {
public:
    OzFirebaseManager() = delete;

    /// Logs the event; each parameter keeps its name and goes out as a 64-bit integer (integer
    /// kinds), a 64-bit float (float and double) or its text (anything else), with one
    /// "[Firebase] event : " debug line per parameter.
    static void SendEventLog(const std::string& eventKey, const std::optional<EventLogData>& diParms = std::nullopt);
    /// Logs Firebase's predefined screen-view event for the screen.
    static void SetScreenView(const std::string& screenName);

    /// An Android build whose market setting is Amazon.
    static bool IsAmazonBuild();
    /// A parameter value as the debug line writes it (booleans "True" and "False").
    static std::string ValueText(const EventLogValue& value);

    /// The Firebase start-up, once after the first scene has loaded: dependency check, then
    /// analytics, crash reporting, the messaging callbacks, the dynamic-link callback and remote
    /// config, in this order. Defined with the engagement services (services/engagement), which
    /// sit above this library; only the executable calls it.
    static void InitRuntime();
    /// The default Firebase application's name once the dependency check succeeded.
    static inline std::optional<std::string> firebaseApp;
    /// Connects the dynamic-link callback during InitRuntime (set by whoever receives the links).
    static inline std::function<void()> s_connectDynamicLinks;
};

}  // namespace Tamsel::Util
