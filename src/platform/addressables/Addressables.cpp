#include "platform/addressables/Addressables.h"

#include <curl/curl.h>
#include <cxxabi.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <sstream>

#include "platform/Application.h"
#include "platform/AtomicFile.h"
#include "platform/Debug.h"
#include "platform/MainThread.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/AddressablesSystem.h"
#include "platform/addressables/BundleArchive.h"
#include "contentformat/Catalog.h"
#include "contentformat/Sha256.h"
#include "platform/network/WebRequest.h"

namespace engine {

namespace fs = std::filesystem;
using makeover::content::BundleInfo;
using makeover::content::Catalog;

std::string_view ToString(AsyncOperationStatus status) {
    switch (status) {
        case AsyncOperationStatus::Succeeded: return "Succeeded";
        case AsyncOperationStatus::Failed: return "Failed";
        case AsyncOperationStatus::None: break;
    }
    return "None";
}

namespace {

constexpr std::uint64_t kMaxHashBytes = 1024;
constexpr std::uint64_t kMaxCatalogBytes = 64ull * 1024 * 1024;
constexpr const char* kCatalogFile = "catalog.json";
constexpr const char* kHashFile = "catalog.hash";

using Done = std::function<void(bool ok, const std::string& error)>;

// A bundle that fails (cut off, refused, damaged on the way, not storable) is fetched again a few
// times with a growing pause, then given up: a network that comes back within a few seconds costs
// the child nothing, and one that does not ends in an error the game can show.
constexpr int kDefaultAttempts = 3;
constexpr double kDefaultFirstRetryDelay = 1.0;

// Transfers from the content server: a connection that cannot be made or goes quiet ends the
// attempt instead of hanging it.
constexpr double kConnectTimeout = 15;
constexpr double kStallTimeout = 30;

// What a verified cached file looked like, so that the next use needs a stat only.
struct VerifiedFile {
    std::string sha256;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t inode = 0;
};

struct AssetKey {
    std::type_index type;
    std::string sha256;  // the bundle's content, so a new catalogue never hands out an old asset
    std::string entry;
    bool operator<(const AssetKey& o) const {
        if (type != o.type) return type < o.type;
        if (sha256 != o.sha256) return sha256 < o.sha256;
        return entry < o.entry;
    }
};

struct State {
    std::string pattern;
    std::map<std::string, std::function<std::string()>> variables;
    std::string cacheOverride;

    std::string remoteBase;
    std::string cacheDir;
    std::shared_ptr<const Catalog> catalog;
    std::string catalogHash;
    std::shared_ptr<detail::OperationState<void>> initOp;
    std::vector<Done> catalogFetchWaiters;  // non-empty while a catalogue download runs

    int attempts = kDefaultAttempts;
    double firstRetryDelay = kDefaultFirstRetryDelay;

    std::map<std::string, VerifiedFile> verified;  // by bundle name
    std::map<AssetKey, std::weak_ptr<const void>> assets;
    // Bundles stay open between asset loads: opening one checks the whole archive.
    struct OpenBundle {
        VerifiedFile file;
        std::shared_ptr<BundleArchive> archive;
    };
    std::map<std::string, OpenBundle> open;  // by bundle name

    // Assets built ahead by the prewarm's threads, held until a load takes them (or the next prewarm).
    struct Warm {
        std::shared_ptr<const void> asset;
        std::string error;      // what building it said, reported by the load that asks for it
        bool deferred = false;  // its loader builds it on the main thread only: left to the load
        std::uint64_t ahead = 0;  // the ahead prewarm that built it (0: a game's opening prewarm)
    };
    std::map<AssetKey, Warm> warm;
    std::uint64_t warmGeneration = 0;
    std::uint64_t aheadCount = 0;  // ahead prewarms started since the last opening one
    struct WarmJob {
        AssetKey key;
        std::shared_ptr<const BundleArchive> archive;
        std::string address;
        std::uint64_t size;
        AddressableLoaders::Loader loader;  // a copy: the threads never reach into the registry
    };
    // One prewarm: its jobs, taken in order by a few threads; the results go to the main thread.
    struct WarmRun {
        std::uint64_t generation = 0;
        std::uint64_t ahead = 0;  // see Warm::ahead
        std::shared_ptr<detail::OperationState<void>> op;
        std::vector<WarmJob> jobs;
        std::size_t total = 0;      // jobs.size(), fixed before the threads start
        std::vector<Warm> results;  // results[i] is written once, by the thread that built job i
        std::atomic<std::size_t> next{0};
        std::atomic<bool> cancel{false};
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t finishedCount = 0;   // under mutex
        bool pacing = false;             // main thread: taken by PacePrewarm alone once it is called
        std::size_t paced = 0;           // main thread: jobs the paced frames have waited for
        bool collected = false;          // main thread only
    };
    std::shared_ptr<WarmRun> warmRun;
    std::vector<std::thread> warmers;

