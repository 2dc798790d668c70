// Sections: value types, playback, stepping and emission, drawing, template fields.
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/Canvas.h"
#include "platform/ComponentRegistry.h"
#include "platform/Debug.h"
#include "platform/GameObject.h"
#include "platform/LoadContext.h"
#include "platform/Transform.h"
#include "platform/particles/ParticleSimulation.h"
#include "platform/render/Canvas2D.h"
#include "platform/render/ShapeSprite.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteAssets.h"
#include "platform/ui/Event.h"

namespace engine {

// ---- value types -------------------------------------------------------------

void ParticleRandom::Seed(uint64_t seed) {
    // Both state words are set afresh, so one seed gives one sequence however many numbers were
    // drawn before.
    m_state = 0;
    // The increment must be odd for the generator to run through its full period, so the low bit
    // is forced on: seed 3 gives 7.
    m_inc = (seed << 1u) | 1u;
    Next();
    m_state += 0x853c49e6748fea9bULL + seed;
    Next();
}

// Moves the state on by one multiply and add, but builds the result from the old state: its high
// bits are folded down to 32 bits, then rotated by an amount taken from the top five bits.
uint32_t ParticleRandom::Next() {
    const uint64_t old = m_state;
    m_state = old * 6364136223846793005ULL + m_inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask keeps the left shift at 0 when rot is 0; a shift by 32 would be undefined for a
    // 32-bit value.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// Finds the first key at or after t and blends from the key before it. With keys (0, 1) and (1,
// 0), t = 0.25 gives 1 + (0 - 1) * 0.25 = 0.75. Times outside the keys take the nearest end value.
// The keys must be sorted by time, which ReadCurve sees to for loaded data; code that fills them
// must do the same.
float ParticleCurve::Evaluate(float t) const {
    if (keys.empty()) return 1;
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, v1] = keys[i];
        if (t > t1) continue;
        const auto& [t0, v0] = keys[i - 1];
        // The test keeps a pair of keys with no time between them from dividing by zero.
        return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v1;
    }
    return keys.back().second;
}

// Searches as ParticleCurve::Evaluate does and needs the same sorted keys.
Color ParticleGradient::Evaluate(float t) const {
    if (keys.empty()) return Color::white();
    if (t <= keys.front().first) return keys.front().second;
    if (t >= keys.back().first) return keys.back().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        const auto& [t1, c1] = keys[i];
        if (t > t1) continue;
        const auto& [t0, c0] = keys[i - 1];
        return t1 > t0 ? Color::Lerp(c0, c1, (t - t0) / (t1 - t0)) : c1;
    }
    return keys.back().second;
}

namespace {

// Turns counter-clockwise with y up: (1, 0) by 90 degrees becomes (0, 1).
Vector2 Rotated(Vector2 v, float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

Vector2 Direction(float degrees) { return Rotated({1, 0}, degrees); }

/// The soft white dot drawn when a system names no sprite.
std::shared_ptr<const Sprite> DefaultSprite() {
    // Built on the first call and shared by all systems without a sprite; if the shape can't be
    // made, the plain white sprite stands in.
    static const std::shared_ptr<const Sprite> sprite = [] {
        auto s = ShapeSprite::FromString(
            R"({"size": [64, 64], "layers": [{"type": "circle", "center": [32, 32], "radius": 31,
                "gradient": {"type": "radial", "stops": [[0, "#FFFFFFFF"], [0.55, "#FFFFFFC8"], [1, "#FFFFFF00"]]}}]})",
            "ParticleDot");
        return s ? s : Sprite::White();
    }();
    return sprite;
}

Rgba ToRgba(Color c) {
    // Clamping comes before the cast, as a channel above 1 would otherwise wrap round in eight
    // bits. 0.5 becomes 127.5, which rounds to 128.
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace

// ---- playback -------------------------------------------------------------------

ParticleSystem::ParticleSystem() = default;
ParticleSystem::~ParticleSystem() = default;

void ParticleSystem::SetStartColor(Color c) {
    startColorMin = startColorMax = c;
    // EmitOne prefers a palette to the two colours, so one left here would hide the new colour.
    startColorPalette.clear();
}

// This system goes first and is left out of the child search's results, so it is never acted on
// twice.
std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
    std::vector<ParticleSystem*> out{this};
    if (withChildren)
        for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>())
            if (ps != this) out.push_back(ps);
    return out;
}

