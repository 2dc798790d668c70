/*
 * Enters the platform's component types in the component registry: four directly under their
 * names, the others through the registration functions of subsystems such as audio and physics.
 */
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/ComponentRegistry.h"
#include "platform/StaticCoroutine.h"
#include "platform/animation/AnimatorSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/UIComponents.h"
#include "platform/video/VideoClip.h"

namespace engine {

void RegisterPlatformComponents() {
    // The flag is set before the work begins, so a second call, even one made during a
    // registration, returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::Instance();
    r.Register<Transform>("Transform");
    r.Register<Camera>("Camera");
    r.Register<Canvas>("Canvas");
    r.Register<::StaticCoroutine>("StaticCoroutine");
    RegisterAudioComponents();
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAnimationComponents();
    RegisterUIComponents();
    RegisterParticleComponents();
    RegisterVideoComponents();
}

}  // namespace engine
