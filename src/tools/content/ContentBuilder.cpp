/*
 * Packs each visible sub-folder of the content folder into one zip bundle and writes a catalogue
 * that describes them. BuildContent first scans every folder into a SourceKey and checks the names
 * across all keys, so an error found there throws before the output folder is touched. Sizes and
 * hashes are then taken from the finished zips, zips without a key are removed, and the catalogue
 * and its hash come last. Sorted folders, assets and labels, together with a fixed entry time,
 * keep the order of the file system and the clock out of the result.
 */
#include "tools/content/ContentBuilder.h"

#include "tools/content/Sha256.h"

#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace makeover::content {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMetaFile = "meta.json";
constexpr const char* kDefaultLabel = "default";
constexpr const char* kBundleFolder = "bundles";

struct SourceAsset {
    std::string entryPath;  // normalised path inside the bundle
    fs::path file;          // where the bytes come from
    std::uint64_t size = 0;
    std::vector<std::string> addresses;
};

struct SourceKey {
    std::string key;
    std::vector<std::string> labels;
    std::vector<SourceAsset> assets;  // sorted by entry path
};

[[noreturn]] void Fail(const std::string& what) { throw CatalogError("[Content] " + what); }

bool IsHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

// Compares whole path components, so "/c/cake2" is not inside "/c/cake", as a plain string prefix
// would have it. A path counts as inside itself.
bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Extensions whose data is compressed already; deflating them again only costs load time.
bool IsPrecompressed(const std::string& entryPath) {
    static const std::set<std::string> kStored{".png", ".jpg", ".jpeg", ".ogg", ".mp3", ".mp4", ".webm", ".zip"};
    std::string ext = fs::path(entryPath).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return kStored.count(ext) != 0;
}

struct Meta {
    std::vector<std::string> labels;
    std::string main;
};

// A missing file is no error: the empty Meta leaves the key with only the default label, and
// ScanKey then looks for the main asset by file name.
Meta ReadMeta(const fs::path& file, const std::string& key) {
    Meta meta;
    if (!fs::exists(file)) return meta;
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(ReadText(file));
    } catch (const nlohmann::json::parse_error& e) {
        Fail(key + "/" + kMetaFile + " is not JSON: " + e.what());
    }
    if (!json.is_object()) Fail(key + "/" + kMetaFile + " is not an object");
    for (const auto& [name, value] : json.items()) {
        if (name == "labels") {
            if (!value.is_array()) Fail(key + "/" + kMetaFile + ": \"labels\" must be an array of names");
            for (const auto& label : value) {
                if (!label.is_string() || !IsValidName(label.get<std::string>())) {
                    Fail(key + "/" + kMetaFile + ": invalid label " + label.dump());
                }
                meta.labels.push_back(label.get<std::string>());
            }
        } else if (name == "main") {
            if (!value.is_string()) Fail(key + "/" + kMetaFile + ": \"main\" must be a path");
            // Normalised like the scanned entry paths, because ScanKey compares the two with ==.
            meta.main = NormaliseEntryPath(value.get<std::string>());
        } else {
            // Unknown members stop the build, so a misspelt "label" cannot quietly lose a key's
            // labels.
            Fail(key + "/" + kMetaFile + ": unknown member \"" + name + "\"");
        }
    }
    return meta;
}

// Drops only the last extension: "img/a.b.png" becomes "img/a.b". Files that differ only in
// extension thus get the same address, which CheckNames refuses.
std::string WithoutExtension(const std::string& entryPath) {
    fs::path p(entryPath);
    return (p.parent_path() / p.stem()).generic_string();
}

