#pragma once
// Small builders for the SDK's own screens. A screen is written as a template tree (the same JSON
// the engine's template files hold) and instantiated, so its objects, images, texts and buttons are
// the engine's ordinary UI and every touch, mouse click and screenshot treats them as such.
// Positions are pixels of the 1920x1080 reference screen, from its centre.
#include <string>

#include "platform/Json.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace Kestrano::Tid::ui {

using Json = engine::Json;

/// Resource folder of the SDK's pictures.
constexpr const char* kSpriteRoot = "Account/";

/// A centred rectangle at (x, y) of size (w, h).
Json At(float x, float y, float w, float h);
/// The whole parent.
Json Fill();
Json Node(const std::string& name, Json rect, Json components = Json::array(), Json children = Json::array());
Json ImageComponent(const std::string& sprite, const std::string& color = "#FFFFFF", bool sliced = false);
Json TextComponent(const std::string& text, int size, const std::string& color, const std::string& align = "MiddleCenter",
                   bool bold = false);
Json ButtonComponent();
/// A button: picture, label child "txt".
Json ButtonNode(const std::string& name, Json rect, const std::string& label, const std::string& sprite,
                int fontSize, const std::string& textColor = "#FFFFFF");
/// The root of a screen: an overlay canvas on the popup layer at `order`, scaled from 1920x1080,
/// a dimmed backdrop that takes every touch, then `children`.
Json ScreenRoot(const std::string& name, int order, Json children);

/// Makes sure taps reach the UI: an event system in the active scene when none is running (the
/// first scenes have none of their own).
void EnsureEventSystem();
/// Instantiates a tree as a root object that survives scene changes.
engine::GameObject* Build(const std::string& name, const Json& root);

/// The component on the descendant at `path` ("panel/btn_ok"), or null.
engine::Button* FindButton(engine::GameObject& root, const std::string& path);
engine::Text* FindText(engine::GameObject& root, const std::string& path);

}  // namespace Kestrano::Tid::ui
