/*
 * Builds screens as JSON trees and turns them into live objects. Callers combine the node and
 * component builders, wrap the result with ScreenRoot and pass it to Build, which sees to an event
 * system, instantiates the tree and keeps it across scene changes. FindButton and FindText then
 * reach into the result by the same node names, so renaming a node also means changing the paths
 * that look it up.
 */
#include "services/account/TIDUi.h"

#include "platform/GameObject.h"
#include "platform/Template.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Text.h"

namespace Kestrano::Tid::ui {

// Both anchors sit on the parent's centre, so sizeDelta is the full size whatever the parent
// measures: At(0, 100, 400, 80) is 400 by 80, centred 100 units from the middle.
Json At(float x, float y, float w, float h) {
    return Json{{"anchorMin", {0.5, 0.5}}, {"anchorMax", {0.5, 0.5}}, {"pivot", {0.5, 0.5}},
                {"anchoredPosition", {x, y}}, {"sizeDelta", {w, h}}};
}

// With the anchors on opposite corners sizeDelta is added to the parent's size, so zero means an
// exact fit.
Json Fill() { return Json{{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 0.5}}, {"sizeDelta", {0, 0}}}; }

Json Node(const std::string& name, Json rect, Json components, Json children) {
    Json node{{"name", name}, {"rect", std::move(rect)}, {"components", std::move(components)}};
    if (!children.empty()) node["children"] = std::move(children);
    return node;
}

// An empty sprite name leaves the key out, which gives a plain block of the colour.
Json ImageComponent(const std::string& sprite, const std::string& color, bool sliced) {
    Json image{{"type", "Image"}, {"color", color}};
    if (!sprite.empty()) image["sprite"] = std::string(kSpriteRoot) + sprite;
    if (sliced) image["imageType"] = "Sliced";
    return image;
}

// raycastTarget is off so that a label lying over a button leaves the touch to the button's image.
Json TextComponent(const std::string& text, int size, const std::string& color, const std::string& align, bool bold) {
    return Json{{"type", "Text"},     {"text", text},        {"fontSize", size},        {"color", color},
                {"alignment", align}, {"raycastTarget", false}, {"fontStyle", bold ? "Bold" : "Normal"}};
}

Json ButtonComponent() { return Json{{"type", "Button"}, {"transition", "ColorTint"}}; }

Json ButtonNode(const std::string& name, Json rect, const std::string& label, const std::string& sprite, int fontSize,
                const std::string& textColor) {
    return Node(name, std::move(rect), Json::array({ImageComponent(sprite, "#FFFFFF", true), ButtonComponent()}),
                Json::array({Node("txt", Fill(), Json::array({TextComponent(label, fontSize, textColor, "MiddleCenter",
                                                                            true)}))}));
}

Json ScreenRoot(const std::string& name, int order, Json children) {
    // The backdrop goes first so that it lies beneath the children. Unlike the labels it does not
    // turn raycastTarget off, because it has to catch touches meant for the game.
    Json all = Json::array({Node("dim", Fill(), Json::array({Json{{"type", "Image"}, {"color", {0.08, 0.05, 0.18, 0.6}}}}))});
    for (auto& child : children) all.push_back(std::move(child));
    // A match of 1 scales by height alone: at 1280x720 the factor is 720 / 1080, so a button 300
    // units wide covers 200 pixels.
    Json root{{"name", name},
              {"rect", Json::object()},
              {"components",
               Json::array({Json{{"type", "Canvas"},
                                 {"renderMode", "ScreenSpaceOverlay"},
                                 {"sortingLayerName", "Popup"},
                                 {"sortingOrder", order}},
                            Json{{"type", "CanvasScaler"},
                                 {"uiScaleMode", "ScaleWithScreenSize"},
                                 {"referenceResolution", {1920, 1080}},
                                 {"matchWidthOrHeight", 1}},
                            Json{{"type", "GraphicRaycaster"}}})},
              {"children", std::move(all)}};
    return root;
}

void EnsureEventSystem() {
    if (engine::EventSystem::current()) return;
    engine::Template events("EventSystem", "",
                           Json{{"name", "EventSystem"},
                                {"components", Json::array({Json{{"type", "EventSystem"}},
                                                            Json{{"type", "StandaloneInputModule"}}})}});
    events.Instantiate(nullptr, /*keepName=*/true);
}

engine::GameObject* Build(const std::string& name, const Json& root) {
    EnsureEventSystem();
    engine::Template screen(name, "", root);
    engine::GameObject* go = screen.Instantiate(nullptr, /*keepName=*/true);
    // A null from Instantiate is handed on to the caller, who has to check for it.
    if (go) engine::DontDestroyOnLoad(*go);
    return go;
}

engine::Button* FindButton(engine::GameObject& root, const std::string& path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::Button>() : nullptr;
}

engine::Text* FindText(engine::GameObject& root, const std::string& path) {
    engine::Transform* t = root.transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
}

}  // namespace Kestrano::Tid::ui
