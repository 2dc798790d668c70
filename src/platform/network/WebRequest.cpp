#include "platform/network/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

#include "platform/Application.h"
#include "platform/MainThread.h"

namespace engine {

struct WebRequestState {
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    double timeout = 0;
    uint64_t maxBytes = 0;
    bool tooLarge = false;
    bool picture = false;

    bool sent = false;
    bool finished = false;  // the transfer ended; completion is posted
    bool done = false;      // completion ran
    WebRequestResult result = WebRequestResult::InProgress;
    long status = 0;
    std::string error;
    std::string response;
    std::string statusLine;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    int64_t contentLength = -1;
    std::vector<std::function<void()>> callbacks;

    WebRequestSystem* system = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    void Complete() {
        if (done) return;
        done = true;
        auto pending = std::move(callbacks);
        callbacks.clear();
        for (auto& fn : pending) fn();
    }
    void ReleaseCurl() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
        easy = nullptr;
        headerList = nullptr;
    }
};

namespace {

void PostCompletion(const std::shared_ptr<WebRequestState>& state) {
    MainThread::Post([state] { state->Complete(); });
}

std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<WebRequestState*>(user);
    if (s->maxBytes > 0 && s->response.size() + size * count > s->maxBytes) {
        s->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    s->response.append(data, size * count);
    return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<WebRequestState*>(user);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or a 100 Continue): only the last one counts.
        s->statusLine = Trim(line);
        s->responseHeaders.clear();
        s->contentLength = -1;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = Trim(line.substr(0, colon));
        std::string value = Trim(line.substr(colon + 1));
        if (SameName(name, "Content-Length")) {
            int64_t n = -1;
            if (std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc()) s->contentLength = n;
        }
        s->responseHeaders.emplace_back(std::move(name), std::move(value));
    }
    return size * count;
}

std::shared_ptr<WebRequestState> MakeState(std::string url, std::string method) {
    auto s = std::make_shared<WebRequestState>();
    s->url = std::move(url);
    s->method = std::move(method);
    return s;
}

}  // namespace

// ---- WebRequest --------------------------------------------------------------

WebRequest::WebRequest() : m_state(MakeState("", "GET")) {}

WebRequest WebRequest::Get(std::string url) { return WebRequest(MakeState(std::move(url), "GET")); }

WebRequest WebRequest::GetTexture(std::string url) {
    WebRequest r = Get(std::move(url));
    r.m_state->picture = true;
    return r;
}

WebRequest WebRequest::Post(std::string url, std::string body) {
    WebRequest r(MakeState(std::move(url), "POST"));
    r.m_state->body = std::move(body);
    return r;
}

WebRequest WebRequest::Post(std::string url, std::string body, std::string headerName, std::string headerValue) {
    WebRequest r = Post(std::move(url), std::move(body));
    r.SetRequestHeader(headerName, headerValue);
    return r;
}

WebRequest& WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    auto breaks = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (name.empty() || breaks(name) || breaks(value) || name.find(':') != std::string::npos)
        throw std::invalid_argument("[Exception] bad request header '" + name + "'");
    m_state->headers.push_back(name + ": " + value);
    return *this;
}

WebRequest& WebRequest::SetTimeout(double seconds) {
    m_state->timeout = seconds > 0 ? seconds : 0;
    return *this;
}

WebRequest& WebRequest::SetMaxBytes(uint64_t bytes) {
    m_state->maxBytes = bytes;
    return *this;
}

WebRequest& WebRequest::Send() {
    if (m_state->sent) return *this;
    World* world = World::CurrentOrNull();
    WebRequestSystem* system = world ? world->GetSystem<WebRequestSystem>() : nullptr;
    if (!system) throw std::logic_error("[Exception] a web request needs a running engine world");
    m_state->sent = true;
    system->Start(m_state);
    return *this;
}

bool WebRequest::IsDone() const { return m_state->done; }

void WebRequest::OnCompleted(std::function<void()> fn) {
    if (m_state->done)
        fn();
    else
        m_state->callbacks.push_back(std::move(fn));
}

void WebRequest::Abort() {
    WebRequestState& s = *m_state;
    if (s.finished) return;
    if (s.system) {
        s.system->Abort(s);
        return;
    }
    s.sent = true;
    s.finished = true;
    s.result = WebRequestResult::Aborted;
    s.error = "Request aborted";
    PostCompletion(m_state);
}

WebRequestResult WebRequest::result() const { return m_state->done ? m_state->result : WebRequestResult::InProgress; }
long WebRequest::responseCode() const { return m_state->status; }
const std::string& WebRequest::error() const { return m_state->error; }
const std::string& WebRequest::text() const { return m_state->response; }
const std::vector<std::pair<std::string, std::string>>& WebRequest::responseHeaders() const {
    return m_state->responseHeaders;
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    for (const auto& [key, value] : m_state->responseHeaders)
        if (SameName(key, name)) return value;
    return {};
}

