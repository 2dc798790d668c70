#pragma once
// Two sets of object groups on a character, for the games (one group per
// item). Template fields: "SetOne", "SetTwo": [{"gameObj": [paths]}, ...].
#include <vector>

#include "platform/Behaviour.h"
#include "platform/GameObject.h"

namespace Tamsel::Dev {

/// One group of objects.
struct Element {
    std::vector<engine::Ref<engine::GameObject>> gameObj;
};

class TwoDimensionalContainer : public engine::Behaviour {
public:
    std::vector<Element> SetOne;
    std::vector<Element> SetTwo;

    void Load(const engine::Json& data, engine::LoadContext& ctx) override;
};

}  // namespace Tamsel::Dev
