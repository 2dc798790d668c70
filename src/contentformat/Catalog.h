#pragma once
// The content catalogue: which download keys exist, which labels group them,
// which bundle (zip archive) holds each key's assets and how to verify it.
// Written by makeover-content next to the bundles, read by the game client.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace makeover::content {

/// Thrown for a catalogue or a content path that cannot be accepted; the message starts with "[Content]".
class CatalogError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// One asset stored in a bundle.
struct AssetEntry {
    std::string path;                    ///< entry path inside the zip archive (normalised, relative)
    std::vector<std::string> addresses;  ///< every key that loads this asset
    std::uint64_t size = 0;              ///< uncompressed size in bytes
};

/// One downloadable archive.
struct BundleInfo {
    std::string name;         ///< bundle name, unique in the catalogue
    std::string file;         ///< path of the archive relative to the catalogue's base address
    std::uint64_t size = 0;   ///< archive size in bytes
    std::string sha256;       ///< archive SHA-256, lower-case hex
    std::vector<AssetEntry> assets;
};

/// One download key: a content folder.
struct KeyInfo {
    std::string key;
    std::vector<std::string> labels;   ///< labels that include this key ("default" is on every key)
    std::vector<std::string> bundles;  ///< names of the bundles the key depends on
};

/// A bundle and the entry inside it that an address names.
struct AssetLocation {
    const BundleInfo* bundle = nullptr;
    const AssetEntry* asset = nullptr;
};

struct Catalog {
    /// Layout revision written as "format"; a reader rejects any other value.
    static constexpr int kFormat = 1;

    std::string version;            ///< digest of keys and bundles; changes whenever any content does
    std::vector<KeyInfo> keys;      ///< sorted by key
    std::vector<BundleInfo> bundles;///< sorted by name

    const KeyInfo* FindKey(std::string_view key) const;
    const BundleInfo* FindBundle(std::string_view name) const;
    /// The asset loaded by `address`, if any bundle holds it.
    std::optional<AssetLocation> FindAsset(std::string_view address) const;
    /// Keys carrying `label`, in catalogue order.
    std::vector<const KeyInfo*> KeysWithLabel(std::string_view label) const;
    /// Bundles needed for a download key, a label or an asset address, each once, in catalogue order;
    /// empty when the catalogue does not know the name.
    std::vector<const BundleInfo*> BundlesFor(std::string_view keyLabelOrAddress) const;
    /// Digest of the keys and bundles as they stand (what `version` should hold).
    std::string ComputeVersion() const;
};

/// Reads catalog.json text; validates every member and every path (throws CatalogError).
Catalog ParseCatalog(std::string_view jsonText);

/// Writes catalog.json text: members in a fixed order, two-space indent, trailing newline.
std::string WriteCatalog(const Catalog& catalog);

/// Turns a relative path into the form used inside bundles and catalogues: '/' separators, no empty
/// or "." segments. Throws CatalogError for an absolute path, a ".." segment, a backslash or a NUL.
std::string NormaliseEntryPath(std::string_view path);

/// True for a name usable as a key, label or bundle name: ASCII letters, digits, '_', '-', '.',
/// not starting with '.', at most 128 characters.
bool IsValidName(std::string_view name);

}  // namespace makeover::content
