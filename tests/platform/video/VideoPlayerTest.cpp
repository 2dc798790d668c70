/*
 * Checks video playback from the bytes of an Ogg file up to the drawn picture. Generated clips go
 * through the demuxer and the frame decoder on their own, and then through a VideoPlayer in a
 * headless world whose clock the tests advance. A frame's number can be read back from its grey
 * level, so a test compares the pixels with the frame the player reports. The bad clips serve both
 * the demuxer and the player, which must refuse them with the same message.
 */
#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestWorld.h"
#include "VideoTestClips.h"
#include "platform/GameObject.h"
#include "platform/audio/AudioEngine.h"
#include "platform/render/Canvas2D.h"
#include "platform/video/OggTheoraDemux.h"
#include "platform/video/TheoraDecoder.h"

namespace {

using engine::VideoPlayer;
using video_test::ClipShape;
using video_test::GreyOf;
using video_test::MakeClip;

/// The grey level of the top half of a converted frame.
int TopGrey(const std::uint32_t* px, int width, int height) { return static_cast<int>(px[(height / 4) * width + width / 2] & 0xFF); }

// Nine frames at 10 a second last 0.9 s, and an interval of 4 puts keyframes at 0, 4 and 8. The
// lookups cover frames between keyframes (3 and 6) and frames that are keyframes themselves (0 and
// 8).
TEST(OggTheoraDemux, ReadsPictureSoundAndKeyframes) {
    auto v = engine::DemuxOggTheora(MakeClip({.frames = 9, .keyframeInterval = 4}));
    EXPECT_EQ(v->pictureWidth, 64);
    EXPECT_EQ(v->pictureHeight, 48);
    EXPECT_EQ(v->FrameCount(), 9);
    EXPECT_DOUBLE_EQ(v->FrameRate(), 10.0);
    EXPECT_DOUBLE_EQ(v->LengthSeconds(), 0.9);
    EXPECT_EQ(v->soundRate, 22050);
    EXPECT_EQ(v->soundChannels, 1);
    EXPECT_NEAR(static_cast<double>(v->sound.size()) / 22050, 0.9, 0.01);
    EXPECT_EQ(v->KeyframeAtOrBefore(0), 0);
    EXPECT_EQ(v->KeyframeAtOrBefore(3), 0);
    EXPECT_EQ(v->KeyframeAtOrBefore(6), 4);
    EXPECT_EQ(v->KeyframeAtOrBefore(8), 8);
}

// Each Decode moves on one frame, and the call after the last frame returns false. Successive
// frames differ by 11 grey levels, so a tolerance of 6 absorbs compression loss yet still catches
// a picture that is one frame off.
TEST(TheoraDecoder, DecodesEveryFrameUprightAndSeeksThroughKeyframes) {
    auto v = engine::DemuxOggTheora(MakeClip({.frames = 12, .keyframeInterval = 4}));
    engine::TheoraDecoder dec(v);
    std::vector<std::uint32_t> px(64 * 48);
    for (int f = 0; f < 12; ++f) {
        ASSERT_TRUE(dec.Decode(px.data()));
        EXPECT_NEAR(TopGrey(px.data(), 64, 48), GreyOf(f), 6) << "frame " << f;
        // Row 40 of 48 lies in the lower half. An upside-down picture would be grey here, with red
        // equal to blue, and could not pass both checks.
        const std::uint32_t bottom = px[40 * 64 + 32];
        EXPECT_LT(bottom & 0xFF, 40u);             // red: the bottom half is blue
        EXPECT_GT((bottom >> 16) & 0xFF, 200u);    // blue
    }
    EXPECT_FALSE(dec.Decode(px.data()));
    // Back to frame 6: decoding starts at keyframe 4, and frames 4 and 5 come first.
    EXPECT_EQ(dec.SeekToKeyframe(6), 4);
    // A null target still advances the stream, so the frames on the way to the wanted one need no
    // pixel buffer.
    ASSERT_TRUE(dec.Decode(nullptr));
    ASSERT_TRUE(dec.Decode(nullptr));
    ASSERT_TRUE(dec.Decode(px.data()));
    EXPECT_NEAR(TopGrey(px.data(), 64, 48), GreyOf(6), 6);
}

// Luma 126 gives (126 - 16) * 255 / 219 = 128.08, hence 128. All four pixels share the one chroma
// sample, and alpha must come out opaque.
TEST(YuvConversion, StudioRangeMapsToFullRange) {
    // Luma 16 and 235 are black and white; neutral chroma keeps grey grey.
    const std::uint8_t y[4] = {16, 235, 126, 126}, cb[1] = {128}, cr[1] = {128};
    engine::YuvPlane planes[3] = {{2, 2, 2, y}, {1, 1, 1, cb}, {1, 1, 1, cr}};
    std::uint32_t out[4];
    engine::ConvertYuvToRgba(planes, 0, 0, 2, 2, out);
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], 0xFFFFFFFFu);
    EXPECT_EQ(out[2] & 0xFF, 128u);
    EXPECT_EQ(out[2] >> 24, 255u);
}

