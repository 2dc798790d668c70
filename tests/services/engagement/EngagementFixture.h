#pragma once
// A headless engine for the engagement services, with the real makeover-server on loopback
// (its own served root and data folder) and every engagement state reset between tests. The
// desktop's notification capabilities are pinned to "none" so that no test makes real timers.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "ToolsSupport.h"
#include "platform/Json.h"

namespace engagement_test {

/// A makeover-server whose root and data folder are the test's own.
class Server {
public:
    Server();
    std::string base() const { return m_server->url(""); }
    const std::filesystem::path& root() const { return m_root.path(); }
    const std::filesystem::path& data() const { return m_data.path(); }
    /// The JSON lines of a file of the data folder.
    std::vector<engine::Json> Lines(const std::string& file) const;
    void Stop() { m_server.reset(); }

private:
    tools_test::TempDir m_root;
    tools_test::TempDir m_data;
    std::unique_ptr<tools_test::ServerProcess> m_server;
};

/// A loopback base address on which nothing listens.
std::string ClosedBaseUrl();

class EngagementTest : public testing_support::TestWorld {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Points every remote address at `base`.
    static void UseServer(const std::string& base);
    /// A fresh engine and process state on the same data folder, as after a restart.
    void Restart();
};

}  // namespace engagement_test