    void JoinWarmers() {
        for (std::thread& t : warmers)
            if (t.joinable()) t.join();
        warmers.clear();
    }
    // Stops the running prewarm; its operation still completes, in the next continuation phase,
    // holding nothing (unless `quietly`: the process is ending).
    void StopWarmer(bool quietly = false);
    ~State() { StopWarmer(true); }
};

// The current engine's content state (see AddressablesSystem::contentState).
State& S() {
    std::shared_ptr<void>& state = AddressablesSystem::Current().contentState();
    if (!state) state = std::make_shared<State>();
    return *static_cast<State*>(state.get());
}

std::string TypeName(std::type_index type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    return name;
}

void Later(std::function<void()> fn) { MainThread::Post(std::move(fn)); }

std::string CatalogId() { return S().remoteBase + "/" + kCatalogFile; }

fs::path CachedBundlePath(const std::string& bundle) { return fs::path(S().cacheDir) / (bundle + ".zip"); }

std::string ResolvePattern(const std::string& pattern) {
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        size_t open = pattern.find('{', i);
        if (open == std::string::npos) {
            out += pattern.substr(i);
            break;
        }
        size_t close = pattern.find('}', open);
        if (close == std::string::npos) throw AddressablesError("[Addressables] unclosed \"{\" in the remote load path");
        out += pattern.substr(i, open - i);
        const std::string name = pattern.substr(open + 1, close - open - 1);
        auto it = S().variables.find(name);
        if (it == S().variables.end())
            throw AddressablesError("[Addressables] the remote load path names an unknown value {" + name + "}");
        out += it->second();
        i = close + 1;
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

// "bundles/a b.zip" -> "bundles/a%20b.zip": every segment escaped, the separators kept.
std::string RemoteUrl(const std::string& relative) {
    std::string url = S().remoteBase;
    size_t i = 0;
    while (i <= relative.size()) {
        size_t j = relative.find('/', i);
        if (j == std::string::npos) j = relative.size();
        const std::string seg = relative.substr(i, j - i);
        char* esc = curl_easy_escape(nullptr, seg.c_str(), static_cast<int>(seg.size()));
        url += "/";
        url += esc ? esc : seg.c_str();
        curl_free(esc);
        i = j + 1;
    }
    return url;
}

std::string TrimAscii(std::string s) {
    auto ws = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!s.empty() && ws(s.back())) s.pop_back();
    size_t b = 0;
    while (b < s.size() && ws(s[b])) ++b;
    return s.substr(b);
}

bool ReadWholeFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

bool StatFile(const fs::path& file, VerifiedFile& out) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    out.size = static_cast<std::uint64_t>(st.st_size);
    out.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out.inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

// The partial file of a bundle's download is named for its content, so that a part left by an
// attempt that was cut off (in this run or an earlier one) is only ever continued with the same bytes.
fs::path PartialPath(const BundleInfo& bundle) {
    fs::path part = CachedBundlePath(bundle.name);
    part += "." + bundle.sha256.substr(0, 16) + ".part";
    return part;
}

// Whatever stands at a cached bundle's place goes, a folder included (remove would refuse one that
// holds files, and then the bundle could never be stored again).
void RemoveEntry(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec)))
        fs::remove_all(path, ec);
    else
        fs::remove(path, ec);
}

void ForgetBundle(const std::string& bundle) {
    S().verified.erase(bundle);
    S().open.erase(bundle);
    RemoveEntry(CachedBundlePath(bundle));
}

std::string TransferError(const WebRequest& r) { return r.url() + ": " + r.error(); }

// A small text from the content server: `done(ok, error, body)` on the main thread.
void FetchText(const std::string& url, std::uint64_t maxBytes,
               std::function<void(bool, const std::string&, const std::string&)> done) {
    WebRequest r = WebRequest::Get(url).SetMaxBytes(maxBytes).SetConnectTimeout(kConnectTimeout).SetStallTimeout(kStallTimeout);
    r.OnCompleted([r, done = std::move(done)] {
        if (r.result() == WebRequestResult::Success)
            done(true, {}, r.text());
        else
            done(false, TransferError(r), {});
    });
    r.Send();
}

// True when the cached copy of `bundle` exists and matches the catalogue; a copy that does not is
// deleted so that the next download starts clean. The hash is computed once per file as it stands.
bool IsCached(const BundleInfo& bundle) {
    const fs::path file = CachedBundlePath(bundle.name);
    VerifiedFile now;
    if (!StatFile(file, now)) {
        S().verified.erase(bundle.name);
        return false;
    }
    if (auto it = S().verified.find(bundle.name); it != S().verified.end()) {
        const VerifiedFile& v = it->second;
        if (v.sha256 == bundle.sha256 && v.size == now.size && v.mtimeNs == now.mtimeNs && v.inode == now.inode)
            return true;
        S().verified.erase(it);
    }
    bool good = now.size == bundle.size;
    if (good) {
        try {
            good = makeover::content::Sha256OfFile(file) == bundle.sha256;
        } catch (const std::exception&) {
            good = false;
        }
    }
    if (!good) {
        ForgetBundle(bundle.name);
        return false;
    }
    now.sha256 = bundle.sha256;
    S().verified[bundle.name] = now;
    return true;
}

// ---- catalogue ---------------------------------------------------------------

void PrunePartials();

