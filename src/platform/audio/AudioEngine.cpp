/*
 * Mixes the voices of a game into 48 kHz stereo, either pulled by the sound device's thread or
 * stepped by the caller through Advance and Render. Voice objects are handles: each names a slot
 * in a shared MixCore by index and generation, and its setters change that slot under the core's
 * mutex. The mixing side takes the same mutex, then adds up each slot's tail and running sound,
 * limits the sum and records it if asked. Cuts such as stop, pause and seek first copy a short
 * fade-out into the slot's tail, so state can jump at once without a click.
 */
#include "platform/audio/AudioEngine.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/Debug.h"
#include "platform/audio/AudioCodec.h"

namespace engine {
namespace audio_detail {

/// Length of the fades that keep stops, pauses, seeks and resumes free of clicks (5 ms).
constexpr int kRampFrames = 240;

// State of one voice, guarded by the core's mutex. A slot is reused after its voice is gone, and
// its tail may go on sounding while no voice owns it.
struct Slot {
    // Raised when the voice is released, so that handles to the earlier voice stop matching; it
    // has to survive the reset in CreateVoice.
    std::uint32_t generation = 1;
    bool alive = false;
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> group;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    // Stays true while paused; a voice is paused when both flags are set and finished or stopped
    // when this one is false.
    bool playing = false;
    bool paused = false;
    // Counted in mixer frames of the clip, whatever the clip's own rate, and fractional once the
    // pitch is not a whole number.
    double position = 0.0;  ///< frames
    float gain = -1.0f;  ///< gain reached at the end of the last block; negative before the first
    int fadeIn = 0;  ///< frames of fade-in still to apply
    /// The last few milliseconds of a sound that was just cut, faded out, played alongside the voice.
    std::array<float, 2 * kRampFrames> tail{};
    // Valid frames in the tail, at most kRampFrames. Frames from tailPos up to here are still to
    // be played; when the two are equal the tail is spent.
    int tailLength = 0;
    int tailPos = 0;

    bool Audible() const { return playing && !paused && clip; }
    // Worked out afresh on each call, so a change of the group's gain reaches the voice at its
    // next block without any notice to the slot.
    float TargetGain() const { return volume * (group ? group->gain() : 1.0f); }
};

// The state shared by the engine, its voices and the device callback. It has shared ownership, so
// a voice that outlives the engine still finds a valid core and mutex.
class MixCore {
public:
    std::mutex mutex;
    std::vector<Slot> slots;
    // Indices of released slots. Slots are not erased from the vector, since the other handles
    // refer to theirs by index.
    std::vector<std::uint32_t> freeSlots;
    bool recording = false;
    std::vector<std::int16_t> recorded;
    /// When set, the mix goes to this file as it is made instead of into `recorded`.
    std::unique_ptr<audio_detail::WavStreamWriter> stream;
    // Kept between blocks so that its memory is reused instead of allocated for each one.
    std::vector<std::int16_t> streamBlock;
    // Counts frames recorded to memory or to the file alike, so the recorded length is known even
    // when `recorded` stays empty.
    std::int64_t recordedFrames = 0;
    // Counts every mixed or skipped frame, recorded or not; this is the clock behind dspTime.
    std::int64_t mixedFrames = 0;

    /// The slot for a live handle; null for a stale one. Caller holds the mutex.
    Slot* Find(std::uint32_t index, std::uint32_t generation) {
        // A handle made with index 3 and generation 1 finds its slot until the release raises the
        // slot to generation 2; from then on the same handle gets null, even if a new voice lives
        // in slot 3. The pointer must not be kept past the lock, as a new voice can make the
        // vector reallocate.
        if (index >= slots.size()) return nullptr;
        Slot& s = slots[index];
        return s.alive && s.generation == generation ? &s : nullptr;
    }