void ParticleSystem::Play() { Play(true); }
void ParticleSystem::Play(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->PlaySelf();
}
void ParticleSystem::Pause() { Pause(true); }
void ParticleSystem::Pause(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->PauseSelf();
}
void ParticleSystem::Stop() { Stop(true); }
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    for (ParticleSystem* ps : Family(withChildren)) ps->StopSelf(behavior);
}
void ParticleSystem::Clear() { Clear(true); }
void ParticleSystem::Clear(bool withChildren) {
    for (ParticleSystem* ps : Family(withChildren)) ps->m_particles.clear();
}
void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    for (ParticleSystem* ps : Family(withChildren)) ps->SimulateSelf(seconds, restart);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    // A paused system counts as alive only through its particles, since isPlaying is false for it.
    if (isPlaying() || !m_particles.empty()) return true;
    if (!withChildren) return false;
    for (ParticleSystem* ps : gameObject().GetComponentsInChildren<ParticleSystem>())
        if (ps != this && (ps->isPlaying() || ps->particleCount() > 0)) return true;
    return false;
}

// Keeps one counter for each burst, telling how many of its repeats this cycle has used up.
void ParticleSystem::ResetCycle() { m_burstFired.assign(bursts.size(), 0); }

// Resets the clock, delay, carry and generator but leaves the particles alone, so those from an
// earlier run live on beside the new ones. SimulateSelf clears them itself when asked to restart.
void ParticleSystem::Restart() {
    m_time = 0;
    m_delayLeft = std::max(0.f, startDelay);
    m_rateCarry = 0;
    m_emitting = true;
    ResetCycle();
    // With a fixed seed every start replays the same draws; with 0, each start takes one number
    // from engine::Random.
    m_rng.Seed(randomSeed != 0 ? randomSeed : static_cast<uint32_t>(Random::Range(1, INT_MAX)));
}

void ParticleSystem::PlaySelf() {
    if (m_state == State::Playing) return;
    // Only a stopped system restarts; a paused one keeps its time, carry, burst counters and place
    // in the random sequence.
    if (m_state == State::Stopped) Restart();
    m_state = State::Playing;
}

void ParticleSystem::PauseSelf() {
    // A system with nothing going on has nothing to hold.
    if (m_state == State::Stopped && m_particles.empty()) return;
    m_state = State::Paused;
}

// Particles left alive go on moving, because Step still advances a stopped system until its list
// is empty. For the same reason, stopping a paused system sets its frozen particles moving again.
void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    m_state = State::Stopped;
    m_emitting = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) m_particles.clear();
}

void ParticleSystem::SimulateSelf(float seconds, bool restart) {
    if (restart) m_particles.clear();
    // A stopped system has no cycle to carry on, so it begins at time 0 even without restart,
    // though its particles then stay.
    if (restart || m_state == State::Stopped) Restart();
    // Step ignores a paused system, so the state must be Playing while the loop runs.
    m_state = State::Playing;
    // Whole fixed steps, as the frame loop's physics would take them.
    constexpr float kStep = 0.02f;
    // 0.05 seconds becomes steps of 0.02, 0.02 and about 0.01. The small threshold drops what
    // rounding leaves over, and zero or negative seconds take no step.
    for (float left = std::max(0.f, seconds); left > 1e-6f;) {
        const float s = std::min(left, kStep);
        Step(s);
        left -= s;
    }
    m_state = State::Paused;
}

// ---- stepping and emission ---------------------------------------------------------

Vector2 ParticleSystem::SimulationGravity() const {
    if (simulationSpace == ParticleSimulationSpace::World || (gravity.x == 0 && gravity.y == 0)) return gravity;
    // Local particles fall down the screen whichever way the emitter turns or
    // mirrors, at the strength given in the emitter's own units.
    const Vector2 local = transform().LocalToWorld().Inverse().ApplyVector(gravity);
    // The inverse also undoes the emitter's scale, so only the direction is kept and the length is
    // put back. With an emitter scaled by 2, gravity (0, -10) comes out as (0, -5) and is
    // stretched to (0, -10) again. A vanishing length would divide by zero, so gravity is then
    // used as given.
    const float m = local.magnitude();
    return m > 1e-12f ? local * (gravity.magnitude() / m) : gravity;
}

