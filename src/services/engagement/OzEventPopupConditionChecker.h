#pragma once
// Whether one event may show now: its period (pushed back by its history), language, remaining
// showings, the application's age, the account state, country, audience and installed
// applications. Every check runs (none short-circuits the others) and the answer is their
// conjunction.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "services/engagement/OzEventPopupInfo.h"

namespace Tamsel::Util::EventPopup {

/// What the checks ask outside the event; the defaults ask the device, preferences and account.
struct OzEventPopupEnvironment {
    /// The application's own URL scheme ("tamselmakeover").
    std::string ownScheme;
    std::function<bool()> isTestMode;
    /// The preference "isFirstOpenAppTime", or nothing.
    std::function<std::optional<std::string>()> firstOpenTime;
    std::function<bool()> isAuthorized;
    std::function<bool(const std::string& scheme)> isInstalled;

    static OzEventPopupEnvironment Device();
};

class OzEventPopupConditionChecker {
public:
    /// An application younger than this sees no events (the first hours belong to the game).
    static constexpr double FIRST_OPEN_WAIT_HOURS = 2.0;

    /// `history` is the event's stored history, when it has one.
    OzEventPopupConditionChecker(const OzEventPopupInfo& info, const OzEventPopupUserData& userData,
                                 const OzEventPopupHistory* history, const OzEventPopupEnvironment& env);

    bool IsValidShow() const;

    bool CheckPeriod() const;
    bool CheckLanguage() const;
    bool CheckExpose() const;
    bool CheckFirstOpen() const;
    bool CheckAccount() const;
    bool CheckCountry() const;
    bool CheckPaid() const;
    bool CheckInstalled() const;

private:
    const OzEventPopupInfo& m_info;
    const OzEventPopupUserData& m_user;
    const OzEventPopupHistory* m_history;
    const OzEventPopupEnvironment& m_env;
};

/// A date of the events' form; text that does not parse counts as the smallest date (with one
/// line naming `what`).
engine::DateTime ParseEventDate(const std::string& text, const std::string& what);

}  // namespace Tamsel::Util::EventPopup
