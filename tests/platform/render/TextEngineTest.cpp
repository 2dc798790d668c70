/*
 * Draws short Latin and Hangul texts onto small targets and compares the pixels found with the
 * sizes the text engine reports; it also covers wrapping, font lookup and the cache of rendered
 * blocks. The fixture gives every test a fresh engine, so fonts, folders and cache limits set in
 * one test do not reach another. Canvases receive a pointer to that engine, which lets drawing and
 * direct measuring be compared. Results depend on installed fonts: DejaVu Sans and a Nanum font
 * must be present.
 */
#include "platform/render/TextEngine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "RenderTestUtil.h"
#include "platform/render/Canvas2D.h"

namespace engine {
namespace {

using test::LogCapture;

// The box starts inverted, with huge minimums and maximums of -1, so the first ink pixel sets all
// four sides. Check count before using the sides, because without ink they stay inverted.
struct InkBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1, count = 0;
    double sumX = 0;
    // This is the mean column of all ink pixels, not the middle of the box, so heavy letters pull
    // it towards them.
    double CentreX() const { return count ? sumX / count : -1; }
};

// Pixels below the threshold are ignored, which keeps the faint fringe of antialiased glyphs from
// widening the box.
InkBox FindInk(const RenderTarget& t, int minAlpha = 64) {
    InkBox b;
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x)
            if (t.ReadPixel(x, y).a >= minAlpha) {
                b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
                b.sumX += x;
                ++b.count;
            }
    return b;
}

class TextTest : public ::testing::Test {
protected:
    TextEngine text;
};

TEST_F(TextTest, LatinAndHangulDrawInkWithinTheirPreferredSize) {
    struct Case {
        const char* text;
        int glyphs;
    };
    // Glyphs are counted by hand, space included, because the byte length would be wrong for
    // Hangul: each syllable takes three bytes in UTF-8.
    for (const Case& c : {Case{"Hello", 5}, Case{"안녕하세요", 5}, Case{"Go 가자!", 6}}) {
        RenderTarget t(400, 120);
        Canvas2D canvas(t, &text);
        TextStyle style;
        style.size = 40;
        const Vec2f size = canvas.DrawText(c.text, Vec2f{20, 30}, style, Rgba{30, 30, 30, 255});
        // Drawing must report the same size as measuring, so a caller can lay text out before
        // drawing it.
        EXPECT_EQ(size, text.Measure(c.text, style)) << c.text;
        // A glyph is between a third of the em and a full em wide in these fonts.
        EXPECT_GT(size.x, 40 * c.glyphs / 3.0f) << c.text;
        EXPECT_LT(size.x, 40.0f * c.glyphs) << c.text;
        EXPECT_GE(size.y, 40.0f) << c.text;
        EXPECT_LT(size.y, 80.0f) << c.text;
        const InkBox ink = FindInk(t);
        EXPECT_GT(ink.count, 40 * c.glyphs) << c.text;
        EXPECT_GE(ink.minX, 20) << c.text;
        EXPECT_LE(ink.maxX, 20 + static_cast<int>(size.x)) << c.text;
        EXPECT_GE(ink.minY, 30) << c.text;
        EXPECT_LE(ink.maxY, 30 + static_cast<int>(size.y)) << c.text;
        // Solid ink takes the text colour exactly.
        int solid = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) solid += t.ReadPixel(x, y) == Rgba{30, 30, 30, 255};
        EXPECT_GT(solid, 10 * c.glyphs) << c.text;
    }
}

