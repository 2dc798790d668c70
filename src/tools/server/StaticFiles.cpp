/*
 * Maps a URL path to a regular file below a canonical root and streams it, whole or in byte
 * ranges. Serve first has Resolve turn the path into a real file, then opens it, settles the
 * requested ranges against its size, and hands the library a callback that reads it in pieces. The
 * open descriptor is shared with that callback, because sending happens after Serve has returned.
 * Nothing is changed in the object after construction, so requests need no lock.
 */
#include "tools/server/StaticFiles.h"

#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>

namespace makeover::server {

namespace fs = std::filesystem;

namespace {

bool IsInside(const fs::path& inner, const fs::path& outer) {
    auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

const char* MimeType(const fs::path& file) {
    static const std::map<std::string, const char*> kTypes{
        {".json", "application/json"}, {".hash", "text/plain"},  {".txt", "text/plain"},
        {".zip", "application/zip"},   {".png", "image/png"},    {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".wav", "audio/wav"},    {".ogg", "audio/ogg"},
        {".mp4", "video/mp4"},         {".html", "text/html"},   {".jsonl", "application/x-ndjson"},
    };
    // The lookup is case-sensitive: .PNG is not found and goes out as application/octet-stream.
    auto it = kTypes.find(file.extension().string());
    return it == kTypes.end() ? "application/octet-stream" : it->second;
}

// The library applies req.ranges to whatever response leaves the handler, with no bound check
// against the content length; the handler therefore settles the ranges itself. The Request
// object the library passes is its own non-const local, so changing it here is well defined.
httplib::Ranges& RangesOf(const httplib::Request& request) { return const_cast<httplib::Request&>(request).ranges; }

void NotFound(const httplib::Request& request, httplib::Response& response) {
    // Without this, a Range header sent for a missing file would be applied to the short error
    // text.
    RangesOf(request).clear();
    response.status = 404;
    response.set_content("not found\n", "text/plain");
}

struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// canonical throws for a missing path; the check in the body catches a root that exists but is not
// a folder.
StaticFiles::StaticFiles(const fs::path& root) : m_root(fs::canonical(root)) {
    if (!fs::is_directory(m_root)) {
        throw fs::filesystem_error("not a folder", root, std::make_error_code(std::errc::not_a_directory));
    }
}

std::optional<fs::path> StaticFiles::Resolve(std::string_view urlPath) const {
    fs::path candidate = m_root;
    std::size_t start = 0;
    // "/a/b.txt" yields the segments "", "a" and "b.txt". Empty ones are skipped, so doubled or
    // trailing slashes make no difference. Appending segment by segment also matters because
    // path's /= with an absolute path would replace the root.
    while (start <= urlPath.size()) {
        std::size_t end = urlPath.find('/', start);
        if (end == std::string_view::npos) end = urlPath.size();
        std::string_view segment = urlPath.substr(start, end - start);
        // A NUL byte would end the name early once it reaches a system call as a C string.
        if (segment == ".." || segment.find('\0') != std::string_view::npos) return std::nullopt;
        if (!segment.empty() && segment != ".") candidate /= std::string(segment);
        start = end + 1;
    }
    std::error_code ec;
    fs::path real = fs::canonical(candidate, ec);
    // Checked on the canonical path, after links are followed, because a link below the root may
    // point elsewhere.
    if (ec || !IsInside(real, m_root) || !fs::is_regular_file(real, ec)) return std::nullopt;
    return real;
}

void StaticFiles::Serve(const httplib::Request& request, httplib::Response& response) const {
    auto file = Resolve(request.path);
    if (!file) return NotFound(request, response);

    auto handle = std::make_shared<FileHandle>();
    handle->fd = ::open(file->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // The size comes from the open descriptor, so it belongs to the very file that is read later,
    // even if the name is replaced meanwhile.
    if (handle->fd < 0 || ::fstat(handle->fd, &info) != 0 || !S_ISREG(info.st_mode)) return NotFound(request, response);
    const auto size = static_cast<std::size_t>(info.st_size);

    httplib::Ranges& ranges = RangesOf(request);
    for (auto& [first, last] : ranges) {
        // Forms: (-1,-1) whole, (a,-1) from a, (-1,n) last n bytes, (a,b) a..b inclusive.
        const bool satisfiable = (first < 0 && last < 0) || (first < 0 ? last > 0 && size > 0
                                                                       : static_cast<std::size_t>(first) < size);
        // One unsatisfiable range refuses the whole request. For 1000 bytes, a range from 999
        // passes and one from 1000 gets 416.
        if (!satisfiable) {
            ranges.clear();
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        // Open or overlong ends are cut to the last byte: for 1000 bytes, (500,-1) and (500,5000)
        // both become (500,999).
        if (first >= 0 && (last < 0 || static_cast<std::size_t>(last) >= size)) last = static_cast<ssize_t>(size) - 1;
    }

    response.set_header("Accept-Ranges", "bytes");
    // The provider below refuses offset 0 of an empty file, so an empty body is set instead.
    if (size == 0) {
        response.set_content("", MimeType(*file));
        return;
    }
    response.set_content_provider(size, MimeType(*file),
                                  [handle, size](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      if (offset >= size) return false;
                                      std::array<char, 64 * 1024> buffer{};
                                      // Each call delivers at most one buffer, and the library
                                      // asks again from the new offset: 150000 bytes go out as
                                      // 65536, 65536 and 18928. pread takes the offset explicitly,
                                      // so several ranges need no seeking.
                                      const std::size_t want = std::min({length, buffer.size(), size - offset});
                                      const ssize_t got = ::pread(handle->fd, buffer.data(), want,
                                                                  static_cast<off_t>(offset));
                                      // 0 means the file has shrunk since its size was taken; the
                                      // transfer is broken off, as the promised length cannot be
                                      // met.
                                      if (got <= 0) return false;
                                      return sink.write(buffer.data(), static_cast<std::size_t>(got));
                                  });
}

}  // namespace makeover::server
