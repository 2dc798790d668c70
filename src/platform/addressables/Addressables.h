#pragma once
// Downloadable content found by text keys through a remote catalogue.
//
// The content server holds catalog.json, catalog.hash (its SHA-256) and the
// bundles the catalogue names, under one base address: the remote load path.
// The catalogue and every bundle are kept in the cache folder
// (<persistent data>/bundles unless set), and a cached file is used only after
// it matched the catalogue's size and SHA-256. A download goes to a temporary
// name, is checked, and only then renamed into place, so a half-written or
// damaged file is never loaded; a cached file that fails the check (or
// anything else standing at its place, such as a folder) is deleted and
// fetched again at the next request. A bundle download that fails is tried
// again a few times, with a growing pause, before the request fails; a part
// of it that arrived before a transfer was cut off is continued, not fetched again.
//
// Names accepted wherever a key is asked for: a download key ("miro_stage_0"),
// a label carried by several keys ("lb_miro", "default") or an asset address
// ("miro_stage_0", "miro_stage_0/sprites/foam"). Loads take an address.
//
// Every operation returns a handle at once and completes in a later frame's
// continuation phase; operations started before initialisation has finished
// wait for it. Everything here runs on the main thread.
//
// Settings, catalogue and memory caches belong to the current engine: a new
// engine starts with none of them (the files in the cache folder stay).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/addressables/AsyncOperation.h"

namespace engine {

/// Where an asset lives: what a location query answers.
struct ResourceLocation {
    std::string primaryKey;  ///< the asset's first address
    std::string bundle;      ///< the bundle that holds it
    std::string entry;       ///< its path inside the bundle
    std::string internalId;  ///< the bundle's remote address
};

class Addressables {
public:
    // ---- settings --------------------------------------------------------
    /// The remote load path, read when initialisation runs. "{Name}" parts are replaced by the value
    /// of the path variable of that name (see RegisterPathVariable).
    static void SetRemoteLoadPath(std::string pattern);
    /// A named value for the remote load path, evaluated at initialisation.
    static void RegisterPathVariable(std::string name, std::function<std::string()> value);
    /// The cache folder; empty (the default) means <persistent data>/bundles, fixed at initialisation.
    static void SetCacheFolder(std::string dir);

    /// How often a bundle download is tried before it fails (at least 1; 3 by default) and the pause
    /// before the second attempt in seconds (1 by default), doubled before each further one.
    static void SetRetryPolicy(int attempts, double firstDelaySeconds);

    /// The base address in use (after initialisation), without a trailing "/".
    static const std::string& RemoteBase();
    /// The cache folder in use (after initialisation).
    static const std::string& CacheFolder();
    /// True once a catalogue is loaded.
    static bool IsInitialized();
    /// The loaded catalogue's content version; empty before one is loaded.
    static std::string CatalogVersion();

    // ---- catalogue -------------------------------------------------------
    /// Resolves the remote load path and loads the catalogue: the cached one when it is intact,
    /// else the remote one. Fails when neither can be had. Later calls return the first operation
    /// while it runs or after it succeeded; after a failure they try again.
    static AsyncOperationHandle<void> InitializeAsync();
    /// Asks the content server whether its catalogue differs from the loaded one: the ids of the
    /// catalogues that have updates (empty: none). Fails when the server cannot be asked.
    static AsyncOperationHandle<std::vector<std::string>> CheckForCatalogUpdates();
    /// Downloads and loads the remote catalogue when `catalogIds` is empty or names it; results in
    /// the ids that were updated. A catalogue that does not match its hash or does not parse is a
    /// failure, and the one in use stays.
    static AsyncOperationHandle<std::vector<std::string>> UpdateCatalogs(std::vector<std::string> catalogIds = {});

    // ---- bundles ---------------------------------------------------------
    /// Deletes the cached bundles that `key` depends on; true when the key was known.
    static AsyncOperationHandle<bool> ClearDependencyCacheAsync(const std::string& key);
    /// The assets that `key` names (every asset of a key's or a label's bundles, or the one asset of
    /// an address); empty when the catalogue does not know it.
    static AsyncOperationHandle<std::vector<ResourceLocation>> LoadResourceLocationsAsync(const std::string& key);
    /// Bytes still to download for `key`; 0 when everything is cached. Fails for an unknown key.
    static AsyncOperationHandle<std::int64_t> GetDownloadSizeAsync(const std::string& key);
    /// Fetches every bundle of `key` that is not cached; PercentComplete follows the bytes. Fails
    /// for an unknown key, and when any bundle cannot be fetched or does not match the catalogue.
    static AsyncOperationHandle<void> DownloadDependenciesAsync(const std::string& key);

