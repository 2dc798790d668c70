/*
 * Validates an event from the server once, at construction, and keeps pointers into its JSON tree
 * for later use. Read throws EventFormatError at the first member of the wrong kind, so an object
 * that exists has members whose kinds the condition checks and the drawing code can rely on.
 * Meaning is left to those users: dates, unknown dialog types and tap areas outside the picture
 * pass here. The history's conversion to and from JSON follows the same approach, and TextMember
 * is the shared reader for optional texts.
 */
#include "services/engagement/OzEventPopupInfo.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "platform/device/Device.h"
#include "services/device/LanguageCode.h"
#include "services/device/OzNativeManager.h"

namespace Tamsel::Util::EventPopup {

namespace {

const Json* Member(const Json& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// `where` must bring its own trailing space, as in [EventPopup] event 12: "url" is not a text. It
// never returns, so callers may use the value right after their check.
[[noreturn]] void Bad(std::string_view where, std::string_view key, std::string_view want) {
    throw EventFormatError(fmt::format("[EventPopup] {}\"{}\" is not {}", where, key, want));
}

// An absent member and an empty array both pass; the difference matters later, as an empty allowed
// list admits nobody.
void CheckTextArray(const Json& object, std::string_view key, std::string_view where) {
    const Json* v = Member(object, key);
    if (!v) return;
    if (!v->is_array()) Bad(where, key, "an array of texts");
    for (const Json& entry : *v)
        if (!entry.is_string()) Bad(where, key, "an array of texts");
}

// Only presence, count and kind are checked. Whether the area fits can be judged once the picture
// is decoded, which ClipToPicture does.
void CheckRect(const Json& dialog, std::string_view key, std::string_view where) {
    const Json* v = Member(dialog, key);
    if (!v) Bad(where, key, "there (a picture needs it)");
    if (!v->is_array() || v->size() != 4) Bad(where, key, "an array of 4 integers");
    for (const Json& n : *v)
        if (!n.is_number_integer()) Bad(where, key, "an array of 4 integers");
}

}  // namespace

// Absent gives no value, while an empty text is a value of its own. Anything else, JSON null
// included, throws.
std::optional<std::string> TextMember(const Json& object, std::string_view key, std::string_view where) {
    const Json* v = Member(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) Bad(where, key, "a text");
    return v->get<std::string>();
}

// The time is taken once, so checks that share this data judge by the same moment. An unknown
// system language becomes an empty code, which fails any language list.
OzEventPopupUserData OzEventPopupUserData::Make() {
    OzEventPopupUserData data;
    data.presentDateTime = engine::DateTime::Now();
    data.countryCode = OzNativeManager::GetCountryCodeFromNative();
    data.languageCode = LanguageCode::GetCode(engine::Device::Current().systemLanguage).value_or("");
    return data;
}

// The event moves to shared storage first, because Read keeps pointers into the tree and they need
// an address that stays put.
OzEventPopupInfo::OzEventPopupInfo(Json event) : m_owner(std::make_shared<const Json>(std::move(event))) {
    m_origin = m_owner.get();
    Read();
}

// For events that are part of a larger document: `event` must live inside what `owner` keeps
// alive, since only its address is stored.
OzEventPopupInfo::OzEventPopupInfo(std::shared_ptr<const Json> owner, const Json& event)
    : m_owner(std::move(owner)), m_origin(&event) {
    Read();
}

void OzEventPopupInfo::Read() {
    const Json& origin = *m_origin;
    if (!origin.is_object()) throw EventFormatError("[EventPopup] an event is not an object");
    const Json* id = Member(origin, "event_id");
    if (!id) throw EventFormatError("[EventPopup] an event has no \"event_id\"");
    // An integer id is turned into its digits, so 12 and "12" name the same event and share one
    // history.
    if (id->is_string())
        m_eventId = id->get<std::string>();
    else if (id->is_number_integer())
        m_eventId = id->dump();
    else
        Bad("", "event_id", "a text or an integer");
    if (m_eventId.empty()) throw EventFormatError("[EventPopup] an event has an empty \"event_id\"");
    const std::string where = "event " + m_eventId + ": ";

    // The dates are checked for kind only; a text that does not parse is the checker's to judge.
    TextMember(origin, "start_date", where);
    TextMember(origin, "end_date", where);
    m_url = TextMember(origin, "url", where).value_or("");
    // Checked before the pointer is kept, because CheckLanguage reads the entries as texts without
    // testing them.
    CheckTextArray(origin, "language", where);
    m_language = Member(origin, "language");

    if (const Json* v = Member(origin, "expose")) {
        if (!v->is_object()) Bad(where, "expose", "an object");
        m_exposeType = TextMember(*v, "type", where + "expose ").value_or("");
        if (const Json* value = Member(*v, "value")) {
            if (!value->is_number_integer()) Bad(where + "expose ", "value", "an integer");
            const auto n = value->get<std::int64_t>();
            // The range is tested before the cast: 2147483648 is refused here instead of turning
            // into a negative count.
            if (n < INT32_MIN || n > INT32_MAX) Bad(where + "expose ", "value", "a 32-bit integer");
            m_exposeValue = static_cast<std::int32_t>(n);
        }
        m_expose = v;
    }

    // The kinds alone are checked; what values such as "paid" or "installed" mean is decided by
    // the condition checker.
    if (const Json* v = Member(origin, "condition")) {
        if (!v->is_object()) Bad(where, "condition", "an object");
        CheckTextArray(*v, "allowed_country", where + "condition ");
        CheckTextArray(*v, "restricted_country", where + "condition ");
        TextMember(*v, "paid", where + "condition ");
        TextMember(*v, "installed", where + "condition ");
        TextMember(*v, "check_scheme", where + "condition ");
        m_condition = v;
    }

    const Json* dialog = Member(origin, "dialog");
    if (!dialog) throw EventFormatError(fmt::format("[EventPopup] {}no \"dialog\"", where));
    if (!dialog->is_object()) Bad(where, "dialog", "an object");
    const std::string type = TextMember(*dialog, "type", where + "dialog ").value_or("");
    // Called for the exception alone; the results are dropped. These texts are checked for every
    // dialog type, used or not.
    for (const char* key : {"title", "message", "ok_btn", "close_btn"}) TextMember(*dialog, key, where + "dialog ");
    if (type == "alert" && !Member(*dialog, "message"))
        throw EventFormatError(fmt::format("[EventPopup] {}an alert without \"message\"", where));
    // A type other than "alert" or "image" gets no further checks and is accepted; DrawPopup later
    // logs it and shows nothing.
    if (type == "image") {
        const Json* image = Member(*dialog, "image");
        if (!image || !image->is_object()) Bad(where + "dialog ", "image", "an object");
        if (!TextMember(*image, "url", where + "dialog image "))
            throw EventFormatError(fmt::format("[EventPopup] {}a picture without \"url\"", where));
        CheckRect(*dialog, "ok_rect", where + "dialog ");
        CheckRect(*dialog, "close_rect", where + "dialog ");
    }
    m_dialog = dialog;
}

// The result points into the event's own tree, so it is valid only while that tree lives; null
// means the key is absent.
const Json* OzEventPopupInfo::GetToken(std::string_view key) const { return Member(*m_origin, key); }

// FromJson reads these same keys, so a change here must be made there too or stored histories stop
// loading.
Json OzEventPopupHistory::ToJson() const {
    return Json{{"event_id", eventId}, {"next_time", nextTime}, {"expose_value", exposeValue}};
}

// Stricter about the id than the event itself: only a non-empty text is taken, which is what
// ToJson writes. A missing next time becomes empty, which CheckPeriod treats as the earliest date.
OzEventPopupHistory OzEventPopupHistory::FromJson(const Json& entry) {
    if (!entry.is_object()) throw EventFormatError("[EventPopup] a history entry is not an object");
    OzEventPopupHistory h;
    const Json* id = Member(entry, "event_id");
    if (!id || !id->is_string() || id->get<std::string>().empty())
        throw EventFormatError("[EventPopup] a history entry has no \"event_id\" text");
    h.eventId = id->get<std::string>();
    h.nextTime = TextMember(entry, "next_time", "history ").value_or("");
    const Json* value = Member(entry, "expose_value");
    if (!value || !value->is_number_integer())
        throw EventFormatError("[EventPopup] history of " + h.eventId + ": \"expose_value\" is not an integer");
    const auto n = value->get<std::int64_t>();
    // Out-of-range counts are clamped rather than refused, unlike in an event: 3000000000 becomes
    // 2147483647.
    h.exposeValue = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
    return h;
}

}  // namespace Tamsel::Util::EventPopup
