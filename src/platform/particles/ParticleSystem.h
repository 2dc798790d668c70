#pragma once
// Particle effects: a component that emits small sprites over time and in
// bursts, moves them with speed, gravity and drag, fades and shrinks them over
// their life, and draws them among the world's sprites by sorting layer and
// order. Template fields are listed in README.md beside this file.
//
// Sections: value types (ranges, curves, gradients, bursts, shape), the
// component (settings, playback, state, stepping, drawing).
//
// Playback, as a component engine's particle systems behave:
//   - Play() starts a stopped system from time 0 (keeping particles still
//     alive), resumes a paused one where it was, and does nothing while playing.
//   - A one-shot system (looping false) emits for `duration` seconds; it stays
//     playing until its last particle has died, then it is stopped.
//   - Stop() ends emission at once; particles already out live their life
//     (StopEmittingAndClear removes them too). Pause() freezes everything.
//   - Simulate(t) fast-forwards (from time 0 with restart) and leaves the
//     system paused: Simulate(0) rewinds it.
//   - Activating the object plays it when playOnAwake is set; deactivating
//     stops it and clears its particles, so deactivate then activate replays it.
// Play, Pause, Stop, Clear and Simulate act on the child systems as well
// unless withChildren is false. Systems advance once a frame after the
// animators, by game time (or unscaled time), through ParticleSimulation.
// Random draws come from each system's own generator, seeded by `randomSeed`
// or, when that is 0, from engine::Random at every start, so a headless run
// repeats exactly.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Math.h"
#include "platform/render/SceneRenderer.h"

namespace engine {

class Sprite;

// ---- value types -------------------------------------------------------------

/// Small deterministic generator (PCG32) so that every system draws its own numbers.
class ParticleRandom {
public:
    explicit ParticleRandom(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t Next();
    /// Uniform in [0, 1).
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }

private:
    uint64_t m_state = 0;
    uint64_t m_inc = 1;
};

/// A number that is constant (min == max) or drawn uniformly between two constants.
struct ParticleRange {
    float min = 0;
    float max = 0;
    constexpr ParticleRange() = default;
    constexpr ParticleRange(float v) : min(v), max(v) {}
    constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
    bool IsConstant() const { return min == max; }
    /// Draws only when the range is not constant, so constants take no random numbers.
    float Pick(ParticleRandom& rng) const { return IsConstant() ? min : rng.Range(min, max); }
};

/// A value over normalized life (0 at birth, 1 at death), linear between keys.
struct ParticleCurve {
    /// (time, value) pairs sorted by time; empty means 1 throughout.
    std::vector<std::pair<float, float>> keys;
    float Evaluate(float t) const;
};

/// A colour over normalized life, linear in every channel between keys.
struct ParticleGradient {
    /// (time, colour) pairs sorted by time; empty means white throughout.
    std::vector<std::pair<float, Color>> keys;
    Color Evaluate(float t) const;
};

/// `count` particles at `time` seconds into every cycle of the duration, repeated
/// `cycles` times `interval` seconds apart (0 cycles: repeat until the duration ends).
struct ParticleBurst {
    float time = 0;
    ParticleRange count{30};
    int cycles = 1;
    float interval = 0.01f;
};

enum class ParticleShapeType { Point, Circle, Cone, Box };
enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

/// Where particles are born and which way they start, in the emitter's local units.
/// Point: at the centre, in every direction of `arc`. Circle: inside `radius` (a rim
/// of `radiusThickness` of it; 0 = on the edge), moving outwards, over `arc`. Cone:
/// across a base of half-width `radius`, moving up (local +y) within `angle` degrees
/// either side. Box: anywhere in `boxSize` around the centre, moving up. Then the
/// shape is turned by `rotation` degrees (counter-clockwise) and moved by `offset`;
/// `randomDirection` (0..1) bends every start direction towards a random one.
struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 0;
    float radiusThickness = 1;
    float angle = 25;
    float arc = 360;
    Vector2 boxSize{1, 1};
    float rotation = 0;
    Vector2 offset{};
    float randomDirection = 0;
};

/// One live particle. Position and velocity are in the simulation space: the
/// emitter's local units, or world units for world-space systems.
struct Particle {
    Vector2 position;
    Vector2 velocity;
    /// Degrees, counter-clockwise.
    float rotation = 0;
    float angularVelocity = 0;
    float startSize = 1;
    Color startColor;
    float lifetime = 1;
    float age = 0;
    /// World-space systems: the emitter's scale at birth (sizes and gravity follow it).
    float scale = 1;

    float normalizedAge() const { return lifetime > 0 ? age / lifetime : 1.f; }
};

// ---- the component -------------------------------------------------------------

class ParticleSystem : public Behaviour, public WorldDrawable {
public:
    ParticleSystem();
    ~ParticleSystem() override;

