#pragma once
// Clips synthesized from a small JSON descriptor, so that the game's music
// and effects are designed as data. The format is described in README.md
// beside this file.
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"

namespace engine {

/// Renders a descriptor into a clip of exactly round(length * 48000) frames; same descriptor, same samples.
/// A bad descriptor gives one error line naming `name` and null.
std::shared_ptr<const AudioClip> SynthesizeClip(const nlohmann::json& descriptor, std::string name);

/// Reads and renders a descriptor file; the clip is named after the file. One error line naming the file
/// and null when it cannot be read, parsed or rendered.
std::shared_ptr<const AudioClip> LoadSynthDescriptor(const std::string& path);

}  // namespace engine
