/*
 * Finds asset files by type and extensionless path, runs the loader registered for the type and
 * shares the result through a cache. A request is normalized first, then looked up in the cache,
 * then searched for in the root and the extra roots. All of it works on the one State behind S(),
 * and changing the roots empties the cache, because a path may then lead to another file.
 */
#include "platform/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include "platform/Debug.h"
#include "platform/Template.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct LoaderEntry {
    std::vector<std::string> extensions;
    Resources::Loader fn;
};
struct State {
    std::string root = "assets/Resources";
    std::vector<std::string> extraRoots;
    std::unordered_map<std::type_index, LoaderEntry> loaders;
    // Keyed by type and normalized path, so one path loaded as two types has two entries. Each
    // entry holds one reference to its asset, which UnloadUnused relies on.
    std::map<std::pair<std::type_index, std::string>, Resources::AnyAsset> cache;
    bool defaultsRegistered = false;
};
State& S() {
    static State s;
    if (!s.defaultsRegistered) {
        s.defaultsRegistered = true;
        s.loaders[std::type_index(typeid(Template))] = {
            {".json", ".prefab.json"}, [](const std::string& file, const std::string& path) -> Resources::AnyAsset {
                // The template is named after the last part of the path:
                // "UI/Loading/LoadingCanvas" gives "LoadingCanvas".
                auto slash = path.find_last_of('/');
                return Template::FromFile(file, slash == std::string::npos ? path : path.substr(slash + 1));
            }};
    }
    return s;
}
}  // namespace

void Resources::SetRoot(std::string dir) {
    S().root = std::move(dir);
    S().cache.clear();
}

const std::string& Resources::Root() { return S().root; }

void Resources::AddSearchRoot(std::string dir) {
    auto& extra = S().extraRoots;
    // A folder already in the list keeps its place in the search order.
    if (std::find(extra.begin(), extra.end(), dir) == extra.end()) extra.push_back(std::move(dir));
    S().cache.clear();
}

void Resources::RemoveSearchRoot(const std::string& dir) {
    std::erase(S().extraRoots, dir);
    S().cache.clear();
}

std::vector<std::string> Resources::SearchRoots() {
    std::vector<std::string> roots{S().root};
    roots.insert(roots.end(), S().extraRoots.begin(), S().extraRoots.end());
    return roots;
}

void Resources::AddLoader(std::type_index type, std::vector<std::string> exts, Loader fn) {
    // A second loader for the same type replaces the first; assets already cached stay as they
    // are.
    S().loaders[type] = {std::move(exts), std::move(fn)};
}

// Splits at slashes and joins the useful parts again, so "/UI\Loading//./LoadingCanvas" becomes
// "UI/Loading/LoadingCanvas". Spellings of one path thus share a cache entry. A ".." part makes
// the result empty, which the callers treat as no asset.
std::string Resources::NormalizePath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    std::string out;
    size_t i = 0;
    // At i == p.size() the part is empty and adds nothing, and i then moves past the end, so a
    // trailing slash or an empty path ends the loop cleanly.
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        if (part == "..") return {};
        if (!part.empty() && part != ".") out += (out.empty() ? "" : "/") + part;
        i = j + 1;
    }
    return out;
}

std::string Resources::FindFile(std::type_index type, const std::string& path) {
    std::string p = NormalizePath(path);
    if (p.empty()) return {};
    auto it = S().loaders.find(type);
    if (it == S().loaders.end()) return {};
    // Folders come before extensions: a match in the root under its last extension wins over one
    // in an extra root under the first.
    for (const auto& root : SearchRoots())
        for (const auto& ext : it->second.extensions) {
            fs::path f = fs::path(root) / (p + ext);
            std::error_code ec;
            if (fs::is_regular_file(f, ec)) return f.string();
        }
    return {};
}

Resources::AnyAsset Resources::LoadAny(std::type_index type, const std::string& path) {
    std::string p = NormalizePath(path);
    if (p.empty()) return nullptr;
    auto key = std::make_pair(type, p);
    auto& cache = S().cache;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::string file = FindFile(type, p);
    if (file.empty()) return nullptr;
    // The entry is sure to exist here, since FindFile returns a file only for a type that has a
    // loader.
    AnyAsset asset = S().loaders[type].fn(file, p);
    // A failed load is not remembered, so the next request tries the file again.
    if (asset) cache[key] = asset;
    return asset;
}

namespace detail {
// For the sprite preload, which leaves out what is loaded already.
bool ResourcesHasCached(std::type_index type, const std::string& path) {
    const std::string p = Resources::NormalizePath(path);
    return !p.empty() && S().cache.count(std::make_pair(type, p)) > 0;
}
}  // namespace detail

Resources::AnyAsset Resources::AdoptAny(std::type_index type, const std::string& path, AnyAsset asset) {
    std::string p = NormalizePath(path);
    if (p.empty() || !asset) return asset;
    // emplace leaves an existing entry untouched, so callers who already share that asset and the
    // new caller end up with the same one.
    auto [it, added] = S().cache.emplace(std::make_pair(type, p), asset);
    return it->second;
}

bool Resources::Exists(const std::string& path) {
    std::string p = NormalizePath(path);
    if (p.empty()) return false;
    for (const auto& root : SearchRoots()) {
        fs::path full = fs::path(root) / p;
        std::error_code ec;
        fs::path dir = full.parent_path();
        std::string stem = full.filename().string();
        if (!fs::is_directory(dir, ec)) continue;
        for (const auto& e : fs::directory_iterator(dir, ec)) {
            if (!e.is_regular_file()) continue;
            std::string name = e.path().filename().string();
            // The name must go on with a dot right after the stem: "btn" matches "btn.png" and
            // "btn.sprite.json" but not "btn2.png".
            if (name.size() > stem.size() && name.compare(0, stem.size(), stem) == 0 && name[stem.size()] == '.')
                return true;
        }
    }
    return false;
}

int Resources::UnloadUnusedAssets() { return UnloadUnused(std::nullopt); }

int Resources::UnloadUnused(std::optional<std::type_index> type) {
    int n = 0;
    auto& cache = S().cache;
    for (auto it = cache.begin(); it != cache.end();) {
        // A count of 1 means that only the cache holds the asset. If dropping it releases another
        // asset that the loop has already passed, that one goes in the next call.
        if ((!type || it->first.first == *type) && it->second.use_count() == 1) {
            it = cache.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void Resources::ClearCache() { S().cache.clear(); }

size_t Resources::CachedCount() { return S().cache.size(); }

std::optional<std::string> Resources::ReadFile(const std::string& file) {
    // Binary mode keeps the bytes as they are, without line-end conversion.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Debug::LogError("[Resources] " + file + ": cannot be read");
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

}  // namespace engine
