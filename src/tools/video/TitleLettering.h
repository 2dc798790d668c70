#pragma once
// The lettering of the films' titles: the menu's rounded bold face first, and
// for any character it has no glyph for (the Spanish accented vowels and "ñ",
// for one) the next font of the list that has one, so a title never shows a
// missing-glyph box. The pieces of a line in different fonts sit on one
// baseline, and a fallback font is scaled so that its lower-case letters are
// as tall as the first font's.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/Canvas2D.h"

struct _TTF_Font;

namespace makeover::video {

class TitleLettering {
public:
    /// One piece of a line drawn in one font, `x` pixels from the line's left edge.
    struct Run {
        std::string text;
        int font = 0;  ///< index into fonts()
        int size = 0;  ///< pixel size this font is drawn at
        int x = 0, y = 0, width = 0;  ///< y: from the line's top to the top of this font's text box
    };
    struct Line {
        std::vector<Run> runs;
        int width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int lineHeight = 0;
    };

    /// The films' fonts, in order of preference.
    static const std::vector<std::string>& DefaultFonts();

    /// Opens the fonts (names as the text engine resolves them, or paths);
    /// throws std::runtime_error naming a font that is not installed.
    explicit TitleLettering(std::vector<std::string> fonts = DefaultFonts());
    ~TitleLettering();
    TitleLettering(const TitleLettering&) = delete;
    TitleLettering& operator=(const TitleLettering&) = delete;

    const std::vector<std::string>& fonts() const { return m_paths; }

    /// The characters of `text` (UTF-8) that none of the fonts can draw, each once, in
    /// order, written "'c' (U+XXXX)"; invalid UTF-8 is reported the same way as U+FFFD.
    std::vector<std::string> Undrawable(std::string_view text);

    /// Lines ('\n', and breaks at spaces to stay within `wrapWidth` pixels; 0 = none) of
    /// runs at `size` pixels. Throws when a character cannot be drawn.
    Layout Arrange(std::string_view text, int size, int wrapWidth);

    /// Draws `text` centred on `centreX`, its first line's top at `top`, with an outline of
    /// `outlinePx` pixels around it (none when 0).
    void Draw(engine::Canvas2D& canvas, std::string_view text, float centreX, float top, int size, int wrapWidth,
              engine::Rgba fill, engine::Rgba outline, int outlinePx);

private:
    _TTF_Font* Open(int font, int size);
    int FontFor(char32_t c);
    int SizeFor(int font, int size);

    std::vector<std::string> m_paths;
    std::vector<float> m_heightScale;  ///< first font's x-height over each font's
    std::vector<float> m_drop;         ///< how far below its baseline each font's letters stand, per pixel of size
    std::map<std::pair<int, int>, _TTF_Font*> m_open;
    std::map<char32_t, int> m_fontOf;  ///< -1: no font draws it
};

}  // namespace makeover::video