uint64_t WebRequest::downloadedBytes() const { return m_state->response.size(); }

float WebRequest::downloadProgress() const {
    if (m_state->done) return 1.f;
    if (m_state->contentLength <= 0) return 0.f;
    return std::min(1.f, static_cast<float>(m_state->response.size()) / static_cast<float>(m_state->contentLength));
}

const std::string& WebRequest::url() const { return m_state->url; }
const std::string& WebRequest::method() const { return m_state->method; }
bool WebRequest::isPicture() const { return m_state->picture; }

// ---- WebRequestSystem --------------------------------------------------------

WebRequestSystem::WebRequestSystem() {
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!curlReady) throw std::runtime_error("[Exception] libcurl could not be initialised");
    m_multi = curl_multi_init();
    if (!m_multi) throw std::runtime_error("[Exception] libcurl could not make a transfer set");
    // Many sends at once (a burst of events) queue inside curl instead of each
    // holding a connection of their own to the same host.
    curl_multi_setopt(static_cast<CURLM*>(m_multi), CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
}

WebRequestSystem::~WebRequestSystem() {
    for (auto& s : m_active) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), s->easy);
        s->ReleaseCurl();
        s->system = nullptr;
        s->finished = true;
        s->done = true;
        s->result = WebRequestResult::Aborted;
        s->error = "Request aborted";
        s->callbacks.clear();
    }
    m_active.clear();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void WebRequestSystem::Start(const std::shared_ptr<WebRequestState>& state) {
    WebRequestState& s = *state;
    CURL* easy = curl_easy_init();
    if (!easy) {
        s.finished = true;
        s.result = WebRequestResult::ConnectionError;
        s.error = "cannot create a transfer";
        PostCompletion(state);
        return;
    }
    s.easy = easy;
    s.system = this;
    curl_easy_setopt(easy, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &s);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, s.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Addresses come from downloaded data: never let one reach files or other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    const std::string agent = "makeover/" + Application::version;
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    if (s.timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeout * 1000 + 0.5));
    if (s.maxBytes > 0) curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBytes));
    if (s.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, s.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
        // The body goes at once; waiting for "100 Continue" only costs a round trip.
        s.headerList = curl_slist_append(s.headerList, "Expect:");
    }
    for (const std::string& h : s.headers) s.headerList = curl_slist_append(s.headerList, h.c_str());
    if (s.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, s.headerList);

    if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK) {
        s.ReleaseCurl();
        s.system = nullptr;
        s.finished = true;
        s.result = WebRequestResult::ConnectionError;
        s.error = "cannot start the transfer";
        PostCompletion(state);
        return;
    }
    m_active.push_back(state);
}

void WebRequestSystem::OnInput() {
    if (m_active.empty()) return;
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, static_cast<int>(msg->data.result));
    }
}

void WebRequestSystem::Finish(void* easyHandle, int curlCode) {
    auto* easy = static_cast<CURL*>(easyHandle);
    auto it = std::find_if(m_active.begin(), m_active.end(), [easy](const auto& s) { return s->easy == easy; });
    if (it == m_active.end()) return;
    std::shared_ptr<WebRequestState> state = *it;
    m_active.erase(it);
    WebRequestState& s = *state;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &s.status);
    const auto code = static_cast<CURLcode>(curlCode);
    if (code != CURLE_OK) {
        s.result = WebRequestResult::ConnectionError;
        if (s.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            s.error = "the answer is larger than " + std::to_string(s.maxBytes) + " bytes";
            s.response.clear();
        } else {
            s.error = s.errorBuffer[0] ? std::string(s.errorBuffer) : std::string(curl_easy_strerror(code));
        }
    } else if (s.status >= 400) {
        s.result = WebRequestResult::ProtocolError;
        s.error = s.statusLine.empty() ? "HTTP " + std::to_string(s.status) : s.statusLine;
    } else {
        s.result = WebRequestResult::Success;
    }
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), easy);
    s.ReleaseCurl();
    s.system = nullptr;
    s.finished = true;
    PostCompletion(state);
}

void WebRequestSystem::Abort(WebRequestState& s) {
    auto it = std::find_if(m_active.begin(), m_active.end(), [&s](const auto& a) { return a.get() == &s; });
    if (it == m_active.end()) return;
    std::shared_ptr<WebRequestState> state = *it;
    m_active.erase(it);
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), s.easy);
    s.ReleaseCurl();
    s.system = nullptr;
    s.finished = true;
    s.result = WebRequestResult::Aborted;
    s.error = "Request aborted";
    PostCompletion(state);
}

}  // namespace engine