SourceKey ScanKey(const fs::path& keyDir, const std::string& key) {
    SourceKey source;
    source.key = key;
    // Link targets are resolved before they are compared, so the key folder must be resolved too;
    // otherwise a content path that itself runs through a link would make inner links look
    // foreign.
    const fs::path realKeyDir = fs::canonical(keyDir);
    const Meta meta = ReadMeta(keyDir / kMetaFile, key);

    std::error_code ec;
    fs::recursive_directory_iterator it(keyDir, fs::directory_options::none, ec), end;
    if (ec) Fail("cannot list " + keyDir.string() + ": " + ec.message());
    for (; it != end; it.increment(ec)) {
        if (ec) Fail("cannot list " + keyDir.string() + ": " + ec.message());
        const fs::directory_entry& entry = *it;
        const std::string relative = entry.path().lexically_relative(keyDir).generic_string();
        if (IsHidden(entry.path())) {
            // Skipping the entry alone would still let the iterator walk into the hidden folder.
            if (entry.is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (entry.is_symlink()) {
            const fs::path target = fs::weakly_canonical(entry.path());
            if (!IsInside(target, realKeyDir)) Fail(key + "/" + relative + " links outside its key folder");
            if (fs::is_directory(target)) Fail(key + "/" + relative + ": links to folders are not followed");
        }
        if (entry.is_directory()) continue;
        if (!entry.is_regular_file()) Fail(key + "/" + relative + " is not a regular file");
        // Only the meta.json at the top of the key folder is left out; one in a sub-folder has a
        // longer relative path and is packed as an asset.
        if (relative == kMetaFile) continue;
        SourceAsset asset;
        asset.entryPath = NormaliseEntryPath(relative);
        asset.file = entry.path();
        asset.size = entry.file_size();
        // For key "cake" and entry path "img/a.png" the address is "cake/img/a".
        asset.addresses.push_back(key + "/" + WithoutExtension(asset.entryPath));
        source.assets.push_back(std::move(asset));
    }
    if (source.assets.empty()) Fail("key folder " + key + " holds no assets");
    std::sort(source.assets.begin(), source.assets.end(),
              [](const SourceAsset& a, const SourceAsset& b) { return a.entryPath < b.entryPath; });

    // The key's main asset is loaded by the key itself (a stage template, a video descriptor).
    SourceAsset* main = nullptr;
    // The pointer is taken after the sort, and the vector does not grow from here on, so it stays
    // on the chosen asset.
    if (!meta.main.empty()) {
        for (SourceAsset& asset : source.assets) {
            if (asset.entryPath == meta.main) main = &asset;
        }
        if (!main) Fail(key + "/" + kMetaFile + ": main asset \"" + meta.main + "\" does not exist");
    } else {
        for (SourceAsset& asset : source.assets) {
            // For key "cake", "cake.json" qualifies but "img/cake.png" does not. Finding none is
            // allowed; no asset then answers to the bare key.
            if (asset.entryPath.find('/') == std::string::npos && fs::path(asset.entryPath).stem() == key) {
                if (main) Fail(key + " has more than one file named " + key + ".*; name the main one in meta.json");
                main = &asset;
            }
        }
    }
    // The bare key goes in front of the path address, for example "cake" and then "cake/cake".
    if (main) main->addresses.insert(main->addresses.begin(), key);

    // The set sorts the labels and drops repeats, so naming "default" in meta.json does no harm.
    std::set<std::string> labels{kDefaultLabel};
    labels.insert(meta.labels.begin(), meta.labels.end());
    source.labels.assign(labels.begin(), labels.end());
    return source;
}

void CheckNames(const std::vector<SourceKey>& keys) {
    std::map<std::string, std::string> addressOwner;  // address -> "key/path"
    for (const SourceKey& key : keys) {
        for (const SourceAsset& asset : key.assets) {
            for (const std::string& address : asset.addresses) {
                // emplace keeps the earlier entry when the address is taken, so the message can
                // name both files.
                auto [it, fresh] = addressOwner.emplace(address, key.key + "/" + asset.entryPath);
                if (!fresh) Fail("address \"" + address + "\" names both " + it->second + " and " + key.key + "/" + asset.entryPath);
            }
        }
    }
    // Labels are checked only after all addresses are collected, because a label of the first key
    // may clash with an address of the last. Two keys may share a label.
    std::set<std::string> keyNames;
    for (const SourceKey& key : keys) keyNames.insert(key.key);
    for (const SourceKey& key : keys) {
        for (const std::string& label : key.labels) {
            if (keyNames.count(label) || addressOwner.count(label)) {
                Fail("label \"" + label + "\" of " + key.key + " is also a key or an address");
            }
        }
    }
}

// Noon, 1 January 2000, as local time: libzip stores DOS local time, so taking the instant from
// mktime makes every machine write the same fields whatever its time zone.
std::time_t FixedEntryTime() {
    std::tm fixed{};
    fixed.tm_year = 100;
    fixed.tm_mon = 0;
    fixed.tm_mday = 1;
    fixed.tm_hour = 12;
    // A negative value lets mktime work out daylight saving itself, so the hour stays at noon.
    fixed.tm_isdst = -1;
    return std::mktime(&fixed);
}

void WriteBundle(const SourceKey& key, const fs::path& finalPath) {
    // Built beside its final name and renamed, so a server never hands out half an archive.
    const fs::path zipPath = finalPath.string() + ".part";
    // ZIP_EXCL refuses an existing file, so a .part left by an interrupted run has to go first.
    fs::remove(zipPath);
    int error = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string message = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        Fail("cannot create " + zipPath.string() + ": " + message);
    }
    // The error text is copied before zip_discard frees the archive it belongs to. Fail throws, so
    // control does not come back to the caller's next line.
    auto failWith = [&](const std::string& what) {
        std::string message = what + ": " + zip_strerror(archive);
        zip_discard(archive);
        Fail(message);
    };
    const std::time_t when = FixedEntryTime();
    for (const SourceAsset& asset : key.assets) {
        // This only describes the source, from offset 0 to the end of the file; the bytes are read
        // in zip_close, so the files must stay in place until then.
        zip_source_t* source = zip_source_file(archive, asset.file.c_str(), 0, -1);
        if (!source) failWith("cannot read " + asset.file.string());
        zip_int64_t index = zip_file_add(archive, asset.entryPath.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A successful add hands the source to the archive; only after a failed one does it
            // still have to be freed here.
            zip_source_free(source);
            failWith("cannot add " + asset.entryPath);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        const zip_int32_t method = IsPrecompressed(asset.entryPath) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        // The Unix mode sits in the upper 16 bits. Octal 0100644 is a regular file with rw-r--r--,
        // written for each entry whatever mode the source file has.
        if (zip_set_file_compression(archive, i, method, 0) != 0 || zip_file_set_mtime(archive, i, when, 0) != 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
            failWith("cannot set the attributes of " + asset.entryPath);
        }
    }
    // The compressing and writing happen here. On failure the archive stays open, which is why
    // failWith may still discard it.
    if (zip_close(archive) != 0) failWith("cannot write " + zipPath.string());
    fs::rename(zipPath, finalPath);
}

// Readers (the content server, a client fetching catalog.hash) never see a half-written file.
void WriteFileAtomically(const fs::path& file, const std::string& text) {
    const fs::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing makes a late write error show in the stream's state before it is tested; the
        // end of the block then closes the file ahead of the rename.
        out.flush();
        if (!out) Fail("cannot write " + temp.string());
    }
    fs::rename(temp, file);
}

}  // namespace

