/*
 * Keeps one program-wide table from asset type to the extensions and function that turn a bundle
 * entry's bytes into that asset. Lookups go by type and path, or by path alone to learn the type;
 * the function found then gets the bytes and an AddressableEntry, through which it reaches sibling
 * entries and other assets. A separate list holds the types that may be built off the main thread.
 * Neither container has a lock, so registering and marking must not overlap with lookups on other
 * threads.
 */
#include "platform/addressables/AddressableLoaders.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Json.h"
#include "platform/JsonLimits.h"
#include "platform/Template.h"
#include "platform/addressables/Addressables.h"
#include "platform/addressables/BundleArchive.h"

namespace engine {

namespace {

struct Entry {
    std::vector<std::string> extensions;  // longest first
    AddressableLoaders::Loader fn;
};

std::shared_ptr<const Template> LoadTemplate(std::string_view bytes, const AddressableEntry& entry) {
    Json root;
    try {
        root = ParseJsonWithin(bytes, kContentLimits);
    } catch (const std::exception& e) {
        // Rethrown as AddressablesError so that callers handle one error type and the message
        // names the entry.
        throw AddressablesError("[Addressables] " + entry.displayName() + ": does not parse: " + e.what());
    }
    if (!root.is_object())
        throw AddressablesError("[Addressables] " + entry.displayName() + ": /: a template must be a JSON object");
    return std::make_shared<const Template>(entry.name(), entry.displayName(), std::move(root));
}

std::unordered_map<std::type_index, Entry>& Registry() {
    // Built on the first call, so a registration made during another file's static initialisation
    // still finds a working table.
    static std::unordered_map<std::type_index, Entry> loaders = [] {
        std::unordered_map<std::type_index, Entry> m;
        m.emplace(std::type_index(typeid(Template)),
                  Entry{{".prefab.json", ".json"}, [](std::string_view bytes, const AddressableEntry& entry) {
                            // The type-erased pointer shares the control block, so the Template is
                            // still destroyed as a Template.
                            return std::shared_ptr<const void>(LoadTemplate(bytes, entry));
                        }});
        return m;
    }();
    return loaders;
}

}  // namespace

// Only a reference to the archive is kept, so the archive must outlive the entry.
AddressableEntry::AddressableEntry(const BundleArchive& archive, std::string address, std::string path)
    : m_archive(archive), m_address(std::move(address)), m_path(std::move(path)) {}

const std::string& AddressableEntry::bundle() const { return m_archive.bundleName(); }

std::string AddressableEntry::name() const {
    // As the address drops it: the last extension only.
    std::string file = m_path.substr(m_path.find_last_of('/') + 1);
    const size_t dot = file.find_last_of('.');
    // "sprites/a.sprite.json" gives "a.sprite"; a file called ".json" keeps its whole name instead
    // of becoming empty.
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

std::string AddressableEntry::displayName() const { return "bundles/" + bundle() + ".zip:" + m_path; }

std::string AddressableEntry::ReadEntry(std::string_view path) const {
    return m_archive.Read(path, BundleArchive::kDefaultEntryLimit);
}

std::shared_ptr<const void> AddressableEntry::LoadOther(std::type_index type, const std::string& address) const {
    return Addressables::LoadCachedAny(type, address, true);
}

void AddressableLoaders::Add(std::type_index type, std::vector<std::string> extensions, Loader fn) {
    std::stable_sort(extensions.begin(), extensions.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    // Replaces extensions and function together, so extensions of an earlier registration stop
    // matching.
    Registry()[type] = Entry{std::move(extensions), std::move(fn)};
}

// The pointer leads into the table: adding other types leaves it valid, but registering the same
// type again changes the function behind it.
const AddressableLoaders::Loader* AddressableLoaders::Find(std::type_index type, std::string_view path) {
    auto it = Registry().find(type);
    if (it == Registry().end()) return nullptr;
    for (const auto& ext : it->second.extensions)
        if (path.size() > ext.size() && path.ends_with(ext)) return &it->second.fn;
    return nullptr;
}

bool AddressableLoaders::Has(std::type_index type) { return Registry().count(type) > 0; }

std::optional<std::type_index> AddressableLoaders::TypeFor(std::string_view path) {
    std::optional<std::type_index> best;
    std::size_t bestLength = 0;
    for (const auto& [type, entry] : Registry())
        for (const auto& ext : entry.extensions)
            if (path.size() > ext.size() && path.ends_with(ext) && ext.size() > bestLength) {
                best = type;
                bestLength = ext.size();
            }
    return best;
}

namespace {
std::vector<std::type_index>& AnyThread() {
    // A template is parsed from its entry's bytes alone; it is instantiated on the main thread.
    static std::vector<std::type_index> types{std::type_index(typeid(Template))};
    return types;
}
}  // namespace

void AddressableLoaders::MarkAnyThread(std::type_index type) {
    if (std::find(AnyThread().begin(), AnyThread().end(), type) == AnyThread().end()) AnyThread().push_back(type);
}

// Returns a copy, which later marks don't change.
std::vector<std::type_index> AddressableLoaders::AnyThreadTypes() { return AnyThread(); }

}  // namespace engine
