/*
 * Makes the character components known to the engine under text names, and after them the methods
 * that events may call by name. It has to run before anything looks up these names in the
 * registries.
 */
#include "game/characters/CharacterEffectComponents.h"

#include "game/characters/ActionInAnimation.h"
#include "game/characters/ActionInAnimationPool.h"
#include "game/characters/MiroGameManager.h"
#include "game/characters/ParticleSystemPlayer.h"
#include "game/characters/TuviGameManager.h"
#include "game/characters/ZebboGameManager.h"
#include "platform/ComponentRegistry.h"
#include "platform/ui/Event.h"

namespace Tamsel::Dev {

void RegisterCharacterEffectComponents() {
    // Set before the first registration, so a repeated call returns at once and nothing is
    // registered twice.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = engine::ComponentRegistry::Instance();
    r.Register<ActionInAnimation>("ActionInAnimation");
    r.Register<ActionInAnimationPool>("ActionInAnimationPool");
    r.Register<InteractiveCore::ParticleSystemPlayer>("ParticleSystemPlayer");
    r.Register<MiroGameManager>("MiroGameManager");
    r.Register<TuviGameManager>("TuviGameManager");
    // BubbleButton has no include of its own; its declaration arrives through one of the headers
    // above.
    r.Register<BubbleButton>("BubbleButton");
    r.Register<ZebboGameManager>("ZebboGameManager");
    using engine::EventMethods;
    // The text names are separate from the C++ identifiers. Renaming a method in code does not
    // require a new text name, and changing the text changes the name that events must use.
    EventMethods::Register<ActionInAnimation>("ActionInAnimation", "ActiveFX", &ActionInAnimation::ActiveFX);
    EventMethods::Register<ActionInAnimation>("ActionInAnimation", "PlayAudioClip", &ActionInAnimation::PlayAudioClip);
    EventMethods::Register<ActionInAnimation>("ActionInAnimation", "PlayAudioClipName",
                                              &ActionInAnimation::PlayAudioClipName);
    EventMethods::Register<ActionInAnimation>("ActionInAnimation", "PlayLocAudioClipName",
                                              &ActionInAnimation::PlayLocAudioClipName);
    EventMethods::Register<ActionInAnimation>("ActionInAnimation", "DisableObj", &ActionInAnimation::DisableObj);
    EventMethods::Register<ActionInAnimation>("ActionInAnimation", "DisableOtherObj",
                                              &ActionInAnimation::DisableOtherObj);
    EventMethods::Register<BubbleButton>("BubbleButton", "Pop", &BubbleButton::Pop);
}

}  // namespace Tamsel::Dev
