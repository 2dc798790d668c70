#pragma once
// The application's three volume settings in decibels, class-wide. Writing
// one clamps it to [MIN_VOLUME, MAX_VOLUME] and tells its listeners the
// stored value. Nothing saves them; they start at 0 dB every run.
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

    static inline VolumeCallback onChangeMasterVol;
    static inline VolumeCallback onChangeBGMVol;
    static inline VolumeCallback onChangeSFXVol;

    static float MasterVolume() { return m_masterVolume; }
    static float BGMVolume() { return m_bgmVolume; }
    static float SFXVolume() { return m_sfxVolume; }
    /// Stores the clamped value, then raises onChangeMasterVol with it.
    static void SetMasterVolume(float value);
    static void SetBGMVolume(float value);
    static void SetSFXVolume(float value);
};

}  // namespace Tamsel::Util
