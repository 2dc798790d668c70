#pragma once
// The application's volume settings in decibels, class-wide: master, music,
// effects and voices, and the switch for the guide's voice. Writing one clamps
// it to [MIN_VOLUME, MAX_VOLUME] and tells its listeners the stored value.
// Writing does not save: the parents' settings page stores what it changes
// (StoreSettings), and LoadStored brings the stored values back at start.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Tamsel::Util {

/// A list of callbacks taking the new volume.
class VolumeCallback {
public:
    using Listener = std::function<void(float)>;
    /// Adds a listener; the id removes it again.
    uint64_t Add(Listener fn);
    void Remove(uint64_t id);
    bool empty() const { return m_listeners.empty(); }
    /// Calls every listener in the order added (on a copy, so listeners may unsubscribe).
    void Invoke(float value) const;

private:
    std::vector<std::pair<uint64_t, Listener>> m_listeners;
    uint64_t m_next = 1;
};

class SoundSetting {
public:
    SoundSetting() = delete;

    static constexpr float MIN_VOLUME = -80.0f;
    static constexpr float MAX_VOLUME = 20.0f;

    static inline float m_masterVolume = 0.0f;
    static inline float m_bgmVolume = 0.0f;
    static inline float m_sfxVolume = 0.0f;
    static inline float m_voiceVolume = 0.0f;
    static inline bool m_guideVoice = true;

    static inline VolumeCallback onChangeMasterVol;
    static inline VolumeCallback onChangeBGMVol;
    static inline VolumeCallback onChangeSFXVol;
    static inline VolumeCallback onChangeVoiceVol;
    /// Raised with 1 when the guide's voice is switched on, 0 when off.
    static inline VolumeCallback onChangeGuideVoice;

    /// Preference keys of the stored settings.
    static constexpr const char* MUSIC_KEY = "settings_music_volume";
    static constexpr const char* EFFECTS_KEY = "settings_effects_volume";
    static constexpr const char* VOICE_KEY = "settings_voice_volume";
    static constexpr const char* GUIDE_VOICE_KEY = "settings_guide_voice";

    static float MasterVolume() { return m_masterVolume; }
    static float BGMVolume() { return m_bgmVolume; }
    static float SFXVolume() { return m_sfxVolume; }
    static float VoiceVolume() { return m_voiceVolume; }
    static bool GuideVoice() { return m_guideVoice; }
    /// Stores the clamped value, then raises onChangeMasterVol with it.
    static void SetMasterVolume(float value);
    static void SetBGMVolume(float value);
    static void SetSFXVolume(float value);
    static void SetVoiceVolume(float value);
    static void SetGuideVoice(bool on);

    /// Sets music, effects, voices and the guide's voice from the preferences (0 dB and on where
    /// nothing is stored, or a stored value is no number), raising each listener.
    static void LoadStored();
    /// Writes music, effects, voices and the guide's voice to the preferences and saves them.
    static void StoreSettings();

    /// A slider's linear position (0..1) as decibels: 0 is silence, 1 is 0 dB.
    static float LinearToDecibels(float linear);
    /// The other way round (MIN_VOLUME and below give 0; above 0 dB gives 1).
    static float DecibelsToLinear(float db);
};

}  // namespace Tamsel::Util
