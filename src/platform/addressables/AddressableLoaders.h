#pragma once
// How an asset type is built from the bytes of a bundle entry. Bundles hold
// data only (templates, clips, sprites, sound tables, video descriptors); an
// asset type joins by registering a loader, the way it registers one with
// Resources for the built-in files:
//
//   AddressableLoaders::Register<AudioClip>({".wav", ".ogg", ".clip.json"},
//       [](std::string_view bytes, const AddressableEntry& entry) { return AudioClip::FromBytes(...); });
//
// The template loader is registered from the start.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

/// A bundle entry that cannot be read or turned into the asked type; the message starts with "[Addressables]".
class AddressablesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Thrown by a loader run off the main thread for an entry it can build on the main thread only
/// (one that needs engine state); the prewarm leaves that entry to the load that asks for it.
class AddressablesMainThreadOnly : public AddressablesError {
public:
    using AddressablesError::AddressablesError;
};

class BundleArchive;

/// What a loader knows about the entry it builds, and its way to the rest of the bundle.
class AddressableEntry {
public:
    AddressableEntry(const BundleArchive& archive, std::string address, std::string path);

    /// The key or address the asset was asked for.
    const std::string& address() const { return m_address; }
    /// The entry's path inside its bundle ("sprites/foam.png").
    const std::string& path() const { return m_path; }
    /// The bundle's name in the catalogue.
    const std::string& bundle() const;
    /// The asset's own name: the entry's file name without extension ("foam").
    std::string name() const;
    /// Names the entry in error lines ("bundles/miro_stage_0.zip:sprites/foam.png").
    std::string displayName() const;

    /// Bytes of another entry of the same bundle, by its path inside the bundle. Throws
    /// AddressablesError for a path with ".." or a leading "/", and for an entry that is missing.
    std::string ReadEntry(std::string_view path) const;

    /// Another asset by address, from bundles already in the cache (a sound table's clips);
    /// null when it is not there or does not load.
    template <class T>
    std::shared_ptr<const T> Load(const std::string& address) const {
        return std::static_pointer_cast<const T>(LoadOther(std::type_index(typeid(T)), address));
    }

private:
    std::shared_ptr<const void> LoadOther(std::type_index type, const std::string& address) const;
    const BundleArchive& m_archive;
    std::string m_address;
    std::string m_path;
};

class AddressableLoaders {
public:
    using AnyAsset = std::shared_ptr<const void>;
    using Loader = std::function<AnyAsset(std::string_view bytes, const AddressableEntry& entry)>;

    /// Teaches the addressables how to build T from entries with these extensions (matched at the
    /// end of the entry path, longest first). A later registration of T replaces the earlier one.
    template <class T>
    static void Register(std::vector<std::string> extensions,
                         std::function<std::shared_ptr<const T>(std::string_view bytes, const AddressableEntry& entry)> fn) {
        Add(std::type_index(typeid(T)), std::move(extensions),
            [fn = std::move(fn)](std::string_view bytes, const AddressableEntry& entry) -> AnyAsset {
                return fn(bytes, entry);
            });
    }

    /// Marks T's loader as safe on any thread: it reads only the bytes and entry it is given (no
    /// other asset, no engine state), so the prewarm may run it off the main thread. An entry it
    /// cannot build there makes it throw AddressablesMainThreadOnly.
    template <class T>
    static void MarkAnyThread() {
        MarkAnyThread(std::type_index(typeid(T)));
    }
    static void MarkAnyThread(std::type_index type);
    /// The type whose loader names `path` most closely (the longest extension that matches:
    /// "a.sprite.json" is a sprite, "a.json" a template); nothing when no loader reads it.
    static std::optional<std::type_index> TypeFor(std::string_view path);
    /// The types marked with MarkAnyThread (templates always are: they are parsed from their bytes alone).
    static std::vector<std::type_index> AnyThreadTypes();

    /// The loader of `type` when it accepts the entry at `path`, else null.
    static const Loader* Find(std::type_index type, std::string_view path);
    /// True when some loader for `type` exists.
    static bool Has(std::type_index type);

private:
    static void Add(std::type_index type, std::vector<std::string> extensions, Loader fn);
};

}  // namespace engine
