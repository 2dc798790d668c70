/*
 * Runs the UI's steps in the input and late-update phases of the frame. Canvases are fitted first
 * in both, since pointer hits and layouts depend on their size.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>

#include "platform/Canvas.h"
#include "platform/Time.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"

namespace engine {

UISystem* UISystem::Get() {
    World* w = World::CurrentOrNull();
    return w ? w->GetSystem<UISystem>() : nullptr;
}

void UISystem::FitCanvases() {
    for (Canvas* c : World::Current().FindObjectsOfType<Canvas>())
        if (c->isRootCanvas()) c->UpdateRootLayout();
}

void UISystem::RebuildLayouts() {
    auto groups = World::Current().FindObjectsOfType<LayoutGroup>();
    auto depth = [](const LayoutGroup* g) {
        int d = 0;
        for (Transform* t = g->transform().parent(); t; t = t->parent()) ++d;
        return d;
    };
    // Fewer ancestors come first, so a parent group has sized its children before they lay out
    // their own.
    std::stable_sort(groups.begin(), groups.end(),
                     [&](const LayoutGroup* a, const LayoutGroup* b) { return depth(a) < depth(b); });
    // References instead of pointers, so that a group destroyed by an earlier rebuild is skipped.
    std::vector<Ref<LayoutGroup>> refs(groups.begin(), groups.end());
    for (auto& g : refs)
        if (g) World::Guard([&] { g->RebuildIfChanged(); });
}

void UISystem::OnInput() {
    FitCanvases();
    if (EventSystem* es = EventSystem::current()) es->Process();
}

void UISystem::OnLateUpdate() {
    FitCanvases();
    RebuildLayouts();
    // Ended fades and destroyed graphics leave here. The loop below uses a copy, so the list may
    // change while fades advance.
    std::erase_if(m_fading, [](const Ref<Graphic>& g) { return !g || !g->isFading(); });
    for (auto& g : std::vector<Ref<Graphic>>(m_fading))
        if (g) g->AdvanceFade(Time::deltaTime, Time::unscaledDeltaTime);
}

void UISystem::RegisterFade(Graphic& g) {
    Ref<Graphic> ref(g);
    // A graphic listed twice would fade at double speed.
    if (std::find(m_fading.begin(), m_fading.end(), ref) == m_fading.end()) m_fading.push_back(ref);
}

}  // namespace engine
