/*
 * Decides whether an event may show now by putting the parsed event, a snapshot of the user, the
 * stored history and a set of device callbacks through independent yes/no checks. IsValidShow
 * joins the answers; the paid and installed checks read the event's condition object and run there
 * only when it exists. Absent optional data leaves the event visible, while an absent date hides
 * it. The checks change nothing: next time and remaining showings are read from the history, never
 * written.
 */
#include "services/engagement/OzEventPopupConditionChecker.h"

#include <algorithm>

#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "services/account/MembershipManager.h"
#include "services/device/IOzApplication.h"
#include "services/device/OzNativeManager.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzDeepLinkParser.h"

namespace Tamsel::Util::EventPopup {

namespace {

const Json* Member(const Json* object, std::string_view key) {
    if (!object) return nullptr;
    const auto it = object->find(key);
    return it == object->end() ? nullptr : &*it;
}

// The match is exact and case-sensitive. The entries must be texts, which OzEventPopupInfo::Read
// has checked for both country lists.
bool Contains(const Json& texts, const std::string& value) {
    return std::any_of(texts.begin(), texts.end(), [&](const Json& t) { return t.get<std::string>() == value; });
}

}  // namespace

// The fallback works in opposite directions: an unreadable start date opens the period at once, an
// unreadable end date closes it for good.
engine::DateTime ParseEventDate(const std::string& text, const std::string& what) {
    if (auto date = engine::DateTime::TryParseExact(text, EVENT_DATE_FORMAT)) return *date;
    engine::Debug::Log("[Debug] " + what + " '" + text.substr(0, 40) + "' is not a date; taken as the earliest");
    return engine::DateTime::MinValue();
}

// The scheme is read once, here; the callbacks ask again whenever a check runs, so a login in
// between is noticed.
OzEventPopupEnvironment OzEventPopupEnvironment::Device() {
    OzEventPopupEnvironment env;
    env.ownScheme = EngineEditor::OzSettingAppInfomation::Instance().AppURLScheme;
    env.isTestMode = [] { return IOzApplication::Current().IsTestModeNonMessage(); };
    env.firstOpenTime = []() -> std::optional<std::string> {
        if (!engine::PlayerPrefs::HasKey("isFirstOpenAppTime")) return std::nullopt;
        return engine::PlayerPrefs::GetString("isFirstOpenAppTime", "");
    };
    env.isAuthorized = [] { return Kestrano::Tid::MembershipManager::IsAuthorized(); };
    env.isInstalled = [](const std::string& scheme) { return OzNativeManager::DetectAppInstalled(scheme); };
    return env;
}

// Info, user data and environment are held by reference and the history by pointer, so all of them
// must outlive the checker; a temporary environment passed here would dangle after the statement.
OzEventPopupConditionChecker::OzEventPopupConditionChecker(const OzEventPopupInfo& info,
                                                           const OzEventPopupUserData& userData,
                                                           const OzEventPopupHistory* history,
                                                           const OzEventPopupEnvironment& env)
    : m_info(info), m_user(userData), m_history(history), m_env(env) {}

bool OzEventPopupConditionChecker::IsValidShow() const {
    // Each later call stands to the left of && so that it runs even when ok is already false.
    bool ok = CheckPeriod();
    ok = CheckLanguage() && ok;
    ok = CheckExpose() && ok;
    ok = CheckFirstOpen() && ok;
    ok = CheckAccount() && ok;
    // CheckPaid and CheckInstalled dereference the condition without testing it, so this guard
    // must stay.
    if (m_info.condition()) {
        ok = CheckCountry() && ok;
        ok = CheckPaid() && ok;
        ok = CheckInstalled() && ok;
    }
    return ok;
}

bool OzEventPopupConditionChecker::CheckPeriod() const {
    const auto startText = TextMember(m_info.joEventPopupOrigin(), "start_date", "");
    const auto endText = TextMember(m_info.joEventPopupOrigin(), "end_date", "");
    if (!startText || !endText) return false;
    const std::string who = "event " + m_info.eventId();
    engine::DateTime start = ParseEventDate(*startText, who + " start_date");
    const engine::DateTime end = ParseEventDate(*endText, who + " end_date");
    // The next time replaces the start date altogether, even when it is earlier; an empty one
    // parses as the earliest date and leaves only the end as a limit.
    if (m_history) start = ParseEventDate(m_history->nextTime, who + " next_time");
    // The end is exclusive: with the end 20300101000000 the event still shows at 23:59:59 the
    // evening before, but not at midnight.
    return start <= m_user.presentDateTime && m_user.presentDateTime < end;
}

bool OzEventPopupConditionChecker::CheckLanguage() const {
    const Json* languages = m_info.language();
    // No list admits every language, whereas an empty list admits none.
    if (!languages) return true;
    // An entry too short to name a language matches none (it used to match every language).
    return std::any_of(languages->begin(), languages->end(), [&](const Json& entry) {
        const auto& text = entry.get_ref<const std::string&>();
        // The first two characters decide, so "en-US" and "en" both match the code "en". An empty
        // language code matches nothing.
        return text.size() >= 2 && text.compare(0, 2, m_user.languageCode) == 0 && m_user.languageCode.size() == 2;
    });
}

bool OzEventPopupConditionChecker::CheckExpose() const {
    if (!m_history) return true;
    const std::string& type = m_info.exposeType();
    // For these two types a stored count of 0 or less ends the event; other types ignore the
    // count.
    if (type == "times" || type == "until_ok") return m_history->exposeValue > 0;
    return true;
}

bool OzEventPopupConditionChecker::CheckFirstOpen() const {
    if (m_env.isTestMode && m_env.isTestMode()) return true;
    engine::DateTime firstOpen = engine::DateTime::MinValue();
    if (m_env.firstOpenTime)
        if (auto text = m_env.firstOpenTime())
            firstOpen = engine::DateTime::TryParseExact(*text, EVENT_DATE_FORMAT).value_or(engine::DateTime::MinValue());
    // A missing or unparsable first-open time stays at the earliest date, so the wait is long
    // over. First opened at 10:00, the application gets events from exactly 12:00.
    return m_user.presentDateTime >= firstOpen.AddHours(FIRST_OPEN_WAIT_HOURS);
}

bool OzEventPopupConditionChecker::CheckAccount() const {
    const std::string& url = m_info.url();
    // Only the application's own links can ask for a login or signup, which is pointless once the
    // user is authorized; other links pass whatever the account state.
    if (!IsOwnSchemeLink(url, m_env.ownScheme)) return true;
    const bool accountAction = url.find("action=loginpopup") != std::string::npos ||
                               url.find("action=signuppopup") != std::string::npos;
    if (!accountAction) return true;
    return !(m_env.isAuthorized && m_env.isAuthorized());
}

bool OzEventPopupConditionChecker::CheckCountry() const {
    const Json* condition = m_info.condition();
    // An allowed list settles the matter alone; a restricted list beside it is not read.
    if (const Json* allowed = Member(condition, "allowed_country")) return Contains(*allowed, m_user.countryCode);
    if (const Json* restricted = Member(condition, "restricted_country")) return !Contains(*restricted, m_user.countryCode);
    return true;
}

bool OzEventPopupConditionChecker::CheckPaid() const {
    const auto paid = TextMember(*m_info.condition(), "paid", "");
    return !paid || *paid == "paid" || *paid == "both";
}

bool OzEventPopupConditionChecker::CheckInstalled() const {
    const auto installed = TextMember(*m_info.condition(), "installed", "");
    const auto scheme = TextMember(*m_info.condition(), "check_scheme", "");
    if (!installed || !scheme) return true;
    // Without a callback the application counts as not installed, which fails the first case below
    // and passes "not".
    const bool present = m_env.isInstalled && m_env.isInstalled(*scheme);
    // "intalled" is the spelling the event server writes.
    if (*installed == "intalled") return present;
    if (*installed == "not") return !present;
    return true;
}

}  // namespace Tamsel::Util::EventPopup
