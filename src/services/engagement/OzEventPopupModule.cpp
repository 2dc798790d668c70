/*
 * Sorts a list of remote events into those that may show now and those that may not, draws the
 * first that may, and handles the player's answer. ShowPopup runs Evaluate, which fills both
 * lists, then hooks OnAnswer and OnHistory to the drawer. Both handlers find the event through
 * m_shownIndex in the eligible list, and OnHistory takes it out of that list, so OnAnswer has to
 * run first. The infos in the lists point into the JSON document and share its ownership instead
 * of copying events.
 */
#include "services/engagement/OzEventPopupModule.h"

#include <fmt/format.h>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/StaticCoroutine.h"
#include "services/device/OzNativeManager.h"
#include "services/engagement/OzDeepLinkParser.h"
#include "services/engagement/OzEventPopupHistoryFileManager.h"
#include "services/logging/OzLogSender.h"

namespace Tamsel::Util::EventPopup {

namespace {

// Null means that no answer is on record for the id. The pointer leads into the manager's map, so
// it holds only while that entry stays there.
const OzEventPopupHistory* StoredHistory(const std::string& id) {
    auto& read = OzEventPopupHistoryFileManager::diReadHistory();
    const auto it = read.find(id);
    return it == read.end() ? nullptr : &it->second;
}

void SendLog(std::string name, EventLogData data) {
    StaticCoroutine::StartStaticCoroutine(OzLogSender::SendEventLog(std::move(name), std::move(data)));
}

}  // namespace

std::shared_ptr<OzEventPopupModule> OzEventPopupModule::Create() { return Create(OzEventPopupEnvironment::Device()); }

// The constructor is private, so std::make_shared cannot reach it. The module must be owned by a
// shared_ptr, because shared_from_this in ShowPopup throws otherwise.
std::shared_ptr<OzEventPopupModule> OzEventPopupModule::Create(OzEventPopupEnvironment env) {
    return std::shared_ptr<OzEventPopupModule>(new OzEventPopupModule(std::move(env)));
}

OzEventPopupModule::OzEventPopupModule(OzEventPopupEnvironment env) : m_env(std::move(env)) {}

void OzEventPopupModule::Evaluate(const engine::Json& events, const OzEventPopupUserData& userData) {
    // The copy gives the infos a document that lives as long as they do, whatever the caller does
    // with its own.
    Evaluate(std::make_shared<const engine::Json>(events), userData);
}

void OzEventPopupModule::Evaluate(std::shared_ptr<const engine::Json> owner, const OzEventPopupUserData& userData) {
    const engine::Json& events = *owner;
    // Cleared before the array check, so that bad input leaves both lists empty and ShowPopup
    // draws nothing.
    m_eligible.clear();
    m_ineligible.clear();
    if (!events.is_array()) {
        engine::Debug::Log("Parsing json error : [EventPopup] \"event\" is not an array");
        return;
    }
    // The file is read once for the whole evaluation; every checker sees the same histories.
    OzEventPopupHistoryFileManager::ReadEventHistoryFile();
    std::size_t index = 0;
    for (const engine::Json& event : events) {
        // The index is raised here, so in the loop body it counts from 1, as the error line prints
        // it. The event after the first MAX_EVENTS ends the loop.
        if (index++ == MAX_EVENTS) {
            engine::Debug::Log(fmt::format("[Debug] only the first {} of {} events are looked at", MAX_EVENTS, events.size()));
            break;
        }
        try {
            OzEventPopupInfo info(owner, event);
            const OzEventPopupConditionChecker checker(info, userData, StoredHistory(info.eventId()), m_env);
            // The info is moved only after the verdict, since the checker was built from it.
            if (checker.IsValidShow())
                m_eligible.push_back(std::move(info));
            else
                m_ineligible.push_back(std::move(info));
        } catch (const std::exception& e) {
            // One malformed event is passed over; the others are still looked at.
            engine::Debug::Log(fmt::format("Parsing json error : {} (event {} of the list)", e.what(), index));
        }
    }
}

void OzEventPopupModule::ShowPopup(const engine::Json& events, const std::string& baseUrl) {
    Evaluate(events, OzEventPopupUserData::Make());
    if (m_eligible.empty()) return;
    m_shownIndex = 0;
    auto draw = OzEventPopupDraw::Create(m_eligible[m_shownIndex].dialog(), baseUrl);
    m_draw = draw;
    // The drawer holds the module until the answer (the menu that asked has moved on by then).
    auto self = shared_from_this();
    draw->onClickPopup.push_back([self](bool isOK) { self->OnAnswer(isOK); });
    draw->onClickPopup.push_back([self](bool isOK) { self->OnHistory(isOK); });
    draw->DrawPopup();
}

void OzEventPopupModule::OnAnswer(bool isOK) {
    if (m_shownIndex >= m_eligible.size()) return;
    const OzEventPopupInfo& info = m_eligible[m_shownIndex];
    // Logged before the link is looked at, so a closed popup and an event without a link are
    // recorded too.
    SendLog("patcher_event", EventLogData{{"event_id", info.eventId()}, {"button", std::string(isOK ? "ok" : "close")}});
    const std::string& url = info.url();
    if (!isOK || url.empty()) return;

    if (IsOwnSchemeLink(url, m_env.ownScheme)) {
        // Our own links never leave the game: their pairs are read and the action hook runs.
        const OzDeepLinkParser parser(url);
        // The hook may not be installed, and calling an empty std::function throws.
        if (parser.IsVaildAction() && OzEventPopupAction::selfURLSchemeAction) OzEventPopupAction::selfURLSchemeAction(url);
        return;
    }
    std::string type = "url";
    const Json* condition = info.condition();
    const auto scheme = condition ? TextMember(*condition, "check_scheme", "condition ") : std::nullopt;
    // The installed app is opened only when "run_installed_app" is present, a scheme is given and
    // the device reports it installed; otherwise the link is opened.
    if (condition && condition->contains("run_installed_app") && scheme && m_env.isInstalled &&
        m_env.isInstalled(*scheme)) {
        OzNativeManager::DetectAppInstalledAndOpen(*scheme);
        type = "scheme";
    } else {
        engine::Application::OpenURL(url);
    }
    SendLog("patcher_event_ok", EventLogData{{"event_id", info.eventId()}, {"type", type}});
}

OzEventPopupHistory OzEventPopupModule::NextHistory(const OzEventPopupInfo& info, const OzEventPopupHistory* stored,
                                                    bool isOK, const engine::DateTime& now) {
    OzEventPopupHistory h;
    h.eventId = info.eventId();
    // The stored count wins over the event's own, so the count goes on from the last answer. A
    // "times" event with value 3 and no history is stored with 2, the next answer stores 1.
    h.exposeValue = stored ? stored->exposeValue : info.exposeValue();
    engine::DateTime next = now;
    const std::string& type = info.exposeType();
    if (type == "times") {
        next = now.AddHours(eventPopupDelayNextTimeHour);
        // The lower bound keeps the subtraction from overflowing.
        h.exposeValue = h.exposeValue > INT32_MIN ? h.exposeValue - 1 : h.exposeValue;
    } else if (type == "until_ok") {
        next = now.AddHours(eventPopupDelayNextTimeHour);
        if (isOK) h.exposeValue = 0;
    } else if (type == "period") {
        next = now.AddHours(eventPopupExposePeriod);
    }
    h.nextTime = next.ToString(EVENT_DATE_FORMAT);
    return h;
}

void OzEventPopupModule::OnHistory(bool isOK) {
    if (m_shownIndex >= m_eligible.size()) return;
    // A copy, because the erase below destroys the element.
    const OzEventPopupInfo info = m_eligible[m_shownIndex];
    m_eligible.erase(m_eligible.begin() + static_cast<std::ptrdiff_t>(m_shownIndex));
    std::vector<OzEventPopupHistory> list{NextHistory(info, StoredHistory(info.eventId()), isOK, engine::DateTime::Now())};
    // Ineligible events keep their stored entry unchanged, so an event still waiting does not have
    // its delay started again.
    for (const auto& other : m_ineligible)
        if (const OzEventPopupHistory* stored = StoredHistory(other.eventId())) list.push_back(*stored);
    OzEventPopupHistoryFileManager::CreateSaveHistoryList(list);
    OzEventPopupHistoryFileManager::SaveEventHistoryFile();
}

}  // namespace Tamsel::Util::EventPopup
