/*
 * Runs the account flows: each request opens a screen or calls the account service, and its
 * outcome goes back as a text message carrying the request's id. The screens' callbacks and the
 * service's replies arrive later, so they hold the screen through a Ref and check it before use,
 * and where several of them could end one request they share an answer wrapped in Once. The
 * configuration and the service client live in one shared State, while the signed-in session is
 * kept by TamselID. setupSDK has to come first, since it configures the client and loads the
 * stored session that the flows test.
 */
#include "services/account/TIDWrapper.h"

#include <fmt/chrono.h>
#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <memory>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/Routine.h"
#include "services/account/TIDScreens.h"
#include "services/account/TamselID.h"

namespace Kestrano::Tid {

namespace {

using Json = nlohmann::json;

struct State {
    TIDConfiguration config;
    AccountClient client;
};

// Built on the first call and shared by every flow, so nothing depends on the order in which
// static objects are initialised.
State& S() {
    static State s;
    return s;
}

// Answers go to the receiver object by name: the SDK's protocol is text messages to a
// named object, so an answer arriving after its screen closed finds nobody and is dropped.
void Deliver(void (TamselIDReceiver::*method)(const std::string&), void (*fallback)(const std::string&),
             const std::string& message) {
    // The receiver is looked up for each answer instead of being remembered, so a destroyed object
    // is never called. Without the object or its component, the same message goes to the static
    // handler in MembershipManager.
    engine::GameObject* go = engine::GameObject::Find(MembershipManager::RECEIVER_NAME);
    TamselIDReceiver* receiver = go ? go->GetComponent<TamselIDReceiver>() : nullptr;
    if (receiver) {
        (receiver->*method)(message);
    } else {
        fallback(message);
    }
}

void AnswerTID(const std::string& id, bool success, const std::string& accessToken) {
    Deliver(&TamselIDReceiver::OnTIDCallback, &MembershipManager::OnTIDCallback,
            MakeAnswer(id, Json{{"success", success}, {"accessToken", accessToken}}.dump()));
}

void AnswerBoolean(const std::string& id, bool result) {
    Deliver(&TamselIDReceiver::OnBooleanResultCallback, &MembershipManager::OnBooleanResultCallback,
            MakeAnswer(id, Json{{"result", result}}.dump()));
}

void AnswerStatus(const std::string& id, LogoutStatus status) {
    Deliver(&TamselIDReceiver::OnStatusResult, &MembershipManager::OnStatusResult,
            MakeAnswer(id, Json{{"status", static_cast<int>(status)}}.dump()));
}

/// Runs once, whatever calls it first.
template <class... Args>
std::function<void(Args...)> Once(std::function<void(Args...)> fn) {
    // std::function copies its captures, so a plain bool would give the cancel and submit handlers
    // a flag each. The shared pointer lets all copies see the same one.
    auto done = std::make_shared<bool>(false);
    return [fn = std::move(fn), done](Args... args) {
        if (*done) return;
        *done = true;
        // The flag is already set here, so a call made from inside fn does nothing.
        fn(args...);
    };
}

// Refused is a decision by a working service, such as a wrong password, which the user may be able
// to correct. The other outcomes besides Ok mean that no usable decision came back.
bool IsServiceFailure(const ServiceReply& reply) {
    return reply.outcome != ServiceOutcome::Ok && reply.outcome != ServiceOutcome::Refused;
}

// The parameters are taken by value because the coroutine outlives its caller; references could
// dangle during the wait. The screen may go away meanwhile, yet `then` still runs.
engine::Routine CloseAfter(engine::Ref<TIDScreen> screen, float seconds, std::function<void()> then) {
    co_await engine::RealSeconds{seconds};
    if (auto* s = screen.get()) s->Close();
    if (then) then();
}

// A session that cannot be stored is only logged, and the calling flow still reports success.
void StoreSession(const ServiceReply& reply) {
    if (!TamselID::getInstance().SetSession(reply.userId, reply.email, reply.accessToken, reply.refreshToken,
                                            reply.expiresIn)) {
        engine::Debug::LogWarning("[Account] signed in for this run only: the session could not be stored");
    }
}

// Formats the day in UTC: 86400 gives "1970-01-02". Zero or less counts as unknown and gives an
// empty text, which the profile relies on when it has only local data.
std::string DateText(std::int64_t unixSeconds) {
    if (unixSeconds <= 0) return "";
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:%Y-%m-%d}", tm);
}

/// Shows the gate, then opens one of the service's pages.
void OpenPageBehindGate(const std::string& page) {
    OpenKidsLockScreen([page](bool passed) {
        if (passed) engine::Application::OpenURL(S().client.PageUrl(page));
    });
}

void RunCredentials(const std::string& kind, const std::string& id) {
    // Both kinds are checked because sign-in and sign-up exclude each other. The newcomer is told
    // false at once, and the open screen still answers its own id.
    if (FindScreen("login") || FindScreen("signup")) {
        AnswerTID(id, false, "");  // one sign-in screen at a time
        return;
    }
    // Cancel, the service's reply and the delayed close can all end this request; whichever comes
    // first gives the answer and the rest are ignored.
    auto answer = Once(std::function<void(bool, std::string)>(
        [id](bool success, std::string access) { AnswerTID(id, success, access); }));
    TIDScreen* screen = OpenCredentialsScreen(kind);
    engine::Ref<TIDScreen> ref(screen);
    screen->onCancel = [ref, answer] {
        if (auto* s = ref.get()) s->Close();
        answer(false, "");
    };
    screen->onSubmit = [ref, kind, answer] {
        TIDScreen* s = ref.get();
        // A second confirm while a request is running stops here, and the size check guards the
        // two indexed fields below.
        if (!s || s->busy() || s->fields.size() < 2) return;
        const std::string email = s->fields[0]->value;
        std::string password = s->fields[1]->value;
        if (email.empty()) {
            s->Focus(0);
            return s->SetMessage(TIDText("tid_error_email"), true);
        }
        if (password.empty()) {
            s->Focus(1);
            return s->SetMessage(TIDText("tid_error_password"), true);
        }
        // Busy is set before the request goes out, so the SetBusy(false) in the reply handler
        // cannot come first and be undone.
        s->SetBusy(true, TIDText("tid_wait"));
        auto done = [ref, answer](const ServiceReply& reply) {
            TIDScreen* screen = ref.get();
            if (reply.ok()) {
                // The session is stored before the answer, so whoever receives it already finds
                // the account signed in.
                StoreSession(reply);
                if (screen) screen->Close();
                answer(true, reply.accessToken);
                return;
            }
            // The screen has gone, so there is nowhere to show the error. If cancelling closed it,
            // that answer was already given and this one has no effect.
            if (!screen) return answer(false, "");
            screen->SetBusy(false);
            screen->SetMessage(TIDWrapper::MessageFor(reply), true);
            // Only a service failure ends the flow here. After a refusal the screen stays open
            // without an answer, so the user can correct the input and submit again.
            if (IsServiceFailure(reply)) {
                // Nothing the user can correct: show why, then give the game its answer.
                screen->SetBusy(true, TIDWrapper::MessageFor(reply));
                // The screen is busy again for these 2.5 seconds, so the message can be read but
                // nothing can be resubmitted. A cancel during the wait answers first, and the
                // later answer is dropped by Once.
                screen->StartRoutine(CloseAfter(ref, TIDWrapper::kFailureLinger, [answer] { answer(false, ""); }));
            } else if (reply.code == "invalid_password") {
                screen->Focus(1);
            } else if (reply.code == "invalid_email" || reply.code == "email_taken") {
                screen->Focus(0);
            }
        };
        if (kind == "signup") {
            S().client.SignUp(email, password, done);
        } else {
            S().client.Login(email, password, done);
        }
        // The typed password is no longer needed once it is on its way.
        s->fields[1]->value.assign(s->fields[1]->value.size(), '\0');
        // clear() only resets the length, so the characters are overwritten with zeros beforehand.
        // A retry therefore needs the password typed again.
        s->fields[1]->value.clear();
        // The value was changed directly and not through Type or Backspace, so the field has to be
        // redrawn by hand.
        s->fields[1]->Refresh();
        password.assign(password.size(), '\0');
    };
}

/// Gets a good access token (refreshing when needed), then runs `then` with it (empty: none).
void WithAccessToken(std::function<void(const std::string& access, const ServiceReply* failure)> then) {
    TamselID& account = TamselID::getInstance();
    // With a fresh token `then` runs before this function returns; otherwise it runs from the
    // reply. Callers must cope with both.
    if (account.HasFreshAccessToken()) return then(account.accessToken(), nullptr);
    S().client.Refresh(account.getRefreshToken(), [then](const ServiceReply& reply) {
        if (reply.ok()) {
            StoreSession(reply);
            return then(reply.accessToken, nullptr);
        }
        // Only a refused token signs the device out. Being offline or timing out keeps the
        // session, so a later attempt can still succeed.
        if (reply.outcome == ServiceOutcome::Refused && reply.code == "invalid_token") {
            engine::Debug::Log("[Account] the stored session has ended; signed out");
            TamselID::getInstance().Clear();
        }
        // The pointer refers to the reply being handled, so `then` must use it during the call and
        // not keep it.
        then("", &reply);
    });
}

}  // namespace