    /// Fades out what the slot is sounding right now into its tail, before its state jumps.
    static void BeginTail(Slot& s) {
        // Nothing sounds, so there is nothing to cut. A tail from an earlier cut stays as it is.
        // This is also why callers must come here before they clear the flags or the clip.
        if (!s.Audible()) return;
        std::array<float, 2 * kRampFrames> next{};
        // An unfinished earlier tail is moved to the front and the new fade is added on top, so
        // quick repeated cuts don't chop each other. With a length of 240 and 100 frames played,
        // 140 are carried over.
        const int carried = s.tailLength - s.tailPos;
        for (int i = 0; i < carried; ++i) {
            next[2 * i] = s.tail[2 * (s.tailPos + i)];
            next[2 * i + 1] = s.tail[2 * (s.tailPos + i) + 1];
        }
        const AudioClip& clip = *s.clip;
        const auto n = static_cast<std::int64_t>(clip.samples());
        // Starts from the gain last heard, not the wanted one, so the fade joins the previous
        // block at the same level. A negative gain means no block has been mixed since the start,
        // so the target is used.
        const float g = s.gain < 0.0f ? s.TargetGain() : s.gain;
        double pos = s.position;
        int i = 0;
        for (; i < kRampFrames; ++i) {
            // Falls in a straight line from 239/240 of the gain at the first frame to exactly zero
            // at frame 240.
            const float fade = g * (1.0f - static_cast<float>(i + 1) / kRampFrames);
            float l, r;
            clip.FrameAt(std::floor(pos), l, r);
            next[2 * i] += l * fade;
            next[2 * i + 1] += r * fade;
            pos += s.pitch;
            if (pos >= static_cast<double>(n)) {
                if (!s.loop) {
                    // Counts the frame just written, since the break skips the loop's own
                    // increment.
                    ++i;
                    break;
                }
                pos = std::fmod(pos, static_cast<double>(n));
            }
        }
        s.tail = next;
        // The longer of the two fades decides: a one-shot with 50 frames left over a carried 140
        // gives 140, while a full new fade gives 240.
        s.tailLength = std::max(i, carried);
        s.tailPos = 0;
    }

    /// Mixes `frames` frames into `out` (interleaved stereo, overwritten) and moves every voice on;
    /// `out` null moves the voices without computing samples. Caller holds the mutex.
    void Mix(float* out, int frames) {
        if (frames <= 0) return;
        if (out) std::fill(out, out + 2 * frames, 0.0f);
        for (Slot& s : slots) {
            // Tails come before the Audible test because a stopped, paused or released slot still
            // has to finish its fade. They are used up even when no samples are wanted.
            if (s.tailPos < s.tailLength) {
                const int count = std::min(frames, s.tailLength - s.tailPos);
                if (out)
                    for (int i = 0; i < 2 * count; ++i) out[i] += s.tail[static_cast<std::size_t>(2 * s.tailPos + i)];
                s.tailPos += count;
            }
            if (!s.Audible()) continue;
            if (out) MixVoice(s, out, frames);
            else SkipVoice(s, frames);
        }
        if (out) {
            // The limit applies to the finished sum, not to each voice. A sum of 0.5 passes
            // unchanged, while 1.5 comes out at about 0.99. Recording below takes the limited
            // signal, so it matches what is played.
            for (int i = 0; i < 2 * frames; ++i) out[i] = SoftLimit(out[i]);
            if (recording && stream) {
                // A long run's mix would otherwise live in memory to the end.
                streamBlock.resize(static_cast<std::size_t>(2 * frames));
                for (int i = 0; i < 2 * frames; ++i) streamBlock[static_cast<std::size_t>(i)] = ToPcm16(out[i]);
                stream->Append(streamBlock);
                recordedFrames += frames;
            } else if (recording) {
                // resize grows the buffer geometrically; reserving the exact size each block made
                // every block copy the whole recording.
                const std::size_t at = recorded.size();
                recorded.resize(at + static_cast<std::size_t>(2 * frames));
                for (int i = 0; i < 2 * frames; ++i) recorded[at + static_cast<std::size_t>(i)] = ToPcm16(out[i]);
                recordedFrames += frames;
            }
        }
        mixedFrames += frames;
    }

private:
    static void MixVoice(Slot& s, float* out, int frames) {
        const AudioClip& clip = *s.clip;
        const auto n = static_cast<std::int64_t>(clip.samples());
        // Volume and group gain are read once per block and approached in equal steps, which turns
        // a sudden change into a slide. From 0.2 to 1.0 over four frames the gains are 0.4, 0.6,
        // 0.8 and 1.0.
        const float target = s.TargetGain();
        const float start = s.gain < 0.0f ? target : s.gain;
        const float step = (target - start) / static_cast<float>(frames);
        const double pitch = s.pitch;
        double pos = s.position;
        for (int f = 0; f < frames; ++f) {
            float g = start + step * static_cast<float>(f + 1);
            if (s.fadeIn > 0) {
                // With fadeIn at 240 the first frame is silent, the next has 1/240 of the gain,
                // and the last one 239/240. The count lives in the slot, so a fade can run on
                // across blocks.
                g *= 1.0f - static_cast<float>(s.fadeIn) / kRampFrames;
                --s.fadeIn;
            }
            // The clip converts from its own rate and channels as it is read.
            float l, r;
            clip.FrameAt(pos, l, r);
            out[2 * f] += l * g;
            out[2 * f + 1] += r * g;
            pos += pitch;
            if (pos >= static_cast<double>(n)) {
                if (!s.loop) {
                    // A finished one-shot is parked at the clip's end, where Play recognises it
                    // and rewinds. The rest of the block gets nothing from this voice.
                    s.playing = false;
                    pos = static_cast<double>(n);
                    break;
                }
                // Keeps the part that ran past the end, so loops don't drift: position 1000.5 in a
                // clip of 1000 frames goes on at 0.5.
                pos = std::fmod(pos, static_cast<double>(n));
            }
        }
        s.position = pos;
        s.gain = target;
    }

