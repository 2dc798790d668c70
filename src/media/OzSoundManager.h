#pragma once
// All sound of the application: one looping background music and any number
// of one-shot sounds at once, each on a source of a growing pool. Starting a
// sound never stops another; a caller that must cut a sound short keeps the
// source a play returns and passes it to Stop. Every source plays through its
// mixer group: the music through "BGM", sounds through "SFX", spoken lines
// through "Voice" (the guide's through "Guide" below it), so the volume
// settings of SoundSetting are heard at once, even in the middle of a clip.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "media/AudioSourceContainer.h"
#include "platform/Routine.h"
#include "platform/SingletonComponent.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

namespace Tamsel::Util {

class OzSoundManager : public SingletonComponent<OzSoundManager> {
public:
    using SourceRef = engine::Ref<engine::AudioSource>;
    using ClipRef = std::shared_ptr<const engine::AudioClip>;

    static constexpr const char* MASTER_GROUP = "Master";
    static constexpr const char* BGM_GROUP = "BGM";
    static constexpr const char* SFX_GROUP = "SFX";
    static constexpr const char* VOICE_GROUP = "Voice";
    static constexpr const char* GUIDE_GROUP = "Guide";
    /// Resource path of the mixer asset.
    static constexpr const char* SOUND_MIXER_PATH = "Common/SoundMixer";

    std::shared_ptr<engine::AudioMixer> m_audioMixer;
    engine::Ref<AudioSourceContainer> m_audioSourceContainer;
    std::map<std::string, std::shared_ptr<engine::AudioMixerGroup>, std::less<>> m_diMixerGroups;
    /// Taken from the pool by the first PlayBGM and kept for the rest of the run.
    SourceRef m_bgmAudioSource;

    /// Plays once on a pool source at a linear volume (0..1); null for a null clip, or without a pool.
    SourceRef PlaySound(ClipRef playClip, float volume);
    /// Loads the clip through the resource loader (no language given), then plays it once.
    SourceRef PlaySound(const std::string& clipPath, float volum);
    /// Plays a spoken line once on a pool source through the voices' group (the guide's own lines
    /// through the guide's group); null as PlaySound.
    SourceRef PlayVoice(ClipRef playClip, float volume);
    /// PlayVoice, then waits frame by frame while the line is spoken.
    engine::Routine PlayVoiceAsync(ClipRef playClip, float volume);
    /// Whether a line of this clip name is the guide's: the menu's and title's "wub_..." lines and, in
    /// the games, the introductions and tutorials, which the guide speaks.
    static bool IsGuideLine(std::string_view clipName);

    /// Plays, then waits frame by frame while the source is playing.
    engine::Routine PlaySoundAsync(std::string clipPath, float volume);
    engine::Routine PlaySoundAsync(ClipRef playClip, float volume);
    /// Waits frame by frame while the source is playing; ends at once for none.
    engine::Routine PlaySoundAsync(SourceRef asyncSource);

    /// Pauses the source; it stays in use until stopped or played through.
    void Pause(SourceRef audioSource);
    /// Stops the source and removes its clip, so the pool frees it at the next refresh.
    void Stop(SourceRef audioSource);
    /// Pauses every source in use, the music's included.
    void PauseAll();
    /// Stops every source in use and removes its clip, the music's included.
    void StopAllSound();

    /// Loads the clip through the resource loader (no language given) and plays it as the music.
    void PlayBGM(const std::string& clipPath, float volume);
    /// Plays the clip (null accepted) looping on the one music source, replacing what it played.
    void PlayBGM(ClipRef playClip, float volume);
    /// Continues the music if it is not playing (a paused clip goes on where it was).
    void ResumeBGM();
    void PauseBGM();
    /// Removes the music's clip and stops it.
    void StopBGM();
    /// The music clip's asset name; "" without music.
    std::string GetNameBGM() const;

    /// Sets the mixer parameter groupName + "Volume" (dB); throws std::out_of_range for a group the
    /// mixer does not have.
    void SetMixerGroupVolume(const std::string& groupName, float volume);
    void OnChangeMasterVol(float volum);
    void OnChangeBGMVol(float volum);
    void OnChangeSFXVol(float volum);
    void OnChangeVoiceVol(float volum);
    /// 1: the guide's group at 0 dB; 0: silent.
    void OnChangeGuideVoice(float on);

    void Awake() override;
    void OnDestroy() override;

private:
    uint64_t m_masterListener = 0;
    uint64_t m_bgmListener = 0;
    uint64_t m_sfxListener = 0;
    uint64_t m_voiceListener = 0;
    uint64_t m_guideListener = 0;

    SourceRef PlayOn(ClipRef playClip, float volume, const char* group);
    /// The named group of this manager's mixer, or null (the source then plays unrouted).
    std::shared_ptr<engine::AudioMixerGroup> Group(const char* name) const;
};

}  // namespace Tamsel::Util
