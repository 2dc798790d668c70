/*
 * Forwards game events and screen views to Firebase Analytics, except on an Android build set to
 * the Amazon market, where both senders return at once. An event's parameters are turned one by
 * one into Firebase's typed parameters, in insertion order, and go out in a single call after the
 * last one. The text form of a value serves both the debug line and the parameters that are sent
 * as text.
 */
#include "services/logging/OzFirebaseManager.h"

#include <fmt/format.h>

#include <type_traits>
#include <vector>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "services/device/DataTypeUtils.h"
#include "services/device/OzSettingAppInfomation.h"

namespace Tamsel::Util {

bool OzFirebaseManager::IsAmazonBuild() {
    return engine::Application::platform == engine::RuntimePlatform::Android &&
           EngineEditor::OzSettingAppInfomation::GetCurrentAndroidPlatform() == EngineEditor::AndroidPlatform::Amazon;
}

std::string OzFirebaseManager::ValueText(const EventLogValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // The bool case must come before the general one, because fmt would write "true" in
            // lower case; the integer 3 gives "3".
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "True" : "False";
            else
                return fmt::format("{}", v);
        },
        value);
}

void OzFirebaseManager::SendEventLog(const std::string& eventKey, const std::optional<EventLogData>& diParms) {
    if (IsAmazonBuild()) return;
    // Absent and empty data are treated alike: the event goes out by name alone.
    if (!diParms || diParms->empty()) {
        engine::FirebaseAnalytics::LogEvent(eventKey);
        return;
    }
    std::vector<engine::AnalyticsParameter> parameters;
    parameters.reserve(diParms->size());
    for (const auto& entry : *diParms) {
        // Named references, not a structured binding: the lambda below captures them, which
        // clang++ 14 (the fuzz build's compiler) does not allow for bindings.
        const std::string& key = entry.first;
        const EventLogValue& value = entry.second;
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // Text is excluded at compile time, since the casts below would not compile for a
                // std::string.
                if constexpr (!std::is_same_v<T, std::string>) {
                    if (DataTypeUtils::IsNumbericType<T>()) {
                        parameters.emplace_back(key, static_cast<std::int64_t>(v));
                        // Leaves only the lambda, so the debug line after the visit is still
                        // written.
                        return;
                    }
                    if (DataTypeUtils::IsPrecisionType<T>()) {
                        parameters.emplace_back(key, static_cast<double>(v));
                        return;
                    }
                }
                parameters.emplace_back(key, ValueText(value));
            },
            value);
        engine::Debug::Log("[Firebase] event : " + eventKey + " / " + key + " / " + ValueText(value));
    }
    engine::FirebaseAnalytics::LogEvent(eventKey, parameters);
}

void OzFirebaseManager::SetScreenView(const std::string& screenName) {
    if (IsAmazonBuild()) return;
    engine::FirebaseAnalytics::LogScreenView(screenName);
}

}  // namespace Tamsel::Util
