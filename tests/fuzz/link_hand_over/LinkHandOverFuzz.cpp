// Messages a second start (or anything else of this user) sends to the running game's link
// socket: the reader never throws, takes at most one link, and what it takes fits the message.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/native/LinkHandOver.h"

using engine::LinkHandOver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const LinkHandOver::Parsed parsed = LinkHandOver::ParseMessage(bytes);
    if (parsed.link) {
        const std::string& link = *parsed.link;
        if (!parsed.error.empty() || link.empty() || link.size() > LinkHandOver::kMaxLinkBytes) std::abort();
        for (unsigned char c : link)
            if (c < 0x20 || c == 0x7f) std::abort();
        // An accepted message is exactly the one the sender would write for that link.
        if (LinkHandOver::FormatMessage(link) != bytes) std::abort();
    } else if (parsed.error.empty()) {
        std::abort();
    }
    return 0;
}