// A time step of zero changes nothing, so a system on scaled time stands still while the game's
// time does.
void ParticleSystem::Step(float dt) {
    if (m_state == State::Paused || dt <= 0) return;
    if (m_state == State::Stopped && m_particles.empty()) return;
    // Existing particles move before new ones are born. EmitOne already brings a newborn up to the
    // end of this step, so the other order would age it twice.
    AdvanceParticles(dt);
    if (m_state != State::Playing) return;
    if (m_emitting) AdvanceEmission(dt);
    // A one-shot ends here, once emission is over and the last particle has gone; being Stopped
    // lets the next Play start from time 0.
    if (!m_emitting && m_particles.empty()) m_state = State::Stopped;
}

void ParticleSystem::AdvanceParticles(float dt) {
    if (m_particles.empty()) return;
    const Vector2 g = SimulationGravity();
    // Share of the velocity kept in this step: drag 2 over 0.1 seconds keeps 0.8. Without the
    // floor at 0, a long step or strong drag would turn particles back.
    const float keep = drag > 0 ? std::max(0.f, 1 - drag * dt) : 1.f;
    for (Particle& p : m_particles) {
        p.age += dt;
        // Expired particles are only marked by their age here; the erase after the loop removes
        // them, so the list doesn't change during the walk.
        if (p.age >= p.lifetime) continue;
        // Velocity changes before position, the order EmitOne's catch-up also follows. The scale
        // is 1 in local space; in world space it makes gravity match the size the emitter had at
        // birth.
        p.velocity += g * (p.scale * dt);
        p.velocity = p.velocity * keep;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
    }
    // The survivors keep their order, and with it the order in which DrawWorld draws them.
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

// EmitOne reads these two cached values, so this must run before a batch of particles is made.
// Taking them once also gives the whole batch one pose.
void ParticleSystem::PrepareEmit() {
    m_emitToWorld = transform().LocalToWorld();
    m_emitGravity = SimulationGravity();
}

// Uses up the start delay first, then cuts the rest of the step at each end of the cycle, so a
// long step can finish one cycle and run through others without losing bursts or rate.
void ParticleSystem::AdvanceEmission(float dt) {
    PrepareEmit();
    float remaining = dt;
    if (m_delayLeft > 0) {
        // Only the delay's share of the step is used up: with 0.03 left and a step of 0.05,
        // emission still gets 0.02.
        const float used = std::min(remaining, m_delayLeft);
        m_delayLeft -= used;
        remaining -= used;
        if (m_delayLeft > 0) return;
    }
    // Load rejects a duration of 0, but code can set one; a looping system would then use no time
    // per pass and never leave the loop below.
    const float dur = std::max(duration, 0.001f);
    // Bursts can be added during play. Counters already running keep their values and new ones
    // start at 0.
    if (m_burstFired.size() != bursts.size()) m_burstFired.resize(bursts.size(), 0);
    while (remaining > 0 && m_emitting) {
        // With duration 1, time 0.95 and a step of 0.1, the first pass covers 0.95 to 1 and leaves
        // 0.05; the second covers 0 to 0.05 of the next cycle.
        const bool reachesEnd = remaining >= dur - m_time;
        const float t0 = m_time;
        const float t1 = reachesEnd ? dur : m_time + remaining;
        // The step's own length, not t1 - t0, so that rates add up exactly over many frames.
        const float span = reachesEnd ? dur - t0 : remaining;
        // Subtracted before the call, because EmitSpan needs the time that follows this span to
        // age its particles up to the end of the step.
        remaining -= span;
        EmitSpan(t1, span, remaining);
        m_time = t1;
        if (!reachesEnd) break;
        if (looping) {
            m_time = 0;
            // Every burst may fire again in the new cycle. The rate carry is not reset, so
            // fractions of a particle pass over the seam.
            ResetCycle();
        } else {
            m_emitting = false;
        }
    }
}

// Gives each particle the age it has at the end of the step, so a low frame rate doesn't bunch
// them up. Four rate particles over a span of 0.04 with no tail start at ages 0.03, 0.02, 0.01 and
// 0.
void ParticleSystem::EmitSpan(float t1, float span, float tail) {
    const float dur = std::max(duration, 0.001f);
    if (emissionEnabled && rateOverTime > 0 && span > 0) {
        // Fractions add up across steps: rate 10 at 0.016 seconds adds 0.16 each time, so the
        // seventh step reaches 1.12, emits one particle and carries 0.12.
        m_rateCarry += static_cast<double>(rateOverTime) * span;
        // The slack lets a sum that rounding left just short of a whole number count as whole. The
        // carry could then fall slightly below 0, hence the floor on the next line.
        const int n = static_cast<int>(std::floor(m_rateCarry + 1e-4));
        m_rateCarry = std::max(0.0, m_rateCarry - n);
        // Spread over the span, the first one born earliest.
        for (int i = 0; i < n; ++i) EmitOne(tail + span * static_cast<float>(n - 1 - i) / static_cast<float>(n));
    }
    for (size_t j = 0; j < bursts.size(); ++j) {
        const ParticleBurst& b = bursts[j];
        // Zero or fewer cycles means no limit of its own; the end of the duration stops the burst
        // instead.
        const int cycles = b.cycles <= 0 ? INT_MAX : b.cycles;
        // An interval of 0 would put every repeat at the same moment, and an unlimited burst would
        // never get past it.
        const float interval = std::max(b.interval, 1e-4f);
        while (m_burstFired[j] < cycles) {
            // Worked out from the counter, not summed up: time 0.5 and interval 0.1 put the third
            // firing at 0.7.
            const float at = b.time + static_cast<float>(m_burstFired[j]) * interval;
            // Firings at or past the end don't happen in this cycle; marking the burst as finished
            // lets later spans skip it.
            if (at >= dur) {
                m_burstFired[j] = cycles;
                break;
            }
            // A firing exactly at t1 waits for the next span, so two neighbouring spans can't both
            // claim it.
            if (at >= t1) break;
            // Counted before the enabled test, so firings missed while emission is off are gone
            // and don't all come at once when it is turned on.
            ++m_burstFired[j];
            if (!emissionEnabled) continue;
            const int count = static_cast<int>(std::lround(b.count.Pick(m_rng)));
            // A burst at 0.08 in a span ending at 0.1 with no tail gives particles aged 0.02. A
            // count that rounds to zero or less emits none.
            for (int k = 0; k < count; ++k) EmitOne(tail + std::max(0.f, t1 - at));
        }
    }
}

void ParticleSystem::Emit(int count) {
    // The emitter may have moved since the last step, so its pose is read again. These particles
    // start at age 0 and first move in the next step that runs.
    PrepareEmit();
    for (int i = 0; i < count; ++i) EmitOne(0);
}

// Draws a particle's settings, places it in the shape, converts it to world space if needed, then
// ages it by preAge. The order of the random draws is part of the result: adding, removing or
// moving one changes what a fixed randomSeed produces.
void ParticleSystem::EmitOne(float preAge) {
    // At the limit the new particle is dropped and old ones stay. It takes no random numbers, so
    // the limit also affects later draws.
    if (static_cast<int>(m_particles.size()) >= maxParticles) return;
    Particle p;
    // The floor keeps a lifetime of zero or less from reaching the division in normalizedAge.
    p.lifetime = std::max(1e-4f, startLifetime.Pick(m_rng));
    const float speed = startSpeed.Pick(m_rng);
    p.startSize = startSize.Pick(m_rng);
    p.rotation = startRotation.Pick(m_rng);
    p.angularVelocity = angularVelocity.Pick(m_rng);
    // A palette wins over the two colours. Without one, a single draw blends all channels
    // together, so the colour lies on the line between the two; equal colours take no draw.
    if (!startColorPalette.empty())
        p.startColor = startColorPalette[m_rng.Next() % startColorPalette.size()];
    else
        p.startColor = startColorMin == startColorMax ? startColorMin
                                                      : Color::Lerp(startColorMin, startColorMax, m_rng.Value());

    Vector2 pos, dir;
    switch (shape.type) {
    case ParticleShapeType::Point:
        // Angles start at local +x and run counter-clockwise, so an arc of 180 covers the upper
        // half.
        dir = Direction(m_rng.Range(0, shape.arc));
        break;
    case ParticleShapeType::Circle: {
        dir = Direction(m_rng.Range(0, shape.arc));
        // Inner edge of the rim as a fraction of the radius: thickness 1 gives 0, the whole disc,
        // and thickness 0 gives 1, the edge alone.
        const float inner = 1 - std::clamp(shape.radiusThickness, 0.f, 1.f);
        // The square root spreads particles evenly over the area; a plain draw would crowd them
        // towards the centre. Radius 2 with thickness 0.5 gives distances from 1 to 2.
        pos = dir * (shape.radius * std::sqrt(inner * inner + (1 - inner * inner) * m_rng.Value()));
        break;
    }
    case ParticleShapeType::Cone:
        if (shape.radius > 0) pos = {m_rng.Range(-shape.radius, shape.radius), 0};
        // 90 degrees is local up, so an angle of 25 gives directions from 65 to 115 degrees.
        dir = Direction(90 + (shape.angle != 0 ? m_rng.Range(-shape.angle, shape.angle) : 0.f));
        break;
    case ParticleShapeType::Box:
        // Braces fix the order of the two draws, x before y; as plain function arguments they
        // could be drawn in either order.
        pos = {m_rng.Range(-shape.boxSize.x / 2, shape.boxSize.x / 2), m_rng.Range(-shape.boxSize.y / 2, shape.boxSize.y / 2)};
        dir = {0, 1};
        break;
    }
    if (shape.randomDirection > 0) {
        const Vector2 random = Direction(m_rng.Range(0, 360));
        const Vector2 bent = Vector2::Lerp(dir, random, std::clamp(shape.randomDirection, 0.f, 1.f));
        // Blending shortens the vector, so it is brought back to length 1 to leave the speed
        // alone. Opposite directions blended halfway cancel out, and the random one is then used.
        dir = bent.sqrMagnitude() > 1e-12f ? bent.normalized() : random;
    }
    // Turned before the offset is added, so the offset stays along the emitter's own axes.
    if (shape.rotation != 0) {
        pos = Rotated(pos, shape.rotation);
        dir = Rotated(dir, shape.rotation);
    }
    pos += shape.offset;

    float k = 1;
    // World-space particles take the emitter's pose once, at birth, and don't follow it
    // afterwards. Local ones keep k = 1 and get the pose when drawn.
    if (simulationSpace == ParticleSimulationSpace::World) {
        const Affine2D& m = m_emitToWorld;
        pos = m.Apply(pos);
        const Vector2 d = m.ApplyVector(dir);
        // Only the direction comes from the matrix; k brings in the scale. An emitter squashed to
        // nothing keeps the unturned direction.
        dir = d.sqrMagnitude() > 1e-12f ? d.normalized() : dir;
        // One scale for both axes, from the change in area: a scale of 4 by 1 gives 2. The
        // absolute value is for mirrored emitters, whose determinant is negative.
        k = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
        // DrawWorld doesn't apply the emitter's transform to world-space particles, so its turn
        // has to be added here.
        p.rotation += std::atan2(m.b, m.a) * Mathf::Rad2Deg;
    }
    p.scale = k;
    p.position = pos;
    // Speed is in the emitter's units: 5 on an emitter scaled by 2 becomes 10 world units per
    // second.
    p.velocity = dir * (speed * k);

    if (preAge > 0) {
        // Born earlier inside this step: catch up with the others.
        p.age = preAge;
        // Born and expired within the same step, so it is never stored.
        if (p.age >= p.lifetime) return;
        // From here one step of length preAge repeats the work of AdvanceParticles, in the same
        // order. A change to the motion there must be made here too, or newborn particles will
        // drift from the rest.
        const float keep = drag > 0 ? std::max(0.f, 1 - drag * preAge) : 1.f;
        p.velocity += m_emitGravity * (p.scale * preAge);
        p.velocity = p.velocity * keep;
        p.position += p.velocity * preAge;
        p.rotation += p.angularVelocity * preAge;
    }
    m_particles.push_back(p);
}

// ---- drawing -------------------------------------------------------------------

Vector2 ParticleSystem::WorldPosition(const Particle& p) const {
    return simulationSpace == ParticleSimulationSpace::World ? p.position : transform().LocalToWorld().Apply(p.position);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    // The scale is 1 for local systems, whose size stays in the emitter's units; the base matrix
    // in DrawWorld adds the emitter's scale.
    return p.startSize * sizeOverLifetime.Evaluate(p.normalizedAge()) * p.scale;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    return p.startColor * colorOverLifetime.Evaluate(p.normalizedAge());
}

int ParticleSystem::drawSortingLayer() const { return SortingLayerOrder(sortingLayerName); }

void ParticleSystem::DrawWorld(Canvas2D& canvas, const Affine2D& worldToTarget) const {
    const std::shared_ptr<const Sprite> shown = sprite ? sprite : DefaultSprite();
    const Sprite& s = *shown;
    const float ppu = s.PixelsPerUnit();
    // Longer side of the sprite in units: 64 pixels at 32 per unit make 2, so a particle of size 1
    // is drawn at k = 0.5. An empty sprite is turned away before that division.
    const float larger = static_cast<float>(std::max(s.Rect().w, s.Rect().h)) / ppu;
    if (larger <= 0) return;
    // World-space positions already include the emitter's transform, and applying it again would
    // move them twice.
    const Affine2D base = simulationSpace == ParticleSimulationSpace::World
                              ? worldToTarget
                              : worldToTarget * transform().LocalToWorld();
    // Sprite space is pixels, y down, origin at the pivot.
    const Affine2D spriteToUnits{1 / ppu, 0, 0, -1 / ppu, 0, 0};
    for (const Particle& p : m_particles) {
        const Rgba tint = ToRgba(CurrentColor(p));
        // Tested after rounding, so alpha too faint to reach 1 of 255 costs no draw call.
        if (tint.a == 0) continue;
        const float k = CurrentSize(p) / larger;
        if (k <= 0) continue;
        // Read from right to left: pixels to units, then the particle's size, turn and place, then
        // the emitter where it applies, then the target.
        const Affine2D m = base * Affine2D::TRS(p.position, p.rotation, {k, k}) * spriteToUnits;
        canvas.DrawSprite(s, PixelTransform{m.a, m.b, m.c, m.d, m.tx, m.ty}, tint);
    }
}

void ParticleSystem::OnEnable() {
    // Without a current world there is nothing to register with, and Step must then be called by
    // other code.
    if (auto* sim = ParticleSimulation::Get()) sim->Add(*this);
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (auto* sim = ParticleSimulation::Get()) sim->Remove(*this);
    // PlaySelf restarts only from Stopped, so this makes the next Play begin at time 0.
    StopSelf(ParticleStopBehavior::StopEmittingAndClear);
}

// ---- template fields -------------------------------------------------------------

namespace {

// Reports each unknown key and lets loading go on. A field newly read in Load must be added to its
// list as well, or templates using it will report an error. "comment" is allowed at every level
// checked.
void CheckKeys(const Json& data, std::initializer_list<const char*> known, LoadContext& ctx, const char* where) {
    for (auto it = data.begin(); it != data.end(); ++it) {
        const std::string& key = it.key();
        if (key == "comment") continue;
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
            ctx.Error(std::string("unknown ") + where + " field '" + key + "'");
    }
}

// Accepts 2 as a constant, or [1, 3] and {"min": 1, "max": 3} as a range; other forms report an
// error and return the fallback.
ParticleRange ReadRange(const Json& j, ParticleRange fallback, LoadContext& ctx, const char* key) {
    if (j.is_number()) return {j.get<float>()};
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number())
        return {j[0].get<float>(), j[1].get<float>()};
    if (j.is_object() && j.contains("min") && j.contains("max") && j["min"].is_number() && j["max"].is_number())
        return {j["min"].get<float>(), j["max"].get<float>()};
    ctx.Error(std::string("'") + key + "' is a number or [min, max]");
    return fallback;
}

void ReadRangeField(const Json& data, const char* key, ParticleRange& out, LoadContext& ctx) {
    // The present value is the fallback, so a missing, null or malformed field leaves the setting
    // as it was.
    if (auto it = data.find(key); it != data.end() && !it->is_null()) out = ReadRange(*it, out, ctx, key);
}

ParticleCurve ReadCurve(const Json& j, LoadContext& ctx, const char* key) {
    ParticleCurve c;
    if (j.is_number()) {
        // One key is enough for a constant, since Evaluate returns an end key's value on either
        // side of it.
        c.keys.push_back({0, j.get<float>()});
        return c;
    }
    bool ok = j.is_array();
    if (ok)
        for (const Json& k : j) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number()) {
                ok = false;
                break;
            }
            c.keys.push_back({k[0].get<float>(), k[1].get<float>()});
        }
    if (!ok) {
        ctx.Error(std::string("'") + key + "' is a number or [[time, value], ...]");
        // One bad entry drops the whole curve, and the empty result evaluates to 1 throughout.
        return {};
    }
    // Evaluate relies on this order. A stable sort keeps keys of equal time as written, which
    // allows jumps: [0.5, 1], [0.5, 0] holds 1 at 0.5 and goes on from 0 just after.
    std::stable_sort(c.keys.begin(), c.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return c;
}

