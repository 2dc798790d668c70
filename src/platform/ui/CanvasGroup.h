#pragma once
// Alpha, interactivity and raycast blocking for a whole UI subtree.
#include "platform/Behaviour.h"

namespace engine {

class CanvasGroup : public Behaviour {
public:
    /// Multiplies the alpha of every graphic below.
    float alpha = 1;
    /// False makes every selectable below non-interactable.
    bool interactable = true;
    /// False lets pointers pass through every graphic below.
    bool blocksRaycasts = true;
    /// Starts afresh instead of combining with the groups above.
    bool ignoreParentGroups = false;

    void Load(const Json& data, LoadContext& ctx) override;
};

/// Clips the graphics below to this object's rectangle (drawing and pointer hits).
class RectMask2D : public Behaviour {};

/// Clips the graphics below to this object's rectangle; with showMaskGraphic
/// false the graphic on the mask object itself is not drawn (it still takes hits).
class Mask : public Behaviour {
public:
    bool showMaskGraphic = true;
    void Load(const Json& data, LoadContext& ctx) override;
};

}  // namespace engine