bool AdoptCatalog(const std::string& json, const std::string& hash, std::string& error) {
    if (!makeover::content::IsSha256Hex(hash)) {
        error = "[Addressables] catalog.hash is not a SHA-256 digest";
        return false;
    }
    if (makeover::content::Sha256Hex(json) != hash) {
        error = "[Addressables] catalog.json does not match catalog.hash";
        return false;
    }
    try {
        S().catalog = std::make_shared<const Catalog>(makeover::content::ParseCatalog(json));
    } catch (const std::exception& e) {
        error = std::string("[Addressables] catalog.json does not parse: ") + e.what();
        return false;
    }
    S().catalogHash = hash;
    PrunePartials();
    return true;
}

bool LoadCachedCatalog() {
    const fs::path dir = S().cacheDir;
    std::string json, hash;
    if (!ReadWholeFile(dir / kCatalogFile, json) || !ReadWholeFile(dir / kHashFile, hash)) return false;
    std::string error;
    if (AdoptCatalog(json, TrimAscii(hash), error)) return true;
    // A damaged copy would fail again at every start; the remote one replaces it.
    Debug::LogWarning(error + " (cached copy dropped)");
    std::error_code ec;
    fs::remove(dir / kCatalogFile, ec);
    fs::remove(dir / kHashFile, ec);
    return false;
}

void FinishCatalogFetch(bool ok, const std::string& error) {
    auto waiters = std::move(S().catalogFetchWaiters);
    S().catalogFetchWaiters.clear();
    for (auto& w : waiters) w(ok, error);
}

// catalog.hash first, then the catalogue it names; both must agree before anything is replaced.
void FetchRemoteCatalog(Done done) {
    S().catalogFetchWaiters.push_back(std::move(done));
    if (S().catalogFetchWaiters.size() > 1) return;  // joins the running download
    FetchText(RemoteUrl(kHashFile), kMaxHashBytes, [](bool hashOk, const std::string& hashError, const std::string& hashBody) {
        if (!hashOk) return FinishCatalogFetch(false, "[Addressables] " + hashError);
        std::string hash = TrimAscii(hashBody);
        if (!makeover::content::IsSha256Hex(hash))
            return FinishCatalogFetch(false, "[Addressables] catalog.hash is not a SHA-256 digest");
        FetchText(
            RemoteUrl(kCatalogFile), kMaxCatalogBytes, [hash](bool ok, const std::string& jsonError, const std::string& json) {
                if (!ok) return FinishCatalogFetch(false, "[Addressables] " + jsonError);
                std::string error;
                if (!AdoptCatalog(json, hash, error)) return FinishCatalogFetch(false, error);
                const fs::path dir = S().cacheDir;
                // The catalogue before its hash: a crash between the two leaves a pair that does not
                // match, which the next start drops.
                if (!WriteFileAtomically(dir / kCatalogFile, json) ||
                    !WriteFileAtomically(dir / kHashFile, hash))
                    Debug::LogWarning("[Addressables] the catalogue could not be kept in " + dir.string());
                FinishCatalogFetch(true, {});
            });
    });
}

// "<bundle>.zip.<16 hex digits>.part": the partial file of a bundle download, which a later attempt
// continues.
bool IsBundlePartial(const std::string& name) {
    if (!name.ends_with(".part") || name.size() < 5 + 17) return false;
    const std::string digits = name.substr(name.size() - 5 - 16, 16);
    return name[name.size() - 5 - 17] == '.' &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

void RemoveStalePartials(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        // Temporaries of the atomic writer left by a killed run end in ".tmp-<pid>-<n>"; a bundle's
        // partial file stays for its download to continue (PrunePartials drops those of other content).
        if (name.find(".tmp-") != std::string::npos || (name.ends_with(".part") && !IsBundlePartial(name)))
            RemoveEntry(e.path());
    }
}

// Once a catalogue is in use, partial files of bundles it does not list (old content) are dropped.
void PrunePartials() {
    if (!S().catalog || S().cacheDir.empty()) return;
    std::set<std::string> wanted;
    for (const auto& b : S().catalog->bundles) wanted.insert(PartialPath(b).filename().string());
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(S().cacheDir, ec)) {
        const std::string name = e.path().filename().string();
        if (IsBundlePartial(name) && !wanted.count(name)) RemoveEntry(e.path());
    }
}

// Runs `fn(ok, error)` in a later continuation phase once a catalogue is loaded (initialising, or
// trying again after a failed initialisation, as needed).
void WhenInitialized(Done fn) {
    auto& s = S();
    if (!s.initOp || (s.initOp->IsDone() && s.initOp->status == AsyncOperationStatus::Failed))
        Addressables::InitializeAsync();
    auto op = s.initOp;
    auto call = [op, fn = std::move(fn)] { fn(op->status == AsyncOperationStatus::Succeeded, op->error); };
    if (op->IsDone())
        Later(call);
    else
        op->OnCompleted(call);
}

// ---- bundles -------------------------------------------------------------------

void StartAttempt(const std::shared_ptr<AddressablesSystem::BundleFetch>& fetch, const BundleInfo& bundle);

void EndFetch(const std::shared_ptr<AddressablesSystem::BundleFetch>& fetch, const std::string& error) {
    fetch->finished = true;
    if (World::CurrentOrNull()) {
        auto& list = AddressablesSystem::Current().bundleFetches();
        list.erase(std::remove(list.begin(), list.end(), fetch), list.end());
    }
    auto waiters = std::move(fetch->waiters);
    for (auto& w : waiters) w(error.empty(), error);
}

