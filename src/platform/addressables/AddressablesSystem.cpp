#include "platform/addressables/AddressablesSystem.h"

#include <curl/curl.h>

#include <cstdio>
#include <mutex>

#include "platform/MainThread.h"
#include "contentformat/Sha256.h"

namespace engine {

namespace fs = std::filesystem;

struct AddressablesSystem::Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    TransferRequest request;
    std::function<void(TransferResult)> done;
    std::FILE* out = nullptr;
    makeover::content::Sha256 hasher;
    std::string body;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        if (out) std::fclose(out);
    }
};

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<AddressablesSystem::Transfer*>(user);
    const size_t n = size * count;
    if (t.received + n > t.request.maxBytes) {
        t.tooLarge = true;
        return 0;  // cuts the transfer off
    }
    if (t.out) {
        if (std::fwrite(data, 1, n, t.out) != n) {
            t.writeFailed = true;
            return 0;
        }
        t.hasher.Update(data, n);
    } else {
        t.body.append(data, n);
    }
    t.received += n;
    return n;
}

}  // namespace

NextFrameAsync::NextFrameAsync() : m_state(std::make_shared<AsyncCompletion>()) {
    AddressablesSystem::Current().AtNextFrame([state = m_state] { state->Complete(); });
}

AddressablesSystem::AddressablesSystem() {
    InitCurlOnce();
    m_multi = curl_multi_init();
}

AddressablesSystem::~AddressablesSystem() {
    for (auto& t : m_transfers) {
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t->easy);
        curl_easy_cleanup(t->easy);
        if (t->out) {
            std::fclose(t->out);
            t->out = nullptr;
            std::error_code ec;
            fs::remove(t->request.file, ec);
        }
    }
    m_transfers.clear();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

AddressablesSystem& AddressablesSystem::Current() {
    World& w = World::Current();
    if (auto* s = w.GetSystem<AddressablesSystem>()) return *s;
    return w.AddSystem<AddressablesSystem>();
}

void AddressablesSystem::AtNextFrame(std::function<void()> fn) { m_frameWaiters.push_back(std::move(fn)); }

std::uint64_t AddressablesSystem::Start(TransferRequest request, std::function<void(TransferResult)> done) {
    auto t = std::make_unique<Transfer>();
    static std::uint64_t nextId = 1;
    t->id = nextId++;
    t->request = std::move(request);
    t->done = std::move(done);
    if (!t->request.file.empty()) {
        t->out = std::fopen(t->request.file.c_str(), "wb");
        if (!t->out) {
            TransferResult r;
            r.error = "cannot write " + t->request.file.string();
            MainThread::Post([alive = std::weak_ptr<bool>(m_alive), done = std::move(t->done), r = std::move(r)]() mutable {
                if (!alive.expired()) done(std::move(r));
            });
            return t->id;
        }
    }
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t->request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 15L);
    // A connection that goes quiet (the network is gone) ends the transfer instead of hanging it.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_multi_add_handle(static_cast<CURLM*>(m_multi), e);
    const std::uint64_t id = t->id;
    m_transfers.push_back(std::move(t));
    return id;
}

std::uint64_t AddressablesSystem::Received(std::uint64_t id) const {
    for (const auto& t : m_transfers)
        if (t->id == id) return t->received;
    return 0;
}

void AddressablesSystem::OnInput() {
    if (!m_frameWaiters.empty()) {
        auto waiters = std::move(m_frameWaiters);
        m_frameWaiters.clear();
        for (auto& fn : waiters) fn();
    }
    if (m_transfers.empty()) return;
    auto* multi = static_cast<CURLM*>(m_multi);
    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (t) Finish(*t, static_cast<int>(msg->data.result));
    }
}

void AddressablesSystem::Finish(Transfer& t, int curlCode) {
    TransferResult r;
    r.bytes = t.received;
    if (t.out) {
        if (std::fflush(t.out) != 0) t.writeFailed = true;
        if (std::fclose(t.out) != 0) t.writeFailed = true;
        t.out = nullptr;
    }
    if (t.tooLarge) {
        r.error = t.request.url + ": more than the " + std::to_string(t.request.maxBytes) + " bytes expected";
    } else if (t.writeFailed) {
        r.error = "cannot write " + t.request.file.string();
    } else if (curlCode != CURLE_OK) {
        std::string why = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(curlCode));
        r.error = t.request.url + ": " + why;
    } else {
        r.ok = true;
        if (t.request.file.empty())
            r.body = std::move(t.body);
        else
            r.sha256 = t.hasher.FinishHex();
    }
    curl_multi_remove_handle(static_cast<CURLM*>(m_multi), t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
    auto done = std::move(t.done);
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it)
        if (it->get() == &t) {
            m_transfers.erase(it);
            break;
        }
    // The callback belongs to this world: it is dropped when the world has gone by the time it runs.
    MainThread::Post([alive = std::weak_ptr<bool>(m_alive), done = std::move(done), r = std::move(r)]() mutable {
        if (!alive.expired()) done(std::move(r));
    });
}

}  // namespace engine
