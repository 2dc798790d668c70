/*
 * Finds fonts, lays out text and renders it to white textures that are kept in a cache. Measure
 * needs just the layout, while Render adds the texture to the same entry, so measuring first saves
 * work later. A request goes from cache key to font lookup, layout, drawing and finally eviction.
 * The map holds the blocks and the list holds their keys, newest first; the two must change
 * together, and m_cacheBytes must match the textures held by the map.
 */
#include "platform/render/TextEngine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <system_error>

#include "platform/Debug.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> SplitPathList(const char* value) {
    std::vector<std::string> out;
    if (!value) return out;
    std::string_view s(value);
    while (!s.empty()) {
        const auto colon = s.find(':');
        const auto part = s.substr(0, colon);
        // Empty parts are skipped, so "a::b:" gives "a" and "b".
        if (!part.empty()) out.emplace_back(part);
        if (colon == std::string_view::npos) break;
        s.remove_prefix(colon + 1);
    }
    return out;
}

bool IsFontFile(const fs::path& p) {
    std::string ext = p.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ttf" || ext == ".otf" || ext == ".ttc";
}

// Looks for the exact file name directly in the folder, then searches below it for a font file
// whose stem equals the name. A missing folder gives nothing rather than an error.
std::optional<std::string> FindInDir(const fs::path& dir, std::string_view name) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    // Direct hits first so that a folder named in the override wins quickly.
    for (const char* ext : {".ttf", ".otf", ".ttc", ".TTF", ".OTF"}) {
        fs::path candidate = dir / (std::string(name) + ext);
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    }
    std::optional<std::string> best;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Direct children have depth 0, so files up to four folders down are considered. Deeper
        // entries are passed over and not descended into.
        if (it.depth() > 4) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::path& p = it->path();
        if (!IsFontFile(p) || p.stem().string() != name) continue;
        // Directory order is not stable; the smallest path keeps the choice deterministic.
        if (!best || p.string() < *best) best = p.string();
    }
    return best;
}

std::size_t Utf8Next(std::string_view s, std::size_t i) {
    if (i >= s.size()) return s.size();
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte tells the length: 0xEA shifted right by 4 is 0xE, so 3 bytes. A byte that
    // cannot start a character counts as 1, which keeps the caller's loop moving, and the clamp
    // below handles a character cut off at the end.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(s.size(), i + n);
}

}  // namespace

TextEngine::TextEngine() = default;

