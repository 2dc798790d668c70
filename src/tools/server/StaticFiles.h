#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace makeover::server {

/// Hands out the files below one folder, and nothing outside it.
class StaticFiles {
public:
    /// `root` must be an existing folder; throws std::filesystem::filesystem_error otherwise.
    explicit StaticFiles(const std::filesystem::path& root);

    /// The real file a decoded URL path names, or nothing when it is missing, not a regular file,
    /// has a ".." segment, or resolves (through links) to a place outside the root.
    std::optional<std::filesystem::path> Resolve(std::string_view urlPath) const;

    /// GET and HEAD handler: the file with its Content-Length and type, single or multiple byte ranges
    /// (206), 416 for a range past the end, 404 for everything Resolve refuses.
    void Serve(const httplib::Request& request, httplib::Response& response) const;

private:
    std::filesystem::path m_root;  // canonical
};

}  // namespace makeover::server
