/*
 * Holds the last dynamic link under a lock and turns a link into a checked set of query pairs.
 * Examine does the work without logging or touching shared state: it limits the size, decodes
 * entities and then percent escapes, splits the address and reads the pairs. Parse stores that
 * result and writes its log lines, while Refusal returns only the reason. A parser built without a
 * link consumes the pending dynamic link, and one built with a link clears the pending mark.
 */
#include "services/engagement/OzDeepLinkParser.h"

#include <cctype>
#include <cstdint>

#include <fmt/format.h>

#include "platform/Debug.h"
#include "services/device/IOzApplication.h"

namespace Tamsel::Util {

namespace {

// Links go into the debug log; a very long one is cut so one bad link cannot flood it.
std::string ForLog(std::string_view link) {
    constexpr std::size_t kShown = 200;
    if (link.size() <= kShown) return std::string(link);
    return std::string(link.substr(0, kShown)) + "...";
}

// Returns -1 for a character that is not a hex digit; callers test for a negative value before
// using the result.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Expects a code point already checked by Entity. U+20AC takes the three-byte branch and becomes
// E2 82 AC.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// One entity starting at text[0] == '&': its decoded text and length, or nothing.
std::optional<std::pair<std::string, std::size_t>> Entity(std::string_view text) {
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    for (const auto& [name, value] : kNamed)
        if (text.starts_with(name)) return std::pair{std::string(value), name.size()};
    // The shortest numeric form, such as &#9; has four characters, so this test also covers the
    // reads of text[1] and text[2].
    if (text.size() < 4 || text[1] != '#') return std::nullopt;
    const bool hex = text[2] == 'x' || text[2] == 'X';
    std::size_t i = hex ? 3 : 2;
    std::uint32_t cp = 0;
    const std::size_t first = i;
    // Eight digits at most keep cp within 32 bits, even for FFFFFFFF. A ninth digit stands where
    // the semicolon is expected, so the entity is rejected.
    for (; i < text.size() && i < first + 8; ++i) {
        const int v = HexValue(text[i]);
        if (v < 0 || (!hex && v > 9)) break;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
    }
    if (i == first || i >= text.size() || text[i] != ';') return std::nullopt;
    // Zero, surrogates and values above the Unicode range are not decoded; the caller then copies
    // the text as written.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    std::string out;
    AppendUtf8(out, cp);
    // The length includes the semicolon: for &#65; the loop stops at i = 4, and the caller skips 5
    // characters.
    return std::pair{out, i + 1};
}

}  // namespace

// ---- the dynamic link ------------------------------------------------------------------------

void OzFirebaseDynamicLinkReciver::OnDynamicLinkRecived(const std::optional<std::string>& url) {
    if (!url) {
        // A callback without a link is the messaging side's fault; the stored link stays.
        engine::Debug::Log("[NullException] Dynamic link is null");
        return;
    }
    {
        std::lock_guard lock(s_lock);
        dynamicLinkURL = *url;
        isRecivedDynamicLink = true;
    }
    engine::Debug::Log("deeplink firebase : " + ForLog(*url));
}

bool OzFirebaseDynamicLinkReciver::IsRecivedDynamicLink() {
    std::lock_guard lock(s_lock);
    return isRecivedDynamicLink;
}

void OzFirebaseDynamicLinkReciver::SetRecivedDynamicLink(bool state) {
    std::lock_guard lock(s_lock);
    isRecivedDynamicLink = state;
}

std::string OzFirebaseDynamicLinkReciver::GetDynamicURLString() {
    std::lock_guard lock(s_lock);
    return dynamicLinkURL;
}

// Testing and clearing the mark under one lock is what lets a single taker win. The text itself
// stays readable through GetDynamicURLString.
std::optional<std::string> OzFirebaseDynamicLinkReciver::TakeRecivedDynamicLink() {
    std::lock_guard lock(s_lock);
    if (!isRecivedDynamicLink) return std::nullopt;
    isRecivedDynamicLink = false;
    return dynamicLinkURL;
}

void OzFirebaseDynamicLinkReciver::Reset() {
    std::lock_guard lock(s_lock);
    dynamicLinkURL.clear();
    isRecivedDynamicLink = false;
}

// ---- the parser ------------------------------------------------------------------------------

OzDeepLinkParser::OzDeepLinkParser() {
    std::optional<std::string> link = OzFirebaseDynamicLinkReciver::TakeRecivedDynamicLink();
    isRecivedDynamicLink = link.has_value();
    // The opening link is asked for only when nothing was pending. A pending link with empty text
    // still counts as one, so it is not replaced here.
    if (!link) link = IOzApplication::Current().GetDeeplinkURL();
    Parse(link);
}

OzDeepLinkParser::OzDeepLinkParser(const std::optional<std::string>& url) {
    // Any parse takes the place of a pending dynamic link, as the event popups' links do.
    OzFirebaseDynamicLinkReciver::SetRecivedDynamicLink(false);
    Parse(url);
}

std::optional<std::string> OzDeepLinkParser::Query(const std::string& key) const {
    const auto it = diQuerys.find(key);
    if (it == diQuerys.end()) return std::nullopt;
    return it->second;
}

// Makes one pass and does not scan its own output again, so &amp;lt; becomes &lt; and not a bare
// less-than sign.
std::string OzDeepLinkParser::DecodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '&') {
            if (auto entity = Entity(text.substr(i))) {
                out += entity->first;
                i += entity->second;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::optional<std::string> OzDeepLinkParser::DecodePercent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two characters must follow the percent sign; a link ending in %4 fails here before
        // anything is read past the end.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexValue(text[i + 1]);
        const int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // %41 gives 4 * 16 + 1 = 65, the letter A; the loop's own increment then steps past the
        // last digit.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

OzDeepLinkParser::Outcome OzDeepLinkParser::Examine(const std::optional<std::string>& url) {
    Outcome out;
    // Clears valid because later checks run after it was set, and keeps the URI and pairs gathered
    // so far in the result.
    const auto refuse = [&out](std::string line) {
        out.valid = false;
        out.refusal = line;
        out.lines.push_back(std::move(line));
        return out;
    };
    // A missing link is an ordinary case, so it gets a refusal text but no log line.
    if (!url || url->empty()) {
        out.refusal = "[Debug] deeplink refused: no link";
        return out;
    }
    if (url->size() > MAX_LINK_BYTES)
        return refuse(fmt::format("[Debug] deeplink refused: {} bytes, more than {}", url->size(), MAX_LINK_BYTES));
    // Decoding the whole link before it is split means that a decoded ampersand separates pairs
    // just like a written one.
    const auto decoded = DecodePercent(DecodeHtmlEntities(*url));
    if (!decoded) return refuse("[Debug] deeplink refused, broken percent escape: " + ForLog(*url));
    engine::UrlParts parts = engine::UrlParts::Split(*decoded);
    if (!parts.hasScheme || (!parts.hasAuthority && parts.path.empty()))
        return refuse("[Debug] deeplink refused, not an absolute link: " + ForLog(*url));
    out.uri = std::move(parts);
    out.valid = true;

    std::string query;
    for (char c : out.uri.query)
        if (c != '?') query += c;
    if (query.empty()) return refuse("[Debug] deeplink without query: " + ForLog(*url));
    std::size_t start = 0;
    // The bound includes the end of the query, so a=1& yields one last empty piece. That piece is
    // logged as lacking an equals sign, and the link stays valid.
    while (start <= query.size()) {
        // A percent sign that survives decoding also separates pairs: a=1%25b=2 decodes to a=1%b=2
        // and gives a = 1 and b = 2.
        std::size_t end = query.find_first_of("&%", start);
        if (end == std::string::npos) end = query.size();
        const std::string_view piece = std::string_view(query).substr(start, end - start);
        const std::size_t eq = piece.find('=');
        if (eq == std::string_view::npos) {
            // What came before stays; the link still names its action.
            out.lines.push_back(fmt::format("[Debug] deeplink query piece without '=': '{}'", ForLog(piece)));
            return out;
        }
        std::string key(piece.substr(0, eq));
        std::string_view rest = piece.substr(eq + 1);
        // The value ends at the next equals sign, so k=1=2 stores 1 under k.
        std::string value(rest.substr(0, rest.find('=')));
        if (out.querys.contains(key)) {
            // Two values for one key: nobody can tell which the sender meant, so the link is not
            // acted on.
            return refuse(fmt::format("[Debug] deeplink refused, key '{}' given twice", ForLog(key)));
        }
        out.querys.emplace(std::move(key), std::move(value));
        start = end + 1;
    }
    return out;
}

// Uses the same Examine as Parse, so both judge a link alike; the collected log lines are dropped.
std::optional<std::string> OzDeepLinkParser::Refusal(const std::optional<std::string>& url) {
    Outcome outcome = Examine(url);
    if (outcome.valid) return std::nullopt;
    return std::move(outcome.refusal);
}

// Replaces the URI and pairs even when the link is refused, and they may then be partly filled.
// Check IsVaildAction before acting on them.
void OzDeepLinkParser::Parse(const std::optional<std::string>& url) {
    Outcome outcome = Examine(url);
    for (const std::string& line : outcome.lines) engine::Debug::Log(line);
    isVaildAction = outcome.valid;
    deepLinkURI = std::move(outcome.uri);
    diQuerys = std::move(outcome.querys);
}

void OzDeepLinkParser::LogOpeningLink() {
    // Building this parser takes the pending dynamic link, so a parser built later falls back to
    // the opening link unless another one has arrived.
    const OzDeepLinkParser parser;
    if (!parser.IsVaildAction()) return;
    engine::Debug::Log(fmt::format("[Debug] deeplink {}: {}", parser.IsRecivedDynamicLink() ? "dynamic" : "opened",
                                   ForLog(parser.DeepLinkURI().Join())));
    for (const auto& [key, value] : parser.Querys())
        engine::Debug::Log(fmt::format("[Debug] deeplink query {} = {}", ForLog(key), ForLog(value)));
}

engine::Routine OzDeepLinkParser::CorLogOpeningLink() {
    // The application object is made in the first frame's starts and reads its intent in its own
    // start, a frame later.
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    LogOpeningLink();
}

bool IsOwnSchemeLink(std::string_view url, std::string_view scheme) {
    // The length test makes the index valid, and requiring the colon right there rejects longer
    // schemes: for scheme game, mygame: has an m at index 4.
    if (scheme.empty() || url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
    // The casts matter because tolower is undefined for negative char values.
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme[i])))
            return false;
    return true;
}

}  // namespace Tamsel::Util
