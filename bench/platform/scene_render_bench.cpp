// Frame cost of the scene renderer at the 1920x1080 reference size, the way a
// game frame draws: a camera, a background sprite, 300 sprite renderers in a
// hierarchy (unscaled, scaled, rotated, some mirrored, several sorting layers)
// and an overlay canvas with 50 texts, walked, sorted and drawn each frame.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <cmath>
#include <string>

#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ShapeSprite.h"
#include "platform/render/SpriteRenderer.h"

namespace {
using namespace engine;
using bench_support::kBackgroundSprite;
using bench_support::kBubbleSprite;
using bench_support::kDryerSprite;

// Owns the engine and the sprites; the renderer is only borrowed through a raw pointer. All
// building happens in the constructor, so a benchmark has nothing left to do but call Render.
class SceneFixture {
public:
    SceneFixture() {
        m_engine = bench_support::HeadlessEngine();
        m_background = ShapeSprite::FromString(kBackgroundSprite, "background");
        m_bubble = ShapeSprite::FromString(kBubbleSprite, "bubble");
        m_dryer = ShapeSprite::FromString(kDryerSprite, "dryer");

        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 0, -10});
        // Half the view height: 10.8 units over 1080 pixels makes 100 pixels per unit, so a
        // hundredth of a unit is one pixel.
        cam->AddComponent<Camera>()->orthographicSize = 5.4f;

        GameObject* bg = GameObject::Create("background");
        auto* bgr = bg->AddComponent<SpriteRenderer>();
        bgr->sprite = m_background;
        bgr->sortingLayerName = "Background";

        // Groups of ten under a parent each, as stage templates nest their parts.
        std::uint32_t seed = 12345;
        // Fixed seed and wrapping 32-bit arithmetic, so a build lays out the same scene on each
        // run. The top 24 bits become a fraction from 0 to just under 1.
        auto rnd = [&seed](float lo, float hi) {
            seed = seed * 1664525u + 1013904223u;
            return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        const char* layers[] = {"Default", "Character", "Stage", "Effect"};
        GameObject* group = nullptr;
        for (int i = 0; i < 300; ++i) {
            // True at i = 0, so group is set before its first use; 300 sprites make 30 groups.
            if (i % 10 == 0) {
                group = GameObject::Create("group");
                // Floored to hundredths of a unit, which are whole pixels under this camera: 1.237
                // becomes 1.23 and -1.237 becomes -1.24.
                group->transform().SetPosition({std::floor(rnd(-8, 8) * 100) / 100, std::floor(rnd(-4, 4) * 100) / 100, 0});
            }
            GameObject* go = GameObject::Create("sprite");
            // The parent is set before the local position, so the offset of up to one unit each
            // way is measured from the group.
            go->transform().SetParent(&group->transform(), false);
            go->transform().SetLocalPosition({std::floor(rnd(-1, 1) * 100) / 100, std::floor(rnd(-1, 1) * 100) / 100, 0});
            const int kind = i % 10 < 6 ? 0 : i % 10 < 8 ? 1 : 2;
            if (kind == 1) go->transform().SetLocalScale({rnd(0.5f, 1.5f), rnd(0.5f, 1.5f), 1});
            if (kind == 2) go->transform().SetLocalEulerAngles({0, 0, rnd(0, 360)});
            auto* sr = go->AddComponent<SpriteRenderer>();
            sr->sprite = i % 5 == 0 ? m_dryer : m_bubble;
            sr->flipX = i % 3 == 0;
            // Layer, order, flip and kind cycle with different periods, so creation order isn't
            // draw order and the sort has real work. Sprite 13 gets "Character", order 6, no flip
            // and no scaling.
            sr->sortingLayerName = layers[i % 4];
            sr->sortingOrder = i % 7;
            if (i % 7 == 0) sr->color = {1, 0.86f, 0.86f, 0.9f};
        }

        Json texts = Json::array();
        for (int i = 0; i < 50; ++i) {
            std::string text = i % 2 ? "Score " + std::to_string(i * 37) : "별 " + std::to_string(i) + "개 모았어요!";
            // The JSON library turns a braced list of string-and-value pairs into an object, so
            // Json::array is needed to keep components a list. Positions run from (220, 1020) to
            // (1700, 120); boxes 360 wide on a 370 step leave a gap of 10.
            texts.push_back({{"name", "text"},
                             {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"sizeDelta", {360, 60}},
                                       {"anchoredPosition", {220 + (i % 5) * 370, 1020 - (i / 5) * 100}}}},
                             {"components", Json::array({{{"type", "Text"}, {"text", text}, {"fontSize", 36},
                                                          {"color", "#3C285A"}}})}});
        }
        Json canvas = {{"name", "Overlay"},
                       {"rect", Json::object()},
                       {"components", Json::array({{{"type", "Canvas"}, {"renderMode", "ScreenSpaceOverlay"}}})},
                       {"children", texts}};
        Template("Overlay", "bench", canvas).Instantiate(nullptr, true);
        // The only step this scene gets. The timed loop renders without stepping, so each measured
        // frame draws the same unmoving scene.
        m_engine->Step();
        m_renderer = SceneRenderer::Get();
        m_renderer->Render();  // warms the text cache as a running game would
    }

    SceneRenderer& renderer() { return *m_renderer; }

private:
    std::unique_ptr<Engine> m_engine;
    SpritePtr m_background, m_bubble, m_dryer;
    SceneRenderer* m_renderer = nullptr;
};

void BM_SceneFrame_300Sprites_50Texts(benchmark::State& state) {
    SceneFixture scene;
    for (auto _ : state) {
        // One full pass per iteration. The result is taken by reference, so no copy of the frame
        // is added to the time.
        const RenderTarget& f = scene.renderer().Render();
        benchmark::DoNotOptimize(f.Pixels());
        benchmark::ClobberMemory();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Taken from the renderer's own statistics instead of the constants above, so they show what
    // it counted as drawn.
    state.counters["sprites"] = scene.renderer().stats().sprites;
    state.counters["ui"] = scene.renderer().stats().uiItems;
}

}  // namespace

BENCHMARK(BM_SceneFrame_300Sprites_50Texts)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
