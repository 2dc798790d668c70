/*
 * Opens one zip file and unpacks single entries from it into memory on request. The constructor
 * yields an open handle or throws, so reads use the handle without testing it. A read cleans the
 * path, finds the entry, checks its declared size and unpacks it, holding the mutex from lookup to
 * close because the handle is shared between threads.
 */
#include "platform/addressables/BundleArchive.h"

#include <zip.h>

#include <string>

#include "platform/addressables/AddressableLoaders.h"
#include "contentformat/Catalog.h"

namespace engine {

BundleArchive::BundleArchive(std::filesystem::path file, std::string bundleName)
    : m_file(std::move(file)), m_bundle(std::move(bundleName)) {
    int err = 0;
    m_zip = zip_open(m_file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!m_zip) {
        // With no handle to ask, the message has to come from the error code zip_open stored.
        zip_error_t error;
        zip_error_init_with_code(&error, err);
        std::string message = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw AddressablesError("[Addressables] " + m_file.string() + ": not a readable bundle: " + message);
    }
}

BundleArchive::~BundleArchive() {
    if (m_zip) zip_discard(m_zip);
}

std::string BundleArchive::Read(std::string_view path, std::uint64_t maxSize) const {
    std::string entry;
    try {
        entry = makeover::content::NormaliseEntryPath(path);
    } catch (const makeover::content::CatalogError&) {
        throw AddressablesError("[Addressables] " + m_bundle + ": entry path \"" + std::string(path) +
                                "\" would leave the bundle");
    }
    const std::string where = "[Addressables] " + m_bundle + ":" + entry;
    std::lock_guard lock(m_mutex);
    const zip_int64_t index = zip_name_locate(m_zip, entry.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) throw AddressablesError(where + ": no such entry");
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw AddressablesError(where + ": cannot be read");
    // Both size limits are tested before the buffer is allocated, so an oversized entry costs no
    // memory.
    if (st.size > kMaxEntryBytes)
        throw AddressablesError(where + ": " + std::to_string(st.size) + " bytes unpacked, over the ceiling of " +
                                std::to_string(kMaxEntryBytes));
    if (st.size > maxSize) throw AddressablesError(where + ": larger than the catalogue says");
    zip_file_t* f = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0);
    if (!f) throw AddressablesError(where + ": cannot be opened: " + zip_strerror(m_zip));
    std::string bytes(static_cast<size_t>(st.size), '\0');
    zip_uint64_t got = 0;
    // zip_fread may hand back fewer bytes than asked for, so reading goes on until the declared
    // size is reached; 0 or a negative result ends it early and fails the length check below.
    while (got < st.size) {
        const zip_int64_t n = zip_fread(f, bytes.data() + got, st.size - got);
        if (n <= 0) break;
        got += static_cast<zip_uint64_t>(n);
    }
    const bool closedCleanly = zip_fclose(f) == 0;  // also where a CRC mismatch shows
    if (got != st.size || !closedCleanly) throw AddressablesError(where + ": damaged entry");
    return bytes;
}

}  // namespace engine
