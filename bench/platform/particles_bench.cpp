// Particle cost per frame at the 1920x1080 reference: 20 looping systems with
// 200 live particles each (4000 in all), stepped (emission, motion, deaths) and
// then drawn by the scene renderer with their bubble sprites.
#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <memory>
#include <string>

#include "platform/Camera.h"
#include "platform/Debug.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/ShapeSprite.h"

namespace {
using namespace engine;

// Radius 29 plus the whole 3-pixel outline reaches 32 at most, half the canvas, so the circle
// isn't cut at the sprite's edge.
const char* kBubble = R"({"size": [64, 64], "layers": [
  {"type": "circle", "center": [32, 32], "radius": 29,
   "gradient": {"type": "radial", "stops": [[0, "#FFFFFF40"], [0.7, "#CDEBFF90"], [1, "#7FC4FFE8"]]},
   "outline": "#FFFFFF", "outlineWidth": 3}]})";

// 200 alive at a time: 400 per second, each living half a second.
const char* kSystem = R"({"name": "fx", "components": [{"type": "ParticleSystem", "looping": true, "duration": 1,
  "randomSeed": 7, "maxParticles": 200, "startLifetime": 0.5, "startSpeed": [1, 3], "startSize": [0.2, 0.45],
  "startRotation": [0, 360], "angularVelocity": [-90, 90], "gravity": [0, -2], "drag": 0.5,
  "emission": {"rateOverTime": 400}, "shape": {"type": "Circle", "radius": 0.5},
  "sizeOverLifetime": [[0, 0.5], [0.3, 1], [1, 0]], "colorOverLifetime": [[0, "#FFFFFFFF"], [1, "#FFFFFF00"]]}]})";

class ParticleFixture {
public:
    // Builds the whole scene before any timing starts. The engine comes first because
    // GameObject::Create is static and takes no engine. The JSON names no sprite, so each instance
    // gets the shared bubble afterwards.
    ParticleFixture() {
        m_engine = bench_support::HeadlessEngine();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<Camera>()->orthographicSize = 5.4f;
        m_sprite = ShapeSprite::FromString(kBubble, "bubble");
        Template t("fx", "fx.json", Json::parse(kSystem));
        for (int i = 0; i < 20; ++i) {
            // Five columns 4 units apart and four rows 2 units apart; i / 5 is integer division.
            // For i = 7 the column is 2 and the row 1, which gives x = -8 + 8 = 0 and y = 3 - 2 =
            // 1.
            GameObject* go = t.Instantiate({-8.f + 4.f * static_cast<float>(i % 5), 3.f - 2.f * static_cast<float>(i / 5), 0}, {});
            go->GetComponent<ParticleSystem>()->sprite = m_sprite;
        }
        // One second is twice the 0.5 s lifetime, so births and deaths already balance when the
        // timed loop begins.
        m_engine->RunFor(1.0);  // warm up to the steady 200 each
    }
    Engine& engine() { return *m_engine; }

private:
    std::unique_ptr<Engine> m_engine;
    std::shared_ptr<const Sprite> m_sprite;
};

void BM_Step20x200(benchmark::State& state) {
    ParticleFixture f;
    for (auto _ : state) f.engine().Step();
    // Counts 20 x 200 live particles per step, so items per second reads as particles per second.
    // Changing the system count, rate or lifetime means changing this constant too.
    state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_Step20x200)->Unit(benchmark::kMicrosecond);

void BM_StepAndDraw20x200(benchmark::State& state) {
    ParticleFixture f;
    for (auto _ : state) {
        f.engine().Step();
        benchmark::DoNotOptimize(SceneRenderer::Get()->Render());
    }
    state.SetItemsProcessed(state.iterations() * 4000);
}
BENCHMARK(BM_StepAndDraw20x200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
