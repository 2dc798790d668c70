/*
 * Turns JSON shape descriptors into sprites and checks the result by reading back single texels
 * against positions worked out by hand. Most tests wrap one layer in a minimal descriptor, then
 * look at a covered pixel, a clear pixel and sometimes a partly covered one. Two table-driven
 * suites share this approach: one lists shapes that must draw, the other lists descriptors that
 * must yield no sprite and one logged error. Sample art from the test data folder is also loaded,
 * compared with a second load of itself and written out as a picture. Where a LogCapture is used
 * it is created before the loading it observes.
 */
#include "platform/render/ShapeSprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "RenderTestUtil.h"
#include "platform/render/Canvas2D.h"

namespace engine {
namespace {

using nlohmann::json;
using test::LogCapture;

// Texels are stored premultiplied, so a half-covered red edge would read as dark red. Converting
// back to straight alpha lets a test check colour and coverage separately. Coordinates are texture
// pixels, which differ from descriptor units once a descriptor sets "scale".
Rgba At(const Sprite& s, int x, int y) { return UnpremultiplyPixel(s.GetTexture()->At(x, y)); }

// Builds the smallest descriptor around one layer. The explicit json::array keeps "layers" a list
// of one element instead of leaving the braces to the library's own object-or-array deduction. A
// refused layer gives a null sprite, so callers assert on the result before reading pixels.
SpritePtr OneLayer(json layer, int w = 100, int h = 100) {
    return ShapeSprite::FromJson(json{{"size", {w, h}}, {"layers", json::array({std::move(layer)})}}, "test");
}

struct ShapeCase {
    const char* name;
    json layer;
    int inX, inY;      // fully covered pixel
    int outX, outY;    // untouched pixel
    // Only edgeX is tested for the skip, so a negative edgeY alone would not switch the check off.
    int edgeX, edgeY;  // pixel the outline crosses about halfway; -1 to skip
};

class ShapeKinds : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeKinds, FillInsideTransparentOutsideSoftEdge) {
    const ShapeCase& c = GetParam();
    json layer = c.layer;
    // Stroked kinds (line and arc) bring their own red "color"; the others get a red fill here.
    // Either way the expectations below can use the same red.
    if (!layer.contains("color")) layer["fill"] = "#FF0000";
    LogCapture log;
    auto sprite = OneLayer(layer);
    ASSERT_TRUE(sprite) << c.name;
    EXPECT_EQ(LogCapture::ErrorCount(), 0u);
    EXPECT_EQ(At(*sprite, c.inX, c.inY), (Rgba{255, 0, 0, 255})) << c.name;
    EXPECT_EQ(At(*sprite, c.outX, c.outY).a, 0) << c.name;
    if (c.edgeX >= 0) {
        const Rgba e = At(*sprite, c.edgeX, c.edgeY);
        // Half coverage gives an alpha near 128, and the wide band allows for differences in how
        // curves are sampled. The rect case, for example, ends at y = 20 + 30.5 = 50.5, so row 50
        // is half covered.
        EXPECT_GT(e.a, 90) << c.name << " " << test::Describe(e);
        EXPECT_LT(e.a, 165) << c.name << " " << test::Describe(e);
        // Coverage must lower alpha only. If the edge were blended towards black, red would fall
        // well below 250 after un-premultiplying; the small slack is for rounding at low alpha.
        EXPECT_GE(e.r, 250) << c.name;
    }
}

// Sizes ending in .5 put an outline through the middle of a pixel. The circle reaches x = 50 +
// 25.5 = 75.5, so pixel 75 is half covered; the line of width 11 about y = 50 ends at 55.5; the
// arc's outer rim is at 50 + 30 + 4.5 = 84.5. The arc from 0 to 180 degrees runs through the
// bottom, which is why (50, 80) is inked and (50, 20) is clear. For the rounded rect, (11, 11)
// lies inside the box but outside the corner curve.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeKinds,
    ::testing::Values(
        ShapeCase{"rect", {{"type", "rect"}, {"rect", {20, 20, 40, 30.5}}}, 40, 35, 70, 35, 40, 50},
        ShapeCase{"roundedRect", {{"type", "roundedRect"}, {"rect", {10, 10, 80, 60.5}}, {"radius", 20}}, 50, 40, 11, 11, 50, 70},
        ShapeCase{"ellipse", {{"type", "ellipse"}, {"center", {50, 50}}, {"radius", {30.5, 20}}}, 50, 50, 50, 75, 80, 50},
        ShapeCase{"circle", {{"type", "circle"}, {"center", {50, 50}}, {"radius", 25.5}}, 50, 50, 80, 80, 75, 50},
        ShapeCase{"polygon", {{"type", "polygon"}, {"points", {{10, 90.5}, {50, 10}, {90, 90.5}}}}, 50, 60, 15, 20, 50, 90},
        ShapeCase{"star", {{"type", "star"}, {"center", {50, 50}}, {"radius", 40}, {"innerRadius", 20}}, 50, 50, 10, 10, -1, -1},
        ShapeCase{"heart", {{"type", "heart"}, {"center", {50, 50}}, {"size", 60}}, 50, 55, 50, 28, -1, -1},
        ShapeCase{"path", {{"type", "path"}, {"d", "M 20 20 L 80 20 L 80 80.5 L 20 80.5 Z"}}, 50, 50, 90, 50, 50, 80},
        ShapeCase{"path curves", {{"type", "path"}, {"d", "M10 50 C 10 10 90 10 90 50 Q 50 90 10 50 z"}}, 50, 50, 50, 5, -1, -1},
        ShapeCase{"line", {{"type", "line"}, {"points", {{10, 50}, {90, 50}}}, {"width", 11}, {"color", "#FF0000"}}, 50, 50, 50, 70, 50, 55},
        ShapeCase{"arc", {{"type", "arc"}, {"center", {50, 50}}, {"radius", 30}, {"start", 0}, {"end", 180}, {"width", 9}, {"color", "#FF0000"}},
                  50, 80, 50, 20, 50, 84}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "path
        // curves" becomes "path_curves". Names must also stay unique after this replacement.
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(ShapeSprite, EdgeCoverageIsTheCoveredArea) {
    // The rect spans x = 10.25 to 30.25. Alpha is coverage times 255, so 0.75 gives about 191 and
    // 0.25 about 64. Columns 9 and 31 must stay at zero, which rules out a soft edge that spreads
    // beyond the pixels the shape touches.
    auto s = OneLayer({{"type", "rect"}, {"rect", {10.25, 0, 20, 10}}, {"fill", "#00FF00"}}, 40, 10);
    ASSERT_TRUE(s);
    EXPECT_NEAR(At(*s, 10, 5).a, 191, 2);  // [10, 11) overlaps 0.75
    EXPECT_EQ(At(*s, 11, 5).a, 255);
    EXPECT_NEAR(At(*s, 30, 5).a, 64, 2);  // [30, 31) overlaps 0.25
    EXPECT_EQ(At(*s, 31, 5).a, 0);
    EXPECT_EQ(At(*s, 9, 5).a, 0);
}

TEST(ShapeSprite, GradientsFollowAngleAndCentre) {
    // Colours are expected at pixel centres. Pixel 50 sits at 50.5 / 100 = 0.505, giving red 255 *
    // 0.495 = 126 and blue 129; the end pixels are therefore close to the pure end colours but not
    // equal to them.
    auto horizontal = OneLayer({{"type", "rect"}, {"rect", {0, 0, 100, 10}},
                                {"gradient", {{"from", "#FF0000"}, {"to", "#0000FF"}, {"angle", 0}}}},
                               100, 10);
    ASSERT_TRUE(horizontal);
    EXPECT_TRUE(test::Near(At(*horizontal, 0, 5), {252, 0, 3, 255}, 3)) << test::Describe(At(*horizontal, 0, 5));
    EXPECT_TRUE(test::Near(At(*horizontal, 99, 5), {3, 0, 252, 255}, 3));
    EXPECT_TRUE(test::Near(At(*horizontal, 50, 5), {126, 0, 129, 255}, 3)) << test::Describe(At(*horizontal, 50, 5));

    // With no "angle" the gradient must run from top to bottom. Row 2 is at 0.025, about 249, and
    // row 97 at 0.975, about 6.
    auto vertical = OneLayer({{"type", "rect"}, {"rect", {0, 0, 10, 100}},
                              {"gradient", {{"from", "#FFFFFF"}, {"to", "#000000"}}}},
                             10, 100);
    ASSERT_TRUE(vertical);
    EXPECT_GT(At(*vertical, 5, 2).r, 245);
    EXPECT_LT(At(*vertical, 5, 97).r, 10);

    // The end colour is fully clear, so alpha is interpolated along with the colour. Pixel (50, 3)
    // is about 46.5 from the centre, 0.93 of the radius, which leaves an alpha near 18.
    auto radial = OneLayer({{"type", "circle"}, {"center", {50, 50}}, {"radius", 50},
                            {"gradient", {{"type", "radial"}, {"from", "#FFFF00"}, {"to", "#00000000"}}}});
    ASSERT_TRUE(radial);
    EXPECT_TRUE(test::Near(At(*radial, 50, 50), {255, 255, 0, 255}, 4)) << test::Describe(At(*radial, 50, 50));
    EXPECT_LT(At(*radial, 50, 3).a, 40);  // fades out towards the rim
}

TEST(ShapeSprite, OutlineSitsOnTheBoundary) {
    // A width of 6 centred on radius 30 covers radii 27 to 33. The pixels at radius 29.5 lie
    // within the filled disc as well, so black there shows that the outline is painted over the
    // fill.
    auto s = OneLayer({{"type", "circle"}, {"center", {50, 50}}, {"radius", 30}, {"fill", "#FFFFFF"},
                       {"outline", "#000000"}, {"outlineWidth", 6}});
    ASSERT_TRUE(s);
    EXPECT_EQ(At(*s, 50, 50), Rgba::White());
    EXPECT_EQ(At(*s, 79, 50), (Rgba{0, 0, 0, 255}));  // r = 29.5
    EXPECT_EQ(At(*s, 20, 50), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(*s, 85, 50).a, 0);  // beyond r + width/2
}

TEST(ShapeSprite, LayerRotationTurnsAboutTheShapeCentre) {
    // The unturned rect covers [30, 70) x [45, 55), centred on (50, 50). Pixels 35 and 64 on row
    // 50 were inside it before the turn and must now be clear. Turning about the canvas origin
    // instead would move the shape off these pixels.
    auto s = OneLayer({{"type", "rect"}, {"rect", {30, 45, 40, 10}}, {"fill", "#FF0000"}, {"rotation", 90}});
    ASSERT_TRUE(s);
    EXPECT_EQ(At(*s, 50, 33).a, 255);  // now tall: [45, 55) x [30, 70)
    EXPECT_EQ(At(*s, 50, 66).a, 255);
    EXPECT_EQ(At(*s, 35, 50).a, 0);
    EXPECT_EQ(At(*s, 64, 50).a, 0);
}

TEST(ShapeSprite, GroupTranslatesAndMirrors) {
    // Mirroring happens in the group's own space, before the translation: the centre at x = 20
    // reflects to 80 and then moves to 90. Translating first would put the copy at 70. The group
    // opacity of 0.5 lowers alpha to about 128 while the straight blue stays 255.
    auto s = OneLayer({{"type", "group"}, {"translate", {10, 0}}, {"mirrorX", 50}, {"opacity", 0.5},
                       {"layers", {{{"type", "circle"}, {"center", {20, 50}}, {"radius", 8}, {"fill", "#0000FF"}}}}});
    ASSERT_TRUE(s);
    EXPECT_NEAR(At(*s, 30, 50).a, 128, 1);  // the original, moved by the group
    EXPECT_NEAR(At(*s, 90, 50).a, 128, 1);  // its mirror image about x = 50 (in group space)
    EXPECT_EQ(At(*s, 30, 50).b, 255);
    EXPECT_EQ(At(*s, 60, 50).a, 0);
    EXPECT_EQ(At(*s, 20, 50).a, 0);
}

TEST(ShapeSprite, ScaleMultipliesPixelsAndKeepsWorldSize) {
    // Scale 2 doubles the texture, the border and the pixels per unit together, so the world width
    // stays 50 / 100 = 100 / 200 = 0.5. The pivot is a fraction of the size and does not change.
    auto s = ShapeSprite::FromJson(json::parse(R"({
        "size": [50, 40], "scale": 2, "pivot": [0.25, 0.75], "pixelsPerUnit": 100, "border": [5, 6, 7, 8],
        "layers": [{"type": "circle", "center": [25, 20], "radius": 10, "fill": "#00FF00"}]})"),
                                   "scaled");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name(), "scaled");
    EXPECT_EQ(s->GetTexture()->Width(), 100);
    EXPECT_EQ(s->GetTexture()->Height(), 80);
    EXPECT_FLOAT_EQ(s->PixelsPerUnit(), 200.0f);
    EXPECT_FLOAT_EQ(s->WorldSize().x, 0.5f);
    EXPECT_EQ(s->Pivot(), (Vec2f{0.25f, 0.75f}));
    ASSERT_TRUE(s->Border());
    EXPECT_EQ(*s->Border(), (SpriteBorder{10, 12, 14, 16}));
    // These positions are in scaled pixels: the centre (25, 20) becomes (50, 40) and the rim moves
    // to x = 70.
    EXPECT_EQ(At(*s, 50, 40).a, 255);
    EXPECT_EQ(At(*s, 68, 40).a, 255);  // radius 20 pixels after scaling
    EXPECT_EQ(At(*s, 72, 40).a, 0);
}

