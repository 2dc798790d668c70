// What the account SDK reads from outside: the answer texts of its requests and the answers of the
// account service. The first byte picks how the rest is read (as an answer envelope, or as a
// service body with a status); nothing may throw, and what the readers accept must hold together.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/account/AccountClient.h"
#include "services/account/TIDAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        if (mode % 2 == 0) {
            auto answer = Kestrano::Tid::ParseAnswer(text);
            if (answer) {
                // An envelope that reads is written back the same way.
                auto again = Kestrano::Tid::ParseAnswer(Kestrano::Tid::MakeAnswer(answer->identifier, answer->value));
                if (!again || again->identifier != answer->identifier || again->value != answer->value) std::abort();
                const auto login = Kestrano::Tid::ParseCallbackValue(answer->value);
                if (!login.success && !login.accessToken.empty() && answer->value.empty()) std::abort();
                (void)Kestrano::Tid::ParseBooleanValue(answer->value);
                (void)Kestrano::Tid::ParseStatusValue(answer->value);
            }
        } else {
            static constexpr long kStatuses[] = {200, 201, 400, 401, 409, 413, 429, 500, 503, 302};
            const long status = kStatuses[(mode / 2) % (sizeof kStatuses / sizeof kStatuses[0])];
            const bool session = (mode & 0x40) != 0;
            const auto reply = Kestrano::Tid::ReadServiceReply(status, text, session);
            if (reply.ok()) {
                // An accepted session always has what signing in needs.
                if (status >= 400 || reply.userId <= 0 || reply.email.empty()) std::abort();
                if (session && (reply.accessToken.empty() || reply.refreshToken.empty() || reply.expiresIn <= 0)) std::abort();
            }
            if (reply.outcome == Kestrano::Tid::ServiceOutcome::Refused && reply.code.empty() && status < 500) {
                // A refusal carries its reason (it may be an empty text only if the service sent one).
                if (text.find("\"error\"") == std::string::npos) std::abort();
            }
        }
    } catch (...) {
        std::abort();  // the readers promise never to throw
    }
    return 0;
}
