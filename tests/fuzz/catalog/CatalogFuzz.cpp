// The content catalogue as the client receives it: the first line is catalog.hash, the rest is
// catalog.json. Whatever parses must answer every lookup and survive writing and reading again
// unchanged; nothing may crash, hang or throw anything but CatalogError.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "contentformat/Catalog.h"
#include "contentformat/Sha256.h"

using namespace makeover::content;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string_view hash = input.substr(0, lineEnd);
    const std::string_view json = lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);
    // The client reads the catalogue only once it matches its hash; the fuzzer may still hand us
    // any pair, so both checks run and the parse goes on regardless.
    const bool matches = IsSha256Hex(hash) && Sha256Hex(json) == hash;
    (void)matches;
    Catalog catalog;
    try {
        catalog = ParseCatalog(json);
    } catch (const CatalogError&) {
        return 0;
    }
    for (const KeyInfo& key : catalog.keys) {
        for (const BundleInfo* bundle : catalog.BundlesFor(key.key))
            if (!catalog.FindBundle(bundle->name)) std::abort();
        for (const std::string& label : key.labels) catalog.KeysWithLabel(label);
    }
    for (const BundleInfo& bundle : catalog.bundles)
        for (const AssetEntry& asset : bundle.assets)
            for (const std::string& address : asset.addresses)
                if (!catalog.FindAsset(address)) std::abort();
    const std::string written = WriteCatalog(catalog);
    Catalog again;
    try {
        again = ParseCatalog(written);
    } catch (const CatalogError&) {
        std::abort();  // what we write we must read
    }
    if (WriteCatalog(again) != written) std::abort();
    return 0;
}
