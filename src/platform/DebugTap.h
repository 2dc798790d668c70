#pragma once
// A watcher of the debug log for the crash reporter, which keeps the last lines for its report.
// Kept apart from Debug.h so that the few users of the tap are the only ones that see it.
#include <string_view>

namespace engine::detail {

/// Sees every entry as it is written, under the log's lock. Null for none.
using DebugLineTap = void (*)(std::string_view message);
void SetDebugLineTap(DebugLineTap tap);

}  // namespace engine::detail
