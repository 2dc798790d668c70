#include "ContentServerFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace addressables_test {

ContentServer::ContentServer(const fs::path& fixture) {
    fs::copy(fixture, content(), fs::copy_options::recursive);
    Build(content(), root());
    // The server's own records (log collector, push registrations) stay in the test's folder.
    fs::create_directories(m_dir.path() / "server-data");
    m_server = std::make_unique<tools_test::ServerProcess>(
        std::vector<std::string>{"--root", root().string(), "--data", (m_dir.path() / "server-data").string()});
    m_port = m_server->port();
}

std::string ContentServer::base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

void ContentServer::Build(const fs::path& contentDir, const fs::path& out) {
    const auto result = tools_test::RunProcess(
        {MAKEOVER_CONTENT_BIN, "--quiet", "--content", contentDir.string(), "--out", out.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
}

makeover::content::Catalog ContentServer::Served() const {
    return makeover::content::ParseCatalog(tools_test::ReadFile(root() / "catalog.json"));
}

// Killed rather than asked to stop: a polite stop waits for the client's idle keep-alive connections,
// and a network that goes away does not wait either.
void ContentServer::Stop() {
    if (m_server) m_server->Stop(SIGKILL);
    m_server.reset();
}

ContentServer::~ContentServer() { Stop(); }

void FlipByte(const fs::path& file, std::uintmax_t offset) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    char c = 0;
    f.get(c);
    f.seekp(static_cast<std::streamoff>(offset));
    f.put(static_cast<char>(c ^ 0x5a));
}

}  // namespace addressables_test
