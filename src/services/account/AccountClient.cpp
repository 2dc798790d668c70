/*
 * Each call sends a WebRequest and returns at once; when the request completes, its handler turns
 * the result into a ServiceReply and hands that to the caller's `done`. FromRequest sorts out
 * transport failures itself and passes every HTTP answer on to ReadServiceReply, which checks the
 * JSON body before reporting Ok. Configure supplies the base address and time-out that later
 * requests are built from, so it has to come first. Ping is the exception to this path: it looks
 * only at the request result and reads no body.
 */
#include "services/account/AccountClient.h"

#include <nlohmann/json.hpp>

#include "platform/network/WebRequest.h"

namespace Kestrano::Tid {

namespace {

using Json = nlohmann::json;

constexpr std::size_t kMaxReply = 64 * 1024;

// The first letter is left out of each pattern so that both "Timed out" and "timed out", or
// "Timeout" and "timeout", match without changing the case of the text.
bool LooksLikeTimeout(const std::string& error) {
    return error.find("imed out") != std::string::npos || error.find("imeout") != std::string::npos;
}

ServiceReply FromRequest(const engine::WebRequest& request, bool session) {
    ServiceReply reply;
    reply.status = request.responseCode();
    switch (request.result()) {
        case engine::WebRequestResult::Success:
        case engine::WebRequestResult::ProtocolError:
            // A ProtocolError is read like a success because a refusal carries its reason in the
            // JSON body; stopping at the HTTP error would lose `code`.
            return ReadServiceReply(request.responseCode(), request.text(), session);
        case engine::WebRequestResult::ConnectionError:
            reply.outcome = LooksLikeTimeout(request.error()) ? ServiceOutcome::TimedOut : ServiceOutcome::Offline;
            return reply;
        case engine::WebRequestResult::DataProcessingError:  // downloads only
        case engine::WebRequestResult::Aborted:
        case engine::WebRequestResult::InProgress:
            break;
    }
    reply.outcome = ServiceOutcome::Offline;
    return reply;
}

}  // namespace

// The checks run from the outside in: status, then JSON shape, then members. Members read before a
// failed check stay in the reply, so a Malformed one may still hold a userId; callers have to go
// by `outcome`.
ServiceReply ReadServiceReply(long status, const std::string& body, bool session) {
    ServiceReply reply;
    reply.status = status;
    // Server errors are settled before parsing, so a 503 with an HTML page comes out as Failed and
    // not Malformed.
    if (status >= 500) {
        reply.outcome = ServiceOutcome::Failed;
        return reply;
    }
    // Parsing with exceptions off yields a discarded value for bad JSON. A body over the cap,
    // 65537 bytes for example, is never parsed and becomes null, which the object test below turns
    // into Malformed.
    Json json = body.size() <= kMaxReply ? Json::parse(body, nullptr, false) : Json(nullptr);
    if (json.is_discarded() || !json.is_object()) {
        reply.outcome = ServiceOutcome::Malformed;
        return reply;
    }
    // A redirect or a status of 0 lands here too. With status 401, {"error": "wrong_credentials"}
    // gives Refused and that code, while {"error": 5} or a missing member gives Malformed.
    if (status >= 400 || status < 200) {
        auto code = json.find("error");
        reply.outcome = code != json.end() && code->is_string() ? ServiceOutcome::Refused : ServiceOutcome::Malformed;
        if (reply.outcome == ServiceOutcome::Refused) reply.code = code->get<std::string>();
        return reply;
    }
    auto id = json.find("user_id");
    auto email = json.find("email");
    // A member of the wrong type is skipped, not converted: "user_id": "12" leaves userId at 0,
    // and the check below then rejects the reply.
    if (id != json.end() && id->is_number_integer()) reply.userId = id->get<std::int64_t>();
    if (email != json.end() && email->is_string()) reply.email = email->get<std::string>();
    if (reply.userId <= 0 || reply.email.empty()) {
        reply.outcome = ServiceOutcome::Malformed;
        return reply;
    }
    // The creation time is optional; without it createdAt stays 0 and the reply can still be Ok.
    if (auto created = json.find("created_at"); created != json.end() && created->is_number_integer()) {
        reply.createdAt = created->get<std::int64_t>();
    }
    // All three session members are checked before one is copied, so a reply never carries an
    // access token without its refresh token and lifetime.
    if (session) {
        auto access = json.find("access_token");
        auto refresh = json.find("refresh_token");
        auto expires = json.find("expires_in");
        if (access == json.end() || !access->is_string() || access->get<std::string>().empty() ||
            refresh == json.end() || !refresh->is_string() || refresh->get<std::string>().empty() ||
            expires == json.end() || !expires->is_number_integer() || expires->get<std::int64_t>() <= 0) {
            reply.outcome = ServiceOutcome::Malformed;
            return reply;
        }
        reply.accessToken = access->get<std::string>();
        reply.refreshToken = refresh->get<std::string>();
        reply.expiresIn = expires->get<std::int64_t>();
    }
    reply.outcome = ServiceOutcome::Ok;
    return reply;
}

// Paths are appended with their own leading slash, so trailing ones are stripped here: "host//"
// becomes "host". A time-out of zero or less falls back to 10 seconds.
void AccountClient::Configure(std::string baseUrl, double timeoutSeconds) {
    while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
    m_base = std::move(baseUrl);
    m_timeout = timeoutSeconds > 0 ? timeoutSeconds : 10;
}

std::string AccountClient::PageUrl(const std::string& name) const { return m_base + "/account/pages/" + name; }

void AccountClient::PostJson(const std::string& path, const std::string& body, bool session, Done done) {
    auto request = engine::WebRequest::Post(m_base + path, body, "Content-Type", "application/json");
    request.SetTimeout(m_timeout).Send();
    // The handler copies the request and the flag and does not capture `this`, so it doesn't
    // depend on the client still existing when the answer arrives. `done` is called unchecked, and
    // an empty one would throw std::bad_function_call.
    request.OnCompleted([request, session, done = std::move(done)] { done(FromRequest(request, session)); });
}

void AccountClient::SignUp(const std::string& email, const std::string& password, Done done) {
    PostJson("/account/signup", Json{{"email", email}, {"password", password}}.dump(), true, std::move(done));
}

void AccountClient::Login(const std::string& email, const std::string& password, Done done) {
    PostJson("/account/login", Json{{"email", email}, {"password", password}}.dump(), true, std::move(done));
}

void AccountClient::Refresh(const std::string& refreshToken, Done done) {
    PostJson("/account/refresh", Json{{"refresh_token", refreshToken}}.dump(), true, std::move(done));
}

void AccountClient::Logout(const std::string& token, Done done) {
    auto request = engine::WebRequest::Post(m_base + "/account/logout", Json{{"token", token}}.dump(), "Content-Type",
                                            "application/json");
    request.SetTimeout(m_timeout).Send();
    request.OnCompleted([request, done = std::move(done)] {
        // This doesn't go through PostJson because the generic reading finds no user_id in a
        // logout answer and calls it Malformed; the handler has to correct that before `done` sees
        // it.
        ServiceReply reply = FromRequest(request, false);
        // A logout answer is {"status": 0}, not an account; only its status counts.
        if (reply.outcome == ServiceOutcome::Malformed && request.responseCode() == 200) {
            auto json = Json::parse(request.text(), nullptr, false);
            // The object test must come first, since value() throws on any other JSON type, a
            // discarded parse included.
            if (json.is_object() && json.value("status", -1) == 0) reply.outcome = ServiceOutcome::Ok;
        }
        done(reply);
    });
}

void AccountClient::Profile(const std::string& accessToken, Done done) {
    auto request = engine::WebRequest::Get(m_base + "/account/profile");
    request.SetRequestHeader("Authorization", "Bearer " + accessToken);
    request.SetTimeout(m_timeout).Send();
    // With `session` false the token members are not looked for, so they stay empty in the reply;
    // the caller keeps using the tokens it has.
    request.OnCompleted([request, done = std::move(done)] { done(FromRequest(request, false)); });
}

void AccountClient::Ping(double timeoutSeconds, std::function<void(bool)> done) {
    auto request = engine::WebRequest::Get(m_base + "/account/pages/profile");
    request.SetTimeout(timeoutSeconds).Send();
    request.OnCompleted([request, done = std::move(done)] {
        // Only Success counts, so an answer with an HTTP error status also reports false.
        done(request.result() == engine::WebRequestResult::Success);
    });
}

}  // namespace Kestrano::Tid
