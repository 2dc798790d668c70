#pragma once
// The persistent data folder of a fuzz target that reads and writes state files: one folder per
// process (memory-backed when /dev/shm is there: every input is a file write and a read), made
// the engine's data folder on first use and removed at exit.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Application.h"

namespace fuzz_support {

inline const std::filesystem::path& DataFolder(const char* name) {
    namespace fs = std::filesystem;
    static const fs::path dir = [name] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("makeover-fuzz-" + std::string(name) + "-" + std::to_string(::getpid()));
        fs::create_directories(d);
        engine::Application::SetPersistentDataPath(d.string());
        return d;
    }();
    // Registered once `dir` is made, so that it runs before `dir` is destroyed at exit.
    static const bool removedAtExit = [] {
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(dir, ec);
        });
        return true;
    }();
    (void)removedAtExit;
    return dir;
}

}  // namespace fuzz_support
