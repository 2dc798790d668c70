/*
 * Turns files, bundle bytes and template values into sprites. A name ending in ".json" goes to the
 * shape reader and anything else to the picture decoder, and the result is trimmed. Bundle bytes
 * first pass through a table keyed by content, so equal bytes can reuse a living sprite's texture;
 * built-in files skip that table. Shapes with lettering are turned away off the main thread before
 * any drawing starts. Template references come last in the chain and replace failures with the
 * placeholder.
 */
#include "platform/render/SpriteAssets.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/Debug.h"
#include "platform/Fnv1a.h"
#include "platform/LoadContext.h"
#include "platform/MainThread.h"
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
    // Cuts at the first dot, so that both parts of a double extension go:
    // "ui/btn_check.sprite.json" becomes "btn_check".
    std::string stem = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    if (auto dot = stem.find('.'); dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    return stem;
}

SpritePtr PictureFromBytes(std::string_view bytes, const std::string& name) {
    // SDL reads straight from the caller's memory, so the bytes must stay alive until decoding
    // ends, which it does within this function. The 1 passed to IMG_Load_RW makes it close the
    // stream, on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!loaded) {
        Debug::LogError("Failed to load picture '" + name + "': " + IMG_GetError());
        return nullptr;
    }
    // RGBA32 means the bytes lie in the order R, G, B, A on any machine, which is the layout
    // copied out below.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Debug::LogError("Failed to load picture '" + name + "': " + SDL_GetError());
        return nullptr;
    }
    std::vector<std::uint8_t> px(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    // Rows are copied one by one because a surface's pitch may be larger than width times 4, while
    // the target is tightly packed.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(px.data() + static_cast<size_t>(y) * rgba->w * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    return Sprite::Create(Stem(name), Texture::FromStraightRgba(w, h, px.data()));
}

// Sprites made from the same bytes share one trimmed texture, whatever bundle or name they come
// under: a character's art repeats in every stage bundle that shows it.
class SharedSprites {
public:
    // The shape flag is part of the key because the same bytes give a different result when read
    // as a descriptor than when decoded as a picture.
    struct Key {
        std::uint64_t a, b;
        std::size_t size;
        bool shape;
        bool operator<(const Key& o) const { return std::tie(a, b, size, shape) < std::tie(o.a, o.b, o.size, o.shape); }
    };
    static Key KeyOf(std::string_view bytes, bool shape) {
        // Two independent 64-bit hashes: a mix-up needs both to collide at the same length.
        return {Fnv1a(bytes), std::hash<std::string_view>{}(bytes), bytes.size(), shape};
    }
    SpritePtr Find(const Key& key) {
        std::lock_guard lock(m_mutex);
        auto it = m_sprites.find(key);
        if (it == m_sprites.end()) return nullptr;
        // The lock either yields an owning pointer or shows that the last user has let go. A dead
        // entry is dropped at once, and the caller builds the sprite anew.
        if (SpritePtr alive = it->second.lock()) return alive;
        m_sprites.erase(it);
        return nullptr;
    }
    void Keep(const Key& key, const SpritePtr& sprite) {
        std::lock_guard lock(m_mutex);
        // Two threads can miss the same key and both build the sprite, since no lock is held
        // between Find and Keep. The later one takes the slot, and the earlier sprite remains
        // valid for its holder.
        m_sprites[key] = sprite;
        // Forget the dead now and then, so that the table does not grow with every stage.
        if (++m_sinceSweep >= 256) {
            m_sinceSweep = 0;
            for (auto it = m_sprites.begin(); it != m_sprites.end();)
                it = it->second.expired() ? m_sprites.erase(it) : std::next(it);
        }
    }

private:
    // Guards both the table and the sweep counter, as bundle sprites may be loaded on several
    // threads.
    std::mutex m_mutex;
    // Weak pointers, so that the table itself does not keep art in memory after its users are
    // gone.
    std::map<Key, std::weak_ptr<const Sprite>> m_sprites;
    int m_sinceSweep = 0;
};

SharedSprites& Shared() {
    static SharedSprites shared;
    return shared;
}

}  // namespace

SpritePtr SpriteFromBytes(std::string_view bytes, const std::string& name) {
    const bool shape = EndsWith(name, ".json");
    const SharedSprites::Key key = SharedSprites::KeyOf(bytes, shape);
    // The name is not in the key, so a hit may carry another file's name; Renamed then gives a
    // copy that shares the texture.
    if (SpritePtr known = Shared().Find(key)) return Sprite::Renamed(known, Stem(name));
    SpritePtr made = shape ? ShapeSprite::FromString(bytes, name) : PictureFromBytes(bytes, name);
    // Failures are not stored: asking again for the same bad bytes decodes and reports again.
    if (!made) return nullptr;
    made = Sprite::Renamed(Sprite::Trim(made), Stem(name));
    Shared().Keep(key, made);
    return made;
}

SpritePtr LoadSpriteFile(const std::string& file) {
    // Trim passes null through, so a failed load comes out as null.
    return Sprite::Trim(EndsWith(file, ".json") ? ShapeSprite::LoadFile(file) : Sprite::LoadPng(file));
}

// An empty optional means "do this on the main thread"; an optional holding null means the load
// was tried and failed. Callers must tell the two apart. The test is a plain text search, so a
// quoted label anywhere in the descriptor is enough to send it back.
std::optional<SpritePtr> LoadSpriteFileOffMainThread(const std::string& file) {
    if (EndsWith(file, ".json")) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Lettering is set by the shared text engine, which belongs to the main thread.
        if (text.str().find("\"label\"") != std::string::npos) return std::nullopt;
    }
    return LoadSpriteFile(file);
}

void RegisterSpriteLoaders() {
    static bool done = false;
    if (done) return;
    done = true;
    Resources::RegisterLoader<Sprite>({".png", ".sprite.json"},
                                      [](const std::string& file, const std::string&) { return LoadSpriteFile(file); });
    AddressableLoaders::Register<Sprite>({".png", ".sprite.json"},
                                         [](std::string_view bytes, const AddressableEntry& entry) {
                                             // Lettering is set by the shared text engine, which
                                             // belongs to the main thread.
                                             if (!MainThread::IsMainThread() && EndsWith(entry.path(), ".json") &&
                                                 bytes.find("\"label\"") != std::string_view::npos)
                                                 throw AddressablesMainThreadOnly("[Addressables] '" +
                                                                                  entry.displayName() + "' has lettering");
                                             SpritePtr s = SpriteFromBytes(bytes, entry.displayName());
                                             // SpriteFromBytes reports failure as null; here it
                                             // becomes an exception, so this loader does not hand
                                             // on a null sprite.
                                             if (!s)
                                                 throw AddressablesError("[Addressables] '" + entry.displayName() +
                                                                         "' is not a sprite");
                                             return s;
                                         });
    // Pictures and shapes read only their own bytes (the shared-sprite table has its own lock).
    AddressableLoaders::MarkAnyThread<Sprite>();
}

SpritePtr LoadSpriteAsset(const std::string& path) {
    // Templates name a bundled shape sprite without ".sprite", as they name a built-in one.
    return LoadBuiltInOrBundled<Sprite>(path, ".sprite");
}

SpritePtr ResolveSpriteReference(const Json& value, const std::function<void(const std::string&)>& error) {
    if (value.is_null()) return nullptr;
    // Null and the empty string mean "no sprite" and pass without a report. A value of another
    // type, or a path that finds nothing, yields the placeholder.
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