const TIDConfiguration& TIDWrapper::configuration() { return S().config; }
AccountClient& TIDWrapper::client() { return S().client; }

void TIDWrapper::setupSDK(const TIDConfiguration& config) {
    S().config = config;
    S().client.Configure(config.testServerURL, static_cast<double>(config.timeout));
    TamselID::getInstance().Load();
}

void TIDWrapper::login(const std::string& id) { RunCredentials("login", id); }
void TIDWrapper::signup(const std::string& id) { RunCredentials("signup", id); }

void TIDWrapper::profile(const std::string& id) {
    if (!TamselID::getInstance().isAuthorized()) return AnswerTID(id, false, "");
    WithAccessToken([id](const std::string& access, const ServiceReply* failure) {
        TamselID& account = TamselID::getInstance();
        // Checked a second time because the refresh may just have cleared the account.
        if (!account.isAuthorized()) return AnswerTID(id, false, "");
        auto show = [id, access](const std::string& email, std::int64_t userId, std::int64_t since,
                                 const std::string& note) {
            TIDScreen* screen = OpenProfileScreen(email, userId, DateText(since), [] { OpenPageBehindGate("profile"); });
            if (!note.empty()) screen->SetMessage(note, true);
            engine::Ref<TIDScreen> ref(screen);
            // Confirm and cancel do the same here: leaving the profile counts as success, and the
            // token sent is empty if none could be obtained.
            auto finish = Once(std::function<void()>([ref, id, access] {
                if (auto* s = ref.get()) s->Close();
                AnswerTID(id, true, access);
            }));
            screen->onSubmit = finish;
            screen->onCancel = finish;
        };
        // Still authorised but without a token means that the refresh failed for a reason other
        // than an ended session. The zero leaves the date blank.
        if (access.empty()) {
            // The service cannot be reached: the account as this device knows it.
            return show(account.getUserEmail(), account.getUserID(), 0, failure ? MessageFor(*failure) : "");
        }
        S().client.Profile(access, [id, show](const ServiceReply& reply) {
            TamselID& account = TamselID::getInstance();
            if (reply.ok()) {
                account.SetEmail(reply.email);
                return show(reply.email, reply.userId, reply.createdAt, "");
            }
            // The service can refuse a token that looked fresh on the device; the account is then
            // cleared and no profile is shown.
            if (reply.outcome == ServiceOutcome::Refused && reply.code == "invalid_token") {
                account.Clear();
                return AnswerTID(id, false, "");
            }
            show(account.getUserEmail(), account.getUserID(), 0, MessageFor(reply));
        });
    });
}

