#pragma once
// Helpers shared by the renderer tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Debug.h"
#include "platform/render/RenderTarget.h"

namespace engine::test {

/// A per-run folder under the test temp dir for files a person may want to look at.
inline std::filesystem::path RenderTempDir() {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "makeover_render";
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string DataFile(const std::string& name) { return std::string(MAKEOVER_RENDER_TEST_DATA) + "/" + name; }

/// Captures the log for the lifetime of the object.
class LogCapture {
public:
    LogCapture() { Debug::BeginCapture(); }
    ~LogCapture() { Debug::EndCapture(); }
    static std::size_t ErrorCount() {
        std::size_t n = 0;
        for (const auto& e : Debug::Captured()) n += e.type == LogType::Error;
        return n;
    }
};

inline bool Near(Rgba a, Rgba b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
           std::abs(a.a - b.a) <= tol;
}

inline std::string Describe(Rgba c) {
    // Appended in steps: g++ 12 at -O3 reports a false -Wrestrict overlap in "(" + std::string&&.
    std::string out = "(";
    for (int v : {c.r, c.g, c.b, c.a}) {
        if (out.size() > 1) out += ',';
        out += std::to_string(v);
    }
    out += ')';
    return out;
}

/// Number of pixels in `r` whose alpha is at least `minAlpha`.
inline int CountInk(const RenderTarget& t, PixelRect r, int minAlpha = 64) {
    int n = 0;
    for (int y = r.y; y < r.Bottom(); ++y)
        for (int x = r.x; x < r.Right(); ++x) n += t.ReadPixel(x, y).a >= minAlpha;
    return n;
}

}  // namespace engine::test
