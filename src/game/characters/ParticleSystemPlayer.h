#pragma once
// Plays one-shot particle effects from templates, reusing finished copies: one
// queue of idle copies per template, every copy handed out kept in the active
// list until it completes or is stopped, then returned to its queue.
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "game/characters/ParticleSystemData.h"
#include "platform/Behaviour.h"
#include "platform/Object.h"

namespace engine {
class Template;
}

namespace Tamsel::InteractiveCore {

class ParticleSystemPlayer : public engine::Behaviour {
public:
    using TemplateRef = std::shared_ptr<const engine::Template>;
    using DataRef = std::shared_ptr<ParticleSystemData>;

    /// The current player.
    static inline engine::Ref<ParticleSystemPlayer> instance;
    /// The current player; a new one on an object "Particle System Player" when there is none.
    static ParticleSystemPlayer* current();

    /// Idle copies per template id, oldest first.
    std::map<int, std::deque<DataRef>> particleSystemPoolDic;
    /// Every handle out of the pool.
    std::vector<DataRef> activeDataList;

    /// A copy from the pool (or a new one) playing, returned to the pool when it completes or stops.
    DataRef Play(const TemplateRef& particleTemplate);
    DataRef PopFromPool(const TemplateRef& particleTemplate);
    /// Deactivates the handle (listeners removed) and queues it for reuse.
    void PushToPool(ParticleSystemData& data);

    static void Stop(int id);
    static void Pause(int id);
    static void Resume(int id);
    static bool IsPlaying(int id);
    static void StopAll();
    static void PauseAll();
    static void ResumeAll();

    /// The instance id of a template: one per template while it is loaded (pools keep theirs loaded).
    static int TemplateId(const TemplateRef& particleTemplate);

    void OnDisable() override;

private:
    std::map<int, TemplateRef> m_templates;
};

}  // namespace Tamsel::InteractiveCore