TEST_F(TextTest, PreferredWidthFollowsTheText) {
    TextStyle style;
    style.size = 32;
    const float ab = text.Measure("ab", style).x, abab = text.Measure("abab", style).x;
    EXPECT_GT(ab, 0);
    // The slack covers rounding and any kerning where the two halves meet. It doubles to 6 below,
    // where the font size doubles.
    EXPECT_NEAR(abab, 2 * ab, 3);
    EXPECT_LT(text.Measure("Hello", style).x, text.Measure("Hello world", style).x);
    style.size = 64;
    EXPECT_NEAR(text.Measure("abab", style).x, 2 * abab, 6);
    const Vec2f empty = text.Measure("", style);
    EXPECT_EQ(empty.x, 0);
    EXPECT_EQ(empty.y, 0);
}

TEST_F(TextTest, WrappingBreaksAtSpacesAndInsideLongWords) {
    TextStyle style;
    style.size = 24;
    style.wrapWidth = 150;
    // The last text has no spaces at all, so it can only fit by being broken inside a word.
    for (const char* s : {"the quick brown fox jumps over the lazy dog", "다람쥐 헌 쳇바퀴에 타고파 그리고 또 타고파",
                          "가나다라마바사아자차카타파하"}) {
        auto block = text.Render(s, style);
        ASSERT_TRUE(block) << s;
        EXPECT_GE(block->lines.size(), 2u) << s;
        EXPECT_LE(block->width, 150) << s;
        for (int w : block->lineWidths) EXPECT_LE(w, 150) << s;
        EXPECT_EQ(block->height, block->lineHeight * static_cast<int>(block->lines.size()));
        // The box keeps the requested wrap width even when every line is shorter.
        EXPECT_EQ(block->boxWidth, 150);
        std::string joined;
        for (const auto& l : block->lines) joined += l;
        std::string compact(s);
        // Spaces at a break may be dropped, so both sides are compared without them. Removing
        // single bytes is fine in UTF-8, where a space byte never occurs inside a longer
        // character.
        std::erase(compact, ' ');
        std::erase(joined, ' ');
        EXPECT_EQ(joined, compact) << "no text is lost";
    }
    // A width of 0 turns wrapping off, but explicit newlines still split the text.
    style.wrapWidth = 0;
    auto twoLines = text.Render("one\ntwo", style);
    ASSERT_TRUE(twoLines);
    EXPECT_EQ(twoLines->lines, (std::vector<std::string>{"one", "two"}));
}

TEST_F(TextTest, AlignmentPlacesInkAroundTheOrigin) {
    struct Case {
        TextAlign align;
        int wrap;
    };
    for (const Case& c : {Case{TextAlign::Left, 0}, Case{TextAlign::Center, 0}, Case{TextAlign::Right, 0},
                          Case{TextAlign::Center, 300}, Case{TextAlign::Right, 300}}) {
        RenderTarget t(600, 80);
        Canvas2D canvas(t, &text);
        TextStyle style;
        style.size = 32;
        style.align = c.align;
        style.wrapWidth = c.wrap;
        // Without wrapping the origin is the anchor of the text; with wrapping it is the left side
        // of the box. A 300 wide box from x = 150 has its middle at 300, so centred text lands in
        // the same place both ways.
        const Vec2f origin{c.wrap ? 150.0f : 300.0f, 10};
        const float w = canvas.DrawText("Hello", origin, style, Rgba::White()).x;
        const InkBox ink = FindInk(t);
        ASSERT_GT(ink.count, 0);
        const float boxLeft = c.wrap ? origin.x : c.align == TextAlign::Left ? origin.x
                                              : c.align == TextAlign::Center ? origin.x - w / 2
                                                                             : origin.x - w;
        const float box = c.wrap ? static_cast<float>(c.wrap) : w;
        // Free space in the box goes half to the left for centred text and wholly to the left for
        // right-aligned text. With a text width of 80 in the 300 box, centring starts at 150 + 110
        // = 260. Without wrapping box equals w, so nothing is added.
        const float left = c.align == TextAlign::Left ? boxLeft : c.align == TextAlign::Center ? boxLeft + (box - w) / 2 : boxLeft + box - w;
        EXPECT_GE(ink.minX, static_cast<int>(left) - 1) << static_cast<int>(c.align) << " wrap " << c.wrap;
        EXPECT_LE(ink.maxX, static_cast<int>(left + w) + 1) << static_cast<int>(c.align) << " wrap " << c.wrap;
        // Letters are not evenly heavy, so the mean ink column may sit a few pixels off the
        // middle.
        EXPECT_NEAR(ink.CentreX(), left + w / 2, 6) << static_cast<int>(c.align) << " wrap " << c.wrap;
    }
}

