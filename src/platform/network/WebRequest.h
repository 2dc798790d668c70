#pragma once
// HTTP requests on libcurl's multi interface.
//
//   auto request = WebRequest::Get(url).SetTimeout(10).Send();
//   co_await request;                       // from a Task or a Routine
//   if (request.result() == WebRequestResult::Success) Use(request.text());
//
// Transfers are driven on the main thread: the world's WebRequestSystem runs
// curl_multi_perform with no waiting once per frame (input phase), so a frame
// never blocks on the network and no request state is shared with another
// thread. Host names are resolved by libcurl's own resolver thread. A finished
// request completes in the frame's continuation phase (through
// MainThread::Post), as every asynchronous load does. A request whose handle
// is dropped still runs to its end and runs its completion callbacks.
//
// Only http and https are spoken, redirects included; TLS peers are verified.
#include <cstdint>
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

    /// Adds a request header; throws std::invalid_argument for a name or value that holds a line break.
    WebRequest& SetRequestHeader(const std::string& name, const std::string& value);
    /// Limit for the whole transfer in seconds; 0 (the default) waits as long as it takes.
    WebRequest& SetTimeout(double seconds);
    /// Largest body accepted in bytes; a longer one (announced or received) ends the transfer as a
    /// ConnectionError whose message says so. 0 (the default) accepts any size.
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
    /// Body bytes received so far.
    uint64_t downloadedBytes() const;
    /// 0 to 1 by the announced length (0 while it is unknown), 1 once done.
    float downloadProgress() const;

    const std::string& url() const;
    const std::string& method() const;
    bool isPicture() const;

private:
    explicit WebRequest(std::shared_ptr<WebRequestState> state) : m_state(std::move(state)) {}
    std::shared_ptr<WebRequestState> m_state;
};

/// The world's driver of every transfer (one CURLM); the Engine adds it to each world.
class WebRequestSystem : public WorldSystem {
public:
    WebRequestSystem();
    /// Aborts what is still running, without running callbacks into a world that is going away.
    ~WebRequestSystem() override;
    WebRequestSystem(const WebRequestSystem&) = delete;
    WebRequestSystem& operator=(const WebRequestSystem&) = delete;

    void OnInput() override;
    /// Transfers in flight.
    size_t ActiveCount() const { return m_active.size(); }

    void Start(const std::shared_ptr<WebRequestState>& state);
    void Abort(WebRequestState& state);

private:
    void Finish(void* easy, int curlCode);
    void* m_multi = nullptr;
    std::vector<std::shared_ptr<WebRequestState>> m_active;
};

}  // namespace engine
