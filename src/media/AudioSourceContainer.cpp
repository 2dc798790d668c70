/*
 * Hands out audio sources from a pool that grows on demand. Awake starts a routine that refreshes
 * the entries each frame, GetActiveAudioSource takes the first free entry or appends one, and the
 * refresh frees entries whose clip is finished or missing.
 */
#include "media/AudioSourceContainer.h"

#include "platform/GameObject.h"

namespace Tamsel::Util {

void AudioSourceContainer::Awake() {
    m_lstAudioSourcePool.clear();
    m_corUpdate = StartRoutine(CorUpdateAudioPool());
}

engine::Routine AudioSourceContainer::CorUpdateAudioPool() {
    while (true) {
        UpdateAudioPool();
        co_await engine::NextFrame{};
    }
}

void AudioSourceContainer::UpdateAudioPool() {
    for (auto& entry : m_lstAudioSourcePool) entry.UpdateAudioSourceData();
}

AudioSourceData AudioSourceContainer::CreateAudioSourceData() {
    auto* source = gameObject().AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    return AudioSourceData(engine::Ref<engine::AudioSource>(source));
}

engine::Ref<engine::AudioSource> AudioSourceContainer::GetActiveAudioSource() {
    if (m_lstAudioSourcePool.empty()) m_lstAudioSourcePool.push_back(CreateAudioSourceData());
    for (auto& entry : m_lstAudioSourcePool) {
        if (entry.IsActive()) {
            // The mark holds only until the next refresh: the caller has to set a clip before
            // then, or UpdateAudioSourceData frees the entry and it may be handed out again.
            entry.SetDisabled();
            return entry.GetAudioSource();
        }
    }
    AudioSourceData& created = m_lstAudioSourcePool.emplace_back(CreateAudioSourceData());
    created.SetDisabled();
    return created.GetAudioSource();
}

}  // namespace Tamsel::Util
