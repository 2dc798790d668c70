// The addressable asset system against the real content server on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

#include "ContentServerFixture.h"
#include "TestWorld.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/MainThread.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/addressables/AddressableLoaders.h"
#include "platform/addressables/Addressables.h"
#include "platform/addressables/AddressablesSystem.h"
#include "contentformat/Sha256.h"

namespace {

using addressables_test::ContentServer;
using addressables_test::RunUntil;
using engine::Addressables;
using engine::AsyncOperationStatus;
namespace fs = std::filesystem;

/// A text asset: what a loader makes of a ".txt" entry.
struct Note {
    std::string text;
    // The entry's name as the loader was given it, without folder or extension: "foam" for the
    // entry sprites/foam.txt.
    std::string name;
};

// Gives each test a content server of its own and a data folder that outlives Restart(). Requests
// are started through the static Addressables calls and driven to their end by running engine
// frames in Await or RunUntil, so a test that only starts a request sees no result until frames
// run.
class AddressablesTest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        m_server = std::make_unique<ContentServer>();
        // The trailing slash is deliberate: the initialisation test expects RemoteBase() to come
        // back without it. Restart() passes the same base without a slash, so both spellings are
        // in use.
        Addressables::SetRemoteLoadPath(m_server->base() + "/");
        Addressables::SetRetryPolicy(3, kPause);
    }
    void TearDown() override {
        // The server goes first and the world it served after it, the reverse of SetUp.
        m_server.reset();
        TestWorld::TearDown();
    }

    // Runs engine frames until the handle is done and hands the same handle back, so calls can be
    // chained. If the wait runs out, the test is marked as failed but goes on, because ASSERT
    // macros cannot be used in a function that returns a value; callers therefore check Status()
    // before they read Result().
    template <class H>
    H Await(H handle) {
        EXPECT_TRUE(RunUntil(engine(), [&] { return handle.IsDone(); })) << "operation did not end";
        return handle;
    }
    /// The next start of the application on the same data folder: memory gone, files kept.
    void Restart() {
        // The load path and the retry policy are set again afterwards because they belong to an
        // engine, not to the data folder. The content server is not touched, so a test that
        // stopped it beforehand is still offline after the restart.
        RestartEngine();
        Addressables::SetRemoteLoadPath(m_server->base());
        Addressables::SetRetryPolicy(3, kPause);
    }
    /// Pause before the second attempt of a failing bundle: short, so that failures stay quick.
    static constexpr double kPause = 0.02;
    // Counts in the whole log of the test so far, so the number adds up over several downloads.
    // With three attempts allowed, a download of one bundle that fails completely adds two.
    int Retries() const {
        const std::string log = LogText();
        int n = 0;
        // The search resumes one character after the start of the last match. The phrase cannot
        // overlap itself, so no retry is counted twice.
        for (size_t at = log.find("trying again"); at != std::string::npos; at = log.find("trying again", at + 1)) ++n;
        return n;
    }
    fs::path Cache() const { return dataDir().path() / "bundles"; }
    fs::path Cached(const std::string& bundle) const { return Cache() / (bundle + ".zip"); }
    // The bundle must be listed in the catalogue now served, as the lookup result is dereferenced
    // without a check. After a Rebuild() this is the size of the new bundle, not of the one in the
    // cache.
    std::uint64_t ServedSize(const std::string& bundle) const { return m_server->Served().FindBundle(bundle)->size; }
    // Sorted because a directory iterator promises no order and the tests compare whole lists.
    // Leftover partial files and folders show up too, which is how a test notices them. The cache
    // folder must exist, or the iterator throws.
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Cache())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void Download(const std::string& key) {
        auto op = Await(Addressables::DownloadDependenciesAsync(key));
        // A failed ASSERT here leaves this helper only; the calling test runs on with its next
        // line.
        ASSERT_EQ(op.Status(), AsyncOperationStatus::Succeeded) << op.OperationException();
    }
    std::int64_t SizeOf(const std::string& key) {
        auto op = Await(Addressables::GetDownloadSizeAsync(key));
        EXPECT_EQ(op.Status(), AsyncOperationStatus::Succeeded) << op.OperationException();
        // A failed operation has no size to read, so -1 stands in for it. It can match no real
        // size, and 0 could not be used because it means that everything is cached.
        return op.Status() == AsyncOperationStatus::Succeeded ? op.Result() : -1;
    }

    std::unique_ptr<ContentServer> m_server;
};

TEST_F(AddressablesTest, InitialisationFetchesTheCatalogueKeepsItAndWorksOfflineFromTheCopy) {
    auto init = Await(Addressables::InitializeAsync());
    ASSERT_EQ(init.Status(), AsyncOperationStatus::Succeeded) << init.OperationException();
    EXPECT_EQ(Addressables::RemoteBase(), m_server->base()) << "trailing slash dropped";
    EXPECT_EQ(Addressables::CatalogVersion(), m_server->Served().version);
    EXPECT_EQ(testing_support::ReadFile(Cache() / "catalog.json"), testing_support::ReadFile(m_server->root() / "catalog.json"));

    // With the server stopped before the restart, the second initialisation can succeed only from
    // the catalogue files kept in the cache folder.
    m_server->Stop();
    Restart();
    init = Await(Addressables::InitializeAsync());
    EXPECT_EQ(init.Status(), AsyncOperationStatus::Succeeded) << init.OperationException();
    EXPECT_TRUE(Addressables::IsInitialized());
}

TEST_F(AddressablesTest, EachEngineHasItsOwnSettingsAndCatalogue) {
    ASSERT_EQ(Await(Addressables::InitializeAsync()).Status(), AsyncOperationStatus::Succeeded);
    {
        // While this second engine lives, the static Addressables calls refer to it and find
        // nothing set. When the block ends they refer to the outer engine again.
        engine::Engine inner;
        EXPECT_FALSE(Addressables::IsInitialized());
        EXPECT_EQ(Addressables::RemoteBase(), "");
        EXPECT_EQ(Addressables::CatalogVersion(), "");
        // Changes the inner engine's path on purpose: if settings were shared, the check of
        // RemoteBase() after the block would see this address.
        Addressables::SetRemoteLoadPath("http://127.0.0.1:1");
    }
    EXPECT_TRUE(Addressables::IsInitialized());
    EXPECT_EQ(Addressables::RemoteBase(), m_server->base());
    EXPECT_EQ(Addressables::CatalogVersion(), m_server->Served().version);
}

