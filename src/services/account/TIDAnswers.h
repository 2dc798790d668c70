#pragma once
// The text messages the account SDK answers with, and their reading. Every answer is
// {"identifier": request id, "value": text}; the value is itself a JSON text whose shape depends on
// the request. Answers come from our own SDK side, but they are read as outside input all the same:
// capped in size and depth, and anything malformed is a failed answer, never an exception.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kestrano::Tid {

/// Answer of the login-type requests (login, sign-up, profile, fresh tokens).
struct TIDCallbackResult {
    bool success = false;
    std::string accessToken;
};

/// Answer of the parental gate.
struct BooleanResultData {
    std::string identifier;
    bool result = false;
};

/// Answer of the logout dialog: 0 logged out, 1 kept logged in, 2 failed.
struct StatusResultData {
    std::string identifier;
    int status = 0;
};

/// The envelope of every answer.
struct TIDAnswer {
    std::string identifier;
    std::string value;
};

/// Longest answer text read; longer ones are dropped.
constexpr std::size_t kMaxAnswerLength = 64 * 1024;

/// The envelope, or nothing for a text under 2 characters, too long, not JSON, or without a string
/// "identifier" and a string "value".
std::optional<TIDAnswer> ParseAnswer(std::string_view message);
/// "success" and "accessToken" of a login-type value; a value that does not read is a failure.
TIDCallbackResult ParseCallbackValue(std::string_view value);
/// "result" of a gate value; false when it does not read.
bool ParseBooleanValue(std::string_view value);
/// "status" of a logout value; nothing when it does not read.
std::optional<int> ParseStatusValue(std::string_view value);

/// The envelope text for an answer (what the SDK side sends).
std::string MakeAnswer(std::string_view identifier, std::string_view value);

}  // namespace Kestrano::Tid
