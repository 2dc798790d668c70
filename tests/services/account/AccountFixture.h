#pragma once
// A headless world with the account SDK set up against the real makeover-server on loopback, and
// helpers that work its screens the way a person does: press buttons, type on the keys.
#include <functional>
#include <memory>
#include <string>

#include "TestWorld.h"
#include "ToolsSupport.h"
#include "services/account/MembershipManager.h"

namespace engine {
class GameObject;
}

namespace Kestrano::Tid {
class TIDScreen;
}

namespace account_test {

/// makeover-server with a fresh root and data folder.
class AccountServer {
public:
    explicit AccountServer(std::vector<std::string> extra = {});
    std::string base() const;
    const std::filesystem::path& data() const { return m_data.path(); }
    void Stop();

private:
    tools_test::TempDir m_root;
    tools_test::TempDir m_data;
    std::unique_ptr<tools_test::ServerProcess> m_server;
    int m_port = 0;
};

class AccountTest : public testing_support::TestWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Sets the SDK up for `base` (the fixture's server unless given).
    void Setup(const std::string& base, std::int64_t timeout = 5);
    /// Presses the button at `path` below the root of the open screen of `kind`; false when missing.
    bool Press(const std::string& kind, const std::string& path);
    /// Types text into field `index` of the open screen, key by key on the on-screen keyboard.
    void TypeOnKeys(const std::string& kind, int index, const std::string& text);
    Kestrano::Tid::TIDScreen* Screen(const std::string& kind);
    /// Signs up (or logs in) through the screen; returns the callback's result.
    Kestrano::Tid::TIDCallbackResult Credentials(const std::string& kind, const std::string& email,
                                                 const std::string& password);
    /// Answers the open gate right (true) or wrong.
    void AnswerGate(bool right);

    std::unique_ptr<AccountServer> server;
};

}  // namespace account_test
