#pragma once
// A headless 1920x1080 world for the scene controller and its popups: small
// stand-ins for the three scenes the controller loads (the built-in assets
// still supply the loading canvas, sounds and texts), back-key presses, and a
// way to make a scene load take as long as a test needs.
#include <string>

#include "UITestSupport.h"
#include "game/core/RunGameDis.h"
#include "platform/Resources.h"
#include "platform/SceneManager.h"
#include "platform/firebase/FirebaseAnalytics.h"
#include "platform/input/Input.h"
#include "shell/PopupManager.h"
#include "shell/SceneController.h"
#include "shell/layout/ShellComponents.h"

namespace shell_test {

using namespace engine;
using Tamsel::Dev::PopupManager;
using Tamsel::Dev::SceneController;

/// Frames of 1/64 s: sums of them are exact, so a load can take exactly 2.5 s.
constexpr float kFrame = 1.f / 64.f;

class ShellSceneTest : public ui_test::UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        Tamsel::Dev::RegisterShellComponents();
        for (const char* scene : {"MainScene", "Activity", "VideoPlayer", "Holder"})
            testing_support::WriteFile(m_scenes / "Scenes" / (std::string(scene) + ".json"), SceneText(scene));
        UseResources(m_scenes.str());
        Resources::AddSearchRoot(testing_support::AssetDir() + "/Resources");
        PopupManager::lstPopups.clear();
        RunGameDis::GameLabel.clear();
        RunGameDis::Stage = Tamsel::Dev::MakeoverStage::None;
        FirebaseAnalytics::ClearCaptured();
    }

    /// A camera and one object named after the scene ("MainScene_marker").
    static std::string SceneText(const std::string& name) {
        return R"({"name": ")" + name + R"(", "objects": [
          {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
           "components": [{"type": "Camera"}]},
          {"name": ")" + name + R"(_marker"}]})";
    }

    static std::string ActiveScene() { return SceneManager::GetActiveScene().name; }

    void Frame(float dt = kFrame) { engine().Tick(dt); }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    /// Frames until no scene change runs (at most `limit`).
    void FinishChange(int limit = 2000) {
        for (int i = 0; i < limit && SceneController::IsLoading(); ++i) Frame();
        Frame();  // the activation itself
    }
    /// Down in one frame, released in the next (the frame whose end the watcher sees).
    void PressBack() {
        Input::InjectKey(KeyCode::Escape, true);
        Input::InjectKey(KeyCode::Escape, false);
        Frame();
        Frame();
    }

    /// Runs a scene change to `scene` whose background loading takes `frames` frames, as the
    /// controller counts them: a load asked for earlier holds the scene manager's queue
    /// (it serves one load at a time) until it is let go.
    void ChangeWithLoadFrames(const std::string& scene, int frames) {
        ASSERT_GE(frames, 3);
        AsyncOperation holder = SceneManager::LoadSceneAsync("Holder", LoadSceneMode::Additive);
        holder.SetAllowSceneActivation(false);
        Frame();  // the holder is read; the frame delta is now kFrame
        SceneController::LoadingScene(scene);  // counts its first frame at once
        // Two more frames pass after the holder is let go: one activates it, one reads ours.
        Frames(frames - 3);
        holder.SetAllowSceneActivation(true);
        FinishChange();
    }

    testing_support::TempDir m_scenes;
};

}  // namespace shell_test
