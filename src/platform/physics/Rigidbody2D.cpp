#include "platform/physics/Rigidbody2D.h"

#include "platform/LoadContext.h"

namespace engine {

void Rigidbody2D::Load(const Json& data, LoadContext& ctx) {
    Component::Load(data, ctx);
    std::string type = ctx.Get<std::string>(data, "bodyType", "");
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