void AttemptEnded(const std::shared_ptr<AddressablesSystem::BundleFetch>& fetch, const BundleInfo& bundle) {
    const WebRequest& r = fetch->request;
    std::string error;
    if (r.result() != WebRequestResult::Success) {
        error = "[Addressables] bundle " + bundle.name + ": " + TransferError(r);
    } else if (r.downloadedBytes() != bundle.size) {
        // The hash matched, so this cannot be, unless the catalogue lists a size its own hash denies.
        error = "[Addressables] bundle " + bundle.name + ": " + std::to_string(r.downloadedBytes()) +
                " bytes instead of " + std::to_string(bundle.size);
        ForgetBundle(bundle.name);
    } else {
        VerifiedFile v;
        if (StatFile(CachedBundlePath(bundle.name), v)) {
            v.sha256 = bundle.sha256;
            S().verified[bundle.name] = v;
        }
    }
    if (error.empty()) return EndFetch(fetch, {});
    if (fetch->attempt >= std::max(1, S().attempts) || !World::CurrentOrNull()) return EndFetch(fetch, error);
    const double delay = S().firstRetryDelay * static_cast<double>(1 << std::min(fetch->attempt - 1, 10));
    Debug::LogWarning(error + "; trying again in " + fmt::format("{:g}", delay) + " s (attempt " +
                      std::to_string(fetch->attempt + 1) + " of " + std::to_string(S().attempts) + ")");
    AddressablesSystem::Current().After(delay, [fetch, bundle] {
        if (fetch->finished) return;
        StartAttempt(fetch, bundle);
    });
}

void StartAttempt(const std::shared_ptr<AddressablesSystem::BundleFetch>& fetch, const BundleInfo& bundle) {
    ++fetch->attempt;
    // Whatever took the bundle's place or its partial file's (a folder, say) goes first, and a
    // cache folder removed while the game ran is made again.
    const fs::path final = CachedBundlePath(bundle.name);
    const fs::path part = PartialPath(bundle);
    std::error_code ec;
    fs::create_directories(final.parent_path(), ec);
    if (fs::exists(fs::symlink_status(final, ec))) ForgetBundle(bundle.name);
    if (auto st = fs::symlink_status(part, ec); fs::exists(st) && !fs::is_regular_file(st)) RemoveEntry(part);
    fetch->request = WebRequest::Download(RemoteUrl(bundle.file), final)
                         .SetPartialFile(part)
                         .SetMaxBytes(bundle.size)
                         .SetExpectedSha256(bundle.sha256)
                         .SetConnectTimeout(kConnectTimeout)
                         .SetStallTimeout(kStallTimeout);
    fetch->request.OnCompleted([fetch, bundle] {
        if (!fetch->finished) AttemptEnded(fetch, bundle);
    });
    fetch->request.Send();
}

void FetchBundle(const BundleInfo& bundle, Done done) {
    auto& sys = AddressablesSystem::Current();
    for (auto& f : sys.bundleFetches())
        if (f->bundle == bundle.name && f->sha256 == bundle.sha256 && !f->finished) {
            f->waiters.push_back(std::move(done));
            return;
        }
    auto fetch = std::make_shared<AddressablesSystem::BundleFetch>();
    fetch->bundle = bundle.name;
    fetch->sha256 = bundle.sha256;
    fetch->size = bundle.size;
    fetch->waiters.push_back(std::move(done));
    sys.bundleFetches().push_back(fetch);
    StartAttempt(fetch, bundle);
}

struct DownloadBatch {
    std::vector<std::shared_ptr<AddressablesSystem::BundleFetch>> fetches;
    std::uint64_t total = 0;
    std::uint64_t finishedBytes = 0;
    int remaining = 0;
    std::string error;
};

std::shared_ptr<AddressablesSystem::BundleFetch> FindFetch(const BundleInfo& b) {
    for (auto& f : AddressablesSystem::Current().bundleFetches())
        if (f->bundle == b.name && f->sha256 == b.sha256 && !f->finished) return f;
    return nullptr;
}

// Fetches `bundles` (those not cached); `done` runs once all have ended. `progress` follows the bytes.
void FetchAll(const std::vector<BundleInfo>& bundles, Done done, std::function<float()>* progress) {
    auto batch = std::make_shared<DownloadBatch>();
    for (const auto& b : bundles) batch->total += b.size;
    batch->remaining = static_cast<int>(bundles.size());
    if (bundles.empty()) {
        Later([done] { done(true, {}); });
        return;
    }
    for (const auto& b : bundles) {
        const std::uint64_t size = b.size;
        FetchBundle(b, [batch, size, done](bool ok, const std::string& error) {
            batch->finishedBytes += size;
            if (!ok && batch->error.empty()) batch->error = error;
            if (--batch->remaining == 0) done(batch->error.empty(), batch->error);
        });
        if (auto f = FindFetch(b)) batch->fetches.push_back(f);
    }
    if (progress) {
        *progress = [weak = std::weak_ptr<DownloadBatch>(batch)]() -> float {
            auto batch = weak.lock();
            if (!batch || batch->total == 0 || !World::CurrentOrNull()) return 0.f;
            std::uint64_t got = batch->finishedBytes;
            for (auto& f : batch->fetches)
                if (!f->finished && !f->request.IsDone()) got += f->request.downloadedBytes();
            return std::min(1.f, static_cast<float>(static_cast<double>(got) / static_cast<double>(batch->total)));
        };
    }
}

