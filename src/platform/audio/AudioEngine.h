#pragma once
// Playing voices and the mixer output.
//
// A Voice is what an audio source plays through: a clip, a volume, looping,
// pitch, an output group, a paused flag and a play position. The engine mixes
// every playing voice either into an SDL audio device (the device's thread
// pulls blocks and the play positions follow the device clock) or, in the
// silent backend used headless and in tests, on the main thread when the
// frame loop calls Advance(seconds): positions then follow game time exactly,
// so a clip ends after its length in game seconds, and the mix can be
// recorded and written as a WAV file.
//
// All Voice and AudioEngine calls are main-thread calls; the voice table is
// shared with the device thread under a short lock.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace engine {

namespace audio_detail {
class MixCore;
}

enum class AudioBackend {
    Silent,  ///< no device; positions follow AudioEngine::Advance
    Sdl,  ///< an SDL audio device (also with SDL_AUDIODRIVER=dummy)
};

/// Lowest and highest playback rate a voice accepts; values outside are clamped.
inline constexpr float kMinPitch = 1.0f / 64.0f;
inline constexpr float kMaxPitch = 16.0f;

/// One playback voice, owned by whoever created it (an audio source). Moving keeps the voice; destroying
/// it ends its sound with a short fade. A default-constructed Voice is null and ignores every call.
class Voice {
public:
    Voice() = default;
    Voice(Voice&& other) noexcept;
    Voice& operator=(Voice&& other) noexcept;
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
    ~Voice();

    explicit operator bool() const { return m_core != nullptr; }

    /// Assigns a clip (null allowed): playback stops and the position returns to 0.
    void SetClip(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip() const;
    /// Linear volume, clamped to [0, 1]; changes glide over one mix block to avoid zipper noise.
    void SetVolume(float volume);
    float volume() const;
    void SetLoop(bool loop);
    bool loop() const;
    /// Playback rate (1 = normal), clamped to [kMinPitch, kMaxPitch].
    void SetPitch(float pitch);
    float pitch() const;
    /// Group whose gain applies to this voice; null plays straight to the output.
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup() const;

    /// Starts the clip: restarts it if playing, continues it if paused, starts from the set position
    /// otherwise (from 0 after the clip has played to its end). Nothing without a clip.
    void Play();
    /// Holds the position; isPlaying() turns false until UnPause() or Play().
    void Pause();
    /// Continues a paused voice; nothing otherwise.
    void UnPause();
    /// Ends playback (and a pause) and returns the position to 0.
    void Stop();
    /// True while playing and not paused. A non-looping clip that reaches its end stops by itself.
    bool isPlaying() const;
    bool isPaused() const;

    /// Play position in seconds; after the clip has played to its end this equals the clip's length.
    float time() const;
    /// Moves the play position (clamped to [0, length]); ignored without a clip.
    void SetTime(float seconds);
    /// Play position in frames.
    int timeSamples() const;
    void SetTimeSamples(int frames);

private:
    friend class AudioEngine;
    Voice(std::shared_ptr<audio_detail::MixCore> core, std::uint32_t index, std::uint32_t generation);
    void Release();

    std::shared_ptr<audio_detail::MixCore> m_core;
    std::uint32_t m_index = 0;
    std::uint32_t m_generation = 0;
};

class AudioEngine {
public:
    /// Opens the backend and makes this the current engine. An SDL device that cannot be opened gives one
    /// warning line and a silent engine instead, so the game runs on without sound.
    static std::unique_ptr<AudioEngine> Create(AudioBackend backend);
    /// The engine created last and still alive; null when there is none.
    static AudioEngine* Instance();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;
    ~AudioEngine();

    /// The backend actually in use.
    AudioBackend backend() const { return m_backend; }
    /// A new voice: no clip, volume 1, no loop, pitch 1, no group, position 0.
    Voice CreateVoice();

    /// Silent backend: moves every playing voice on by `seconds` of game time (and records the mix when
    /// recording). Positions follow the total time advanced, rounded to whole mixer frames. SDL: nothing.
    void Advance(double seconds);
    /// Mixes the next block into `interleavedStereo` (any even size) and moves the voices on by it. The
    /// SDL device calls this itself; with the silent backend it serves tools and benchmarks.
    void Render(std::span<float> interleavedStereo);

    /// Starts keeping everything mixed from now on, dropping what was kept before.
    void StartRecording();
    /// Starts writing everything mixed from now on to a 16-bit 48 kHz stereo WAV file as it is mixed
    /// (nothing of it stays in memory); false (and one error line) when the file cannot be made.
    bool StartRecordingTo(const std::string& path);
    /// Ends the recording StartRecordingTo began: fixes up the file's header and closes it; false
    /// (and one error line) when any of it could not be written.
    bool FinishRecording();
    /// Stops keeping the mix; what was kept stays available to WriteWav.
    void StopRecording();
    bool isRecording() const;
    /// Seconds of mix kept so far.
    double recordedSeconds() const;
    /// Writes the kept mix as a 16-bit 48 kHz stereo WAV file; false (and one error line) when it cannot.
    bool WriteWav(const std::string& path) const;

    /// Seconds of audio mixed or advanced since the engine was created.
    double dspTime() const;
    /// Voices that are playing right now (not paused).
    int playingVoiceCount() const;

private:
    struct Device;
    AudioEngine();

    std::shared_ptr<audio_detail::MixCore> m_core;
    AudioBackend m_backend = AudioBackend::Silent;
    std::unique_ptr<Device> m_device;
    double m_advancedSeconds = 0.0;
    std::int64_t m_advancedFrames = 0;
};

}  // namespace engine
