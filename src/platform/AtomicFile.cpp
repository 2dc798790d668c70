#include "platform/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {
std::atomic<void (*)(detail::AtomicWriteStep)> g_probe{nullptr};
std::atomic<unsigned> g_counter{0};

void Probe(detail::AtomicWriteStep step) {
    if (auto* p = g_probe.load(std::memory_order_relaxed)) p(step);
}

bool Fail(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
    return false;
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

bool WriteFileAtomically(const fs::path& path, std::string_view bytes, std::string* error) {
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }

    // Unique per process and per call, so two writers of one file (two threads,
    // or two processes sharing a data folder) never write into each other's
    // temporary; the last rename wins whole.
    fs::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter.fetch_add(1));
    // A replaced file keeps its permissions; a new one is readable by others
    // (the content server's files are served by whatever web server runs).
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) mode = old.st_mode & 07777;

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return Fail(error, "cannot create " + temp.string(), errno);
    Probe(detail::AtomicWriteStep::TemporaryCreated);
    auto abandon = [&](const std::string& what) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(error, what, err);
    };
    // open() applies the umask; the mode must match the old file exactly.
    if (::fchmod(fd, mode) != 0) return abandon("cannot set the mode of " + temp.string());
    const size_t half = bytes.size() / 2;
    if (!WriteAll(fd, bytes.data(), half)) return abandon("cannot write " + temp.string());
    Probe(detail::AtomicWriteStep::HalfWritten);
    if (!WriteAll(fd, bytes.data() + half, bytes.size() - half)) return abandon("cannot write " + temp.string());
    Probe(detail::AtomicWriteStep::Written);
    if (::fsync(fd) != 0) return abandon("cannot flush " + temp.string());
    Probe(detail::AtomicWriteStep::Synced);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot close " + temp.string(), err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, "cannot rename " + temp.string() + " to " + path.string(), err);
    }
    Probe(detail::AtomicWriteStep::Renamed);

    // Without this the rename may still be only in memory after a power cut,
    // and the next run would find the old file after having reported success.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return Fail(error, "cannot open " + folder.string(), errno);
    // Some file systems cannot flush a folder (EINVAL); the rename stands there.
    if (::fsync(dir) != 0 && errno != EINVAL) {
        int err = errno;
        ::close(dir);
        return Fail(error, "cannot flush " + folder.string(), err);
    }
    ::close(dir);
    Probe(detail::AtomicWriteStep::FolderSynced);
    return true;
}

namespace detail {
void SetAtomicWriteProbe(void (*probe)(AtomicWriteStep)) { g_probe.store(probe); }
}  // namespace detail

}  // namespace engine