void TIDWrapper::fetchUserInfo(const std::string& id) {
    TamselID& account = TamselID::getInstance();
    if (!account.isAuthorized()) return AnswerTID(id, false, "");
    // Refreshes even when the current token is still fresh, unlike WithAccessToken, so success
    // means that the service has just confirmed the session. Other failures answer false but leave
    // the account signed in.
    S().client.Refresh(account.getRefreshToken(), [id](const ServiceReply& reply) {
        if (reply.ok()) {
            StoreSession(reply);
            return AnswerTID(id, true, reply.accessToken);
        }
        if (reply.outcome == ServiceOutcome::Refused && reply.code == "invalid_token") {
            engine::Debug::Log("[Account] the stored session has ended; signed out");
            TamselID::getInstance().Clear();
        }
        AnswerTID(id, false, "");
    });
}

void TIDWrapper::showKidsLock(const std::string& id) {
    // The repeated request gets its own false at once, while the open gate goes on to answer the
    // first id.
    if (FindScreen("kidslock")) return AnswerBoolean(id, false);  // a second tap while one is open
    OpenKidsLockScreen([id](bool passed) { AnswerBoolean(id, passed); });
}

void TIDWrapper::showLogoutConfirmPopupIfNeed(const std::string& id) {
    // With nobody signed in there is nothing to ask, so the answer is LoggedOut straight away. A
    // question that is already open gives Failed instead, which keeps it apart from the user's
    // choice to stay.
    if (!TamselID::getInstance().isAuthorized()) return AnswerStatus(id, LogoutStatus::LoggedOut);
    if (FindScreen("logout")) return AnswerStatus(id, LogoutStatus::Failed);
    TIDScreen* screen = OpenConfirmScreen("logout", TIDText("tid_logout_question"), TIDText("sign_out"),
                                          TIDText("alert_button_cancel"));
    engine::Ref<TIDScreen> ref(screen);
    auto answer = Once(std::function<void(LogoutStatus)>([id](LogoutStatus status) { AnswerStatus(id, status); }));
    screen->onCancel = [ref, answer] {
        if (auto* s = ref.get()) s->Close();
        answer(LogoutStatus::Kept);
    };
    screen->onSubmit = [ref, answer] {
        TIDScreen* s = ref.get();
        if (!s || s->busy()) return;
        s->SetBusy(true, TIDText("tid_wait"));
        // The refresh token is read before Clear() in the reply, since the service needs it to end
        // the session.
        S().client.Logout(TamselID::getInstance().getRefreshToken(), [ref, answer](const ServiceReply& reply) {
            // The device signs out whatever the service says; a session the service could not hear
            // about ends by itself when its tokens expire.
            if (!reply.ok() && reply.code != "invalid_token") {
                engine::Debug::LogWarning("[Account] signed out on this device; the service could not be told");
            }
            TamselID::getInstance().Clear();
            if (auto* screen = ref.get()) screen->Close();
            answer(LogoutStatus::LoggedOut);
        });
    };
}

