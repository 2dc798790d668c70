/*
 * Reads two lists of object groups from the template, both through the same helper.
 */
#include "game/stages/TwoDimensionalContainer.h"

#include "platform/LoadContext.h"

namespace Tamsel::Dev {

namespace {
void ReadSet(const engine::Json& data, const char* key, engine::LoadContext& ctx, std::vector<Element>& out) {
    auto it = data.find(key);
    // A missing key leaves the set as it was, while a value that isn't a list is reported and
    // skipped.
    if (it == data.end()) return;
    if (!it->is_array()) {
        ctx.Error(std::string(key) + " must be a list of {\"gameObj\": [...]}");
        return;
    }
    // Sized first: the references are filled in later, into these very elements.
    out.assign(it->size(), Element{});
    // An entry without "gameObj" stays as an empty group, so later groups keep their index.
    for (size_t i = 0; i < it->size(); ++i)
        if ((*it)[i].contains("gameObj")) ctx.ReferenceList((*it)[i]["gameObj"], out[i].gameObj);
}
}  // namespace

void TwoDimensionalContainer::Load(const engine::Json& data, engine::LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    ReadSet(data, "SetOne", ctx, SetOne);
    ReadSet(data, "SetTwo", ctx, SetTwo);
}

}  // namespace Tamsel::Dev