ParticleGradient ReadGradient(const Json& j, LoadContext& ctx, const char* key) {
    ParticleGradient g;
    if (j.is_string()) {
        g.keys.push_back({0, ctx.ReadColor(j, Color::white())});
        return g;
    }
    bool ok = j.is_array();
    if (ok)
        for (const Json& k : j) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
                ok = false;
                break;
            }
            g.keys.push_back({k[0].get<float>(), ctx.ReadColor(k[1], Color::white())});
        }
    if (!ok) {
        ctx.Error(std::string("'") + key + "' is a colour or [[time, colour], ...]");
        // The empty gradient evaluates to white, so the start colour shows unchanged.
        return {};
    }
    // Sorted for Evaluate, with equal times kept as written so that a colour can change at once.
    std::stable_sort(g.keys.begin(), g.keys.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return g;
}

ParticleShapeType ReadShapeType(const std::string& name, LoadContext& ctx) {
    if (name == "Point") return ParticleShapeType::Point;
    if (name == "Circle") return ParticleShapeType::Circle;
    if (name == "Cone") return ParticleShapeType::Cone;
    if (name == "Box") return ParticleShapeType::Box;
    ctx.Error("shape type is Point, Circle, Cone or Box");
    return ParticleShapeType::Cone;
}

}  // namespace

