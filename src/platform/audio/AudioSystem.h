#pragma once
// The audio engine of a world: it is made with the world (silent backend for
// headless runs, an SDL device otherwise) and, in the silent backend, moves
// every playing voice on with the frame's time at the end of each frame.
#include <memory>
#include <string>

#include "platform/World.h"
#include "platform/audio/AudioEngine.h"

namespace engine {

class AudioSystem : public WorldSystem {
public:
    explicit AudioSystem(AudioBackend backend);
    ~AudioSystem() override;

    AudioEngine& audio() { return *m_audio; }

    void OnEndOfFrame() override;

private:
    std::unique_ptr<AudioEngine> m_audio;
};

/// Registers AudioSource, the loaders of clips (".wav", ".ogg", ".clip.json" synth descriptors) and
/// mixers (".mixer.json") with the built-in resources, and the clip loader of bundle entries (idempotent).
void RegisterAudioComponents();

/// The clip at `path`: a built-in resource, else the clip of that address in a downloaded bundle,
/// so that templates can name the sounds of the content they come with ("miro_stage_sound/Bar"
/// finds Bar.clip.json or Bar.wav of the key "miro_stage_sound"). Null when neither has it.
std::shared_ptr<const AudioClip> LoadAudioClipAsset(const std::string& path);

}  // namespace engine
