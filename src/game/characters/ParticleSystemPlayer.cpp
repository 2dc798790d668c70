/*
 * Hands out playing effect copies and takes them back for reuse. Play gets a handle from the
 * template's queue, or instantiates one, and hooks its completed and stopped events so that either
 * returns it through PushToPool. The static calls look up active handles by instance id, or walk
 * the whole active list, and leave the work to the handle.
 */
#include "game/characters/ParticleSystemPlayer.h"

#include <stdexcept>
#include <unordered_map>

#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/World.h"
#include "platform/particles/ParticleSystem.h"

namespace Tamsel::InteractiveCore {

ParticleSystemPlayer* ParticleSystemPlayer::current() {
    if (ParticleSystemPlayer* p = instance.get()) return p;
    engine::GameObject* go = engine::GameObject::Create("Particle System Player");
    ParticleSystemPlayer* player = go->AddComponent<ParticleSystemPlayer>();
    instance = player;
    return player;
}

void ParticleSystemPlayer::OnDisable() {
    // Another player may already be registered as the instance and must stay so; once this one is
    // cleared, current() builds a new player on the next call.
    if (instance.get() == this) instance.reset();
    StopAllRoutines();
}

int ParticleSystemPlayer::TemplateId(const TemplateRef& particleTemplate) {
    // Templates are assets, not engine objects; give each loaded one an id of its
    // own (negative, so it never meets an object's). The weak reference tells a
    // template freed and another loaded at its address apart.
    struct Entry {
        std::weak_ptr<const engine::Template> tpl;
        int id;
    };
    static std::unordered_map<const engine::Template*, Entry> ids;
    static int next = 0;
    Entry& e = ids[particleTemplate.get()];
    // A new entry starts with id 0, which is never given out because next is decremented first:
    // ids run -1, -2, -3. An expired reference means the address now belongs to another template,
    // which must not inherit the old one's pool.
    if (e.id == 0 || e.tpl.expired()) e = {particleTemplate, --next};
    return e.id;
}

ParticleSystemPlayer::DataRef ParticleSystemPlayer::Play(const TemplateRef& particleTemplate) {
    DataRef data = PopFromPool(particleTemplate);
    // Both listeners are added at every hand-out, because the return to the pool clears the
    // handle's events.
    data->completedEvent.AddListener([this](ParticleSystemData& d) { PushToPool(d); });
    data->stoppedEvent.AddListener([this](ParticleSystemData& d) { PushToPool(d); });
    data->Play();
    return data;
}

ParticleSystemPlayer::DataRef ParticleSystemPlayer::PopFromPool(const TemplateRef& particleTemplate) {
    if (!particleTemplate) engine::detail::ThrowNullReference("Template");
    const int key = TemplateId(particleTemplate);
    auto found = particleSystemPoolDic.find(key);
    if (found == particleSystemPoolDic.end()) {
        found = particleSystemPoolDic.emplace(key, std::deque<DataRef>{}).first;
        // Holding the template keeps its address, and so its id, valid for as long as this pool
        // exists.
        m_templates[key] = particleTemplate;
        engine::Debug::Log("Creat pool");
    }
    std::deque<DataRef>& queue = found->second;
    // A copy moved elsewhere with SetTransform dies with its new parent; skip it.
    while (!queue.empty() && !queue.front()->particleSystem()) queue.pop_front();
    if (!queue.empty()) {
        DataRef data = queue.front();
        queue.pop_front();
        data->SetActive(true);
        return data;
    }
    engine::GameObject* copy = particleTemplate->Instantiate(&transform());
    engine::ParticleSystem* ps = copy ? copy->GetComponent<engine::ParticleSystem>() : nullptr;
    if (copy && !ps) ps = copy->GetComponentInChildren<engine::ParticleSystem>(true);
    if (!ps) {
        // The copy is already instantiated at this point, so it is destroyed before the throw
        // rather than left under the player.
        if (copy) engine::Destroy(copy);
        throw std::invalid_argument("[ParticleSystemPlayer] template '" + particleTemplate->name() +
                                    "' has no ParticleSystem");
    }
    auto data = std::make_shared<ParticleSystemData>(ps, key);
    // A reused copy joins the active list in SetActive(true); a new one does not pass through
    // there and is added here.
    activeDataList.push_back(data);
    return data;
}

void ParticleSystemPlayer::PushToPool(ParticleSystemData& data) {
    auto found = particleSystemPoolDic.find(data.templateId());
    if (found == particleSystemPoolDic.end()) {
        engine::Debug::LogError("파티클 키가 존재하지 않습니다.");
        // With no queue for its template id, the handle stays active and listed.
        return;
    }
    // Keep the handle alive across SetActive, which drops it from the active list.
    DataRef keep = data.shared_from_this();
    // Queued copies are rewound, inactive and without listeners, so a repeated Stop finds no pool
    // listener that would queue the handle again.
    data.SetActive(false);
    found->second.push_back(std::move(keep));
}

void ParticleSystemPlayer::Stop(int id) {
    if (auto d = ParticleSystemData::GetData(id)) d->Stop();
}

void ParticleSystemPlayer::Pause(int id) {
    if (auto d = ParticleSystemData::GetData(id)) d->Pause();
}

void ParticleSystemPlayer::Resume(int id) {
    if (auto d = ParticleSystemData::GetData(id)) d->Resume();
}

bool ParticleSystemPlayer::IsPlaying(int id) {
    auto d = ParticleSystemData::GetData(id);
    return d && d->isPlaying();
}

void ParticleSystemPlayer::StopAll() {
    // Each stop takes its handle out of the list: work through a copy.
    const std::vector<DataRef> list = current()->activeDataList;
    for (const DataRef& d : list) d->Stop();
}

void ParticleSystemPlayer::PauseAll() {
    // Listeners of the paused event may stop handles, which edits the active list, so this loop
    // needs a copy too.
    const std::vector<DataRef> list = current()->activeDataList;
    for (const DataRef& d : list) d->Pause();
}

void ParticleSystemPlayer::ResumeAll() {
    const std::vector<DataRef> list = current()->activeDataList;
    // Handles that are not paused are left alone by Resume itself.
    for (const DataRef& d : list) d->Resume();
}

}  // namespace Tamsel::InteractiveCore
