/*
 * Runs one effect copy through activation, playing, pausing, stopping and return to idle. Play and
 * Resume start a coroutine on the current player that checks the particle system once a frame and
 * raises the update or completed event. Stop and Pause end that coroutine before raising their own
 * events. SetActive keeps the player's active list in step with the copy's state, and that list is
 * what GetData searches.
 */
#include "game/characters/ParticleSystemData.h"

#include <algorithm>

#include "game/characters/ParticleSystemPlayer.h"
#include "platform/Camera.h"
#include "platform/Screen.h"
#include "platform/Transform.h"
#include "platform/particles/ParticleSystem.h"

namespace Tamsel::InteractiveCore {

// The handle acts on the object that carries the particle system, which is a child of the
// instantiated copy when PopFromPool finds the system there.
ParticleSystemData::ParticleSystemData(engine::ParticleSystem* particleSystem, int templateId)
    : m_gameObject(particleSystem ? &particleSystem->gameObject() : nullptr),
      m_particleSystem(particleSystem),
      m_templateId(templateId) {}

bool ParticleSystemData::isPlaying() const { return m_particleSystem->isPlaying(); }

ParticleSystemData& ParticleSystemData::SetActive(bool active) {
    auto& list = ParticleSystemPlayer::current()->activeDataList;
    if (active) {
        m_gameObject->SetActive(true);
        m_particleSystem->Simulate(0, true, true);
        list.push_back(shared_from_this());
    } else {
        m_particleSystem->Simulate(0, true, true);
        m_gameObject->SetActive(false);
        // The handle is reused, so listeners left here would fire again in its next use, and the
        // pool's own would queue it twice.
        ClearEvents();
        std::erase_if(list, [this](const std::shared_ptr<ParticleSystemData>& d) { return d.get() == this; });
    }
    return *this;
}

ParticleSystemData& ParticleSystemData::Play() {
    m_particleSystem->Play();
    // The coroutine holds a shared reference, so the handle outlives its removal from the active
    // list while the watch runs.
    onPlay = ParticleSystemPlayer::current()->StartRoutine(OnPlay(shared_from_this()));
    return *this;
}

engine::Routine ParticleSystemData::OnPlay(std::shared_ptr<ParticleSystemData> data) {
    for (;;) {
        if (!data->isPlaying()) {
            // An effect that is already not playing at the first check completes without a single
            // update event.
            data->completedEvent.Invoke(*data);
            co_return;
        }
        data->updateEvent.Invoke(*data);
        co_await engine::NextFrame{};
    }
}

ParticleSystemData& ParticleSystemData::Stop() {
    // The stopped event can send the handle back to the pool, so the watch must end first or it
    // would run on into the next use.
    ParticleSystemPlayer::current()->StopRoutine(onPlay);
    stoppedEvent.Invoke(*this);
    return *this;
}

ParticleSystemData& ParticleSystemData::Pause() {
    // The watch takes "not playing" as completion, so it ends before the particle system is
    // paused.
    ParticleSystemPlayer::current()->StopRoutine(onPlay);
    m_particleSystem->Pause();
    pausedEvent.Invoke(*this);
    return *this;
}

ParticleSystemData& ParticleSystemData::Resume() {
    // Resuming an unpaused effect would start a second watch and overwrite onPlay, putting the
    // first out of reach of Stop and Pause.
    if (!m_particleSystem->isPaused()) return *this;
    m_particleSystem->Play();
    onPlay = ParticleSystemPlayer::current()->StartRoutine(OnPlay(shared_from_this()));
    resumedEvent.Invoke(*this);
    return *this;
}

ParticleSystemData& ParticleSystemData::SetWorldPosition(engine::Vector3 position) {
    m_gameObject->transform().SetPosition(position);
    return *this;
}

ParticleSystemData& ParticleSystemData::SetScreenPosition(engine::Vector3 position) {
    const engine::Ref<engine::Camera> camera = engine::Camera::main();
    return SetWorldPosition(camera->ScreenToWorldPoint(position));
}

ParticleSystemData& ParticleSystemData::SetViewportPosition(engine::Vector3 position) {
    const engine::Ref<engine::Camera> camera = engine::Camera::main();
    // On a 1920 by 1080 screen the viewport point (0.5, 0.25) becomes pixel (960, 270); z stays
    // unscaled.
    const engine::Vector3 screen{position.x * static_cast<float>(engine::Screen::width),
                                 position.y * static_cast<float>(engine::Screen::height), position.z};
    return SetWorldPosition(camera->ScreenToWorldPoint(screen));
}

ParticleSystemData& ParticleSystemData::SetRotation(engine::Vector3 rotation) {
    m_gameObject->transform().SetEulerAngles(rotation);
    return *this;
}

ParticleSystemData& ParticleSystemData::SetTransform(const engine::Transform& transform) {
    engine::Transform& own = m_gameObject->transform();
    own.SetPosition(transform.position());
    own.SetEulerAngles(transform.eulerAngles());
    own.SetLocalScale(transform.localScale());
    own.SetParent(transform.parent());
    return *this;
}

ParticleSystemData& ParticleSystemData::SetOnStop(Callback callback) {
    stoppedEvent.AddListener(std::move(callback));
    return *this;
}
ParticleSystemData& ParticleSystemData::SetOnComplete(Callback callback) {
    completedEvent.AddListener(std::move(callback));
    return *this;
}
ParticleSystemData& ParticleSystemData::SetOnUpdate(Callback callback) {
    updateEvent.AddListener(std::move(callback));
    return *this;
}
ParticleSystemData& ParticleSystemData::SetOnPause(Callback callback) {
    pausedEvent.AddListener(std::move(callback));
    return *this;
}
ParticleSystemData& ParticleSystemData::SetOnResume(Callback callback) {
    resumedEvent.AddListener(std::move(callback));
    return *this;
}

ParticleSystemData& ParticleSystemData::ClearEvents() {
    resumedEvent.RemoveAllListeners();
    pausedEvent.RemoveAllListeners();
    updateEvent.RemoveAllListeners();
    stoppedEvent.RemoveAllListeners();
    completedEvent.RemoveAllListeners();
    return *this;
}

std::shared_ptr<ParticleSystemData> ParticleSystemData::GetData(int id) {
    // Idle copies are not in this list, so their ids give null; handles whose particle system is
    // gone are skipped.
    for (const auto& d : ParticleSystemPlayer::current()->activeDataList)
        if (engine::ParticleSystem* ps = d->particleSystem(); ps && ps->GetInstanceID() == id) return d;
    return nullptr;
}

}  // namespace Tamsel::InteractiveCore
