/*
 * Plays a clip in stages: an async task demuxes the file and builds its sound, Update collects the
 * result, and a decoding thread then fills a short queue of converted frames. ShowFrameFor takes
 * the frame due at the playback time from that queue and makes it the texture that DrawWorld
 * draws. The time follows the audio voice where there is a real device, otherwise the unscaled
 * frame time. Starting over, seeking and stopping discard the Decoding object, whose destructor
 * joins its thread; the queue, flags and error text are shared under its mutex.
 */
#include "platform/video/VideoPlayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/Canvas.h"
#include "platform/Debug.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/Time.h"
#include "platform/render/Screenshots.h"
#include "platform/video/TheoraDecoder.h"

namespace engine {

namespace {

/// Frames decoded ahead of the one showing: enough to ride out a slow frame, few enough to stay small.
constexpr std::size_t kQueuedFrames = 3;
/// Seconds of playback between two captures when screenshots are on.
constexpr double kCaptureEverySeconds = 5.0;

// Ties the spelling used in component data to a mode; Load searches this table.
struct AspectName {
    const char* name;
    VideoAspectRatio mode;
};
constexpr AspectName kAspectNames[] = {
    {"NoScaling", VideoAspectRatio::NoScaling},       {"FitVertically", VideoAspectRatio::FitVertically},
    {"FitHorizontally", VideoAspectRatio::FitHorizontally}, {"FitInside", VideoAspectRatio::FitInside},
    {"FitOutside", VideoAspectRatio::FitOutside},     {"Stretch", VideoAspectRatio::Stretch},
};

}  // namespace

// The result is centred, and its origin turns negative where the picture overflows the screen. A
// 1920x800 film on 1280x720 has ratios 0.667 and 0.9: FitInside gives about 1280x533 at y 93,
// FitOutside gives 1728x720 at x -224.
RectF FitVideoRect(VideoAspectRatio mode, int w, int h, int screenW, int screenH) {
    if (w <= 0 || h <= 0) return {};
    const float sw = static_cast<float>(screenW), sh = static_cast<float>(screenH);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    float scaleX = 1, scaleY = 1;
    switch (mode) {
        case VideoAspectRatio::NoScaling: break;
        case VideoAspectRatio::FitVertically: scaleX = scaleY = sh / fh; break;
        case VideoAspectRatio::FitHorizontally: scaleX = scaleY = sw / fw; break;
        case VideoAspectRatio::FitInside: scaleX = scaleY = std::min(sw / fw, sh / fh); break;
        case VideoAspectRatio::FitOutside: scaleX = scaleY = std::max(sw / fw, sh / fh); break;
        // The one mode that scales the axes separately; it fills the screen, so no centring is
        // needed.
        case VideoAspectRatio::Stretch: return {0, 0, sw, sh};
    }
    const float rw = fw * scaleX, rh = fh * scaleY;
    return {(sw - rw) / 2, (sh - rh) / 2, rw, rh};
}

// One decoding run from a given frame, with the thread that does it. A seek or restart makes a new
// object instead of redirecting the old one, so frames of two runs never mix in a queue.
struct VideoPlayer::Decoding {
    // Shared ownership keeps the packets alive for the thread.
    std::shared_ptr<const DemuxedVideo> video;
    std::mutex mutex;
    // Serves both directions: the player signals room or a stop, the thread signals a new frame or
    // its end.
    std::condition_variable changed;
    std::deque<Frame> queue;
    bool stop = false;
    // Set after the last frame and after an error, but not when the run was told to stop.
    bool ended = false;
    std::string error;
    std::atomic<int> decoded{0};
    std::thread thread;

