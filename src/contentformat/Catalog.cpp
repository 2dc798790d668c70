/*
 * Converts a content catalogue between its in-memory lists and JSON text, and answers lookups on
 * it. ParseCatalog checks every member as it reads and throws CatalogError at the first problem,
 * so a caller gets a complete catalogue or none. WriteCatalog and ComputeVersion share
 * SectionsToJson, which keeps the hashed content and the written content the same. Lookups scan
 * the lists in order and return pointers into the catalogue, valid only while it lives and its
 * lists stay unchanged.
 */
#include "contentformat/Catalog.h"

#include "contentformat/Sha256.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace makeover::content {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Fail(const std::string& what) { throw CatalogError("[Content] catalogue: " + what); }

// The version is left out because it is the hash of this very output. The JSON type keeps
// insertion order, so reordering keys, bundles or assets changes the hash even when the content is
// equal. Of two entries with the same name, the later one replaces the earlier.
Json SectionsToJson(const Catalog& catalog) {
    Json keys = Json::object();
    for (const KeyInfo& key : catalog.keys) {
        keys[key.key] = Json{{"labels", key.labels}, {"bundles", key.bundles}};
    }
    Json bundles = Json::object();
    for (const BundleInfo& bundle : catalog.bundles) {
        Json assets = Json::array();
        for (const AssetEntry& asset : bundle.assets) {
            assets.push_back(Json{{"path", asset.path}, {"addresses", asset.addresses}, {"size", asset.size}});
        }
        bundles[bundle.name] = Json{{"file", bundle.file},
                                    {"size", bundle.size},
                                    {"sha256", bundle.sha256},
                                    {"assets", std::move(assets)}};
    }
    return Json{{"keys", std::move(keys)}, {"bundles", std::move(bundles)}};
}

// The reference points into `object`, which must outlive it. Fail does not return, so the iterator
// is never dereferenced at the end.
const Json& Member(const Json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) Fail(where + ": missing \"" + name + "\"");
    return *it;
}

std::string StringMember(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    if (!value.is_string()) Fail(where + ": \"" + name + "\" is not a string");
    return value.get<std::string>();
}

std::uint64_t SizeMember(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    // The parser stores non-negative integers as unsigned, so 0 and 4096 pass while -1 and 4096.0
    // are refused.
    if (!value.is_number_unsigned()) Fail(where + ": \"" + name + "\" is not a byte count");
    return value.get<std::uint64_t>();
}

std::vector<std::string> NameList(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    if (!value.is_array()) Fail(where + ": \"" + name + "\" is not an array");
    std::vector<std::string> names;
    for (const Json& item : value) {
        if (!item.is_string()) Fail(where + ": \"" + name + "\" holds a non-string");
        names.push_back(item.get<std::string>());
    }
    return names;
}

// A path is compared with its normal form and refused when they differ, not quietly rewritten:
// "a//b" normalises to "a/b" and therefore fails. The inner error is replaced by one that names
// the bundle.
void RequireNormalised(const std::string& path, const std::string& where) {
    std::string normal;
    try {
        normal = NormaliseEntryPath(path);
    } catch (const CatalogError&) {
        Fail(where + ": unsafe path \"" + path + "\"");
    }
    if (normal != path) Fail(where + ": path \"" + path + "\" is not in normal form");
}

}  // namespace

const KeyInfo* Catalog::FindKey(std::string_view key) const {
    for (const KeyInfo& info : keys) {
        if (info.key == key) return &info;
    }
    return nullptr;
}

