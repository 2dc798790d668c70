/*
 * Builds and tears down the engine that a fixture test runs against, with small file helpers
 * beside it. SetUp starts the log capture, then makes the temporary folder and hands its path to
 * the new engine; TearDown destroys the engine before the folder, so the folder outlives its user.
 * The resource root, resource cache, preferences and captured log are reached through static
 * calls, so TearDown resets them separately from the engine.
 */
#include "TestWorld.h"

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/Application.h"
#include "platform/PlayerPrefs.h"
#include "platform/Resources.h"

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device rd;
    // create_directories returns false for a folder that already exists, so a name collision draws
    // another number instead of sharing the folder.
    for (int i = 0; i < 100; ++i) {
        fs::path p = fs::temp_directory_path() / ("makeover-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directories(p, ec)) {
            m_path = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string AssetDir() { return MAKEOVER_ASSET_DIR; }

bool RunUntil(engine::Engine& engine, const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the first step, so one that already holds returns true
    // without running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.Step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

namespace {
std::unique_ptr<engine::Engine> MakeEngine(const TempDir& data) {
    engine::EngineOptions o;
    o.headless = true;
    o.resourcesRoot = AssetDir() + "/Resources";
    o.dataDir = data.str();
    auto made = std::make_unique<engine::Engine>(o);
    engine::Resources::AddSearchRoot(MAKEOVER_GENERATED_ASSET_DIR);
    return made;
}
}  // namespace

void TestWorld::SetUp() {
    engine::Debug::SetQuiet(true);
    engine::Debug::BeginCapture();
    m_data = std::make_unique<TempDir>();
    m_engine = MakeEngine(*m_data);
}

void TestWorld::RestartEngine() {
    // Reset first: assigning directly would build the new engine while the old one still had the
    // data folder.
    m_engine.reset();
    m_engine = MakeEngine(*m_data);
}

void TestWorld::TearDown() {
    m_engine.reset();
    engine::Resources::ClearCache();
    engine::Resources::SetRoot(AssetDir() + "/Resources");
    engine::PlayerPrefs::Reload();
    m_data.reset();
    engine::Debug::EndCapture();
}

void TestWorld::UseResources(const std::string& dir) {
    engine::Resources::SetRoot(dir);
}

std::string TestWorld::LogText() const {
    std::string out;
    for (const auto& e : engine::Debug::Captured()) out += e.message + "\n";
    return out;
}

}  // namespace testing_support
