#pragma once
// The device's messaging token, its registration with the push server and
// its topics: language, country, time zone and application. The subscribed
// topics are kept in preferences ("oz_topic_count", "oz_topic_01", ...) so
// that each registration changes only what differs from the last one. The
// stored list is rewritten only after the changes were made, and holds exactly
// what the server confirmed: a failed call, or an error half-way, leaves the
// topics it did not confirm as they were for the next registration to retry.
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Task.h"
#include "platform/firebase/FirebaseMessaging.h"

namespace Tamsel::Util {

class OzFCMTopicsRegister {
public:
    OzFCMTopicsRegister() = delete;

    /// The last messaging token; empty until one is received.
    static inline std::string deviceTokekn;
    /// The registration record sent to the push server; empty until InitUserInfoFCM fills it.
    static inline engine::Json userInfo = engine::Json::object();
    static constexpr const char* baseTopicKey = "oz_topic_";
    static constexpr const char* TOPIC_COUNT_KEY = "oz_topic_count";

    static void OnTokenReceived(const std::string& token);
    static void OnMessageReceived(const engine::MessagingMessage& message);

    /// Fills the record, sends it to the push server and starts the topic registration; at most
    /// once per process.
    static void InitUserInfoFCM();
    /// POSTs the record's indented JSON; the answer is only logged.
    static void RegisterTokenToServer(const std::string& requestURL, const engine::Json& json);
    /// Runs InitSubscriptTopics without waiting; its error becomes "Failed subscript topic : <why>".
    static void RegisterSubscriptTopics();
    static engine::Task<> InitSubscriptTopics();

    /// The topics a device of this country, language tag and UTC offset wants, in order.
    static std::vector<std::string> WantedTopics(const std::string& countryCode, const std::string& languageTag,
                                                 double utcOffsetSeconds, const std::string& packageId);
    /// The stored topics, in order.
    static std::vector<std::string> StoredTopics();
    /// The preference key of the k-th stored topic (k from 1): "oz_topic_01".
    static std::string TopicKey(int k);

    /// The device id the push server sees: HMAC-SHA-256 of the application id under the machine's
    /// id, in hex, so that it is stable per machine and application and never reveals the
    /// machine id itself or links the device across applications.
    static std::string DeviceUid(const std::string& machineId, const std::string& appId);
    /// The machine's id (/etc/machine-id, else /var/lib/dbus/machine-id); empty when neither reads.
    static std::string ReadMachineId();

    /// Forgets the record and the token (tests; a new process).
    static void ResetForTests();
};

}  // namespace Tamsel::Util
