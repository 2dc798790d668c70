#pragma once
// A cached bundle opened for reading. Entries are read into memory only;
// nothing from an archive is ever written out or run.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

struct zip;

namespace engine {

class BundleArchive {
public:
    /// Opens `file` read-only; throws AddressablesError when it is not a readable zip archive.
    BundleArchive(std::filesystem::path file, std::string bundleName);
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    const std::string& bundleName() const { return m_bundle; }
    const std::filesystem::path& file() const { return m_file; }

    /// The bytes of the entry at `path` (normalised, relative); any thread. Throws AddressablesError for an
    /// unsafe path, a missing entry, or one larger than `maxSize` bytes or than kMaxEntryBytes.
    std::string Read(std::string_view path, std::uint64_t maxSize) const;

    /// No entry is ever unpacked past this, whatever the catalogue and the archive claim: both
    /// come from the server, and an entry is read into memory whole.
    static constexpr std::uint64_t kMaxEntryBytes = 128ull * 1024 * 1024;
    /// Entries are held to the ceiling alone when the catalogue names no size.
    static constexpr std::uint64_t kDefaultEntryLimit = kMaxEntryBytes;

private:
    std::filesystem::path m_file;
    std::string m_bundle;
    zip* m_zip = nullptr;
    mutable std::mutex m_mutex;  // an archive is not to be read from two threads at once
};

}  // namespace engine
