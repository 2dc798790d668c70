#include "platform/SceneManager.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

#include "platform/Application.h"
#include "platform/Debug.h"
#include "platform/JsonLimits.h"
#include "platform/LoadContext.h"
#include "platform/Resources.h"
#include "platform/SpritePreload.h"
#include "platform/Template.h"
#include "platform/World.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
struct Pending {
    std::shared_ptr<AsyncOperation::State> state;
};
std::deque<std::shared_ptr<AsyncOperation::State>> g_pending;
std::vector<std::function<void(Scene, LoadSceneMode)>> g_listeners;
// The pictures of the scene at the front of the queue, made on threads while it loads.
SpritePreload g_preload;
// A window's frames go on while the last pictures (lettering, main thread only) are made, this
// long a frame.
constexpr double kLetteringSliceSeconds = 0.004;

std::string SceneFile(const std::string& name) {
    std::string n = Resources::NormalizePath(name);
    if (n.empty() || n.find('/') != std::string::npos) return {};
    return (fs::path(Resources::Root()) / "Scenes" / (n + ".json")).string();
}

std::shared_ptr<Json> ParseSceneFile(const std::string& name) {
    std::string file = SceneFile(name);
    const auto text = Resources::ReadFile(file);
    if (!text) return nullptr;
    try {
        auto j = std::make_shared<Json>(ParseJsonWithin(*text, kContentLimits));
        if (!j->is_object()) {
            Debug::LogError("[Resources] " + file + ": /: a scene must be a JSON object");
            return nullptr;
        }
        return j;
    } catch (const std::exception& e) {
        // The scene still loads, empty: the rest of the game keeps running.
        Debug::LogError("[Resources] " + file + ": does not parse: " + e.what());
        return std::make_shared<Json>(Json::object());
    }
}

void Activate(const std::string& name, const Json& data, LoadSceneMode mode) {
    World& w = World::Current();
    if (mode == LoadSceneMode::Single) {
        for (int h : w.LoadedScenes())
            if (h != w.persistentScene()) w.UnloadScene(h);
    }
    int handle = w.CreateScene(name, SceneManager::BuildIndexOf(name));
    if (mode == LoadSceneMode::Single || !w.GetActiveScene().IsValid()) w.SetActiveScene(handle);
    std::vector<Ref<GameObject>> roots;
    {
        World::HookHold hold(w);
        std::string file = SceneFile(name);
        LoadContext ctx(file, nullptr);
        if (auto it = data.find("objects"); it != data.end() && it->is_array()) {
            for (size_t i = 0; i < it->size(); ++i) {
                ctx.SetRoot(nullptr);
                GameObject* go = BuildNode((*it)[i], ctx, "/objects/" + std::to_string(i), nullptr, handle);
                if (go) roots.emplace_back(go);
            }
            ctx.SetRoot(roots.empty() ? nullptr : roots.front().get());
        }
        ctx.ResolveAll();
    }
    for (auto& r : roots)
        if (r) w.ActivateTree(*r);
    Scene scene = w.GetScene(handle);
    for (auto& fn : std::vector(g_listeners)) World::Guard([&] { fn(scene, mode); });
}
}  // namespace

std::vector<std::string> SceneManager::BuildList() {
    std::vector<std::string> out;
    fs::path list = fs::path(Resources::Root()) / "Scenes" / "BuildSettings.json";
    std::ifstream in(list);
    if (in) {
        try {
            Json j = Json::parse(in);
            for (auto& s : j.at("scenes")) out.push_back(s.get<std::string>());
            return out;
        } catch (const std::exception& e) {
            Debug::LogError("[Resources] " + list.string() + ": does not parse: " + e.what());
        }
    }
    std::error_code ec;
    for (auto& e : fs::directory_iterator(fs::path(Resources::Root()) / "Scenes", ec))
        if (e.path().extension() == ".json" && e.path().stem() != "BuildSettings")
            out.push_back(e.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

int SceneManager::BuildIndexOf(const std::string& name) {
    auto list = BuildList();
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool SceneManager::SceneExists(const std::string& name) {
    std::string f = SceneFile(name);
    std::error_code ec;
    return !f.empty() && fs::is_regular_file(f, ec);
}

AsyncOperation SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!SceneExists(name)) {
        Debug::LogError("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return {};
    }
    auto state = std::make_shared<AsyncOperation::State>();
    state->sceneName = name;
    state->mode = mode;
    g_pending.push_back(state);
    return AsyncOperation(state);
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) { LoadSceneAsync(name, mode); }

void SceneManager::Process() {
    // One load at a time, in the order asked; each one is read in one frame
    // and activated in that frame or a later one, once allowed.
    while (!g_pending.empty()) {
        auto state = g_pending.front();
        if (!state->parsed) {
            state->data = ParseSceneFile(state->sceneName);
            state->parsed = true;
            if (!state->data) {
                state->failed = true;
                g_pending.pop_front();
                state->progress = 1;
                state->Complete();
                continue;
            }
            // The scene's pictures are made on threads while it waits, not in its first frame.
            std::vector<std::string> sprites;
            SpritePreload::CollectSpriteNames(*std::static_pointer_cast<Json>(state->data), sprites);
            g_preload.Start(sprites);
            state->progress = Application::isHeadless ? 0.9f : 0.5f;
        }
        // In a window the scene is ready once its pictures are. A run on the simulated clock
        // takes them when the scene activates, so its frames never depend on the threads.
        if (!Application::isHeadless) {
            if (!g_preload.ThreadsDone() || !g_preload.Finish(kLetteringSliceSeconds)) return;
            state->progress = 0.9f;
        }
        if (!state->allowSceneActivation) return;
        g_pending.pop_front();
        g_preload.Finish();
        // Held until the scene's objects hold them, so that no release of unused assets drops them.
        const std::vector<SpritePtr> pictures = g_preload.TakeKept();
        auto data = std::static_pointer_cast<Json>(state->data);
        Activate(state->sceneName, *data, state->mode);
        state->data.reset();
        state->progress = 1;
        state->Complete();
        return;  // the next load goes on in the next frame
    }
}

bool SceneManager::ActivateNow(const std::string& name, LoadSceneMode mode) {
    auto data = ParseSceneFile(name);
    if (!data) return false;
    Activate(name, *data, mode);
    return true;
}

bool SceneManager::IsLoading() { return !g_pending.empty(); }

Scene SceneManager::GetActiveScene() { return World::Current().GetActiveScene(); }

Scene SceneManager::GetSceneByName(const std::string& name) {
    World& w = World::Current();
    for (int h : w.LoadedScenes()) {
        Scene s = w.GetScene(h);
        if (s.name == name) return s;
    }
    return {};
}

void SceneManager::AddSceneLoadedListener(std::function<void(Scene, LoadSceneMode)> fn) {
    g_listeners.push_back(std::move(fn));
}

void SceneManager::ClearListeners() { g_listeners.clear(); }

void SceneManager::Reset() {
    g_preload.Stop();
    g_preload.TakeKept();
    g_pending.clear();
    g_listeners.clear();
}

}  // namespace engine
