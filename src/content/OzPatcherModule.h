#pragma once
// The patcher's entry: at every start it brings the version file and the data
// list up to date (or reads their stored copies without a network) and parses
// them; and it owns the connectivity probe of content delivery.
#include <functional>
#include <string>

#include "platform/Routine.h"

namespace Tamsel::Util::Patcher {

class OzPatcherModule {
public:
    OzPatcherModule() = delete;

    static constexpr const char* versionFileName = "version_data.json";
    static constexpr const char* cdnListFileName = "list_data.json";
    /// Bound of one probe's connection attempt.
    static constexpr double PROBE_TIMEOUT_SECONDS = 2.0;

    /// The version file text of this run.
    static inline std::string strVersionFileText;

    /// Runs the patch, then parses what it brought. Ends without a result (and never, so the title
    /// waits) only when there is neither a network nor a stored version file: the fatal dialog
    /// then quits the application.
    static engine::Routine OzPatchInit();

    /// Online when the configured version service's host resolves and takes a TCP connection
    /// within PROBE_TIMEOUT_SECONDS. A loopback server counts; a public host is not asked.
    static bool IsEnableInternet();

    /// Replaces the probe (tests); an empty function restores the real one.
    static void SetProbe(std::function<bool()> probe);

private:
    static engine::Routine RunPatch(bool* fatal);
};

}  // namespace Tamsel::Util::Patcher
