#pragma once
// One event of the version file's "event" array, the device facts it is checked against, and the
// record of how often and how soon it may come back.
//
// An event is remote data: OzEventPopupInfo checks the kind of every member it reads when it is
// made and throws EventFormatError naming the member, so that one malformed event is passed over
// and the others are still looked at.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/DateTime.h"
#include "platform/Json.h"

namespace Tamsel::Util::EventPopup {

using engine::Json;

/// The date form of the events and of their history.
inline constexpr const char* EVENT_DATE_FORMAT = "yyyyMMddHHmmss";

class EventFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The device facts every event of one evaluation is checked against.
struct OzEventPopupUserData {
    engine::DateTime presentDateTime;
    /// Upper case ("KR"); may be empty.
    std::string countryCode;
    /// Two letters ("ko"); every Chinese variant is "zh".
    std::string languageCode;

    /// Now, and the device's country and system language.
    static OzEventPopupUserData Make();
};

class OzEventPopupInfo {
public:
    /// Throws EventFormatError when `event` is not an object or a member has the wrong kind.
    explicit OzEventPopupInfo(Json event);
    /// The same for `event` inside the document `owner` holds; the info points into it (a
    /// thousand events are sorted without copying one).
    OzEventPopupInfo(std::shared_ptr<const Json> owner, const Json& event);

    const Json& joEventPopupOrigin() const { return *m_origin; }
    const Json* condition() const { return m_condition; }
    const Json& dialog() const { return *m_dialog; }
    const Json* language() const { return m_language; }
    const Json* expose() const { return m_expose; }
    /// "event_id" as text (a number is written in decimal).
    const std::string& eventId() const { return m_eventId; }
    /// "url", empty when absent.
    const std::string& url() const { return m_url; }
    /// "expose"."type", empty when absent.
    const std::string& exposeType() const { return m_exposeType; }
    /// "expose"."value", 0 when absent.
    std::int32_t exposeValue() const { return m_exposeValue; }

    /// The member `key` of the event, or null.
    const Json* GetToken(std::string_view key) const;

private:
    void Read();

    std::shared_ptr<const Json> m_owner;
    const Json* m_origin = nullptr;
    const Json* m_condition = nullptr;
    const Json* m_dialog = nullptr;
    const Json* m_language = nullptr;
    const Json* m_expose = nullptr;
    std::string m_eventId;
    std::string m_url;
    std::string m_exposeType;
    std::int32_t m_exposeValue = 0;
};

/// When an event may come back and how many showings it has left.
struct OzEventPopupHistory {
    std::string eventId;
    /// EVENT_DATE_FORMAT, local time.
    std::string nextTime;
    std::int32_t exposeValue = 0;

    Json ToJson() const;
    /// Throws EventFormatError for an entry that is not {"event_id", "next_time", "expose_value"}.
    static OzEventPopupHistory FromJson(const Json& entry);
    bool operator==(const OzEventPopupHistory&) const = default;
};

/// A text member of `object`: nothing when absent, EventFormatError when not a text.
std::optional<std::string> TextMember(const Json& object, std::string_view key, std::string_view where);

}  // namespace Tamsel::Util::EventPopup
