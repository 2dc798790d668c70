/*
 * Gives the engagement tests a server process with folders of its own, an address nobody answers
 * on, and process-wide services put back to a known state. Setup builds the engine first and then
 * resets the services, points the settings at the closed address, and a test that wants a server
 * calls UseServer itself. Restart imitates a new process on the same data: less is reset than
 * between tests, so the chosen server stays in force.
 */
#include "EngagementFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/PlayerPrefs.h"
#include "platform/device/Device.h"
#include "platform/firebase/FirebaseMessaging.h"
#include "platform/firebase/FirebaseRemoteConfig.h"
#include "platform/native/LocalNotifications.h"
#include "platform/native/NativeUI.h"
#include "services/device/OzSettingAppInfomation.h"
#include "services/engagement/OzFCMTopicsRegister.h"
#include "services/engagement/PushAgreeDialog.h"

namespace engagement_test {

namespace fs = std::filesystem;
using Tamsel::Util::EngineEditor::OzSettingAppInfomation;

Server::Server() {
    m_server = std::make_unique<tools_test::ServerProcess>(
        std::vector<std::string>{"--root", m_root.path().string(), "--data", m_data.path().string()});
}

std::vector<engine::Json> Server::Lines(const std::string& file) const {
    std::vector<engine::Json> out;
    // Parsing throws on a line that is not JSON, so a half-written record fails the test.
    for (const std::string& line : tools_test::ReadLines(m_data.path() / file)) out.push_back(engine::Json::parse(line));
    return out;
}

std::string ClosedBaseUrl() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to pick a free one. The socket is bound but never listens,
    // and after the close a connection to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot pick a free port");
    ::close(fd);
    // getsockname wrote the port in network byte order, so it is converted before printing.
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

namespace {
// These are statics that outlive the engine, so destroying it does not clear them.
void ResetProcessState() {
    engine::Device::Reset();
    OzSettingAppInfomation::ClearServerOverride();
    OzSettingAppInfomation::Reload();
    engine::FirebaseMessaging::Reset();
    engine::FirebaseRemoteConfig::Reset();
    engine::LocalNotifications::SetCapabilities({});
    engine::NativeUI::SetAnswerHook({});
    Tamsel::Util::OzFCMTopicsRegister::ResetForTests();
    Tamsel::Util::PushAgreeDialog::ResetForTests();
}
}  // namespace

void EngagementTest::SetUp() {
    TestWorld::SetUp();
    ResetProcessState();
    // Nothing of a test reaches the settings' own addresses, where someone's server may run.
    UseServer(ClosedBaseUrl());
}

void EngagementTest::TearDown() {
    // The engine goes first, so nothing still running can fill the state again after the reset.
    TestWorld::TearDown();
    ResetProcessState();
    // Drops the capabilities that the reset above has just pinned, so they do not carry over past
    // this fixture.
    engine::LocalNotifications::Reset();
}

void EngagementTest::UseServer(const std::string& base) {
    OzSettingAppInfomation::SetServerOverride(base);
    // The settings are read again so that the addresses derived from them follow the override.
    OzSettingAppInfomation::Reload();
}

// The device override, the server override and the pinned notification capabilities are left alone
// here, unlike between tests, because they belong to the surroundings and not to the process.
void EngagementTest::Restart() {
    m_engine.reset();
    // Read back from the file, so a preference that was set but never saved is lost, as it would
    // be in a new process.
    engine::PlayerPrefs::Reload();
    engine::FirebaseMessaging::Reset();
    engine::FirebaseRemoteConfig::Reset();
    engine::NativeUI::SetAnswerHook({});
    Tamsel::Util::OzFCMTopicsRegister::ResetForTests();
    Tamsel::Util::PushAgreeDialog::ResetForTests();
    RestartEngine();
}

}  // namespace engagement_test