// The converter against the plain formula, pixel for pixel, for each chroma layout and a picture
// region that starts on an odd column and row of its frame (where shared chroma is easy to misread).
TEST(YuvConversion, EveryLayoutAndOffsetMatchesTheFormula) {
    struct Layout {
        int xShift, yShift;
    };
    // The region ends before column 32 and row 20, inside the 37x23 frame. The odd frame size
    // makes subsampled chroma planes round up: with both shifts at 1 they are 19x12, because the
    // last luma column and row still need a sample.
    const int fw = 37, fh = 23, px = 3, py = 5, w = 29, h = 15;
    std::uint32_t seed = 12345;
    // The fixed seed gives the same bytes on each run. Unsigned arithmetic wraps by definition,
    // and the top byte is taken because the low bits of such a generator repeat after short
    // periods.
    auto next = [&seed] { return static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24); };
    for (const Layout layout : {Layout{1, 1}, Layout{1, 0}, Layout{0, 0}}) {
        const int cw = (fw + layout.xShift) >> layout.xShift, ch = (fh + layout.yShift) >> layout.yShift;
        std::vector<std::uint8_t> y(static_cast<std::size_t>(fw * fh)), u(static_cast<std::size_t>(cw * ch)), v(u.size());
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane) b = next();
        engine::YuvPlane planes[3] = {{fw, fh, fw, y.data()}, {cw, ch, cw, u.data()}, {cw, ch, cw, v.data()}};
        std::vector<std::uint32_t> out(static_cast<std::size_t>(w * h));
        engine::ConvertYuvToRgba(planes, px, py, w, h, out.data());
        int wrong = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                const int fx = px + c, fy = py + r;
                // Chroma is looked up by the position in the frame, not in the region. The first
                // pixel is at frame column 3, row 5; shifts of 1 give chroma column 1, row 2 and
                // index 2 * 19 + 1 = 39. Halving c and r instead would pair the wrong neighbours.
                const int ci = (fy >> layout.yShift) * cw + (fx >> layout.xShift);
                const double l = 255.0 / 219 * (y[static_cast<std::size_t>(fy * fw + fx)] - 16);
                const double cb = 255.0 / 224 * (u[static_cast<std::size_t>(ci)] - 128);
                const double cr = 255.0 / 224 * (v[static_cast<std::size_t>(ci)] - 128);
                const double want[3] = {l + 1.402 * cr, l - 0.344136 * cb - 0.714136 * cr, l + 1.772 * cb};
                const std::uint32_t got = out[static_cast<std::size_t>(r * w + c)];
                for (int k = 0; k < 3; ++k) {
                    const int g = static_cast<int>((got >> (8 * k)) & 0xFF);
                    // Random bytes leave the studio range (luma 255 with neutral chroma gives
                    // 278), so the expected value is clamped too. A difference of 1 leaves room
                    // for a converter that rounds differently from this floating-point formula.
                    if (std::abs(g - std::clamp(static_cast<int>(std::lround(want[k])), 0, 255)) > 1) ++wrong;
                }
                if ((got >> 24) != 0xFF) ++wrong;
            }
        EXPECT_EQ(wrong, 0) << "chroma shift " << layout.xShift << "," << layout.yShift;
    }
}

