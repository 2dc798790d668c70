/*
 * Checks a JSON descriptor, draws it at pixel scale and wraps the result as a sprite. LoadFile
 * reads the text and hands it to FromString, which parses it and calls FromJson, and that calls
 * Rasterize. A bad descriptor leaves Rasterize as an exception; FromJson catches it, logs it once
 * and returns null, so the outer functions pass the null on without logging again.
 */
#include "platform/render/ShapeSprite.h"

// The loader reads the descriptor's canvas keys here; the rest has a file each:
// ShapeFields.h checks the keys, ShapeLayers.h draws the layers through
// ShapePainter.h with the paints of ShapePaint.h, ShapePathData.h reads path data.
#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <sstream>

#include "platform/Debug.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/ShapeFields.h"
#include "platform/render/ShapeLayers.h"
#include "platform/render/ShapePainter.h"
#include "platform/render/TextEngine.h"

namespace engine {
namespace {

using json = nlohmann::json;
using shapedesc::Context;
using shapedesc::DescriptorError;
using shapedesc::Fields;
using shapedesc::Painter;

constexpr int kMaxCanvas = 4096;

SpritePtr Rasterize(const json& desc, const std::string& name, TextEngine& text) {
    Fields f(desc, "descriptor");
    const Vec2f size = f.Vec("size");
    const float scale = f.Num("scale", 1.0f);
    if (scale <= 0 || scale > 16) f.Fail("'scale' must be in (0, 16]");
    // Rounds up to whole pixels, but the small subtraction lets a product such as 64.00001 stay
    // 64, where 64.5 becomes 65.
    const int w = static_cast<int>(std::ceil(size.x * scale - 1e-4f)), h = static_cast<int>(std::ceil(size.y * scale - 1e-4f));
    if (size.x <= 0 || size.y <= 0 || w > kMaxCanvas || h > kMaxCanvas)
        f.Fail(fmt::format("'size' times 'scale' must be between 1 and {} pixels", kMaxCanvas));
    const Vec2f pivot = f.Vec("pivot", {0.5f, 0.5f});
    const float ppu = f.Num("pixelsPerUnit", 100.0f);
    if (ppu <= 0) f.Fail("'pixelsPerUnit' must be positive");
    std::optional<SpriteBorder> border;
    if (f.Has("border")) {
        const json& b = f.Raw("border");
        if (!b.is_array() || b.size() != 4 || !b[0].is_number()) f.Fail("'border' must be [left, bottom, right, top]");
        // Border widths are scaled to canvas pixels and rounded to the nearest, so 8 at scale 1.5
        // is 12. Only b[0] had its type checked above; a string in another place makes get throw,
        // which FromJson catches.
        auto px = [&](std::size_t i) { return static_cast<int>(std::lround(b[i].get<float>() * scale)); };
        border = SpriteBorder{px(0), px(1), px(2), px(3)};
    }
    const json& layers = f.Raw("layers");
    f.Finish();

    // A size times scale of less than 0.0001 comes out as 0 above, so at least one pixel is kept.
    // The painter holds a reference to the target, so the target is declared first.
    RenderTarget target(std::max(1, w), std::max(1, h));
    Painter painter(target, text);
    DrawLayers(layers, Context{PixelTransform::Scale(scale, scale), 1.0f, "layers"}, painter, text);
    // Pixels per unit grow with the scale, so the sprite's size in units stays put: 100 wide at
    // scale 2 is 200 pixels at 200 per unit, still 1 unit.
    return std::make_shared<const Sprite>(name, target.ToTexture(), target.Bounds(), pivot, ppu * scale, border);
}

void LogFailure(const std::string& name, const std::string& reason) {
    Debug::LogError(fmt::format("Failed to load shape sprite '{}': {}", name, reason));
}

}  // namespace

SpritePtr ShapeSprite::FromJson(const nlohmann::json& descriptor, const std::string& name, TextEngine* text) {
    try {
        return Rasterize(descriptor, name, text ? *text : TextEngine::Shared());
    } catch (const DescriptorError& e) {
        LogFailure(name, e.what());
    } catch (const nlohmann::json::exception& e) {
        LogFailure(name, e.what());
    }
    return nullptr;
}

SpritePtr ShapeSprite::FromString(std::string_view jsonText, const std::string& name, TextEngine* text) {
    // With exceptions turned off, bad text yields a discarded value, which is tested next.
    json desc = json::parse(jsonText, nullptr, false);
    if (desc.is_discarded()) {
        LogFailure(name, "not valid JSON");
        return nullptr;
    }
    return FromJson(desc, name, text);
}

SpritePtr ShapeSprite::LoadFile(const std::string& path, TextEngine* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LogFailure(path, "cannot open the file");
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    SpritePtr sprite = FromString(ss.str(), path, text);
    if (!sprite) return nullptr;
    // Errors name the file; the sprite itself is named like a PNG sprite, by its stem.
    std::string stem = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // Cuts at the first dot, so "art/heart.shape.json" becomes "heart"; a name that starts with a
    // dot is kept whole.
    if (auto dot = stem.find('.'); dot != std::string::npos && dot > 0) stem = stem.substr(0, dot);
    return std::make_shared<const Sprite>(stem, sprite->GetTexture(), sprite->Rect(), sprite->Pivot(),
                                          sprite->PixelsPerUnit(), sprite->Border());
}

}  // namespace engine