TEST(ShapeSprite, LabelsDrawLatinAndHangulInk) {
    for (const char* text : {"Hi!", "안녕"}) {
        auto s = OneLayer({{"type", "label"}, {"text", text}, {"position", {50, 25}}, {"size", 30}, {"color", "#FF0000"}},
                          100, 50);
        ASSERT_TRUE(s) << text;
        // The ink counter works on a RenderTarget, so the label texture is copied onto one without
        // any offset, which keeps the coordinates the same.
        RenderTarget t(100, 50);
        Canvas2D(t).DrawTexture(*s->GetTexture(), s->Rect(), PixelTransform::Identity());
        EXPECT_GT(test::CountInk(t, {20, 5, 60, 40}, 128), 30) << text;
        EXPECT_EQ(test::CountInk(t, {0, 0, 100, 3}, 1), 0) << text;  // centred, not at the top
        // Solid ink takes the label colour.
        bool solidRed = false;
        // One exact match is enough, and both loops stop there. Antialiased edge pixels are not
        // opaque and can't match.
        for (int y = 0; y < 50 && !solidRed; ++y)
            for (int x = 0; x < 100 && !solidRed; ++x) solidRed = t.ReadPixel(x, y) == Rgba{255, 0, 0, 255};
        EXPECT_TRUE(solidRed) << text;
    }
}

