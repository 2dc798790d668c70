#include "platform/render/Sprite.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include "ReferenceScenes.h"
#include "RenderTestUtil.h"
#include "platform/render/SpriteAssets.h"

namespace engine {
namespace {

// Pixels of a PNG as straight-alpha colours.
std::vector<Rgba> ReadPng(const std::string& path, int& w, int& h) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    w = rgba->w, h = rgba->h;
    std::vector<Rgba> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
        for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    SDL_FreeSurface(rgba);
    return px;
}

struct Difference {
    int pixels = 0, worst = 0;
};

Difference Compare(const RenderTarget& frame, const std::vector<Rgba>& reference) {
    Difference d;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            const Rgba a = frame.ReadPixel(x, y), b = reference[static_cast<std::size_t>(y) * frame.Width() + x];
            const int diff = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
            if (diff) ++d.pixels, d.worst = std::max(d.worst, diff);
        }
    return d;
}

// The reference pictures were drawn by the renderer before tile skipping, trimming and
// banded drawing (commit 1548f23). Every path gives them back exactly: straight and mirrored
// copies, axis-aligned scales and turns, trimmed or not, on one thread or four. (A trimmed
// sprite is drawn through the window of its whole rect, so its sampling and edge coverage
// are the untrimmed ones; the clear texels cut away read as the zeros they were.)
TEST(Sprite, TrimmedSpritesDrawTheReferencePictures) {
    struct Case {
        std::string frame;
        bool trim;
        int threads;
        int tolerance;
    };
    const Case cases[] = {
        {"sprites_straight", false, 1, 0}, {"sprites_straight", true, 1, 0}, {"sprites_straight", true, 4, 0},
        {"sprites_turned", false, 1, 0},   {"sprites_turned", true, 1, 0},   {"sprites_turned", true, 4, 0},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        const auto reference = ReadPng(test::DataFile("reference/" + c.frame + ".png"), w, h);
        ASSERT_EQ(w, test::kReferenceWidth) << c.frame;
        RenderTarget frame(w, h);
        Canvas2D canvas(frame);
        canvas.BeginRecording();
        const auto drawn = test::DrawReferenceFrame(c.frame, canvas, MAKEOVER_RENDER_TEST_DATA,
                                 [&](SpritePtr s) { return c.trim ? Sprite::Trim(s) : s; });
        canvas.Replay(c.threads);
        const Difference d = Compare(frame, reference);
        if (std::getenv("SPRITE_TEST_DIFF")) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const Rgba a = frame.ReadPixel(x, y), b = reference[static_cast<std::size_t>(y) * w + x];
                    if (a != b) std::printf("diff %s%d %d %d %d: %d,%d,%d,%d vs %d,%d,%d,%d\n", c.frame.c_str(), c.trim, c.threads, x, y, a.r, a.g, a.b, a.a, b.r, b.g, b.b, b.a);
                }
        }
        EXPECT_LE(d.worst, c.tolerance) << c.frame << (c.trim ? " trimmed" : "") << ", " << c.threads << " threads: "
                                        << d.pixels << " pixels differ";
        if (c.tolerance == 0) {
            EXPECT_EQ(d.pixels, 0) << c.frame;
        }
        if (c.trim && c.threads == 4) frame.SavePng((test::RenderTempDir() / (c.frame + "_trimmed.png")).string());
    }
}

