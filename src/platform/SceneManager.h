#pragma once
// Scenes from assets/Resources/Scenes/NAME.json:
//   { "name": "MainScene", "objects": [ ...object nodes as in templates... ] }
// The build list (the order of the scenes) is Scenes/BuildSettings.json:
//   { "scenes": ["Intro", "SplashScene", ...] }.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scene.h"
#include "platform/Task.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

/// A scene load in progress. Its progress stops at 0.9 while activation is
/// held back, and reaches 1 when the scene is active.
class AsyncOperation {
public:
    struct State : AsyncCompletion {
        std::string sceneName;
        LoadSceneMode mode = LoadSceneMode::Single;
        float progress = 0;
        bool allowSceneActivation = true;
        bool failed = false;
        int priority = 0;
        bool parsed = false;
        std::shared_ptr<void> data;
    };
    AsyncOperation() = default;
    explicit AsyncOperation(std::shared_ptr<State> s) : m_state(std::move(s)) {}

    bool valid() const { return static_cast<bool>(m_state); }
    explicit operator bool() const { return valid(); }
    bool IsDone() const { return !m_state || m_state->IsDone(); }
    bool isDone() const { return IsDone(); }
    float progress() const { return m_state ? m_state->progress : 1.f; }
    bool allowSceneActivation() const { return m_state && m_state->allowSceneActivation; }
    void SetAllowSceneActivation(bool allow) {
        if (m_state) m_state->allowSceneActivation = allow;
    }
    void OnCompleted(std::function<void()> fn) {
        if (m_state)
            m_state->OnCompleted(std::move(fn));
        else
            fn();
    }
    auto operator co_await() { return CompletionAwaiter<AsyncOperation>{*this}; }

private:
    std::shared_ptr<State> m_state;
};

class SceneManager {
public:
    /// Starts loading; the scene is read in the frame's scene phase and
    /// activated there once allowed. An unknown scene logs an error and gives
    /// an empty operation.
    static AsyncOperation LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads and activates in the scene phase of this frame.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);

    static Scene GetActiveScene();
    static Scene GetSceneByName(const std::string& name);
    static bool SceneExists(const std::string& name);
    static std::vector<std::string> BuildList();
    static int BuildIndexOf(const std::string& name);

    /// Called after a scene became active (scene, mode).
    static void AddSceneLoadedListener(std::function<void(Scene, LoadSceneMode)> fn);
    static void ClearListeners();

    /// The frame's scene phase: progress and activation of pending loads.
    static void Process();
    static bool IsLoading();
    /// Drops pending loads and listeners (a new world).
    static void Reset();

    /// Activates a scene file right now (used for the first scene at start-up).
    static bool ActivateNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
};

}  // namespace engine