std::vector<BundleInfo> MissingBundles(const Catalog& catalog, const std::string& key) {
    std::vector<BundleInfo> out;
    for (const BundleInfo* b : catalog.BundlesFor(key))
        if (!IsCached(*b)) out.push_back(*b);
    return out;
}

std::string NoContent(const std::string& key) { return "[Addressables] no content for key \"" + key + "\""; }

// ---- assets --------------------------------------------------------------------

// The open archive of a cached bundle; opened again only when the file on disk is another one
// (a new version, or a copy downloaded again).
std::shared_ptr<const BundleArchive> OpenArchive(const BundleInfo& bundle) {
    const fs::path file = CachedBundlePath(bundle.name);
    VerifiedFile now;
    const bool present = StatFile(file, now);
    auto& open = S().open;
    if (auto it = open.find(bundle.name); it != open.end()) {
        const VerifiedFile& was = it->second.file;
        if (present && was.sha256 == bundle.sha256 && was.size == now.size && was.mtimeNs == now.mtimeNs &&
            was.inode == now.inode)
            return it->second.archive;
        open.erase(it);
    }
    auto archive = std::make_shared<BundleArchive>(file, bundle.name);
    now.sha256 = bundle.sha256;
    auto& slot = open[bundle.name];
    slot.file = now;
    slot.archive = archive;
    return archive;
}

std::shared_ptr<const void> Build(std::type_index type, const BundleInfo& bundle, const std::string& entryPath,
                                  std::uint64_t entrySize, const std::string& address) {
    AssetKey key{type, bundle.sha256, entryPath};
    if (auto it = S().assets.find(key); it != S().assets.end()) {
        if (auto alive = it->second.lock()) {
            S().warm.erase(key);  // taken: the prewarm held it for this load
            return alive;
        }
        S().assets.erase(it);
    }
    if (auto it = S().warm.find(key); it != S().warm.end()) {
        State::Warm warm = std::move(it->second);
        S().warm.erase(it);
        if (!warm.asset) throw AddressablesError(warm.error);
        S().assets[key] = warm.asset;
        return warm.asset;
    }
    const AddressableLoaders::Loader* loader = AddressableLoaders::Find(type, entryPath);
    if (!loader)
        throw AddressablesError("[Addressables] " + bundle.name + ":" + entryPath + " cannot be loaded as " +
                                TypeName(type));
    // Held here: a nested load may find the file replaced and drop the shared copy.
    const std::shared_ptr<const BundleArchive> archive = OpenArchive(bundle);
    AddressableEntry entry(*archive, address, entryPath);
    const std::string bytes = archive->Read(entryPath, entrySize);
    auto asset = (*loader)(bytes, entry);
    if (!asset)
        throw AddressablesError("[Addressables] " + entry.displayName() + " did not load as " + TypeName(type));
    S().assets[key] = asset;
    return asset;
}

}  // namespace

// ---- settings ------------------------------------------------------------------

void Addressables::SetRemoteLoadPath(std::string pattern) { S().pattern = std::move(pattern); }

void Addressables::RegisterPathVariable(std::string name, std::function<std::string()> value) {
    S().variables[std::move(name)] = std::move(value);
}

void Addressables::SetCacheFolder(std::string dir) { S().cacheOverride = std::move(dir); }

void Addressables::SetRetryPolicy(int attempts, double firstDelaySeconds) {
    S().attempts = std::max(1, attempts);
    S().firstRetryDelay = std::max(0.0, firstDelaySeconds);
}

const std::string& Addressables::RemoteBase() { return S().remoteBase; }
const std::string& Addressables::CacheFolder() { return S().cacheDir; }
bool Addressables::IsInitialized() { return static_cast<bool>(S().catalog); }
std::string Addressables::CatalogVersion() { return S().catalog ? S().catalog->version : std::string(); }

// ---- catalogue -----------------------------------------------------------------

AsyncOperationHandle<void> Addressables::InitializeAsync() {
    auto& s = S();
    if (s.initOp && !(s.initOp->IsDone() && s.initOp->status == AsyncOperationStatus::Failed))
        return AsyncOperationHandle<void>(s.initOp);
    auto op = std::make_shared<detail::OperationState<void>>();
    s.initOp = op;
    try {
        s.remoteBase = ResolvePattern(s.pattern);
        if (s.remoteBase.empty()) throw AddressablesError("[Addressables] no remote load path is set");
        s.cacheDir = s.cacheOverride.empty() ? (fs::path(Application::persistentDataPath()) / "bundles").string()
                                             : s.cacheOverride;
        std::error_code ec;
        fs::create_directories(s.cacheDir, ec);
        if (ec) throw AddressablesError("[Addressables] cannot make the cache folder " + s.cacheDir + ": " + ec.message());
        if (!s.catalog) RemoveStalePartials(s.cacheDir);
    } catch (const std::exception& e) {
        Later([op, message = std::string(e.what())] { op->Fail(message); });
        return AsyncOperationHandle<void>(op);
    }
    if (s.catalog || LoadCachedCatalog()) {
        Later([op] { op->Succeed(); });
    } else {
        FetchRemoteCatalog([op](bool ok, const std::string& error) {
            if (ok)
                op->Succeed();
            else
                op->Fail(error);
        });
    }
    return AsyncOperationHandle<void>(op);
}