void ParticleSystem::Load(const Json& data, LoadContext& ctx) {
    Behaviour::Load(data, ctx);
    CheckKeys(data,
              {"type", "enabled", "duration", "looping", "playOnAwake", "startDelay", "useUnscaledTime",
               "simulationSpace", "maxParticles", "randomSeed", "startLifetime", "startSpeed", "startSize",
               "startRotation", "angularVelocity", "startColor", "startColorPalette", "gravity", "drag", "emission",
               "shape", "sizeOverLifetime", "colorOverLifetime", "sprite", "sortingLayerName", "sortingOrder"},
              ctx, "particle system");
    // Most fields pass their present value as the default, so a template need only name what it
    // changes.
    duration = ctx.Get<float>(data, "duration", duration);
    if (duration <= 0) {
        ctx.Error("duration must be above 0");
        duration = 1;
    }
    looping = ctx.Get<bool>(data, "looping", looping);
    playOnAwake = ctx.Get<bool>(data, "playOnAwake", playOnAwake);
    startDelay = ctx.Get<float>(data, "startDelay", startDelay);
    useUnscaledTime = ctx.Get<bool>(data, "useUnscaledTime", useUnscaledTime);
    const std::string space = ctx.Get<std::string>(data, "simulationSpace", "Local");
    if (space == "World") simulationSpace = ParticleSimulationSpace::World;
    else if (space == "Local") simulationSpace = ParticleSimulationSpace::Local;
    else ctx.Error("simulationSpace is Local or World");
    maxParticles = ctx.Get<int>(data, "maxParticles", maxParticles);
    randomSeed = ctx.Get<uint32_t>(data, "randomSeed", randomSeed);
    ReadRangeField(data, "startLifetime", startLifetime, ctx);
    ReadRangeField(data, "startSpeed", startSpeed, ctx);
    ReadRangeField(data, "startSize", startSize, ctx);
    ReadRangeField(data, "startRotation", startRotation, ctx);
    ReadRangeField(data, "angularVelocity", angularVelocity, ctx);
    if (auto it = data.find("startColor"); it != data.end() && !it->is_null()) {
        const Json& j = *it;
        // Exactly two strings are the two ends of a random blend; anything else is read as one
        // colour for both ends.
        if (j.is_array() && j.size() == 2 && j[0].is_string() && j[1].is_string()) {
            startColorMin = ctx.ReadColor(j[0], Color::white());
            startColorMax = ctx.ReadColor(j[1], Color::white());
        } else {
            startColorMin = startColorMax = ctx.ReadColor(j, Color::white());
        }
    }
    if (auto it = data.find("startColorPalette"); it != data.end() && !it->is_null()) {
        if (!it->is_array()) ctx.Error("'startColorPalette' is a list of colours");
        else
            for (const Json& c : *it) startColorPalette.push_back(ctx.ReadColor(c, Color::white()));
    }
    if (auto it = data.find("gravity"); it != data.end()) gravity = ctx.ReadVector2(*it, gravity);
    drag = ctx.Get<float>(data, "drag", drag);

    if (auto it = data.find("emission"); it != data.end() && !it->is_null()) {
        const Json& e = *it;
        if (!e.is_object()) {
            ctx.Error("'emission' is an object");
        } else {
            CheckKeys(e, {"enabled", "rateOverTime", "bursts"}, ctx, "emission");
            emissionEnabled = ctx.Get<bool>(e, "enabled", emissionEnabled);
            rateOverTime = ctx.Get<float>(e, "rateOverTime", rateOverTime);
            if (auto b = e.find("bursts"); b != e.end() && !b->is_null()) {
                if (!b->is_array()) ctx.Error("'bursts' is a list");
                else
                    for (const Json& one : *b) {
                        if (!one.is_object()) {
                            ctx.Error("a burst is an object {time, count, cycles, interval}");
                            // Only the malformed burst is skipped; the others in the list still
                            // load.
                            continue;
                        }
                        CheckKeys(one, {"time", "count", "cycles", "interval"}, ctx, "burst");
                        // A fresh burst supplies the defaults, so {"time": 1} alone means 30
                        // particles, once, at one second.
                        ParticleBurst burst;
                        burst.time = ctx.Get<float>(one, "time", burst.time);
                        ReadRangeField(one, "count", burst.count, ctx);
                        burst.cycles = ctx.Get<int>(one, "cycles", burst.cycles);
                        burst.interval = ctx.Get<float>(one, "interval", burst.interval);
                        bursts.push_back(burst);
                    }
            }
        }
    }
    if (auto it = data.find("shape"); it != data.end() && !it->is_null()) {
        const Json& s = *it;
        if (!s.is_object()) {
            ctx.Error("'shape' is an object");
        } else {
            CheckKeys(s, {"type", "radius", "radiusThickness", "angle", "arc", "boxSize", "rotation", "offset",
                          "randomDirection"},
                      ctx, "shape");
            if (auto t = s.find("type"); t != s.end()) {
                if (t->is_string()) shape.type = ReadShapeType(t->get<std::string>(), ctx);
                else ctx.Error("shape type is Point, Circle, Cone or Box");
            }
            shape.radius = ctx.Get<float>(s, "radius", shape.radius);
            shape.radiusThickness = ctx.Get<float>(s, "radiusThickness", shape.radiusThickness);
            shape.angle = ctx.Get<float>(s, "angle", shape.angle);
            shape.arc = ctx.Get<float>(s, "arc", shape.arc);
            if (auto b = s.find("boxSize"); b != s.end()) shape.boxSize = ctx.ReadVector2(*b, shape.boxSize);
            shape.rotation = ctx.Get<float>(s, "rotation", shape.rotation);
            if (auto o = s.find("offset"); o != s.end()) shape.offset = ctx.ReadVector2(*o, shape.offset);
            shape.randomDirection = ctx.Get<float>(s, "randomDirection", shape.randomDirection);
        }
    }
    if (auto it = data.find("sizeOverLifetime"); it != data.end() && !it->is_null())
        sizeOverLifetime = ReadCurve(*it, ctx, "sizeOverLifetime");
    if (auto it = data.find("colorOverLifetime"); it != data.end() && !it->is_null())
        colorOverLifetime = ReadGradient(*it, ctx, "colorOverLifetime");
    if (auto it = data.find("sprite"); it != data.end()) sprite = LoadSpriteReference(*it, ctx);
    sortingLayerName = ctx.Get<std::string>(data, "sortingLayerName", sortingLayerName);
    // The unknown name is reported but kept, and drawSortingLayer goes on looking it up.
    if (std::find(SortingLayers().begin(), SortingLayers().end(), sortingLayerName) == SortingLayers().end())
        ctx.Error("unknown sorting layer '" + sortingLayerName + "'");
    sortingOrder = ctx.Get<int>(data, "sortingOrder", sortingOrder);
}

void RegisterParticleComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    ComponentRegistry::Instance().Register<ParticleSystem>("ParticleSystem");
    // Wireable from UI events and animation events: "Play", "Stop", ... on the system.
    EventMethods::Register<ParticleSystem>("ParticleSystem", "Play",
                                           static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
    // The cast picks the overload without arguments, which acts on child systems too.
    EventMethods::Register<ParticleSystem>("ParticleSystem", "Stop",
                                           static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
    EventMethods::Register<ParticleSystem>("ParticleSystem", "Pause",
                                           static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Pause));
    EventMethods::Register<ParticleSystem>("ParticleSystem", "Clear",
                                           static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
}

}  // namespace engine
