// Download speed of a 50 MB bundle from makeover-server over loopback: through the game's own path
// (the addressables' bundle download on a headless engine whose frame loop paces itself as the
// game's does), through bare libcurl in this process, through a libcurl multi handle moved on once
// per frame (how the game's bundle downloads used to run), and through the curl program.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/addressables/Addressables.h"
#include "platform/network/WebRequest.h"
#include "contentformat/Catalog.h"
#include "contentformat/Sha256.h"

// The program must declare environ itself; Spawn passes it on so that a child runs with this
// process's environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// 52,428,800 bytes. It must stay a multiple of 8, because main fills the file with 64-bit words
// (6,553,600 of them); the benchmarks also compare what they received against it.
constexpr std::size_t kFileSize = 50u * 1024 * 1024;
constexpr double kFrameSeconds = 1.0 / 60;
// The three globals are filled in by main before the benchmarks run: g_url is the plain file,
// g_base the server's root that the catalogue is loaded from, g_data the game's own data folder.
std::string g_url;
std::string g_base;
fs::path g_data;

// Starts a program and returns its process id, or -1 when it could not be started. The first
// argument must be a path, since posix_spawn does not search PATH. A negative stdoutFd leaves the
// child on this process's standard output.
pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    std::vector<char*> args;
    // The pointers lead into the caller's strings, which outlive the call; the null pointer added
    // after them marks the end of the list.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns its error instead of setting errno, and pid has no reliable value after
    // a failure, so it is set back to -1.
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    // A signal arriving here can interrupt waitpid while the child still runs; only that case is
    // tried again.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and gives -1, which no normal exit (0 to 255) can
    // give.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts the bytes and drops them, so no disk time enters the figures. libcurl takes any return
// value other than the size it offered as a write error and ends the transfer.
std::size_t CountBytes(char*, std::size_t size, std::size_t count, void* user) {
    *static_cast<std::size_t*>(user) += size * count;
    return size * count;
}

