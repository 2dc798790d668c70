#pragma once
// Links that reach the game from outside: the last dynamic link the messaging side delivered, and
// the parser that splits a link's query into key and value pairs (event popups pass their own
// links through it too).
//
// Links are outside input. A link longer than MAX_LINK_BYTES, one that is not absolute, one with a
// broken percent escape, without a query or with a key given twice is refused with one debug line;
// nothing here throws.
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Routine.h"
#include "platform/network/Url.h"

namespace Tamsel::Util {

/// Keeps the last dynamic link. The messaging side may deliver it on a worker thread while the
/// main thread takes it, so both fields live under one lock.
class OzFirebaseDynamicLinkReciver {
public:
    OzFirebaseDynamicLinkReciver() = delete;

    /// The dynamic-link callback: keeps `url` exactly as received and marks it pending. A callback
    /// without a link keeps the stored one and writes one line.
    static void OnDynamicLinkRecived(const std::optional<std::string>& url);

    static bool IsRecivedDynamicLink();
    static void SetRecivedDynamicLink(bool state);
    static std::string GetDynamicURLString();
    /// The pending link, cleared in the same step (so two takers never both get it).
    static std::optional<std::string> TakeRecivedDynamicLink();
    /// Forgets the stored link (tests, a new run).
    static void Reset();

private:
    static inline std::mutex s_lock;
    static inline std::string dynamicLinkURL;
    static inline bool isRecivedDynamicLink = false;
};

class OzDeepLinkParser {
public:
    /// Links longer than this are refused before they are decoded.
    static constexpr std::size_t MAX_LINK_BYTES = 8 * 1024;

    /// Parses the pending dynamic link, or else the link the application was opened with.
    OzDeepLinkParser();
    /// Parses `url`; an absent or empty link leaves the parser without a valid action.
    explicit OzDeepLinkParser(const std::optional<std::string>& url);

    bool IsVaildAction() const { return isVaildAction; }
    void SetVaildState(bool state) { isVaildAction = state; }
    bool IsRecivedDynamicLink() const { return isRecivedDynamicLink; }
    /// The query pairs in key order.
    const std::map<std::string, std::string>& Querys() const { return diQuerys; }
    /// The decoded link's parts (empty until a link parsed).
    const engine::UrlParts& DeepLinkURI() const { return deepLinkURI; }
    /// The value of `key`, or nothing.
    std::optional<std::string> Query(const std::string& key) const;

    /// Writes the pairs of the link the application was opened with (or the pending dynamic
    /// link), one debug line each.
    static void LogOpeningLink();
    /// LogOpeningLink once the application object has read its intent (one frame after start).
    static engine::Routine CorLogOpeningLink();

    /// HTML entities (&amp; &lt; &gt; &quot; &apos; &#N; &#xN;) decoded; unknown ones stay as written.
    static std::string DecodeHtmlEntities(std::string_view text);
    /// Percent escapes decoded ('+' stays '+'); nothing when an escape is not '%' and two hex digits.
    static std::optional<std::string> DecodePercent(std::string_view text);

    /// Nothing when the parser accepts `url` (a valid action), else the one line saying why not.
    /// Has no effect on the pending dynamic link and writes nothing, so any thread may ask.
    static std::optional<std::string> Refusal(const std::optional<std::string>& url);

private:
    struct Outcome {
        bool valid = false;
        engine::UrlParts uri;
        std::map<std::string, std::string> querys;
        std::vector<std::string> lines;     ///< what the parse writes to the debug log
        std::optional<std::string> refusal;  ///< why the link is not valid
    };
    static Outcome Examine(const std::optional<std::string>& url);
    void Parse(const std::optional<std::string>& url);

    std::map<std::string, std::string> diQuerys;
    engine::UrlParts deepLinkURI;
    bool isRecivedDynamicLink = false;
    bool isVaildAction = false;
};

/// True when `url` is a link of the application's own scheme `scheme` (its scheme, compared
/// without regard to case, is exactly that one; a link that merely contains the name is not).
bool IsOwnSchemeLink(std::string_view url, std::string_view scheme);

}  // namespace Tamsel::Util