// Each entry is both the stem of a .json file in the test data and the name the loaded sprite must
// report.
std::vector<std::string> SampleNames() {
    return {"girl_head", "foam_bubble", "water_drop", "hair_dryer", "button", "label_badge"};
}

TEST(ShapeSprite, SampleArtRendersDeterministicallyAndIsWrittenForViewing) {
    LogCapture log;
    RenderTarget sheet(1280, 720);
    Canvas2D canvas(sheet);
    canvas.FillRect({0, 0, 1280, 720}, {190, 228, 255, 255});
    float x = 20, y = 20, rowHeight = 0;
    for (const auto& name : SampleNames()) {
        // Loading the same file twice and comparing raw bytes catches output that depends on
        // anything besides the descriptor.
        auto a = ShapeSprite::LoadFile(test::DataFile(name + ".json"));
        auto b = ShapeSprite::LoadFile(test::DataFile(name + ".json"));
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->Name(), name);
        const auto& ta = *a->GetTexture();
        const auto& tb = *b->GetTexture();
        ASSERT_EQ(ta.Width(), tb.Width());
        EXPECT_EQ(std::memcmp(ta.Pixels(), tb.Pixels(), static_cast<std::size_t>(ta.Width()) * ta.Height() * 4), 0) << name;
        // Rows wrap at 1260 to keep a 20 pixel margin on the 1280 wide sheet. A 400 wide sprite at
        // x = 900 would end at 1300, so it starts a new row below the tallest sprite of the
        // current one.
        if (x + static_cast<float>(ta.Width()) > 1260) {
            x = 20;
            y += rowHeight + 20;
            rowHeight = 0;
        }
        canvas.DrawTexture(ta, a->Rect(), PixelTransform::Translate(x, y));
        x += static_cast<float>(ta.Width()) + 20;
        rowHeight = std::max(rowHeight, static_cast<float>(ta.Height()));
    }
    auto button = ShapeSprite::LoadFile(test::DataFile("button.json"));
    ASSERT_TRUE(button);
    // The button is stretched to 480 x 130 by its border slices. The caption is centred on x = 760
    // + 480 / 2 = 1000.
    canvas.DrawSliced(*button, RectF{760, 560, 480, 130});
    TextStyle style;
    style.size = 48;
    style.align = TextAlign::Center;
    canvas.DrawText("Play 놀이", {1000, 596}, style, Rgba::White());
    EXPECT_EQ(LogCapture::ErrorCount(), 0u);
    const auto path = test::RenderTempDir() / "shape_samples.png";
    // Only the writing of the file is checked; the picture is for a person to look at, and its
    // path is printed for that.
    ASSERT_TRUE(sheet.SavePng(path.string()));
    std::printf("sample sheet: %s\n", path.string().c_str());
}