TEST_F(AddressablesTest, InitialisationWithoutNetworkOrCopyFailsAndALaterRequestTriesAgain) {
    // Replaces the path from SetUp with an address where no server is expected to answer. The
    // cache folder has no catalogue yet either, so neither source is left.
    Addressables::SetRemoteLoadPath("http://127.0.0.1:1");
    auto init = Await(Addressables::InitializeAsync());
    EXPECT_EQ(init.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(init.OperationException().find("[Addressables]"), std::string::npos) << init.OperationException();
    EXPECT_FALSE(Addressables::IsInitialized());

    // The network is back: the next operation initialises again.
    Addressables::SetRemoteLoadPath(m_server->base());
    // No InitializeAsync here: the size request has to initialise by itself, and a size above zero
    // shows that it then read a catalogue.
    EXPECT_GT(SizeOf("lb_miro"), 0);
}

TEST_F(AddressablesTest, RemoteLoadPathReadsNamedValuesAtInitialisation) {
    // Counts how often the variable is evaluated: not when the path is set, then once during
    // initialisation. A value that becomes known late can therefore still be registered in time.
    int reads = 0;
    Addressables::RegisterPathVariable("Server.base", [&] {
        ++reads;
        return m_server->base();
    });
    Addressables::SetRemoteLoadPath("{Server.base}");
    EXPECT_EQ(reads, 0);
    Await(Addressables::InitializeAsync());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(Addressables::RemoteBase(), m_server->base());

    // The first engine has already resolved its path, so a fresh one is needed to see an unknown
    // name being resolved.
    Restart();
    Addressables::SetRemoteLoadPath("{Nobody.knows}");
    auto init = Await(Addressables::InitializeAsync());
    EXPECT_EQ(init.Status(), AsyncOperationStatus::Failed);
    // The unresolved name stays in the message with its braces, so that a reader of the log can
    // tell which variable was not registered.
    EXPECT_NE(init.OperationException().find("{Nobody.knows}"), std::string::npos);
}

TEST_F(AddressablesTest, DownloadReportsProgressThenEverythingIsCachedAndVerified) {
    // The label covers both stage bundles, so its download size is the sum of the two.
    const auto total = static_cast<std::int64_t>(ServedSize("miro_stage_0") + ServedSize("miro_stage_1"));
    EXPECT_EQ(SizeOf("lb_miro"), total);

    auto op = Addressables::DownloadDependenciesAsync("lb_miro");
    bool completedCalled = false;
    // The callback writes to locals of this test by reference, which holds because the handle is
    // run to its end below, before they go out of scope.
    op.Completed([&](const engine::AsyncOperationHandle<>& h) {
        completedCalled = true;
        EXPECT_EQ(h.Status(), AsyncOperationStatus::Succeeded);
    });
    EXPECT_FALSE(op.IsDone()) << "operations never end inside the call";
    std::vector<float> seen;
    ASSERT_TRUE(RunUntil(engine(), [&] {
        // The sample is taken before IsDone() is asked, so the last one belongs to the finished
        // operation and seen is not empty even if the first look ends the wait.
        seen.push_back(op.PercentComplete());
        return op.IsDone();
    }));
    ASSERT_EQ(op.Status(), AsyncOperationStatus::Succeeded) << op.OperationException();
    EXPECT_TRUE(completedCalled);
    EXPECT_EQ(op.PercentComplete(), 1.f);
    // Sorted samples mean that progress never runs backwards. It also makes the two checks below
    // enough: if the first is at least 0 and the last at most 1, so are those between.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GE(seen.front(), 0.f);
    EXPECT_LE(seen.back(), 1.f);

    // Compares digests of the files on disk, not just their presence, with what the catalogue
    // promises.
    for (const std::string bundle : {"miro_stage_0", "miro_stage_1"})
        EXPECT_EQ(makeover::content::Sha256OfFile(Cached(bundle)), m_server->Served().FindBundle(bundle)->sha256);
    EXPECT_EQ(SizeOf("lb_miro"), 0);
    EXPECT_EQ(SizeOf("miro_stage_1"), 0);
    // A bundle outside the label still counts in full, so the zeros above come from the cache and
    // not from a size query that always says 0.
    EXPECT_EQ(SizeOf("video_miro_pad_ko"), static_cast<std::int64_t>(ServedSize("video_miro_pad_ko")));

    // Nothing is fetched for a key that is cached; the handle still completes later.
    auto again = Addressables::DownloadDependenciesAsync("miro_stage_0");
    EXPECT_FALSE(again.IsDone());
    // The returned handle can be ignored: copies of a handle share one operation, so the status is
    // read from the original.
    Await(again);
    EXPECT_EQ(again.Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(AddressablesTest, TwoRequestsForOverlappingKeysShareTheDownload) {
    // Both requests are made before a frame runs, so miro_stage_0 is wanted twice while neither
    // download has finished.
    auto label = Addressables::DownloadDependenciesAsync("lb_miro");
    auto key = Addressables::DownloadDependenciesAsync("miro_stage_0");
    ASSERT_TRUE(RunUntil(engine(), [&] { return label.IsDone() && key.IsDone(); }));
    EXPECT_EQ(label.Status(), AsyncOperationStatus::Succeeded) << label.OperationException();
    EXPECT_EQ(key.Status(), AsyncOperationStatus::Succeeded) << key.OperationException();
    // The full list also rules out leftovers: one file for each bundle, and no partial file of a
    // second download.
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"catalog.hash", "catalog.json", "miro_stage_0.zip", "miro_stage_1.zip"}));
}

TEST_F(AddressablesTest, UnknownKeysHaveNoLocationsNoSizeAndNoDownload) {
    // Asking for locations is a question, so an unknown key succeeds with an empty list. Size and
    // download need content to work on, and they fail for the same key.
    auto locations = Await(Addressables::LoadResourceLocationsAsync("lb_nobody"));
    ASSERT_EQ(locations.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_TRUE(locations.Result().empty());

    auto size = Await(Addressables::GetDownloadSizeAsync("lb_nobody"));
    EXPECT_EQ(size.Status(), AsyncOperationStatus::Failed);
    EXPECT_EQ(size.OperationException(), "[Addressables] no content for key \"lb_nobody\"");
    auto download = Await(Addressables::DownloadDependenciesAsync("lb_nobody"));
    EXPECT_EQ(download.Status(), AsyncOperationStatus::Failed);
    // The catalogue is there because the first request initialised; no bundle was fetched for a
    // key that names none.
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"catalog.hash", "catalog.json"}));
}

