#pragma once
// Web addresses as the client reads them out of downloaded files: a file may
// name another one by a relative reference ("list/album.json", "../bundles/x.zip",
// "//cdn.example/x"), resolved against the address of the file that holds it the
// way a browser resolves links, so the same files work from any static server.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The five parts of an address; a part that is absent is empty with its flag false.
struct UrlParts {
    std::string scheme;  ///< lower case, without ':'
    std::string authority;
    std::string path;
    std::string query;
    std::string fragment;
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;

    static UrlParts Split(std::string_view text);
    std::string Join() const;
};

class Url {
public:
    Url() = delete;

    /// `reference` resolved against the absolute address `base` (an absolute reference is kept as
    /// it is, with its dot segments removed).
    static std::string Resolve(std::string_view base, std::string_view reference);
    /// True for an http:// or https:// address with a host.
    static bool IsWeb(std::string_view url);

    struct HostPort {
        std::string host;
        uint16_t port = 0;
    };
    /// Host (without brackets for IPv6) and port (the scheme's default when none is written) of
    /// an http(s) address; nothing for any other address.
    static std::optional<HostPort> HostAndPort(std::string_view url);
};

}  // namespace engine
