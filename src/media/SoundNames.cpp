/*
 * Picks clip names from a list, by index or at random; a missing or empty list gives an empty
 * string and a log line. The overloads without a list return an empty string.
 */
#include "media/SoundNames.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/Math.h"

namespace Tamsel::Util {

namespace {
bool MissingOrEmpty(const std::vector<std::string>* lstNames) {
    if (lstNames && !lstNames->empty()) return false;
    engine::Debug::Log("[Exception] Name list is null or empty");
    return true;
}
}  // namespace

std::string SoundNames::GetNameInList(int) { return {}; }
std::string SoundNames::GetRandomName() { return {}; }
std::string SoundNames::GetRandomNameInRange(int, int) { return {}; }

std::string SoundNames::GetNameInList(const std::vector<std::string>* lstNames, int index) {
    if (MissingOrEmpty(lstNames)) return {};
    if (index < 0 || index >= static_cast<int>(lstNames->size())) {
        engine::Debug::Log("[Exception] Name list index out of range");
        return {};
    }
    return (*lstNames)[static_cast<size_t>(index)];
}

std::string SoundNames::GetRandomName(const std::vector<std::string>* lstNames) {
    return GetRandomNameInRange(lstNames, 0, lstNames ? static_cast<int>(lstNames->size()) : 0);
}

std::string SoundNames::GetRandomNameInRange(const std::vector<std::string>* lstNames, int start, int end) {
    // Must come before the clamp: with a count of 0 its upper bound would be -1, below the lower
    // one, which std::clamp does not allow.
    if (MissingOrEmpty(lstNames)) return {};
    const int count = static_cast<int>(lstNames->size());
    start = std::clamp(start, 0, count - 1);
    // The upper bound is exclusive. With 5 names, 2 to 9 becomes Range(2, 5); an end at or below
    // start, as in 3 to 1, picks start itself.
    const int upper = std::max(start, std::min(end, count));
    const int pick = upper > start ? engine::Random::Range(start, upper) : start;
    return (*lstNames)[static_cast<size_t>(pick)];
}

}  // namespace Tamsel::Util
