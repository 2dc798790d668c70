/*
 * Builds clips from files or bundle entries and registers the `.ogv` loaders that lead here. Both
 * routes end in FromBytes, which moves name, path and bytes into a shared, immutable clip.
 */
#include "platform/video/VideoClip.h"

#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/Resources.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/video/VideoPlayer.h"

namespace engine {

// Public so that make_shared can call it, yet only the class itself can name the Private tag,
// which leaves FromBytes as the way in.
VideoClip::VideoClip(Private, std::string name, std::string originalPath, std::string bytes)
    : m_name(std::move(name)), m_originalPath(std::move(originalPath)), m_bytes(std::move(bytes)) {}

std::shared_ptr<const VideoClip> VideoClip::FromBytes(std::string name, std::string originalPath, std::string bytes) {
    return std::make_shared<const VideoClip>(Private{}, std::move(name), std::move(originalPath), std::move(bytes));
}

namespace {

// Without a slash, npos + 1 wraps to 0 and the whole path is used; "films/intro.v2.ogv" gives
// "intro.v2".
std::string StemOf(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::shared_ptr<const VideoClip> VideoClip::Load(const std::string& path) {
    auto bytes = Resources::ReadFile(path);
    if (!bytes) return nullptr;
    return FromBytes(StemOf(path), path, std::move(*bytes));
}

// The flag makes repeated calls harmless.
void RegisterVideoComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Instance().Register<VideoPlayer>("VideoPlayer");
    Resources::RegisterLoader<VideoClip>({".ogv"}, [](const std::string& file, const std::string&) {
        return VideoClip::Load(file);
    });
    AddressableLoaders::Register<VideoClip>({".ogv"}, [](std::string_view bytes, const AddressableEntry& entry) {
        return VideoClip::FromBytes(entry.name(), entry.displayName(), std::string(bytes));
    });
}

}  // namespace engine
