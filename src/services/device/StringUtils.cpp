/*
 * Joins string views with a separator between neighbours; both public functions differ only in the
 * separator they hand to Join.
 */
#include "services/device/StringUtils.h"

#include "platform/Debug.h"

namespace {

std::string Join(std::string_view separator, std::span<const std::string_view> parts) {
    if (parts.empty()) {
        engine::Debug::Log("[Exception] params null or empty");
        return "";
    }
    std::string out(parts.front());
    for (auto part : parts.subspan(1)) {
        out.append(separator);
        out.append(part);
    }
    return out;
}

}  // namespace

std::string StringUtils::CombinStringWithNewline(std::span<const std::string_view> arrayStr) {
    return Join("\n", arrayStr);
}

std::string StringUtils::CombinStringSplitToken(char token, std::span<const std::string_view> arrayStr) {
    // The view has length 1 because a lone char has no terminator; it points at the parameter,
    // which outlives the call.
    return Join(std::string_view(&token, 1), arrayStr);
}
