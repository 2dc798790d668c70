/*
 * Plays sounds, voices and music on pooled sources and applies the volume settings to the mixer.
 * Awake has to run first: it loads the mixer, creates the pool, indexes the mixer groups by name
 * and subscribes to SoundSetting. One-shot plays then all pass through PlayOn, which sets up a
 * pool source for one group, while PlayBGM reuses a single source held in m_bgmAudioSource. Volume
 * changes arrive through the listeners and end in SetMixerGroupVolume, which relies on the same
 * group map as the routing.
 */
#include "media/OzSoundManager.h"

#include <stdexcept>

#include "content/OzResourceLoader.h"
#include "media/SoundData.h"
#include "media/SoundSetting.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace Tamsel::Util {

using engine::AudioClip;
using engine::AudioSource;

void OzSoundManager::Awake() {
    RegisterSoundDataLoaders();
    // Exposed parameters are run-time state of the one shared mixer asset, as on the device.
    m_audioMixer = std::const_pointer_cast<engine::AudioMixer>(
        OzResourceLoader::Load<engine::AudioMixer>(SOUND_MIXER_PATH));

    if (!m_audioSourceContainer) {
        engine::GameObject* child = engine::GameObject::Create("AudioSourceContainer");
        child->transform().SetParent(&transform(), false);
        m_audioSourceContainer = child->AddComponent<AudioSourceContainer>();
    }

    // Without a mixer the map stays empty: Group then returns null for every name and
    // SetMixerGroupVolume throws.
    m_diMixerGroups.clear();
    if (m_audioMixer)
        for (auto& group : m_audioMixer->FindMatchingGroups(MASTER_GROUP)) m_diMixerGroups[group->name()] = group;

    // The listeners hold a Ref instead of a bare this and test it at each call, so a change that
    // arrives when the manager is gone does nothing.
    engine::Ref<OzSoundManager> self(this);
    m_masterListener = SoundSetting::onChangeMasterVol.Add([self](float v) {
        if (self) self->OnChangeMasterVol(v);
    });
    m_bgmListener = SoundSetting::onChangeBGMVol.Add([self](float v) {
        if (self) self->OnChangeBGMVol(v);
    });
    m_sfxListener = SoundSetting::onChangeSFXVol.Add([self](float v) {
        if (self) self->OnChangeSFXVol(v);
    });
    m_voiceListener = SoundSetting::onChangeVoiceVol.Add([self](float v) {
        if (self) self->OnChangeVoiceVol(v);
    });
    m_guideListener = SoundSetting::onChangeGuideVoice.Add([self](float v) {
        if (self) self->OnChangeGuideVoice(v);
    });
    // The parents' stored settings, heard from the first sound on.
    if (m_audioMixer) SoundSetting::LoadStored();
}

void OzSoundManager::OnDestroy() {
    // The settings outlive the world this manager belongs to.
    SoundSetting::onChangeMasterVol.Remove(m_masterListener);
    SoundSetting::onChangeBGMVol.Remove(m_bgmListener);
    SoundSetting::onChangeSFXVol.Remove(m_sfxListener);
    SoundSetting::onChangeVoiceVol.Remove(m_voiceListener);
    SoundSetting::onChangeGuideVoice.Remove(m_guideListener);
}

std::shared_ptr<engine::AudioMixerGroup> OzSoundManager::Group(const char* name) const {
    auto it = m_diMixerGroups.find(name);
    return it == m_diMixerGroups.end() ? nullptr : it->second;
}

// The prefixes are tested only at the start, "Tutorial" anywhere, and case matters. "Intro02"
// matches by prefix and "Stage01Tutorial03" by the search; "Stage01Clear01" matches neither and
// stays an ordinary voice.
bool OzSoundManager::IsGuideLine(std::string_view clipName) {
    return clipName.starts_with("wub_") || clipName.starts_with("Intro") || clipName.find("Tutorial") != std::string_view::npos;
}

OzSoundManager::SourceRef OzSoundManager::PlaySound(ClipRef playClip, float volume) {
    return PlayOn(std::move(playClip), volume, SFX_GROUP);
}

OzSoundManager::SourceRef OzSoundManager::PlayVoice(ClipRef playClip, float volume) {
    // Read before the call below moves the clip away; inside the same argument list the order of
    // evaluation would not be fixed.
    const bool guide = playClip && IsGuideLine(playClip->name());
    return PlayOn(std::move(playClip), volume, guide ? GUIDE_GROUP : VOICE_GROUP);
}

engine::Routine OzSoundManager::PlayVoiceAsync(ClipRef playClip, float volume) {
    co_await PlaySoundAsync(PlayVoice(std::move(playClip), volume));
}

OzSoundManager::SourceRef OzSoundManager::PlayOn(ClipRef playClip, float volume, const char* group) {
    if (!m_audioSourceContainer) {
        engine::Debug::Log("[Exception] Audio source container is null");
        return nullptr;
    }
    // Tested before a source is requested, so a null clip takes nothing from the pool.
    if (!playClip) return nullptr;
    SourceRef source = m_audioSourceContainer->GetActiveAudioSource();
    // A pool source may still carry the settings of its last use, so everything is set again
    // before Play.
    source->SetLoop(false);
    source->playOnAwake = false;
    // Pool sources move between sounds, music and voices: each play names its group again.
    source->SetOutputAudioMixerGroup(Group(group));
    source->SetClip(std::move(playClip));
    source->SetVolume(volume);
    source->Play();
    return source;
}