AsyncOperationHandle<std::vector<std::string>> Addressables::CheckForCatalogUpdates() {
    auto op = std::make_shared<detail::OperationState<std::vector<std::string>>>();
    WhenInitialized([op](bool ok, const std::string& error) {
        if (!ok) return op->Fail(error);
        FetchText(RemoteUrl(kHashFile), kMaxHashBytes, [op](bool fetched, const std::string& why, const std::string& body) {
            if (!fetched) return op->Fail("[Addressables] " + why);
            const std::string hash = TrimAscii(body);
            if (!makeover::content::IsSha256Hex(hash))
                return op->Fail("[Addressables] catalog.hash is not a SHA-256 digest");
            std::vector<std::string> ids;
            if (hash != S().catalogHash) ids.push_back(CatalogId());
            op->Succeed(std::move(ids));
        });
    });
    return AsyncOperationHandle<std::vector<std::string>>(op);
}

AsyncOperationHandle<std::vector<std::string>> Addressables::UpdateCatalogs(std::vector<std::string> catalogIds) {
    auto op = std::make_shared<detail::OperationState<std::vector<std::string>>>();
    WhenInitialized([op, ids = std::move(catalogIds)](bool ok, const std::string& error) {
        if (!ok) return op->Fail(error);
        if (!ids.empty() && std::find(ids.begin(), ids.end(), CatalogId()) == ids.end())
            return op->Succeed({});
        FetchRemoteCatalog([op](bool fetched, const std::string& why) {
            if (fetched)
                op->Succeed({CatalogId()});
            else
                op->Fail(why);
        });
    });
    return AsyncOperationHandle<std::vector<std::string>>(op);
}

// ---- bundles -------------------------------------------------------------------

AsyncOperationHandle<bool> Addressables::ClearDependencyCacheAsync(const std::string& key) {
    auto op = std::make_shared<detail::OperationState<bool>>();
    WhenInitialized([op, key](bool ok, const std::string& error) {
        if (!ok) return op->Fail(error);
        const auto bundles = S().catalog->BundlesFor(key);
        for (const BundleInfo* b : bundles) ForgetBundle(b->name);
        op->Succeed(!bundles.empty());
    });
    return AsyncOperationHandle<bool>(op);
}

AsyncOperationHandle<std::vector<ResourceLocation>> Addressables::LoadResourceLocationsAsync(const std::string& key) {
    auto op = std::make_shared<detail::OperationState<std::vector<ResourceLocation>>>();
    WhenInitialized([op, key](bool ok, const std::string& error) {
        if (!ok) return op->Fail(error);
        const Catalog& c = *S().catalog;
        std::vector<ResourceLocation> out;
        auto add = [&out](const BundleInfo& b, const makeover::content::AssetEntry& a) {
            out.push_back({a.addresses.empty() ? a.path : a.addresses.front(), b.name, a.path, RemoteUrl(b.file)});
        };
        if (c.FindKey(key) || !c.KeysWithLabel(key).empty()) {
            for (const BundleInfo* b : c.BundlesFor(key))
                for (const auto& a : b->assets) add(*b, a);
        } else if (auto loc = c.FindAsset(key)) {
            add(*loc->bundle, *loc->asset);
        }
        op->Succeed(std::move(out));
    });
    return AsyncOperationHandle<std::vector<ResourceLocation>>(op);
}

AsyncOperationHandle<std::int64_t> Addressables::GetDownloadSizeAsync(const std::string& key) {
    auto op = std::make_shared<detail::OperationState<std::int64_t>>();
    WhenInitialized([op, key](bool ok, const std::string& error) {
        if (!ok) return op->Fail(error);
        const Catalog& c = *S().catalog;
        if (c.BundlesFor(key).empty()) return op->Fail(NoContent(key));
        std::int64_t size = 0;
        for (const BundleInfo& b : MissingBundles(c, key)) size += static_cast<std::int64_t>(b.size);
        op->Succeed(size);
    });
    return AsyncOperationHandle<std::int64_t>(op);
}

AsyncOperationHandle<void> Addressables::DownloadDependenciesAsync(const std::string& key) {
    auto op = std::make_shared<detail::OperationState<void>>();
    WhenInitialized([op, key](bool ok, const std::string& error) {
        if (!ok) return op->Fail(error);
        const Catalog& c = *S().catalog;
        if (c.BundlesFor(key).empty()) return op->Fail(NoContent(key));
        FetchAll(
            MissingBundles(c, key),
            [op](bool fetched, const std::string& why) {
                if (fetched)
                    op->Succeed();
                else
                    op->Fail(why);
            },
            &op->progress);
    });
    return AsyncOperationHandle<void>(op);
}

