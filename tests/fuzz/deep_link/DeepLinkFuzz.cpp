// Links as they reach the game from outside (the desktop's link, a dynamic link, an event's URL):
// the parser never throws, refuses what it cannot read, and what it accepts holds together.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/engagement/OzDeepLinkParser.h"

using Tamsel::Util::IsOwnSchemeLink;
using Tamsel::Util::OzDeepLinkParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string link(reinterpret_cast<const char*>(data), size);
    const OzDeepLinkParser parser(link);
    if (parser.IsVaildAction()) {
        // An accepted link is absolute and has a query. (Its first piece may lack a '=': parsing
        // stops there and the link keeps naming its action, with the pairs read so far, none
        // included.)
        if (!parser.DeepLinkURI().hasScheme || parser.DeepLinkURI().query.empty()) std::abort();
        if (link.size() > OzDeepLinkParser::MAX_LINK_BYTES) std::abort();
    }
    // Decoding only ever shortens the text.
    if (auto decoded = OzDeepLinkParser::DecodePercent(link); decoded && decoded->size() > link.size()) std::abort();
    if (OzDeepLinkParser::DecodeHtmlEntities(link).size() > link.size()) std::abort();
    // The own-scheme test agrees with the link's scheme.
    if (IsOwnSchemeLink(link, "tamselmakeover") && link.size() > 15 && link[14] != ':') std::abort();
    return 0;
}
