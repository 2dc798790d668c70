/*
 * Keeps one integer sum per game screen in a fixed list: the constructor lays down each key at
 * zero, AddAmount adds only to keys already there, and SendTotalAmount passes the whole list to
 * the log sender.
 */
#include "shell/AmountStack.h"

#include <algorithm>

#include "game/core/RunGameDis.h"
#include "platform/Debug.h"
#include "services/logging/MakeOverLogSender.h"
#include "services/logging/MakeOverScreen.h"

namespace Tamsel::Dev {

AmountStack::AmountStack(AmountStackType amountStackType) : m_amountStackType(amountStackType) {
    // The game screens are the first 19 values of the screen list; videos have no key.
    for (int32_t v = static_cast<int32_t>(MakeOverScreen::Main);
         v <= static_cast<int32_t>(MakeOverScreen::Tuvi_Face_Ending); ++v)
        m_diConsumption.emplace_back(ToString(static_cast<MakeOverScreen>(v)), 0);
}

void AmountStack::AddAmount(bool isMainScene, int32_t amount) {
    const std::string key =
        isMainScene ? ToString(MakeOverScreen::Main)
                    : ToString(MakeOverLogSender::GetCombineScreen(RunGameDis::GameLabel, static_cast<int32_t>(RunGameDis::Stage)));
    // A name that the constructor did not lay down is not added here, so the set of keys and their
    // order stay the same for the report.
    auto it = std::find_if(m_diConsumption.begin(), m_diConsumption.end(),
                           [&](const auto& entry) { return entry.first == key; });
    if (it == m_diConsumption.end()) {
        engine::Debug::Log("[AmountStack] not exist key");
        return;
    }
    it->second += amount;
}

void AmountStack::SendTotalAmount() {
    // A stack of type None sends nothing. The sums are not reset here, so they keep running after
    // a report.
    if (m_amountStackType == AmountStackType::LoadingTime)
        MakeOverLogSender::SendTotalAmount(MakeOverLogSender::KEY_LOADING_TIME, m_diConsumption);
}

std::optional<int32_t> AmountStack::Amount(std::string_view key) const {
    for (const auto& [name, sum] : m_diConsumption)
        if (name == key) return sum;
    return std::nullopt;
}

}  // namespace Tamsel::Dev
