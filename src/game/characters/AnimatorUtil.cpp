/*
 * Answers whether an animator layer is in a named state at the moment of the call.
 */
#include "game/characters/AnimatorUtil.h"

#include "platform/animation/Animator.h"

namespace Tamsel::InteractiveCore::Utils {

bool AnimatorUtil::IsPlaying(const engine::Animator& animator, const std::string& name, int layerIndex) {
    return animator.GetCurrentAnimatorStateInfo(layerIndex).IsName(name);
}

}  // namespace Tamsel::InteractiveCore::Utils
