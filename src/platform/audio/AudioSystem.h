#pragma once
// The audio engine of a world: it is made with the world (silent backend for
// headless runs, an SDL device otherwise) and, in the silent backend, moves
// every playing voice on with the frame's time at the end of each frame.
#include <memory>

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

}  // namespace engine
