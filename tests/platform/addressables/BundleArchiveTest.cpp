#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "TestWorld.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/BundleArchive.h"

namespace {

namespace fs = std::filesystem;
using engine::AddressablesError;
using engine::BundleArchive;

// A bundle holding "a.json" stored uncompressed, whose headers then claim `claimedSize` bytes.
fs::path BundleClaiming(const fs::path& dir, std::uint32_t claimedSize) {
    const fs::path file = dir / "claims.zip";
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    static const char kBody[] = "{\"a\": 1}";
    zip_source_t* source = zip_source_buffer(archive, kBody, sizeof kBody - 1, 0);
    const zip_int64_t index = zip_file_add(archive, "a.json", source, ZIP_FL_ENC_UTF_8);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    EXPECT_EQ(zip_close(archive), 0);

    std::string bytes = testing_support::ReadFile(file);
    // The uncompressed size sits at offset 22 of the local header and 24 of the central one.
    auto patch = [&](const char* signature, std::size_t offset) {
        const std::size_t at = bytes.find(signature);
        ASSERT_NE(at, std::string::npos);
        std::memcpy(bytes.data() + at + offset, &claimedSize, 4);
    };
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    testing_support::WriteFile(file, bytes);
    return file;
}

TEST(BundleArchive, EntryIsNeverUnpackedPastTheCeilingWhateverTheCatalogueSays) {
    testing_support::TempDir dir;
    const BundleArchive honest(BundleClaiming(dir.path(), 8), "honest");
    EXPECT_EQ(honest.Read("a.json", 8), "{\"a\": 1}");

    // 2.4 GB claimed by a 200-byte archive, and a catalogue from the same server that agrees.
    const BundleArchive bomb(BundleClaiming(dir.path(), 0x90000000u), "bomb");
    try {
        bomb.Read("a.json", 0x90000000u);
        FAIL() << "the entry was read";
    } catch (const AddressablesError& e) {
        EXPECT_NE(std::string(e.what()).find("over the ceiling"), std::string::npos) << e.what();
    }
}

}  // namespace
