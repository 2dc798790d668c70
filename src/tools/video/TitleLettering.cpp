#include "tools/video/TitleLettering.h"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/render/TextEngine.h"

namespace makeover::video {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
// Fonts are measured at this size to compare their letter heights.
constexpr int kReferenceSize = 100;

struct Glyph {
    char32_t code;
    std::size_t from, to;  // bytes of the text
};

std::vector<Glyph> Decode(std::string_view s) {
    std::vector<Glyph> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t code = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        bool ok = n != 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc >> 6) == 0x2;
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not text either.
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (ok && (code < kLeast[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back({kInvalid, i, i + 1});
            ++i;
            continue;
        }
        out.push_back({code, i, i + n});
        i += n;
    }
    return out;
}

std::string Describe(std::string_view text, const Glyph& g) {
    if (g.code == kInvalid)
        return fmt::format("invalid UTF-8 byte 0x{:02X}", static_cast<unsigned char>(text[g.from]));
    return fmt::format("'{}' (U+{:04X})", text.substr(g.from, g.to - g.from), static_cast<std::uint32_t>(g.code));
}

int TextWidth(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

}  // namespace

const std::vector<std::string>& TitleLettering::DefaultFonts() {
    // The rounded face of the menu; then a bold gothic with the Latin-1 letters and Hangul;
    // then a bold sans with most of the Latin, Greek and Cyrillic letters.
    static const std::vector<std::string> fonts{"NanumSquareRoundB", "NanumGothicBold", "DejaVuSans-Bold"};
    return fonts;
}

TitleLettering::TitleLettering(std::vector<std::string> fonts) {
    if (fonts.empty()) throw std::runtime_error("the titles' lettering needs at least one font");
    if (TTF_Init() != 0) throw std::runtime_error(fmt::format("cannot start the font library: {}", TTF_GetError()));
    try {
        for (const std::string& name : fonts) {
            auto path = engine::TextEngine::Shared().ResolveFont(name);
            if (!path) throw std::runtime_error("the titles' font " + name + " is not installed (fonts-nanum, fonts-dejavu-core)");
            m_paths.push_back(*path);
        }
        // Measured on hinted outlines at the reference size, on "z" (flat at the top and the foot, so
        // no overshoot): the height of the lower-case letters and how far below the baseline their
        // foot is (some fonts set their Latin letters low).
        auto metric = [](TTF_Font* font, char32_t c, int& low, int& high) {
            int minx = 0, maxx = 0, advance = 0;
            low = high = 0;
            return TTF_GlyphIsProvided32(font, c) && TTF_GlyphMetrics32(font, c, &minx, &maxx, &low, &high, &advance) == 0;
        };
        float firstHeight = 0;
        for (int f = 0; f < static_cast<int>(m_paths.size()); ++f) {
            TTF_Font* font = Open(f, kReferenceSize);
            int low = 0, high = 0;
            const float height = metric(font, U'z', low, high) ? static_cast<float>(high - low) : 0.0f;
            if (f == 0) firstHeight = height;
            m_heightScale.push_back(height > 0 && firstHeight > 0 ? std::clamp(firstHeight / height, 0.7f, 1.4f) : 1.0f);
            m_drop.push_back(height > 0 ? static_cast<float>(-low) / kReferenceSize : 0.0f);
        }
    } catch (...) {
        for (auto& [key, font] : m_open) TTF_CloseFont(font);
        TTF_Quit();
        throw;
    }
}

TitleLettering::~TitleLettering() {
    for (auto& [key, font] : m_open) TTF_CloseFont(font);
    TTF_Quit();
}

TTF_Font* TitleLettering::Open(int font, int size) {
    const auto key = std::make_pair(font, size);
    if (auto it = m_open.find(key); it != m_open.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(m_paths[font].c_str(), size);
    if (!f) throw std::runtime_error(fmt::format("cannot open the font {}: {}", m_paths[font], TTF_GetError()));
    m_open[key] = f;
    return f;
}

int TitleLettering::FontFor(char32_t c) {
    if (c == kInvalid) return -1;
    if (auto it = m_fontOf.find(c); it != m_fontOf.end()) return it->second;
    int found = -1;
    for (int f = 0; f < static_cast<int>(m_paths.size()) && found < 0; ++f)
        if (TTF_GlyphIsProvided32(Open(f, kReferenceSize), c)) found = f;
    m_fontOf[c] = found;
    return found;
}

int TitleLettering::SizeFor(int font, int size) {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * m_heightScale[font])));
}

