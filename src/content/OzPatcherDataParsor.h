#pragma once
// Reads the version file into the patch data, offers the update when the
// application is older than the one the version file asks for, and then
// fetches (or reads from the stored copy) the data list it names.
#include <optional>
#include <string>

#include "platform/Json.h"
#include "platform/Routine.h"

namespace Tamsel::Util::Patcher {

class OzPatcherDataParsor {
public:
    OzPatcherDataParsor() = delete;

    /// The whole parse of one version file text; the container keeps its start values when the
    /// text is empty or not a JSON object.
    static engine::Routine ParsingPathcerDataFromText(std::string versionText);

    /// The first component of a version text ("2.5" -> 2, "3,1" -> 3, "1.0.0" -> 1): the digits
    /// before the first '.' or ','; nothing when there are none or they overflow.
    static std::optional<int> MajorVersion(const std::string& text);
    /// The store page of this application for a mandatory update.
    static std::string StoreURL();

    /// Fills OzPatchDataContainer::lstDLCInfo from a data list (relative addresses resolved against
    /// `listURL`); items without the fields or with an address that is not http(s) are left out,
    /// with one line for the list.
    static void ReadDataList(const engine::Json& list, const std::string& listURL);

private:
    static engine::Routine CheckUpdate();
    static engine::Routine LoadDataList();
};

}  // namespace Tamsel::Util::Patcher
