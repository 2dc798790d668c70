#include "platform/render/SpriteAssets.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <vector>

#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/BundledAssets.h"
#include "platform/render/ShapeSprite.h"

namespace engine {

namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Stem(const std::string& name) {
    std::string stem = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    if (auto dot = stem.find('.'); dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    return stem;
}

SpritePtr PictureFromBytes(std::string_view bytes, const std::string& name) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        Debug::LogError("Failed to load picture '" + name + "': " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Debug::LogError("Failed to load picture '" + name + "': " + SDL_GetError());
        return nullptr;
    }
    std::vector<std::uint8_t> px(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return Sprite::Create(Stem(name), Texture::FromStraightRgba(w, h, px.data()));
}

}  // namespace

SpritePtr SpriteFromBytes(std::string_view bytes, const std::string& name) {
    if (EndsWith(name, ".json")) {
        SpritePtr s = ShapeSprite::FromString(bytes, name);
        if (!s) return nullptr;
        return std::make_shared<const Sprite>(Stem(name), s->GetTexture(), s->Rect(), s->Pivot(), s->PixelsPerUnit(),
                                              s->Border());
    }
    return PictureFromBytes(bytes, name);
}

void RegisterSpriteLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader<Sprite>({".png", ".sprite.json"}, [](const std::string& file, const std::string&) {
        return EndsWith(file, ".json") ? ShapeSprite::LoadFile(file) : Sprite::LoadPng(file);
    });
    AddressableLoaders::Register<Sprite>({".png", ".sprite.json"},
                                         [](std::string_view bytes, const AddressableEntry& entry) {
                                             SpritePtr s = SpriteFromBytes(bytes, entry.displayName());
                                             if (!s)
                                                 throw AddressablesError("[Addressables] '" + entry.displayName() +
                                                                         "' is not a sprite");
                                             return s;
                                         });
}

SpritePtr LoadSpriteAsset(const std::string& path) {
    // Templates name a bundled shape sprite without ".sprite", as they name a built-in one.
    return LoadBuiltInOrBundled<Sprite>(path, ".sprite");
}

SpritePtr ResolveSpriteReference(const Json& value, const std::function<void(const std::string&)>& error) {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) {
        error("a sprite is named by its resource path");
        return Sprite::Placeholder();
    }
    const std::string path = value.get<std::string>();
    if (path.empty()) return nullptr;
    if (SpritePtr s = LoadSpriteAsset(path)) return s;
    // A file that exists but does not read has already said why, naming itself.
    if (Resources::FileFor<Sprite>(path).empty()) error("no sprite at '" + path + "'");
    return Sprite::Placeholder();
}

SpritePtr LoadSpriteReference(const Json& value, LoadContext& ctx) {
    return ResolveSpriteReference(value, [&ctx](const std::string& msg) { ctx.Error(msg); });
}

}  // namespace engine