TEST_F(TextTest, UnknownFontLogsOnceAndFallsBackToTheDefault) {
    LogCapture log;
    RenderTarget t(200, 60);
    Canvas2D canvas(t, &text);
    TextStyle style;
    style.font = "NoSuchFont";
    style.size = 30;
    canvas.DrawText("abc", Vec2f{0, 0}, style, Rgba::White());
    canvas.DrawText("abc", Vec2f{0, 0}, style, Rgba::White());
    // A new size and text make sure this is not answered from an already rendered block, so the
    // single log line must come from remembering the font name.
    style.size = 20;
    text.Measure("other", style);
    EXPECT_EQ(Debug::Captured().size(), 1u);
    EXPECT_EQ(Debug::CountLines("Font not found: NoSuchFont"), 1);
    EXPECT_GT(FindInk(t).count, 30);
}

TEST_F(TextTest, FontsAreFoundAtRunTimeInOverrideFolders) {
    const auto dir = test::RenderTempDir() / "fonts";
    std::filesystem::create_directories(dir);
    const auto dejavu = text.ResolveFont("DejaVuSans");
    ASSERT_TRUE(dejavu) << "fonts-dejavu is part of the base system";
    const auto link = dir / "KidsFont.ttf";
    // copy_file fails if the target exists, and the folder may still hold a copy from an earlier
    // run.
    std::filesystem::remove(link);
    std::filesystem::copy_file(*dejavu, link);
    // Looking the name up before the folder is added also shows that a failed search is not
    // remembered: the same name must resolve right after SetFontDirectories.
    EXPECT_FALSE(text.ResolveFont("KidsFont"));
    text.SetFontDirectories({dir.string()});
    EXPECT_EQ(text.ResolveFont("KidsFont"), link.string());
    EXPECT_EQ(text.ResolveFont(link.string()), link.string());
    EXPECT_FALSE(text.ResolveFont("/no/such/font.ttf"));
    text.SetDefaultFont("KidsFont");
    EXPECT_EQ(text.ResolveFont(""), link.string());
    TextStyle style;
    EXPECT_GT(text.Measure("abc", style).x, 0);
}

TEST_F(TextTest, DefaultFontCoversHangul) {
    const auto path = text.ResolveFont("");
    ASSERT_TRUE(path);
    // The check goes by the file path, so choosing a different default font means changing this
    // test.
    EXPECT_NE(path->find("Nanum"), std::string::npos) << *path << " (fonts-nanum should be installed)";
}

TEST_F(TextTest, RenderedBlocksAreCachedAndTheCacheIsBounded) {
    TextStyle style;
    style.size = 30;
    auto a = text.Render("cached", style);
    auto b = text.Render("cached", style);
    // Equal pointers show that the second call returned the stored block instead of rendering
    // again.
    EXPECT_EQ(a, b);
    EXPECT_EQ(text.CacheEntries(), 1u);
    EXPECT_GT(text.CacheBytes(), 0u);
    text.SetCacheLimit(1);
    // Ten different texts under a limit of 1 force repeated eviction, after which at most one
    // entry may remain.
    for (int i = 0; i < 10; ++i) text.Render("text " + std::to_string(i), style);
    EXPECT_LE(text.CacheEntries(), 1u);
    ASSERT_TRUE(a->texture);  // a caller's block outlives its eviction
    EXPECT_GT(a->texture->Width(), 0);
}

}  // namespace
}  // namespace engine