// Cuts just before the last page marker, so the bytes end on a page boundary with no half page to
// give the cut away. Without a marker, rfind returns npos and the string comes back whole.
std::string CutLastPage(std::string bytes) { return bytes.substr(0, bytes.rfind("OggS")); }

// One unusable input. The label also names the clip in the player test, and the message is matched
// as a part of the error text, not as the whole of it.
struct BadClip {
    const char* label;
    std::string bytes;
    const char* message;
};

std::vector<BadClip> BadClips() {
    std::string good = MakeClip();
    std::string flipped = good;
    // XOR with a nonzero value changes the byte whatever it held, and the length stays the same,
    // which sets this case apart from the truncated ones.
    flipped[flipped.size() / 2] ^= 0x5A;
    return {
        {"not_ogg", "RIFF....WAVEfmt this is not a video at all", "not an Ogg file"},
        {"empty", "", "not an Ogg file"},
        {"cut_mid_page", good.substr(0, good.size() * 2 / 3), "truncated"},
        {"cut_at_page", CutLastPage(good), "truncated"},
        {"headers_only", good.substr(0, 200), "truncated"},
        {"no_vorbis", MakeClip({.soundChannels = 0}), "no Vorbis sound track"},
        {"zero_frames", MakeClip({.frames = 0}), "no frames"},
        {"damaged_byte", flipped, "damaged"},
    };
}

// An exception of another type isn't caught here and fails the test, so a refusal has to be a
// VideoFormatError. ADD_FAILURE lets the loop go on to the remaining clips.
TEST(OggTheoraDemux, RefusesBadFilesWithAClearMessage) {
    for (const BadClip& c : BadClips()) {
        try {
            engine::DemuxOggTheora(c.bytes);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const engine::VideoFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.label << ": " << e.what();
        }
    }
}

// The scale is 1080 / 600 = 1.8 by height and 1920 / 800 = 2.4 by width. FitInside takes the
// smaller: 1440x1080, with (1920 - 1440) / 2 = 240 free on each side. FitOutside takes the larger:
// 1920x1440, which overhangs by 180 at the top and bottom.
TEST(FitVideoRect, EachModePlacesThePicture) {
    using M = engine::VideoAspectRatio;
    struct Case {
        M mode;
        engine::RectF want;
    } cases[] = {
        // A 4:3 picture of 800x600 on a 1920x1080 screen.
        {M::FitVertically, {240, 0, 1440, 1080}},
        {M::FitHorizontally, {0, -180, 1920, 1440}},
        {M::FitInside, {240, 0, 1440, 1080}},
        {M::FitOutside, {0, -180, 1920, 1440}},
        {M::Stretch, {0, 0, 1920, 1080}},
        {M::NoScaling, {560, 240, 800, 600}},
    };
    for (const Case& c : cases) {
        const engine::RectF r = engine::FitVideoRect(c.mode, 800, 600, 1920, 1080);
        EXPECT_NEAR(r.x, c.want.x, 0.01) << static_cast<int>(c.mode);
        EXPECT_NEAR(r.y, c.want.y, 0.01) << static_cast<int>(c.mode);
        EXPECT_NEAR(r.w, c.want.w, 0.01) << static_cast<int>(c.mode);
        EXPECT_NEAR(r.h, c.want.h, 0.01) << static_cast<int>(c.mode);
    }
    // A picture without a size has no scale to work out, so the default rectangle is expected.
    EXPECT_EQ(engine::FitVideoRect(M::FitInside, 0, 0, 1920, 1080), engine::RectF{});
}

