/*
 * Turns account requests into calls on an AccountStore and writes the results back as JSON, apart
 * from the linked pages, which are HTML. A POST goes through PostJson, which reads and parses the
 * capped body before the route's lambda picks out its fields and calls the store. SendSession,
 * SendJson or SendError then fills in the answer. When ReadJsonBody or Field comes back empty, the
 * error answer is already set and the caller must simply return.
 */
#include "tools/server/AccountRoutes.h"

#include <fmt/core.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "tools/server/AccountStore.h"

namespace makeover::server {

namespace {

using Json = nlohmann::ordered_json;

struct ErrorInfo {
    int status;
    const char* code;
    const char* message;
};

// There is no default case, so an AccountError value added without its own case ends at the 500
// below. None shares that path because callers ask only about failures.
ErrorInfo Describe(AccountError error) {
    switch (error) {
        case AccountError::InvalidEmail: return {400, "invalid_email", "The e-mail address is not valid."};
        case AccountError::InvalidPassword:
            return {400, "invalid_password", "The password must have 6 to 128 characters."};
        case AccountError::EmailTaken: return {409, "email_taken", "An account with this e-mail already exists."};
        case AccountError::WrongCredentials: return {401, "wrong_credentials", "The e-mail or password is wrong."};
        case AccountError::TooManyAttempts:
            return {429, "too_many_attempts", "Too many failed logins; try again later."};
        case AccountError::InvalidToken: return {401, "invalid_token", "The session has expired or was ended."};
        case AccountError::Internal:
        case AccountError::None: break;
    }
    return {500, "internal", "The account service failed."};
}

// dump() throws on invalid UTF-8, so strings put into an answer must be valid. E-mails are plain
// ASCII by IsValidEmail and tokens are base64.
void SendJson(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}

void SendError(httplib::Response& response, int status, const char* code, const char* message) {
    SendJson(response, status, Json{{"error", code}, {"message", message}});
}

void SendError(httplib::Response& response, AccountError error) {
    const ErrorInfo info = Describe(error);
    if (error == AccountError::Internal) std::fprintf(stderr, "makeover-server: account database failed\n");
    SendError(response, info.status, info.code, info.message);
}

// Reads the body up to the cap. Nothing (with the answer already set) when it is too big or not a
// JSON object.
std::optional<Json> ReadJsonBody(const httplib::Request& request, httplib::Response& response,
                                 const httplib::ContentReader& reader) {
    // A declared length over the cap is refused before any of the body is read. Without the
    // header, as in a chunked request, this value is 0 and the count inside the reader callback
    // enforces the cap instead.
    bool tooBig = request.get_header_value<uint64_t>("Content-Length") > kMaxAccountBody;
    std::string body;
    if (!tooBig) {
        reader([&](const char* data, std::size_t length) {
            // Checked before appending, so body never grows past the cap: with 16000 bytes held, a
            // 500-byte piece would make 16500, over 16384, and returning false stops the reading.
            // Exactly 16384 bytes still pass.
            if (body.size() + length > kMaxAccountBody) {
                tooBig = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
    }
    if (tooBig) {
        // The rest of the body is not read, so the connection cannot carry another request.
        response.set_header("Connection", "close");
        SendError(response, 413, "body_too_large", "The request body is too large.");
        return std::nullopt;
    }
    Json value = Json::parse(body, nullptr, /*allow_exceptions=*/false);
    // Valid JSON such as an array or a number is refused too, so handlers can count on an object.
    if (value.is_discarded() || !value.is_object()) {
        SendError(response, 400, "bad_request", "The request body is not a JSON object.");
        return std::nullopt;
    }
    return value;
}

// A string member, or nothing (answer set) when it is missing or not a string.
std::optional<std::string> Field(const Json& body, const char* name, httplib::Response& response) {
    // An empty string counts as present here; judging the content is left to the store.
    auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        SendError(response, 400, "bad_request", "A required field is missing.");
        return std::nullopt;
    }
    return it->get<std::string>();
}

std::string BearerToken(const httplib::Request& request) {
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view kPrefix = "Bearer ";
    // With <=, a header that is just the prefix gives an empty result, the same as a missing
    // header or another scheme. The prefix is compared case-sensitively.
    if (header.size() <= kPrefix.size() || header.compare(0, kPrefix.size(), kPrefix) != 0) return {};
    return header.substr(kPrefix.size());
}

void SendSession(httplib::Response& response, int status, const AccountResult<Session>& result) {
    if (!result.ok()) {
        if (result.error == AccountError::TooManyAttempts) {
            response.set_header("Retry-After", std::to_string(result.retryAfter));
        }
        return SendError(response, result.error);
    }
    // ok() looks only at the error, so this relies on the store filling in the value whenever the
    // error is None.
    const Session& s = *result.value;
    response.set_header("Cache-Control", "no-store");
    SendJson(response, status,
             Json{{"user_id", s.userId},
                  {"email", s.email},
                  {"access_token", s.accessToken},
                  {"refresh_token", s.refreshToken},
                  {"expires_in", s.accessExpiresIn}});
}

using BodyHandler = std::function<void(const Json&, const httplib::Request&, httplib::Response&)>;

void PostJson(httplib::Server& server, const char* path, BodyHandler handler) {
    // Taking a ContentReader makes httplib hand over the body in pieces instead of collecting it
    // first, which is what lets ReadJsonBody apply its own cap.
    server.Post(path, [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response,
                                                      const httplib::ContentReader& reader) {
        if (auto body = ReadJsonBody(request, response, reader)) handler(*body, request, response);
    });
}

}  // namespace

void RegisterAccountRoutes(httplib::Server& server, AccountStore& store) {
    PostJson(server, "/account/signup", [&store](const Json& body, const httplib::Request&, httplib::Response& res) {
        auto email = Field(body, "email", res);
        if (!email) return;
        auto password = Field(body, "password", res);
        if (!password) return;
        SendSession(res, 201, store.SignUp(*email, *password));
    });
    PostJson(server, "/account/login", [&store](const Json& body, const httplib::Request&, httplib::Response& res) {
        auto email = Field(body, "email", res);
        if (!email) return;
        auto password = Field(body, "password", res);
        if (!password) return;
        SendSession(res, 200, store.Login(*email, *password));
    });
    PostJson(server, "/account/refresh", [&store](const Json& body, const httplib::Request&, httplib::Response& res) {
        auto token = Field(body, "refresh_token", res);
        if (token) SendSession(res, 200, store.Refresh(*token));
    });
    PostJson(server, "/account/logout", [&store](const Json& body, const httplib::Request& req, httplib::Response& res) {
        // The header wins over the body's "token" field. PostJson has parsed the body by now, so
        // even a logout with a bearer token must send a JSON object, if only an empty one.
        std::string token = BearerToken(req);
        if (token.empty()) {
            auto field = Field(body, "token", res);
            if (!field) return;
            token = *field;
        }
        const AccountError error = store.Logout(token);
        if (error != AccountError::None) return SendError(res, error);
        SendJson(res, 200, Json{{"status", 0}});
    });
    server.Get("/account/profile", [&store](const httplib::Request& req, httplib::Response& res) {
        const auto result = store.GetProfile(BearerToken(req));
        if (!result.ok()) return SendError(res, result.error);
        res.set_header("Cache-Control", "no-store");
        SendJson(res, 200,
                 Json{{"user_id", result.value->userId},
                      {"email", result.value->email},
                      {"created_at", result.value->createdAt}});
    });
    // Names may hold only lowercase letters and hyphens; anything else does not match this route
    // at all and never reaches AccountPage.
    server.Get(R"(/account/pages/([a-z-]+))", [](const httplib::Request& req, httplib::Response& res) {
        const char* page = AccountPage(req.matches[1].str());
        if (!page) return SendError(res, 404, "not_found", "There is no such page.");
        res.set_content(page, "text/html; charset=utf-8");
    });
}

}  // namespace makeover::server
