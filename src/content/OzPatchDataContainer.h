#pragma once
// What the patcher learnt in this run: the version file's application
// information, the data-list settings, the remote event popups, the general
// notice and version, and the downloadable items of the data list. Filled by
// the parser; read by the boot, the event popups and the account popup.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace Tamsel::Util::Patcher {

/// One downloadable item of the data list.
struct OzDLCInfo {
    int32_t nID = 0;
    uint64_t fileSize = 0;
    std::string contentsLanguage;
    std::string checksum;
    /// Absolute http(s) address (a relative one in the list is resolved against the list's address).
    std::string downloadURL;

    bool operator==(const OzDLCInfo&) const = default;
};

class OzPatchDataContainer {
public:
    OzPatchDataContainer() = delete;

    static inline std::optional<engine::Json> joAppInfo;
    static inline std::optional<engine::Json> joCdnListData;
    static inline std::optional<engine::Json> joEventListData;
    /// Absent until a data list with at least one usable item was read.
    static inline std::optional<std::vector<OzDLCInfo>> lstDLCInfo;
    static inline std::string strAppNotice;
    static inline int32_t nAppVersion = 1;
    /// The address the version file came from (or would have come from, when read from the stored
    /// copy): relative addresses inside it, the event pictures' too, resolve against it.
    static inline std::string strVersionFileURL;

    /// Back to the values at start.
    static void Reset() {
        joAppInfo.reset();
        joCdnListData.reset();
        joEventListData.reset();
        lstDLCInfo.reset();
        strAppNotice.clear();
        nAppVersion = 1;
        strVersionFileURL.clear();
    }
};

}  // namespace Tamsel::Util::Patcher
