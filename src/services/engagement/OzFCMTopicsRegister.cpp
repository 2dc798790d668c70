/*
 * Registers the device with a push server and brings its messaging topics in line with its
 * language, country, time zone and application. InitUserInfoFCM fills userInfo, posts it, and
 * starts the topic registration, which reads country, language and time zone back from that
 * record. InitSubscriptTopics compares the topics from WantedTopics with those in the preferences,
 * asks the messaging service for the differences one at a time, and stores the result last.
 * Neither the post nor the topic changes are waited for, so their failures end up in the log and
 * not with the caller.
 */
#include "services/engagement/OzFCMTopicsRegister.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>

#include <fmt/core.h>

#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/Debug.h"
#include "platform/PlayerPrefs.h"
#include "platform/device/Device.h"
#include "platform/network/WebRequest.h"
#include "services/device/OzNativeManager.h"
#include "services/device/OzSettingAppInfomation.h"

namespace Tamsel::Util {
namespace {

using EngineEditor::OzSettingAppInfomation;

// A language or country outside these two lists still gets its own topic, and the matching "etc"
// topic besides. The comparison is case-sensitive: languages are lower case, countries upper case.
constexpr const char* kTopicLanguages[] = {"zh", "ko", "de", "ru", "ms", "es", "en", "vi", "pt",
                                           "ar", "hi", "id", "ja", "th", "nl", "fr", "it", "el"};
constexpr const char* kTopicCountries[] = {"TW", "KR", "DE", "RU", "MY", "MX", "US", "VN", "BR", "ES", "AE",
                                           "GB", "IN", "ID", "JP", "CN", "TH", "HK", "NL", "FR", "IT", "GR"};
constexpr const char* kCjkLanguages[] = {"zh", "ko", "ja"};
constexpr const char* kRegionalLanguages[] = {"en", "es", "pt", "zh"};

template <std::size_t N>
bool In(const char* const (&list)[N], const std::string& v) {
    // Comparing a std::string with each entry compares the text, not the pointers.
    return std::find_if(std::begin(list), std::end(list), [&](const char* s) { return v == s; }) != std::end(list);
}

// Returns at least one part, even for empty text, so WantedTopics may read parts[0] unchecked.
// "zh-Hant-TW" gives three parts, and a trailing separator gives an empty last one.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

/// `a` without the members of `b` and without repeats, in `a`'s order.
std::vector<std::string> Except(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // For example, x, y, x, z without y gives x, z. With an empty second list it only removes
    // repeats, which is how InitSubscriptTopics uses it before storing.
    std::vector<std::string> out;
    for (const auto& s : a)
        if (std::find(b.begin(), b.end(), s) == b.end() && std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(s);
    return out;
}

std::string Upper(std::string s) {
    // The cast matters: std::toupper is undefined for a negative char, which a byte above 127 can
    // be.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// Writes the list as the stored topics, dropping numbered keys a longer old list left behind.
void StoreTopics(const std::vector<std::string>& topics) {
    // The old count has to be read before it is overwritten below. Going from five topics to three
    // writes keys 01 to 03, deletes 04 and 05, and sets the count to 3.
    const int oldCount = engine::PlayerPrefs::GetInt(OzFCMTopicsRegister::TOPIC_COUNT_KEY, 0);
    for (std::size_t k = 0; k < topics.size(); ++k)
        engine::PlayerPrefs::SetString(OzFCMTopicsRegister::TopicKey(static_cast<int>(k + 1)), topics[k]);
    for (int k = static_cast<int>(topics.size()) + 1; k <= oldCount; ++k)
        engine::PlayerPrefs::DeleteKey(OzFCMTopicsRegister::TopicKey(k));
    engine::PlayerPrefs::SetInt(OzFCMTopicsRegister::TOPIC_COUNT_KEY, static_cast<int>(topics.size()));
    engine::PlayerPrefs::Save();
}

/// One subscription change, awaited; true when the server confirmed it. A refusal is logged and
/// skipped, so the other topics still get their turn.
engine::Task<bool> TopicCall(bool subscribe, std::string topic) {
    try {
        if (subscribe)
            co_await engine::FirebaseMessaging::SubscribeAsync(topic);
        else
            co_await engine::FirebaseMessaging::UnsubscribeAsync(topic);
    } catch (const engine::TaskCancelled&) {
        // Passed on, so that a cancelled run stops here and does not count as one refused topic
        // before the next is tried.
        throw;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string(subscribe ? "Failed register topic : " : "Failed unregister topic : ") + e.what());
        co_return false;
    }
    engine::Debug::Log((subscribe ? "Subscribe topic : " : "Unsubscribe topic : ") + topic);
    co_return true;
}

// Runs on by itself; its end is only logged.
engine::Task<> RunTopicRegistration() {
    try {
        // Nobody awaits this task, so an error such as a member missing from userInfo has to be
        // caught and logged here.
        co_await OzFCMTopicsRegister::InitSubscriptTopics();
    } catch (const engine::TaskCancelled&) {
        throw;
    } catch (const std::exception& e) {
        engine::Debug::Log(std::string("Failed subscript topic : ") + e.what());
    }
}

}  // namespace

void OzFCMTopicsRegister::OnTokenReceived(const std::string& token) { deviceTokekn = token; }

void OzFCMTopicsRegister::OnMessageReceived(const engine::MessagingMessage& message) {
    engine::Debug::Log("Received a new message from: " + message.from);
}

// At least two digits: 7 gives "oz_topic_07" and 100 gives "oz_topic_100". StoreTopics and
// StoredTopics both build their keys here, so a changed form would hide the lists already stored.
std::string OzFCMTopicsRegister::TopicKey(int k) { return fmt::format("{}{:02d}", baseTopicKey, k); }

std::string OzFCMTopicsRegister::ReadMachineId() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        std::ifstream in(path);
        std::string id;
        // A file that opens but whose first line is shorter than 16 or longer than 64 characters
        // is passed over, and the next path is tried.
        if (in && std::getline(in, id) && id.size() >= 16 && id.size() <= 64) return id;
    }
    return {};
}

