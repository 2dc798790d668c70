#pragma once
// A sound emitter on a game object: one clip with volume, pitch, looping and
// an output mixer group, played through one voice of the audio engine.
// Disabling the component stops it; "playOnAwake" starts it each time it
// becomes enabled. Without an audio engine (a bare world) it keeps its
// settings and plays nothing.
#include <memory>

#include "platform/Behaviour.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioMixer.h"

namespace engine {

class AudioSource : public Behaviour {
public:
    const std::shared_ptr<const AudioClip>& clip() const { return m_clip; }
    /// Stops playback and rewinds; null removes the clip.
    void SetClip(std::shared_ptr<const AudioClip> clip);

    /// Linear, clamped to [0, 1].
    float volume() const { return m_volume; }
    void SetVolume(float volume);
    /// Playback rate, clamped to [kMinPitch, kMaxPitch].
    float pitch() const { return m_pitch; }
    void SetPitch(float pitch);
    bool loop() const { return m_loop; }
    void SetLoop(bool loop);
    /// Keeps playing (positions move on) but is not heard.
    bool mute() const { return m_mute; }
    void SetMute(bool mute);
    bool playOnAwake = true;

    /// Group whose volume applies; null plays straight to the output.
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup() const { return m_output; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

    /// Restarts a playing clip, continues a paused one, else starts it; nothing without a clip.
    void Play();
    void Pause();
    /// Continues after Pause; nothing otherwise.
    void UnPause();
    /// Ends playback and rewinds to 0.
    void Stop();
    /// Playing and not paused; a clip without loop stops by itself at its end.
    bool isPlaying() const;
    bool isPaused() const;
    /// Play position in seconds; equals the clip's length once it has played through.
    float time() const;
    void SetTime(float seconds);
    /// Play position in mixer frames (exact, unlike the seconds).
    int timeSamples() const;

    void OnEnable() override;
    void OnDisable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    /// The voice, made on first need from the current audio engine.
    Voice* EnsureVoice();
    void ApplyVolume();

    std::shared_ptr<const AudioClip> m_clip;
    std::shared_ptr<AudioMixerGroup> m_output;
    float m_volume = 1.0f;
    float m_pitch = 1.0f;
    bool m_loop = false;
    bool m_mute = false;
    Voice m_voice;
};

}  // namespace engine
