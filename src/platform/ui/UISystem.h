#pragma once
// The UI's part of the frame. In the input phase (before any Update) it fits
// the root canvases to the screen and lets the current event system deliver
// this frame's pointer events, so that every Update sees which pointers are
// over the UI. After LateUpdate it lays out the layout groups whose inputs
// changed (parents first) and advances the colour fades of selectable transitions.
#include <vector>

#include "platform/Object.h"
#include "platform/World.h"

namespace engine {

class Graphic;

class UISystem : public WorldSystem {
public:
    /// The current world's UI system, or null.
    static UISystem* Get();

    void OnInput() override;
    void OnLateUpdate() override;

    /// Keeps advancing this graphic's fade every frame until it ends.
    void RegisterFade(Graphic& g);

    /// Fits every root canvas to the screen now.
    static void FitCanvases();
    /// Runs every active layout group whose inputs changed since its last rebuild now, parents
    /// before children.
    static void RebuildLayouts();

private:
    std::vector<Ref<Graphic>> m_fading;
};

}  // namespace engine