Catalog BuildContent(const fs::path& contentDir, const fs::path& outDir) {
    if (!fs::is_directory(contentDir)) Fail("content folder " + contentDir.string() + " does not exist");

    std::vector<fs::path> keyDirs;
    for (const fs::directory_entry& entry : fs::directory_iterator(contentDir)) {
        if (IsHidden(entry.path()) || !entry.is_directory()) continue;  // notes beside the key folders
        keyDirs.push_back(entry.path());
    }
    // Directory iteration has no set order, and this order decides the order of bundles and keys
    // in the catalogue.
    std::sort(keyDirs.begin(), keyDirs.end());

    std::vector<SourceKey> keys;
    for (const fs::path& dir : keyDirs) {
        const std::string key = dir.filename().string();
        if (!IsValidName(key)) Fail("key folder name \"" + key + "\" is not a valid key");
        keys.push_back(ScanKey(dir, key));
    }
    CheckNames(keys);

    const fs::path bundleDir = outDir / kBundleFolder;
    fs::create_directories(bundleDir);
    Catalog catalog;
    for (const SourceKey& key : keys) {
        const std::string file = std::string(kBundleFolder) + "/" + key.key + ".zip";
        WriteBundle(key, outDir / file);
        BundleInfo bundle;
        bundle.name = key.key;
        bundle.file = file;
        // The size and hash describe the zip as it is downloaded, while each asset's size below is
        // that of its source file.
        bundle.size = fs::file_size(outDir / file);
        bundle.sha256 = Sha256OfFile(outDir / file);
        for (const SourceAsset& asset : key.assets) {
            bundle.assets.push_back(AssetEntry{asset.entryPath, asset.addresses, asset.size});
        }
        catalog.bundles.push_back(std::move(bundle));
        catalog.keys.push_back(KeyInfo{key.key, key.labels, {key.key}});
    }

    for (const fs::directory_entry& entry : fs::directory_iterator(bundleDir)) {
        // A zip is kept only if its stem is the name of a bundle built in this run; files with
        // other extensions are not touched.
        if (entry.path().extension() == ".zip" && !catalog.FindBundle(entry.path().stem().string())) {
            fs::remove(entry.path());
        }
    }

    // Computed once all bundles and keys are in the catalogue, and before the text that is written
    // out is made.
    catalog.version = catalog.ComputeVersion();
    const std::string text = WriteCatalog(catalog);
    WriteFileAtomically(outDir / "catalog.json", text);
    // The hash covers the exact text of catalog.json and is written after it, so whoever reads the
    // new hash finds the new catalogue already in place.
    WriteFileAtomically(outDir / "catalog.hash", Sha256Hex(text));
    return catalog;
}

}  // namespace makeover::content
