#include "platform/network/WebRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/Application.h"
#include "platform/MainThread.h"
#include "contentformat/Sha256.h"

namespace engine {

namespace fs = std::filesystem;

struct WebRequestState {
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers;  // "Name: value"
    double timeout = 0;
    double stallTimeout = 0;
    double connectTimeout = 0;
    uint64_t maxBytes = 0;
    bool picture = false;

    // Download mode (file not empty).
    fs::path file;
    fs::path partial;
    std::string expectedSha256;

    // Main thread only.
    bool sent = false;
    bool done = false;  // completion ran
    std::vector<std::function<void()>> callbacks;
    WebRequestSystem* system = nullptr;  // set at Send; only read while the transfer has not ended

    // Written by the worker while the transfer runs; read by the game once it is done.
    std::atomic<bool> finished{false};  // the transfer ended; completion is posted
    WebRequestResult result = WebRequestResult::InProgress;
    long status = 0;
    std::string error;
    std::string response;
    std::string statusLine;
    std::string contentRange;
    std::vector<std::pair<std::string, std::string>> responseHeaders;
    std::string sha256;
    uint64_t resumeFrom = 0;
    bool tooLarge = false;
    bool bodyStarted = false;
    bool discardBody = false;
    std::string fileError;  // why the body could not be kept
    std::FILE* out = nullptr;
    std::unique_ptr<makeover::content::Sha256> hasher;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Read by the game while the transfer runs.
    std::atomic<uint64_t> received{0};
    std::atomic<int64_t> contentLength{-1};  // of the whole body (a continued part included)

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
    void CloseFile() {
        if (out) std::fclose(out);
        out = nullptr;
    }
    bool downloadMode() const { return !file.empty(); }
};

namespace {

// The completion of a finished transfer, on its way to the main thread. If the queue is dropped
// before it runs (the world is torn down first), it still lets go of the request's callbacks:
// they usually hold the request itself, which holds this state, and neither would ever be freed.
struct PendingCompletion {
    std::shared_ptr<WebRequestState> state;
    PendingCompletion() = default;
    PendingCompletion(const PendingCompletion&) = delete;
    PendingCompletion& operator=(const PendingCompletion&) = delete;
    ~PendingCompletion() {
        if (state && !state->done) state->callbacks.clear();
    }
};

void PostCompletion(const std::shared_ptr<WebRequestState>& state) {
    auto pending = std::make_shared<PendingCompletion>();
    pending->state = state;
    MainThread::Post([pending] { pending->state->Complete(); });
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

std::string ErrnoText() { return std::strerror(errno); }

// "bytes 100-199/200" -> 100; -1 when it is not that form.
int64_t RangeStart(const std::string& contentRange) {
    const std::string_view v(contentRange);
    const auto space = v.find(' ');
    if (space == std::string_view::npos || v.substr(0, space) != "bytes") return -1;
    int64_t n = -1;
    const char* first = v.data() + space + 1;
    if (std::from_chars(first, v.data() + v.size(), n).ec != std::errc()) return -1;
    return n;
}

// The first bytes of a download's body decide what the partial file becomes: an error page is not
// written at all, a continued part is appended, and a whole body (the server ignored the range)
// replaces what the file held.
bool StartDownloadBody(WebRequestState& s) {
    s.bodyStarted = true;
    long code = 0;
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &code);
    if (code >= 400) {
        s.discardBody = true;
        return true;
    }
    if (s.resumeFrom > 0 && code == 206) {
        if (RangeStart(s.contentRange) != static_cast<int64_t>(s.resumeFrom)) {
            s.fileError = "the server sent another range than the one asked for (" + s.contentRange + ")";
            return false;
        }
        return true;
    }
    if (s.resumeFrom > 0) {
        if (std::fflush(s.out) != 0 || ::ftruncate(::fileno(s.out), 0) != 0 || std::fseek(s.out, 0, SEEK_SET) != 0) {
            s.fileError = "cannot start " + s.partial.string() + " over: " + ErrnoText();
            return false;
        }
        s.hasher = std::make_unique<makeover::content::Sha256>();
        s.resumeFrom = 0;
        s.received = 0;
    }
    return true;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<WebRequestState*>(user);
    const size_t n = size * count;
    if (s->downloadMode()) {
        if (!s->bodyStarted && !StartDownloadBody(*s)) return 0;
        if (s->discardBody) return n;
    }
    const uint64_t have = s->received.load(std::memory_order_relaxed);
    if (s->maxBytes > 0 && have + n > s->maxBytes) {
        s->tooLarge = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    if (s->downloadMode()) {
        if (std::fwrite(data, 1, n, s->out) != n) {
            s->fileError = "cannot write " + s->partial.string() + ": " + ErrnoText();
            return 0;
        }
        s->hasher->Update(data, n);
    } else {
        s->response.append(data, n);
    }
    s->received.store(have + n, std::memory_order_relaxed);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<WebRequestState*>(user);
    const std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or a 100 Continue): only the last one counts.
        s->statusLine = Trim(line);
        s->responseHeaders.clear();
        s->contentRange.clear();
        s->contentLength = -1;
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        std::string name = Trim(line.substr(0, colon));
        std::string value = Trim(line.substr(colon + 1));
        if (SameName(name, "Content-Length")) {
            int64_t n = -1;
            if (std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc())
                s->contentLength = n + static_cast<int64_t>(s->resumeFrom);
        } else if (SameName(name, "Content-Range")) {
            s->contentRange = value;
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

void RemoveFile(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
}

// Download mode, on the worker: opens the partial file, continuing it when it holds a part of the
// body already (its bytes go through the hasher first). False with fileError set when it cannot.
bool OpenPartial(WebRequestState& s) {
    s.hasher = std::make_unique<makeover::content::Sha256>();
    std::error_code ec;
    const auto st = fs::symlink_status(s.partial, ec);
    uint64_t have = 0;
    if (!ec && fs::is_regular_file(st)) have = fs::file_size(s.partial, ec);
    // A part as long as the whole body (or longer) cannot be continued by a range: start over.
    if (ec || (s.maxBytes > 0 && have >= s.maxBytes)) have = 0;
    if (have > 0) {
        std::FILE* in = std::fopen(s.partial.c_str(), "rb");
        std::vector<char> buffer(1 << 16);
        uint64_t hashed = 0;
        while (in) {
            const size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
            if (n == 0) break;
            s.hasher->Update(buffer.data(), n);
            hashed += n;
        }
        if (in) std::fclose(in);
        if (hashed != have) {
            have = 0;
            s.hasher = std::make_unique<makeover::content::Sha256>();
        }
    }
    if (have > 0) {
        s.out = std::fopen(s.partial.c_str(), "ab");
    } else {
        s.out = std::fopen(s.partial.c_str(), "wb");
    }
    if (!s.out) {
        s.fileError = "cannot write " + s.partial.string() + ": " + ErrnoText();
        return false;
    }
    s.resumeFrom = have;
    s.received = have;
    return true;
}

// Download mode, on the worker, after a transfer that ended well: the whole body is checked and put
// in place. False with fileError set when it cannot be kept (the partial file is then removed).
bool KeepDownload(WebRequestState& s) {
    const bool flushed = std::fflush(s.out) == 0;
    const bool closed = std::fclose(s.out) == 0;
    s.out = nullptr;
    if (!flushed || !closed) {
        s.fileError = "cannot write " + s.partial.string() + ": " + ErrnoText();
        return false;
    }
    s.sha256 = s.hasher->FinishHex();
    if (!s.expectedSha256.empty() && s.sha256 != s.expectedSha256) {
        s.fileError = "the SHA-256 of the body (" + s.sha256 + ") is not the expected " + s.expectedSha256;
        return false;
    }
    // No fsync: every reader of a downloaded file checks it against its size and hash before
    // trusting it, so a file torn by a power cut is found and fetched again.
    if (std::rename(s.partial.c_str(), s.file.c_str()) != 0) {
        s.fileError = "cannot put " + s.partial.string() + " in place: " + ErrnoText();
        return false;
    }
    return true;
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

WebRequest WebRequest::Download(std::string url, std::filesystem::path file) {
    WebRequest r = Get(std::move(url));
    r.m_state->partial = file;
    r.m_state->partial += ".part";
    r.m_state->file = std::move(file);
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

WebRequest& WebRequest::SetPartialFile(std::filesystem::path partial) {
    m_state->partial = std::move(partial);
    return *this;
}

WebRequest& WebRequest::SetExpectedSha256(std::string hex) {
    m_state->expectedSha256 = std::move(hex);
    return *this;
}

WebRequest& WebRequest::SetStallTimeout(double seconds) {
    m_state->stallTimeout = seconds > 0 ? seconds : 0;
    return *this;
}

WebRequest& WebRequest::SetConnectTimeout(double seconds) {
    m_state->connectTimeout = seconds > 0 ? seconds : 0;
    return *this;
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
    m_state->system = system;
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
    if (s.sent && s.system) {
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

uint64_t WebRequest::downloadedBytes() const { return m_state->received.load(std::memory_order_relaxed); }

float WebRequest::downloadProgress() const {
    if (m_state->done) return 1.f;
    const int64_t total = m_state->contentLength.load(std::memory_order_relaxed);
    if (total <= 0) return 0.f;
    return std::min(1.f, static_cast<float>(downloadedBytes()) / static_cast<float>(total));
}

const std::string& WebRequest::sha256() const { return m_state->sha256; }
uint64_t WebRequest::resumedFrom() const { return m_state->resumeFrom; }
const std::filesystem::path& WebRequest::file() const { return m_state->file; }
const std::string& WebRequest::url() const { return m_state->url; }
const std::string& WebRequest::method() const { return m_state->method; }
bool WebRequest::isPicture() const { return m_state->picture; }

// ---- WebRequestSystem --------------------------------------------------------

// The worker: it alone touches the multi handle and the easy handles. The main thread hands it
// requests to start and to abort through the queues below and wakes it from its wait.
struct WebRequestSystem::Driver {
    explicit Driver(std::atomic<size_t>& inFlight) : inFlight(inFlight) {
        multi = curl_multi_init();
        if (!multi) throw std::runtime_error("[Exception] libcurl could not make a transfer set");
        // Many sends at once (a burst of events) queue inside curl instead of each
        // holding a connection of their own to the same host.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
        thread = std::thread([this] { Run(); });
    }
    ~Driver() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        // The worker is gone: what it left is the main thread's now.
        for (auto& s : starts) active.push_back(s);
        for (auto& s : active) {
            if (s->easy) curl_multi_remove_handle(multi, s->easy);
            s->ReleaseCurl();
            s->CloseFile();
            s->system = nullptr;
            s->finished = true;
            s->done = true;
            s->result = WebRequestResult::Aborted;
            s->error = "Request aborted";
            s->callbacks.clear();
        }
        curl_multi_cleanup(multi);
    }

    void Run();
    void Begin(const std::shared_ptr<WebRequestState>& state);
    void Finish(CURL* easy, CURLcode code);
    void End(const std::shared_ptr<WebRequestState>& state);
    void AbortNow(WebRequestState& s);

    std::atomic<size_t>& inFlight;
    CURLM* multi = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable abortsHandled;
    // Guarded by mutex.
    std::vector<std::shared_ptr<WebRequestState>> starts;
    std::vector<WebRequestState*> aborts;
    uint64_t abortsAsked = 0;
    uint64_t abortsDone = 0;
    bool stop = false;
    // The worker's own.
    std::vector<std::shared_ptr<WebRequestState>> active;
};

void WebRequestSystem::Driver::Run() {
    std::vector<std::shared_ptr<WebRequestState>> newStarts;
    std::vector<WebRequestState*> newAborts;
    for (;;) {
        uint64_t asked = 0;
        {
            std::lock_guard lock(mutex);
            if (stop) return;
            newStarts.swap(starts);
            newAborts.swap(aborts);
            asked = abortsAsked;
        }
        for (auto& s : newStarts) Begin(s);
        for (WebRequestState* s : newAborts) AbortNow(*s);
        newStarts.clear();
        newAborts.clear();
        {
            std::lock_guard lock(mutex);
            abortsDone = asked;
        }
        abortsHandled.notify_all();

        if (!active.empty()) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result);
        }
        // Waits on the sockets, at most as long as curl's own timers allow; a new request or an
        // abort wakes it at once.
        curl_multi_poll(multi, nullptr, 0, active.empty() ? 1000 : 250, nullptr);
    }
}

void WebRequestSystem::Driver::End(const std::shared_ptr<WebRequestState>& state) {
    WebRequestState& s = *state;
    s.ReleaseCurl();
    s.CloseFile();
    s.finished = true;
    --inFlight;
    PostCompletion(state);
}

void WebRequestSystem::Driver::Begin(const std::shared_ptr<WebRequestState>& state) {
    WebRequestState& s = *state;
    if (s.downloadMode() && !OpenPartial(s)) {
        s.result = WebRequestResult::DataProcessingError;
        s.error = s.fileError;
        return End(state);
    }
    CURL* easy = curl_easy_init();
    if (!easy) {
        s.result = WebRequestResult::ConnectionError;
        s.error = "cannot create a transfer";
        return End(state);
    }
    s.easy = easy;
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
    // A file is stored as it is sent; its hash and size are those of the bytes on the wire.
    if (!s.downloadMode()) curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // Large reads: a bundle of tens of megabytes arrives in a few thousand writes, not tens of thousands.
    if (s.downloadMode()) curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024);
    const std::string agent = "makeover/" + Application::version;
    curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
    if (s.timeout > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(s.timeout * 1000 + 0.5));
    if (s.connectTimeout > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeout * 1000 + 0.5));
    if (s.stallTimeout > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(s.stallTimeout + 0.5));
    }
    if (s.maxBytes > s.resumeFrom)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBytes - s.resumeFrom));
    if (s.resumeFrom > 0) curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(s.resumeFrom));
    if (s.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, s.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
        // The body goes at once; waiting for "100 Continue" only costs a round trip.
        s.headerList = curl_slist_append(s.headerList, "Expect:");
    }
    for (const std::string& h : s.headers) s.headerList = curl_slist_append(s.headerList, h.c_str());
    if (s.headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, s.headerList);

    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        s.result = WebRequestResult::ConnectionError;
        s.error = "cannot start the transfer";
        return End(state);
    }
    active.push_back(state);
}

