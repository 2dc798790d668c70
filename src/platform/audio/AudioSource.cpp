/*
 * Keeps a sound emitter's settings in its own fields and copies them to an engine voice that is
 * made only when Play or SetTime first needs one. Setters update the field first and then the
 * voice if it exists, so settings made earlier are not lost. Pause, Stop and the queries do not
 * create a voice; without one they do nothing or report a stopped sound at position 0.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/LoadContext.h"
#include "platform/Resources.h"

namespace engine {

// Returns null while there is no engine, and a later call tries again. A new voice starts with
// engine defaults, so the stored settings are all copied here; a new setting has to be added to
// this list too.
Voice* AudioSource::EnsureVoice() {
    if (!m_voice) {
        AudioEngine* audio = AudioEngine::Instance();
        if (!audio) return nullptr;
        m_voice = audio->CreateVoice();
        m_voice.SetClip(m_clip);
        m_voice.SetLoop(m_loop);
        m_voice.SetPitch(m_pitch);
        m_voice.SetOutputAudioMixerGroup(m_output);
        ApplyVolume();
    }
    return &m_voice;
}

void AudioSource::ApplyVolume() {
    // Muting sends 0 to the voice but leaves m_volume alone, so unmuting brings the old level
    // back.
    if (m_voice) m_voice.SetVolume(m_mute ? 0.0f : m_volume);
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    m_clip = std::move(clip);
    if (m_voice) m_voice.SetClip(m_clip);
}

void AudioSource::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void AudioSource::SetPitch(float pitch) {
    m_pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (m_voice) m_voice.SetPitch(m_pitch);
}

void AudioSource::SetLoop(bool loop) {
    m_loop = loop;
    if (m_voice) m_voice.SetLoop(loop);
}

void AudioSource::SetMute(bool mute) {
    m_mute = mute;
    ApplyVolume();
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    m_output = std::move(group);
    if (m_voice) m_voice.SetOutputAudioMixerGroup(m_output);
}

void AudioSource::Play() {
    // A disabled or inactive source does not start, which also covers calls made from outside
    // OnEnable.
    if (!m_clip || !isActiveAndEnabled()) return;
    if (Voice* v = EnsureVoice()) v->Play();
}

void AudioSource::Pause() {
    if (m_voice) m_voice.Pause();
}

void AudioSource::UnPause() {
    if (m_voice) m_voice.UnPause();
}

void AudioSource::Stop() {
    if (m_voice) m_voice.Stop();
}

bool AudioSource::isPlaying() const { return m_voice && m_voice.isPlaying(); }

bool AudioSource::isPaused() const { return m_voice && m_voice.isPaused(); }

float AudioSource::time() const { return m_voice ? m_voice.time() : 0.0f; }

int AudioSource::timeSamples() const { return m_voice ? m_voice.timeSamples() : 0; }

void AudioSource::SetTime(float seconds) {
    if (Voice* v = EnsureVoice()) v->SetTime(seconds);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    // A missing or null field keeps the present clip. A path that fails to load reports an error
    // and then clears the clip.
    if (auto it = data.find("clip"); it != data.end() && !it->is_null()) {
        if (!it->is_string()) {
            ctx.Error("field 'clip' must be a resource path");
        } else {
            const std::string path = it->get<std::string>();
            auto loaded = Resources::Load<AudioClip>(path);
            if (!loaded) ctx.Error("no audio clip at '" + path + "'");
            SetClip(std::move(loaded));
        }
    }
    // The setters are used so that loaded values are clamped and reach an existing voice.
    SetVolume(ctx.Get<float>(data, "volume", m_volume));
    SetPitch(ctx.Get<float>(data, "pitch", m_pitch));
    SetLoop(ctx.Get<bool>(data, "loop", m_loop));
    SetMute(ctx.Get<bool>(data, "mute", m_mute));
    playOnAwake = ctx.Get<bool>(data, "playOnAwake", playOnAwake);
    // "Common/SoundMixer:SFX": a group of a mixer asset.
    const std::string output = ctx.Get<std::string>(data, "output", "");
    if (!output.empty()) {
        // Splits at the last colon: "Common/SoundMixer:SFX" gives the mixer path
        // "Common/SoundMixer" and the group "SFX". If either is not found, the output becomes
        // null.
        const auto colon = output.rfind(':');
        std::shared_ptr<AudioMixerGroup> group;
        if (colon != std::string::npos) {
            if (auto mixer = Resources::Load<AudioMixer>(output.substr(0, colon)))
                group = std::const_pointer_cast<AudioMixer>(mixer)->FindGroup(output.substr(colon + 1));
        }
        if (!group) ctx.Error("no mixer group '" + output + "'");
        SetOutputAudioMixerGroup(std::move(group));
    }
}

}  // namespace engine
