#pragma once
// One remote file of the patcher with its stored copy in "my_app_data": a run
// with a network fetches it, checks the answer and only then replaces the
// stored copy (atomically, so a crash never leaves half a file); a run without
// one reads the stored copy.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Json.h"
#include "platform/Routine.h"

namespace Tamsel::Util::Patcher {

class OzPatcherLocalFileManager {
public:
    /// Folder of the stored copies under the persistent data folder.
    static constexpr const char* LOCAL_FOLDER = "my_app_data";
    /// Largest version file or data list accepted, received or stored.
    static constexpr uint64_t MAX_FILE_BYTES = 1024 * 1024;
    /// Deepest nesting of arrays and objects accepted.
    static constexpr int MAX_JSON_DEPTH = 64;
    /// Longest wait for one answer, connection included (tests shorten it).
    static inline double requestTimeoutSeconds = 10;

    OzPatcherLocalFileManager(std::string url, std::string localFile);

    /// Address of the remote file.
    std::string requestURL;
    /// Path of the stored copy.
    std::string localFileInfo;
    /// Text of this run; empty until read or received.
    std::string localFileText;

    /// localFileText := the stored copy (empty when it is missing, unreadable or too large; one line).
    void ReadLocalFile();
    /// Fetches requestURL. An answer that is a JSON object within the limits becomes localFileText
    /// and replaces the stored copy; any failure (transport, HTTP status, size, not JSON) sends
    /// "patcher_error", writes one "[Exception]" line and leaves the text empty and the copy as it was.
    engine::Routine RunLocalFileUpdate();
    const std::string& GetLocalFileText() const { return localFileText; }

    /// "<persistent data>/my_app_data".
    static std::string localFolderPath();
    /// The folder, made when it is missing; false (with one line) when it cannot be made.
    static bool EnsureLocalFolder();

    /// The JSON object in `text`, or nothing (with the reason in `why`) when the text is larger
    /// than MAX_FILE_BYTES, nests deeper than MAX_JSON_DEPTH, does not parse or is not an object.
    static std::optional<engine::Json> ParseLimited(const std::string& text, std::string* why = nullptr);
};

}  // namespace Tamsel::Util::Patcher