std::string OzFCMTopicsRegister::DeviceUid(const std::string& machineId, const std::string& appId) {
    // sodium_init returns 1 when the library is already running, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0) throw std::runtime_error("[Exception] libsodium cannot start");
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state state;
    // The multi-part form takes a key of any length, which the machine id needs; the one-call form
    // expects exactly 32 bytes. Swapping key and message would give every device a new id.
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(appId.data()), appId.size());
    crypto_auth_hmacsha256_final(&state, mac);
    // Two digits for each of the 32 bytes and the closing zero, 65 characters in all.
    char hex[sizeof mac * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return hex;
}

std::vector<std::string> OzFCMTopicsRegister::WantedTopics(const std::string& countryCodeIn, const std::string& languageTag,
                                                           double utcOffsetSeconds, const std::string& packageId) {
    const std::string countryCode = Upper(countryCodeIn);
    const std::vector<std::string> parts = Split(languageTag, '-');
    std::string language = parts[0];
    // The default regional form, used when the tag names no region itself: "en" in US gives
    // "en-US", and "es-419" in MX gives "es-MX".
    std::string regional = parts[0] + "-" + countryCode;
    // The old codes for Hebrew and Indonesian become the current ones before the list checks. "in"
    // then matches "id", while "he" is not listed and also gets "oz_lang_etc".
    if (language == "iw") language = "he";
    if (language == "in") language = "id";

    std::vector<std::string> topics;
    // The number of parts decides where script and region come from. A lone "zh" takes its script
    // from the country, with CN and SG simplified and the rest traditional. In a two-part tag, two
    // letters are a region and three or more a script. "zh-Hant-TW" has both and gives
    // "oz_lang_zh-Hant" and the regional "oz_lang_zh-TW".
    if (parts.size() == 1) {
        if (language == "zh")
            topics.push_back(countryCode == "CN" || countryCode == "SG" ? "oz_lang_zh-Hans" : "oz_lang_zh-Hant");
    } else if (parts.size() == 2) {
        if (parts[1].size() >= 3 && language == "zh") topics.push_back("oz_lang_zh-" + parts[1]);
        if (parts[1].size() == 2) regional = languageTag;
    } else if (parts.size() == 3) {
        regional = language + "-" + parts[2];
        if (language == "zh") topics.push_back("oz_lang_zh-" + parts[1]);
    }
    if (!In(kTopicLanguages, language)) topics.push_back("oz_lang_etc");
    if (In(kCjkLanguages, language)) topics.push_back("oz_lang_cjk");
    if (In(kRegionalLanguages, language)) topics.push_back("oz_lang_" + regional);
    topics.push_back("oz_lang_" + language);
    if (!In(kTopicCountries, countryCode)) topics.push_back("oz_country_etc");
    topics.push_back("oz_country_" + countryCode);
    // Whole hours, with the fraction cut towards zero: 19800 seconds (5:30) gives "oz_tz_5" and
    // -12600 gives "oz_tz_-3".
    topics.push_back("oz_tz_" + std::to_string(static_cast<std::int64_t>(utcOffsetSeconds) / 3600));
    topics.push_back("oz_appid_" + packageId);
    return topics;
}

std::vector<std::string> OzFCMTopicsRegister::StoredTopics() {
    std::vector<std::string> stored;
    const int n = engine::PlayerPrefs::HasKey(TOPIC_COUNT_KEY) ? engine::PlayerPrefs::GetInt(TOPIC_COUNT_KEY) : 0;
    // A numbered key that is missing is skipped, so the result can be shorter than the count.
    for (int i = 1; i <= n; ++i)
        if (engine::PlayerPrefs::HasKey(TopicKey(i))) stored.push_back(engine::PlayerPrefs::GetString(TopicKey(i)));
    return stored;
}