void WebRequestSystem::Driver::Finish(CURL* easy, CURLcode code) {
    auto it = std::find_if(active.begin(), active.end(), [easy](const auto& s) { return s->easy == easy; });
    if (it == active.end()) return;
    std::shared_ptr<WebRequestState> state = *it;
    active.erase(it);
    WebRequestState& s = *state;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &s.status);
    curl_multi_remove_handle(multi, easy);
    const bool overLimit = s.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (overLimit) {
        s.result = WebRequestResult::ConnectionError;
        s.error = "the answer is larger than " + std::to_string(s.maxBytes) + " bytes";
        s.response.clear();
    } else if (!s.fileError.empty()) {
        s.result = WebRequestResult::DataProcessingError;
        s.error = s.fileError;
    } else if (code != CURLE_OK) {
        s.result = WebRequestResult::ConnectionError;
        s.error = s.errorBuffer[0] ? std::string(s.errorBuffer) : std::string(curl_easy_strerror(code));
    } else if (s.status >= 400) {
        s.result = WebRequestResult::ProtocolError;
        s.error = s.statusLine.empty() ? "HTTP " + std::to_string(s.status) : s.statusLine;
        // A range the file cannot answer means the part held is not a part of this file.
        if (s.downloadMode() && s.status == 416) {
            s.CloseFile();
            RemoveFile(s.partial);
        }
    } else if (s.downloadMode() && !KeepDownload(s)) {
        s.result = WebRequestResult::DataProcessingError;
        s.error = s.fileError;
    } else {
        s.result = WebRequestResult::Success;
    }
    // A body that is wrong (too long, unwritable, not matching) is no part to continue from, and an
    // empty one is none either; a transfer that was only cut off keeps its part for the next attempt.
    const bool nothingKept = s.received.load() == 0;
    if (s.downloadMode() && (overLimit || nothingKept || s.result == WebRequestResult::DataProcessingError)) {
        s.CloseFile();
        RemoveFile(s.partial);
    }
    End(state);
}