// Takes no id and sends no answer, whether or not the gate is passed.
void TIDWrapper::moveMoreApps() { OpenPageBehindGate("more-apps"); }

std::string TIDWrapper::MessageFor(const ServiceReply& reply) {
    switch (reply.outcome) {
        case ServiceOutcome::Ok: return "";
        case ServiceOutcome::Offline: return TIDText("tid_error_offline");
        case ServiceOutcome::TimedOut: return TIDText("tid_error_timeout");
        case ServiceOutcome::Malformed: return TIDText("tid_error_malformed");
        case ServiceOutcome::Failed: return TIDText("tid_error_server");
        case ServiceOutcome::Refused: break;
    }
    // Only refusals get this far. "email_taken", for example, gives the text of "tid_error_taken",
    // and a code that is not in the table falls through to the general server error.
    static const std::pair<const char*, const char*> kKeys[] = {
        {"invalid_email", "tid_error_email"},         {"invalid_password", "tid_error_password"},
        {"email_taken", "tid_error_taken"},           {"wrong_credentials", "tid_error_credentials"},
        {"too_many_attempts", "tid_error_too_many"},  {"invalid_token", "tid_error_session"},
    };
    for (auto [code, key] : kKeys) {
        if (reply.code == code) return TIDText(key);
    }
    return TIDText("tid_error_server");
}

}  // namespace Kestrano::Tid
