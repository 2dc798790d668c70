// A downloaded bundle (zip archive) as the client opens it: every entry it names is read through
// BundleArchive, which must either give the bytes or refuse with AddressablesError; no entry may
// cost more memory than the ceiling, however large the archive claims it is.
#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/BundleArchive.h"

namespace fs = std::filesystem;

namespace {

const fs::path& BundleFile() {
    static const fs::path file = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path f = base / ("makeover-fuzz-bundle-" + std::to_string(::getpid()) + ".zip");
        std::atexit([] {
            std::error_code ec;
            fs::remove(BundleFile(), ec);
        });
        return f;
    }();
    return file;
}

// The entry names, read with libzip itself: the fuzzer reaches entries the catalogue would name.
std::vector<std::string> EntryNames(const fs::path& file) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!archive) return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count && i < 64; ++i)
        if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW)) names.push_back(name);
    zip_discard(archive);
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& file = BundleFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::vector<std::string> names = EntryNames(file);
    names.push_back("../outside.json");
    try {
        const engine::BundleArchive archive(file, "fuzz");
        for (const std::string& name : names) {
            try {
                const std::string bytes = archive.Read(name, engine::BundleArchive::kDefaultEntryLimit);
                if (bytes.size() > engine::BundleArchive::kMaxEntryBytes) std::abort();
            } catch (const engine::AddressablesError&) {
            }
        }
    } catch (const engine::AddressablesError&) {
    }
    return 0;
}