void WebRequestSystem::Driver::AbortNow(WebRequestState& s) {
    auto it = std::find_if(active.begin(), active.end(), [&s](const auto& a) { return a.get() == &s; });
    if (it == active.end()) return;
    std::shared_ptr<WebRequestState> state = *it;
    active.erase(it);
    curl_multi_remove_handle(multi, s.easy);
    s.result = WebRequestResult::Aborted;
    s.error = "Request aborted";
    End(state);
}

WebRequestSystem::WebRequestSystem() {
    static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!curlReady) throw std::runtime_error("[Exception] libcurl could not be initialised");
}

WebRequestSystem::~WebRequestSystem() { m_driver.reset(); }

void WebRequestSystem::Start(const std::shared_ptr<WebRequestState>& state) {
    if (!m_driver) m_driver = std::make_unique<Driver>(m_inFlight);
    ++m_inFlight;
    {
        std::lock_guard lock(m_driver->mutex);
        m_driver->starts.push_back(state);
    }
    curl_multi_wakeup(m_driver->multi);
}

void WebRequestSystem::Abort(WebRequestState& s) {
    if (!m_driver) return;
    Driver& d = *m_driver;
    std::unique_lock lock(d.mutex);
    // A request still in the start queue is begun first: the worker empties that queue before it
    // handles aborts.
    d.aborts.push_back(&s);
    const uint64_t ticket = ++d.abortsAsked;
    lock.unlock();
    curl_multi_wakeup(d.multi);
    lock.lock();
    d.abortsHandled.wait(lock, [&] { return d.abortsDone >= ticket; });
}

}  // namespace engine