TEST(ShapeSprite, CharacterHeadHasDistinctParts) {
    auto head = ShapeSprite::LoadFile(test::DataFile("girl_head.json"));
    ASSERT_TRUE(head);
    // These positions are tied to the drawing in girl_head.json, so moving the eyes or the face
    // there means changing them here.
    const Rgba highlight = At(*head, 134, 249), pupil = At(*head, 143, 262), skin = At(*head, 200, 290);
    // Pixel x covers [x, x + 1), so on a 400 wide canvas its mirror is 400 - x - 1: pixel 134
    // pairs with 265.
    const Rgba mirroredHighlight = At(*head, 400 - 134 - 1, 249);
    EXPECT_EQ(highlight, Rgba::White());
    EXPECT_EQ(mirroredHighlight, Rgba::White());
    EXPECT_LT(pupil.r, 60);
    EXPECT_GT(skin.r, 240);
    EXPECT_GT(skin.g, 190);
    EXPECT_EQ(At(*head, 2, 2).a, 0);
    EXPECT_EQ(head->Pivot(), (Vec2f{0.5f, 0.1f}));
}

struct BadCase {
    const char* name;
    std::string descriptor;
    // Text that must occur somewhere in the logged message, not the whole message.
    std::string reason;
};

class BadDescriptors : public ::testing::TestWithParam<BadCase> {};