    // Moves a voice as MixVoice would, but in one step and without reading samples. Position, fade
    // and gain all advance, so that a later audible block carries on from the right state.
    static void SkipVoice(Slot& s, int frames) {
        const auto n = static_cast<double>(s.clip->samples());
        double pos = s.position + static_cast<double>(s.pitch) * frames;
        if (pos >= n) {
            if (s.loop) {
                pos = std::fmod(pos, n);
            } else {
                pos = n;
                s.playing = false;
            }
        }
        s.position = pos;
        s.fadeIn = std::max(0, s.fadeIn - frames);
        s.gain = s.TargetGain();
    }
};

}  // namespace audio_detail

using audio_detail::MixCore;
using audio_detail::Slot;

// ---------------------------------------------------------------------------
// Voice
// ---------------------------------------------------------------------------

namespace {

/// Runs `fn(slot)` under the core's lock for a live voice; `fallback` for a null or stale one.
template <typename Fn, typename R>
R WithSlot(const std::shared_ptr<MixCore>& core, std::uint32_t index, std::uint32_t generation, R fallback, Fn fn) {
    // A moved-from voice has no core, so this comes before the lock.
    if (!core) return fallback;
    std::lock_guard lock(core->mutex);
    Slot* s = core->Find(index, generation);
    return s ? fn(*s) : fallback;
}

// The form for calls with no result; on a null or stale voice it does nothing. In both forms `fn`
// runs with the mutex held, and as that mutex is not recursive, `fn` must not call Voice or
// AudioEngine methods that lock it.
template <typename Fn>
void WithSlot(const std::shared_ptr<MixCore>& core, std::uint32_t index, std::uint32_t generation, Fn fn) {
    if (!core) return;
    std::lock_guard lock(core->mutex);
    if (Slot* s = core->Find(index, generation)) fn(*s);
}

}  // namespace

Voice::Voice(std::shared_ptr<MixCore> core, std::uint32_t index, std::uint32_t generation)
    : m_core(std::move(core)), m_index(index), m_generation(generation) {}

// Moving the pointer leaves `other` without a core, which marks it as empty, so its destructor
// won't release the slot now owned here.
Voice::Voice(Voice&& other) noexcept
    : m_core(std::move(other.m_core)), m_index(other.m_index), m_generation(other.m_generation) {}

Voice& Voice::operator=(Voice&& other) noexcept {
    // Without this test a self-move would release the voice's own slot. The slot held so far is
    // given up before the new one is taken over.
    if (this != &other) {
        Release();
        m_core = std::move(other.m_core);
        m_index = other.m_index;
        m_generation = other.m_generation;
    }
    return *this;
}

Voice::~Voice() { Release(); }

// Gives the slot back, with a fade if it was sounding. A second call finds no core and returns.
void Voice::Release() {
    if (!m_core) return;
    // Drop the clip and group after unlocking, so that freeing them never holds up the device thread.
    std::shared_ptr<const AudioClip> clip;
    std::shared_ptr<AudioMixerGroup> group;
    {
        std::lock_guard lock(m_core->mutex);
        if (Slot* s = m_core->Find(m_index, m_generation)) {
            // Has to run before the clip is moved out, because the tail is rendered from it.
            MixCore::BeginTail(*s);
            clip = std::move(s->clip);
            group = std::move(s->group);
            s->alive = false;
            s->playing = s->paused = false;
            ++s->generation;
            m_core->freeSlots.push_back(m_index);
        }
    }
    // Done after the lock's scope has ended: this may be the last owner of the core, and the mutex
    // must not be destroyed while it is held.
    m_core.reset();
}

// Ends the old sound with a fade and rewinds; the new clip waits for Play. Volume, pitch, loop and
// group stay as they were.
void Voice::SetClip(std::shared_ptr<const AudioClip> clip) {
    WithSlot(m_core, m_index, m_generation, [&](Slot& s) {
        MixCore::BeginTail(s);
        s.playing = s.paused = false;
        s.position = 0.0;
        s.fadeIn = 0;
        s.clip.swap(clip);  // the old clip leaves with `clip`, after the lock is released
    });
}

std::shared_ptr<const AudioClip> Voice::clip() const {
    return WithSlot(m_core, m_index, m_generation, std::shared_ptr<const AudioClip>(),
                    [](Slot& s) { return s.clip; });
}

void Voice::SetVolume(float volume) {
    // clamp would let NaN through, and a single NaN gain would spoil the whole mix, so it counts
    // as silence.
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    WithSlot(m_core, m_index, m_generation, [&](Slot& s) { s.volume = v; });
}

float Voice::volume() const {
    return WithSlot(m_core, m_index, m_generation, 1.0f, [](Slot& s) { return s.volume; });
}

void Voice::SetLoop(bool loop) {
    WithSlot(m_core, m_index, m_generation, [&](Slot& s) { s.loop = loop; });
}

bool Voice::loop() const {
    return WithSlot(m_core, m_index, m_generation, false, [](Slot& s) { return s.loop; });
}

void Voice::SetPitch(float pitch) {
    // Pitch is the number of clip frames moved per mixed frame, so 2 plays twice as fast. NaN
    // falls back to normal speed, as it would otherwise ruin the position for good.
    const float p = std::isnan(pitch) ? 1.0f : std::clamp(pitch, kMinPitch, kMaxPitch);
    WithSlot(m_core, m_index, m_generation, [&](Slot& s) { s.pitch = p; });
}

float Voice::pitch() const {
    return WithSlot(m_core, m_index, m_generation, 1.0f, [](Slot& s) { return s.pitch; });
}

void Voice::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    // The swap hands the old group to the parameter, so its reference is dropped after the lock is
    // released. MixVoice slides to the new group's gain over the next block.
    WithSlot(m_core, m_index, m_generation, [&](Slot& s) { s.group.swap(group); });
}

