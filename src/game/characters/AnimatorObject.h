#pragma once
// A data asset (no scene object of its own) that switches Miro's head and body
// animators, and an optional third one, between the "tap" poses of a look.
// Content binds its operations to controls or animation events.
#include <string>

#include "platform/Json.h"
#include "platform/Object.h"

namespace engine {
class Animator;
}

namespace Tamsel::Dev {

class AnimatorObject {
public:
    /// The current look's suffix ("basic", "dress", ...).
    std::string Anim_2_name = "basic";
    /// The state played on the third animator.
    std::string Anim_3_name = "tap_body_basic";
    std::string Tap = "tap_";
    std::string Tap_Body = "tap_body_";
    /// Head animator.
    engine::Ref<engine::Animator> m_anim_1;
    /// Body animator.
    engine::Ref<engine::Animator> m_anim_2;
    /// Optional third animator.
    engine::Ref<engine::Animator> m_anim_3;

    /// Takes the animators of the scene objects "miro_head_basic" and "miro_body_basic".
    void AnimatorSet();
    /// Switches to the look named by `tempAnimName` after its 10-character prefix; the same
    /// look a second time goes back to "basic". Then AnimUpdate().
    void Anim2NameDis(const std::string& tempAnimName);
    /// Puts the third animator on the tap pose of the current look, then AnimUpdate().
    void Anim3Dis();
    /// Plays the third animator's state (when it is there and active), then the tap pose of
    /// the look from the start on the body and then the head.
    void AnimUpdate();

    /// Reads the text fields of an asset ("Anim_2_name", "Anim_3_name", "Tap", "Tap_Body").
    static AnimatorObject FromJson(const engine::Json& data);
};

}  // namespace Tamsel::Dev