    void Run(int fromFrame) {
        try {
            TheoraDecoder decoder(video);
            decoder.SeekToKeyframe(fromFrame);
            const std::size_t pixels = static_cast<std::size_t>(video->pictureWidth) * video->pictureHeight;
            for (;;) {
                {
                    // Held only while waiting, so decoding never blocks the player. The room found
                    // here stays free, since this thread alone adds frames.
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || queue.size() < kQueuedFrames; });
                    if (stop) return;
                }
                const int index = decoder.NextFrame();
                // Frames between the keyframe and the one asked for are decoded but never converted.
                Frame frame;
                frame.index = index;
                // Left empty for frames before the target, which makes Decode skip the conversion.
                // With a keyframe at 64 and a target of 70, frames 64 to 69 pass this way and 70
                // is the first one queued.
                if (index >= fromFrame) frame.pixels.resize(pixels);
                if (!decoder.Decode(frame.pixels.empty() ? nullptr : frame.pixels.data())) break;
                decoded.fetch_add(1, std::memory_order_relaxed);
                if (index < fromFrame) continue;
                std::lock_guard lock(mutex);
                queue.push_back(std::move(frame));
                changed.notify_all();
            }
        } catch (const std::exception& e) {
            // An exception leaving the thread function would terminate the program, so it is kept
            // as text for ShowFrameFor. This lock ends with the handler, before the same mutex is
            // taken again below.
            std::lock_guard lock(mutex);
            error = e.what();
        }
        std::lock_guard lock(mutex);
        ended = true;
        changed.notify_all();
    }

    ~Decoding() {
        {
            // Setting the flag under the mutex keeps the thread from missing it between testing
            // its condition and going to sleep.
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        // The thread uses the members of this object, so they may only go once it has finished.
        if (thread.joinable()) thread.join();
    }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    m_decoding.reset();
    if (m_preparing.valid()) m_preparing.wait();
}

// True when there is no audio device to keep time with. Playback then advances by frame time and
// blocks until the exact frame is decoded, so its pictures do not depend on how fast the decoder
// runs.
bool VideoPlayer::WaitsForFrames() {
    const AudioEngine* audio = AudioEngine::Instance();
    return !audio || audio->backend() == AudioBackend::Silent;
}

std::string VideoPlayer::DisplayName() const {
    if (!m_clip) return "(no clip)";
    return m_clip->originalPath().empty() ? m_clip->name() : m_clip->originalPath();
}

void VideoPlayer::SetClip(std::shared_ptr<const VideoClip> clip) {
    Stop();
    // A preparation of the old clip cannot be cancelled; it is waited for and its result dropped,
    // so that Update never installs it for the new clip.
    if (m_preparing.valid()) m_preparing.wait();
    m_preparing = {};
    m_clip = std::move(clip);
    m_captureSlot = -1;
    m_video.reset();
    m_sound.reset();
    m_voice.SetClip(nullptr);
    m_playWhenPrepared = false;
}

void VideoPlayer::Prepare() {
    if (m_video || m_preparing.valid()) return;
    if (!m_clip) {
        Fail("[Video] Cannot prepare: the player has no clip");
        return;
    }
    // The task holds copies of the clip and the name and does not touch the player. Errors travel
    // back as text, so logging and events happen in Update. The explicit async policy matters: a
    // deferred task would never report ready to the zero-length wait there.
    m_preparing = std::async(std::launch::async, [clip = m_clip, name = DisplayName()]() {
        Prepared result;
        try {
            auto video = DemuxOggTheora(clip->bytes());
            if (video->soundRate == kMixerRate && video->soundChannels == kMixerChannels) {
                // Already the mixer's format (the game's own films): the decoded sound becomes the
                // clip as it is, without the two copies a conversion makes of a whole film's sound.
                video->sound.shrink_to_fit();
                result.sound = AudioClip::FromMixerFrames(clip->name(), std::move(video->sound));
            } else {
                result.sound = AudioClip::FromSamples(clip->name(), video->soundRate, video->soundChannels, video->sound);
            }
            if (!result.sound) throw VideoFormatError("the sound track is empty");
            // The player keeps the sound at the mixer's rate only.
            std::vector<float>().swap(video->sound);
            // Assigned last, so a result with an error carries no video.
            result.video = std::move(video);
        } catch (const std::exception& e) {
            result.error = fmt::format("[Video] Cannot play {}: {}", name, e.what());
        }
        return result;
    });
}

