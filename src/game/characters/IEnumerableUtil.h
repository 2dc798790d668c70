#pragma once
// Random picks and shuffles over lists. Every call first seeds the engine's
// shared random numbers with the whole seconds of game time, so calls within
// the same second repeat their draws.
#include <queue>
#include <stdexcept>
#include <vector>

#include "platform/Math.h"
#include "platform/Time.h"

namespace Tamsel::InteractiveCore::Utils {

template <class T>
class IEnumerableUtil {
public:
    IEnumerableUtil() = delete;

    /// One element drawn uniformly; throws std::out_of_range for an empty list.
    static T RandomPick(const std::vector<T>& list) {
        Reseed();
        if (list.empty()) throw std::out_of_range("[IEnumerableUtil] RandomPick from an empty list");
        return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }
    /// A new list built by drawing the remaining elements one at a time.
    static std::vector<T> RandomSort(const std::vector<T>& list) {
        Reseed();
        std::vector<T> rest = list;
        std::vector<T> out;
        out.reserve(rest.size());
        while (!rest.empty()) {
            const auto i = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(rest.size())));
            out.push_back(std::move(rest[i]));
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return out;
    }
    /// The elements in order, first in first out.
    static std::queue<T> ToQueue(const std::vector<T>& list) {
        Reseed();
        std::queue<T> q;
        for (const T& e : list) q.push(e);
        return q;
    }

private:
    static void Reseed() { engine::Random::InitState(static_cast<uint32_t>(static_cast<int64_t>(engine::Time::time))); }
};

}  // namespace Tamsel::InteractiveCore::Utils