    // -- settings (read by the next emission and step; safe to change at any time) --
    /// Seconds of one emission cycle.
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    /// Seconds between Play and the first emission.
    float startDelay = 0;
    /// Steps by unscaled time (effects that play while the game is paused).
    bool useUnscaledTime = false;
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    /// Emission stops adding particles while this many are alive.
    int maxParticles = 1000;
    /// 0: a new seed from engine::Random at every start; else the same particles every time.
    uint32_t randomSeed = 0;

    ParticleRange startLifetime{5};
    /// Units per second along the start direction.
    ParticleRange startSpeed{5};
    /// Size in units of the particle's larger side.
    ParticleRange startSize{1};
    /// Degrees, counter-clockwise.
    ParticleRange startRotation{0};
    /// Degrees per second.
    ParticleRange angularVelocity{0};
    /// Random between the two (equal: constant), unless a palette is given.
    Color startColorMin = Color::white();
    Color startColorMax = Color::white();
    /// Non-empty: every particle takes one of these colours at random.
    std::vector<Color> startColorPalette;
    /// Acceleration in units per second squared, pointing down in the world
    /// whichever way the emitter turns.
    Vector2 gravity{0, 0};
    /// Fraction of the speed lost per second (0 none).
    float drag = 0;

    bool emissionEnabled = true;
    /// Particles per second.
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape;
    /// Multiplies the start size over life.
    ParticleCurve sizeOverLifetime;
    /// Multiplies the start colour over life.
    ParticleGradient colorOverLifetime;

    /// Null draws a soft white dot.
    std::shared_ptr<const Sprite> sprite;
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    /// Sets both ends of the start colour to one colour and drops any palette.
    void SetStartColor(Color c);

    // -- playback --
    void Play();
    void Play(bool withChildren);
    void Pause();
    void Pause(bool withChildren);
    void Stop();
    void Stop(bool withChildren, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    /// Removes every live particle; playback state stays.
    void Clear();
    void Clear(bool withChildren);
    /// Advances `seconds` at once (from time 0 with the particles cleared when
    /// `restart`), then pauses. Simulate(0) rewinds.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);
    /// Emits `count` particles now, whatever the playback state.
    void Emit(int count);

    // -- state --
    bool isPlaying() const { return m_state == State::Playing; }
    bool isPaused() const { return m_state == State::Paused; }
    bool isStopped() const { return m_state == State::Stopped; }
    /// Playing and still adding particles (not past a one-shot's duration).
    bool isEmitting() const { return m_state == State::Playing && m_emitting; }
    /// Playing, or particles still alive (with children: in any child too).
    bool IsAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    /// Seconds into the current cycle of the duration.
    float time() const { return m_time; }
    std::span<const Particle> particles() const { return m_particles; }

    // -- stepping and drawing --
    /// Advances by `deltaTime` seconds; ParticleSimulation calls it once a frame.
    void Step(float deltaTime);
    /// Where a particle is drawn in the world, and its drawn size and colour.
    Vector2 WorldPosition(const Particle& p) const;
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;

    int drawSortingLayer() const override;
    int drawSortingOrder() const override { return sortingOrder; }
    bool HasSomethingToDraw() const override { return !m_particles.empty(); }
    void DrawWorld(Canvas2D& canvas, const Affine2D& worldToTarget) const override;

    void OnEnable() override;
    void OnDisable() override;
    void Load(const Json& data, LoadContext& ctx) override;

private:
    enum class State { Stopped, Playing, Paused };

    void PlaySelf();
    void PauseSelf();
    void StopSelf(ParticleStopBehavior behavior);
    void SimulateSelf(float seconds, bool restart);
    std::vector<ParticleSystem*> Family(bool withChildren);
    void ResetCycle();
    void Restart();
    void AdvanceParticles(float dt);
    void AdvanceEmission(float dt);
    /// Emits what falls in the `span` seconds of the cycle that end at `t1`; `tail` seconds of the step follow them.
    void EmitSpan(float t1, float span, float tail);
    void EmitOne(float preAge);
    /// Takes the emitter's pose for the particles born in this step.
    void PrepareEmit();
    /// Gravity in simulation space.
    Vector2 SimulationGravity() const;

    State m_state = State::Stopped;
    bool m_emitting = false;
    float m_time = 0;
    float m_delayLeft = 0;
    double m_rateCarry = 0;
    std::vector<int> m_burstFired;
    std::vector<Particle> m_particles;
    ParticleRandom m_rng;
    Affine2D m_emitToWorld;
    Vector2 m_emitGravity;
};

/// Registers ParticleSystem, its wireable methods (Play, Stop, Pause, Clear) and
/// makes sure worlds step particles (idempotent).
void RegisterParticleComponents();

}  // namespace engine
