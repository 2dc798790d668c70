#pragma once
// The one way this project replaces a file that must survive a crash: state
// files of the data folder (preferences, the failed-event file, the content
// cache's catalogue) and the content builder's catalogue.
//
// The bytes go to a temporary file of a unique name beside the target, are
// flushed to the disk, and the temporary is renamed over the target; then the
// folder itself is flushed so that the rename survives a power cut. A reader,
// or the next run after a kill at any point, finds the old file or the new one,
// whole. A kill before the rename can leave the temporary behind; its name
// (`<name>.tmp-<pid>-<n>`) never matches a file anyone reads.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// Replaces `path` with `bytes` as described above, creating missing parent
/// folders. On failure returns false with the reason in `error` (when given);
/// the old file is then untouched and no temporary is left.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

namespace detail {
/// The points between the writer's steps, in order.
enum class AtomicWriteStep { TemporaryCreated, HalfWritten, Written, Synced, Renamed, FolderSynced };
/// Called at each step (null for none). Only the crash tests set it: they kill
/// the process there to prove what a reader finds afterwards.
void SetAtomicWriteProbe(void (*probe)(AtomicWriteStep));
}  // namespace detail

}  // namespace engine
