#pragma once
// The receiver of animation events on an animated character or effect: at a
// chosen frame an animation spawns a one-shot effect, plays a sound or a voice
// clip by name, or hides an object. The effect templates and clips the events
// refer to are lists on the component (template fields "m_lstFX",
// "m_lstAudioClip", "m_lstLocAudioClip": resource paths). Registers itself with
// the scene's ActionInAnimationPool when it is created, if there is one.
#include <memory>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace engine {
class AudioClip;
class Template;
}  // namespace engine

class ActionInAnimation : public engine::Behaviour {
public:
    using TemplateRef = std::shared_ptr<const engine::Template>;
    using ClipRef = std::shared_ptr<const engine::AudioClip>;

    /// Effect templates by index (a missing one stays as a null entry so indexes keep their meaning).
    std::vector<TemplateRef> m_lstFX;
    /// Sound clips by index or clip name.
    std::vector<ClipRef> m_lstAudioClip;
    /// Voice clips by clip name, loaded in the device language's variant.
    std::vector<ClipRef> m_lstLocAudioClip;

    void SetFXList(std::vector<TemplateRef> lstFX);
    void SetSoundList(std::vector<ClipRef> lstAudioClip);
    void SetLocSoundList(std::vector<ClipRef> lstAudioClip);

    /// Spawns effect `index` at the active object "fxObj_<index>", or at the world origin without one.
    void ActiveFX(int index);
    /// Plays the clip at `index` once at volume 1 (out of range: a log line and nothing else).
    void PlayAudioClip(int index);
    /// Plays the sound clip of that exact name once at volume 1; nothing for an unknown name.
    void PlayAudioClipName(std::string clipName);
    /// The same with the voice clips.
    void PlayLocAudioClipName(std::string clipName);
    /// Deactivates this component's object.
    void DisableObj();
    /// Deactivates the first active object of that name in the scene, if there is one.
    void DisableOtherObj(std::string objName);

    /// First clip whose asset name equals `clipName` (case-sensitive); null when none.
    static ClipRef FindClipInList(const std::string& clipName, const std::vector<ClipRef>& lstClip);
    /// Spawns a copy at `pos`, waits until its first child's particle system has stopped (or its
    /// animation has passed 95 %), then deactivates the copy and destroys it 0.5 s later.
    engine::Routine CorActiveFX(TemplateRef fxObj, engine::Vector3 pos);

    void Awake() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};
