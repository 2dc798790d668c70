#pragma once
// A UI test: a headless world on a 1920x1080 screen with helpers that build
// canvases, event systems and images, and a scripted pointer source whose
// presses, moves and releases the input module reads in the next frame.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TestWorld.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/device/Device.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerSource.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIScene.h"

namespace ui_test {

using namespace engine;

/// Pointers a test drives by hand.
class ScriptedPointers : public PointerSource {
public:
    void Down(int id, Vector2 p) { m_touches[id] = {id, p, true, false}; }
    void Move(int id, Vector2 p) { m_touches[id].position = p; }
    void Up(int id) { m_touches[id].released = true; }
    void Up(int id, Vector2 p) {
        m_touches[id].position = p;
        m_touches[id].released = true;
    }

    void MouseMove(Vector2 p) { m_mouse.position = p; }
    void MouseDown(Vector2 p) {
        m_mouse.position = p;
        m_mouse.pressed = true;
    }
    void MouseUp(Vector2 p) {
        m_mouse.position = p;
        m_mouse.released = true;
    }
    bool hasMouse = true;

    std::vector<PointerSample> Touches() override {
        std::vector<PointerSample> out;
        for (auto& [id, s] : m_touches) out.push_back(s);
        for (auto it = m_touches.begin(); it != m_touches.end();) {
            it->second.pressed = false;
            if (it->second.released)
                it = m_touches.erase(it);
            else
                ++it;
        }
        return out;
    }
    std::optional<PointerSample> Mouse() override {
        if (!hasMouse) return std::nullopt;
        PointerSample s = m_mouse;
        m_mouse.pressed = m_mouse.released = false;
        return s;
    }

private:
    std::map<int, PointerSample> m_touches;
    PointerSample m_mouse{-1, {-1000, -1000}, false, false};
};

class UITest : public testing_support::TestWorld {
protected:
    void SetUp() override {
        TestWorld::SetUp();
        // The device profile is applied to the screen on its first use; do it
        // now so that it does not replace the test's screen later.
        Device::Current();
        m_savedScreen = {Screen::width, Screen::height, Screen::dpi, Screen::safeArea};
        SetScreen(1920, 1080);
        m_previous = PointerSource::SetCurrent(&pointers);
    }
    void TearDown() override {
        PointerSource::SetCurrent(m_previous);
        TestWorld::TearDown();
        Screen::width = m_savedScreen.w;
        Screen::height = m_savedScreen.h;
        Screen::dpi = m_savedScreen.dpi;
        Screen::safeArea = m_savedScreen.safe;
    }

    static void SetScreen(int w, int h) {
        Screen::width = w;
        Screen::height = h;
        Screen::safeArea = {0, 0, static_cast<float>(w), static_cast<float>(h)};
    }

    /// A root overlay canvas that takes pointer hits.
    static Canvas* MakeCanvas(const std::string& name, const std::string& layer = "UI", int order = 0) {
        GameObject* go = GameObject::CreateUI(name);
        auto* c = go->AddComponent<Canvas>();
        c->renderMode = RenderMode::ScreenSpaceOverlay;
        c->sortingLayerName = layer;
        c->sortingOrder = order;
        go->AddComponent<GraphicRaycaster>();
        c->UpdateRootLayout();
        return c;
    }
    static EventSystem* MakeEventSystem() {
        GameObject* go = GameObject::Create("EventSystem");
        auto* es = go->AddComponent<EventSystem>();
        go->AddComponent<StandaloneInputModule>();
        return es;
    }
    /// A centre-anchored child rectangle.
    static RectTransform* MakeRect(Transform& parent, const std::string& name, Vector2 pos, Vector2 size) {
        GameObject* go = GameObject::CreateUI(name);
        go->transform().SetParent(&parent, false);
        auto* rt = static_cast<RectTransform*>(&go->transform());
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return rt;
    }
    static Image* MakeImage(Transform& parent, const std::string& name, Vector2 pos, Vector2 size) {
        RectTransform* rt = MakeRect(parent, name, pos, size);
        return rt->gameObject().AddComponent<Image>();
    }
    /// Screen pixel of a canvas point on a 1920x1080 overlay canvas of scale 1.
    static Vector2 Px(Vector2 canvasPoint) { return {canvasPoint.x + Screen::width / 2.f, canvasPoint.y + Screen::height / 2.f}; }

    void Tap(Vector2 screen, int id = 0) {
        pointers.Down(id, screen);
        RunFrames(1);
        pointers.Up(id);
        RunFrames(1);
    }

    ScriptedPointers pointers;

private:
    struct SavedScreen {
        int w, h;
        float dpi;
        Rect safe;
    } m_savedScreen{};
    PointerSource* m_previous = nullptr;
};

}  // namespace ui_test
