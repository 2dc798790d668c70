#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/ComponentRegistry.h"
#include "platform/StaticCoroutine.h"

namespace engine {

void RegisterPlatformComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ComponentRegistry::Instance();
    r.Register<Transform>("Transform");
    r.Register<Camera>("Camera");
    r.Register<Canvas>("Canvas");
    r.Register<::StaticCoroutine>("StaticCoroutine");
}

}  // namespace engine
