/*
 * Settles at start which game takes the links of a data folder, then passes later links to that
 * game. ClaimLinks returns a channel, an exit code, or neither, in which case the game starts
 * without receiving links from later starts. CorOpeningLinkThenListen gets the channel afterwards
 * and begins to listen once the start's own link has been handled.
 */
#include "app/LinkStart.h"

#include <cstdio>

#include "platform/Debug.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzDeepLinkParser.h"
#include "services/engagement/OzExternalLinks.h"

namespace app {

namespace {

using engine::LinkHandOver;
using Tamsel::Util::OzExternalLinks;

std::string OwnScheme() {
    return Tamsel::Util::EngineEditor::OzSettingAppInfomation::Instance().AppURLScheme;
}

// Long enough for a game that holds the folder but is still building its first scene.
constexpr std::chrono::milliseconds kHandOverLimit{5000};

}  // namespace

LinkStart ClaimLinks(const std::string& dataDir, const std::string& openUrl) {
    if (!openUrl.empty()) {
        // Checked before the folder is touched, so a refused link ends the start with 2 and claims
        // nothing.
        if (auto why = OzExternalLinks::Refusal(openUrl, OwnScheme())) {
            std::fprintf(stderr, "--open-url %s: %s\n", openUrl.c_str(), why->c_str());
            return {nullptr, 2};
        }
    }
    std::string why;
    const auto place = LinkHandOver::PlaceFor(dataDir, why);
    if (!place) {
        engine::Debug::LogWarning("[Link] links opened while the game runs will start another game: " + why);
        return {};
    }
    auto channel = std::make_unique<LinkHandOver>();
    // Only Running leaves this switch; the other two outcomes return.
    switch (channel->TryClaim(*place, why)) {
        case LinkHandOver::Claim::Ours:
            return {std::move(channel), std::nullopt};
        case LinkHandOver::Claim::Unavailable:
            engine::Debug::LogWarning("[Link] links opened while the game runs will start another game: " +
                                      why);
            return {};
        case LinkHandOver::Claim::Running:
            break;
    }
    if (openUrl.empty()) {
        engine::Debug::LogWarning("[Link] another game runs on this data folder; links opened now go to it");
        // Without a link there is nothing to hand over, so this second game simply runs on without
        // a channel.
        return {};
    }
    const LinkHandOver::Answer answer = LinkHandOver::Send(*place, openUrl, kHandOverLimit);
    switch (answer.status) {
        case LinkHandOver::Answer::Status::Taken:
            std::printf("The running game (process %ld) took the link %s\n", static_cast<long>(answer.pid),
                        openUrl.c_str());
            return {nullptr, 0};
        case LinkHandOver::Answer::Status::Refused:
            std::fprintf(stderr, "--open-url %s: the running game refused it: %s\n", openUrl.c_str(),
                         answer.text.c_str());
            return {nullptr, 2};
        case LinkHandOver::Answer::Status::NoGame:
        case LinkHandOver::Answer::Status::Failed:
            break;
    }
    // The other game holds the folder but does not answer: the link is not lost, this start
    // opens it itself.
    engine::Debug::LogWarning("[Link] the running game did not take the link (" + answer.text +
                              "); opening it here");
    return {};
}

engine::Routine CorOpeningLinkThenListen(LinkHandOver* channel, std::function<void()> toFront) {
    co_await Tamsel::Util::OzDeepLinkParser::CorLogOpeningLink();
    // A null channel is allowed: the opening link is still logged, but nothing is listened for.
    if (!channel) co_return;
    std::string why;
    // The first callback gives the reason to refuse a link, the second delivers it. Both own what
    // they captured, since this routine ends while the channel may still call them.
    const bool listening = channel->Listen(
        [scheme = OwnScheme()](const std::string& link) { return OzExternalLinks::Refusal(link, scheme); },
        [toFront = std::move(toFront)](std::string link) {
            // An empty std::function would throw when called.
            if (toFront) toFront();
            OzExternalLinks::DeliverToRunningGame(link);
        },
        why);
    if (!listening)
        engine::Debug::LogWarning("[Link] links opened while the game runs will start another game: " + why);
}

}  // namespace app
