// A version file or data list as the patcher reads it from the network or its stored copy: the
// limits and the JSON check either accept a JSON object or say why not, and a data list never
// yields an item whose address is not http(s). The relative addresses inside resolve against the
// holding file's address without ever leaving the web schemes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "content/OzPatchDataContainer.h"
#include "content/OzPatcherDataParsor.h"
#include "content/OzPatcherLocalFileManager.h"
#include "platform/Debug.h"
#include "platform/network/Url.h"

using namespace Tamsel::Util::Patcher;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Debug::SetQuiet(true), true);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string why;
    const auto parsed = OzPatcherLocalFileManager::ParseLimited(text, &why);
    if (!parsed) {
        if (why.empty()) std::abort();  // a refusal always says why
    } else {
        if (!parsed->is_object()) std::abort();
        OzPatchDataContainer::Reset();
        OzPatcherDataParsor::ReadDataList(*parsed, "https://cdn.example/app/list/phone.json");
        if (OzPatchDataContainer::lstDLCInfo) {
            if (OzPatchDataContainer::lstDLCInfo->empty()) std::abort();  // absent, never empty
            for (const auto& item : *OzPatchDataContainer::lstDLCInfo)
                if (!engine::Url::IsWeb(item.downloadURL)) std::abort();
        }
    }

    // The same bytes as a reference inside a served file.
    const std::string resolved = engine::Url::Resolve("http://127.0.0.1:18480/app/version/x_phone", text);
    const auto parts = engine::UrlParts::Split(resolved);
    if (!parts.hasScheme) std::abort();
    (void)OzPatcherDataParsor::MajorVersion(text);
    return 0;
}
