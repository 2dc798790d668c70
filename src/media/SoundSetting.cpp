/*
 * Keeps the volumes and the guide switch, passes changes on to listeners, moves the settings to
 * and from the preferences, and converts between decibels and slider positions. A volume setter
 * goes through Store, which clamps the value, writes the field and then calls that setting's
 * listeners. Loading uses the same setters, so a value read at start reaches the listeners just as
 * a later change does.
 */
#include "media/SoundSetting.h"

#include <algorithm>
#include <cmath>

#include "platform/PlayerPrefs.h"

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
    // The field is written before the listeners run, so a listener that calls the getter sees the
    // new value; 25 is stored and announced as 20.
    field = std::clamp(value, SoundSetting::MIN_VOLUME, SoundSetting::MAX_VOLUME);
    if (!changed.empty()) changed.Invoke(field);
}
}  // namespace

void SoundSetting::SetMasterVolume(float value) { Store(m_masterVolume, onChangeMasterVol, value); }
void SoundSetting::SetBGMVolume(float value) { Store(m_bgmVolume, onChangeBGMVol, value); }
void SoundSetting::SetSFXVolume(float value) { Store(m_sfxVolume, onChangeSFXVol, value); }
void SoundSetting::SetVoiceVolume(float value) { Store(m_voiceVolume, onChangeVoiceVol, value); }

void SoundSetting::SetGuideVoice(bool on) {
    m_guideVoice = on;
    if (!onChangeGuideVoice.empty()) onChangeGuideVoice.Invoke(on ? 1.0f : 0.0f);
}

namespace {
float StoredVolume(const char* key) {
    const float value = engine::PlayerPrefs::GetFloat(key, 0.0f);
    // std::clamp lets NaN through, so a non-finite value has to be replaced before it reaches a
    // setter.
    return std::isfinite(value) ? value : 0.0f;
}
}  // namespace

void SoundSetting::LoadStored() {
    SetBGMVolume(StoredVolume(MUSIC_KEY));
    SetSFXVolume(StoredVolume(EFFECTS_KEY));
    SetVoiceVolume(StoredVolume(VOICE_KEY));
    SetGuideVoice(engine::PlayerPrefs::GetInt(GUIDE_VOICE_KEY, 1) != 0);
}

void SoundSetting::StoreSettings() {
    engine::PlayerPrefs::SetFloat(MUSIC_KEY, m_bgmVolume);
    engine::PlayerPrefs::SetFloat(EFFECTS_KEY, m_sfxVolume);
    engine::PlayerPrefs::SetFloat(VOICE_KEY, m_voiceVolume);
    engine::PlayerPrefs::SetInt(GUIDE_VOICE_KEY, m_guideVoice ? 1 : 0);
    engine::PlayerPrefs::Save();
}

float SoundSetting::LinearToDecibels(float linear) {
    // The negated test also catches NaN, which ends up at MIN_VOLUME like 0 and below.
    if (!(linear > 0.0f)) return MIN_VOLUME;
    // 0.5 gives about -6 dB; 0.00001 would be -100 dB and is raised to -80.
    return std::clamp(20.0f * std::log10(std::min(linear, 1.0f)), MIN_VOLUME, 0.0f);
}

float SoundSetting::DecibelsToLinear(float db) {
    if (!(db > MIN_VOLUME)) return 0.0f;
    return std::clamp(std::pow(10.0f, db / 20.0f), 0.0f, 1.0f);
}

}  // namespace Tamsel::Util
