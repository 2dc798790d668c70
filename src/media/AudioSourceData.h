#pragma once
// One pooled audio source and whether it may be handed out.
#include "platform/Object.h"
#include "platform/audio/AudioSource.h"

namespace Tamsel::Util {

class AudioSourceData {
public:
    explicit AudioSourceData(engine::Ref<engine::AudioSource> audioSource);

    /// Removes the source's clip and frees the entry.
    void ResetAudioSourceData();
    /// Marks the entry in use.
    void SetDisabled();
    /// True when the entry is free (the name is historical: active means available).
    bool IsActive() const { return m_isActive; }
    engine::Ref<engine::AudioSource> GetAudioSource() const { return m_audioSource; }
    /// In use exactly while the source holds a clip it has not played through (playing or paused);
    /// otherwise reset.
    void UpdateAudioSourceData();

    bool m_isActive = true;
    engine::Ref<engine::AudioSource> m_audioSource;
};

}  // namespace Tamsel::Util
