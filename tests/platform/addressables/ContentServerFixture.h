#pragma once
// The remote side for addressable tests: a copy of a fixture content folder,
// built by the real makeover-content into a server root and served by the
// real makeover-server on loopback.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/Engine.h"
#include "contentformat/Catalog.h"
#include "TestWorld.h"
#include "ToolsSupport.h"

namespace addressables_test {

namespace fs = std::filesystem;

class ContentServer {
public:
    /// Copies `fixture` (default: the shared fixture content), builds it and starts the server.
    explicit ContentServer(const fs::path& fixture = FIXTURE_CONTENT);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    /// The editable copy of the content sources.
    fs::path content() const { return m_dir.path() / "content"; }
    /// The folder the server serves.
    fs::path root() const { return m_dir.path() / "root"; }
    /// "http://127.0.0.1:PORT".
    std::string base() const;

    /// Builds `contentDir` into `out` with makeover-content; fails the test on an error.
    static void Build(const fs::path& contentDir, const fs::path& out);
    /// Builds content() into root() again.
    void Rebuild() { Build(content(), root()); }
    /// The catalogue the server hands out now.
    makeover::content::Catalog Served() const;
    /// Stops the server (the network is gone); base() keeps its old value.
    void Stop();

private:
    tools_test::TempDir m_dir;
    std::unique_ptr<tools_test::ServerProcess> m_server;
    int m_port = 0;
};

using testing_support::RunUntil;

/// Overwrites one byte of a file in place, keeping its size.
void FlipByte(const fs::path& file, std::uintmax_t offset);

}  // namespace addressables_test