std::shared_ptr<AudioMixerGroup> Voice::outputAudioMixerGroup() const {
    return WithSlot(m_core, m_index, m_generation, std::shared_ptr<AudioMixerGroup>(),
                    [](Slot& s) { return s.group; });
}

void Voice::Play() {
    WithSlot(m_core, m_index, m_generation, [](Slot& s) {
        if (!s.clip) return;
        const auto n = static_cast<double>(s.clip->samples());
        // A sounding voice restarts from the top with its old sound fading out alongside; one that
        // ran to its end is rewound. In the remaining cases the position is kept: a paused voice
        // resumes, and a stopped one starts where a seek left it.
        if (s.playing && !s.paused) {
            MixCore::BeginTail(s);
            s.position = 0.0;
        } else if (!s.playing && s.position >= n) {
            s.position = 0.0;
        }
        // Only a start in the middle of the clip needs a fade-in; from frame 0 the sound keeps its
        // own attack.
        s.fadeIn = s.position > 0.0 ? audio_detail::kRampFrames : 0;
        s.playing = true;
        s.paused = false;
        // Makes the next block begin at the target gain instead of sliding from the level of the
        // previous run.
        s.gain = -1.0f;
    });
}

void Voice::Pause() {
    WithSlot(m_core, m_index, m_generation, [](Slot& s) {
        if (!s.playing || s.paused) return;
        // The tail reads on from the current position but leaves it unmoved, so up to 240 frames
        // heard in the fade are played again after UnPause.
        MixCore::BeginTail(s);
        s.paused = true;
    });
}

