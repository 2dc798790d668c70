#pragma once
// The sound manager's pool of audio sources, all on this component's object.
// Every frame each entry is refreshed: a source that holds a clip it has not
// played through is in use, any other one is freed. The pool never shrinks,
// so it settles at the most sounds that ever played at once.
#include <vector>

#include "media/AudioSourceData.h"
#include "platform/Behaviour.h"

namespace Tamsel::Util {

class AudioSourceContainer : public engine::Behaviour {
public:
    /// A free source marked in use; a new one when every source is in use.
    engine::Ref<engine::AudioSource> GetActiveAudioSource();
    /// Adds a new source to this object and wraps it as a free entry (not appended).
    AudioSourceData CreateAudioSourceData();
    const std::vector<AudioSourceData>& GetAllAudioSoucre() const { return m_lstAudioSourcePool; }
    /// Refreshes every entry in order.
    void UpdateAudioPool();
    /// Refreshes at once and then once every frame, for as long as the container lives.
    engine::Routine CorUpdateAudioPool();

    void Awake() override;

    engine::RoutineHandle m_corUpdate;
    std::vector<AudioSourceData> m_lstAudioSourcePool;
};

}  // namespace Tamsel::Util
