#pragma once
// The dynamic-link side of the Firebase SDK on the desktop. A dynamic link is an http(s) link
// that opens the game (on the desktop: handed over by `--open-url`, at start or to the running
// game). It reaches every dynamic-link-received handler on the thread that delivers it, as the
// SDK's callback may arrive on a worker thread; handlers only store it. A link delivered before
// any handler is connected waits for the first one, as the SDK keeps the link that started the
// application until the game listens for it.
#include <functional>
#include <optional>
#include <string>

namespace engine {

class FirebaseDynamicLinks {
public:
    FirebaseDynamicLinks() = delete;

    /// The received link's URL, exactly as received; nothing when the event carried none.
    using Handler = std::function<void(const std::optional<std::string>& url)>;

    /// Connects a handler; a link that waited for one is handed to it at once.
    static void AddDynamicLinkReceived(Handler handler);
    /// A dynamic link arrives.
    static void Deliver(const std::optional<std::string>& url);
    /// True for the links the desktop treats as dynamic links: http and https ones.
    static bool IsDynamicLink(const std::string& url);

    /// Drops handlers and a waiting link (tests).
    static void Reset();
};

}  // namespace engine