    // ---- assets ----------------------------------------------------------
    /// The asset of type T at `address`, its bundle fetched first when it is not cached. Fails for an
    /// unknown address, a type without a loader for that entry, or an entry that does not load.
    template <class T>
    static AsyncOperationHandle<std::shared_ptr<const T>> LoadAssetAsync(const std::string& address) {
        auto state = std::make_shared<detail::OperationState<std::shared_ptr<const T>>>();
        LoadAny(std::type_index(typeid(T)), address,
                [state](std::shared_ptr<const void> asset, std::string error) {
                    if (asset)
                        state->Succeed(std::static_pointer_cast<const T>(std::move(asset)));
                    else
                        state->Fail(std::move(error));
                },
                &state->progress);
        return AsyncOperationHandle<std::shared_ptr<const T>>(state);
    }
    /// The asset of type T at `address` from a bundle that is already cached, built now; null when the
    /// catalogue, the cache or the loader cannot give it (the reason goes to the error log).
    template <class T>
    static std::shared_ptr<const T> LoadCached(const std::string& address) {
        return std::static_pointer_cast<const T>(LoadCachedAny(std::type_index(typeid(T)), address, true));
    }

    /// Builds ahead, on a few threads of its own, the assets of `key`'s cached bundles whose loaders
    /// may run off the main thread (decoded sound, rasterized sprites), so that the loads that follow
    /// find them ready instead of holding up a frame. What it built is held until a load takes it or
    /// the next PrewarmAsync starts (a new game). Completes on the main thread and never fails: what does not build
    /// here (or may only be built on the main thread) is built and reported by the load that asks
    /// for it, as it would have been without the prewarm.
    /// With `wanted`, only the entries whose path (inside their bundle) it accepts are built: what
    /// the game will not ask for in this run (another language's speech) would only be held.
    static AsyncOperationHandle<void> PrewarmAsync(const std::string& key,
                                                   std::function<bool(std::string_view path)> wanted = {});
    /// The same for the assets at `addresses` (of cached bundles; names of no asset are passed
    /// over), asked for while the game shows something else: what a game will show next (its next
    /// stage). What is in use or already held is not built again. What earlier prewarms built and no
    /// load has taken stays held, except what the ahead prewarm before the last one built: so what
    /// is built for a stage lives until that stage has taken it and the next one has started.
    /// With `sameStage`, it adds to what the last ahead prewarm was for (the next stage's art, asked
    /// for once its templates were built ahead) and drops nothing.
    static AsyncOperationHandle<void> PrewarmAheadAsync(const std::vector<std::string>& addresses,
                                                        bool sameStage = false);
    /// The entry paths the prewarm holds now (built, not yet taken by a load), sorted.
    static std::vector<std::string> HeldByPrewarm();
    /// Where the asset of `address` lives, from the loaded catalogue; nothing when it names none.
    static std::optional<ResourceLocation> Locate(const std::string& address);
    /// Waits for the running prewarm and takes what it built now.
    static void FinishPrewarm();
    /// For a run on a simulated clock, once a frame while it waits for the prewarm: waits until a
    /// few more of its assets (a fixed number, whichever they are) are built, and takes them all
    /// with the last ones. How many frames a prewarm lasts then depends on its assets only, never
    /// on how fast the threads were, and a frame waits for a few assets at most.
    static void PacePrewarm();

    /// Ends a handle's claim on its operation and result.
    template <class T>
    static void Release(AsyncOperationHandle<T>& handle) {
        handle.Release();
    }

    // Internal: untyped load used by the template above and by loaders.
    using LoadCallback = std::function<void(std::shared_ptr<const void>, std::string)>;
    static void LoadAny(std::type_index type, const std::string& address, LoadCallback done,
                        std::function<float()>* progress);
    static std::shared_ptr<const void> LoadCachedAny(std::type_index type, const std::string& address, bool logErrors);
};

}  // namespace engine
