#pragma once
// Sprites as assets: built-in resources (PNG files and shape descriptors,
// "Sprites/foam" -> Sprites/foam.png or Sprites/foam.sprite.json), entries of
// downloaded bundles, and the sprite values that templates write.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Json.h"
#include "platform/render/Sprite.h"

namespace engine {

class LoadContext;

/// Teaches Resources (and the bundle loaders) to make sprites (idempotent).
void RegisterSpriteLoaders();

/// The sprite at `path`: a built-in resource, else the asset of that address in a downloaded
/// bundle, so that templates can name the art of the content they come with. A shape sprite
/// "ui/btn_check.sprite.json" of key "miro_art" is found as "miro_art/ui/btn_check" (and by its
/// full address "miro_art/ui/btn_check.sprite"). Null when neither has it.
SpritePtr LoadSpriteAsset(const std::string& path);

/// A sprite from the bytes of a file: a shape descriptor when the name ends in
/// ".json", else a picture (PNG). Null after one error line naming `name`.
SpritePtr SpriteFromBytes(std::string_view bytes, const std::string& name);

/// The sprite in a built-in file, made as Resources makes it (trimmed); null after one error line.
SpritePtr LoadSpriteFile(const std::string& file);
/// The same from a thread other than the main one; nothing, quietly, for a shape with lettering
/// (which only the main thread can set).
std::optional<SpritePtr> LoadSpriteFileOffMainThread(const std::string& file);

/// The sprite a template value names (a resource path or a bundle address). A value that names
/// nothing reports one line through `error` and gives the placeholder, so the
/// mistake shows on screen; null (no sprite) stays null.
SpritePtr ResolveSpriteReference(const Json& value, const std::function<void(const std::string&)>& error);
/// The same, reporting through the template's context at its current path.
SpritePtr LoadSpriteReference(const Json& value, LoadContext& ctx);

}  // namespace engine