// One bad descriptor must give exactly one line, so an error found deep in a nested layer may not
// be reported again by each enclosing level.
TEST_P(BadDescriptors, OneErrorLineAndNoSprite) {
    const BadCase& c = GetParam();
    LogCapture log;
    auto s = ShapeSprite::FromString(c.descriptor, "bad");
    EXPECT_EQ(s, nullptr);
    const auto lines = Debug::Captured();
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].type, LogType::Error);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_EQ(lines[0].message.rfind("Failed to load shape sprite 'bad': ", 0), 0u) << lines[0].message;
    EXPECT_NE(lines[0].message.find(c.reason), std::string::npos) << lines[0].message;
}

// Messages give the path to the failing layer. In "nested" the first child is valid, so the path
// must say layers[1] inside layers[0]. "draws_nothing" has correct geometry but no fill, gradient
// or outline, and "wrong_type" checks only the location, leaving the rest of the wording free.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadDescriptors,
    ::testing::Values(
        BadCase{"not_json", "{\"size\": [10, 10], ", "not valid JSON"},
        BadCase{"unknown_type", R"({"size": [10, 10], "layers": [{"type": "elipse"}]})", "layers[0] (elipse): unknown type 'elipse'"},
        BadCase{"missing_key", R"({"size": [10, 10], "layers": [{"type": "circle", "radius": 3, "fill": "#fff"}]})",
                "layers[0] (circle): missing 'center'"},
        BadCase{"bad_colour", R"({"size": [10, 10], "layers": [{"type": "rect", "rect": [0, 0, 5, 5], "fill": "#GG0000"}]})",
                "'fill' is not a colour"},
        BadCase{"misspelt_key",
                R"({"size": [10, 10], "layers": [{"type": "circle", "center": [5, 5], "radius": 3, "radious": 4, "fill": "#fff"}]})",
                "unknown key 'radious'"},
        BadCase{"unknown_font",
                R"({"size": [10, 10], "layers": [{"type": "label", "text": "x", "position": [5, 5], "font": "NoSuchFont"}]})",
                "font 'NoSuchFont' not found"},
        BadCase{"too_large", R"({"size": [5000, 10], "layers": []})", "between 1 and 4096"},
        BadCase{"draws_nothing", R"({"size": [10, 10], "layers": [{"type": "ellipse", "center": [5, 5], "radius": 3}]})",
                "draws nothing"},
        BadCase{"arc_command", R"({"size": [10, 10], "layers": [{"type": "path", "d": "M 1 1 A 5 5 0 0 1 8 8", "fill": "#000"}]})",
                "path command 'A' is not supported"},
        BadCase{"nested", R"({"size": [10, 10], "layers": [{"type": "group", "layers": [{"type": "rect", "rect": [0, 0, 1, 1], "fill": "#000"}, {"type": "rect", "rect": [0, 0, 1], "fill": "#000"}]}]})",
                "layers[0].layers[1] (rect): 'rect' must be [x, y, width, height]"},
        BadCase{"wrong_type", R"({"size": [10, 10], "layers": [{"type": "circle", "center": [5, 5], "radius": "big", "fill": "#000"}]})",
                "layers[0] (circle)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeSprite, MissingFileNamesItAndPlaceholderIsAVisibleChecker) {
    LogCapture log;
    EXPECT_EQ(ShapeSprite::LoadFile("/nonexistent/art/dryer.json"), nullptr);
    EXPECT_EQ(Debug::Captured().size(), 1u);
    EXPECT_TRUE(Debug::HasLine("Failed to load shape sprite '/nonexistent/art/dryer.json': cannot open the file"));

    auto ph = Sprite::Placeholder();
    ASSERT_TRUE(ph);
    // Both calls must return the same sprite, not merely an equal one.
    EXPECT_EQ(ph, Sprite::Placeholder());
    // Samples eight pixels apart alternate between magenta and black, and a step along both axes
    // returns to magenta.
    EXPECT_EQ(At(*ph, 0, 0), (Rgba{255, 0, 255, 255}));
    EXPECT_EQ(At(*ph, 8, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(At(*ph, 8, 8), (Rgba{255, 0, 255, 255}));
}

TEST(HtmlColor, ParsesHexFormsAndNamesOnly) {
    Rgba c;
    EXPECT_TRUE(ParseHtmlColor("#370A0D", c));
    EXPECT_EQ(c, (Rgba{0x37, 0x0A, 0x0D, 255}));
    EXPECT_TRUE(ParseHtmlColor("#00BDA980", c));
    EXPECT_EQ(c, (Rgba{0x00, 0xBD, 0xA9, 0x80}));
    // Each short digit is doubled, so c becomes CC, which is 204, and alpha defaults to 255.
    EXPECT_TRUE(ParseHtmlColor("#f0c", c));
    EXPECT_EQ(c, (Rgba{255, 0, 204, 255}));
    EXPECT_TRUE(ParseHtmlColor("Magenta", c));
    EXPECT_EQ(c, (Rgba{255, 0, 255, 255}));
    // A recognisable value is set first to show that a failed parse leaves the caller's colour
    // untouched.
    c = Rgba{1, 2, 3, 4};
    for (const char* bad : {"", "#", "#12345", "#1234567", "370A0D", "#GGGGGG", "reddish"}) {
        EXPECT_FALSE(ParseHtmlColor(bad, c)) << bad;
        EXPECT_EQ(c, (Rgba{1, 2, 3, 4})) << bad;
    }
}

}  // namespace
}  // namespace engine