TextEngine::~TextEngine() {
    // Fonts must be closed while the font library is still running, so TTF_Quit comes last, and
    // only if it was started.
    m_cache.clear();
    for (auto& [key, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    m_fonts.clear();
    if (m_ttfReady) TTF_Quit();
}

TextEngine& TextEngine::Shared() {
    static TextEngine engine;
    return engine;
}

void TextEngine::SetFontDirectories(std::vector<std::string> dirs) {
    m_userDirs = std::move(dirs);
    m_resolved.clear();
}

void TextEngine::SetDefaultFont(std::string nameOrPath) {
    m_defaultFont = std::move(nameOrPath);
    // An empty font name resolves through the default, so its remembered path is now stale. Cached
    // blocks go too: their key holds the name as requested, not the file it led to. Open fonts can
    // stay because they are keyed by path.
    m_resolved.clear();
    ClearCache();
}

// The order is the priority: ResolveFont takes the first folder with a match, so the environment's
// list beats the program's, then come the user's own folders and the system's. Folders that do not
// exist are harmless here, as FindInDir skips them.
std::vector<std::string> TextEngine::FontDirectories() const {
    std::vector<std::string> dirs = SplitPathList(std::getenv("MAKEOVER_FONT_DIR"));
    dirs.insert(dirs.end(), m_userDirs.begin(), m_userDirs.end());
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dirs.push_back(std::string(xdg) + "/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.push_back(std::string(home) + "/.local/share/fonts");
        dirs.push_back(std::string(home) + "/.fonts");
    }
    for (const char* d : {"/usr/share/fonts/truetype/nanum", "/usr/share/fonts/truetype/dejavu",
                          "/usr/share/fonts/opentype/noto", "/usr/share/fonts/truetype", "/usr/share/fonts/opentype",
                          "/usr/share/fonts", "/usr/local/share/fonts"})
        dirs.emplace_back(d);
    return dirs;
}

// Resolves a name in one of three ways: empty tries the list of defaults through this same method,
// a name with a slash is taken as a file path, and anything else is searched for in the font
// folders.
std::optional<std::string> TextEngine::ResolveFont(std::string_view name) {
    const std::string key(name);
    if (auto it = m_resolved.find(key); it != m_resolved.end()) return it->second;
    std::optional<std::string> found;
    if (name.empty()) {
        std::vector<std::string> choices;
        if (const char* env = std::getenv("MAKEOVER_FONT"); env && *env) choices.emplace_back(env);
        if (!m_defaultFont.empty()) choices.push_back(m_defaultFont);
        choices.emplace_back("NanumGothic");
        choices.emplace_back("DejaVuSans");
        for (const auto& c : choices)
            if ((found = ResolveFont(c))) break;
    } else if (name.find('/') != std::string_view::npos) {
        std::error_code ec;
        if (fs::is_regular_file(fs::path(key), ec)) found = key;
    } else {
        for (const auto& dir : FontDirectories())
            if ((found = FindInDir(dir, name))) break;
    }
    // A miss is remembered as well, so an unknown name does not scan the folders again until
    // m_resolved is cleared.
    m_resolved[key] = found;
    return found;
}

_TTF_Font* TextEngine::OpenFont(std::string_view name, int size) {
    if (!m_ttfReady) {
        if (TTF_Init() != 0) {
            Debug::LogError(fmt::format("Text: cannot start the font library: {}", TTF_GetError()));
            return nullptr;
        }
        m_ttfReady = true;
    }
    auto path = ResolveFont(name);
    if (!path && !name.empty()) {
        // Each missing name is reported once, however often it is drawn; the text then falls back
        // to the default font.
        if (!m_reportedMissing[std::string(name)]) {
            m_reportedMissing[std::string(name)] = true;
            Debug::LogError(fmt::format("Font not found: {}", name));
        }
        path = ResolveFont("");
    }
    if (!path) {
        if (!m_reportedMissing[""]) {
            m_reportedMissing[""] = true;
            Debug::LogError("Font not found: no default font (install fonts-nanum or set MAKEOVER_FONT)");
        }
        return nullptr;
    }
    const auto key = std::make_pair(*path, size);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path->c_str(), size);
    if (!font) Debug::LogError(fmt::format("Failed to open font '{}': {}", *path, TTF_GetError()));
    // A null font is stored too, so a file that fails to open is neither retried nor reported
    // again at this size.
    m_fonts[key] = font;
    return font;
}

// Splits the text into lines and measures them without drawing. Newlines always break, and
// wrapping applies to a paragraph only when wrapWidth is positive and the paragraph is too wide.
std::shared_ptr<TextBlock> TextEngine::Layout(std::string_view text, const TextStyle& style, _TTF_Font* font) {
    auto block = std::make_shared<TextBlock>();
    // At least one pixel, so that a tiny or zero line spacing cannot give a block without height.
    block->lineHeight = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * style.lineSpacing)));
    auto width = [font](const std::string& s) {
        int w = 0, h = 0;
        if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
        return w;
    };
    auto push = [&](std::string line) {
        block->lineWidths.push_back(width(line));
        block->lines.push_back(std::move(line));
    };
    const int wrap = style.wrapWidth;
    std::size_t start = 0;
    // The <= lets empty text and a trailing newline still yield a line: "a\n" gives "a" and "".
    while (start <= text.size()) {
        const auto nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (wrap <= 0 || width(std::string(para)) <= wrap) {
            push(std::string(para));
        } else {
            // Greedy breaking at spaces; a word wider than the box breaks between characters.
            std::string line;
            std::size_t i = 0;
            while (i < para.size()) {
                std::size_t wordEnd = para.find(' ', i);
                if (wordEnd == std::string_view::npos) wordEnd = para.size();
                std::string word(para.substr(i, wordEnd - i));
                // Words are measured together with the line so far, not summed up, so the test
                // uses the width of the text as it will be drawn. The space at a break is dropped.
                std::string candidate = line.empty() ? word : line + " " + word;
                if (width(candidate) <= wrap) {
                    line = std::move(candidate);
                } else {
                    if (!line.empty()) push(std::move(line));
                    // The moved-from string has an unspecified value, so it is cleared before
                    // being used again.
                    line.clear();
                    if (width(word) <= wrap) {
                        line = std::move(word);
                    } else {
                        std::string piece;
                        for (std::size_t k = 0; k < word.size();) {
                            const std::size_t next = Utf8Next(word, k);
                            std::string grown = piece + word.substr(k, next - k);
                            // A piece takes at least one character even if that alone is too wide;
                            // otherwise the loop would push empty lines.
                            if (!piece.empty() && width(grown) > wrap) {
                                push(std::move(piece));
                                piece = word.substr(k, next - k);
                            } else {
                                piece = std::move(grown);
                            }
                            k = next;
                        }
                        // The rest of a broken word stays open, so the next word can follow it on
                        // the same line.
                        line = std::move(piece);
                    }
                }
                i = wordEnd + 1;
            }
            push(std::move(line));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    for (int w : block->lineWidths) block->width = std::max(block->width, w);
    const bool empty = text.empty();
    // Empty text has one line but height 0, and RenderBlock makes no texture for it.
    block->height = empty ? 0 : block->lineHeight * static_cast<int>(block->lines.size());
    // The box is as wide as the wrap width, giving alignment room to work, but grows if a single
    // character is wider still.
    block->boxWidth = wrap > 0 ? std::max(wrap, block->width) : block->width;
    return block;
}

void TextEngine::RenderBlock(TextBlock& block, const TextStyle& style, _TTF_Font* font) {
    if (block.boxWidth <= 0 || block.height <= 0) return;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(block.boxWidth) * block.height, 0u);
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        if (block.lines[i].empty()) continue;
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, block.lines[i].c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!argb) continue;
        // With a box 100 wide and a line of 60, slack is 40: the line starts at 0, 20 or 40 for
        // left, centre or right.
        const int slack = block.boxWidth - block.lineWidths[i];
        const int x0 = style.align == TextAlign::Left ? 0 : style.align == TextAlign::Center ? slack / 2 : slack;
        const int y0 = static_cast<int>(i) * block.lineHeight;
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h && y0 + y < block.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                                     static_cast<std::size_t>(y) * argb->pitch);
            std::uint32_t* out = px.data() + static_cast<std::size_t>(y0 + y) * block.boxWidth;
            for (int x = 0; x < argb->w; ++x) {
                const int dx = x0 + x;
                // The rendered surface may be wider than the measured line, so columns outside the
                // box are cut off.
                if (dx < 0 || dx >= block.boxWidth) continue;
                const std::uint32_t a = row[x] >> 24;
                // White premultiplied by its coverage. Clear texels are skipped so that a line
                // overlapping the one above, as tight spacing allows, does not erase it.
                if (a) out[dx] = PackPixel(a, a, a, a);
            }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    block.texture = std::make_shared<const Texture>(block.boxWidth, block.height, std::move(px));
}