const BundleInfo* Catalog::FindBundle(std::string_view name) const {
    for (const BundleInfo& info : bundles) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// When several assets carry the same address, the first one in bundle order, then asset order,
// wins.
std::optional<AssetLocation> Catalog::FindAsset(std::string_view address) const {
    for (const BundleInfo& bundle : bundles) {
        for (const AssetEntry& asset : bundle.assets) {
            if (std::find(asset.addresses.begin(), asset.addresses.end(), address) != asset.addresses.end()) {
                return AssetLocation{&bundle, &asset};
            }
        }
    }
    return std::nullopt;
}

std::vector<const KeyInfo*> Catalog::KeysWithLabel(std::string_view label) const {
    std::vector<const KeyInfo*> found;
    for (const KeyInfo& info : keys) {
        if (std::find(info.labels.begin(), info.labels.end(), label) != info.labels.end()) found.push_back(&info);
    }
    return found;
}

// A name is tried as a key, then as a label, then as an asset address, and the first kind that
// matches settles it: a key with no bundles gives an empty result even if a label has the same
// name. An unknown name also gives an empty result.
std::vector<const BundleInfo*> Catalog::BundlesFor(std::string_view name) const {
    std::vector<std::string_view> wanted;
    if (const KeyInfo* key = FindKey(name)) {
        wanted.assign(key->bundles.begin(), key->bundles.end());
    } else if (auto labelled = KeysWithLabel(name); !labelled.empty()) {
        for (const KeyInfo* key : labelled) wanted.insert(wanted.end(), key->bundles.begin(), key->bundles.end());
    } else if (auto location = FindAsset(name)) {
        wanted.push_back(location->bundle->name);
    }
    std::vector<const BundleInfo*> found;
    // Walking the catalogue instead of `wanted` removes duplicates and fixes the order: wanted b,
    // a, a yields a, b when the catalogue lists a first.
    for (const BundleInfo& bundle : bundles) {
        if (std::find(wanted.begin(), wanted.end(), bundle.name) != wanted.end()) found.push_back(&bundle);
    }
    return found;
}

// Hashes the compact dump, so the indentation WriteCatalog uses has no influence on the version.
std::string Catalog::ComputeVersion() const { return Sha256Hex(SectionsToJson(*this).dump()); }

// The version field is written as it stands, not recomputed; after a change to the lists, assign
// ComputeVersion() to it first if the two are to match.
std::string WriteCatalog(const Catalog& catalog) {
    Json root{{"format", Catalog::kFormat}, {"version", catalog.version}};
    Json sections = SectionsToJson(catalog);
    root["keys"] = std::move(sections["keys"]);
    root["bundles"] = std::move(sections["bundles"]);
    return root.dump(2) + "\n";
}

Catalog ParseCatalog(std::string_view jsonText) {
    // A catalogue is a few levels deep; refusing deeper text early keeps later dumps of a member
    // (in error messages) off a stack-deep recursion.
    constexpr int kMaxDepth = 32;
    Json root;
    try {
        // Returning true keeps every parsed element; the callback is there only to stop at the
        // depth limit. Its CatalogError is not a JSON exception, so it passes the handler below
        // with its own message.
        root = Json::parse(jsonText, [](int depth, Json::parse_event_t, Json&) {
            if (depth > kMaxDepth) throw CatalogError("[Content] catalogue nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return true;
        });
    } catch (const Json::exception& e) {
        // parse_error for bad text, out_of_range for a number no double holds
        Fail(std::string("not JSON: ") + e.what());
    }
    if (!root.is_object()) Fail("not an object");
    const Json& format = Member(root, "format", "catalogue");
    if (!format.is_number_integer() || format.get<int>() != Catalog::kFormat) {
        Fail("unsupported format " + format.dump());
    }
    Catalog catalog;
    catalog.version = StringMember(root, "version", "catalogue");

    // Bundles are read before keys because each key's bundle names are looked up in
    // catalog.bundles further down.
    const Json& bundles = Member(root, "bundles", "catalogue");
    if (!bundles.is_object()) Fail("\"bundles\" is not an object");
    for (const auto& [name, value] : bundles.items()) {
        const std::string where = "bundle \"" + name + "\"";
        if (!IsValidName(name)) Fail(where + ": invalid name");
        if (!value.is_object()) Fail(where + ": not an object");
        BundleInfo bundle;
        bundle.name = name;
        bundle.file = StringMember(value, "file", where);
        RequireNormalised(bundle.file, where);
        bundle.size = SizeMember(value, "size", where);
        bundle.sha256 = StringMember(value, "sha256", where);
        // Only the form of the digest is checked; no bundle file is opened or hashed during
        // parsing.
        if (!IsSha256Hex(bundle.sha256)) Fail(where + ": \"sha256\" is not a SHA-256 hex digest");
        const Json& assets = Member(value, "assets", where);
        if (!assets.is_array()) Fail(where + ": \"assets\" is not an array");
        for (const Json& item : assets) {
            if (!item.is_object()) Fail(where + ": an asset is not an object");
            AssetEntry asset;
            asset.path = StringMember(item, "path", where);
            RequireNormalised(asset.path, where);
            asset.addresses = NameList(item, "addresses", where + " asset \"" + asset.path + "\"");
            asset.size = SizeMember(item, "size", where);
            bundle.assets.push_back(std::move(asset));
        }
        catalog.bundles.push_back(std::move(bundle));
    }

    const Json& keys = Member(root, "keys", "catalogue");
    if (!keys.is_object()) Fail("\"keys\" is not an object");
    for (const auto& [name, value] : keys.items()) {
        const std::string where = "key \"" + name + "\"";
        if (!IsValidName(name)) Fail(where + ": invalid name");
        if (!value.is_object()) Fail(where + ": not an object");
        KeyInfo key;
        key.key = name;
        key.labels = NameList(value, "labels", where);
        key.bundles = NameList(value, "bundles", where);
        for (const std::string& bundle : key.bundles) {
            if (!catalog.FindBundle(bundle)) Fail(where + ": unknown bundle \"" + bundle + "\"");
        }
        catalog.keys.push_back(std::move(key));
    }
    return catalog;
}

// Drops empty and "." segments and joins the rest with single slashes: "a/./b//c/" becomes
// "a/b/c". A ".." is refused wherever it stands, not resolved, so "a/../b" throws even though it
// would stay inside the folder.
std::string NormaliseEntryPath(std::string_view path) {
    const std::string shown(path);
    if (path.empty()) throw CatalogError("[Content] empty path");
    if (path.front() == '/') throw CatalogError("[Content] absolute path \"" + shown + "\"");
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        throw CatalogError("[Content] path with a backslash or NUL \"" + shown + "\"");
    }
    std::string normal;
    std::size_t start = 0;
    // With `<=`, a path ending in a slash gets one last empty segment, which is skipped; start
    // then becomes size + 1 and ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment == "..") throw CatalogError("[Content] path leaves its folder \"" + shown + "\"");
        if (!segment.empty() && segment != ".") {
            if (!normal.empty()) normal.push_back('/');
            normal.append(segment);
        }
        start = end + 1;
    }
    // Reached with nothing collected by paths such as "." or "./".
    if (normal.empty()) throw CatalogError("[Content] path names no file \"" + shown + "\"");
    return normal;
}

// Allows 1 to 128 ASCII characters. Without slashes and without a leading dot, a name is always a
// single path component and cannot be "." or "..": "ui.v2" passes, ".ui" and "ui/v2" do not. The
// explicit ranges keep the answer independent of the locale.
bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

}  // namespace makeover::content
