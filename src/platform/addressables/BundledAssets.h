#pragma once
// Assets that templates name by path: a built-in resource first, else the asset of that
// address in a bundle that is already downloaded, so that content can name its own files.
#include <memory>
#include <string>
#include <typeindex>

#include "platform/Resources.h"
#include "platform/addressables/Addressables.h"

namespace engine {

/// The asset of type T at `path`: a built-in resource, else the cached bundle asset at the address
/// `path` or `path + bundleSuffix` (a bundle address drops only the last extension, so
/// "ui/btn.sprite.json" of key "art" is "art/ui/btn.sprite"). Null when neither has it, quietly:
/// a built-in file that exists but does not read has said why, and no bundle is asked in its place.
template <class T>
std::shared_ptr<const T> LoadBuiltInOrBundled(const std::string& path, const std::string& bundleSuffix) {
    if (auto asset = Resources::Load<T>(path)) return asset;
    if (!Resources::FileFor<T>(path).empty() || !Addressables::IsInitialized()) return nullptr;
    const std::type_index type(typeid(T));
    for (const std::string& address : {path, path + bundleSuffix})
        if (auto asset = Addressables::LoadCachedAny(type, address, false)) return std::static_pointer_cast<const T>(asset);
    return nullptr;
}

}  // namespace engine
