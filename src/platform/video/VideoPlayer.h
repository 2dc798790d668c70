#pragma once
// Plays a VideoClip: its picture drawn full-screen behind the interface (fitted
// to the screen by the aspect mode), its sound through the audio engine and
// the mixer group it is given (so a recorded run holds it too).
//
// Prepare() reads the clip on a worker thread; when it is done the player
// raises prepareCompleted, or errorReceived with a message saying what is
// wrong with the file. Play() before the clip is prepared prepares it and plays
// when ready. While playing, the picture follows the sound: the audio device's
// clock in a window, game time headless (where every frame waits for its
// picture, so a run is the same every time). Pictures are decoded by a second
// worker into a queue of a few frames; a frame that is more than one frame
// late when the main thread gets to it is dropped, never shown late.
//
// Events: prepareCompleted, started (playback began), loopPointReached (the
// end of the clip; a looping player goes on from the start, the others stop on
// the last frame), errorReceived(message). All calls and events are main-thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioMixer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/Event.h"
#include "platform/video/OggTheoraDemux.h"
#include "platform/video/VideoClip.h"

namespace engine {

/// How the picture is fitted to the screen.
enum class VideoAspectRatio {
    NoScaling,        ///< pixel for pixel, centred
    FitVertically,    ///< the picture's height fills the screen's
    FitHorizontally,  ///< the picture's width fills the screen's
    FitInside,        ///< the whole picture, as large as fits
    FitOutside,       ///< the whole screen covered, the picture cut
    Stretch,          ///< the screen filled, proportions lost
};

/// Where a picture of `w` x `h` goes on a screen of `screenW` x `screenH` (pixels, y down).
RectF FitVideoRect(VideoAspectRatio mode, int w, int h, int screenW, int screenH);

/// Counters for tests and benchmarks.
struct VideoPlayerStats {
    int framesShown = 0;
    int framesDropped = 0;
    int framesDecoded = 0;
};

class VideoPlayer : public Behaviour, public WorldDrawable {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    const std::shared_ptr<const VideoClip>& clip() const { return m_clip; }
    /// Stops and forgets the prepared clip; the new one needs preparing.
    void SetClip(std::shared_ptr<const VideoClip> clip);

    bool playOnAwake = false;
    bool isLooping = false;
    VideoAspectRatio aspectRatio = VideoAspectRatio::FitInside;
    /// Draw order among the world's sprites (the interface always draws above).
    std::string sortingLayerName = "Default";
    int sortingOrder = -1000;
    /// The letterbox around a fitted picture; transparent leaves the camera's background.
    Rgba backgroundColor = Rgba::Black();

    /// Reads the clip in the background; prepareCompleted or errorReceived follows.
    void Prepare();
    bool isPrepared() const { return m_video != nullptr; }
    /// Starts or continues playback (preparing first when needed); from the start after the end.
    void Play();
    /// Holds the picture and the sound.
    void Pause();
    /// Ends playback, lets the decoder go and rewinds; the clip stays prepared.
    void Stop();
    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_video && !m_playing && !m_atEnd && m_time > 0; }

    /// Play position in seconds.
    double time() const { return m_time; }
    /// Moves to `seconds` (clamped to the clip); the picture there shows as soon as it is decoded.
    void SetTime(double seconds);
    /// Length of the prepared clip in seconds (0 before it is prepared).
    double length() const;
    /// The frame showing (-1 when none) and the number of frames.
    long frame() const { return m_shownIndex; }
    std::uint64_t frameCount() const;
    double frameRate() const;
    /// Width and height of the prepared picture.
    int width() const;
    int height() const;
    /// The picture showing; null before the first frame.
    const std::shared_ptr<const Texture>& texture() const { return m_texture; }
    const VideoPlayerStats& stats() const { return m_stats; }

    /// Linear volume of the sound, clamped to [0, 1].
    void SetDirectAudioVolume(float volume);
    float GetDirectAudioVolume() const { return m_volume; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

    Event<> prepareCompleted;
    Event<> started;
    Event<> loopPointReached;
    Event<std::string> errorReceived;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Fields: "clip" (resource path), "playOnAwake", "isLooping", "aspectRatio" (a mode name),
    /// "sortingLayerName", "sortingOrder", "volume", "output" ("Mixer:Group"), "backgroundColor".
    void Load(const Json& data, LoadContext& ctx) override;

    int drawSortingLayer() const override;
    int drawSortingOrder() const override { return sortingOrder; }
    bool HasSomethingToDraw() const override { return m_texture != nullptr; }
    void DrawWorld(Canvas2D& canvas, const Affine2D& worldToTarget) const override;

    /// True when the player waits for each picture (no audio device: headless runs and tests).
    static bool WaitsForFrames();

private:
    struct Prepared {
        std::shared_ptr<const DemuxedVideo> video;
        std::shared_ptr<const AudioClip> sound;
        std::string error;
    };
    struct Frame {
        int index = 0;
        std::vector<std::uint32_t> pixels;
    };
    /// The decoding worker and the queue it fills.
    struct Decoding;

    void FinishPrepare(Prepared result);
    void Fail(const std::string& message);
    void StartDecoding(int fromFrame);
    void StopDecoding();
    void ShowFrameFor(double seconds);
    void BeginPlayback();
    void ApplyVolume();
    std::string DisplayName() const;

    std::shared_ptr<const VideoClip> m_clip;
    std::shared_ptr<const DemuxedVideo> m_video;
    std::future<Prepared> m_preparing;
    bool m_playWhenPrepared = false;
    bool m_playing = false;
    bool m_atEnd = false;
    double m_time = 0;
    int m_playStartFrame = -1;
    int m_captureSlot = -1;
    long m_shownIndex = -1;
    std::shared_ptr<const Texture> m_texture;
    std::unique_ptr<Decoding> m_decoding;
    Voice m_voice;
    std::shared_ptr<const AudioClip> m_sound;
    std::shared_ptr<AudioMixerGroup> m_output;
    float m_volume = 1.0f;
    VideoPlayerStats m_stats;
};

}  // namespace engine
