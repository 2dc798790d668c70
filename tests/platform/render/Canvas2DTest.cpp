/*
 * Draws small generated textures, fills, text and sprites into targets in memory and reads the
 * pixels back. The early tests compare with colours worked out by hand, or let two drawing paths
 * check each other. The later ones draw one mixed frame directly and again through BeginRecording
 * and Replay, and compare the targets byte for byte. With damage tracking on, a replay is compared
 * with the picture before it, so the order of frames inside those tests matters.
 */
#include "platform/render/Canvas2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "RenderTestUtil.h"

namespace engine {
namespace {

using test::LogCapture;

// Asks for a straight-alpha colour per texel and stores it premultiplied, row by row with row 0 at
// the top. The width is widened before multiplying so the size is not computed in int.
std::shared_ptr<const Texture> MakeTexture(int w, int h, const std::function<Rgba(int, int)>& colour) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[static_cast<std::size_t>(y) * w + x] = PremultiplyPixel(colour(x, y));
    return std::make_shared<const Texture>(w, h, std::move(px));
}

// Eight distinct opaque colours on a 4x2 grid: any wrong mapping shows.
Rgba Cell(int x, int y) {
    // For x 0..3 and y 0..1 red runs 40..220, green is 30 or 180 and blue runs 200..80. All stay
    // within a byte; a wider grid would wrap and lose the distinct colours.
    return {static_cast<std::uint8_t>(40 + 60 * x), static_cast<std::uint8_t>(30 + 150 * y),
            static_cast<std::uint8_t>(200 - 40 * x), 255};
}

TEST(Canvas2D, UnscaledDrawSnapsToPixelsAndCopiesExactly) {
    RenderTarget t(40, 40);
    Canvas2D c(t);
    auto tex = MakeTexture(4, 2, Cell);
    // The position rounds to the nearest whole pixel, 10.4 to 10 and 20.6 to 21, so the texels are
    // copied without blending. The counter below proves the blit path was taken, and the clear
    // neighbours show that nothing was smeared over the edge.
    c.DrawTexture(*tex, {0, 0, 4, 2}, PixelTransform::Translate(10.4f, 20.6f));
    EXPECT_EQ(c.Stats().fastBlits, 1u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(t.ReadPixel(10 + x, 21 + y), Cell(x, y)) << x << "," << y;
    EXPECT_EQ(t.ReadPixel(9, 21).a, 0);
    EXPECT_EQ(t.ReadPixel(14, 21).a, 0);
    EXPECT_EQ(t.ReadPixel(10, 20).a, 0);
}

// One transform about the origin; the test adds the move to the middle of the target. The name
// becomes part of the test's name, so it must be unique and made of characters gtest accepts
// there.
struct TransformCase {
    const char* name;
    PixelTransform m;
};

class Transforms : public ::testing::TestWithParam<TransformCase> {};

// Every texel centre must land on a target pixel showing that texel, whatever
// path (fast blit, axis-scaled, general) the transform takes.
TEST_P(Transforms, EveryTexelLandsWhereTheTransformSendsIt) {
    const TransformCase& tc = GetParam();
    RenderTarget t(64, 64);
    Canvas2D c(t);
    auto tex = MakeTexture(4, 2, Cell);
    // The factor on the right acts first, so the case turns or mirrors about the origin and the
    // result is then moved to (32, 32). Without that move, mirrored and turned cases would fall at
    // negative coordinates, off the target.
    const PixelTransform m = PixelTransform::Translate(32, 32) * tc.m;
    c.DrawTexture(*tex, {0, 0, 4, 2}, m, Rgba::White(), Sampling::Nearest);
    for (int v = 0; v < 2; ++v)
        for (int u = 0; u < 4; ++u) {
            // Sends the texel's centre through the same transform and looks at the pixel
            // containing it. For mirrorScaled, texel (0, 0) has its centre at (0.5, 0.5), which
            // goes to (-1.5, 1) and then (30.5, 33), so pixel (30, 33) must show it.
            const Vec2f p = m.Apply({static_cast<float>(u) + 0.5f, static_cast<float>(v) + 0.5f});
            const int px = static_cast<int>(std::floor(p.x)), py = static_cast<int>(std::floor(p.y));
            EXPECT_EQ(t.ReadPixel(px, py), Cell(u, v)) << tc.name << " texel " << u << "," << v << " at " << px << "," << py;
        }
}

// The cases cover plain quarter turns and mirrors, the same with scaling, and 30 degrees, which no
// axis-aligned path can handle. A new drawing path needs a case here that reaches it.
INSTANTIATE_TEST_SUITE_P(
    Canvas2D, Transforms,
    ::testing::Values(TransformCase{"identity", PixelTransform::Identity()}, TransformCase{"rot90", PixelTransform::Rotate(90)},
                      TransformCase{"rot180", PixelTransform::Rotate(180)}, TransformCase{"rot270", PixelTransform::Rotate(-90)},
                      TransformCase{"mirrorX", PixelTransform::Scale(-1, 1)}, TransformCase{"mirrorY", PixelTransform::Scale(1, -1)},
                      TransformCase{"mirrorScaled", PixelTransform::Scale(-3, 2)},
                      TransformCase{"rot90Scaled", PixelTransform::Rotate(90) * PixelTransform::Scale(3, 3)},
                      TransformCase{"rot30", PixelTransform::Rotate(30) * PixelTransform::Scale(4, 4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas2D, RotatedBilinearMatchesTheAxisAlignedPath) {
    // A quarter turn of a texture equals its transpose mirrored: the general path
    // and the axis-aligned path must then agree pixel for pixel.
    auto colour = [](int x, int y) {
        // Mixes the coordinates into noise, so a sample taken one texel off shows up. The products
        // are signed and fit in int for x up to 29 and y up to 110, which is ample for this 9 x 6
        // texture; a larger one would need unsigned factors. Alpha stays within 128..255, so
        // blending is exercised and each texel leaves a visible mark.
        const std::uint32_t h = static_cast<std::uint32_t>(x * 73856093 ^ y * 19349663) * 2654435761u;
        return Rgba{static_cast<std::uint8_t>(h >> 24), static_cast<std::uint8_t>(h >> 16), static_cast<std::uint8_t>(h >> 8),
                    static_cast<std::uint8_t>(128 + ((h >> 1) & 127))};
    };
    auto tex = MakeTexture(9, 6, colour);
    auto transposed = MakeTexture(6, 9, [&](int x, int y) { return colour(y, x); });
    RenderTarget general(80, 80), axis(80, 80);
    Canvas2D g(general), a(axis);
    // Rotate(90) sends (x, y) to (-y, x), so texel (x, y) lands at (-3y, 3x) from the anchor. In
    // the transposed texture the same colour sits at (y, x), and Scale(-3, 3) sends it to (-3y,
    // 3x) as well.
    g.DrawTexture(*tex, {0, 0, 9, 6}, PixelTransform::Translate(60, 5) * PixelTransform::Rotate(90) * PixelTransform::Scale(3, 3));
    a.DrawTexture(*transposed, {0, 0, 6, 9}, PixelTransform::Translate(60, 5) * PixelTransform::Scale(-3, 3));
    // These two counters make sure the draws really took different paths. If both took the same
    // one, the comparison below would prove nothing.
    EXPECT_EQ(g.Stats().transformedDraws, 1u);
    EXPECT_EQ(a.Stats().scaledDraws, 1u);
    int compared = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const Rgba p = general.ReadPixel(x, y), q = axis.ReadPixel(x, y);
            compared += p.a > 0;
            // The paths may round differently, so a difference of up to 3 is allowed.
            ASSERT_TRUE(test::Near(p, q, 3)) << x << "," << y << " " << test::Describe(p) << " vs " << test::Describe(q);
        }
    // 6 texels by 3 is 18 wide and 9 by 3 is 27 high. The count keeps two empty targets from
    // passing as equal.
    EXPECT_EQ(compared, 18 * 27);
}

TEST(Canvas2D, QuarterTurnIsClockwiseOnScreen) {
    RenderTarget t(20, 20);
    Canvas2D c(t);
    // Left half red, right half green; turned 90 degrees the red half ends on top.
    auto tex = MakeTexture(4, 2, [](int x, int) { return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255}; });
    // The turn sends (x, y) to (-y, x), so the 4 x 2 texture covers x 8..10 and y 5..9 on screen.
    // The red texels, x 0 and 1, fill rows 5 and 6, the green ones rows 7 and 8. The three clear
    // pixels lie just right of, left of and below that area.
    c.DrawTexture(*tex, {0, 0, 4, 2}, PixelTransform::Translate(10, 5) * PixelTransform::Rotate(90), Rgba::White(), Sampling::Nearest);
    EXPECT_EQ(t.ReadPixel(9, 5), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(t.ReadPixel(8, 8), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(t.ReadPixel(10, 6).a, 0);
    EXPECT_EQ(t.ReadPixel(7, 6).a, 0);
    EXPECT_EQ(t.ReadPixel(9, 9).a, 0);
}

TEST(Canvas2D, BilinearUpscaleBlendsNeighbours) {
    RenderTarget t(8, 1);
    Canvas2D c(t);
    auto tex = MakeTexture(2, 1, [](int x, int) { return x == 0 ? Rgba::Black() : Rgba::White(); });
    // Texel centres land at x 2 and 6. Pixels before 2 stay black, pixels after 6 stay white, and
    // those between blend: pixel 4 has its centre at 4.5, so (4.5 - 2) / 4 = 0.625, about 159.
    c.DrawTexture(*tex, {0, 0, 2, 1}, PixelTransform::Scale(4, 1));
    // Starts below any channel value so the first pixel passes; from there on red may not fall
    // from left to right.
    int last = -1;
    for (int x = 0; x < 8; ++x) {
        const Rgba p = t.ReadPixel(x, 0);
        EXPECT_EQ(p.a, 255);
        EXPECT_GE(p.r, last);
        last = p.r;
    }
    EXPECT_EQ(t.ReadPixel(0, 0).r, 0);
    EXPECT_EQ(t.ReadPixel(7, 0).r, 255);
    EXPECT_GT(t.ReadPixel(4, 0).r, 60);
    EXPECT_LT(t.ReadPixel(4, 0).r, 200);
}

// All four colours use straight alpha, and the expected one is what ReadPixel gives back, not the
// premultiplied value in the target.
struct BlendCase {
    const char* name;
    Rgba background, source, tint, expected;
};

class Blending : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blending, SourceOverWithTint) {
    const BlendCase& b = GetParam();
    for (float scale : {1.0f, 2.0f}) {  // the fast blit and the scaled path share the maths
        RenderTarget t(8, 8);
        t.Clear(b.background);
        Canvas2D c(t);
        auto tex = MakeTexture(4, 4, [&](int, int) { return b.source; });
        // Pixel (1, 1) lies well inside the picture at both scales, so edge coverage plays no part
        // in the result.
        c.DrawTexture(*tex, {0, 0, 4, 4}, PixelTransform::Scale(scale, scale), b.tint);
        EXPECT_TRUE(test::Near(t.ReadPixel(1, 1), b.expected, 1))
            << b.name << " scale " << scale << " got " << test::Describe(t.ReadPixel(1, 1));
    }
}

// The tint multiplies the source channel by channel, alpha included, before blending. In both_half
// the alpha is about 0.5 * 0.5 = 0.25 and only green survives the tint, so green is 0.25 * 255,
// about 64, and the blue behind keeps 0.75 * 255, about 191. Over a transparent background the
// source must come back with its own colour, not darkened by its alpha.
INSTANTIATE_TEST_SUITE_P(
    Canvas2D, Blending,
    ::testing::Values(
        BlendCase{"opaque", {0, 0, 255, 255}, {10, 20, 30, 255}, Rgba::White(), {10, 20, 30, 255}},
        BlendCase{"tint_half_red", {0, 0, 255, 255}, Rgba::White(), {255, 0, 0, 128}, {128, 0, 127, 255}},
        BlendCase{"source_half", {0, 0, 255, 255}, {255, 255, 255, 128}, Rgba::White(), {128, 128, 255, 255}},
        BlendCase{"both_half", {0, 0, 255, 255}, {255, 255, 255, 128}, {0, 255, 0, 128}, {0, 64, 191, 255}},
        BlendCase{"tint_zero", {0, 0, 255, 255}, Rgba::White(), {255, 255, 255, 0}, {0, 0, 255, 255}},
        BlendCase{"over_transparent", {0, 0, 0, 0}, Rgba::White(), {255, 0, 0, 128}, {255, 0, 0, 128}},
        BlendCase{"half_over_half", {0, 0, 0, 0}, {0, 0, 255, 128}, Rgba::White(), {0, 0, 255, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas2D, HalfOverHalfAddsAlpha) {
    RenderTarget t(4, 4);
    Canvas2D c(t);
    c.FillRect({0, 0, 4, 4}, {255, 0, 0, 128});
    // The second fill leaves half of the first: 0.25 red and 0.5 blue, premultiplied, with alpha
    // 0.75. Read back as straight colour that is 0.25 / 0.75 = 1/3 red, or 85, and 2/3 blue, or
    // 170.
    c.FillRect({0, 0, 4, 4}, {0, 0, 255, 128});
    const Rgba p = t.ReadPixel(1, 1);
    EXPECT_NEAR(p.a, 192, 1);  // 1 - (1 - 0.5)^2
    EXPECT_NEAR(p.r, 85, 2);   // red shows through the blue by a third
    EXPECT_NEAR(p.b, 170, 2);
}

TEST(Canvas2D, ClipRectsNestAndLimitEveryKindOfDraw) {
    RenderTarget t(50, 50);
    Canvas2D c(t);
    c.PushClip({10, 10, 20, 20});
    c.FillRect({0, 0, 50, 50}, {255, 0, 0, 255});
    // The fill is larger than the clip, so exactly 20 * 20 = 400 pixels may be inked. The clip
    // ends before x 30, which the last probe below checks.
    EXPECT_EQ(test::CountInk(t, t.Bounds(), 1), 400);
    EXPECT_EQ(t.ReadPixel(10, 10).a, 255);
    EXPECT_EQ(t.ReadPixel(9, 10).a, 0);
    EXPECT_EQ(t.ReadPixel(30, 29).a, 0);

    t.Clear(Rgba::Transparent());
    // A nested clip is cut with the one around it: x 20..50 meets 10..30 and y 0..50 meets 10..30,
    // leaving 10 x 20 pixels at (20, 10). It can shrink the area but not widen it.
    c.PushClip({20, 0, 30, 50});
    EXPECT_EQ(c.Clip(), (PixelRect{20, 10, 10, 20}));
    auto tex = MakeTexture(10, 10, [](int, int) { return Rgba::White(); });
    // Centres the texture on the origin, enlarges it to 50 x 50, turns it and moves it to (25,
    // 25), so it reaches past the clip on all sides. The next draws do the same for the scaled
    // path, the unscaled blit and text, since each path has to honour the clip.
    c.DrawTexture(*tex, {0, 0, 10, 10}, PixelTransform::Translate(25, 25) * PixelTransform::Rotate(45) * PixelTransform::Scale(5, 5) *
                                             PixelTransform::Translate(-5, -5));
    c.DrawTexture(*tex, {0, 0, 10, 10}, PixelTransform::Scale(5, 5));
    c.DrawTexture(*tex, {0, 0, 10, 10}, PixelTransform::Translate(15, 15));
    TextStyle style;
    style.size = 40;
    c.DrawText("WWW", Vec2f{0, 0}, style, Rgba::White());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            if (!PixelRect{20, 10, 10, 20}.Contains(x, y)) {
                ASSERT_EQ(t.ReadPixel(x, y).a, 0) << x << "," << y;
            }
        }
    // The clip holds 200 pixels. Asking for most of them to be inked rules out a clip that passes
    // the check above by drawing nothing.
    EXPECT_GT(test::CountInk(t, {20, 10, 10, 20}), 150);

    c.PopClip();
    EXPECT_EQ(c.Clip(), (PixelRect{10, 10, 20, 20}));
    c.PopClip();
    EXPECT_EQ(c.Clip(), t.Bounds());
    c.PopClip();  // an extra pop is harmless
    EXPECT_EQ(c.Clip(), t.Bounds());
}

TEST(Canvas2D, FillRectAntiAliasesFractionalEdges) {
    RenderTarget t(30, 20);
    Canvas2D c(t);
    // The fill covers x 10.5..20.5, so pixels 10 and 20 are half covered and get about half the
    // alpha, 128. In y the edges are whole, so row 15 stays empty.
    c.FillRect({10.5f, 10, 10, 5}, {255, 0, 0, 255});
    EXPECT_NEAR(t.ReadPixel(10, 12).a, 128, 1);
    EXPECT_EQ(t.ReadPixel(11, 12), (Rgba{255, 0, 0, 255}));
    EXPECT_NEAR(t.ReadPixel(20, 12).a, 128, 1);
    EXPECT_EQ(t.ReadPixel(21, 12).a, 0);
    EXPECT_EQ(t.ReadPixel(15, 15).a, 0);
}

TEST(Canvas2D, SpritePivotIsPlacedAtThePosition) {
    RenderTarget t(100, 100);
    Canvas2D c(t);
    auto tex = MakeTexture(10, 10, [](int, int) { return Rgba::White(); });
    // Pivot (0, 0) is the bottom-left corner: the sprite sits above and right of the point.
    Sprite s("s", tex, {0, 0, 10, 10}, {0, 0});
    // The pivot is measured from the bottom-left with y up, while rows count downward. The 10 x 10
    // sprite therefore covers x 50..59 and rows 40..49, and the pixel at the point itself stays
    // clear.
    c.DrawSprite(s, Vec2f{50, 50});
    EXPECT_EQ(t.ReadPixel(50, 49).a, 255);
    EXPECT_EQ(t.ReadPixel(59, 40).a, 255);
    EXPECT_EQ(t.ReadPixel(50, 50).a, 0);
    EXPECT_EQ(t.ReadPixel(49, 45).a, 0);
    // Mirrored with a negative scale it extends to the left instead.
    t.Clear(Rgba::Transparent());
    // The flip is about the pivot and not about the sprite's middle, so the sprite moves to x
    // 40..49 instead of mirroring in place.
    c.DrawSprite(s, Vec2f{50, 50}, 0, {-1, 1});
    EXPECT_EQ(t.ReadPixel(45, 45).a, 255);
    EXPECT_EQ(t.ReadPixel(55, 45).a, 0);
}

// Supplies a 12 x 12 sprite cut into three by three fields of 4 pixels. Corners, edges and centre
// each have a flat colour, so a pixel read back tells which piece was drawn there.
class NineSlice : public ::testing::Test {
protected:
    static constexpr Rgba kCorner{255, 0, 0, 255}, kEdge{0, 255, 0, 255}, kCentre{0, 0, 255, 255};
    void SetUp() override {
        auto tex = MakeTexture(12, 12, [](int x, int y) {
            const bool ex = x < 4 || x >= 8, ey = y < 4 || y >= 8;
            return ex && ey ? kCorner : (ex || ey) ? kEdge : kCentre;
        });
        // The border of 4 on each side matches the colour fields in the texture. If one changes
        // without the other, pieces would mix colours and the exact comparisons fail.
        sprite = std::make_shared<const Sprite>("box", tex, PixelRect{0, 0, 12, 12}, Vec2f{0.5f, 0.5f}, 100.0f,
                                                SpriteBorder{4, 4, 4, 4});
    }
    SpritePtr sprite;
};

TEST_F(NineSlice, CornersKeepTheirSizeAndPiecesMeetWithoutSeams) {
    for (float x0 : {10.0f, 10.5f}) {
        RenderTarget t(130, 60);
        Canvas2D c(t);
        c.DrawSliced(*sprite, RectF{x0, 10, 100, 40});
        // Finds the first pixel whose centre is at or past the left edge: ceil(9.5) and ceil(10.0)
        // both give 10. So a box at a half pixel must fill the same whole pixels as one at 10,
        // with no soft edge.
        const int x = static_cast<int>(std::ceil(x0 - 0.5f));
        // Corners stay 4 pixels wide in a box 100 x 40, so they cover offsets 0..3 and 96..99
        // across. The probes sit on both sides of each change, at 3 and 4 and at 95 and 96, where
        // a piece one pixel off would show.
        EXPECT_EQ(t.ReadPixel(x, 10), kCorner) << x0;
        EXPECT_EQ(t.ReadPixel(x + 3, 13), kCorner) << x0;
        EXPECT_EQ(t.ReadPixel(x + 4, 10), kEdge) << x0;
        EXPECT_EQ(t.ReadPixel(x, 14), kEdge) << x0;
        EXPECT_EQ(t.ReadPixel(x + 4, 14), kCentre) << x0;
        EXPECT_EQ(t.ReadPixel(x + 50, 30), kCentre) << x0;
        EXPECT_EQ(t.ReadPixel(x + 96, 46), kCorner) << x0;
        EXPECT_EQ(t.ReadPixel(x + 99, 49), kCorner) << x0;
        EXPECT_EQ(t.ReadPixel(x + 95, 45), kCentre) << x0;
        // Both counts are 100 * 40 = 4000: no pixel in the box is lost to a seam between pieces,
        // and none is inked outside it.
        EXPECT_EQ(test::CountInk(t, {x, 10, 100, 40}, 255), 4000) << x0;
        EXPECT_EQ(test::CountInk(t, t.Bounds(), 1), 4000) << x0;
    }
}

TEST_F(NineSlice, SmallBoxShrinksCornersAndHollowBoxSkipsCentre) {
    RenderTarget t(20, 20);
    Canvas2D c(t);
    // The box is narrower than its two borders, 4 against 4 + 4, so the corners shrink to 2 pixels
    // each and meet. Nothing is left for edges or centre, and nothing may spill past the box.
    c.DrawSliced(*sprite, RectF{0, 0, 4, 4});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(t.ReadPixel(x, y), kCorner) << x << "," << y;
    EXPECT_EQ(t.ReadPixel(4, 1).a, 0);

    RenderTarget hollow(20, 20);
    Canvas2D h(hollow);
    // The last argument leaves out the centre piece, which would cover 4..15 in both directions.
    // The edges are still drawn.
    h.DrawSliced(*sprite, RectF{0, 0, 20, 20}, Rgba::White(), false);
    EXPECT_EQ(hollow.ReadPixel(10, 10).a, 0);
    EXPECT_EQ(hollow.ReadPixel(10, 1), kEdge);
}

TEST(Canvas2D, PngRoundTripKeepsColoursAndAlpha) {
    RenderTarget t(16, 8);
    Canvas2D c(t);
    for (int x = 0; x < 16; ++x)
        c.FillRect({static_cast<float>(x), 0, 1, 4}, {static_cast<std::uint8_t>(x * 16), 100, static_cast<std::uint8_t>(255 - x * 16), 255});
    // Half-transparent ink fills just the left of the lower half. The right of it stays clear,
    // which gives the file opaque, partly transparent and empty areas to keep.
    c.FillRect({0, 4, 8, 4}, {200, 50, 25, 128});
    const auto path = (test::RenderTempDir() / "roundtrip.png").string();
    ASSERT_TRUE(t.SavePng(path));
    auto tex = Texture::LoadFile(path);
    ASSERT_TRUE(tex);
    ASSERT_EQ(tex->Width(), 16);
    ASSERT_EQ(tex->Height(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_TRUE(test::Near(UnpremultiplyPixel(tex->At(x, y)), t.ReadPixel(x, y), 2))
                << x << "," << y << " " << test::Describe(UnpremultiplyPixel(tex->At(x, y))) << " vs "
                << test::Describe(t.ReadPixel(x, y));
    EXPECT_EQ(UnpremultiplyPixel(tex->At(12, 6)).a, 0);

    // The pivot (0, 1) is the top-left corner with y up, which is (0, 0) counted in pixels from
    // the top. The name is the file name without its extension, and the width is 16 pixels / 32
    // per unit = 0.5.
    auto sprite = Sprite::LoadPng(path, {.pivot = {0, 1}, .pixelsPerUnit = 32, .border = std::nullopt});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Name(), "roundtrip");
    EXPECT_EQ(sprite->Rect(), (PixelRect{0, 0, 16, 8}));
    EXPECT_EQ(sprite->PivotPixels(), (Vec2f{0, 0}));
    EXPECT_FLOAT_EQ(sprite->WorldSize().x, 0.5f);
}


// A blob of colour in the middle of a mostly clear canvas, like the layered character art.
std::shared_ptr<const Texture> IslandTexture(int w, int h) {
    // d is the squared distance from the centre in units of the ellipse's radii, so d = 1 is the
    // rim. Outside it the texture is clear, and from 0.7 outward it is half transparent, so soft
    // edges are tested too. Colour changes with the position, which makes a shifted sample
    // visible. At 96 x 80 the blob covers about x 38..77 and y 24..48.
    return MakeTexture(w, h, [w, h](int x, int y) -> Rgba {
        const float dx = (x - w * 0.6f) / (w * 0.2f), dy = (y - h * 0.45f) / (h * 0.15f);
        const float d = dx * dx + dy * dy;
        if (d > 1.0f) return Rgba::Transparent();
        return {static_cast<std::uint8_t>(x * 255 / w), static_cast<std::uint8_t>(y * 255 / h), 120,
                static_cast<std::uint8_t>(d > 0.7f ? 128 : 255)};
    });
}

// Every kind of draw at once: unscaled, mirrored, scaled, rotated by a hair and by a lot,
// nearest sampling, tinted, fills (plain and turned), under a clip and text.
void DrawMixedFrame(Canvas2D& c, const Texture& island, const Texture& cells, float sway) {
    // Starting with a full clear makes a frame independent of what the target held before, which
    // both the replay and the signature tests need.
    c.Clear({20, 40, 60, 255});
    c.DrawTexture(island, {0, 0, island.Width(), island.Height()}, PixelTransform::Translate(3, 5));
    c.DrawTexture(island, {0, 0, island.Width(), island.Height()}, PixelTransform::TRS({150, 20}, 0, {-1, 1}));
    c.DrawTexture(island, {0, 0, island.Width(), island.Height()}, PixelTransform::TRS({40, 60}, 0, {0.7f, 1.3f}));
    // The only draw that depends on sway. Changing the argument therefore changes one known part
    // of the picture.
    c.DrawTexture(island, {0, 0, island.Width(), island.Height()}, PixelTransform::TRS({90, 70}, sway, {1, 1}));
    c.DrawTexture(island, {0, 0, island.Width(), island.Height()}, PixelTransform::TRS({60, 150}, 33, {0.8f, 0.9f}),
                  {255, 200, 180, 200});
    c.DrawTexture(cells, {0, 0, 4, 2}, PixelTransform::TRS({170, 150}, 12, {9, 9}), Rgba::White(), Sampling::Nearest);
    c.FillRect(RectF{10.5f, 180.25f, 60.5f, 9.5f}, {255, 255, 0, 160});
    c.FillRect(PixelTransform::TRS({200, 40}, 20, {1, 1}), RectF{0, 0, 30, 12}, {0, 255, 120, 255});
    c.PushClip({100, 100, 80, 60});
    c.DrawTexture(island, {0, 0, island.Width(), island.Height()}, PixelTransform::TRS({120, 110}, -7, {1.1f, 1.1f}));
    TextStyle style;
    style.size = 18;
    c.DrawText("Hello 별", {110, 120}, style, Rgba::White());
    // Takes back the clip pushed above, so draws a caller adds after this frame are not cut to it.
    c.PopClip();
}

TEST(Canvas2D, RecordedFramesReplayToTheSamePixelsOnAnyNumberOfThreads) {
    auto island = IslandTexture(96, 80);
    auto cells = MakeTexture(4, 2, Cell);
    RenderTarget direct(240, 200);
    Canvas2D d(direct);
    DrawMixedFrame(d, *island, *cells, 0.6f);
    for (int threads : {1, 2, 4}) {
        RenderTarget replayed(240, 200);
        Canvas2D r(replayed);
        r.BeginRecording();
        DrawMixedFrame(r, *island, *cells, 0.6f);
        // Nothing reaches the target before the replay.
        EXPECT_EQ(replayed.RawPixel(120, 100), 0u);
        // Replaying ends the recording and draws the collected commands with the given number of
        // threads.
        r.Replay(threads);
        EXPECT_FALSE(r.Recording());
        // The comparison is exact, with four bytes per pixel and no tolerance. However the work is
        // shared out, a pixel must come out the same as in the direct drawing.
        EXPECT_EQ(std::memcmp(direct.Pixels(), replayed.Pixels(), 240 * 200 * 4), 0) << threads << " threads";
    }
}

TEST(Canvas2D, DamageTrackingRedrawsOnlyTheTilesWhoseDrawsChanged) {
    auto island = IslandTexture(96, 80);
    auto cells = MakeTexture(4, 2, Cell);
    // The mixed frame with a small box that moves between tiles of the top row.
    auto draw = [&](Canvas2D& c, float sway, float boxX) {
        DrawMixedFrame(c, *island, *cells, sway);
        c.FillRect(RectF{boxX, 10, 20, 20}, {250, 60, 200, 255});
    };
    for (int threads : {1, 4}) {
        RenderTarget tracked(240, 200);
        Canvas2D c(tracked);
        // Set once and kept over the frames below, since damage is the difference between one
        // replay and the one before it on the same canvas.
        c.SetDamageTracking(true);
        auto frame = [&](float sway, float boxX) {
            c.BeginRecording();
            draw(c, sway, boxX);
            c.Replay(threads);
        };
        // Draws the expected picture from scratch on a fresh target. The tracked target has been
        // patched over several frames, so equality shows that no tile was wrongly left alone.
        auto expectSameAsDirect = [&](float sway, float boxX) {
            RenderTarget direct(240, 200);
            Canvas2D d(direct);
            draw(d, sway, boxX);
            EXPECT_EQ(std::memcmp(direct.Pixels(), tracked.Pixels(), 240 * 200 * 4), 0) << threads << " threads";
        };
        frame(0.6f, 10);
        // There is no earlier picture to compare with, so the whole target counts as changed.
        EXPECT_EQ(c.Damage(), (std::vector<PixelRect>{{0, 0, 240, 200}}));
        expectSameAsDirect(0.6f, 10);

        // A tile no changed draw touches keeps what it has, marked here to show it is not drawn.
        tracked.Pixels()[190 * 240 + 10] = 0x12345678u;
        // The sway turns the island that spans tiles (2..5, 2..4); the box leaves tile (0, 0) for (5..6, 0).
        ASSERT_EQ(Canvas2D::kTileSize, 32);
        frame(1.5f, 180);
        // Both the old and the new place of a changed draw are damaged. The box spanned x 10..30,
        // inside tile 0, and now spans 180..200, across tiles 5 and 6, which gives 160..224.
        // Neighbouring tiles are reported joined into one rectangle.
        EXPECT_EQ(c.Damage(), (std::vector<PixelRect>{{0, 0, 32, 32}, {160, 0, 64, 32}, {64, 64, 128, 96}}));
        EXPECT_EQ(tracked.Pixels()[190 * 240 + 10], 0x12345678u);
        // Puts the clear colour back over the marker. Without this the byte comparison that
        // follows would fail on this pixel.
        tracked.Pixels()[190 * 240 + 10] = PremultiplyPixel({20, 40, 60, 255});
        // Turned draws cut to a tile get exactly the pixels of the whole, the box is gone from its old place.
        expectSameAsDirect(1.5f, 180);

        frame(1.5f, 180);
        EXPECT_TRUE(c.Damage().empty());
        // An unscaled draw that drifts by less than takes it to the next pixel lands where it
        // did: no change. One more step is one.
        auto drift = [&](float x) {
            // The extra draw comes after the same frame as before, so it alone decides the damage.
            c.BeginRecording();
            draw(c, 1.5f, 180);
            c.DrawTexture(*island, {0, 0, island->Width(), island->Height()}, PixelTransform::Translate(x, 100));
            c.Replay(threads);
        };
        // The first call adds a draw that was not there, so something changes. After that 10.1 and
        // 10.3 both land on pixel 10, giving no damage, while 10.6 lands on 11.
        drift(10.1f);
        EXPECT_FALSE(c.Damage().empty());
        drift(10.3f);
        EXPECT_TRUE(c.Damage().empty());
        drift(10.6f);
        EXPECT_FALSE(c.Damage().empty());
        // Drops the picture to compare with, so the next frame is redrawn whole, as on the first
        // replay.
        c.ForgetLastPicture();
        frame(1.5f, 180);
        EXPECT_EQ(c.Damage(), (std::vector<PixelRect>{{0, 0, 240, 200}}));
    }
}

TEST(Canvas2D, AWideTurnedDrawCutByAChangedTileKeepsItsPixels) {
    // Fine noise over a long, slightly turned picture: where the redrawn tiles begin far into it,
    // its samples must fall where they fall when it is drawn whole.
    auto noise = MakeTexture(1000, 40, [](int x, int y) -> Rgba {
        // Unsigned factors wrap without harm, so the wide range of x is fine here. Neighbouring
        // texels get unrelated colours, which makes a small error in the sampling position
        // visible.
        const std::uint32_t h = (static_cast<std::uint32_t>(x) * 2654435761u) ^ (static_cast<std::uint32_t>(y) * 40503u);
        return {static_cast<std::uint8_t>(h >> 24), static_cast<std::uint8_t>(h >> 16), static_cast<std::uint8_t>(h >> 8), 255};
    });
    for (float angle : {0.3f, 0.71f, 2.9f, -5.3f}) {
        auto draw = [&](Canvas2D& c, float boxX) {
            c.Clear({0, 0, 0, 255});
            // The stretch makes the picture 1000 * 1.013 = 1013 pixels long, so from x 8 it nearly
            // fills the 1024 target. The odd factor keeps the samples off whole texels, and small
            // stepping errors can add up over the length.
            c.DrawTexture(*noise, {0, 0, 1000, 40}, PixelTransform::TRS({8, 12}, angle, {1.013f, 1}));
            c.FillRect(RectF{boxX, 2, 6, 6}, {255, 255, 255, 255});
        };
        RenderTarget tracked(1024, 64);
        Canvas2D c(tracked);
        c.SetDamageTracking(true);
        // Three frames on purpose: the first draws everything, the second repairs the tile the box
        // left at 900, and the third redraws a tile far into the picture, at 640.
        for (float boxX : {900.f, 960.f, 660.f}) {
            c.BeginRecording();
            draw(c, boxX);
            c.Replay(1);
        }
        // Only the last move counts: the box left 960, tile 30, and arrived at 660, tile 20, which
        // starts at 640. The place at 900 was dealt with a frame earlier.
        ASSERT_EQ(c.Damage(), (std::vector<PixelRect>{{640, 0, 32, 32}, {960, 0, 32, 32}}));
        RenderTarget direct(1024, 64);
        Canvas2D d(direct);
        draw(d, 660);
        EXPECT_EQ(std::memcmp(direct.Pixels(), tracked.Pixels(), 1024 * 64 * 4), 0) << angle;
    }
}

TEST(Canvas2D, TheSignatureOfARecordedFrameTellsAnyChange) {
    auto island = IslandTexture(96, 80);
    auto cells = MakeTexture(4, 2, Cell);
    auto sameLooking = IslandTexture(96, 80);  // equal pixels, another texture
    RenderTarget t(240, 200);
    Canvas2D c(t);
    // Records a frame, reads its signature and throws the recording away, so nothing is drawn to
    // the target. Discarding also leaves the canvas ready for the next recording.
    auto signature = [&](const Texture& tex, float sway) {
        c.BeginRecording();
        DrawMixedFrame(c, tex, *cells, sway);
        const std::uint64_t s = c.RecordedSignature();
        c.DiscardRecording();
        return s;
    };
    const std::uint64_t base = signature(*island, 0.6f);
    EXPECT_EQ(signature(*island, 0.6f), base);
    EXPECT_NE(signature(*island, 0.61f), base);
    // Textures count by identity and not by content. Equal pixels in another texture give another
    // signature, so a change may be reported where none is visible, but a swapped texture is not
    // missed.
    EXPECT_NE(signature(*sameLooking, 0.6f), base);
    // A draw hidden by a later clear does not count.
    c.BeginRecording();
    c.DrawTexture(*cells, {0, 0, 4, 2}, PixelTransform::Translate(1, 1));
    // The frame begins with a clear of the whole target, which covers the small draw before it.
    // The signature must then equal that of the frame alone.
    DrawMixedFrame(c, *island, *cells, 0.6f);
    EXPECT_EQ(c.RecordedSignature(), base);
    c.DiscardRecording();
}

TEST(Canvas2D, UnreadablePicturesLogOneLineNamingTheFile) {
    // Must exist before the first load, so that the messages of both failures are captured.
    LogCapture log;
    EXPECT_EQ(Sprite::LoadPng("/nonexistent/missing_sprite.png"), nullptr);
    const auto notPng = (test::RenderTempDir() / "not_a_picture.png").string();
    { std::FILE* f = std::fopen(notPng.c_str(), "w"); ASSERT_TRUE(f); std::fputs("hello", f); std::fclose(f); }
    // This file exists but holds plain text, so it fails in decoding, where the first one failed
    // in opening. Both give a null sprite instead of an exception.
    EXPECT_EQ(Sprite::LoadPng(notPng), nullptr);
    const auto lines = Debug::Captured();
    // Two failed loads give exactly two lines, in the order of the calls. A second message for the
    // same failure would break the count.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].message.find("'/nonexistent/missing_sprite.png'"), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[1].message.find(notPng), std::string::npos) << lines[1].message;
    EXPECT_EQ(lines[0].type, LogType::Error);
}

}  // namespace
}  // namespace engine
