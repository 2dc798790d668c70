// Download speed of a 50 MB bundle from makeover-server over loopback: through libcurl in this
// process (what the game does) and through the curl program, for comparison.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kFileSize = 50u * 1024 * 1024;
std::string g_url;

pid_t Spawn(const std::vector<std::string>& argv, int stdoutFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::size_t CountBytes(char*, std::size_t size, std::size_t count, void* user) {
    *static_cast<std::size_t*>(user) += size * count;
    return size * count;
}

void BM_DownloadLibcurl(benchmark::State& state) {
    CURL* curl = curl_easy_init();
    std::size_t received = 0;
    curl_easy_setopt(curl, CURLOPT_URL, g_url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CountBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    for (auto _ : state) {
        received = 0;
        if (curl_easy_perform(curl) != CURLE_OK || received != kFileSize) {
            state.SkipWithError("download failed");
            break;
        }
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadLibcurl)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadCurlProgram(benchmark::State& state) {
    const std::string tool = MAKEOVER_CURL_TOOL;
    if (tool.empty() || !fs::exists(tool)) {
        state.SkipWithError("the curl program is not installed");
        return;
    }
    for (auto _ : state) {
        const pid_t pid = Spawn({tool, "-s", "-f", "-o", "/dev/null", g_url}, -1);
        if (pid < 0 || Wait(pid) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}
BENCHMARK(BM_DownloadCurlProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::string pattern = (fs::temp_directory_path() / "makeover-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    const fs::path root = pattern;
    {
        std::mt19937_64 random(1);
        std::vector<std::uint64_t> bytes(kFileSize / sizeof(std::uint64_t));
        for (auto& b : bytes) b = random();
        std::ofstream(root / "bundle.zip", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(kFileSize));
    }

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 1;
    const pid_t server = Spawn({MAKEOVER_SERVER_BIN, "--root", root.string(), "--port", "0", "--data", root.string()}, fds[1]);
    ::close(fds[1]);
    std::string line;
    char c;
    while (line.find('\n') == std::string::npos && ::read(fds[0], &c, 1) == 1) line.push_back(c);
    ::close(fds[0]);
    const std::string prefix = "makeover-server listening on ";
    int rc = 1;
    if (server > 0 && line.rfind(prefix, 0) == 0) {
        g_url = line.substr(prefix.size(), line.size() - prefix.size() - 1) + "/bundle.zip";
        benchmark::RunSpecifiedBenchmarks();
        rc = 0;
    } else {
        std::fprintf(stderr, "bench_tools: the server did not start\n");
    }
    if (server > 0) {
        ::kill(server, SIGTERM);
        Wait(server);
    }
    fs::remove_all(root);
    benchmark::Shutdown();
    curl_global_cleanup();
    return rc;
}