void VideoPlayer::FinishPrepare(Prepared result) {
    if (!result.error.empty()) {
        m_playWhenPrepared = false;
        Fail(result.error);
        return;
    }
    m_video = std::move(result.video);
    m_sound = std::move(result.sound);
    if (!m_voice)
        if (AudioEngine* audio = AudioEngine::Instance()) m_voice = audio->CreateVoice();
    m_voice.SetClip(m_sound);
    m_voice.SetLoop(false);
    m_voice.SetOutputAudioMixerGroup(m_output);
    ApplyVolume();
    m_time = 0;
    m_atEnd = false;
    StartDecoding(0);
    // With a real device the queue may still be empty at this point; a later Update then shows the
    // first frame.
    ShowFrameFor(0);
    prepareCompleted.Invoke();
    // Read after the event: a listener that calls Stop cancels the pending start, and after one
    // that calls Play the second call returns early.
    if (m_playWhenPrepared) {
        m_playWhenPrepared = false;
        Play();
    }
}

// Everything is halted before the event, so listeners see a stopped player. Resetting the decoding
// joins its thread, so a caller must not hold the Decoding mutex.
void VideoPlayer::Fail(const std::string& message) {
    m_decoding.reset();
    m_playing = false;
    m_voice.Stop();
    Debug::LogError(message);
    errorReceived.Invoke(message);
}

void VideoPlayer::StartDecoding(int fromFrame) {
    m_decoding.reset();
    if (!m_video) return;
    auto d = std::make_unique<Decoding>();
    d->video = m_video;
    // The raw pointer stays valid when the unique_ptr is moved, and the destructor joins the
    // thread before the object goes.
    d->thread = std::thread([raw = d.get(), fromFrame] { raw->Run(fromFrame); });
    m_decoding = std::move(d);
}

void VideoPlayer::StopDecoding() {
    // Must be read before the reset, which destroys the counter.
    if (m_decoding) m_stats.framesDecoded += m_decoding->decoded.load();
    m_decoding.reset();
}

void VideoPlayer::ShowFrameFor(double seconds) {
    if (!m_video || !m_decoding) return;
    const int last = m_video->FrameCount() - 1;
    // The small addition absorbs rounding: a product of 28.9999999 still means frame 29. A time
    // equal to the length would give one frame too many and is clamped to the last.
    const int desired = std::clamp(static_cast<int>(std::floor(seconds * m_video->FrameRate() + 1e-6)), 0, last);
    if (m_shownIndex == desired) return;
    const bool wait = WaitsForFrames();
    Frame chosen;
    bool have = false;
    std::string error;
    {
        Decoding& d = *m_decoding;
        std::unique_lock lock(d.mutex);
        for (;;) {
            // Takes every queued frame that is due and keeps the newest. For frame 12 with 10, 11
            // and 12 queued, 10 is dropped as late, 11 is held and then replaced by 12; had 12 not
            // been ready, 11 would be shown.
            while (!d.queue.empty() && d.queue.front().index <= desired) {
                Frame f = std::move(d.queue.front());
                d.queue.pop_front();
                // More than one frame late: it would show a moment that has passed.
                if (f.index < desired - 1) {
                    ++m_stats.framesDropped;
                    continue;
                }
                if (have) ++m_stats.framesDropped;
                chosen = std::move(f);
                have = true;
            }
            // The loop above may have made room. Without this wake-up, a thread sleeping on a full
            // queue and a player waiting below would wait for each other.
            d.changed.notify_all();
            if (have && chosen.index == desired) break;
            if (!wait || d.ended || !d.error.empty()) break;
            if (!d.queue.empty()) break;  // the next frame is past the one asked for
            d.changed.wait(lock);
        }
        // Copied under the lock, because Fail joins the thread and has to run after the lock is
        // released.
        error = d.error;
    }
    if (have) {
        m_texture = std::make_shared<Texture>(m_video->pictureWidth, m_video->pictureHeight, std::move(chosen.pixels));
        m_shownIndex = chosen.index;
        ++m_stats.framesShown;
    }
    if (!error.empty()) Fail(fmt::format("[Video] Cannot play {}: {}", DisplayName(), error));
}

void VideoPlayer::Play() {
    if (!m_clip) return;
    if (!m_video) {
        m_playWhenPrepared = true;
        Prepare();
        return;
    }
    if (m_playing) return;
    // At the end the decoding run is used up, so a replay needs a new one from frame 0.
    if (m_atEnd) {
        m_atEnd = false;
        m_time = 0;
        m_shownIndex = -1;
        StartDecoding(0);
    }
    // After Stop the video is still loaded but its decoding is gone. After Pause it is still
    // there, and the queued frames are used.
    if (!m_decoding) StartDecoding(static_cast<int>(m_time * m_video->FrameRate()));
    BeginPlayback();
}