// ---- assets --------------------------------------------------------------------

void Addressables::LoadAny(std::type_index type, const std::string& address, LoadCallback done,
                           std::function<float()>* progress) {
    WhenInitialized([type, address, done = std::move(done), progress](bool ok, const std::string& error) {
        if (!ok) return done(nullptr, error);
        auto catalog = S().catalog;
        auto loc = catalog->FindAsset(address);
        if (!loc) return done(nullptr, "[Addressables] no asset for key \"" + address + "\"");
        const BundleInfo bundle = *loc->bundle;
        const std::string entry = loc->asset->path;
        const std::uint64_t entrySize = loc->asset->size;
        if (!AddressableLoaders::Find(type, entry))
            return done(nullptr, "[Addressables] " + bundle.name + ":" + entry + " cannot be loaded as " + TypeName(type));
        auto build = [type, bundle, entry, entrySize, address, done] {
            try {
                done(Build(type, bundle, entry, entrySize, address), {});
            } catch (const std::exception& e) {
                done(nullptr, e.what());
            }
        };
        if (IsCached(bundle)) return build();
        FetchAll(
            {bundle},
            [bundle, build, done](bool fetched, const std::string& why) {
                if (!fetched) return done(nullptr, why);
                if (!IsCached(bundle)) return done(nullptr, "[Addressables] bundle " + bundle.name + " is not in the cache");
                build();
            },
            progress);
    });
}

namespace {

// Threads that build a prewarm: a few, so that a game's art is ready within its loading screen,
// and fewer than the cores, so that the main thread keeps drawing that screen meanwhile.
unsigned WarmThreads(std::size_t jobs) {
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(jobs, std::min(3u, cores - 1)));
}

// How many of a prewarm's assets one paced frame waits for (see PacePrewarm).
constexpr std::size_t kPacedAssetsPerFrame = 4;

void CollectWarm(State::WarmRun& run) {
    if (run.collected) return;
    run.collected = true;
    State& s = S();
    if (s.warmGeneration == run.generation)
        for (std::size_t i = 0; i < run.total; ++i)
            if (!run.results[i].deferred) {
                run.results[i].ahead = run.ahead;
                s.warm[run.jobs[i].key] = std::move(run.results[i]);
            }
    run.results.clear();
    run.jobs.clear();
    run.op->Succeed();
}

void BuildWarm(const std::shared_ptr<State::WarmRun>& shared) {
    State::WarmRun& run = *shared;
    for (;;) {
        const std::size_t i = run.next.fetch_add(1);
        if (i >= run.total || run.cancel.load()) return;
        State::WarmJob& job = run.jobs[i];
        State::Warm& warm = run.results[i];
        try {
            AddressableEntry entry(*job.archive, job.address, job.key.entry);
            const std::string bytes = job.archive->Read(job.key.entry, job.size);
            warm.asset = job.loader(bytes, entry);
            if (!warm.asset)
                warm.error = "[Addressables] " + entry.displayName() + " did not load as " + TypeName(job.key.type);
        } catch (const AddressablesMainThreadOnly&) {
            warm.deferred = true;
        } catch (const std::exception& e) {
            warm.error = e.what();
        }
        bool last = false;
        {
            std::lock_guard lock(run.mutex);
            last = ++run.finishedCount == run.total;
        }
        run.changed.notify_all();
        if (last) MainThread::Post([shared] {
            if (!shared->pacing) CollectWarm(*shared);
        });
    }
}
}  // namespace

void State::StopWarmer(bool quietly) {
    if (!warmRun) return;
    warmRun->cancel.store(true);
    JoinWarmers();
    if (!quietly && !warmRun->collected) {
        ++warmGeneration;  // what it built is not kept
        MainThread::Post([run = warmRun] { CollectWarm(*run); });
    }
    warmRun.reset();
}

void Addressables::FinishPrewarm() {
    State& s = S();
    if (!s.warmRun) return;
    s.JoinWarmers();
    CollectWarm(*s.warmRun);
}

void Addressables::PacePrewarm() {
    State& s = S();
    if (!s.warmRun || s.warmRun->collected) return;
    State::WarmRun& run = *s.warmRun;
    run.pacing = true;
    run.paced = std::min(run.total, run.paced + kPacedAssetsPerFrame);
    {
        std::unique_lock lock(run.mutex);
        run.changed.wait(lock, [&run] { return run.finishedCount >= run.paced; });
    }
    if (run.paced == run.total) FinishPrewarm();
}

