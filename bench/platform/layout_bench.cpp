// What the layout groups cost a frame: a menu-sized overlay canvas with 20 groups (grids of
// buttons and rows of labels whose widths the group sets), laid out by the frame loop's call when
// nothing changed, when one label's words change every frame, and, for comparison, placing every
// group's children again as the loop did before it compared inputs (without that loop's search
// and sort, which both ways share).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/World.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

using namespace engine;

namespace {

enum class Mode { Unchanged = 0, OneTextChanges = 1, PlaceEveryGroup = 2 };

void BM_LayoutGroupsPerFrame(benchmark::State& state) {
    auto eng = bench_support::HeadlessEngine();
    GameObject* root = GameObject::CreateUI("Canvas");
    root->AddComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceOverlay;
    std::vector<LayoutGroup*> groups;
    Text* changing = nullptr;
    for (int g = 0; g < 20; ++g) {
        GameObject* panel = GameObject::CreateUI("Panel" + std::to_string(g));
        panel->transform().SetParent(&root->transform(), false);
        static_cast<RectTransform&>(panel->transform()).SetSizeDelta({900, 400});
        LayoutGroup* group;
        if (g % 2 == 0) {
            auto* grid = panel->AddComponent<GridLayoutGroup>();
            grid->cellSize = {120, 120};
            grid->spacing = {10, 10};
            group = grid;
        } else {
            auto* row = panel->AddComponent<HorizontalLayoutGroup>();
            row->childControlWidth = true;
            row->spacing = 8;
            group = row;
        }
        groups.push_back(group);
        for (int c = 0; c < 12; ++c) {
            GameObject* child = GameObject::CreateUI("Item" + std::to_string(c));
            child->transform().SetParent(&panel->transform(), false);
            static_cast<RectTransform&>(child->transform()).SetSizeDelta({100, 100});
            if (g % 2 == 1) {
                auto* text = child->AddComponent<Text>();
                text->text = "Label " + std::to_string(c);
                text->fontSize = 28;
                if (!changing) changing = text;
            }
        }
    }
    UISystem::RebuildLayouts();
    const auto mode = static_cast<Mode>(state.range(0));
    int frame = 0;
    for (auto _ : state) {
        if (mode == Mode::OneTextChanges) changing->text = (++frame % 2) ? "Label" : "A longer label";
        if (mode == Mode::PlaceEveryGroup)
            for (LayoutGroup* g : groups) g->SetLayout();
        else
            UISystem::RebuildLayouts();
    }
}

}  // namespace

BENCHMARK(BM_LayoutGroupsPerFrame)
    ->ArgName("mode")
    ->Arg(static_cast<int>(Mode::Unchanged))
    ->Arg(static_cast<int>(Mode::OneTextChanges))
    ->Arg(static_cast<int>(Mode::PlaceEveryGroup))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