void VideoPlayer::BeginPlayback() {
    m_voice.SetTime(static_cast<float>(m_time));
    m_voice.Play();
    m_playing = true;
    // Update leaves the time alone in this same frame, so playback does not begin with a step.
    m_playStartFrame = Time::frameCount;
    started.Invoke();
}

void VideoPlayer::Pause() {
    if (!m_playing) return;
    m_playing = false;
    m_voice.Pause();
}

// Keeps the prepared video and sound, so a later Play starts without preparing again. A
// preparation under way goes on, but no longer leads to playback.
void VideoPlayer::Stop() {
    m_playWhenPrepared = false;
    m_playing = false;
    m_atEnd = false;
    m_voice.Stop();
    StopDecoding();
    m_time = 0;
    m_shownIndex = -1;
    m_texture.reset();
}

void VideoPlayer::SetTime(double seconds) {
    if (!m_video) return;
    const double len = length();
    // NaN and infinities count as 0, since clamp cannot bring a NaN into range.
    m_time = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, len);
    m_atEnd = false;
    m_voice.SetTime(static_cast<float>(m_time));
    StopDecoding();
    // Rounded as in ShowFrameFor, so the first frame the new run queues is the one asked for
    // there.
    const int target = std::min(static_cast<int>(std::floor(m_time * m_video->FrameRate() + 1e-6)), m_video->FrameCount() - 1);
    StartDecoding(target);
    // Forces a new pick even if the same frame was showing; the old texture stays up until one
    // arrives.
    m_shownIndex = -1;
    ShowFrameFor(m_time);
}

double VideoPlayer::length() const { return m_video ? m_video->LengthSeconds() : 0.0; }
std::uint64_t VideoPlayer::frameCount() const { return m_video ? static_cast<std::uint64_t>(m_video->FrameCount()) : 0; }
double VideoPlayer::frameRate() const { return m_video ? m_video->FrameRate() : 0.0; }
int VideoPlayer::width() const { return m_video ? m_video->pictureWidth : 0; }
int VideoPlayer::height() const { return m_video ? m_video->pictureHeight : 0; }

void VideoPlayer::SetDirectAudioVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void VideoPlayer::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    // Remembered as well as passed on, because FinishPrepare applies it again to the voice it sets
    // up.
    m_output = std::move(group);
    m_voice.SetOutputAudioMixerGroup(m_output);
}

void VideoPlayer::ApplyVolume() { m_voice.SetVolume(m_volume); }

void VideoPlayer::Awake() {
    if (playOnAwake && m_clip) Play();
}

void VideoPlayer::Update() {
    if (m_preparing.valid()) {
        // Headless runs wait here so that the clip is ready in the same frame every time.
        if (WaitsForFrames()) m_preparing.wait();
        if (m_preparing.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            // get() empties the future before any listener runs, so a Prepare or SetClip called
            // from the event finds no stale task.
            Prepared result = m_preparing.get();
            FinishPrepare(std::move(result));
        }
    }
    if (!m_video) return;
    if (m_playing && m_playStartFrame != Time::frameCount) {
        const double len = length();
        double t;
        if (!WaitsForFrames() && m_voice.isPlaying())
            t = m_voice.time();  // the device's clock: the picture keeps to what is heard
        else
            t = m_time + Time::unscaledDeltaTime;
        // The last frame is shown first. A loop restarts at exactly 0, without carrying over the
        // time beyond the end.
        if (t >= len) {
            m_time = len;
            ShowFrameFor(len);
            if (isLooping) {
                m_time = 0;
                m_shownIndex = -1;
                StartDecoding(0);
                m_voice.Stop();
                m_voice.Play();
                m_playStartFrame = Time::frameCount;
            } else {
                m_playing = false;
                m_atEnd = true;
                m_voice.Stop();
            }
            // Raised when the state is complete, with nothing after it, so a listener may stop the
            // player or change its clip.
            loopPointReached.Invoke();
            return;
        }
        m_time = t;
    }
    ShowFrameFor(m_time);
    // With captures on, a playing video leaves a picture every few seconds of its time.
    if (m_playing && Screenshots::Enabled() && m_clip) {
        // At 12.3 seconds the slot is 2 and the name ends in "010s". The test is for a different
        // slot, not a later one, so a loop captures again.
        const int slot = static_cast<int>(m_time / kCaptureEverySeconds);
        if (slot != m_captureSlot) {
            m_captureSlot = slot;
            Screenshots::Capture(fmt::format("video_{}_{:03d}s", m_clip->name(), slot * static_cast<int>(kCaptureEverySeconds)));
        }
    }
}

