// An object template (built in, or an entry of a downloaded bundle; scenes hold the same object
// trees) read and instantiated in a headless engine, then destroyed. Bad members are reported and
// skipped; nothing may crash, leak or recurse without bound.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Engine.h"
#include "platform/JsonLimits.h"
#include "platform/Template.h"
#include "platform/World.h"

namespace {

engine::Engine& Headless() {
    static engine::Engine* engine = [] {
        engine::EngineOptions options;
        options.headless = true;
        options.resourcesRoot = std::string(MAKEOVER_ASSET_DIR) + "/Resources";
        return new engine::Engine(options);
    }();
    return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Engine& eng = Headless();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Json root;
    try {
        root = engine::ParseJsonWithin(text, engine::kContentLimits);
    } catch (const std::exception&) {
        return 0;
    }
    if (!root.is_object()) return 0;
    // A scene document is a list of such trees under "objects".
    std::vector<engine::Json> trees;
    if (const auto objects = root.find("objects"); objects != root.end() && objects->is_array())
        for (const engine::Json& tree : *objects)
            if (tree.is_object()) trees.push_back(tree);
    trees.push_back(std::move(root));
    for (engine::Json& tree : trees) {
        const auto tmpl = std::make_shared<const engine::Template>("Fuzz", "fuzz.json", std::move(tree));
        try {
            if (engine::GameObject* go = tmpl->Instantiate()) engine::World::Current().Destroy(go);
        } catch (const std::exception&) {
            // The loader reports member errors itself; an exception out of it is still no crash.
        }
    }
    eng.Step();
    return 0;
}
