/*
 * Checks the record type behind the event log and its parameter list, without any network or file.
 * A record has two JSON forms: the stored one keeps name, time and data apart and can be read
 * back, while the log one puts the parameters beside the event and time members. The parameter
 * list keeps insertion order and unique keys, which both forms rely on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/DateTime.h"
#include "platform/Json.h"
#include "services/logging/OzEventLog.h"

namespace {

using engine::Json;
using Tamsel::Util::EventLogData;
using Tamsel::Util::OzEventLog;

TEST(OzEventLog, StoredFormRoundTripsEveryKindOfValue) {
    // Each value probes one risk: characters with a meaning in form data, a number beyond 32 bits,
    // and a float that must print as 0.1 and not with the extra digits of its double value.
    const OzEventLog record("kinds", "2024-02-29 23:59:58",
                            EventLogData{{"text", "a&b=c%20"},
                                         {"small", -7},
                                         {"big", std::int64_t{1} << 40},
                                         {"single", 0.1f},
                                         {"double", 2.5},
                                         {"flag", false}});
    const Json stored = record.ToStoredJson();
    EXPECT_EQ(stored.dump(), R"({"name":"kinds","time":"2024-02-29 23:59:58","data":{"text":"a&b=c%20","small":-7,)"
                             R"("big":1099511627776,"single":0.1,"double":2.5,"flag":false}})");
    // Goes through text, as a file would, so the kinds of the values must be recovered from the
    // JSON alone.
    const auto back = OzEventLog::FromStoredJson(Json::parse(stored.dump()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ToStoredJson(), stored);
    EXPECT_EQ(back->ToLogJson(), record.ToLogJson());

    // A record without data is stored as null and comes back without data, which is not the same
    // as an empty list.
    const OzEventLog bare("tts", "2024-01-01 00:00:00", std::nullopt);
    EXPECT_TRUE(bare.ToStoredJson()["data"].is_null());
    const auto bareBack = OzEventLog::FromStoredJson(bare.ToStoredJson());
    ASSERT_TRUE(bareBack);
    EXPECT_FALSE(bareBack->data.has_value());
}

TEST(OzEventLog, NewRecordIsStampedWithLocalTime) {
    const OzEventLog record("main_menu");
    EXPECT_TRUE(engine::DateTime::TryParseExact(record.time, OzEventLog::TIME_FORMAT).has_value()) << record.time;
}

TEST(OzEventLog, ParametersCannotTakeTheEventOrTimeMembers) {
    // The record's own name and time win over parameters with those keys. The clashing ones are
    // dropped and type stays.
    const OzEventLog record("main_menu", "2024-01-01 00:00:00",
                            EventLogData{{"event", "other"}, {"type", "Main"}, {"time", "later"}});
    EXPECT_EQ(record.ToLogJson(), (Json{{"event", "main_menu"}, {"time", "2024-01-01 00:00:00"}, {"type", "Main"}}));
}

TEST(OzEventLog, NonFiniteNumbersTravelAsNull) {
    const OzEventLog record("odd", "2024-01-01 00:00:00", EventLogData{{"nan", std::nan("")}});
    // JSON has no NaN, so the null appears once the record is written as text. Parsing that text
    // gives what a later run would read.
    const Json stored = Json::parse(record.ToStoredJson().dump());
    EXPECT_TRUE(stored["data"]["nan"].is_null());
    const auto back = OzEventLog::FromStoredJson(stored);
    ASSERT_TRUE(back) << "a null parameter does not make the record unreadable";
    EXPECT_TRUE(back->ToLogJson().dump().find("\"nan\":null") != std::string::npos);
}

TEST(EventLogData, KeepsInsertionOrderAndRefusesRepeatedKeys) {
    EventLogData data{{"z", 1}, {"a", 2}};
    data.Add("m", "text");
    // Set on an existing key replaces the value in place, so "a" keeps its second position.
    data.Set("a", 5);
    std::vector<std::string> keys;
    for (const auto& [key, value] : data) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(std::get<std::int32_t>(*data.Find("a")), 5);
    EXPECT_EQ(std::get<std::string>(*data.Find("m")), "text") << "a literal is text, not a boolean";
    EXPECT_THROW(data.Add("z", 3), std::invalid_argument);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_THROW((EventLogData{{"k", 1}, {"k", 2}}), std::invalid_argument);
}

}  // namespace
