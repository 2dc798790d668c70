#pragma once
// Fonts, text layout and the cache of rendered text blocks.
//
// Fonts are TrueType/OpenType files found at run time: a font name such as
// "NanumGothic" or "DejaVuSans-Bold" is looked up as NAME.ttf/.otf/.ttc in the
// font folders (MAKEOVER_FONT_DIR first, colon-separated, then folders set with
// SetFontDirectories, then the standard Debian font folders); a value with a
// '/' is taken as a file path. The empty name is the default font: the value
// of MAKEOVER_FONT or SetDefaultFont, else NanumGothic (Latin and Hangul),
// else DejaVuSans.
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/Texture.h"

struct _TTF_Font;

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    /// Font name or file path; empty is the default font.
    std::string font;
    /// Pixel size of the em (SDL_ttf's point size at 72 dpi).
    int size = 32;
    TextAlign align = TextAlign::Left;
    /// Lines break at spaces to stay within this many pixels; 0 = no wrapping.
    int wrapWidth = 0;
    /// Line advance as a multiple of the font's line skip.
    float lineSpacing = 1.0f;
};

/// A laid-out, rendered block of text. The texture holds white glyph coverage
/// (premultiplied) of size boxWidth x height; tint it with the text colour.
struct TextBlock {
    std::vector<std::string> lines;
    std::vector<int> lineWidths;
    int width = 0;     // preferred width: the widest line
    int height = 0;    // preferred height: lines x line height
    int lineHeight = 0;
    int boxWidth = 0;  // wrapWidth when wrapping (at least width), else width
    std::shared_ptr<const Texture> texture;  // null for empty text
};

class TextEngine {
public:
    TextEngine();
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    /// The engine used by canvases that are not given one.
    static TextEngine& Shared();

    /// Folders searched before the standard ones (after MAKEOVER_FONT_DIR).
    void SetFontDirectories(std::vector<std::string> dirs);
    /// Overrides the default font (a name or a path); empty restores the built-in choice.
    void SetDefaultFont(std::string nameOrPath);
    /// The folders searched, in order.
    std::vector<std::string> FontDirectories() const;
    /// The file for a font name ("" = default); nullopt when no such font exists.
    std::optional<std::string> ResolveFont(std::string_view name);

    /// Lays out and renders `text` (UTF-8, '\n' breaks lines). An unknown font
    /// logs one error line (once per name) and the default font is used instead;
    /// null only when no font at all can be opened.
    std::shared_ptr<const TextBlock> Render(std::string_view text, const TextStyle& style);
    /// Preferred width and height of `text`, without rendering.
    Vec2f Measure(std::string_view text, const TextStyle& style);

    void ClearCache();
    std::size_t CacheBytes() const { return m_cacheBytes; }
    std::size_t CacheEntries() const { return m_cache.size(); }
    /// Upper bound of the rendered-text cache in bytes (least recently used blocks go first).
    void SetCacheLimit(std::size_t bytes);

private:
    struct CacheEntry {
        std::shared_ptr<TextBlock> block;
        bool rendered = false;
        std::list<std::string>::iterator lru;
    };

    _TTF_Font* OpenFont(std::string_view name, int size);
    std::shared_ptr<TextBlock> Layout(std::string_view text, const TextStyle& style, _TTF_Font* font);
    void RenderBlock(TextBlock& block, const TextStyle& style, _TTF_Font* font);
    void Touch(CacheEntry& entry, const std::string& key);
    void Evict();

    bool m_ttfReady = false;
    std::vector<std::string> m_userDirs;
    std::string m_defaultFont;
    std::unordered_map<std::string, std::optional<std::string>> m_resolved;
    std::map<std::pair<std::string, int>, _TTF_Font*> m_fonts;
    std::unordered_map<std::string, bool> m_reportedMissing;
    std::unordered_map<std::string, CacheEntry> m_cache;
    std::list<std::string> m_lru;
    std::size_t m_cacheBytes = 0;
    std::size_t m_cacheLimit = 64u << 20;
};

}  // namespace engine
