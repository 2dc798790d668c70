/*
 * Splits addresses into parts, resolves relative references against a base, and reads the host and
 * port of web addresses. UrlParts::Split does the parsing for both Url::Resolve and
 * Url::HostAndPort. Resolve picks each part from the reference or the base, cleans merged paths of
 * dot segments and puts the text together with Join. The functions share no state, and a malformed
 * web address yields an empty optional instead of an exception.
 */
#include "platform/network/Url.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {

namespace {

bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

/// Removes "." and ".." segments; ".." above the root is dropped.
std::string RemoveDotSegments(std::string_view in) {
    // For "/a/b/../c", "/a" and "/b" move to out, then "/../c" shrinks to "/c" and "/b" is cut off
    // again, giving "/a/c".
    std::string out;
    while (!in.empty()) {
        if (in.starts_with("../")) {
            in.remove_prefix(3);
        } else if (in.starts_with("./")) {
            in.remove_prefix(2);
        } else if (in.starts_with("/./")) {
            in.remove_prefix(2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.starts_with("/../") || in == "/..") {
            in = in.size() == 3 ? std::string_view("/") : in.substr(3);
            const auto cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..") {
            in = {};
        } else {
            // The search skips a leading slash, so each pass moves at least one character and the
            // loop ends.
            const size_t start = in.front() == '/' ? 1 : 0;
            const size_t next = in.find('/', start);
            const size_t take = next == std::string_view::npos ? in.size() : next;
            out.append(in.substr(0, take));
            in.remove_prefix(take);
        }
    }
    return out;
}

// Replaces what follows the base path's last slash: "/a/b.json" with "c" gives "/a/c". With an
// authority but no path, a slash is added so the host and the path do not run together.
std::string Merge(const UrlParts& base, const std::string& refPath) {
    if (base.hasAuthority && base.path.empty()) return "/" + refPath;
    const auto slash = base.path.rfind('/');
    return (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + refPath;
}

}  // namespace

// The order of the cuts matters: the fragment goes before the query, since a '?' after '#' belongs
// to the fragment, and both go before the authority, so a '/' inside them cannot end it. In
// "a/b:c" the slash before the colon rules out a scheme.
UrlParts UrlParts::Split(std::string_view text) {
    UrlParts p;
    // scheme ":" — letters first, then letters, digits, + - .
    if (const auto colon = text.find(':'); colon != std::string_view::npos && colon > 0 &&
                                           std::isalpha(static_cast<unsigned char>(text[0])) &&
                                           std::all_of(text.begin(), text.begin() + colon, IsSchemeChar)) {
        p.hasScheme = true;
        p.scheme = std::string(text.substr(0, colon));
        std::transform(p.scheme.begin(), p.scheme.end(), p.scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        text.remove_prefix(colon + 1);
    }
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        p.hasFragment = true;
        p.fragment = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    if (const auto q = text.find('?'); q != std::string_view::npos) {
        p.hasQuery = true;
        p.query = std::string(text.substr(q + 1));
        text = text.substr(0, q);
    }
    if (text.starts_with("//")) {
        p.hasAuthority = true;
        text.remove_prefix(2);
        const auto end = text.find('/');
        p.authority = std::string(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    p.path = std::string(text);
    return p;
}

// Goes by the flags, not by empty texts, so "x?" keeps its bare question mark through Split and
// Join.
std::string UrlParts::Join() const {
    std::string out;
    if (hasScheme) out += scheme + ":";
    if (hasAuthority) out += "//" + authority;
    out += path;
    if (hasQuery) out += "?" + query;
    if (hasFragment) out += "#" + fragment;
    return out;
}

std::string Url::Resolve(std::string_view baseText, std::string_view reference) {
    const UrlParts base = UrlParts::Split(baseText);
    const UrlParts ref = UrlParts::Split(reference);
    UrlParts t;
    if (ref.hasScheme) {
        t = ref;
        t.path = RemoveDotSegments(ref.path);
    } else {
        if (ref.hasAuthority) {
            t.authority = ref.authority;
            t.hasAuthority = true;
            t.path = RemoveDotSegments(ref.path);
            t.query = ref.query;
            t.hasQuery = ref.hasQuery;
        } else {
            if (ref.path.empty()) {
                // An empty reference or a bare "#f" keeps the base's path and query, while "?x"
                // replaces only the query.
                t.path = base.path;
                t.query = ref.hasQuery ? ref.query : base.query;
                t.hasQuery = ref.hasQuery || base.hasQuery;
            } else {
                t.path = RemoveDotSegments(ref.path.front() == '/' ? ref.path : Merge(base, ref.path));
                t.query = ref.query;
                t.hasQuery = ref.hasQuery;
            }
            t.authority = base.authority;
            t.hasAuthority = base.hasAuthority;
        }
        t.scheme = base.scheme;
        t.hasScheme = base.hasScheme;
    }
    // The base's fragment is never carried over.
    t.fragment = ref.fragment;
    t.hasFragment = ref.hasFragment;
    return t.Join();
}

bool Url::IsWeb(std::string_view url) { return HostAndPort(url).has_value(); }

std::optional<Url::HostPort> Url::HostAndPort(std::string_view url) {
    const UrlParts p = UrlParts::Split(url);
    if (!p.hasScheme || (p.scheme != "http" && p.scheme != "https") || !p.hasAuthority) return std::nullopt;
    std::string_view hostPort = p.authority;
    // User information before the last '@' is not part of the host.
    if (const auto at = hostPort.rfind('@'); at != std::string_view::npos) hostPort.remove_prefix(at + 1);
    HostPort out;
    out.port = p.scheme == "https" ? 443 : 80;
    std::string_view portText;
    // Brackets are handled first because an IPv6 address has colons of its own: "[::1]:8080" gives
    // host "::1" and port 8080.
    if (hostPort.starts_with("[")) {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        out.host = std::string(hostPort.substr(1, close - 1));
        if (close + 1 < hostPort.size()) {
            if (hostPort[close + 1] != ':') return std::nullopt;
            portText = hostPort.substr(close + 2);
        }
    } else {
        const auto colon = hostPort.rfind(':');
        out.host = std::string(hostPort.substr(0, colon));
        if (colon != std::string_view::npos) portText = hostPort.substr(colon + 1);
    }
    if (out.host.empty()) return std::nullopt;
    // An empty port, as in "h:", keeps the scheme's default.
    if (!portText.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
        // The end check refuses trailing characters such as "80x"; the range check keeps the cast
        // to 16 bits from losing digits.
        if (ec != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535)
            return std::nullopt;
        out.port = static_cast<uint16_t>(value);
    }
    return out;
}

}  // namespace engine
