#pragma once
// Built-in resources under assets/Resources, loaded by path without extension
// ("Common/Sounds/btn", "UI/Loading/LoadingCanvas"). Assets are immutable and
// shared; the cache drops the ones nobody holds in UnloadUnusedAssets.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Task.h"

namespace engine {

class Resources {
public:
    using AnyAsset = std::shared_ptr<const void>;
    using Loader = std::function<AnyAsset(const std::string& file, const std::string& path)>;

    /// The bytes of a file (a resource's file or any other), or nothing after the one error line
    /// "[Resources] <file>: cannot be read".
    static std::optional<std::string> ReadFile(const std::string& file);

    /// The folder that holds the built-in resources (assets/Resources).
    static void SetRoot(std::string dir);
    static const std::string& Root();
    /// A further folder searched after the root, in the order added (assets
    /// generated at build time, such as synthesized speech).
    static void AddSearchRoot(std::string dir);
    /// Takes a folder added with AddSearchRoot out of the search again (nothing for another one).
    static void RemoveSearchRoot(const std::string& dir);
    static std::vector<std::string> SearchRoots();

    /// Teaches the resources how to read T from files with these extensions
    /// (tried in order, e.g. {".png", ".sprite.json"}).
    template <class T>
    static void RegisterLoader(std::vector<std::string> extensions,
                               std::function<std::shared_ptr<const T>(const std::string& file, const std::string& path)> fn) {
        AddLoader(std::type_index(typeid(T)), std::move(extensions),
                  [fn = std::move(fn)](const std::string& f, const std::string& p) -> AnyAsset { return fn(f, p); });
    }

    /// The asset at `path`, or null when there is none (or it does not load).
    template <class T>
    static std::shared_ptr<const T> Load(const std::string& path) {
        return std::static_pointer_cast<const T>(LoadAny(std::type_index(typeid(T)), path));
    }

    /// Keeps `asset`, made elsewhere (off the main thread, say) from FileFor<T>(path) as T's loader
    /// makes it, as the asset at `path`, as Load would have kept it. One already kept stays; the
    /// kept one is returned.
    template <class T>
    static std::shared_ptr<const T> Adopt(const std::string& path, std::shared_ptr<const T> asset) {
        return std::static_pointer_cast<const T>(AdoptAny(std::type_index(typeid(T)), path, std::move(asset)));
    }
    /// True when any asset file exists at `path`, whatever its type.
    static bool Exists(const std::string& path);
    /// The file that holds the asset at `path` for type T, or empty.
    template <class T>
    static std::string FileFor(const std::string& path) {
        return FindFile(std::type_index(typeid(T)), path);
    }

    template <class T>
    class Request;
    /// Loads in the continuation phase of a later frame.
    template <class T>
    static Request<T> LoadAsync(const std::string& path);

    /// Drops the cached assets that nobody else holds; returns how many.
    static int UnloadUnusedAssets();
    /// The same for the assets of type T only (the renderer's texture budget).
    template <class T>
    static int UnloadUnused() {
        return UnloadUnused(std::type_index(typeid(T)));
    }
    /// Forgets every cached asset (tests).
    static void ClearCache();
    static size_t CachedCount();

    /// Keeps paths inside the resources folder: no "..", no absolute paths.
    static std::string NormalizePath(const std::string& path);

private:
    static int UnloadUnused(std::optional<std::type_index> type);
    static void AddLoader(std::type_index type, std::vector<std::string> exts, Loader fn);
    static AnyAsset LoadAny(std::type_index type, const std::string& path);
    static AnyAsset AdoptAny(std::type_index type, const std::string& path, AnyAsset asset);
    static std::string FindFile(std::type_index type, const std::string& path);
};

template <class T>
class Resources::Request {
public:
    struct State : AsyncCompletion {
        std::shared_ptr<const T> asset;
    };
    Request() : m_state(std::make_shared<State>()) {}

    bool IsDone() const { return m_state->IsDone(); }
    void OnCompleted(std::function<void()> fn) { m_state->OnCompleted(std::move(fn)); }
    std::shared_ptr<const T> asset() const { return m_state->asset; }
    std::shared_ptr<const T> GetResult() const { return m_state->asset; }
    float progress() const { return IsDone() ? 1.f : 0.f; }
    auto operator co_await() { return CompletionAwaiter<Request>{*this}; }

    std::shared_ptr<State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

template <class T>
Resources::Request<T> Resources::LoadAsync(const std::string& path) {
    Request<T> req;
    auto state = req.state();
    MainThread::Post([state, path] {
        state->asset = Load<T>(path);
        state->Complete();
    });
    return req;
}

}  // namespace engine
