/*
 * Hands links to the connected handlers and queues those that arrive while there are none. The
 * first non-empty handler takes the whole queue, in arrival order; one added later gets just what
 * is delivered from then on. One mutex guards both lists and is released before handlers run.
 */
#include "platform/firebase/FirebaseDynamicLinks.h"

#include <mutex>
#include <vector>

#include "platform/device/AndroidBridge.h"

namespace engine {

namespace {
struct State {
    std::mutex lock;
    std::vector<FirebaseDynamicLinks::Handler> handlers;
    std::vector<std::optional<std::string>> waiting;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

void FirebaseDynamicLinks::AddDynamicLinkReceived(Handler handler) {
    if (!handler) return;
    std::vector<std::optional<std::string>> waiting;
    {
        std::lock_guard lock(S().lock);
        S().handlers.push_back(handler);
        waiting.swap(S().waiting);
    }
    // Outside the lock: a handler may deliver or connect in turn.
    for (const auto& url : waiting) handler(url);
}

void FirebaseDynamicLinks::Deliver(const std::optional<std::string>& url) {
    std::vector<Handler> handlers;
    {
        std::lock_guard lock(S().lock);
        if (S().handlers.empty()) {
            S().waiting.push_back(url);
            return;
        }
        // Looping over a copy lets a handler connect another without invalidating this loop; the
        // newcomer first sees the next link.
        handlers = S().handlers;
    }
    for (const auto& handler : handlers) handler(url);
}

bool FirebaseDynamicLinks::IsDynamicLink(const std::string& url) {
    const std::string scheme = AndroidBridge::SchemeOf(url);
    return scheme == "http" || scheme == "https";
}

void FirebaseDynamicLinks::Reset() {
    std::lock_guard lock(S().lock);
    S().handlers.clear();
    S().waiting.clear();
}

}  // namespace engine
