/*
 * Turns an asset path and a language into the path of a variant. Only the requested language is
 * checked for existence; the English path is returned unchecked, and Load covers its absence by
 * trying the plain path.
 */
#include "content/OzResourceLoader.h"

#include "platform/device/Device.h"
#include "services/device/LanguageCode.h"

namespace Tamsel::Util {

namespace {
std::string VariantPath(std::string_view folder, std::string_view code, std::string_view name) {
    return fmt::format("{0}res-{1}/{2}", folder, code, name);
}
}  // namespace

std::string OzResourceLoader::CombineResourcePath(const std::string& fullPath,
                                                  std::optional<engine::SystemLanguage> language) {
    // The folder keeps its slash: "ui/title" splits into "ui/" and "title", giving
    // "ui/res-en/title"; a bare "title" gives "res-en/title".
    const auto slash = fullPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
    if (!language) return folder + name;
    // A language without a code looks in "res-/" first, finds nothing there and ends on English.
    const std::string candidate = VariantPath(folder, LanguageCode::GetCode(*language).value_or(""), name);
    if (engine::Resources::Exists(candidate)) return candidate;
    return VariantPath(folder, "en", name);
}

engine::SystemLanguage OzResourceLoader::DeviceLanguage() { return engine::Device::Current().systemLanguage; }

}  // namespace Tamsel::Util
