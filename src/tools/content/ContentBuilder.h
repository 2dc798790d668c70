#pragma once

#include "tools/content/Catalog.h"

#include <filesystem>

namespace makeover::content {

/// Builds bundles/<key>.zip for every key folder of `contentDir`, then catalog.json and catalog.hash, into
/// `outDir`. Everything is checked before anything is written; other files in `outDir` are left alone,
/// except bundles/*.zip that no longer belong to a key. Throws CatalogError or std::runtime_error.
Catalog BuildContent(const std::filesystem::path& contentDir, const std::filesystem::path& outDir);

}  // namespace makeover::content
