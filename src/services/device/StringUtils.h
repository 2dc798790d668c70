#pragma once
// Joining of strings for texts shown to the user and for content keys.
#include <concepts>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class StringUtils {
public:
    StringUtils() = delete;

    /// The strings joined with "\n", none after the last; "" and a logged "[Exception] params null or empty"
    /// when there are none.
    static std::string CombinStringWithNewline(std::span<const std::string_view> arrayStr);
    /// The strings joined with `token`; "" and the same log line when there are none.
    static std::string CombinStringSplitToken(char token, std::span<const std::string_view> arrayStr);

    static std::string CombinStringWithNewline(std::span<const std::string> arrayStr) {
        return CombinStringWithNewline(Views(arrayStr));
    }
    static std::string CombinStringSplitToken(char token, std::span<const std::string> arrayStr) {
        return CombinStringSplitToken(token, Views(arrayStr));
    }

    /// The same, with the strings listed in the call.
    template <class... S>
        requires(std::convertible_to<const S&, std::string_view> && ...)
    static std::string CombinStringWithNewline(const S&... strs) {
        const std::string_view views[] = {std::string_view(), std::string_view(strs)...};
        return CombinStringWithNewline(std::span<const std::string_view>(views).subspan(1));
    }
    template <class... S>
        requires(std::convertible_to<const S&, std::string_view> && ...)
    static std::string CombinStringSplitToken(char token, const S&... strs) {
        const std::string_view views[] = {std::string_view(), std::string_view(strs)...};
        return CombinStringSplitToken(token, std::span<const std::string_view>(views).subspan(1));
    }

private:
    static std::vector<std::string_view> Views(std::span<const std::string> strs) {
        return {strs.begin(), strs.end()};
    }
};
