#pragma once
// HTTP requests on libcurl's multi interface.
//
//   auto request = WebRequest::Get(url).SetTimeout(10).Send();
//   co_await request;                       // from a Task or a Routine
//   if (request.result() == WebRequestResult::Success) Use(request.text());
//
//   auto get = WebRequest::Download(url, cache / "a.zip").SetMaxBytes(size).SetExpectedSha256(hex).Send();
//
// Transfers move on a worker thread of the world's WebRequestSystem that waits
// on the sockets (curl_multi_poll), so a download runs at the speed of the
// network whatever the frame rate, and a frame never waits on the network.
// Everything a request reports is written by that thread before it finishes
// and read by the game only after completion, which runs in the frame's
// continuation phase on the main thread (through MainThread::Post), as every
// asynchronous load does; only the byte counts behind downloadedBytes() and
// downloadProgress() are read while it runs. A request whose handle is
// dropped still runs to its end and runs its completion callbacks.
//
// Download mode streams the body to a partial file beside its target while it
// is hashed (SHA-256), and renames it into place only when the body is whole
// and, where one is expected, its hash matches. A partial file left by an
// attempt that was cut off is continued with a range request.
//
// Only http and https are spoken, redirects included; TLS peers are verified.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Task.h"
#include "platform/World.h"

namespace engine {

enum class WebRequestResult {
    InProgress,       ///< not sent, or not finished
    Success,          ///< an answer with a status below 400
    ConnectionError,  ///< no answer: refused, unresolvable, timed out, bad address
    ProtocolError,    ///< an answer with status 400 or above
    DataProcessingError,  ///< download mode: the body arrived but could not be kept (file, hash, range)
    Aborted,          ///< stopped by Abort() or by the engine shutting down
};

struct WebRequestState;

class WebRequest {
public:
    /// An unsent GET of an empty address.
    WebRequest();

    /// GET; the body is read as text (text()) or bytes (data()).
    static WebRequest Get(std::string url);
    /// GET of a picture; the bytes are decoded later by whoever draws it.
    static WebRequest GetTexture(std::string url);
    /// POST of a raw body.
    static WebRequest Post(std::string url, std::string body);
    /// POST of a raw body with one request header ("Content-Type", "application/json").
    static WebRequest Post(std::string url, std::string body, std::string headerName, std::string headerValue);

    /// GET whose body goes to `file` (download mode): streamed to a partial file (`file` + ".part"
    /// unless SetPartialFile names another), hashed as it arrives, renamed to `file` once whole. A
    /// partial file already there is continued from its end with a range request (started over when
    /// the server sends the whole body instead). text() stays empty.
    static WebRequest Download(std::string url, std::filesystem::path file);
    /// Download mode: where the body is collected until it is whole.
    WebRequest& SetPartialFile(std::filesystem::path partial);
    /// Download mode: the body's SHA-256 (lower-case hex). A body that does not match is a
    /// DataProcessingError and its partial file is removed.
    WebRequest& SetExpectedSha256(std::string hex);
    /// A transfer during which nothing arrives for this many seconds fails (the network went away);
    /// 0 (the default) waits as long as the whole-transfer limit allows.
    WebRequest& SetStallTimeout(double seconds);
    /// Limit for making the connection in seconds; 0 keeps libcurl's own.
    WebRequest& SetConnectTimeout(double seconds);

    /// Adds a request header; throws std::invalid_argument for a name or value that holds a line break.
    WebRequest& SetRequestHeader(const std::string& name, const std::string& value);
    /// Limit for the whole transfer in seconds; 0 (the default) waits as long as it takes.
    WebRequest& SetTimeout(double seconds);
    /// Largest body accepted in bytes (in download mode: the whole file, a continued part included);
    /// a longer one (announced or received) ends the transfer as a ConnectionError whose message says
    /// so, and a download's partial file is removed. 0 (the default) accepts any size.
    WebRequest& SetMaxBytes(uint64_t bytes);
    /// Starts the transfer on the current world; sending again does nothing. Throws
    /// std::logic_error when no engine world runs.
    WebRequest& Send();

    bool IsDone() const;
    /// Runs `fn` on the main thread once the request is done (now when it already is).
    void OnCompleted(std::function<void()> fn);
    auto operator co_await() { return CompletionAwaiter<WebRequest>{*this}; }

    /// Stops the transfer; the request completes as Aborted.
    void Abort();

    WebRequestResult result() const;
    /// The HTTP status of the final answer; 0 when there was none.
    long responseCode() const;
    /// Empty on success; libcurl's message for a transport error, the status line
    /// ("HTTP/1.1 404 Not Found") for a protocol error.
    const std::string& error() const;
    /// The response body.
    const std::string& text() const;
    const std::string& data() const { return text(); }
    /// Headers of the final answer in the order received.
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const;
    /// A response header by case-insensitive name, or empty.
    std::string GetResponseHeader(const std::string& name) const;
    /// Body bytes received so far (download mode: bytes in the file, a continued part included).
    uint64_t downloadedBytes() const;
    /// 0 to 1 by the announced length (0 while it is unknown), 1 once done.
    float downloadProgress() const;

    /// Download mode: the SHA-256 of the whole file once it succeeded, lower-case hex.
    const std::string& sha256() const;
    /// Download mode: the bytes a continued partial file already held when the request went out.
    uint64_t resumedFrom() const;
    /// Download mode: the target file; empty otherwise.
    const std::filesystem::path& file() const;

    const std::string& url() const;
    const std::string& method() const;
    bool isPicture() const;

private:
    explicit WebRequest(std::shared_ptr<WebRequestState> state) : m_state(std::move(state)) {}
    std::shared_ptr<WebRequestState> m_state;
};

/// The world's driver of every transfer (one CURLM on one worker thread, started with the first
/// request); the Engine adds it to each world.
class WebRequestSystem : public WorldSystem {
public:
    WebRequestSystem();
    /// Stops the worker and aborts what is still running, without running callbacks into a world
    /// that is going away. Partial files of downloads stay for a later attempt to continue.
    ~WebRequestSystem() override;
    WebRequestSystem(const WebRequestSystem&) = delete;
    WebRequestSystem& operator=(const WebRequestSystem&) = delete;

    /// Requests sent whose transfer has not ended yet.
    size_t ActiveCount() const { return m_inFlight.load(); }

    void Start(const std::shared_ptr<WebRequestState>& state);
    /// Returns once the worker has stopped the transfer (its completion is then posted).
    void Abort(WebRequestState& state);

private:
    struct Driver;
    std::unique_ptr<Driver> m_driver;
    std::atomic<size_t> m_inFlight{0};
};

}  // namespace engine