TEST_F(AddressablesTest, LocationsOfAKeyALabelAndAnAddress) {
    auto count = [&](const std::string& key) {
        auto op = Await(Addressables::LoadResourceLocationsAsync(key));
        // No key in the test content has 999 locations, so a lookup that failed shows up as a
        // wrong count.
        return op.Status() == AsyncOperationStatus::Succeeded ? op.Result().size() : size_t(999);
    };
    EXPECT_EQ(count("miro_stage_0"), 3u);  // the key: every asset of its bundle
    // Adds up over the bundles of the label: three assets of miro_stage_0 and one of miro_stage_1.
    EXPECT_EQ(count("lb_miro"), 4u);
    EXPECT_EQ(count("default"), 5u);
    EXPECT_EQ(count("miro_stage_0/sprites/foam"), 1u);

    auto one = Await(Addressables::LoadResourceLocationsAsync("miro_stage_0/sprites/foam"));
    const engine::ResourceLocation& loc = one.Result().front();
    EXPECT_EQ(loc.bundle, "miro_stage_0");
    // The address leaves out the extension, while the location carries the full path inside the
    // archive.
    EXPECT_EQ(loc.entry, "sprites/foam.txt");
    EXPECT_EQ(loc.internalId, m_server->base() + "/bundles/miro_stage_0.zip");
}

// A cached file that no longer matches the catalogue is never used: the next start finds it,
// deletes it and counts it as still to download, and the download brings a good copy.
TEST_F(AddressablesTest, DamagedCachedBundleIsDeletedAndFetchedAgain) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
    };
    // The first case keeps the file's size, so a check of the length alone would miss it. The
    // other two change the size, down to nothing at all.
    const std::vector<Case> cases{
        {"one byte changed", [](const fs::path& f) { addressables_test::FlipByte(f, fs::file_size(f) / 2); }},
        {"cut short, as by a crash", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 3); }},
        {"emptied", [](const fs::path& f) { fs::resize_file(f, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Download("miro_stage_1");
        c.damage(Cached("miro_stage_1"));
        // The damage is done between two runs, so it is the next start that has to notice it.
        Restart();
        // This request must come before the check that the file is gone: it is what initialises
        // the new engine, and the cached files are looked at then.
        EXPECT_EQ(SizeOf("miro_stage_1"), static_cast<std::int64_t>(ServedSize("miro_stage_1")));
        EXPECT_FALSE(fs::exists(Cached("miro_stage_1")));
        // Also leaves a good copy behind, so the Download at the top of the next case finds the
        // bundle cached and goes straight on to damage it.
        Download("miro_stage_1");
        EXPECT_EQ(SizeOf("miro_stage_1"), 0);
    }
}

TEST_F(AddressablesTest, DamagedFileIsNotLoadedEvenWithinOneRun) {
    Download("miro_stage_0");
    auto first = Await(Addressables::LoadAssetAsync<engine::Template>("miro_stage_0"));
    ASSERT_EQ(first.Status(), AsyncOperationStatus::Succeeded);
    // The asset is let go before the file is cut. While somebody held it, the second load could be
    // answered from memory and would not look at the file.
    first.Release();
    // There is no Restart here, so the check made at start-up cannot be what finds this; the load
    // itself has to.
    fs::resize_file(Cached("miro_stage_0"), 10);

    // Whoever loads it next gets a fresh, verified copy instead of the damaged file.
    auto again = Await(Addressables::LoadAssetAsync<engine::Template>("miro_stage_0"));
    ASSERT_EQ(again.Status(), AsyncOperationStatus::Succeeded) << again.OperationException();
    EXPECT_EQ(fs::file_size(Cached("miro_stage_0")), ServedSize("miro_stage_0"));
}

// What the server sends must match the catalogue before it takes a cached file's name.
TEST_F(AddressablesTest, BundleThatDoesNotMatchTheCatalogueIsNeverKept) {
    // The catalogue is read first, so the client holds the size and digest of the good bundle
    // before the served file is swapped.
    Await(Addressables::InitializeAsync());
    const fs::path served = m_server->root() / "bundles" / "miro_stage_1.zip";
    const std::string good = testing_support::ReadFile(served);

    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = good;
    // Flips one bit in the middle of the archive: the length stays the same and the digest does
    // not.
    flipped[flipped.size() / 2] ^= 0x20;
    const std::vector<Case> cases{{"same size, other bytes", flipped},
                                  {"longer than promised", good + std::string(64, 'x')},
                                  {"shorter", good.substr(0, good.size() / 2)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written straight over the served file, without Rebuild(), so the catalogue goes on
        // promising the good bytes.
        testing_support::WriteFile(served, c.bytes);
        auto op = Await(Addressables::DownloadDependenciesAsync("miro_stage_1"));
        EXPECT_EQ(op.Status(), AsyncOperationStatus::Failed);
        EXPECT_NE(op.OperationException().find("miro_stage_1"), std::string::npos) << op.OperationException();
        EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"catalog.hash", "catalog.json"})) << "no partial file left";
    }
    testing_support::WriteFile(served, good);
    // The failures before leave no mark: once the server sends the right bytes, the same key
    // downloads in the same run.
    Download("miro_stage_1");
    EXPECT_EQ(SizeOf("miro_stage_1"), 0);
}

