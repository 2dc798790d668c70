/*
 * Tracks whether a pooled source is free by comparing its play position with the length of its
 * clip.
 */
#include "media/AudioSourceData.h"

namespace Tamsel::Util {

AudioSourceData::AudioSourceData(engine::Ref<engine::AudioSource> audioSource) : m_audioSource(audioSource) {
    ResetAudioSourceData();
}

void AudioSourceData::ResetAudioSourceData() {
    if (engine::AudioSource* source = m_audioSource.get()) source->SetClip(nullptr);
    m_isActive = true;
}

void AudioSourceData::SetDisabled() { m_isActive = false; }

void AudioSourceData::UpdateAudioSourceData() {
    engine::AudioSource* source = m_audioSource.get();
    // With a clip of 1000 samples, positions 0 to 999 count as in use and 1000 resets the entry; a
    // missing source or clip resets it too.
    if (source && source->clip() && source->timeSamples() < source->clip()->samples()) {
        m_isActive = false;
        return;
    }
    ResetAudioSourceData();
}

}  // namespace Tamsel::Util
