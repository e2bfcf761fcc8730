/*
 * Emits particles and steps them until they die, drawing its random numbers from a seeded
 * generator. Play starts a run with a burst; Simulate then ages the live particles, removes the
 * dead, emits new ones by cycle and finally checks whether the run is over. Emission, cycle time
 * and the pending end report are separate state, because a stopped system still has particles to
 * finish.
 */
#include "engine/scene3d/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace sk {

namespace {
std::vector<ParticleSystem*> SystemsBelow(GameObject& go) {
    std::vector<ParticleSystem*> out;
    go.GetComponentsInChildren<ParticleSystem>(out, true);
    return out;
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) return PlayOne();
    // This system is played only through the list, so the search has to return the object's own
    // systems too.
    for (ParticleSystem* p : SystemsBelow(gameObject())) p->PlayOne();
}

void ParticleSystem::Stop(bool withChildren) {
    if (!withChildren) return StopOne();
    for (ParticleSystem* p : SystemsBelow(gameObject())) p->StopOne();
}

void ParticleSystem::Clear(bool withChildren) {
    if (!withChildren) {
        m_Particles.clear();
        return;
    }
    for (ParticleSystem* p : SystemsBelow(gameObject())) p->m_Particles.clear();
}

void ParticleSystem::PlayOne() {
    // Set even when already emitting, so that Start knows the game has taken over and leaves the
    // system alone.
    m_Controlled = true;
    if (m_Emitting) return;
    // A fresh run replays the same sequence; one still fading out goes on
    // drawing from where it was.
    if (m_Particles.empty()) m_Rng = Seed * 0x9E3779B97F4A7C15ull + 1;
    m_Emitting = true;
    m_RunPending = true;
    // Leftovers from an earlier run would shift the emission times and break the replay from the
    // seed.
    m_CycleTime = 0;
    m_EmitCarry = 0;
    Emit(BurstCount);
}

void ParticleSystem::StopOne() {
    m_Controlled = true;
    // The pending report stays set, so OnStopped comes from a later Simulate and not from inside
    // Stop.
    m_Emitting = false;
}

