#pragma once
// The game's choice record: entry p is the button chosen in list ("page") p,
// or 1001 for none. With L entries, pages 0..L-3 are the paint locations,
// L-2 the second item list and L-1 the first one (accessories).
#include <cstdint>
#include <vector>

namespace Tamsel::Dev {

struct DataStructure {
    /// Nothing chosen in a list.
    static constexpr int32_t NONE = 1001;
    std::vector<int32_t> DataArr = std::vector<int32_t>(5, NONE);
};

/// A stored choice record (an asset type; not read by the games).
struct DataSave {
    DataStructure Data;
};

/// A stored asset type of a game bundle; it has no fields.
struct GameBundleData {};

}  // namespace Tamsel::Dev
