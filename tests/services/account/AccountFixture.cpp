/*
 * Gives each account test its own server process and a freshly reset SDK pointed at it, then works
 * the SDK's screens through their buttons and fields. The helpers find a screen by its kind and a
 * button by its path, so they depend on the object names in the screens. SDK state is static and
 * outlives a test, which is why it is reset both before and after.
 */
#include "AccountFixture.h"

#include "platform/GameObject.h"
#include "platform/Transform.h"
#include "platform/ui/Button.h"
#include "services/account/OzMembershipUtils.h"
#include "services/account/TIDScreens.h"
#include "services/account/TamselID.h"

namespace account_test {

using Kestrano::Tid::MembershipManager;

// Extra arguments follow the two folders. The folders are declared before the process in the
// class, so they are destroyed after it and outlast the running server.
AccountServer::AccountServer(std::vector<std::string> extra) {
    std::vector<std::string> args{"--root", m_root.path().string(), "--data", m_data.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    m_server = std::make_unique<tools_test::ServerProcess>(args);
    m_port = m_server->port();
}

std::string AccountServer::base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

// The port is kept, so base() still gives the old address, now with no server of this object
// behind it.
void AccountServer::Stop() { m_server.reset(); }

// The server must be running before Setup, since its port is part of the address.
void AccountTest::SetUp() {
    TestWorld::SetUp();
    MembershipManager::Reset();
    Tamsel::Tid::OzMembershipUtils::Reset();
    server = std::make_unique<AccountServer>();
    Setup(server->base());
}

void AccountTest::TearDown() {
    MembershipManager::Reset();
    Tamsel::Tid::OzMembershipUtils::Reset();
    TestWorld::TearDown();
    Kestrano::Tid::TamselID::getInstance().Load();  // nothing stored any more: signed out in memory too
    server.reset();
}

// Not the SetUp of the test framework: a test can call this again to switch to another address or
// timeout.
void AccountTest::Setup(const std::string& base, std::int64_t timeout) {
    Kestrano::Tid::TIDConfiguration config;
    config.testServerURL = base;
    config.timeout = timeout;
    MembershipManager::SetupSDK(config);
}

Kestrano::Tid::TIDScreen* AccountTest::Screen(const std::string& kind) { return Kestrano::Tid::FindScreen(kind); }

// Calls the button's Press directly, without pointer input. A missing screen, path or Button
// component gives false.
bool AccountTest::Press(const std::string& kind, const std::string& path) {
    auto* screen = Screen(kind);
    if (!screen) return false;
    engine::Transform* t = screen->gameObject().transform().Find(path);
    auto* button = t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
    if (!button) return false;
    button->Press();
    return true;
}

void AccountTest::TypeOnKeys(const std::string& kind, int index, const std::string& text) {
    auto* screen = Screen(kind);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Press(kind, index == 0 ? "panel/field_email" : "panel/field_password"));
    for (char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        // The shift state is read anew for each character, so this works whether or not shift
        // drops back after a letter. For "aB" it presses key_a, key_shift, key_b.
        if (upper != screen->shifted()) {
            ASSERT_TRUE(Press(kind, "panel/keyboard/key_shift"));
        }
        const char key = upper ? static_cast<char>(c - 'A' + 'a') : c;
        ASSERT_TRUE(Press(kind, std::string("panel/keyboard/key_") + key)) << "no key for " << c;
    }
}

// Any kind but "signup" logs in. The text goes straight into the fields, not through the keyboard.
// EXPECT is used because ASSERT can't return from a function with a result; without an answer the
// caller gets a default result and a recorded failure.
Kestrano::Tid::TIDCallbackResult AccountTest::Credentials(const std::string& kind, const std::string& email,
                                                          const std::string& password) {
    std::optional<Kestrano::Tid::TIDCallbackResult> result;
    auto callback = [&result](const Kestrano::Tid::TIDCallbackResult& r) { result = r; };
    if (kind == "signup") {
        MembershipManager::Signup(callback);
    } else {
        MembershipManager::Login(callback);
    }
    RunFrames(1);
    auto* screen = Screen(kind);
    EXPECT_NE(screen, nullptr);
    if (!screen) return {};
    screen->fields[0]->Type(email);
    screen->fields[1]->Type(password);
    EXPECT_TRUE(Press(kind, "panel/btn_ok"));
    EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
    return result.value_or(Kestrano::Tid::TIDCallbackResult{});
}

void AccountTest::AnswerGate(bool right) {
    auto* gate = dynamic_cast<Kestrano::Tid::KidsLockScreen*>(Screen("kidslock"));
    ASSERT_NE(gate, nullptr);
    const int product = gate->challenge().a() * gate->challenge().b();
    // A product of 42 is entered as key_4, key_2 and key_ok; the wrong answer would be 43.
    const std::string answer = std::to_string(right ? product : product + 1);
    for (char c : answer) ASSERT_TRUE(Press("kidslock", std::string("panel/keypad/key_") + c));
    ASSERT_TRUE(Press("kidslock", "panel/keypad/key_ok"));
}

}  // namespace account_test
