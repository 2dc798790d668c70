#pragma once
// Routes fingers to touchable objects, one per scene that needs it. Every
// frame it reads the fingers; a finger that begins over an object with a
// TouchReciever (the first such hit of a point query at the finger, through
// the main camera) is remembered for that receiver, which then gets its begin,
// a drag every frame the finger moves or rests, and its end. With
// enableMultiTouch every finger is routed except those the UI reports over one
// of its elements (asked by touch index); without it only touch index 0,
// without the UI test. While isActive is false, or in a frame without touches,
// the finger map is emptied without end callbacks. Template fields:
// "isActive", "enableMultiTouch".
#include <map>

#include "game/touch/TouchInfo.h"
#include "game/touch/TouchReciever.h"
#include "platform/Behaviour.h"

namespace Tamsel::Dev {

class TouchEventSystem final : public engine::Behaviour {
public:
    bool isActive = true;
    bool enableMultiTouch = false;
    /// The receiver each finger began on.
    std::map<int, engine::Ref<TouchReciever>> fingerIdMap;

    /// Forgets every tracked finger.
    void ClearTouches() { fingerIdMap.clear(); }

    void Update() override;
    void Load(const engine::Json& data, engine::LoadContext& ctx) override;

private:
    void Dispatch(const TouchInfo& touch);
    void Begin(const TouchInfo& touch);
    void Drag(const TouchInfo& touch);
    void End(const TouchInfo& touch);
};

}  // namespace Tamsel::Dev