std::shared_ptr<const TextBlock> TextEngine::Render(std::string_view text, const TextStyle& style) {
    const int size = std::clamp(style.size, 1, 1000);
    // The key covers whatever changes the pixels, with a control character between the parts. The
    // size is clamped first, so sizes 0 and 1 share an entry.
    const std::string key = fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", style.font, size,
                                        static_cast<int>(style.align), style.wrapWidth, style.lineSpacing, text);
    auto it = m_cache.find(key);
    // An entry made by Measure has a layout but no texture yet; it falls through and is completed
    // below.
    if (it != m_cache.end() && it->second.rendered) {
        Touch(it->second, key);
        return it->second.block;
    }
    TTF_Font* font = OpenFont(style.font, size);
    if (!font) return nullptr;
    if (it == m_cache.end()) {
        CacheEntry entry;
        entry.block = Layout(text, style, font);
        m_lru.push_front(key);
        entry.lru = m_lru.begin();
        it = m_cache.emplace(key, std::move(entry)).first;
    } else {
        Touch(it->second, key);
    }
    CacheEntry& entry = it->second;
    RenderBlock(*entry.block, style, font);
    // Set even when no texture came out, as for empty text, so the next call returns the block
    // straight away.
    entry.rendered = true;
    if (entry.block->texture)
        m_cacheBytes += static_cast<std::size_t>(entry.block->texture->Width()) * entry.block->texture->Height() * 4;
    auto result = entry.block;
    Evict();
    return result;
}

