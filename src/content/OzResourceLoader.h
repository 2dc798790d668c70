#pragma once
// Built-in assets with language variants. Beside an asset at folder F and
// name N, variants live at F + "res-" + code + "/" + N. A load tries the
// variant for the language (the device's language when none is named), then
// the English variant, then the plain asset.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/device/SystemLanguage.h"

namespace Tamsel::Util {

class OzResourceLoader {
public:
    OzResourceLoader() = delete;

    /// The asset of type T for `path` in `language`, or null (with a debug line naming the path).
    /// Without a language the device's system language picks the variant.
    template <class T>
    static std::shared_ptr<const T> Load(const std::string& path,
                                         std::optional<engine::SystemLanguage> language = std::nullopt) {
        if (!language) language = DeviceLanguage();
        if (auto asset = engine::Resources::Load<T>(CombineResourcePath(path, language))) return asset;
        if (auto asset = engine::Resources::Load<T>(path)) return asset;
        engine::Debug::Log(fmt::format("{0} 이(가) 존재하지 않습니다.", path));
        return nullptr;
    }

    /// The path to load: the language's variant when any asset is stored there, else the English
    /// variant; the path itself when no language is given.
    static std::string CombineResourcePath(const std::string& fullPath,
                                           std::optional<engine::SystemLanguage> language);

private:
    static engine::SystemLanguage DeviceLanguage();
};

}  // namespace Tamsel::Util
