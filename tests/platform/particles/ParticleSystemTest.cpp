/*
 * Drives particle systems through JSON templates and whole frames, then checks their public state:
 * particle count, clock, play state, particle data and, in the second half, rendered pixels. Spawn
 * turns a string of fields into a live object, RunFrames advances the world in steps of 1/60 s,
 * and PS reaches the component for the checks. Expected counts come straight from rate times time
 * plus bursts, which works because seeds are fixed and lifetimes are long unless a case is about
 * randomness or dying. The drawing fixture inherits these helpers and adds a small screen,
 * flat-coloured sprites and a camera, so that world positions map to known pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestWorld.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "platform/device/Device.h"
#include "platform/particles/ParticleSimulation.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;
using testing_support::WriteFile;

namespace {

// Helpers for the simulation cases and, by inheritance, the drawing cases. Systems are built from
// JSON rather than by setting members, so the cases cover field parsing along with the simulation.
class ParticleSystemTest : public testing_support::TestWorld {
protected:
    /// Builds a one-object template whose only component is a ParticleSystem
    /// with these fields (a JSON object body without braces).
    GameObject* Spawn(const std::string& fields, const std::string& transform = "{}") {
        // The fields are pasted between a comma and a closing brace, so they must not be empty or
        // end in a comma. kQuiet does end in one and therefore needs another field after it.
        const std::string text = R"({"name": "fx", "transform": )" + transform +
                                 R"(, "components": [{"type": "ParticleSystem", )" + fields + "}]}";
        // The template is a local and is gone when Spawn returns; the object lives on without it.
        // The "fx.json" given here is the source name that the malformed-fields case looks for in
        // the log.
        Template t("fx", "fx.json", Json::parse(text));
        GameObject* go = t.Instantiate(nullptr, true);
        return go;
    }
    // Dereferences without a null check, so the object must carry a ParticleSystem. The reference
    // must not be used after the object is destroyed.
    ParticleSystem& PS(GameObject* go) { return *go->GetComponent<ParticleSystem>(); }
};

// Fixed seeds and no spread unless a case asks for it: counts and positions are exact.
const char* kQuiet = R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "duration": 10, )";

// Runs one table of emission settings, with a new system for each row. The 100-second lifetime
// from kQuiet means no particle dies during a row, so the live count equals the number emitted.
TEST_F(ParticleSystemTest, RateAndBurstsEmitTheirCountsOverFixedTime) {
    struct Case {
        const char* name;
        std::string emission;
        int frames;
        int expected;
    };
    // The frame counts 29 and 31 sit on either side of frame 30, which is 0.5 s, so rounding at
    // the exact boundary cannot decide the result. The repeated burst is due at 0.5, 0.75 and 1.0
    // s: 46 frames are 0.767 s, so two bursts of 3 give 6, and 120 frames are 2 s, so three give
    // 9.
    const std::vector<Case> cases = {
        {"rate over half a second", R"({"rateOverTime": 10})", 30, 5},
        {"rate over one second", R"({"rateOverTime": 10})", 60, 10},
        {"rate of 60 over 90 frames", R"({"rateOverTime": 60})", 90, 90},
        {"burst at time 0 in the first frame", R"({"rateOverTime": 0, "bursts": [{"time": 0, "count": 5}]})", 1, 5},
        {"burst not yet due", R"({"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 3}]})", 29, 0},
        {"burst due", R"({"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 3}]})", 31, 3},
        {"repeated burst, two of three cycles", R"({"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 3, "cycles": 3, "interval": 0.25}]})", 46, 6},
        {"repeated burst, all cycles", R"({"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 3, "cycles": 3, "interval": 0.25}]})", 120, 9},
        {"rate and burst together", R"({"rateOverTime": 10, "bursts": [{"time": 0, "count": 4}]})", 60, 14},
        {"disabled emission", R"({"enabled": false, "rateOverTime": 10, "bursts": [{"time": 0, "count": 4}]})", 60, 0},
    };
    for (const Case& c : cases) {
        GameObject* go = Spawn(std::string(kQuiet) + R"("emission": )" + c.emission);
        RunFrames(c.frames);
        EXPECT_EQ(PS(go).particleCount(), c.expected) << c.name << "\n" << LogText();
        // Removes the system at once, so it is not stepped along with the next row's system.
        DestroyImmediate(go);
    }
    EXPECT_FALSE(HasLineContaining("[Resources]")) << LogText();
}

// The burst asks for 50 and the cap leaves 7. With a lifetime of 100 no place becomes free, so the
// count must still be 7 after further frames.
TEST_F(ParticleSystemTest, MaxParticlesCapsEmission) {
    GameObject* go = Spawn(std::string(kQuiet) + R"("maxParticles": 7, "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 50}]})");
    RunFrames(3);
    EXPECT_EQ(PS(go).particleCount(), 7);
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 0.5, "duration": 10,
                              "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 4}]})");
    RunFrames(29);  // 0.483 s old
    EXPECT_EQ(PS(go).particleCount(), 4);
    // The age is the full 29 frames, which shows that a particle from the burst at time 0 is
    // already aged by the frame that emits it.
    EXPECT_NEAR(PS(go).particles()[0].age, 29 / 60.f, 1e-4);
    RunFrames(2);  // 0.517 s
    EXPECT_EQ(PS(go).particleCount(), 0);
    // Looping keeps the system playing with nothing alive.
    EXPECT_TRUE(PS(go).isPlaying());
}

// Follows a non-looping system through its three phases: emitting until 1.0 s, then playing
// without emitting while the last particles live out their 0.5 s, then stopped by itself. The
// checks at 30, 80 and 100 frames fall well inside those phases.
TEST_F(ParticleSystemTest, OneShotEndsWhenItsLastParticleDies) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 0.5, "duration": 1, "looping": false,
                              "emission": {"rateOverTime": 10})");
    ParticleSystem& ps = PS(go);
    RunFrames(30);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_TRUE(ps.isEmitting());
    RunFrames(50);  // 1.33 s: the duration is over, the last ones still fly
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_GT(ps.particleCount(), 0);
    // Without looping the clock stops at the duration: 1.33 s have passed but it reads 1, neither
    // running on nor wrapping to 0.33.
    EXPECT_FLOAT_EQ(ps.time(), 1.f);
    RunFrames(20);  // 1.67 s: everything born by 1.0 s has died
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isStopped());
    EXPECT_EQ(ps.particleCount(), 0);
    // It does not start again by itself.
    RunFrames(60);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
}

// The clock wraps at the duration, and the wrap makes the burst at time 0 due again. After 1.2 s,
// two full cycles of 0.5 s are taken off and 0.2 s is left, while three cycle starts of 3
// particles give 9.
TEST_F(ParticleSystemTest, LoopingRepeatsBurstsEveryCycle) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "duration": 0.5,
                              "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 3}]})");
    RunFrames(72);  // 1.2 s: cycles began at 0, 0.5 and 1.0
    EXPECT_EQ(PS(go).particleCount(), 9);
    EXPECT_NEAR(PS(go).time(), 0.2f, 1e-3);
    EXPECT_TRUE(PS(go).isEmitting());
}

// The delay is not part of the system's clock: time stays at 0 until the delay is over, and burst
// times count from there. The burst at 0 therefore appears around frame 30, between the two
// checks.
TEST_F(ParticleSystemTest, StartDelayHoldsTheFirstEmission) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "duration": 10, "startDelay": 0.5,
                              "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 2}]})");
    RunFrames(29);
    EXPECT_EQ(PS(go).particleCount(), 0);
    EXPECT_FLOAT_EQ(PS(go).time(), 0.f);
    RunFrames(2);
    EXPECT_EQ(PS(go).particleCount(), 2);
}

TEST_F(ParticleSystemTest, PauseHoldsEverythingUntilPlayResumes) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 2, "startLifetime": 100, "duration": 10,
                              "emission": {"rateOverTime": 10})");
    ParticleSystem& ps = PS(go);
    RunFrames(30);
    ps.Pause();
    EXPECT_TRUE(ps.isPaused());
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    // Five particles are expected here, from 30 frames at 10 per second. If the 60 paused frames
    // counted, the total after resuming would be 20 instead of 10.
    const int count = ps.particleCount();
    // Kept as a copy, since the particle itself is read again after more frames and compared with
    // this value.
    const Vector2 first = ps.particles()[0].position;
    const float t = ps.time();
    RunFrames(60);
    EXPECT_EQ(ps.particleCount(), count);
    EXPECT_EQ(ps.particles()[0].position, first);
    EXPECT_FLOAT_EQ(ps.time(), t);
    ps.Play();  // resumes, not restarts
    RunFrames(30);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_NEAR(ps.time(), t + 0.5f, 1e-3);
    EXPECT_EQ(ps.particleCount(), 10);
    EXPECT_GT(ps.particles()[0].position.magnitude(), first.magnitude());
}

TEST_F(ParticleSystemTest, StopLetsParticlesLiveOnAndStopAndClearRemovesThem) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 2, "startLifetime": 1, "duration": 10,
                              "emission": {"rateOverTime": 20})");
    ParticleSystem& ps = PS(go);
    RunFrames(30);
    const int count = ps.particleCount();
    // Half a second at 20 per second gives 10. This is an ASSERT because the code below reads
    // particles()[0], which needs at least one particle.
    ASSERT_EQ(count, 10);
    ps.Stop();
    EXPECT_TRUE(ps.isStopped());
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    const Vector2 p0 = ps.particles()[0].position;
    // Six frames are 0.1 s, so even the oldest particle is only about 0.6 s into its one-second
    // life and must still be there.
    RunFrames(6);
    EXPECT_LE(ps.particleCount(), count);  // no new ones
    EXPECT_GT(ps.particleCount(), 0);
    EXPECT_NE(ps.particles()[0].position, p0);  // the rest still move
    // Now 1.1 s have passed since Stop, longer than the lifetime, so even the last particle
    // emitted has died.
    RunFrames(60);
    EXPECT_EQ(ps.particleCount(), 0);

    ps.Play();  // a stopped system starts again from time 0
    RunFrames(30);
    EXPECT_EQ(ps.particleCount(), 10);
    // Unlike the plain Stop above, this removes the particles during the call; the count is
    // checked without running a frame.
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());

    ps.Play();
    RunFrames(30);
    ps.Clear();  // clearing keeps it playing
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isPlaying());
    // Emission goes on after Clear: 6 frames at 20 per second make 2 new particles.
    RunFrames(6);
    EXPECT_EQ(ps.particleCount(), 2);
}

// Simulate moves a system by a given time within the call itself and leaves it paused. By default
// it first starts over from time 0; with false as the third argument it goes on from the current
// time.
TEST_F(ParticleSystemTest, SimulateRewindsAndFastForwardsThenPauses) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "duration": 10,
                              "emission": {"rateOverTime": 10, "bursts": [{"time": 0, "count": 3}]})");
    ParticleSystem& ps = PS(go);
    RunFrames(60);
    ASSERT_EQ(ps.particleCount(), 13);
    // A step of zero is a pure rewind. It does not fire even the burst at time 0, which comes with
    // the first frame after Play.
    ps.Simulate(0);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FLOAT_EQ(ps.time(), 0.f);
    EXPECT_TRUE(ps.isPaused());
    RunFrames(10);
    EXPECT_EQ(ps.particleCount(), 0);
    ps.Play();  // from time 0: the burst at 0 again
    // One frame at 10 per second is only a sixth of a particle, so the 3 seen here are the burst
    // alone.
    RunFrames(1);
    EXPECT_EQ(ps.particleCount(), 3);

    // Starts over, so the burst of 3 and half a second of rate make 8. Had it gone on from the
    // frame just run, the time would be about 0.517, outside the tolerance.
    ps.Simulate(0.5f);
    EXPECT_TRUE(ps.isPaused());
    EXPECT_NEAR(ps.time(), 0.5f, 1e-4);
    EXPECT_EQ(ps.particleCount(), 8);
    // Adds 5 from the rate to the 8 already alive. The burst at 0 lies behind the clock and does
    // not fire again.
    ps.Simulate(0.5f, true, false);  // on from where it is
    EXPECT_NEAR(ps.time(), 1.0f, 1e-4);
    EXPECT_EQ(ps.particleCount(), 13);
}

TEST_F(ParticleSystemTest, ColourAndSizeFollowTheirCurvesOverLife) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 1, "duration": 10, "startSize": 2,
                              "startColor": "#FFFFFF80",
                              "colorOverLifetime": [[0, "#FF0000FF"], [1, "#0000FF00"]],
                              "sizeOverLifetime": [[0, 1], [0.5, 0.5], [1, 0]],
                              "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]})");
    ParticleSystem& ps = PS(go);
    RunFrames(30);  // half way through a one-second life
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.normalizedAge(), 0.5f, 1e-4);
    // Halfway between opaque red and transparent blue the curve gives (0.5, 0, 0.5, 0.5). The
    // start colour's alpha of 0x80, or 128/255, then scales the alpha to about 0.251.
    const Color c = ps.CurrentColor(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-3);
    EXPECT_NEAR(c.g, 0.f, 1e-3);
    EXPECT_NEAR(c.b, 0.5f, 1e-3);
    EXPECT_NEAR(c.a, 0.5f * (128 / 255.f), 1e-3);  // the start colour multiplies in
    // The size curve is a factor on the start size: 0.5 at half life, times 2, gives 1.
    EXPECT_NEAR(ps.CurrentSize(p), 1.f, 1e-3);
    // At 45 frames the normalized age is 0.75, midway between the keys 0.5 and 0, so the factor is
    // 0.25 and the size 0.5. The particle is fetched again instead of using p, since stepping may
    // change the particle storage.
    RunFrames(15);
    EXPECT_NEAR(ps.CurrentSize(ps.particles()[0]), 0.5f, 1e-2);
}

TEST_F(ParticleSystemTest, SameSeedSameParticlesAndEngineRandomSeedsAutomaticSystems) {
    // Runs one system with random ranges in nearly every field and returns its particles as a flat
    // list of floats. Comparing two lists thus compares the number of particles as well as their
    // values, exactly and without a tolerance.
    auto run = [&](const std::string& seedField, uint32_t engineSeed) {
        // Must come before Spawn: with randomSeed 0 the system draws its seed from the engine's
        // random state, so that state has to be set before the system starts.
        Random::InitState(engineSeed);
        GameObject* go = Spawn(seedField + R"("startSpeed": [1, 3], "startLifetime": [1, 2], "startSize": [0.1, 0.4],
                               "startRotation": [0, 360], "angularVelocity": [-90, 90], "gravity": [0, -4], "drag": 0.3,
                               "startColorPalette": ["#FF4077", "#27BF97", "#FFBB33"],
                               "shape": {"type": "Circle", "radius": 0.5, "randomDirection": 0.3},
                               "emission": {"rateOverTime": 40, "bursts": [{"time": 0, "count": [5, 15]}]})");
        RunFrames(45);
        std::vector<float> out;
        for (const Particle& p : PS(go).particles()) {
            out.insert(out.end(), {p.position.x, p.position.y, p.rotation, p.startSize, p.lifetime, p.startColor.r});
        }
        DestroyImmediate(go);
        return out;
    };
    const auto a = run(R"("randomSeed": 0, )", 7);
    const auto b = run(R"("randomSeed": 0, )", 7);
    const auto c = run(R"("randomSeed": 0, )", 8);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // A fixed seed ignores the engine's random state.
    EXPECT_EQ(run(R"("randomSeed": 99, )", 1), run(R"("randomSeed": 99, )", 2));
}

TEST_F(ParticleSystemTest, DeactivatingClearsAndActivatingReplaysWithPlayOnAwake) {
    GameObject* go = Spawn(std::string(kQuiet) + R"("emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 4}]})");
    RunFrames(5);
    ASSERT_EQ(PS(go).particleCount(), 4);
    // Takes effect inside the call: the system is cleared and stopped before another frame runs.
    go->SetActive(false);
    EXPECT_EQ(PS(go).particleCount(), 0);
    EXPECT_TRUE(PS(go).isStopped());
    RunFrames(5);
    // Activating starts playback at once, but the particles come with the next frame, when the
    // burst at time 0 fires afresh.
    go->SetActive(true);
    EXPECT_TRUE(PS(go).isPlaying());
    RunFrames(1);
    EXPECT_EQ(PS(go).particleCount(), 4);

    GameObject* idle = Spawn(std::string(kQuiet) + R"("playOnAwake": false, "emission": {"rateOverTime": 10})");
    RunFrames(30);
    EXPECT_TRUE(PS(idle).isStopped());
    EXPECT_EQ(PS(idle).particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlaybackCallsReachChildSystemsUnlessAskedNotTo) {
    const std::string text = R"({"name": "fx", "components": [{"type": "ParticleSystem", "playOnAwake": false, "randomSeed": 1,
        "startSpeed": 0, "startLifetime": 100, "emission": {"rateOverTime": 10}}],
      "children": [{"name": "stars", "components": [{"type": "ParticleSystem", "playOnAwake": false, "randomSeed": 2,
        "startSpeed": 0, "startLifetime": 100, "emission": {"rateOverTime": 10}}]}]})";
    // Built by hand because Spawn makes a single object without children. Both systems have
    // playOnAwake off, so any playing seen below comes from the calls on the root.
    Template t("fx", "fx.json", Json::parse(text));
    GameObject* go = t.Instantiate(nullptr, true);
    ParticleSystem& root = PS(go);
    ParticleSystem& child = *go->transform().GetChild(0)->gameObject().GetComponent<ParticleSystem>();
    // Passing false keeps the call on this system; the calls below that omit the argument reach
    // the child too.
    root.Play(false);
    EXPECT_TRUE(root.isPlaying());
    EXPECT_FALSE(child.isPlaying());
    root.Play();
    EXPECT_TRUE(child.isPlaying());
    RunFrames(30);
    root.Pause();
    EXPECT_TRUE(child.isPaused());
    // The child still holds particles from the 30 frames it played, so the zero count below shows
    // that it was cleared and not merely stopped.
    root.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child.isStopped());
    EXPECT_EQ(child.particleCount(), 0);
    EXPECT_FALSE(root.IsAlive());
}

TEST_F(ParticleSystemTest, GravityPullsDownTheScreenInLocalAndWorldSpace) {
    // Turned upside down and moved: local particles still fall down the screen.
    GameObject* local = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "gravity": [0, -2],
                                 "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]})",
                              R"({"position": [3, 1, 0], "rotation": [0, 0, 180]})");
    GameObject* world = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "gravity": [0, -2],
                                 "simulationSpace": "World",
                                 "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]})",
                              R"({"position": [-3, 1, 0]})");
    // One second under a gravity of 2 is a fall of 2 * 1 / 2 = 1, from y = 1 to 0. If each step
    // updates the velocity before the position, the fall is about 1.017, still within the 0.05
    // allowed.
    RunFrames(60);
    const Vector2 l = PS(local).WorldPosition(PS(local).particles()[0]);
    const Vector2 w = PS(world).WorldPosition(PS(world).particles()[0]);
    // y = 1 - g t^2 / 2 = 0 after one second (a little more with frame steps).
    EXPECT_NEAR(l.x, 3, 1e-3);
    EXPECT_NEAR(l.y, 0, 0.05);
    EXPECT_NEAR(w.x, -3, 1e-3);
    EXPECT_NEAR(w.y, 0, 0.05);

    // Moving the emitter carries local particles along and leaves world ones behind.
    local->transform().SetPosition({4, 1, 0});
    world->transform().SetPosition({-4, 1, 0});
    // No frame runs after the move. WorldPosition applies the emitter's current transform to a
    // local particle when asked, while a world particle keeps the place it already has.
    EXPECT_NEAR(PS(local).WorldPosition(PS(local).particles()[0]).x, 4, 1e-3);
    EXPECT_NEAR(PS(world).WorldPosition(PS(world).particles()[0]).x, -3, 1e-3);
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesTakeTheEmittersScaleAndTurnAtBirth) {
    GameObject* go = Spawn(R"("randomSeed": 5, "startSpeed": 1, "startLifetime": 100, "startSize": 0.5,
                              "simulationSpace": "World", "shape": {"type": "Cone", "angle": 0},
                              "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]})",
                           R"({"position": [1, 1, 0], "rotation": [0, 0, 90], "scale": [2, 2, 1]})");
    // In one second the particle covers speed 1 times scale 2, so x goes from 1 to -1. The start
    // size of 0.5 is doubled in the same way, to 1.
    RunFrames(60);
    // In world space the stored position is already a world position, so it is read directly,
    // without WorldPosition.
    const Particle& p = PS(go).particles()[0];
    // Cone emits up (+y); turned 90 degrees counter-clockwise it points to -x, twice as fast.
    EXPECT_NEAR(p.position.x, 1 - 2, 0.02);
    EXPECT_NEAR(p.position.y, 1, 1e-3);
    EXPECT_NEAR(PS(go).CurrentSize(p), 1.0f, 1e-4);
}

TEST_F(ParticleSystemTest, ShapesPlaceParticlesInsideThemselves) {
    // A shape and the farthest distance from the emitter at which it may place a particle. For the
    // 2 by 1 box that is the half diagonal, the root of 1 + 0.25, about 1.118.
    struct Case {
        const char* shape;
        float maxDistance;
    };
    for (const Case& c : {Case{R"({"type": "Point"})", 0.f}, Case{R"({"type": "Circle", "radius": 0.5})", 0.5f},
                          Case{R"({"type": "Circle", "radius": 0.5, "radiusThickness": 0})", 0.5f},
                          Case{R"({"type": "Box", "boxSize": [2, 1]})", 1.1181f},
                          Case{R"({"type": "Cone", "radius": 0.3, "angle": 10})", 0.3f}}) {
        GameObject* go = Spawn(std::string(R"("randomSeed": 3, "startSpeed": 0, "startLifetime": 100, "shape": )") + c.shape +
                               R"(, "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 50}]})");
        // With a start speed of 0 the particles are still where they were born, so the distances
        // measure the shape alone.
        RunFrames(1);
        ASSERT_EQ(PS(go).particleCount(), 50) << c.shape;
        float far = 0;
        for (const Particle& p : PS(go).particles()) far = std::max(far, p.position.magnitude());
        EXPECT_LE(far, c.maxDistance + 1e-4) << c.shape;
        // At least one of the 50 must get past 60% of the limit; otherwise a shape that put
        // everything at the centre would pass. The point is left out because its limit is 0.
        if (c.maxDistance > 0) {
            EXPECT_GT(far, c.maxDistance * 0.6f) << c.shape;
        }
        // A thickness of 0 leaves only the rim of the circle, so here every particle must be at
        // the radius itself, not just within it.
        if (std::string(c.shape).find("radiusThickness") != std::string::npos) {
            for (const Particle& p : PS(go).particles()) EXPECT_NEAR(p.position.magnitude(), 0.5f, 1e-4);
        }
        DestroyImmediate(go);
    }
}

// Puts five mistakes into one template, at the top level and inside nested objects. Expecting a
// message for each shows that loading carries on after a bad field. No frame is run, so the
// messages come from Spawn itself.
TEST_F(ParticleSystemTest, LoadReportsUnknownAndMalformedFields) {
    Spawn(R"("startSpede": 3, "shape": {"type": "Star"}, "startLifetime": "long", "sortingLayerName": "Nope",
            "emission": {"bursts": [{"time": 0, "cuont": 3}]})");
    EXPECT_TRUE(HasLineContaining("unknown particle system field 'startSpede'")) << LogText();
    EXPECT_TRUE(HasLineContaining("shape type is Point, Circle, Cone or Box")) << LogText();
    EXPECT_TRUE(HasLineContaining("'startLifetime' is a number or [min, max]")) << LogText();
    EXPECT_TRUE(HasLineContaining("unknown sorting layer 'Nope'")) << LogText();
    EXPECT_TRUE(HasLineContaining("unknown burst field 'cuont'")) << LogText();
    EXPECT_TRUE(HasLineContaining("fx.json")) << LogText();
}

TEST_F(ParticleSystemTest, StepsWithGameTimeAndOptionallyUnscaledTime) {
    GameObject* scaled = Spawn(std::string(kQuiet) + R"("emission": {"rateOverTime": 10})");
    GameObject* unscaled = Spawn(std::string(kQuiet) + R"("useUnscaledTime": true, "emission": {"rateOverTime": 10})");
    // Stops game time for the whole world; only the system that asked for unscaled time goes on
    // emitting, 10 particles in 60 frames.
    Time::timeScale = 0;
    RunFrames(60);
    EXPECT_EQ(PS(scaled).particleCount(), 0);
    EXPECT_EQ(PS(unscaled).particleCount(), 10);
    // The frozen system counts too: it stays registered with the simulation even though its time
    // stands still.
    EXPECT_EQ(ParticleSimulation::Get()->Count(), 2u);
}

// ---- drawing -------------------------------------------------------------------

class ParticleRenderTest : public ParticleSystemTest {
protected:
    void SetUp() override {
        ParticleSystemTest::SetUp();
        Device::Current();  // the device profile sets the screen once; do it before the size below
        // The screen size is static state shared with other tests, so the old values are kept here
        // and put back in TearDown.
        m_savedW = Screen::width;
        m_savedH = Screen::height;
        Screen::width = 320;
        Screen::height = 180;
        // Flat single colours let one pixel tell which drawable is on top. The white sprite is
        // there for tinting, since multiplying by white leaves the particle's own colour
        // unchanged.
        WriteFile(m_res / "Sprites/red.sprite.json",
                  R"({"size": [40, 40], "layers": [{"type": "rect", "rect": [0, 0, 40, 40], "fill": "#FF0000"}]})");
        WriteFile(m_res / "Sprites/blue.sprite.json",
                  R"({"size": [80, 80], "layers": [{"type": "rect", "rect": [0, 0, 80, 80], "fill": "#0000FF"}]})");
        WriteFile(m_res / "Sprites/white.sprite.json",
                  R"({"size": [40, 40], "layers": [{"type": "rect", "rect": [0, 0, 40, 40], "fill": "#FFFFFF"}]})");
        UseResources(m_res.str());
        // 100 pixels per world unit, the origin at the frame's centre.
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 0, -10});
        Camera* c = cam->AddComponent<Camera>();
        // Half the view height in world units: 180 pixels over 1.8 units gives the 100 pixels per
        // unit that the pixel positions below rely on.
        c->orthographicSize = 0.9f;
        c->backgroundColor = {0, 0, 0, 1};
    }
    void TearDown() override {
        Screen::width = m_savedW;
        Screen::height = m_savedH;
        ParticleSystemTest::TearDown();
    }
    testing_support::TempDir m_res;
    int m_savedW = 0, m_savedH = 0;
};

TEST_F(ParticleRenderTest, ParticlesAreDrawnWhereTheyAreInSortingOrderWithTheSprites) {
    GameObject* back = GameObject::Create("back");
    auto* sr = back->AddComponent<SpriteRenderer>();
    sr->sprite = Resources::Load<Sprite>("Sprites/blue");
    sr->sortingOrder = 2;
    back->transform().SetPosition({0.5f, 0, 0});
    // One 0.4-unit red square at (0.5, 0) and one at (-0.8, 0.3).
    GameObject* a = Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "startSize": 0.4, "sprite": "Sprites/red",
                             "sortingOrder": 3, "shape": {"type": "Point"},
                             "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]})",
                          R"({"position": [0.5, 0, 0]})");
    // White sprite with a green start colour, placed away from the other two so that sorting does
    // not affect it.
    Spawn(R"("randomSeed": 5, "startSpeed": 0, "startLifetime": 100, "startSize": 0.4, "sprite": "Sprites/white",
             "simulationSpace": "World", "shape": {"type": "Point"}, "startColor": "#00FF00",
             "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 1}]})",
          R"({"position": [-0.8, 0.3, 0]})");
    // Particles exist only after a frame has emitted them, so frames must run before Render.
    RunFrames(2);
    const RenderTarget& f = SceneRenderer::Get()->Render();
    EXPECT_EQ(SceneRenderer::Get()->stats().drawables, 2);
    // (0.5, 0) is pixel (210, 90); the red square covers 190..230, the blue one 170..250.
    EXPECT_EQ(f.ReadPixel(210, 90), (Rgba{255, 0, 0, 255}));
    // Still inside the red square, near its lower right corner, so its size is checked and not
    // only its centre. The next point lies beyond the red edge at 230 but within the blue one.
    EXPECT_EQ(f.ReadPixel(225, 105), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(f.ReadPixel(240, 90), (Rgba{0, 0, 255, 255}));
    // The tinted one at (-0.8, 0.3): pixel (80, 60), green from its start colour.
    EXPECT_EQ(f.ReadPixel(80, 60), (Rgba{0, 255, 0, 255}));
    // Thirty pixels below the centre of a square that reaches only 20 pixels from it, so the
    // background shows.
    EXPECT_EQ(f.ReadPixel(80, 90), (Rgba{0, 0, 0, 255}));

    // Below the sprite's order the particle is hidden by it.
    PS(a).sortingOrder = 1;
    // The new order applies at the next Render, with no frame in between.
    const RenderTarget& g = SceneRenderer::Get()->Render();
    EXPECT_EQ(g.ReadPixel(210, 90), (Rgba{0, 0, 255, 255}));
    // An inactive emitter draws nothing (and has nothing left).
    a->SetActive(false);
    SceneRenderer::Get()->Render();
    EXPECT_EQ(SceneRenderer::Get()->stats().drawables, 1);
}

}  // namespace
