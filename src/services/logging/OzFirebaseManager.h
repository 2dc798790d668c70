#pragma once
// The game's analytics calls into Firebase Analytics. An Android build for
// the Amazon market sends nothing to Firebase (the own event log still gets
// everything, see MakeOverLogSender).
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
};

}  // namespace Tamsel::Util