// The counters and the error list are shared by the players a test makes, so a test with several
// must clear them or expect a sum.
class VideoPlayerTest : public testing_support::TestWorld {
protected:
    // The listeners are attached before the caller can start the player, so the counts cover its
    // whole run. The name comes back in error texts as name.ogv, which the bad-file test looks
    // for.
    VideoPlayer* MakePlayer(const std::string& bytes, const std::string& name = "clip") {
        auto* go = engine::GameObject::Create("Video");
        auto* p = go->AddComponent<VideoPlayer>();
        p->SetClip(engine::VideoClip::FromBytes(name, name + ".ogv", bytes));
        p->prepareCompleted.AddListener([this] { ++prepared; });
        p->started.AddListener([this] { ++startedCount; });
        p->loopPointReached.AddListener([this] { ++loops; });
        p->errorReceived.AddListener([this](std::string m) { errors.push_back(std::move(m)); });
        return p;
    }
    // Gives -1 while there is no texture. GreyOf starts at 16, so -1 can't pass for a frame within
    // the tolerance of 6.
    int Grey(const VideoPlayer& p) const {
        const auto& t = p.texture();
        return t ? TopGrey(t->Pixels(), t->Width(), t->Height()) : -1;
    }

    int prepared = 0, startedCount = 0, loops = 0;
    std::vector<std::string> errors;
};

// Play on an unprepared clip raises nothing by itself; the next frame both prepares and starts it.
// The loop point is raised at the end of a clip that doesn't loop too. The time then rests at the
// full 2.0 s, although the last picture, frame 19, was due from 1.9 s.
TEST_F(VideoPlayerTest, PreparesPlaysInStepWithGameTimeAndStopsAtTheEnd) {
    VideoPlayer* p = MakePlayer(MakeClip({.frames = 20}));
    p->Play();  // prepares first, then plays
    EXPECT_EQ(prepared, 0);
    RunFrames(1);
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(startedCount, 1);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_DOUBLE_EQ(p->length(), 2.0);
    EXPECT_EQ(p->frame(), 0);

    // Frame 7 is due from 0.7 s of play.
    RunFor(0.75);
    EXPECT_NEAR(p->time(), 0.75, 1e-3);
    EXPECT_EQ(p->frame(), 7);
    EXPECT_NEAR(Grey(*p), GreyOf(7), 6);
    EXPECT_EQ(p->stats().framesDropped, 0);

    RunFor(1.5);
    EXPECT_EQ(loops, 1);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->frame(), 19);  // the last picture stays
    EXPECT_DOUBLE_EQ(p->time(), 2.0);
    EXPECT_TRUE(errors.empty());

    // Play after the end starts over.
    p->Play();
    RunFrames(2);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_LT(p->time(), 0.1);
    EXPECT_EQ(startedCount, 2);
}

TEST_F(VideoPlayerTest, LoopingGoesOnFromTheStartAndRaisesTheLoopPointEachTime) {
    VideoPlayer* p = MakePlayer(MakeClip({.frames = 5}));
    p->isLooping = true;
    p->Play();
    RunFor(0.05);
    // Together with the 0.05 s above, this crosses the end at 0.5 and 1.0 s and stops about
    // halfway through the third pass, so the count of 2 has a margin on both sides.
    RunFor(1.2);  // 0.5 s a pass
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_LT(p->time(), 0.5);
}

TEST_F(VideoPlayerTest, PauseHoldsAndSeekingShowsTheFrameThere) {
    VideoPlayer* p = MakePlayer(MakeClip({.frames = 20, .keyframeInterval = 8}));
    p->Play();
    RunFor(0.3);
    p->Pause();
    const double held = p->time();
    RunFor(0.5);
    EXPECT_DOUBLE_EQ(p->time(), held);
    EXPECT_FALSE(p->isPlaying());

    // Between keyframes, backwards and forwards; headless shows the new frame at once.
    for (double t : {1.35, 0.55, 1.95, 0.0}) {
        // Keyframes lie at 0, 8 and 16. At 1.35 s frame 13 is wanted, so the frames from 8 on must
        // be decoded first; showing the keyframe itself would give grey 104 instead of 159.
        p->SetTime(t);
        EXPECT_EQ(p->frame(), static_cast<long>(t * 10 + 1e-6)) << t;
        EXPECT_NEAR(Grey(*p), GreyOf(static_cast<int>(t * 10 + 1e-6)), 6) << t;
    }
    // A time past the end is held to the length. The next SetTime moves the player off the end, so
    // Play goes on from 0.5 s instead of starting over.
    p->SetTime(99);
    EXPECT_DOUBLE_EQ(p->time(), 2.0);
    p->SetTime(0.5);
    p->Play();
    RunFor(0.2);
    EXPECT_NEAR(p->time(), 0.7, 1e-3);
    EXPECT_EQ(p->frame(), 7);
}

