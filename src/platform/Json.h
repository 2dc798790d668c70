#pragma once
// JSON everywhere in the engine: member order is kept, output is indented
// with two spaces per level.
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

using Json = nlohmann::ordered_json;

/// The indented form every file and request of the system is written in.
inline std::string JsonDump(const Json& j) { return j.dump(2); }

}  // namespace engine
