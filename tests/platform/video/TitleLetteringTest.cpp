// The films' title lettering: every character of every title draws, in one
// line on one baseline, and a character no font has is refused by name.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "platform/render/Canvas2D.h"
#include "platform/render/RenderTarget.h"
#include "tools/video/TitleLettering.h"

namespace fs = std::filesystem;
using makeover::video::TitleLettering;

TEST(TitleLettering, EveryTitleOfEveryFilmDrawsInEveryLanguage) {
    TitleLettering lettering;
    int texts = 0;
    for (const auto& entry : fs::directory_iterator(MAKEOVER_VIDEO_STORYBOARDS)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        const auto board = nlohmann::json::parse(in);
        if (!board.is_object() || !board.contains("titles")) continue;
        for (const auto& title : board["titles"]) {
            const auto& text = title.at("text");
            std::vector<std::pair<std::string, std::string>> byLanguage;
            if (text.is_string()) byLanguage.emplace_back("any", text.get<std::string>());
            else
                for (const auto& [language, s] : text.items()) byLanguage.emplace_back(language, s.get<std::string>());
            for (const auto& [language, s] : byLanguage) {
                ++texts;
                const auto missing = lettering.Undrawable(s);
                EXPECT_TRUE(missing.empty()) << entry.path().filename() << " " << language << " \"" << s << "\": "
                                             << (missing.empty() ? "" : missing.front());
            }
        }
    }
    // Four films and two intros, two or one titles each, in three languages.
    EXPECT_GE(texts, 30);
}

TEST(TitleLettering, ACharacterNoFontHasIsNamedAndRefused) {
    TitleLettering lettering;
    struct Case {
        const char* text;
        std::vector<std::string> missing;
    } cases[] = {
        {"¡Tachán! ¿Qué? El día de las uñas, ÁÉÍÓÚÜÑ", {}},
        {"메이크오버 프렌즈! 짜잔!", {}},
        {"Ta\xEE\x80\x80" "da \xEE\x80\x80", {"'\xEE\x80\x80' (U+E000)"}},  // private use: no font has it
        {"a\xFF" "b", {"invalid UTF-8 byte 0xFF"}},
        {"\xC3", {"invalid UTF-8 byte 0xC3"}},              // cut off in the middle of "á"
        {"\xC0\xAF", {"invalid UTF-8 byte 0xC0", "invalid UTF-8 byte 0xAF"}},  // overlong "/"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lettering.Undrawable(c.text), c.missing) << c.text;
        if (c.missing.empty()) EXPECT_NO_THROW(lettering.Arrange(c.text, 40, 0)) << c.text;
        else
            EXPECT_THROW(lettering.Arrange(c.text, 40, 0), std::runtime_error) << c.text;
    }
    EXPECT_THROW(TitleLettering({"NoSuchFontAnywhere"}), std::runtime_error);
}

namespace {

// Lowest row with more than half ink in the columns [from, to) of the target, -1 when there is none.
int InkBottom(const engine::RenderTarget& target, int from, int to) {
    for (int y = target.Height() - 1; y >= 0; --y)
        for (int x = std::max(0, from); x < std::min(to, target.Width()); ++x)
            if (engine::PixelAlpha(target.Pixels()[static_cast<std::size_t>(y) * target.Width() + x]) > 128) return y;
    return -1;
}

}  // namespace

TEST(TitleLettering, AFallbackLetterSitsOnTheLineOfItsNeighbours) {
    TitleLettering lettering;
    const auto layout = lettering.Arrange("¡Tachán!", 80, 0);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    // The menu's rounded face has no "á": it comes from another font, between two pieces of the first.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "¡Tach");
    EXPECT_EQ(runs[1].text, "á");
    EXPECT_EQ(runs[2].text, "n!");
    EXPECT_EQ(runs[0].font, 0);
    EXPECT_NE(runs[1].font, 0);
    EXPECT_EQ(runs[2].font, 0);
    EXPECT_EQ(runs[1].x, runs[0].x + runs[0].width);
    EXPECT_EQ(runs[2].x, runs[1].x + runs[1].width);
    EXPECT_EQ(layout.lines[0].width, runs[2].x + runs[2].width);

    // Drawn, "h", "á" and "n" (no descenders) end on the same pixel row.
    engine::RenderTarget target(layout.lines[0].width + 40, 160);
    target.Clear({0, 0, 0, 0});
    engine::Canvas2D canvas(target);
    const float left = std::round(target.Width() / 2.0f - layout.lines[0].width / 2.0f);
    lettering.Draw(canvas, "¡Tachán!", target.Width() / 2.0f, 20, 80, 0, engine::Rgba::White(), {0, 0, 0, 0}, 0);
    const int base = static_cast<int>(left);
    const int hBottom = InkBottom(target, base + runs[0].x + runs[0].width * 3 / 4, base + runs[0].x + runs[0].width - 2);
    const int aBottom = InkBottom(target, base + runs[1].x + 2, base + runs[1].x + runs[1].width - 2);
    const int nBottom = InkBottom(target, base + runs[2].x + 2, base + runs[2].x + runs[2].width / 2);
    ASSERT_GT(hBottom, 0);
    EXPECT_NEAR(aBottom, hBottom, 2);
    EXPECT_NEAR(nBottom, hBottom, 2);
}

TEST(TitleLettering, LongTitlesBreakAtSpacesWithinTheWidth) {
    TitleLettering lettering;
    const std::string text = "Las uñas brillantes de Zebbo";
    const auto layout = lettering.Arrange(text, 41, 400);
    ASSERT_GE(layout.lines.size(), 2u);
    std::string joined;
    for (const auto& line : layout.lines) {
        EXPECT_LE(line.width, 400);
        std::string s;
        for (const auto& r : line.runs) s += r.text;
        joined += (joined.empty() ? "" : " ") + s;
    }
    EXPECT_EQ(joined, text);
    // A word wider than the width keeps a line of its own rather than being lost; '\n' breaks too.
    const auto narrow = lettering.Arrange("Supercalifragilistic ok\nbye", 41, 60);
    ASSERT_EQ(narrow.lines.size(), 3u);
    EXPECT_GT(narrow.lines[0].width, 60);
    EXPECT_EQ(narrow.lines[2].runs.at(0).text, "bye");
}
