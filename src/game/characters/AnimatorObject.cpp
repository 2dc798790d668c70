/*
 * Builds state names from a look's suffix and plays them on the head, the body and an optional
 * third animator. The head and body references have to be set, normally by AnimatorSet, before a
 * method that ends in AnimUpdate is called.
 */
#include "game/characters/AnimatorObject.h"

#include "platform/GameObject.h"
#include "platform/animation/Animator.h"

namespace Tamsel::Dev {

namespace {
engine::Animator* AnimatorOf(const char* objectName) {
    // A missing object is a content fault and fails as a null reference would.
    return engine::Ref<engine::GameObject>(engine::GameObject::Find(objectName))->GetComponent<engine::Animator>();
}
}  // namespace

void AnimatorObject::AnimatorSet() {
    m_anim_1 = AnimatorOf("miro_head_basic");
    m_anim_2 = AnimatorOf("miro_body_basic");
}

void AnimatorObject::Anim2NameDis(const std::string& tempAnimName) {
    // "miro_body_dress" gives "dress". A name shorter than 10 characters makes substr throw
    // std::out_of_range.
    const std::string look = tempAnimName.substr(10);
    Anim_2_name = look == Anim_2_name ? "basic" : look;
    if (m_anim_3) Anim_3_name = Tap_Body + Anim_2_name;
    AnimUpdate();
}

void AnimatorObject::Anim3Dis() {
    // Uses the Tap prefix, so the look "dress" gives "tap_dress" here but "tap_body_dress" in
    // Anim2NameDis.
    Anim_3_name = Tap + Anim_2_name;
    AnimUpdate();
}

void AnimatorObject::AnimUpdate() {
    if (m_anim_3 && m_anim_3->gameObject().activeInHierarchy()) m_anim_3->Play(Anim_3_name, 0, 0);
    m_anim_2->Play(Tap + Anim_2_name, 0, 0);
    m_anim_1->Play(Tap + Anim_2_name, 0, 0);
}

AnimatorObject AnimatorObject::FromJson(const engine::Json& data) {
    AnimatorObject o;
    // A missing key keeps the member's default.
    o.Anim_2_name = data.value("Anim_2_name", o.Anim_2_name);
    o.Anim_3_name = data.value("Anim_3_name", o.Anim_3_name);
    o.Tap = data.value("Tap", o.Tap);
    o.Tap_Body = data.value("Tap_Body", o.Tap_Body);
    return o;
}

}  // namespace Tamsel::Dev
