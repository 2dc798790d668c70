/*
 * Registers the sprite component and the sprite loaders on the first call; later calls return
 * without doing anything.
 */
#include "platform/ComponentRegistry.h"
#include "platform/render/SpriteAssets.h"
#include "platform/render/SpriteRenderer.h"

namespace engine {

void RegisterRenderComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Instance().Register<SpriteRenderer>("SpriteRenderer");
    RegisterSpriteLoaders();
}

}  // namespace engine