float ParticleSystem::Random01() {
    // splitmix64: small, fast and the same on every platform.
    uint64_t z = (m_Rng += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    const Transform& t = transform();
    Vector3 origin = t.Position();
    Quaternion rot = t.Rotation();
    // The angle runs from the axis to the edge: 90 gives cosMax 0 and covers the upper half
    // sphere, 180 covers the whole one.
    float cosMax = std::cos(std::clamp(ConeAngle, 0.0f, 180.0f) * kDeg2Rad);
    // Particles beyond MaxParticles are dropped, not emitted later. Each one made takes four
    // random numbers, so changing the number or order of draws changes every effect's look for a
    // given seed.
    for (int i = 0; i < count && static_cast<int>(m_Particles.size()) < MaxParticles; ++i) {
        // Uniform over the spherical cap around local up.
        float cosT = 1 - Random01() * (1 - cosMax);
        float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
        float phi = Random01() * 2 * kPi;
        Vector3 dir{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
        // The square root spreads starts evenly over the disc: a draw of 0.25 lands at half the
        // radius, which encloses a quarter of the area. Without it they would crowd the centre.
        float r = ShapeRadius * std::sqrt(Random01());
        float a = Random01() * 2 * kPi;
        Particle p;
        p.Position = origin + rot * Vector3{r * std::cos(a), 0, r * std::sin(a)};
        p.Velocity = rot * dir * StartSpeed;
        // Simulate divides by Lifetime, so it must stay above zero.
        p.Lifetime = std::max(StartLifetime, 1e-3f);
        p.Size = StartSize;
        p.Color = StartColor;
        m_Particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Live particles first, so those born this step start at the emitter.
    Vector3 gravity{0, -9.81f * GravityModifier * dt, 0};
    for (Particle& p : m_Particles) {
        p.Age += dt;
        // Velocity changes before position, so the path depends slightly on the step size; equal
        // runs need equal steps.
        p.Velocity += gravity;
        p.Position += p.Velocity * dt;
        float life = std::clamp(p.Age / p.Lifetime, 0.0f, 1.0f);
        // Colour and size are worked out from the current fields, so changing StartColor during a
        // run also affects live particles.
        p.Color = Color::Lerp(StartColor, EndColor, life);
        p.Size = StartSize * Mathf::Lerp(1.0f, EndSizeScale, life);
    }
    m_Particles.erase(std::remove_if(m_Particles.begin(), m_Particles.end(),
                                     [](const Particle& p) { return p.Age >= p.Lifetime; }),
                      m_Particles.end());

    if (m_Emitting) {
        float cycle = std::max(Duration, 1e-3f);
        float remaining = dt;
        // A long step is split at cycle ends so no burst is lost: with Duration 1, a dt of 2.5
        // from the cycle's start runs as 1, 1 and 0.5, with a looping burst after each of the
        // first two.
        while (m_Emitting && remaining > 0) {
            float step = std::min(remaining, cycle - m_CycleTime);
            // The fraction carries over: at rate 10, a step of 0.25 gives 2.5, emits 2 and keeps
            // 0.5; the next such step emits 3.
            m_EmitCarry += EmissionRate * step;
            int n = static_cast<int>(m_EmitCarry);
            m_EmitCarry -= static_cast<float>(n);
            Emit(n);
            m_CycleTime += step;
            remaining -= step;
            if (m_CycleTime >= cycle) {
                if (Loop) {
                    m_CycleTime = 0;
                    Emit(BurstCount);
                } else {
                    m_Emitting = false;
                }
            }
        }
    }

    if (m_RunPending && !m_Emitting && m_Particles.empty()) {
        // Cleared before the call so that OnStopped may call Play; clearing it afterwards would
        // wipe the new run's flag.
        m_RunPending = false;
        if (OnStopped) OnStopped();
    }
}

void ParticleSystem::OnEnable() {
    // The first start waits for Start, so code that adds the system can
    // still set its fields (the seed among them) in the same frame.
    if (m_Started && PlayOnAwake) PlayOne();
}

void ParticleSystem::Start() {
    m_Started = true;
    // An earlier Play is not repeated here, and an earlier Stop is respected.
    if (PlayOnAwake && !m_Controlled) PlayOne();
}

void ParticleSystem::Update() { Simulate(Engine::Get().clock().DeltaTime()); }

void ParticleSystem::OnDisable() {
    // A hidden effect (a pooled object going back) ends without a report.
    m_Emitting = false;
    // Left set, it would make the first Simulate after re-enabling report the old run if nothing
    // starts a new one.
    m_RunPending = false;
    m_Particles.clear();
}

void ParticleSystem::Reflect(FieldList<ParticleSystem>& f) {
    f("Loop", &ParticleSystem::Loop)("PlayOnAwake", &ParticleSystem::PlayOnAwake)("Duration", &ParticleSystem::Duration)(
        "EmissionRate", &ParticleSystem::EmissionRate)("BurstCount", &ParticleSystem::BurstCount)(
        "StartSpeed", &ParticleSystem::StartSpeed)("StartSize", &ParticleSystem::StartSize)(
        "EndSizeScale", &ParticleSystem::EndSizeScale)("StartLifetime", &ParticleSystem::StartLifetime)(
        "StartColor", &ParticleSystem::StartColor)("EndColor", &ParticleSystem::EndColor)(
        "GravityModifier", &ParticleSystem::GravityModifier)("ConeAngle", &ParticleSystem::ConeAngle)(
        "ShapeRadius", &ParticleSystem::ShapeRadius)("MaxParticles", &ParticleSystem::MaxParticles);
    f.Custom("Seed", [](ParticleSystem& p, const nlohmann::json& j, ReadContext& c) {
        int64_t v = 0;
        if (!ReadValue(j, v, c)) return false;
        // Only the low 32 bits are kept, so -1 becomes 4294967295.
        p.Seed = static_cast<uint32_t>(v);
        return true;
    });
}

}  // namespace sk