OzSoundManager::SourceRef OzSoundManager::PlaySound(const std::string& clipPath, float volum) {
    return PlaySound(OzResourceLoader::Load<AudioClip>(clipPath), volum);
}

// The path is taken by value because a coroutine keeps its own copy of such a parameter; a
// reference could dangle once the routine is suspended.
engine::Routine OzSoundManager::PlaySoundAsync(std::string clipPath, float volume) {
    co_await PlaySoundAsync(PlaySound(clipPath, volume));
}

engine::Routine OzSoundManager::PlaySoundAsync(ClipRef playClip, float volume) {
    co_await PlaySoundAsync(PlaySound(std::move(playClip), volume));
}

// The Ref is tested again on every frame, not just at the start, so the wait also ends if the
// source disappears while it is playing.
engine::Routine OzSoundManager::PlaySoundAsync(SourceRef asyncSource) {
    while (asyncSource && asyncSource->isPlaying()) co_await engine::NextFrame{};
}

void OzSoundManager::Pause(SourceRef audioSource) {
    if (audioSource) audioSource->Pause();
}

void OzSoundManager::Stop(SourceRef audioSource) {
    if (!audioSource) return;
    audioSource->Stop();
    audioSource->SetClip(nullptr);
}

// Sources in use are the entries whose IsActive is false, here and in StopAllSound; without the
// negation both would act on the free sources instead. The music's source comes from the same
// pool, which is why it is included.
void OzSoundManager::PauseAll() {
    if (!m_audioSourceContainer) return;
    for (const auto& entry : m_audioSourceContainer->GetAllAudioSoucre())
        if (!entry.IsActive()) Pause(entry.GetAudioSource());
}

void OzSoundManager::StopAllSound() {
    if (!m_audioSourceContainer) return;
    for (const auto& entry : m_audioSourceContainer->GetAllAudioSoucre())
        if (!entry.IsActive()) Stop(entry.GetAudioSource());
}

void OzSoundManager::PlayBGM(const std::string& clipPath, float volume) {
    PlayBGM(OzResourceLoader::Load<AudioClip>(clipPath), volume);
}

void OzSoundManager::PlayBGM(ClipRef playClip, float volume) {
    // The pool is needed only until a source has been taken; later calls swap the clip on that
    // source, so there is one piece of music at a time.
    if (!m_bgmAudioSource) {
        if (!m_audioSourceContainer) {
            engine::Debug::Log("[Exception] Audio source container is null");
            return;
        }
        m_bgmAudioSource = m_audioSourceContainer->GetActiveAudioSource();
    }
    m_bgmAudioSource->SetOutputAudioMixerGroup(Group(BGM_GROUP));
    m_bgmAudioSource->SetLoop(true);
    m_bgmAudioSource->playOnAwake = false;
    m_bgmAudioSource->SetClip(std::move(playClip));
    m_bgmAudioSource->SetVolume(volume);
    m_bgmAudioSource->Play();
}

// Does nothing before the first PlayBGM has taken a source, and leaves music that is already
// playing alone.
void OzSoundManager::ResumeBGM() {
    if (m_bgmAudioSource && !m_bgmAudioSource->isPlaying()) m_bgmAudioSource->Play();
}

void OzSoundManager::PauseBGM() {
    if (m_bgmAudioSource) m_bgmAudioSource->Pause();
}

void OzSoundManager::StopBGM() {
    if (!m_bgmAudioSource) return;
    m_bgmAudioSource->SetClip(nullptr);
    m_bgmAudioSource->Stop();
}

// Depends on the clip, not on playback: paused music still gives its name, while after StopBGM the
// result is empty.
std::string OzSoundManager::GetNameBGM() const {
    if (!m_bgmAudioSource || !m_bgmAudioSource->clip()) return {};
    return m_bgmAudioSource->clip()->name();
}

// The parameter name is built from the group name, so "SFX" sets "SFXVolume" and the mixer asset
// must expose parameters named that way. The lookup in the map comes first, so an unknown group
// throws before the mixer is touched.
void OzSoundManager::SetMixerGroupVolume(const std::string& groupName, float volume) {
    auto it = m_diMixerGroups.find(groupName);
    if (it == m_diMixerGroups.end())
        throw std::out_of_range("[Exception] The given key '" + groupName + "' was not present in the mixer groups.");
    // Every group of the map belongs to m_audioMixer (Awake fills it from there).
    m_audioMixer->SetFloat(groupName + "Volume", volume);
}

void OzSoundManager::OnChangeMasterVol(float volum) { SetMixerGroupVolume(MASTER_GROUP, volum); }
void OzSoundManager::OnChangeBGMVol(float volum) { SetMixerGroupVolume(BGM_GROUP, volum); }
void OzSoundManager::OnChangeSFXVol(float volum) { SetMixerGroupVolume(SFX_GROUP, volum); }
// Voice and Guide are optional groups: a mixer without them ignores the setting, whereas Master,
// BGM and SFX go straight to the call that throws.
void OzSoundManager::OnChangeVoiceVol(float volum) {
    if (Group(VOICE_GROUP)) SetMixerGroupVolume(VOICE_GROUP, volum);
}
void OzSoundManager::OnChangeGuideVoice(float on) {
    // The setting arrives as a float but acts as a switch with its threshold at 0.5: 1 gives 0 dB,
    // while 0 and 0.5 itself give MIN_VOLUME.
    if (Group(GUIDE_GROUP)) SetMixerGroupVolume(GUIDE_GROUP, on > 0.5f ? 0.0f : SoundSetting::MIN_VOLUME);
}

}  // namespace Tamsel::Util
