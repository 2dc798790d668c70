#include "media/SoundSetting.h"

#include <algorithm>

namespace Tamsel::Util {

uint64_t VolumeCallback::Add(Listener fn) {
    const uint64_t id = m_next++;
    m_listeners.emplace_back(id, std::move(fn));
    return id;
}

void VolumeCallback::Remove(uint64_t id) {
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void VolumeCallback::Invoke(float value) const {
    const auto listeners = m_listeners;
    for (const auto& [id, fn] : listeners) fn(value);
}

namespace {
void Store(float& field, const VolumeCallback& changed, float value) {
    field = std::clamp(value, SoundSetting::MIN_VOLUME, SoundSetting::MAX_VOLUME);
    if (!changed.empty()) changed.Invoke(field);
}
}  // namespace

void SoundSetting::SetMasterVolume(float value) { Store(m_masterVolume, onChangeMasterVol, value); }
void SoundSetting::SetBGMVolume(float value) { Store(m_bgmVolume, onChangeBGMVol, value); }
void SoundSetting::SetSFXVolume(float value) { Store(m_sfxVolume, onChangeSFXVol, value); }

}  // namespace Tamsel::Util