void BM_DownloadLibcurl(benchmark::State& state) {
    // One handle serves all iterations, which lets libcurl reuse an open connection instead of
    // connecting each time.
    CURL* curl = curl_easy_init();
    std::size_t received = 0;
    curl_easy_setopt(curl, CURLOPT_URL, g_url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CountBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    for (auto _ : state) {
        received = 0;
        // The size is compared as well because libcurl, without its fail-on-error option, also
        // returns CURLE_OK for an HTTP error page.
        if (curl_easy_perform(curl) != CURLE_OK || received != kFileSize) {
            state.SkipWithError("download failed");
            break;
        }
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
// Rates are taken from wall-clock time: CPU time would leave out the waiting, which is a large
// part of a paced download.
BENCHMARK(BM_DownloadLibcurl)->Unit(benchmark::kMillisecond)->UseRealTime();

// The game's path: the bundle of a download key through Addressables on a headless engine, frames
// stepped as the headless main loop steps them while a transfer runs (one frame, then a sleep to
// the end of the frame's 1/60 s).
void BM_DownloadGamePath(benchmark::State& state) {
    engine::Debug::SetQuiet(true);
    engine::EngineOptions options;
    options.headless = true;
    options.dataDir = g_data.string();
    engine::Engine eng(options);
    engine::Addressables::SetRemoteLoadPath(g_base);
    // The catalogue is loaded before the measured loop, so its cost is not part of the download
    // time.
    auto init = engine::Addressables::InitializeAsync();
    while (!init.IsDone()) eng.Step();
    if (init.Status() != engine::AsyncOperationStatus::Succeeded) {
        state.SkipWithError(("no catalogue: " + init.OperationException()).c_str());
        return;
    }
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration<double>(kFrameSeconds);
    for (auto _ : state) {
        state.PauseTiming();
        // The bundle kept by the previous iteration is dropped with the clock stopped; otherwise
        // later iterations could find it in the cache and measure no transfer.
        auto clear = engine::Addressables::ClearDependencyCacheAsync("lb_bench");
        while (!clear.IsDone()) eng.Step();
        state.ResumeTiming();
        auto op = engine::Addressables::DownloadDependenciesAsync("lb_bench");
        while (!op.IsDone()) {
            const auto start = clock::now();
            eng.Step();
            // Asked again after the step so that a finished download does not sleep out its last
            // frame, which would add up to 16.7 ms. A step longer than the frame makes sleep_until
            // return at once.
            if (!op.IsDone()) std::this_thread::sleep_until(start + frame);
        }
        if (op.Status() != engine::AsyncOperationStatus::Succeeded) {
            state.SkipWithError(("download failed: " + op.OperationException()).c_str());
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadGamePath)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The earlier driver of the game's bundle downloads, for comparison: one curl_multi_perform per
// frame without waiting, the rest of the frame asleep.
void BM_DownloadOncePerFrame(benchmark::State& state) {
    // The multi handle outlives the easy handles made in each iteration; it holds the connection
    // cache, so a new easy handle can still reuse a connection.
    CURLM* multi = curl_multi_init();
    std::size_t received = 0;
    for (auto _ : state) {
        received = 0;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, g_url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CountBytes);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        curl_multi_add_handle(multi, curl);
        int running = 1;
        while (running > 0) {
            const auto start = std::chrono::steady_clock::now();
            // Moves only what is ready now and returns without waiting, so speed is bounded by the
            // bytes per call times 60. If a call moved 256 KiB, the file would take 200 frames,
            // about 3.3 s.
            curl_multi_perform(multi, &running);
            if (running > 0) std::this_thread::sleep_until(start + std::chrono::duration<double>(kFrameSeconds));
        }
        curl_multi_remove_handle(multi, curl);
        curl_easy_cleanup(curl);
        // The transfer's own result code is not read here; the byte count alone decides whether it
        // succeeded.
        if (received != kFileSize) {
            state.SkipWithError("download failed");
            break;
        }
    }
    curl_multi_cleanup(multi);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadOncePerFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_DownloadCurlProgram(benchmark::State& state) {
    const std::string tool = MAKEOVER_CURL_TOOL;
    if (tool.empty() || !fs::exists(tool)) {
        state.SkipWithError("the curl program is not installed");
        return;
    }
    for (auto _ : state) {
        // With -f curl exits with an error code on an HTTP error, which Wait then reports. The
        // time includes starting the process.
        const pid_t pid = Spawn({tool, "-s", "-f", "-o", "/dev/null", g_url}, -1);
        if (pid < 0 || Wait(pid) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadCurlProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

// The curl program storing the file, as the game must, in the folder the game's cache is in.
void BM_DownloadCurlProgramToFile(benchmark::State& state) {
    const std::string tool = MAKEOVER_CURL_TOOL;
    if (tool.empty() || !fs::exists(tool)) {
        state.SkipWithError("the curl program is not installed");
        return;
    }
    fs::create_directories(g_data);
    const fs::path out = g_data / "curl.zip";
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration writes a new file, and the removal is not timed. Removing a file that is
        // not there is no error, so the first pass needs no special case.
        fs::remove(out);
        state.ResumeTiming();
        const pid_t pid = Spawn({tool, "-s", "-f", "-o", out.string(), g_url}, -1);
        if (pid < 0 || Wait(pid) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    fs::remove(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadCurlProgramToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

}  // namespace

// Builds a temporary server folder, starts the server on it, runs the benchmarks against the
// address it prints, then stops it and removes the folder. Returns 0 only when the server came up.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::string pattern = (fs::temp_directory_path() / "makeover-bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the name of the new folder afterwards.
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path top = pattern;
    const fs::path root = top / "root";
    const fs::path serverData = top / "server-data";
    g_data = top / "game-data";
    fs::create_directories(root / "bundles");
    fs::create_directories(serverData);
    {
        // The fixed seed gives the same bytes on every run, and random bytes do not compress, so
        // the full size has to travel. The block frees this buffer before anything is measured.
        std::mt19937_64 random(1);
        std::vector<std::uint64_t> bytes(kFileSize / sizeof(std::uint64_t));
        for (auto& b : bytes) b = random();
        const std::string_view view(reinterpret_cast<const char*>(bytes.data()), kFileSize);
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the server starts.
        std::ofstream(root / "bundle.zip", std::ios::binary).write(view.data(), static_cast<std::streamsize>(view.size()));
        std::ofstream(root / "bundles" / "bench.zip", std::ios::binary)
            .write(view.data(), static_cast<std::streamsize>(view.size()));
        // A catalogue with one key whose one bundle is the 50 MB file.
        makeover::content::Catalog catalog;
        makeover::content::BundleInfo bundle;
        bundle.name = "bench";
        bundle.file = "bundles/bench.zip";
        bundle.size = kFileSize;
        bundle.sha256 = makeover::content::Sha256Hex(view);
        catalog.bundles.push_back(bundle);
        // The key must match the one BM_DownloadGamePath asks for, and its bundle name the one set
        // above.
        catalog.keys.push_back({"lb_bench", {"default"}, {"bench"}});
        // Computed last, once the bundles and keys are in place.
        catalog.version = catalog.ComputeVersion();
        const std::string json = makeover::content::WriteCatalog(catalog);
        std::ofstream(root / "catalog.json", std::ios::binary) << json;
        // The hash is taken over the very string written to catalog.json; any change to that text
        // needs a new hash.
        std::ofstream(root / "catalog.hash", std::ios::binary) << makeover::content::Sha256Hex(json);
    }

    int fds[2];
    // Close-on-exec keeps both pipe ends from leaking into children; the copy made onto standard
    // output in Spawn does not carry the flag. Closing the write end here afterwards lets the read
    // below end if the server dies.
    if (::pipe2(fds, O_CLOEXEC) != 0) return 1;
    // Port 0 lets the system choose a free port; the real one is learned from the line the server
    // prints.
    const pid_t server =
        Spawn({MAKEOVER_SERVER_BIN, "--root", root.string(), "--port", "0", "--data", serverData.string()}, fds[1]);
    ::close(fds[1]);
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && ::read(fds[0], &c, 1) == 1) line.push_back(c);
    ::close(fds[0]);
    const std::string prefix = "makeover-server listening on ";
    int rc = 1;
    if (server > 0 && line.rfind(prefix, 0) == 0) {
        // Keeps what stands between the prefix and the line's end; the extra 1 drops the newline.
        g_base = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        g_url = g_base + "/bundle.zip";
        benchmark::RunSpecifiedBenchmarks();
        rc = 0;
    } else {
        std::fprintf(stderr, "bench_tools: the server did not start\n");
    }
    // The server is also stopped when its line was not the expected one, and waited for before its
    // folder is removed.
    if (server > 0) {
        ::kill(server, SIGTERM);
        Wait(server);
    }
    fs::remove_all(top);
    benchmark::Shutdown();
    curl_global_cleanup();
    return rc;
}