Vec2f TextEngine::Measure(std::string_view text, const TextStyle& style) {
    const int size = std::clamp(style.size, 1, 1000);
    const std::string key = fmt::format("{}\x1f{}\x1f{}\x1f{}\x1f{}\x1f{}", style.font, size,
                                        static_cast<int>(style.align), style.wrapWidth, style.lineSpacing, text);
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        TTF_Font* font = OpenFont(style.font, size);
        if (!font) return {0, 0};
        CacheEntry entry;
        entry.block = Layout(text, style, font);
        m_lru.push_front(key);
        entry.lru = m_lru.begin();
        it = m_cache.emplace(key, std::move(entry)).first;
        Evict();
        // Evict may have erased entries, so the iterator is looked up afresh. The new entry is at
        // the front of the list and Evict leaves at least one, so it is still there.
        it = m_cache.find(key);
        if (it == m_cache.end()) return {0, 0};
    } else {
        Touch(it->second, key);
    }
    return {static_cast<float>(it->second.block->width), static_cast<float>(it->second.block->height)};
}

// The key must not be a reference into m_lru, because the first step destroys the entry's old
// node.
void TextEngine::Touch(CacheEntry& entry, const std::string& key) {
    m_lru.erase(entry.lru);
    m_lru.push_front(key);
    entry.lru = m_lru.begin();
}

void TextEngine::Evict() {
    // Layout-only entries are cheap but still counted so that a stream of
    // distinct measured strings cannot grow the cache without bound.
    constexpr std::size_t kLayoutCost = 256;
    constexpr std::size_t kMaxEntries = 4096;
    // The newest entry survives even when it alone exceeds the limit. With a limit of 10000, one
    // 100 by 20 texture costs 8000 + 256 and fits; a second makes 16000 + 512, and the oldest
    // goes.
    while (m_lru.size() > 1 && (m_cacheBytes + m_lru.size() * kLayoutCost > m_cacheLimit || m_lru.size() > kMaxEntries)) {
        const std::string& key = m_lru.back();
        auto it = m_cache.find(key);
        if (it != m_cache.end()) {
            if (it->second.block->texture)
                m_cacheBytes -= static_cast<std::size_t>(it->second.block->texture->Width()) *
                                it->second.block->texture->Height() * 4;
            // The map entry goes before the list node, since key refers to the string inside that
            // node. Callers holding the block keep it alive through their own pointer.
            m_cache.erase(it);
        }
        m_lru.pop_back();
    }
}

void TextEngine::SetCacheLimit(std::size_t bytes) {
    m_cacheLimit = bytes;
    Evict();
}

void TextEngine::ClearCache() {
    m_cache.clear();
    m_lru.clear();
    // The byte count has to restart with the empty map, or Evict would go on charging for textures
    // that are gone.
    m_cacheBytes = 0;
}

}  // namespace engine
