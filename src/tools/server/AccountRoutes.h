#pragma once
// The account endpoints of makeover-server. Every body is JSON, capped at kMaxAccountBody bytes
// (413 above); every answer is JSON, errors as {"error": code, "message": text} with a fitting
// status. Tokens travel in bodies and the Authorization header only, never in addresses, so that
// no access log can hold one.
//
//   POST /account/signup   {"email", "password"}   201 session | 400 | 409
//   POST /account/login    {"email", "password"}   200 session | 400 | 401 | 429 (Retry-After)
//   POST /account/refresh  {"refresh_token"}       200 session | 401
//   POST /account/logout   {"token"} or Bearer     200 {"status": 0} | 401
//   GET  /account/profile  Authorization: Bearer   200 {"user_id", "email", "created_at"} | 401
//   GET  /account/pages/{profile,terms,terms-app,privacy,licenses,more-apps}   plain HTML
//
// A session answer is {"user_id", "email", "access_token", "refresh_token", "expires_in"}.
#include <cstddef>
#include <string_view>

namespace httplib {
class Server;
}

namespace makeover::server {

class AccountStore;

constexpr std::size_t kMaxAccountBody = 16 * 1024;

/// Adds the routes; they must come before any catch-all GET route. `store` outlives the server.
void RegisterAccountRoutes(httplib::Server& server, AccountStore& store);

/// The HTML of one linked page, or null for an unknown name.
const char* AccountPage(std::string_view name);

}  // namespace makeover::server
