// The plain pages the game links to: account help, terms, privacy, open-source licences and the
// list of further apps. They are short, readable by a parent on a phone, and hold no script.
#include <string_view>

#include "tools/server/AccountRoutes.h"

namespace makeover::server {

namespace {

// The compiler joins the adjacent string literals into one, so title and body must both be
// literals, not variables or function calls. The title is used twice, in the head and as the
// heading. Nothing is escaped, so a body has to be finished HTML, with special characters written
// as entities. Commas inside the quotes do not split the macro's arguments.
#define MAKEOVER_PAGE(title, body)                                                                        \
    "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"                                     \
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"                             \
    "<title>" title "</title><style>body{font-family:sans-serif;max-width:40em;margin:2em auto;"          \
    "padding:0 1em;line-height:1.5;color:#223}h1{color:#2a6fb0}</style></head>\n<body><h1>" title "</h1>\n" \
    body "\n</body></html>\n"

// Sends the reader to the privacy page for the address to write to, so that page has to keep one.
// The 30 days here are the time for deleting an account.
constexpr const char* kProfile = MAKEOVER_PAGE(
    "Your account",
    "<p>Your account keeps your e-mail address and a protected form of your password. It lets you sign "
    "in to the makeover game on another device.</p>"
    "<p>To see the e-mail address you signed in with, open the game's information popup (behind the "
    "grown-ups' question) and choose <b>My account</b>. To sign out, choose <b>Sign out</b> there.</p>"
    "<p>To have your account deleted, write to the address on the privacy page; we delete it within 30 "
    "days.</p>");

// The last section says that the game asks for agreement again when the terms change, so an edit
// here is more than a change of wording.
constexpr const char* kTerms = MAKEOVER_PAGE(
    "Terms of service",
    "<p>These terms apply to the makeover game and its account service.</p>"
    "<h2>Who may use it</h2><p>The game is made for children. An account may be created only by a "
    "parent or guardian, who is responsible for its use.</p>"
    "<h2>Your account</h2><p>Keep your password to yourself. You may close your account at any time.</p>"
    "<h2>Content</h2><p>All pictures, sounds and videos of the game belong to its makers and are for "
    "personal play only.</p>"
    "<h2>Changes</h2><p>When these terms change, the game asks for your agreement again.</p>");

// Covers the app itself, apart from any account; the account service has its own terms in kTerms.
constexpr const char* kTermsApp = MAKEOVER_PAGE(
    "Terms of the app",
    "<p>The makeover game is free to play. It shows no advertising to children and sells nothing "
    "inside the game.</p>"
    "<p>Downloads of game content use your internet connection. Links that leave the game are always "
    "behind a question that only a grown-up can answer.</p>");

// Makes statements about how passwords and sessions are kept, so the text must change together
// with that behaviour. Its 30 days are the longest life of a session, unrelated to the deletion
// time in kProfile.
constexpr const char* kPrivacy = MAKEOVER_PAGE(
    "Privacy policy",
    "<p>We collect as little as the game needs.</p>"
    "<h2>Without an account</h2><p>The game sends anonymous play events (which screen was opened, how "
    "long a game took) to improve the game. They hold no name, e-mail or location.</p>"
    "<h2>With an account</h2><p>We keep the e-mail address and a salted, slow hash of the password; "
    "never the password itself. Sign-in sessions end when you sign out or after 30 days.</p>"
    "<h2>Your rights</h2><p>You may ask to see or delete your data at any time: privacy@makeover.test.</p>");

// The list is written by hand: a library added to the game needs its own entry. The list opens in
// the first literal and closes in the last, so new items go between them.
constexpr const char* kLicenses = MAKEOVER_PAGE(
    "Open-source licences",
    "<p>The game is built with these open-source libraries, under their own licences:</p><ul>"
    "<li>SDL2, SDL2_ttf, SDL2_image (zlib licence)</li><li>libcurl (curl licence)</li>"
    "<li>Box2D (MIT licence)</li><li>nlohmann-json (MIT licence)</li><li>fmt (MIT licence)</li>"
    "<li>CLI11 (BSD-3-Clause)</li><li>libzip (BSD-3-Clause)</li><li>libogg, libvorbis, libtheora "
    "(BSD-3-Clause)</li><li>cpp-httplib (MIT licence)</li><li>SQLite (public domain)</li>"
    "<li>libsodium (ISC licence)</li><li>Nanum fonts (SIL Open Font Licence)</li></ul>");

// The entries are plain text without links, so nothing on this page leads a child elsewhere.
constexpr const char* kMoreApps = MAKEOVER_PAGE(
    "More apps",
    "<p>More games from the makers of the makeover game:</p><ul>"
    "<li><b>Bath time friends</b> &ndash; bubbles, ducks and splashes</li>"
    "<li><b>Little chef</b> &ndash; bake, decorate and share</li>"
    "<li><b>Colour garden</b> &ndash; paint flowers and watch them grow</li></ul>"
    "<p>Ask a grown-up before you download anything.</p>");

#undef MAKEOVER_PAGE

}  // namespace

// Names must match exactly, including case: "terms" finds a page, "Terms" gives nullptr. Callers
// must test for nullptr before they make a string of the result. The pages are string literals
// that last for the whole run, so nobody frees them. A new page needs both a constant above and a
// branch here.
const char* AccountPage(std::string_view name) {
    if (name == "profile") return kProfile;
    if (name == "terms") return kTerms;
    if (name == "terms-app") return kTermsApp;
    if (name == "privacy") return kPrivacy;
    if (name == "licenses") return kLicenses;
    if (name == "more-apps") return kMoreApps;
    return nullptr;
}

}  // namespace makeover::server