void Voice::UnPause() {
    WithSlot(m_core, m_index, m_generation, [](Slot& s) {
        if (!s.paused) return;
        s.paused = false;
        s.fadeIn = s.position > 0.0 ? audio_detail::kRampFrames : 0;
        s.gain = -1.0f;
    });
}

void Voice::Stop() {
    WithSlot(m_core, m_index, m_generation, [](Slot& s) {
        // Must precede the changes below, as it reads the flags and position they reset. For a
        // paused voice it adds nothing, since the pause already made its fade.
        MixCore::BeginTail(s);
        s.playing = s.paused = false;
        s.position = 0.0;
        s.fadeIn = 0;
    });
}

bool Voice::isPlaying() const {
    return WithSlot(m_core, m_index, m_generation, false, [](Slot& s) { return s.playing && !s.paused; });
}

bool Voice::isPaused() const {
    return WithSlot(m_core, m_index, m_generation, false, [](Slot& s) { return s.playing && s.paused; });
}

float Voice::time() const {
    return WithSlot(m_core, m_index, m_generation, 0.0f,
                    [](Slot& s) { return static_cast<float>(s.position / kMixerRate); });
}

int Voice::timeSamples() const {
    return WithSlot(m_core, m_index, m_generation, 0, [](Slot& s) { return static_cast<int>(s.position); });
}

namespace {
// Moves the voice to a clamped position; the caller holds the lock. In a clip of 48000 frames a
// request for 96000 ends at 48000, which finishes a one-shot and takes a looping voice to 0. A
// silent voice gets no fade here, because Play and UnPause set one when they start past frame 0.
void Seek(Slot& s, double frames) {
    if (!s.clip) return;
    const auto n = static_cast<double>(s.clip->samples());
    const double to = std::isnan(frames) ? 0.0 : std::clamp(frames, 0.0, n);
    if (s.Audible()) {
        MixCore::BeginTail(s);
        s.fadeIn = audio_detail::kRampFrames;
    }
    s.position = to;
    // A playing voice moved to the very end has finished.
    if (s.playing && !s.loop && to >= n) s.playing = s.paused = false;
    // Keeps a looping voice's position below the clip's length, so the next read falls on a real
    // frame.
    if (s.loop && to >= n) s.position = 0.0;
}
}  // namespace

void Voice::SetTime(float seconds) {
    // Widened before the multiplication, so that the product keeps more precision than a float has
    // far into a long clip.
    WithSlot(m_core, m_index, m_generation, [&](Slot& s) { Seek(s, static_cast<double>(seconds) * kMixerRate); });
}

void Voice::SetTimeSamples(int frames) {
    WithSlot(m_core, m_index, m_generation, [&](Slot& s) { Seek(s, frames); });
}

// ---------------------------------------------------------------------------
// AudioEngine
// ---------------------------------------------------------------------------

namespace {
std::atomic<AudioEngine*> g_instance{nullptr};

// Runs on SDL's audio thread. `len` is in bytes and a stereo float frame takes 8, so 4096 bytes
// are 512 frames. It waits for the core's mutex, so work done under that lock elsewhere must be
// short.
void SDLCALL DeviceCallback(void* userdata, Uint8* stream, int len) {
    auto* core = static_cast<MixCore*>(userdata);
    const int frames = len / static_cast<int>(sizeof(float) * kMixerChannels);
    std::lock_guard lock(core->mutex);
    core->Mix(reinterpret_cast<float*>(stream), frames);
}
}  // namespace

