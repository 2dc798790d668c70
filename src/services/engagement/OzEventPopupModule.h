#pragma once
// The event popups of one run: every event of the version file's "event" array is checked, the
// first one that may show is drawn, and its answer is logged ("patcher_event", and
// "patcher_event_ok" when a link opens), acted on, and written to the history.
//
//   auto module = OzEventPopupModule::Create();
//   module->ShowPopup(events, versionFileUrl);   // the module keeps itself alive until answered
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/engagement/OzEventPopupConditionChecker.h"
#include "services/engagement/OzEventPopupDraw.h"
#include "services/engagement/OzEventPopupInfo.h"

namespace Tamsel::Util::EventPopup {

/// The hook for links in the application's own scheme (the account popups install it).
class OzEventPopupAction {
public:
    OzEventPopupAction() = delete;
    static inline std::function<void(const std::string& url)> selfURLSchemeAction;
};

class OzEventPopupModule : public std::enable_shared_from_this<OzEventPopupModule> {
public:
    /// Delay before a "times" or "until_ok" event may come back.
    static constexpr double eventPopupDelayNextTimeHour = 1.0;
    /// Delay before a "period" event may come back.
    static constexpr double eventPopupExposePeriod = 3.0;
    /// Events beyond this many are not looked at (one line says so).
    static constexpr std::size_t MAX_EVENTS = 10000;

    /// A module that asks the device, the preferences and the account (OzEventPopupEnvironment::Device).
    static std::shared_ptr<OzEventPopupModule> Create();
    static std::shared_ptr<OzEventPopupModule> Create(OzEventPopupEnvironment env);

    /// Sorts the events of `events` (the "event" array) and draws the first eligible one;
    /// `baseUrl` is the version file's address. An `events` that is not an array shows nothing.
    void ShowPopup(const engine::Json& events, const std::string& baseUrl);
    /// Only the sorting, with the device facts given (tests, benchmarks). The module keeps
    /// `events` (a copy of it, for the reference form) while its events are shown.
    void Evaluate(std::shared_ptr<const engine::Json> events, const OzEventPopupUserData& userData);
    void Evaluate(const engine::Json& events, const OzEventPopupUserData& userData);

    const std::vector<OzEventPopupInfo>& eligible() const { return m_eligible; }
    const std::vector<OzEventPopupInfo>& ineligible() const { return m_ineligible; }
    /// The drawer of the shown event, once drawn.
    std::shared_ptr<OzEventPopupDraw> drawer() const { return m_draw.lock(); }

    /// The answer to the shown event: log, link or action (D.1), then the history (D.2).
    void OnAnswer(bool isOK);
    void OnHistory(bool isOK);

    /// The history the answer gives the shown event at `now`.
    static OzEventPopupHistory NextHistory(const OzEventPopupInfo& info, const OzEventPopupHistory* stored, bool isOK,
                                           const engine::DateTime& now);

private:
    explicit OzEventPopupModule(OzEventPopupEnvironment env);

    OzEventPopupEnvironment m_env;
    std::vector<OzEventPopupInfo> m_eligible;
    std::vector<OzEventPopupInfo> m_ineligible;
    std::size_t m_shownIndex = 0;
    /// Held by whatever shows it (the dialog, the download, the popup's buttons), not by the module,
    /// which the drawer's listeners hold in turn.
    std::weak_ptr<OzEventPopupDraw> m_draw;
};

}  // namespace Tamsel::Util::EventPopup