TEST_F(VideoPlayerTest, AFrameLateByMoreThanOneIsDroppedNotShown) {
    VideoPlayer* p = MakePlayer(MakeClip({.frames = 20}));
    p->Play();
    RunFrames(1);
    ASSERT_EQ(p->frame(), 0);
    // A long frame (a stall): frames 1 to 3 are due and gone by the time the picture is drawn.
    engine().Tick(0.45f);
    // At 0.45 s frame 4 is due. Frames 0 and 4 count as shown and 1 to 3 as dropped, so the two
    // counters together account for all five.
    EXPECT_EQ(p->frame(), 4);
    EXPECT_EQ(p->stats().framesDropped, 3);
    EXPECT_EQ(p->stats().framesShown, 2);
}

TEST_F(VideoPlayerTest, BadFilesRaiseTheErrorEventAndNeverPlay) {
    for (const BadClip& c : BadClips()) {
        // Emptied for each clip, so that the check for exactly one error below applies to this
        // player. Running two frames would reveal an error that is raised again on the second.
        errors.clear();
        VideoPlayer* p = MakePlayer(c.bytes, c.label);
        p->Play();
        RunFrames(2);
        ASSERT_EQ(errors.size(), 1u) << c.label;
        EXPECT_NE(errors[0].find(std::string(c.label) + ".ogv"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
        EXPECT_FALSE(p->isPlaying());
        EXPECT_FALSE(p->isPrepared());
        EXPECT_TRUE(HasLineContaining(c.message));
    }
    EXPECT_EQ(prepared, 0);
}

TEST_F(VideoPlayerTest, TheSoundPlaysThroughTheMixer) {
    engine::AudioEngine* audio = engine::AudioEngine::Instance();
    ASSERT_NE(audio, nullptr);
    audio->StartRecording();
    VideoPlayer* p = MakePlayer(MakeClip({.frames = 10}));
    p->Play();
    RunFor(0.5);
    EXPECT_EQ(audio->playingVoiceCount(), 1);
    p->Pause();
    EXPECT_EQ(audio->playingVoiceCount(), 0);
    p->Play();
    // The clip lasts 1.0 s and about half has been played, so 0.8 s more runs past its end.
    RunFor(0.8);
    EXPECT_EQ(audio->playingVoiceCount(), 0);  // the sound ended with the clip
    EXPECT_FALSE(p->isPlaying());
}

TEST_F(VideoPlayerTest, DrawsThePictureFittedIntoTheFrame) {
    VideoPlayer* p = MakePlayer(MakeClip({.frames = 4}));
    p->aspectRatio = engine::VideoAspectRatio::FitInside;
    p->Prepare();
    RunFrames(1);
    ASSERT_TRUE(p->texture());
    engine::RenderTarget target(320, 120);
    engine::Canvas2D canvas(target);
    // Green is in neither the picture nor the bars, so black at the sides shows that DrawWorld
    // paints them itself.
    canvas.Clear(engine::Rgba{0, 255, 0, 255});
    p->DrawWorld(canvas, {});
    // 64x48 fitted to a 120-pixel height: 160 wide, centred, black bars at the sides.
    EXPECT_EQ(target.ReadPixel(10, 60), engine::Rgba::Black());
    EXPECT_EQ(target.ReadPixel(310, 60), engine::Rgba::Black());
    // At a scale of 2.5 the picture covers columns 80 to 239, and target rows 20 and 100 fall on
    // picture rows 8 and 40, one in each half.
    EXPECT_NEAR(target.ReadPixel(160, 20).r, GreyOf(0), 8);
    EXPECT_GT(target.ReadPixel(160, 100).b, 200);
}

}  // namespace