// Exists only after SDL's audio subsystem was started, so that its destructor's quit is matched by
// one init, also when opening the device fails.
struct AudioEngine::Device {
    SDL_AudioDeviceID id = 0;
    ~Device() {
        // Has to come before the subsystem is shut down. Once it returns, no callback can touch
        // the core any more.
        if (id) SDL_CloseAudioDevice(id);  // waits for a callback in progress
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

AudioEngine::AudioEngine() : m_core(std::make_shared<MixCore>()) {}

// Always returns an engine: without a working device it logs a warning and keeps the backend it
// was constructed with, so callers need no null check. The engine made last becomes Instance().
std::unique_ptr<AudioEngine> AudioEngine::Create(AudioBackend backend) {
    std::unique_ptr<AudioEngine> engine(new AudioEngine());
    if (backend == AudioBackend::Sdl) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Debug::LogWarning(fmt::format("[Audio] No audio device ({}); sound is off", SDL_GetError()));
        } else {
            auto device = std::make_unique<Device>();
            SDL_AudioSpec want{};
            want.freq = kMixerRate;
            want.format = AUDIO_F32SYS;
            want.channels = kMixerChannels;
            want.samples = 512;  // about 11 ms: short enough that a tap sounds at once
            want.callback = &DeviceCallback;
            // A raw pointer that holds no reference to the core, so the device must be closed
            // before the engine lets go of it.
            want.userdata = engine->m_core.get();
            SDL_AudioSpec have{};
            // No changes allowed: SDL converts our float stereo to whatever the hardware wants.
            device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
            if (device->id == 0) {
                Debug::LogWarning(fmt::format("[Audio] No audio device ({}); sound is off", SDL_GetError()));
            } else {
                // SDL opens devices paused; from this call on the callback may run at the same
                // time as the rest of the program.
                SDL_PauseAudioDevice(device->id, 0);
                engine->m_device = std::move(device);
                engine->m_backend = AudioBackend::Sdl;
            }
        }
    }
    g_instance.store(engine.get());
    return engine;
}

AudioEngine* AudioEngine::Instance() { return g_instance.load(); }

AudioEngine::~AudioEngine() {
    // Closed first, while the core that the callback uses is still alive.
    m_device.reset();
    AudioEngine* self = this;
    // Clears the global pointer only if it still names this engine; one created later stays
    // registered.
    g_instance.compare_exchange_strong(self, nullptr);
}

Voice AudioEngine::CreateVoice() {
    std::lock_guard lock(m_core->mutex);
    std::uint32_t index;
    // Reuses the slot released last and grows the vector only when none is free. The lock keeps
    // the mixer from walking the slots during that growth.
    if (!m_core->freeSlots.empty()) {
        index = m_core->freeSlots.back();
        m_core->freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_core->slots.size());
        m_core->slots.emplace_back();
    }
    Slot& s = m_core->slots[index];
    const std::uint32_t generation = s.generation;
    const std::array<float, 2 * audio_detail::kRampFrames> tail = s.tail;
    const int tailLength = s.tailLength, tailPos = s.tailPos;
    // Resets everything a previous voice may have set; generation and tail are saved above and put
    // back.
    s = Slot{};
    s.generation = generation;
    s.alive = true;
    // A tail left by the slot's previous voice still finishes playing.
    s.tail = tail;
    s.tailLength = tailLength;
    s.tailPos = tailPos;
    return Voice(m_core, index, generation);
}

