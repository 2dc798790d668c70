/*
 * Keeps one list of the live bodies and a counter beside it; construction and destruction change
 * both, so code that remembers a lookup can compare counters to see whether it is stale.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>

#include "platform/LoadContext.h"

namespace engine {

namespace {
std::vector<Rigidbody2D*>& Bodies() {
    static std::vector<Rigidbody2D*> bodies;
    return bodies;
}
uint64_t g_bodyGeneration = 1;
}  // namespace

Rigidbody2D::Rigidbody2D() {
    Bodies().push_back(this);
    ++g_bodyGeneration;
}

Rigidbody2D::~Rigidbody2D() {
    // Erasing keeps the order of the rest, so the list stays oldest first.
    std::erase(Bodies(), this);
    ++g_bodyGeneration;
}

uint64_t Rigidbody2D::Generation() { return g_bodyGeneration; }

const std::vector<Rigidbody2D*>& Rigidbody2D::All() { return Bodies(); }

void Rigidbody2D::Load(const Json& data, LoadContext& ctx) {
    Component::Load(data, ctx);
    std::string type = ctx.Get<std::string>(data, "bodyType", "");
    // An empty type keeps the current bodyType silently; an unknown one keeps it too, but is
    // reported.
    if (type == "Dynamic")
        bodyType = RigidbodyType2D::Dynamic;
    else if (type == "Kinematic")
        bodyType = RigidbodyType2D::Kinematic;
    else if (type == "Static")
        bodyType = RigidbodyType2D::Static;
    else if (!type.empty())
        ctx.Error("unknown bodyType '" + type + "' (Dynamic, Kinematic or Static)");
    if (data.contains("velocity")) velocity = ctx.ReadVector2(data["velocity"], velocity);
    angularVelocity = ctx.Get<float>(data, "angularVelocity", angularVelocity);
    useFullKinematicContacts = ctx.Get<bool>(data, "useFullKinematicContacts", useFullKinematicContacts);
}

}  // namespace engine
