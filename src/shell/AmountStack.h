#pragma once
// Integer sums per screen, reported together as one analytics event. The
// scene controller adds up the seconds each scene change took this way.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tamsel::Dev {

/// Which event a stack's sums are reported under.
enum class AmountStackType : int32_t {
    None = 0,
    /// "loading_time": seconds of background loading per screen.
    LoadingTime = 1,
};

class AmountStack {
public:
    /// Starts every game screen ("Main" to "Tuvi_Face_Ending") at 0, in the screens' order.
    explicit AmountStack(AmountStackType amountStackType);

    /// Adds to "Main" when `isMainScene`, else to the current game screen (game label plus
    /// stage); a screen without a key (a video, no game chosen) only writes a debug line.
    void AddAmount(bool isMainScene, int32_t amount);
    /// Reports every sum, in key order, under the stack type's event.
    void SendTotalAmount();

    /// The sum kept for `key`, or nothing when the stack has no such key.
    std::optional<int32_t> Amount(std::string_view key) const;

    /// The running sums by screen name, in insertion order.
    std::vector<std::pair<std::string, int32_t>> m_diConsumption;
    AmountStackType m_amountStackType;
};

}  // namespace Tamsel::Dev