// A refused bundle is fetched again a bounded number of times, with pauses, before the request
// fails; a server that is mended in the meantime is not given up on.
TEST_F(AddressablesTest, RefusedBundleIsTriedAgainAFewTimes) {
    Await(Addressables::InitializeAsync());
    const fs::path served = m_server->root() / "bundles" / "miro_stage_1.zip";
    const std::string good = testing_support::ReadFile(served);
    std::string corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0x01;
    // The served file stays corrupt through all attempts of the first request, so that one has to
    // use them up.
    testing_support::WriteFile(served, corrupt);

    auto op = Await(Addressables::DownloadDependenciesAsync("miro_stage_1"));
    EXPECT_EQ(op.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(op.OperationException().find("SHA-256"), std::string::npos) << op.OperationException();
    // Three attempts make two retries, since the first attempt is not one.
    EXPECT_EQ(Retries(), 2) << LogText();
    EXPECT_TRUE(HasLineContaining("(attempt 3 of 3)")) << LogText();

    // Mended while the download waits for its second attempt.
    Addressables::SetRetryPolicy(3, 0.5);
    auto again = Addressables::DownloadDependenciesAsync("miro_stage_1");
    // The count stood at 2, so 3 means that the new request has failed once and is waiting out its
    // pause. The half second set above leaves room to put the good file back before the second
    // attempt.
    ASSERT_TRUE(RunUntil(engine(), [&] { return Retries() == 3; }));
    testing_support::WriteFile(served, good);
    again = Await(again);
    EXPECT_EQ(again.Status(), AsyncOperationStatus::Succeeded) << again.OperationException();
    // Still 3: the second attempt succeeded and asked for no other.
    EXPECT_EQ(Retries(), 3);
    EXPECT_EQ(SizeOf("miro_stage_1"), 0);
}

// Whatever stands where the cache keeps a bundle or its partial file (a folder, with files in it)
// is cleared away, and a cache folder that went is made again.
TEST_F(AddressablesTest, CacheRecoversFromWhatStandsInItsPlace) {
    Await(Addressables::InitializeAsync());
    // The name of a partial file contains the first 16 digits of the bundle's digest, as in
    // miro_stage_1.zip.<16 digits>.part, so the second case needs the digest to put its folder in
    // exactly that place.
    const std::string sha = m_server->Served().FindBundle("miro_stage_1")->sha256;
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const std::vector<Case> cases{
        {"a folder in place of the bundle",
         [&] { testing_support::WriteFile(Cached("miro_stage_1") / "inside.txt", "x"); }},
        {"a folder in place of its partial file",
         [&] { testing_support::WriteFile(Cache() / ("miro_stage_1.zip." + sha.substr(0, 16) + ".part") / "x", "x"); }},
        {"the cache folder removed", [&] { fs::remove_all(Cache()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the good copy that the case before left. Otherwise a folder could not be put in
        // its place, and with a cached bundle nothing would be fetched, so its partial file would
        // not be needed. The handle is dropped; the two frames below give the operation time to
        // run.
        Addressables::ClearDependencyCacheAsync("miro_stage_1");
        RunFrames(2);
        c.damage();
        Download("miro_stage_1");
        // Asks for a regular file because mere existence would also be true of the folder that
        // stood there.
        EXPECT_TRUE(fs::is_regular_file(Cached("miro_stage_1")));
        EXPECT_EQ(fs::file_size(Cached("miro_stage_1")), ServedSize("miro_stage_1"));
        EXPECT_EQ(SizeOf("miro_stage_1"), 0);
    }

    // A file where the cache folder should be: every attempt fails, saying why, until it is gone.
    fs::remove_all(Cache());
    // Removing the folder took the catalogue files too, but this engine has already read them, so
    // the request gets as far as writing the bundle and fails there.
    testing_support::WriteFile(Cache(), "not a folder");
    auto op = Await(Addressables::DownloadDependenciesAsync("miro_stage_1"));
    EXPECT_EQ(op.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(op.OperationException().find("cannot write"), std::string::npos) << op.OperationException();
    // With the file gone, the download has to make the folder again before it can write.
    fs::remove(Cache());
    Download("miro_stage_1");
}

TEST_F(AddressablesTest, MissingBundleOrServerFailsTheDownload) {
    Await(Addressables::InitializeAsync());
    // Only one of the label's two bundles is missing: the operation fails as a whole, yet the
    // other bundle is kept and need not be fetched again.
    fs::remove(m_server->root() / "bundles" / "miro_stage_1.zip");
    auto op = Await(Addressables::DownloadDependenciesAsync("lb_miro"));
    EXPECT_EQ(op.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(op.OperationException().find("404"), std::string::npos) << op.OperationException();
    EXPECT_TRUE(fs::exists(Cached("miro_stage_0"))) << "the bundle that did arrive is kept";

    // The catalogue is already loaded, so what fails here is the fetch of the bundle, not the
    // initialisation. The key is one that is not cached, or there would be nothing to fetch.
    m_server->Stop();
    op = Await(Addressables::DownloadDependenciesAsync("video_miro_pad_ko"));
    EXPECT_EQ(op.Status(), AsyncOperationStatus::Failed);
}

TEST_F(AddressablesTest, CatalogueCheckFindsChangesOnlyWhenThereAreSome) {
    Await(Addressables::InitializeAsync());
    auto check = Await(Addressables::CheckForCatalogUpdates());
    ASSERT_EQ(check.Status(), AsyncOperationStatus::Succeeded) << check.OperationException();
    EXPECT_TRUE(check.Result().empty());
    m_server->Rebuild();  // the same sources give the same catalogue
    EXPECT_TRUE(Await(Addressables::CheckForCatalogUpdates()).Result().empty());

    // Both bundles are cached before the change, so that the sizes after the update show which of
    // them went out of date.
    Download("lb_miro");
    const std::string oldVersion = Addressables::CatalogVersion();
    // Changes the source of one bundle only. Its template gets a child whose name the load further
    // down looks for.
    testing_support::WriteFile(m_server->content() / "miro_stage_1" / "miro_stage_1.json",
                               R"({ "name": "miro_stage_1", "children": [ { "name": "HairContent2" } ] })");
    m_server->Rebuild();
    check = Await(Addressables::CheckForCatalogUpdates());
    // The result names the catalogues that have changed, and it is passed on unchanged to
    // UpdateCatalogs.
    ASSERT_EQ(check.Result().size(), 1u);
    EXPECT_EQ(Addressables::CatalogVersion(), oldVersion) << "checking changes nothing";

    auto update = Await(Addressables::UpdateCatalogs(check.Result()));
    ASSERT_EQ(update.Status(), AsyncOperationStatus::Succeeded) << update.OperationException();
    EXPECT_EQ(update.Result(), check.Result());
    EXPECT_EQ(Addressables::CatalogVersion(), m_server->Served().version);
    EXPECT_NE(Addressables::CatalogVersion(), oldVersion);
    EXPECT_EQ(SizeOf("miro_stage_0"), 0) << "an unchanged bundle stays cached";
    // The new catalogue has another digest for this bundle, so the old copy no longer counts and
    // the full new size is due.
    EXPECT_EQ(SizeOf("miro_stage_1"), static_cast<std::int64_t>(ServedSize("miro_stage_1")));
    EXPECT_TRUE(Await(Addressables::CheckForCatalogUpdates()).Result().empty());

    // No restart and no explicit download: the load goes by the updated catalogue and fetches the
    // new bundle itself.
    auto stage = Await(Addressables::LoadAssetAsync<engine::Template>("miro_stage_1"));
    ASSERT_EQ(stage.Status(), AsyncOperationStatus::Succeeded) << stage.OperationException();
    EXPECT_EQ(stage.Result()->root()["children"][0]["name"], "HairContent2");

    // An update naming other catalogues leaves this one alone.
    EXPECT_TRUE(Await(Addressables::UpdateCatalogs({"elsewhere"})).Result().empty());
}

TEST_F(AddressablesTest, CatalogueThatCannotBeTrustedIsRefusedAndTheOldOneStays) {
    Await(Addressables::InitializeAsync());
    const std::string version = Addressables::CatalogVersion();
    // The cached copy is remembered as well as the version, because a refused catalogue must not
    // reach the disk either, where the next start would read it.
    const std::string keptJson = testing_support::ReadFile(Cache() / "catalog.json");
    const fs::path root = m_server->root();
    const std::string goodJson = testing_support::ReadFile(root / "catalog.json");

    struct Case {
        const char* what;
        std::string json;
        std::string hash;  // empty: the hash of json
        const char* message;
    };
    // The first three cases come with the right hash for their text, so they pass the digest check
    // and have to be caught by the parser. The last two keep the JSON readable and are caught by
    // the hash. The 24 characters replaced in the third are the length of
    // "bundles/miro_stage_1.zip".
    const std::vector<Case> cases{
        {"not JSON", "{ nope", "", "catalog.json does not parse"},
        {"JSON of another shape", R"({"format": 2, "keys": {}})", "", "catalog.json does not parse"},
        {"a path that leaves the cache",
         std::string(goodJson).replace(goodJson.find("bundles/miro_stage_1.zip"), 24, "../../etc/miro_stage_1.zip"), "",
         "catalog.json does not parse"},
        {"hash of something else", goodJson + " ", makeover::content::Sha256Hex("other"), "does not match catalog.hash"},
        {"no digest in the hash file", goodJson, "hello", "catalog.hash is not a SHA-256 digest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written by hand into the served folder; Rebuild() would produce a
        // matching pair again.
        testing_support::WriteFile(root / "catalog.json", c.json);
        testing_support::WriteFile(root / "catalog.hash", c.hash.empty() ? makeover::content::Sha256Hex(c.json) : c.hash);
        auto update = Await(Addressables::UpdateCatalogs());
        EXPECT_EQ(update.Status(), AsyncOperationStatus::Failed);
        EXPECT_NE(update.OperationException().find(c.message), std::string::npos) << update.OperationException();
        EXPECT_EQ(Addressables::CatalogVersion(), version);
        EXPECT_EQ(testing_support::ReadFile(Cache() / "catalog.json"), keptJson);
    }
}

TEST_F(AddressablesTest, DamagedCatalogueCopyIsDroppedAtTheNextStart) {
    Await(Addressables::InitializeAsync());
    // Only the JSON is overwritten. catalog.hash stays as it was, and the mismatch between the two
    // is what the next start finds.
    testing_support::WriteFile(Cache() / "catalog.json", "{ damaged");
    // With a server running, a new catalogue could be fetched and would hide the fact that the
    // copy was dropped.
    m_server->Stop();
    Restart();
    auto init = Await(Addressables::InitializeAsync());
    EXPECT_EQ(init.Status(), AsyncOperationStatus::Failed) << "no copy to trust and no server";
    EXPECT_FALSE(fs::exists(Cache() / "catalog.json"));
    EXPECT_TRUE(HasLine("[Addressables] catalog.json does not match catalog.hash (cached copy dropped)")) << LogText();
}

TEST_F(AddressablesTest, ClearingAKeyDeletesItsCachedBundlesOnly) {
    Download("lb_miro");
    Download("video_miro_pad_ko");
    auto clear = Await(Addressables::ClearDependencyCacheAsync("lb_miro"));
    ASSERT_EQ(clear.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_TRUE(clear.Result());
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{"catalog.hash", "catalog.json", "video_miro_pad_ko.zip"}));
    EXPECT_EQ(SizeOf("lb_miro"), static_cast<std::int64_t>(ServedSize("miro_stage_0") + ServedSize("miro_stage_1")));
    // An unknown key does not fail the operation as such; the answer false says that nothing was
    // cleared.
    EXPECT_FALSE(Await(Addressables::ClearDependencyCacheAsync("lb_nobody")).Result());
}

TEST_F(AddressablesTest, TemplateLoadsByKeyDownloadingItsBundleFirst) {
    auto load = Addressables::LoadAssetAsync<engine::Template>("miro_stage_0");
    Await(load);
    ASSERT_EQ(load.Status(), AsyncOperationStatus::Succeeded) << load.OperationException();
    auto stage = load.Result();
    EXPECT_EQ(stage->name(), "miro_stage_0");
    // Names the bundle and the entry in it, divided by a colon. Parse errors use the same form, so
    // a message leads to the file.
    EXPECT_EQ(stage->file(), "bundles/miro_stage_0.zip:miro_stage_0.json");
    EXPECT_TRUE(fs::exists(Cached("miro_stage_0")));

    engine::GameObject* go = stage->Instantiate();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name, "miro_stage_0(Clone)");
    // A child from the template, found by name in the scene: Instantiate built the whole tree, not
    // just the root.
    EXPECT_NE(engine::GameObject::Find("WashPhysics"), nullptr);

    // The same asset while someone holds it; by its long address too.
    auto again = Await(Addressables::LoadAssetAsync<engine::Template>("miro_stage_0/miro_stage_0"));
    // Compares pointers, not contents: two addresses of one asset must give one shared object and
    // not two equal ones.
    EXPECT_EQ(again.Result().get(), stage.get());
    EXPECT_EQ(Addressables::LoadCached<engine::Template>("miro_stage_0").get(), stage.get());

    // Releasing empties this handle only. The asset is still owned by stage, and reading the
    // result through the empty handle throws instead of returning something stale.
    again.Release();
    EXPECT_FALSE(again.IsValid());
    EXPECT_THROW(again.Result(), std::logic_error);
}

TEST_F(AddressablesTest, LoadFailuresSayWhy) {
    // A type local to this test, so no loader can have been registered for it elsewhere.
    struct Unregistered {};
    struct Case {
        const char* what;
        // A function rather than a handle, so that the load starts when its case runs and not
        // while the list is being built.
        std::function<engine::AsyncOperationHandle<std::shared_ptr<const void>>()> load;
        std::string message;
    };
    // Turns a handle of any asset type into one of a common type, so that loads of different types
    // fit into one list. A new operation is made, and the callback passes on the result or the
    // error. The callback holds the shared state by value, which keeps it alive until the original
    // load ends.
    auto as = [](auto handle) {
        auto out = std::make_shared<engine::detail::OperationState<std::shared_ptr<const void>>>();
        handle.Completed([out](auto h) {
            if (h.Status() == AsyncOperationStatus::Succeeded)
                out->Succeed(h.Result());
            else
                out->Fail(h.OperationException());
        });
        return engine::AsyncOperationHandle<std::shared_ptr<const void>>(out);
    };
    const std::vector<Case> cases{
        {"unknown key", [&] { return as(Addressables::LoadAssetAsync<engine::Template>("miro_stage_9")); },
         "[Addressables] no asset for key \"miro_stage_9\""},
        {"a label is not an asset", [&] { return as(Addressables::LoadAssetAsync<engine::Template>("lb_miro")); },
         "[Addressables] no asset for key \"lb_miro\""},
        {"type without a loader", [&] { return as(Addressables::LoadAssetAsync<Unregistered>("miro_stage_0")); },
         "cannot be loaded as"},
        {"entry the type does not read",
         [&] { return as(Addressables::LoadAssetAsync<engine::Template>("miro_stage_0/sprites/foam")); },
         "[Addressables] miro_stage_0:sprites/foam.txt cannot be loaded as engine::Template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto op = Await(c.load());
        EXPECT_EQ(op.Status(), AsyncOperationStatus::Failed);
        EXPECT_NE(op.OperationException().find(c.message), std::string::npos) << op.OperationException();
    }
    // Two of the cases name assets that do exist in miro_stage_0. They are refused because of
    // their type, before their bundle is asked for.
    EXPECT_FALSE(fs::exists(Cached("miro_stage_0"))) << "nothing is fetched for a load that cannot work";
}

TEST_F(AddressablesTest, TemplateThatDoesNotParseFailsItsLoad) {
    // The text breaks off in the middle of an object. After the Rebuild() the bundle itself
    // matches its digest, so the download succeeds and the parser is the one to fail.
    testing_support::WriteFile(m_server->content() / "miro_stage_1" / "miro_stage_1.json", "{ \"name\": ");
    m_server->Rebuild();
    auto op = Await(Addressables::LoadAssetAsync<engine::Template>("miro_stage_1"));
    EXPECT_EQ(op.Status(), AsyncOperationStatus::Failed);
    EXPECT_NE(op.OperationException().find("bundles/miro_stage_1.zip:miro_stage_1.json: does not parse"),
              std::string::npos)
        << op.OperationException();
}

TEST_F(AddressablesTest, RegisteredLoadersReadTheirEntryAndTheRestOfTheBundleOnly) {
    std::string escaped;
    // The loader captures a local by reference, so it must not be run after this test has
    // returned.
    engine::AddressableLoaders::Register<Note>(
        {".txt"}, [&](std::string_view bytes, const engine::AddressableEntry& entry) -> std::shared_ptr<const Note> {
            if (entry.name() == "foam_list") {
                // A list names other entries of its bundle; a path out of it is refused.
                try {
                    // Caught here inside the loader so that the load goes on; the message is kept
                    // and checked at the end.
                    entry.ReadEntry("../miro_stage_1/miro_stage_1.json");
                } catch (const engine::AddressablesError& e) {
                    escaped = e.what();
                }
                // Loads another entry of the same type from within a loader. This calls the loader
                // again, but for "foam" it takes the plain branch below, so the nesting ends
                // there.
                auto first = entry.Load<Note>("miro_stage_0/sprites/foam");
                // The first line of the list is the path of another entry. That entry's text is
                // "foam spot" with a line break, the bar follows, and then the name of the note
                // loaded above, which gives "foam spot\n|foam". A list without a line break would
                // be taken whole.
                return std::make_shared<const Note>(
                    Note{entry.ReadEntry(std::string(bytes.substr(0, bytes.find('\n')))) + "|" + (first ? first->name : ""),
                         entry.name()});
            }
            return std::make_shared<const Note>(Note{std::string(bytes), entry.name()});
        });
    Download("miro_stage_0");
    auto list = Await(Addressables::LoadAssetAsync<Note>("miro_stage_0/sprites/foam_list"));
    ASSERT_EQ(list.Status(), AsyncOperationStatus::Succeeded) << list.OperationException();
    EXPECT_EQ(list.Result()->text, "foam spot\n|foam");
    EXPECT_EQ(escaped, "[Addressables] miro_stage_0: entry path \"../miro_stage_1/miro_stage_1.json\" would leave the bundle");
}

TEST_F(AddressablesTest, PrewarmBuildsOffTheMainThreadAndTheLoadTakesWhatItBuilt) {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> calls;  // entry name, built on the main thread
    engine::AddressableLoaders::Register<Note>(
        {".txt"}, [&](std::string_view bytes, const engine::AddressableEntry& entry) -> std::shared_ptr<const Note> {
            {
                // The loader may run on several threads at once, and they all append to the same
                // vector. The block ends before the note is made, so the lock is not held for
                // longer than the append.
                std::lock_guard lock(mutex);
                calls.emplace_back(entry.name(), engine::MainThread::IsMainThread());
            }
            // Fails one entry while it is built ahead. The prewarm as a whole must still succeed,
            // and the error must wait for whoever asks for this entry.
            if (entry.name() == "foam_list") throw engine::AddressablesError("[Addressables] refused " + entry.name());
            return std::make_shared<const Note>(Note{std::string(bytes), entry.name()});
        });
    // Without this mark a loader counts as one for the main thread, and a prewarm could not run it
    // on another.
    engine::AddressableLoaders::MarkAnyThread<Note>();
    Download("miro_stage_0");
    auto warm = Await(Addressables::PrewarmAsync("miro_stage_0"));
    EXPECT_EQ(warm.Status(), AsyncOperationStatus::Succeeded);
    // At least the two notes of the bundle. The vector can be read without the lock here because
    // the prewarm has ended and no thread is building any more.
    ASSERT_GE(calls.size(), 2u);
    for (const auto& [name, onMain] : calls) EXPECT_FALSE(onMain) << name;
    // The mark to measure by: the two loads that follow must not raise it, as the note and the
    // error are both waiting.
    const size_t built = calls.size();

    auto foam = Addressables::LoadCached<Note>("miro_stage_0/sprites/foam");
    ASSERT_TRUE(foam);
    EXPECT_EQ(foam->text, "foam spot\n");
    // What failed ahead is reported by the load that asks, once, without building it again.
    EXPECT_EQ(Addressables::LoadCached<Note>("miro_stage_0/sprites/foam_list"), nullptr);
    const std::string log = LogText();
    size_t said = 0;
    for (size_t at = log.find("[Addressables] refused foam_list"); at != std::string::npos;
         at = log.find("[Addressables] refused foam_list", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << log;
    // Neither load ran the loader: one took the finished note and the other took the stored
    // failure.
    EXPECT_EQ(calls.size(), built);
    // Taken once: dropped by the game, the asset is built again, now on the main thread.
    foam.reset();
    ASSERT_TRUE(Addressables::LoadCached<Note>("miro_stage_0/sprites/foam"));
    // The prewarm gave its copy away with the first load, so after the last owner dropped it there
    // was nothing to hand out, and the loader ran once more.
    ASSERT_EQ(calls.size(), built + 1);
    EXPECT_TRUE(calls.back().second);
}

TEST_F(AddressablesTest, APrewarmBuildsOnlyTheEntriesItsFilterWants) {
    std::mutex mutex;
    std::vector<std::string> built;
    engine::AddressableLoaders::Register<Note>(
        {".txt"}, [&](std::string_view bytes, const engine::AddressableEntry& entry) -> std::shared_ptr<const Note> {
            std::lock_guard lock(mutex);
            // The path within the bundle, with folder and extension, which is the same form that
            // the filter receives.
            built.push_back(entry.path());
            return std::make_shared<const Note>(Note{std::string(bytes), entry.name()});
        });
    engine::AddressableLoaders::MarkAnyThread<Note>();
    Download("miro_stage_0");
    std::vector<std::string> offered;
    // Refuses one entry and accepts the others. It also notes what it was asked, so the test can
    // tell an entry that was refused from one that was not offered.
    auto warm = Await(Addressables::PrewarmAsync("miro_stage_0", [&offered](std::string_view path) {
        offered.emplace_back(path);
        return !path.ends_with("foam_list.txt");
    }));
    EXPECT_EQ(warm.Status(), AsyncOperationStatus::Succeeded);
    EXPECT_NE(std::find(offered.begin(), offered.end(), "sprites/foam_list.txt"), offered.end());
    // Stops here when nothing was built, as the last line of the test reads built.back().
    ASSERT_FALSE(built.empty());
    EXPECT_NE(std::find(built.begin(), built.end(), "sprites/foam.txt"), built.end());
    EXPECT_EQ(std::find(built.begin(), built.end(), "sprites/foam_list.txt"), built.end());
    // What was left out still loads, built when it is asked for.
    ASSERT_TRUE(Addressables::LoadCached<Note>("miro_stage_0/sprites/foam_list"));
    // The refused entry comes last in the list, so it was built by the load above and not by the
    // prewarm.
    EXPECT_EQ(built.back(), "sprites/foam_list.txt");
}

TEST_F(AddressablesTest, APacedPrewarmTakesTheSameFramesHoweverFastItsThreadsAre) {
    // Fourteen entries (thirteen notes and the bundle's template): a paced frame waits for four of
    // them, so the prewarm ends at the fourth.
    for (int i = 0; i < 11; ++i)
        std::ofstream(m_server->content() / "miro_stage_0" / "sprites" / ("n" + std::to_string(i) + ".txt")) << i;
    // The bundle now holds the two notes it had, the eleven new ones n0 to n10, and the template.
    // Each new note contains its own number without a line break, which the loads below compare
    // with.
    m_server->Rebuild();
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> calls;  // entry name, built on the main thread
    engine::AddressableLoaders::Register<Note>(
        {".txt"}, [&](std::string_view bytes, const engine::AddressableEntry& entry) -> std::shared_ptr<const Note> {
            const bool onMain = engine::MainThread::IsMainThread();
            {
                std::lock_guard lock(mutex);
                calls.emplace_back(entry.name(), onMain);
            }
            // Refuses to be built off the main thread. The call is recorded before the throw, so
            // n7 counts among the thirteen, and its second build on the main thread makes the
            // fourteenth.
            if (entry.name() == "n7" && !onMain) throw engine::AddressablesMainThreadOnly("[Addressables] main only");
            return std::make_shared<const Note>(Note{std::string(bytes), entry.name()});
        });
    engine::AddressableLoaders::MarkAnyThread<Note>();
    Download("miro_stage_0");
    // Counts under the lock because the threads may still be adding calls while the test looks.
    auto built = [&] {
        std::lock_guard lock(mutex);
        return calls.size();
    };

    auto warm = Addressables::PrewarmAsync("miro_stage_0");
    // Stands for one paced frame and returns once four entries are done. The fourteen entries are
    // used up as 4, 8, 12 and 14, which is why the fourth call ends the prewarm.
    Addressables::PacePrewarm();
    EXPECT_GE(built(), 3u);  // four assets, of which the bundle's template may be one
    // The threads are done long before the paced frames are: that must not end the prewarm early.
    ASSERT_TRUE(RunUntil(engine(), [&] { return built() == 13u; }));
    // Ordinary frames do not move a paced prewarm on. They leave it unfinished although its work
    // is done, so its length depends on the number of paced frames and not on the speed of the
    // machine.
    RunFrames(3);
    EXPECT_FALSE(warm.IsDone());
    Addressables::PacePrewarm();
    Addressables::PacePrewarm();
    EXPECT_FALSE(warm.IsDone());
    Addressables::PacePrewarm();
    EXPECT_TRUE(warm.IsDone());
    EXPECT_EQ(warm.Status(), AsyncOperationStatus::Succeeded);
    // The attempt at n7 is in this list too: it ran on another thread and was turned down there.
    for (const auto& [name, onMain] : calls) EXPECT_FALSE(onMain) << name;

    // Ready ones are taken as they are; the one its loader keeps for the main thread is built there,
    // with no error said.
    auto n3 = Addressables::LoadCached<Note>("miro_stage_0/sprites/n3");
    ASSERT_TRUE(n3);
    EXPECT_EQ(n3->text, "3");
    EXPECT_EQ(built(), 13u);
    auto n7 = Addressables::LoadCached<Note>("miro_stage_0/sprites/n7");
    ASSERT_TRUE(n7);
    EXPECT_EQ(n7->text, "7");
    ASSERT_EQ(built(), 14u);
    EXPECT_TRUE(calls.back().second);
    // An entry kept for the main thread is not a failure, so its message must not turn up in the
    // log.
    EXPECT_EQ(LogText().find("main only"), std::string::npos) << LogText();
}

TEST_F(AddressablesTest, AnAheadPrewarmHoldsWhatItBuiltUntilTheStageAfterItsOwnHasStarted) {
    for (const char* name : {"a", "b", "c"})
        std::ofstream(m_server->content() / "miro_stage_0" / "sprites" / (std::string(name) + ".txt")) << name;
    // The new files are closed as soon as each statement above ends, so their text is on disk when
    // the bundle is made.
    m_server->Rebuild();
    std::mutex mutex;
    std::vector<std::string> built;
    engine::AddressableLoaders::Register<Note>(
        {".txt"}, [&](std::string_view bytes, const engine::AddressableEntry& entry) -> std::shared_ptr<const Note> {
            std::lock_guard lock(mutex);
            built.push_back(entry.name());
            return std::make_shared<const Note>(Note{std::string(bytes), entry.name()});
        });
    engine::AddressableLoaders::MarkAnyThread<Note>();
    Download("miro_stage_0");
    using Held = std::vector<std::string>;
    // Asks for one stage's addresses and waits until the request has ended. The held list can then
    // be compared without a race with the threads.
    auto ahead = [&](std::vector<std::string> addresses) {
        auto warm = Await(Addressables::PrewarmAheadAsync(addresses));
        EXPECT_EQ(warm.Status(), AsyncOperationStatus::Succeeded);
    };

    // Stage 1's art, built while the opening plays; a name of no asset is passed over.
    ahead({"miro_stage_0/sprites/a", "miro_stage_0/sprites/a", "miro_stage_0/no_such", "nothing"});
    // The address given twice is built and held once, and the unknown names neither fail the
    // request nor appear in the list.
    EXPECT_EQ(Addressables::HeldByPrewarm(), Held({"sprites/a.txt"}));
    // Stage 1 takes it; stage 2's is built (b). Stage 2 shows "a" too: in use, it is not built
    // again but held, so that it outlives stage 1's objects when the change drops them.
    auto a = Addressables::LoadCached<Note>("miro_stage_0/sprites/a");
    ASSERT_TRUE(a);
    // Loading an asset takes it out of the hold: from here the local variable owns it.
    EXPECT_TRUE(Addressables::HeldByPrewarm().empty());
    ahead({"miro_stage_0/sprites/a", "miro_stage_0/sprites/b", "miro_stage_0/sprites/foam"});
    EXPECT_EQ(Addressables::HeldByPrewarm(), Held({"sprites/a.txt", "sprites/b.txt", "sprites/foam.txt"}));
    const Note* first = a.get();
    // Drops the last reference outside the hold, as the end of stage 1 would.
    a.reset();
    a = Addressables::LoadCached<Note>("miro_stage_0/sprites/a");
    // The same object as before, so the hold kept it alive. The list of builds at the end confirms
    // it, with "a" in it once.
    EXPECT_EQ(a.get(), first);
    ASSERT_TRUE(Addressables::LoadCached<Note>("miro_stage_0/sprites/b"));
    // Both loads took their asset out, although the one for "b" was dropped at once. What remains
    // is what nobody loaded.
    EXPECT_EQ(Addressables::HeldByPrewarm(), Held({"sprites/foam.txt"}));
    // Stage 2 never took "foam": it stays while stage 2 plays, and goes once stage 3's art is asked for.
    ahead({"miro_stage_0/sprites/c", "miro_stage_0/sprites/foam"});
    EXPECT_EQ(Addressables::HeldByPrewarm(), Held({"sprites/c.txt", "sprites/foam.txt"}));
    // "foam" has been held since the second request, so it goes now, even though the third request
    // named it again. "c" came with the third and stays for one more. "a" is still owned by the
    // local variable, so it is held without another build.
    ahead({"miro_stage_0/sprites/a"});
    EXPECT_EQ(Addressables::HeldByPrewarm(), Held({"sprites/a.txt", "sprites/c.txt"}));
    // Threads finish in no fixed order, so the names are sorted before they are compared.
    std::sort(built.begin(), built.end());
    EXPECT_EQ(built, Held({"a", "b", "c", "foam"}));  // each once
    // A new game's opening drops everything held.
    Await(Addressables::PrewarmAsync("miro_stage_1"));
    EXPECT_TRUE(Addressables::HeldByPrewarm().empty());
}

TEST_F(AddressablesTest, AStoppedPrewarmStillEndsAndKeepsNothing) {
    // Atomic because the loader runs on other threads while the test reads the count.
    std::atomic<int> built{0};
    engine::AddressableLoaders::Register<Note>(
        {".txt"}, [&](std::string_view bytes, const engine::AddressableEntry& entry) -> std::shared_ptr<const Note> {
            ++built;
            return std::make_shared<const Note>(Note{std::string(bytes), entry.name()});
        });
    engine::AddressableLoaders::MarkAnyThread<Note>();
    Download("miro_stage_0");
    auto first = Addressables::PrewarmAsync("miro_stage_0");
    // The second request stops the first one, which is still open because no frame has run. Its
    // own bundle was not downloaded, so it is done at once.
    auto second = Addressables::PrewarmAsync("miro_stage_1");  // nothing of its own to build
    EXPECT_TRUE(second.IsDone());
    // A stopped prewarm still has to end, or code waiting for it would wait for ever.
    ASSERT_TRUE(RunUntil(engine(), [&] { return first.IsDone(); }));
    // Read after the first prewarm has ended, so no thread can raise the count between this line
    // and the comparison.
    const int before = built.load();
    ASSERT_TRUE(Addressables::LoadCached<Note>("miro_stage_0/sprites/foam"));
    EXPECT_EQ(built.load(), before + 1);  // built again: the stopped prewarm's copy was dropped
}

TEST_F(AddressablesTest, LoadingFromTheCacheNeedsNoNetwork) {
    // Brings in the catalogue as well as the bundles. The restarted engine needs both, since
    // without a catalogue it could not tell which bundle the key belongs to.
    Download("lb_miro");
    m_server->Stop();
    Restart();
    auto stage = Await(Addressables::LoadAssetAsync<engine::Template>("miro_stage_1"));
    ASSERT_EQ(stage.Status(), AsyncOperationStatus::Succeeded) << stage.OperationException();
    EXPECT_EQ(stage.Result()->name(), "miro_stage_1");
    // Not cached and no network: a plain failure.
    EXPECT_EQ(Await(Addressables::LoadAssetAsync<engine::Template>("video_miro_pad_ko")).Status(),
              AsyncOperationStatus::Failed);
    // LoadCached answers at once and does not download: a bundle that is not there gives null and
    // a line in the log, not a failed operation.
    EXPECT_EQ(Addressables::LoadCached<engine::Template>("video_miro_pad_ko"), nullptr);
    EXPECT_TRUE(HasLine("[Addressables] bundle video_miro_pad_ko is not in the cache")) << LogText();
}

TEST_F(AddressablesTest, NextFrameAsyncResumesATaskOneFrameLater) {
    std::vector<int> frames;
    // The vector is passed as a parameter, not captured. The lambda object is gone after this
    // statement while its coroutine is still suspended, so a capture would refer to a dead object.
    // The parameter refers to frames, which outlives the task.
    auto task = [](std::vector<int>& out) -> engine::Task<> {
        for (int i = 0; i < 3; ++i) {
            co_await engine::NextFrameAsync{};
            out.push_back(engine::Time::frameCount);
        }
    }(frames);
    // Five frames leave room for the three resumptions wherever the first one falls.
    RunFrames(5);
    ASSERT_TRUE(task.IsDone());
    ASSERT_EQ(frames.size(), 3u);
    // Checks the distance between frames and not their numbers, since the count at which the task
    // starts is not fixed here.
    EXPECT_EQ(frames[1], frames[0] + 1);
    EXPECT_EQ(frames[2], frames[1] + 1);
}

}  // namespace