void VideoPlayer::OnDisable() {
    if (m_playing) Pause();
}

void VideoPlayer::OnDestroy() {
    m_decoding.reset();
    m_voice = Voice();
}

int VideoPlayer::drawSortingLayer() const { return SortingLayerOrder(sortingLayerName); }

// Places the picture by the size of the target alone; the transform passed in is not used.
void VideoPlayer::DrawWorld(Canvas2D& canvas, const Affine2D&) const {
    if (!m_texture) return;
    RenderTarget& target = canvas.Target();
    const int tw = m_texture->Width(), th = m_texture->Height();
    const RectF r = FitVideoRect(aspectRatio, tw, th, target.Width(), target.Height());
    // Covers the whole target, so the bars beside a fitted picture get this colour; with zero
    // alpha they show what was drawn before.
    if (backgroundColor.a > 0)
        canvas.FillRect(RectF{0, 0, static_cast<float>(target.Width()), static_cast<float>(target.Height())}, backgroundColor);
    const PixelTransform place = PixelTransform::Translate(r.x, r.y) * PixelTransform::Scale(r.w / tw, r.h / th);
    canvas.DrawTexture(*m_texture, {0, 0, tw, th}, place, Rgba::White(), Sampling::Bilinear, kEdgeNone);
}

void VideoPlayer::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    if (auto it = data.find("clip"); it != data.end() && it->is_string()) {
        const std::string path = it->get<std::string>();
        auto loaded = Resources::Load<VideoClip>(path);
        if (!loaded) ctx.Error("no video clip at '" + path + "'");
        // Also reached when loading failed; the null clip then replaces the earlier one.
        SetClip(std::move(loaded));
    }
    playOnAwake = ctx.Get<bool>(data, "playOnAwake", playOnAwake);
    isLooping = ctx.Get<bool>(data, "isLooping", isLooping);
    const std::string aspect = ctx.Get<std::string>(data, "aspectRatio", "");
    if (!aspect.empty()) {
        bool known = false;
        for (const auto& a : kAspectNames)
            if (aspect == a.name) {
                aspectRatio = a.mode;
                known = true;
            }
        if (!known) ctx.Error("unknown aspect ratio '" + aspect + "'");
    }
    sortingLayerName = ctx.Get<std::string>(data, "sortingLayerName", sortingLayerName);
    sortingOrder = ctx.Get<int>(data, "sortingOrder", sortingOrder);
    // Goes through the setter, so the value is clamped to 0..1 and reaches the voice.
    SetDirectAudioVolume(ctx.Get<float>(data, "volume", m_volume));
    const std::string bg = ctx.Get<std::string>(data, "backgroundColor", "");
    if (!bg.empty() && !ParseHtmlColor(bg, backgroundColor)) ctx.Error("bad colour '" + bg + "'");
    const std::string output = ctx.Get<std::string>(data, "output", "");
    if (!output.empty()) {
        // Split at the last colon, so the mixer path may contain colons itself: "audio/main:Music"
        // means group "Music" of "audio/main".
        const auto colon = output.rfind(':');
        std::shared_ptr<AudioMixerGroup> group;
        if (colon != std::string::npos)
            if (auto mixer = Resources::Load<AudioMixer>(output.substr(0, colon)))
                group = std::const_pointer_cast<AudioMixer>(mixer)->FindGroup(output.substr(colon + 1));
        if (!group) ctx.Error("no mixer group '" + output + "'");
        SetOutputAudioMixerGroup(std::move(group));
    }
}

}  // namespace engine
