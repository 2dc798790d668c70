#pragma once
// The messaging side of the Firebase SDK on the desktop: the installation's
// messaging token, the token-received and message-received events, and topic
// subscriptions kept by the push server (makeover-server's topic routes).
//
// The token is made once per installation (random, kept in
// "firebase_messaging.json" of the data folder) and delivered to every
// token-received handler through the main-thread queue, as the SDK delivers
// it after registration. Topic calls go to
//   POST <server>/<app id>/topics/subscribe     {"token": ..., "topic": ...}
//   POST <server>/<app id>/topics/unsubscribe   {"token": ..., "topic": ...}
// and complete when the server confirmed them (status 200).
#include <functional>
#include <string>
#include <string_view>

#include "platform/Task.h"

namespace engine {

/// A message as the message-received event hands it on.
struct MessagingMessage {
    std::string from;
    std::string data;
};

/// A topic call the server did not confirm; what() says why.
class MessagingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FirebaseMessaging {
public:
    FirebaseMessaging() = delete;

    static constexpr const char* kTokenFileName = "firebase_messaging.json";
    /// Seconds a topic call may take before it counts as failed.
    static constexpr double kRequestTimeout = 10.0;

    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const MessagingMessage& message)>;

    /// Where topic calls go: the push server's base address and the application id.
    static void Configure(std::string serverBase, std::string appId);

    /// Adds a token-received handler; it gets the token in the next continuation phase.
    static void AddTokenReceived(TokenHandler handler);
    static void AddMessageReceived(MessageHandler handler);
    /// Hands a message to every message-received handler (the service's delivery).
    static void DeliverMessage(const MessagingMessage& message);

    /// This installation's token, made at the first call.
    static std::string Token();

    /// A topic name as the service accepts it: 1 to 900 of [A-Za-z0-9-_.~%].
    static bool IsValidTopic(std::string_view topic);
    /// Subscribes this installation's token; throws MessagingError when the server did not confirm.
    static Task<> SubscribeAsync(std::string topic);
    static Task<> UnsubscribeAsync(std::string topic);

    /// Drops handlers, configuration and the token read (tests).
    static void Reset();
};

}  // namespace engine