std::vector<std::string> TitleLettering::Undrawable(std::string_view text) {
    std::vector<std::string> out;
    for (const Glyph& g : Decode(text)) {
        if (g.code == U'\n' || FontFor(g.code) >= 0) continue;
        std::string what = Describe(text, g);
        if (std::find(out.begin(), out.end(), what) == out.end()) out.push_back(std::move(what));
    }
    return out;
}

TitleLettering::Layout TitleLettering::Arrange(std::string_view text, int size, int wrapWidth) {
    if (auto missing = Undrawable(text); !missing.empty())
        throw std::runtime_error(fmt::format("the title \"{}\" has {}, which none of its fonts draws", text, missing.front()));
    size = std::max(1, size);

    // One line's runs: a space or a line's end stays in the run it is in, so words in one
    // font are one piece and kerned as such.
    auto runsOf = [&](std::string_view line) {
        Line out;
        for (const Glyph& g : Decode(line)) {
            const std::string_view piece = line.substr(g.from, g.to - g.from);
            const int font = g.code == U' ' && !out.runs.empty() ? out.runs.back().font : FontFor(g.code);
            if (out.runs.empty() || out.runs.back().font != font) out.runs.push_back({.text = {}, .font = font, .size = SizeFor(font, size)});
            out.runs.back().text += piece;
        }
        for (Run& r : out.runs) {
            r.x = out.width;
            r.width = TextWidth(Open(r.font, r.size), r.text);
            out.width += r.width;
        }
        return out;
    };

    Layout layout;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string current;
        std::size_t w = 0;
        while (w <= paragraph.size()) {
            const std::size_t we = std::min(paragraph.find(' ', w), paragraph.size());
            const std::string_view word = paragraph.substr(w, we - w);
            std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
            if (!current.empty() && wrapWidth > 0 && runsOf(candidate).width > wrapWidth) {
                layout.lines.push_back(runsOf(current));
                candidate = std::string(word);
            }
            current = std::move(candidate);
            w = we + 1;
        }
        layout.lines.push_back(runsOf(current));
        start = end + 1;
    }

    // The letters of every piece stand on one line: each font's text box is placed so that the
    // foot of its letters (its baseline, less the drop of its Latin letters) meets the others'.
    // Every line uses the same offsets, so a line with a fallback letter is spaced as the others.
    TTF_Font* first = Open(0, SizeFor(0, size));
    layout.lineHeight = TTF_FontLineSkip(first);
    auto foot = [&](int font, int px) {
        TTF_Font* f = Open(font, px);
        int minx = 0, maxx = 0, low = 0, high = 0, advance = 0;
        // The hinted foot at this very size; the reference measure where the font has no "z".
        if (TTF_GlyphIsProvided32(f, U'z') && TTF_GlyphMetrics32(f, U'z', &minx, &maxx, &low, &high, &advance) == 0)
            return TTF_FontAscent(f) - low;
        return TTF_FontAscent(f) + static_cast<int>(std::lround(m_drop[font] * static_cast<float>(px)));
    };
    int line = foot(0, SizeFor(0, size));
    for (const Line& l : layout.lines)
        for (const Run& r : l.runs) line = std::max(line, foot(r.font, r.size));
    for (Line& l : layout.lines)
        for (Run& r : l.runs) r.y = line - foot(r.font, r.size);
    return layout;
}

void TitleLettering::Draw(engine::Canvas2D& canvas, std::string_view text, float centreX, float top, int size,
                          int wrapWidth, engine::Rgba fill, engine::Rgba outline, int outlinePx) {
    const Layout layout = Arrange(text, size, wrapWidth);
    auto pass = [&](float dx, float dy, engine::Rgba colour) {
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const Line& line = layout.lines[i];
            // Whole pixels keep the letters as sharp as the font made them.
            const float left = std::round(centreX - static_cast<float>(line.width) / 2.0f);
            const float lineTop = std::round(top) + static_cast<float>(i) * static_cast<float>(layout.lineHeight);
            for (const Run& r : line.runs)
                canvas.DrawText(r.text, {left + static_cast<float>(r.x) + dx, lineTop + static_cast<float>(r.y) + dy},
                                engine::TextStyle{.font = m_paths[r.font], .size = r.size}, colour);
        }
    };
    if (outlinePx > 0) {
        const auto o = static_cast<float>(outlinePx);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) pass(static_cast<float>(dx) * o, static_cast<float>(dy) * o, outline);
    }
    pass(0, 0, fill);
}

}  // namespace makeover::video