TEST(Sprite, TrimKeepsTheSpritesPlaceAndHoldsOnlyTheVisibleTexels) {
    test::LogCapture log;
    const SpritePtr eyes = ShapeSprite::FromString(test::kEyesLayer, "eyes");
    ASSERT_TRUE(eyes);
    const SpritePtr trimmed = Sprite::Trim(eyes);
    ASSERT_NE(trimmed, eyes);
    EXPECT_TRUE(trimmed->Trimmed());
    EXPECT_EQ(trimmed->Rect().w, 600);
    EXPECT_EQ(trimmed->Rect().h, 640);
    EXPECT_EQ(trimmed->PivotPixels(), eyes->PivotPixels());
    EXPECT_EQ(trimmed->WorldSize(), eyes->WorldSize());
    EXPECT_EQ(trimmed->Name(), "eyes");
    // The eyes and the mouth span about 220 x 150 of the 600 x 640 canvas.
    EXPECT_LT(trimmed->GetTexture()->Bytes() * 8, eyes->GetTexture()->Bytes());
    // Every texel is still there, at the same place, read through the window of the rect.
    const PixelRect window = trimmed->TexelWindow({0, 0, 600, 640});
    EXPECT_EQ(window.w, 600);
    const Texture& full = *eyes->GetTexture();
    const Texture& part = *trimmed->GetTexture();
    int visible = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 600; ++x) {
            const int tx = window.x + x, ty = window.y + y;
            const bool inside = tx >= 0 && ty >= 0 && tx < part.Width() && ty < part.Height();
            ASSERT_EQ(inside ? part.At(tx, ty) : 0u, full.At(x, y)) << x << "," << y;
            visible += full.At(x, y) != 0;
            // The stored block keeps a clear texel at each cut side.
            if (inside && (tx == 0 || ty == 0 || tx == part.Width() - 1 || ty == part.Height() - 1)) {
                ASSERT_EQ(part.At(tx, ty), 0u) << tx << "," << ty;
            }
        }
    EXPECT_GT(visible, 0);
    EXPECT_EQ(log.ErrorCount(), 0u);
}

TEST(Sprite, TrimLeavesAloneWhatItCannotShrink) {
    // Full pictures, 9-slice boxes and a clear border too thin to pay keep their texture.
    const SpritePtr white = Sprite::White();
    EXPECT_EQ(Sprite::Trim(white), white);
    std::vector<std::uint32_t> px(40 * 40, 0);
    for (int y = 2; y < 38; ++y)
        for (int x = 2; x < 38; ++x) px[static_cast<std::size_t>(y) * 40 + x] = PackPixel(255, 0, 0, 255);
    auto framed = std::make_shared<const Texture>(40, 40, px);
    const SpritePtr thinBorder = Sprite::Create("thin", framed);
    EXPECT_EQ(Sprite::Trim(thinBorder), thinBorder);
    std::vector<std::uint32_t> dot(40 * 40, 0);
    dot[20 * 40 + 20] = PackPixel(255, 255, 255, 255);
    auto dotTex = std::make_shared<const Texture>(40, 40, dot);
    const SpritePtr sliced = Sprite::Create("box", dotTex, {.pivot = {0.5f, 0.5f}, .pixelsPerUnit = 100, .border = SpriteBorder{8, 8, 8, 8}});
    EXPECT_EQ(Sprite::Trim(sliced), sliced);
    EXPECT_EQ(Sprite::Trim(nullptr), nullptr);
    // A clear picture keeps one clear texel.
    const SpritePtr clear = Sprite::Trim(Sprite::Create("clear", std::make_shared<const Texture>(64, 64, std::vector<std::uint32_t>(64 * 64, 0))));
    EXPECT_EQ(clear->GetTexture()->Width() * clear->GetTexture()->Height(), 1);
    EXPECT_EQ(clear->Rect().w, 64);
    RenderTarget t(64, 64);
    Canvas2D c(t);
    c.DrawSprite(*clear, Vec2f{32, 32}, 10);
    EXPECT_EQ(test::CountInk(t, t.Bounds(), 1), 0);
}

TEST(Sprite, TheSameBytesShareOneTexture) {
    const std::string bytes = test::kEyesLayer;
    const SpritePtr a = SpriteFromBytes(bytes, "stage_1.zip:art/eyes.sprite.json");
    const SpritePtr b = SpriteFromBytes(bytes, "stage_2.zip:face/look.sprite.json");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetTexture(), b->GetTexture());
    EXPECT_EQ(a->Name(), "eyes");
    EXPECT_EQ(b->Name(), "look");
    EXPECT_TRUE(a->Trimmed());
    // Other bytes make another texture; once nobody holds a sprite its texture goes.
    SpritePtr c = SpriteFromBytes(std::string(bytes) + " ", "stage_3.zip:art/eyes.sprite.json");
    EXPECT_NE(c->GetTexture(), a->GetTexture());
    std::weak_ptr<const Texture> gone = c->GetTexture();
    c.reset();
    EXPECT_TRUE(gone.expired());
}

}  // namespace
}  // namespace engine
