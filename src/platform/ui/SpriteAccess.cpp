// This file alone reads the renderer's sprite type, so that no UI file needs
// the renderer's headers next to the core transform headers.
#include "platform/ui/SpriteAccess.h"

#include "platform/render/Sprite.h"
#include "platform/render/SpriteAssets.h"

namespace engine {

bool GetSpriteMetrics(const Sprite* sprite, UISpriteMetrics& out) {
    if (!sprite) return false;
    const PixelRect& r = sprite->Rect();
    out.size = {static_cast<float>(r.w), static_cast<float>(r.h)};
    out.pixelsPerUnit = sprite->PixelsPerUnit() > 0 ? sprite->PixelsPerUnit() : 100.f;
    out.left = out.bottom = out.right = out.top = 0;
    if (const auto& b = sprite->Border()) {
        out.left = static_cast<float>(b->left);
        out.bottom = static_cast<float>(b->bottom);
        out.right = static_cast<float>(b->right);
        out.top = static_cast<float>(b->top);
    }
    return true;
}

std::shared_ptr<const Sprite> LoadUISprite(const std::string& path, LoadContext& ctx) {
    if (path.empty()) return nullptr;
    auto sprite = LoadSpriteAsset(path);
    if (!sprite) ReportLoadError(ctx, "no sprite at '" + path + "'");
    return sprite;
}

std::string SpriteName(const Sprite* sprite) { return sprite ? sprite->Name() : std::string(); }

}  // namespace engine
