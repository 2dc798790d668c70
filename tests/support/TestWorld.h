#pragma once
// A headless engine for one test: silent, deterministic frames, a temporary
// data folder, the real built-in resources, and the debug log captured.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/Debug.h"
#include "platform/Engine.h"

namespace testing_support {

/// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }
    std::string str() const { return m_path.string(); }
    std::filesystem::path operator/(const std::string& p) const { return m_path / p; }

private:
    std::filesystem::path m_path;
};

void WriteFile(const std::filesystem::path& path, const std::string& text);
std::string ReadFile(const std::filesystem::path& path);

/// The built-in assets folder of the source tree.
std::string AssetDir();

/// Steps frames of `engine` (with a short real pause each, so that worker threads and servers get
/// their turn) until `done` holds; false after `seconds` of wall-clock time, which only keeps a
/// broken build from hanging.
bool RunUntil(engine::Engine& engine, const std::function<bool()>& done, double seconds = 20);

class TestWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Points the built-in resources at another folder (fixtures).
    void UseResources(const std::string& dir);
    void RunFrames(int n) { m_engine->RunFrames(n); }
    void RunFor(double seconds) { m_engine->RunFor(seconds); }
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        return testing_support::RunUntil(*m_engine, done, seconds);
    }
    bool RunUntil(engine::Engine& e, const std::function<bool()>& done, double seconds = 20) {
        return testing_support::RunUntil(e, done, seconds);
    }
    /// The next start of the application on the same data folder: a new engine (so nothing the
    /// last one held in memory is left), the files kept.
    void RestartEngine();
    engine::Engine& engine() { return *m_engine; }
    engine::World& world() { return m_engine->world(); }
    const TempDir& dataDir() const { return *m_data; }

    bool HasLine(const std::string& line) const { return engine::Debug::HasLine(line); }
    bool HasLineContaining(const std::string& part) const { return engine::Debug::HasLineContaining(part); }
    int CountLines(const std::string& line) const { return engine::Debug::CountLines(line); }
    /// Every captured line, one per row (for failure messages).
    std::string LogText() const;

    std::unique_ptr<TempDir> m_data;
    std::unique_ptr<engine::Engine> m_engine;
};

}  // namespace testing_support
