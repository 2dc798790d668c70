// makeover-picture: renders a shape-sprite descriptor into a PNG, for pictures the remote side
// serves (the event popups' pictures) that are drawn like the rest of the game's art.
//
//   makeover-picture --sprite content/.events/x.sprite.json --out server-root/events/x.png
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/JsonLimits.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/SpriteAssets.h"

int main(int argc, char** argv) {
    CLI::App cli("Renders a shape-sprite descriptor into a PNG");
    std::string spritePath, outPath;
    cli.add_option("--sprite", spritePath, "The .sprite.json descriptor")->required();
    cli.add_option("--out", outPath, "The PNG to write")->required();
    CLI11_PARSE(cli, argc, argv);

    std::string why;
    const auto text = engine::ReadFileWithin(spritePath, engine::kContentLimits.maxBytes, &why);
    if (!text) {
        std::fprintf(stderr, "makeover-picture: %s: %s\n", spritePath.c_str(), why.c_str());
        return 1;
    }
    const engine::SpritePtr sprite = engine::SpriteFromBytes(*text, std::filesystem::path(spritePath).filename().string());
    if (!sprite || !sprite->GetTexture()) {
        std::fprintf(stderr, "makeover-picture: %s is not a sprite\n", spritePath.c_str());
        return 1;
    }
    const engine::PixelRect r = sprite->Rect();
    const engine::Texture& tex = *sprite->GetTexture();
    engine::RenderTarget out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        std::memcpy(out.Row(y), tex.Pixels() + static_cast<std::size_t>(r.y + y) * tex.Width() + r.x,
                    static_cast<std::size_t>(r.w) * sizeof(std::uint32_t));
    std::filesystem::create_directories(std::filesystem::path(outPath).parent_path());
    return out.SavePng(outPath) ? 0 : 1;
}
