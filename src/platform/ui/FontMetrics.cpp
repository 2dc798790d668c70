/*
 * Measures UI text with SDL_ttf by turning a font name into a file, the file into a cached open
 * font, and the text into lines whose widths and count give a size. Every measurement goes through
 * one shared font cache, so repeated layout passes do not reopen files. Problems are logged once
 * each and then answered with zero widths or sizes, so callers need no error path. Measuring a
 * block and breaking it use the same width function, which keeps the two in agreement.
 */
#include "platform/ui/FontMetrics.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <algorithm>

#include "platform/Debug.h"

namespace engine::FontMetrics {

namespace {

const char* const kFontDirs[] = {"/usr/share/fonts/truetype/nanum", "/usr/share/fonts/truetype/dejavu",
                                 "/usr/share/fonts/truetype", "/usr/share/fonts/opentype", "/usr/share/fonts"};

// Gives the cached font for the three arguments, opening it on first use, or null when nothing can
// be opened. The cache keeps the handle for later calls, so callers must not close it.
TTF_Font* Open(const std::string& name, int size, bool bold) {
    static bool ready = false;
    static std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts;
    static std::set<std::string> reported;
    if (!ready) {
        if (TTF_Init() != 0) {
            if (reported.insert("").second) Debug::LogError(std::string("[UI] the font library does not start: ") + TTF_GetError());
            return nullptr;
        }
        // Set only after a successful start, so a failed start is tried again on the next call.
        ready = true;
    }
    std::string file = ResolveFont(name);
    if (file.empty() && !name.empty()) {
        if (reported.insert(name).second) Debug::LogError("[UI] font '" + name + "' not found, using the default font");
        file = ResolveFont("");
    }
    if (file.empty()) {
        if (reported.insert("<default>").second) Debug::LogError("[UI] no font to measure text with");
        return nullptr;
    }
    size = std::max(1, size);
    // The key holds the resolved file rather than the name, so the default font and the same font
    // asked for by name share a handle. Bold is part of it because the style is set on the handle
    // itself and would change the widths of regular text.
    auto key = std::make_tuple(file, size, bold);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    if (!f) {
        if (reported.insert(file).second) Debug::LogError("[UI] cannot open font '" + file + "': " + TTF_GetError());
        return nullptr;
    }
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    fonts[key] = f;
    return f;
}

// A missing font or a failed measurement counts as width 0, which makes every text fit and so
// leaves it unwrapped.
float RawWidth(TTF_Font* f, const std::string& s) {
    if (!f || s.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

// Index just after the character starting at `i`, taken from its lead byte: 0xED gives 3 bytes,
// 'a' gives 1. A byte that cannot lead counts as 1, so callers always move on, and a sequence cut
// off by the end stops at the end.
size_t Utf8Next(const std::string& s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    return std::min(s.size(), i + n);
}

}  // namespace

std::string ResolveFont(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.find('/') != std::string::npos) return fs::exists(name) ? name : std::string();
    std::vector<std::string> names;
    if (name.empty()) {
        names = {"NanumGothic", "DejaVuSans"};
    } else {
        names = {name};
    }
    // The name is the outermost loop, so the first default font wins from whichever folder has it
    // before the second is considered.
    for (const std::string& n : names)
        for (const char* dir : kFontDirs)
            for (const char* ext : {".ttf", ".otf", ".ttc"}) {
                fs::path p = fs::path(dir) / (n + ext);
                std::error_code ec;
                if (fs::exists(p, ec)) return p.string();
            }
    return {};
}

float LineWidth(const std::string& line, const std::string& font, int size, bool bold) {
    return RawWidth(Open(font, size, bold), line);
}

std::vector<std::string> BreakLines(const std::string& text, const std::string& font, int size, bool bold,
                                    float wrapWidth) {
    std::vector<std::string> out;
    TTF_Font* f = Open(font, size, bold);
    size_t start = 0;
    // One pass per paragraph. Empty paragraphs give empty lines, so "a\n" gives two lines and an
    // empty text gives one.
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (wrapWidth <= 0 || RawWidth(f, para) <= wrapWidth) {
            out.push_back(para);
        } else {
            // Greedy: as many words as fit; a word wider than the line is cut
            // between characters.
            std::string line;
            size_t i = 0;
            while (i < para.size()) {
                size_t sp = para.find(' ', i);
                std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (RawWidth(f, candidate) <= wrapWidth) {
                    line = candidate;
                } else {
                    // With 10 pixels a character and a width of 50, "ab cdefghij" gives "ab", then
                    // "cdefg", and "hij" stays open for the next word to join.
                    if (!line.empty()) out.push_back(line);
                    line.clear();
                    if (RawWidth(f, word) <= wrapWidth) {
                        line = word;
                    } else {
                        std::string piece;
                        for (size_t k = 0; k < word.size();) {
                            size_t next = Utf8Next(word, k);
                            std::string ch = word.substr(k, next - k);
                            // The check for an empty piece puts at least one character on each
                            // line, even when that character alone is wider than the wrap width.
                            if (!piece.empty() && RawWidth(f, piece + ch) > wrapWidth) {
                                out.push_back(piece);
                                piece.clear();
                            }
                            piece += ch;
                            k = next;
                        }
                        line = piece;
                    }
                }
                if (sp == std::string::npos) break;
                i = sp + 1;
            }
            out.push_back(line);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

Vector2 Measure(const std::string& text, const std::string& font, int size, bool bold, float wrapWidth,
                float lineSpacing) {
    // An empty text takes no space at all, although breaking it would give one empty line.
    if (text.empty()) return {0, 0};
    TTF_Font* f = Open(font, size, bold);
    if (!f) return {0, 0};
    auto lines = BreakLines(text, font, size, bold, wrapWidth);
    float w = 0;
    for (const auto& l : lines) w = std::max(w, RawWidth(f, l));
    // Two lines with a line skip of 20 and a spacing of 1.5 measure 60 high.
    float lineHeight = static_cast<float>(TTF_FontLineSkip(f)) * lineSpacing;
    return {w, lineHeight * static_cast<float>(lines.size())};
}

}  // namespace engine::FontMetrics
