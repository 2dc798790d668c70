#pragma once

#include "contentformat/Catalog.h"

#include <filesystem>
#include <vector>

namespace makeover::content {

/// Builds bundles/<key>.zip for every key folder of `contentDir`, then catalog.json and catalog.hash, into
/// `outDir`. Everything is checked before anything is written; other files in `outDir` are left alone,
/// except bundles/*.zip that no longer belong to a key. Throws CatalogError or std::runtime_error.
Catalog BuildContent(const std::filesystem::path& contentDir, const std::filesystem::path& outDir);
/// The same over several source roots read as one: a key folder may appear in more than one root (its
/// files are merged), but no file path of a key, and no meta.json, may be in two of them.
Catalog BuildContent(const std::vector<std::filesystem::path>& contentDirs, const std::filesystem::path& outDir);

}  // namespace makeover::content