void AudioEngine::Advance(double seconds) {
    // With a device open the callback moves time on, so stepping here as well would count it
    // twice. The negated comparison also turns away NaN.
    if (m_backend != AudioBackend::Silent || !(seconds > 0.0) || !std::isfinite(seconds)) return;
    m_advancedSeconds += seconds;
    // Rounds the running total, not each step, so errors don't add up. Steps of 1/144 s are 333.33
    // frames each and give 333, 334 and 333, exactly 1000 after three.
    const std::int64_t target = std::llround(m_advancedSeconds * kMixerRate);
    std::int64_t pending = target - m_advancedFrames;
    m_advancedFrames = target;
    std::lock_guard lock(m_core->mutex);
    constexpr std::int64_t kBlock = 1024;
    std::vector<float> block;
    if (m_core->recording) block.resize(2 * kBlock);
    while (pending > 0) {
        const int n = static_cast<int>(std::min(pending, kBlock));
        // Samples are computed only when a recording wants them; otherwise null makes the voices
        // move on cheaply. The lock is held for the whole loop, so the choice can't change
        // halfway.
        m_core->Mix(m_core->recording ? block.data() : nullptr, n);
        pending -= n;
    }
}

void AudioEngine::Render(std::span<float> interleavedStereo) {
    std::lock_guard lock(m_core->mutex);
    // Counts whole frames, so an odd last sample in the span is left untouched.
    m_core->Mix(interleavedStereo.data(), static_cast<int>(interleavedStereo.size() / kMixerChannels));
}

void AudioEngine::StartRecording() {
    std::lock_guard lock(m_core->mutex);
    m_core->recorded.clear();
    m_core->stream.reset();
    m_core->recordedFrames = 0;
    m_core->recording = true;
}

bool AudioEngine::StartRecordingTo(const std::string& path) {
    auto stream = std::make_unique<audio_detail::WavStreamWriter>();
    // The file is opened before the lock is taken, so slow disk work doesn't stall the mixer, and
    // a failure leaves a recording already running as it was.
    if (!stream->Open(path, kMixerRate, kMixerChannels)) {
        Debug::LogError(fmt::format("[Audio] Cannot write {}", path));
        return false;
    }
    std::lock_guard lock(m_core->mutex);
    m_core->recorded.clear();
    m_core->stream = std::move(stream);
    m_core->recordedFrames = 0;
    m_core->recording = true;
    return true;
}

bool AudioEngine::FinishRecording() {
    std::unique_ptr<audio_detail::WavStreamWriter> stream;
    {
        std::lock_guard lock(m_core->mutex);
        m_core->recording = false;
        // Taken out under the lock so that no further block is appended, then finished below
        // without holding up the mixer.
        stream = std::move(m_core->stream);
    }
    // A recording kept in memory also ends here, but with false, as there is no file; its samples
    // stay available to WriteWav.
    if (!stream) return false;
    if (stream->Finish()) return true;
    Debug::LogError("[Audio] The recorded mix could not be written whole");
    return false;
}

void AudioEngine::StopRecording() {
    std::lock_guard lock(m_core->mutex);
    // Leaves the samples and any open stream in place, so WriteWav or FinishRecording can still
    // follow.
    m_core->recording = false;
}

bool AudioEngine::isRecording() const {
    std::lock_guard lock(m_core->mutex);
    return m_core->recording;
}

double AudioEngine::recordedSeconds() const {
    std::lock_guard lock(m_core->mutex);
    return static_cast<double>(m_core->recordedFrames) / kMixerRate;
}

bool AudioEngine::WriteWav(const std::string& path) const {
    std::vector<std::int16_t> copy;
    {
        std::lock_guard lock(m_core->mutex);
        // Copied so that the disk write runs without the lock. After StartRecordingTo this buffer
        // is empty, since the samples went to the file.
        copy = m_core->recorded;
    }
    if (audio_detail::WriteWav16(path, copy, kMixerRate, kMixerChannels)) return true;
    Debug::LogError(fmt::format("[Audio] Cannot write {}", path));
    return false;
}

double AudioEngine::dspTime() const {
    std::lock_guard lock(m_core->mutex);
    return static_cast<double>(m_core->mixedFrames) / kMixerRate;
}

int AudioEngine::playingVoiceCount() const {
    std::lock_guard lock(m_core->mutex);
    int n = 0;
    // Counts running voices only; a released slot whose tail is still fading is left out.
    for (const Slot& s : m_core->slots) n += s.alive && s.playing && !s.paused ? 1 : 0;
    return n;
}

}  // namespace engine
