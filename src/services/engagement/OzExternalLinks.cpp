#include "services/engagement/OzExternalLinks.h"

#include <string_view>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/device/AndroidBridge.h"
#include "platform/firebase/FirebaseDynamicLinks.h"
#include "services/engagement/OzDeepLinkParser.h"

namespace Tamsel::Util {

namespace {
constexpr std::string_view kDebugTag = "[Debug] ";
}  // namespace

std::optional<std::string> OzExternalLinks::Refusal(const std::string& link, const std::string& ownScheme) {
    if (!IsOwnSchemeLink(link, ownScheme) && !engine::FirebaseDynamicLinks::IsDynamicLink(link))
        return "not a link of this game (its scheme is " + ownScheme + ", or http(s) for a dynamic link)";
    std::optional<std::string> why = OzDeepLinkParser::Refusal(link);
    // The parser's line is written for the debug log; here it stands on its own.
    if (why && why->starts_with(kDebugTag)) why->erase(0, kDebugTag.size());
    return why;
}

void OzExternalLinks::DeliverAtStart(const std::string& link) {
    engine::AndroidBridge::DeliverIntent(link);
    // The dynamic-link side keeps it until the start-up connects the receiver.
    if (engine::FirebaseDynamicLinks::IsDynamicLink(link)) engine::FirebaseDynamicLinks::Deliver(link);
}

void OzExternalLinks::DeliverToRunningGame(const std::string& link) {
    engine::Debug::Log("[Debug] deeplink handed over to the running game");
    // On the phone a link for the running activity pauses it, sets its intent and resumes it;
    // the application object reads the intent when it resumes.
    engine::Engine* engine = engine::Engine::Current();
    if (engine) engine->SetPaused(true);
    engine::AndroidBridge::DeliverIntent(link);
    if (engine) engine->SetPaused(false);
    if (engine::FirebaseDynamicLinks::IsDynamicLink(link)) engine::FirebaseDynamicLinks::Deliver(link);
    OzDeepLinkParser::LogOpeningLink();
}

}  // namespace Tamsel::Util
