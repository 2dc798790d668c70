#pragma once
// The UI's pointers from the engine's input: this frame's touches, and the
// mouse's left button.
#include "platform/ui/PointerSource.h"

namespace engine {

class InputPointerSource : public PointerSource {
public:
    std::vector<PointerSample> Touches() override;
    std::optional<PointerSample> Mouse() override;

    /// The one the UI uses unless a test installs another.
    static InputPointerSource& Instance();
};

}  // namespace engine