void OzFCMTopicsRegister::InitUserInfoFCM() {
    // A filled record marks the registration as done; ResetForTests empties it to allow another.
    if (!userInfo.empty()) return;
    const std::string appId = OzSettingAppInfomation::GetAppId();
    const std::string url = OzSettingAppInfomation::Instance().PushServerUrl + "/" + appId + "/subscribe/";
    // The messaging library is asked only when OnTokenReceived has not already left a token.
    if (deviceTokekn.empty()) deviceTokekn = engine::FirebaseMessaging::Token();
    const auto& device = engine::Device::Current();
    std::string machineId = ReadMachineId();
    // Without a machine id the profile's device id stands in; it is hashed all the same.
    if (machineId.empty()) machineId = device.deviceId;
    userInfo["method"] = "fcm";
    userInfo["appname"] = appId;
    userInfo["appversion"] = engine::Application::version;
    userInfo["deviceuid"] = DeviceUid(machineId, appId);
    userInfo["devicetoken"] = deviceTokekn;
    userInfo["devicename"] = device.deviceName;
    userInfo["devicemodel"] = device.model;
    userInfo["deviceversion"] = OzNativeManager::GetOsVersion();
    userInfo["language"] = OzNativeManager::GetLanguageCodeFromNative();
    userInfo["timezone"] = static_cast<double>(engine::DateTime::LocalUtcOffset().count());
    // The record carries the country in lower case; InitSubscriptTopics raises it again for the
    // topic names.
    userInfo["country"] = Lower(OzNativeManager::GetCountryCodeFromNative());
    userInfo["status"] = "active";
    RegisterTokenToServer(url, userInfo);
    // Comes after the record is complete, since the registration reads its members with at(),
    // which throws for a missing one.
    RegisterSubscriptTopics();
}

void OzFCMTopicsRegister::RegisterTokenToServer(const std::string& requestURL, const engine::Json& json) {
    // Invalid UTF-8, in a device name for instance, is replaced in the output; by default dump
    // would throw.
    const std::string body = json.dump(2, ' ', false, engine::Json::error_handler_t::replace);
    engine::Debug::Log("request url : " + requestURL);
    engine::Debug::Log(body);
    // Shared, because the completion callback holds the request and reads its result after this
    // function has returned.
    auto request = std::make_shared<engine::WebRequest>(
        engine::WebRequest::Post(requestURL, body, "Content-Type", "application/json"));
    request->SetTimeout(10).SetMaxBytes(64 * 1024).Send();
    request->OnCompleted([request] {
        if (request->result() != engine::WebRequestResult::Success) {
            engine::Debug::Log(fmt::format("request error :{}-{}", request->responseCode(), request->error()));
            return;
        }
        engine::Debug::Log(fmt::format("Complete : {}", request->responseCode()));
        std::string headers;
        for (const auto& [name, value] : request->responseHeaders()) headers += name + ": " + value + "; ";
        engine::Debug::Log("Respon : " + headers);
    });
}

void OzFCMTopicsRegister::RegisterSubscriptTopics() { engine::Task<> running = RunTopicRegistration(); }

engine::Task<> OzFCMTopicsRegister::InitSubscriptTopics() {
    const std::string countryCode = Upper(userInfo.at("country").get<std::string>());
    const std::string languageTag = userInfo.at("language").get<std::string>();
    engine::Debug::Log("preflang : " + languageTag);
    const std::vector<std::string> wanted =
        WantedTopics(countryCode, languageTag, userInfo.at("timezone").get<double>(), engine::Application::identifier);

    // The stored list stays in the preferences until the server has answered for every change.
    const std::vector<std::string> stored = StoredTopics();
    const std::vector<std::string> added = Except(wanted, stored);
    // With A, B, C stored and B, D wanted, D is added and A and C are obsolete. If A is removed, C
    // is refused and D succeeds, the stored list becomes D, B, C, and the next run tries C again.
    const std::vector<std::string> obsolete = Except(stored, wanted);

    std::vector<std::string> removed;
    for (const std::string& topic : obsolete)
        if (co_await TopicCall(false, topic)) removed.push_back(topic);
    // Taken from the stored list less the confirmed removals, so a topic whose removal was refused
    // stays on record.
    const std::vector<std::string> kept = Except(stored, removed);
    std::vector<std::string> save;
    for (const std::string& topic : added)
        if (co_await TopicCall(true, topic)) save.push_back(topic);
    save.insert(save.end(), kept.begin(), kept.end());
    // Reached only when every call has been answered; a cancellation before this leaves the old
    // list in place.
    StoreTopics(Except(save, {}));
}

void OzFCMTopicsRegister::ResetForTests() {
    // The topics in the preferences are not touched, so they carry over as they would to a new
    // process.
    deviceTokekn.clear();
    userInfo = engine::Json::object();
}

}  // namespace Tamsel::Util
