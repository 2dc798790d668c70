// The code table mixes kinds: callers pass the codes on as 32-bit integers,
// except the one text code, so its kinds are part of the contract.
#include "services/device/ErrorCode.h"

#include <cstdint>
#include <string>
#include <type_traits>

using Tamsel::Constant::ErrorCode;
using Tamsel::Constant::ErrorMessage;

static_assert(std::is_same_v<decltype(ErrorCode::GAME_DOWNLOAD_COMMONERROR), const std::int32_t>);
static_assert(std::is_same_v<decltype(ErrorCode::GAME_WRAPPER_JSON_PARSING_FAILURE), const std::int32_t>);
static_assert(std::is_same_v<decltype(ErrorCode::GAME_WORKINGGAME_COMMON), const std::string>);
static_assert(std::is_same_v<decltype(ErrorMessage::GAME_FRAMEWORK_COMMON), const std::string>);
