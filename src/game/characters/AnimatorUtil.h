#pragma once
#include <string>

namespace engine {
class Animator;
}

namespace Tamsel::InteractiveCore::Utils {

class AnimatorUtil {
public:
    AnimatorUtil() = delete;
    /// True when the animator's current state on `layerIndex` is called `name`.
    static bool IsPlaying(const engine::Animator& animator, const std::string& name, int layerIndex);
};

}  // namespace Tamsel::InteractiveCore::Utils