namespace {

// The entries of cached bundles a prewarm is asked for, in the order they are built.
using PrewarmEntries = std::vector<std::pair<const BundleInfo*, const makeover::content::AssetEntry*>>;

AsyncOperationHandle<void> StartPrewarm(const PrewarmEntries& entries, bool ahead, bool sameStage = false) {
    auto op = std::make_shared<detail::OperationState<void>>();
    State& s = S();
    if (ahead && entries.empty()) {  // nothing asked for: what is held and what runs stay as they are
        op->Succeed();
        return AsyncOperationHandle<void>(op);
    }
    s.StopWarmer();
    if (ahead && sameStage && s.aheadCount > 0) {
        // joins the last one: held as long as what that one built
    } else if (ahead) {
        // The stage before the one this is for has had its turn: what was built for it and never
        // taken is not going to be.
        const std::uint64_t last = s.aheadCount++;
        std::erase_if(s.warm, [last](const auto& held) { return held.second.ahead != 0 && held.second.ahead < last; });
    } else {
        s.warm.clear();
        s.aheadCount = 0;
    }
    const std::uint64_t generation = ++s.warmGeneration;
    std::vector<State::WarmJob> jobs;
    std::map<std::string, std::shared_ptr<const BundleArchive>> archives;  // null: does not open
    const std::vector<std::type_index> anyThread = AddressableLoaders::AnyThreadTypes();
    for (const auto& [bundle, asset] : entries) {
        // Built as what it is: "x.clip.json" is no template, though templates end in ".json" too.
        const auto type = AddressableLoaders::TypeFor(asset->path);
        if (!type || std::find(anyThread.begin(), anyThread.end(), *type) == anyThread.end()) continue;
        AssetKey assetKey{*type, bundle->sha256, asset->path};
        if (s.warm.count(assetKey)) continue;
        if (auto it = s.assets.find(assetKey); it != s.assets.end()) {
            if (auto alive = it->second.lock()) {
                // In use now, by what the change may drop (the character a stage replaces with
                // another that shows the same parts): held, so that it is not built again there.
                if (ahead) s.warm[assetKey] = State::Warm{std::move(alive), {}, false, s.aheadCount};
                continue;
            }
        }
        auto [at, fresh] = archives.try_emplace(bundle->name);
        if (fresh) {
            try {
                at->second = OpenArchive(*bundle);
            } catch (const std::exception&) {
                // the load that needs it reports the damaged bundle
            }
        }
        if (!at->second) continue;
        jobs.push_back({std::move(assetKey), at->second, asset->addresses.empty() ? asset->path : asset->addresses.front(),
                        asset->size, *AddressableLoaders::Find(*type, asset->path)});
    }
    if (jobs.empty()) {
        op->Succeed();
        return AsyncOperationHandle<void>(op);
    }
    auto run = std::make_shared<State::WarmRun>();
    run->generation = generation;
    run->ahead = ahead ? s.aheadCount : 0;
    run->op = op;
    run->jobs = std::move(jobs);
    run->total = run->jobs.size();
    run->results.resize(run->total);
    s.warmRun = run;
    for (unsigned i = WarmThreads(run->jobs.size()); i > 0; --i) s.warmers.emplace_back([run] { BuildWarm(run); });
    return AsyncOperationHandle<void>(op);
}

}  // namespace

AsyncOperationHandle<void> Addressables::PrewarmAsync(const std::string& key,
                                                     std::function<bool(std::string_view path)> wanted) {
    PrewarmEntries entries;
    if (const auto& catalog = S().catalog)
        for (const BundleInfo* bundle : catalog->BundlesFor(key)) {
            if (!IsCached(*bundle)) continue;
            for (const auto& asset : bundle->assets)
                if (!wanted || wanted(asset.path)) entries.emplace_back(bundle, &asset);
        }
    return StartPrewarm(entries, false);
}

AsyncOperationHandle<void> Addressables::PrewarmAheadAsync(const std::vector<std::string>& addresses, bool sameStage) {
    PrewarmEntries entries;
    if (const auto& catalog = S().catalog)
        for (const std::string& address : addresses) {
            auto loc = catalog->FindAsset(address);
            if (!loc || !IsCached(*loc->bundle)) continue;
            const auto entry = std::make_pair(loc->bundle, loc->asset);
            if (std::find(entries.begin(), entries.end(), entry) == entries.end()) entries.push_back(entry);
        }
    return StartPrewarm(entries, true, sameStage);
}

std::vector<std::string> Addressables::HeldByPrewarm() {
    std::vector<std::string> out;
    for (const auto& [key, held] : S().warm) out.push_back(key.entry);
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<ResourceLocation> Addressables::Locate(const std::string& address) {
    const auto& catalog = S().catalog;
    if (!catalog) return std::nullopt;
    auto loc = catalog->FindAsset(address);
    if (!loc) return std::nullopt;
    const auto& a = *loc->asset;
    return ResourceLocation{a.addresses.empty() ? a.path : a.addresses.front(), loc->bundle->name, a.path,
                            RemoteUrl(loc->bundle->file)};
}

std::shared_ptr<const void> Addressables::LoadCachedAny(std::type_index type, const std::string& address,
                                                        bool logErrors) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<const void> {
        if (logErrors) Debug::LogError(message);
        return nullptr;
    };
    auto catalog = S().catalog;
    if (!catalog) return fail("[Addressables] no catalogue is loaded (asked for \"" + address + "\")");
    auto loc = catalog->FindAsset(address);
    if (!loc) return fail("[Addressables] no asset for key \"" + address + "\"");
    if (!IsCached(*loc->bundle)) return fail("[Addressables] bundle " + loc->bundle->name + " is not in the cache");
    try {
        return Build(type, *loc->bundle, loc->asset->path, loc->asset->size, address);
    } catch (const std::exception& e) {
        return fail(e.what());
    }
}

}  // namespace engine
