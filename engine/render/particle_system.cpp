// ParticleSystem: emission over cycles, bursts, shapes and particle ageing.
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace tickle {

namespace {
constexpr float kGravity = 9.81f;
// A zero or negative duration would make a looping cycle spin forever within one step.
constexpr float kMinDuration = 0.001f;
// Frame steps summed in float land a hair short of the cycle end; this close counts as the end.
constexpr float kCycleEndSlack = 1e-5f;
}  // namespace

// Equal bounds return without drawing from the generator, so a constant setting does not advance
// the seeded sequence. Bounds given in the wrong order are sorted: 5 and 2 pick between 2 and 5.
float MinMaxFloat::Pick(Random& random) const {
  return min == max ? min : random.Range(std::min(min, max), std::max(min, max));
}

std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) {
  if (!withChildren || !gameObject()) return {this};
  std::vector<ParticleSystem*> out{this};
  for (auto& child : gameObject()->children()) {
    for (ParticleSystem* p : child->GetComponentsInChildren<ParticleSystem>()) out.push_back(p);
  }
  return out;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : WithChildren(withChildren)) {
    if (p->paused_) {
      p->paused_ = false;
    } else if (!p->playing_) {
      p->Restart();
    }
  }
}

// Live particles are kept, so those of an earlier run age on beside the new cycle; OnEnable clears
// them first for that reason.
void ParticleSystem::Restart() {
  playing_ = true;
  paused_ = false;
  emitting_ = true;
  cycleTime_ = 0;
  delayLeft_ = startDelay;
  emitCarry_ = 0;
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  for (ParticleSystem* p : WithChildren(withChildren)) {
    p->playing_ = false;
    // Simulate does nothing while paused, so the pause must be lifted for the remaining particles
    // to live out their time.
    p->paused_ = false;
    p->emitting_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) p->particles_.clear();
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* p : WithChildren(withChildren)) p->paused_ = true;
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : WithChildren(withChildren)) p->particles_.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  auto alive = [](const ParticleSystem* p) { return !p->particles_.empty() || p->isEmitting(); };
  if (alive(this)) return true;
  if (!withChildren || !gameObject()) return false;
  for (auto& child : gameObject()->children()) {
    for (ParticleSystem* p : child->GetComponentsInChildren<ParticleSystem>())
      if (alive(p)) return true;
  }
  return false;
}

void ParticleSystem::Update() {
  World& w = world();
  Simulate(useUnscaledTime ? w.unscaledDeltaTime() : w.deltaTime());
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) {
    particles_.clear();
    Restart();
  }
}

void ParticleSystem::OnDisable() {
  playing_ = paused_ = emitting_ = false;
  particles_.clear();
}

void ParticleSystem::Simulate(float seconds) {
  if (paused_ || seconds <= 0) return;
  const float dt = seconds * simulationSpeed;
  if (dt <= 0) return;
  // Ageing comes before emission, so new particles are not moved until the next step. It also runs
  // when the system is stopped, which lets leftover particles die out.
  AgeParticles(dt);
  if (playing_ && emitting_) {
    Random& random = world().random();
    float remaining = dt;
    if (delayLeft_ > 0) {
      // The delay uses up only its share of the step: 0.3 s of delay in a 0.5 s step leaves 0.2 s
      // for emission.
      const float used = std::min(delayLeft_, remaining);
      delayLeft_ -= used;
      remaining -= used;
    }
    const float cycle = std::max(duration, kMinDuration);
    while (remaining > 0 && emitting_) {
      // A step that crosses the end of a cycle is split there: at 4.9 s of a 5 s cycle, a 0.3 s
      // step emits for 0.1 s, then for 0.2 s of the next cycle if the system loops.
      const float step = std::min(remaining, cycle - cycleTime_);
      EmitBetween(cycleTime_, cycleTime_ + step, random);
      cycleTime_ += step;
      remaining -= step;
      if (cycleTime_ >= cycle - kCycleEndSlack) {
        if (loop) {
          cycleTime_ = 0;
        } else {
          cycleTime_ = cycle;
          emitting_ = false;
        }
      }
    }
  }
  // A cycle that has run out still counts as playing until its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Emit(int count) {
  Random& random = world().random();
  for (int i = 0; i < count; ++i) EmitOne(random);
}

// Bursts fire when their time lies in [from, to), so a burst at 0 fires on the first step of each
// cycle and one at exactly `duration` never does.
void ParticleSystem::EmitBetween(float from, float to, Random& random) {
  for (const ParticleBurst& b : bursts) {
    const int cycles = std::max(b.cycles, 1);
    for (int c = 0; c < cycles; ++c) {
      // Each repeat is tested on its own, so a long step can fire several: time 1, interval 0.5
      // and three cycles give 1, 1.5 and 2 s.
      const float at = b.time + float(c) * b.interval;
      if (at >= from && at < to)
        for (int i = 0; i < b.count; ++i) EmitOne(random);
    }
  }
  if (rateOverTime > 0) {
    // The fraction is carried over so that short steps do not lose particles: at a rate of 10, a
    // 0.25 s step owes 2.5, emits 2 and keeps 0.5, and the next such step emits 3.
    emitCarry_ += rateOverTime * (to - from);
    const int n = int(std::floor(emitCarry_));
    emitCarry_ -= float(n);
    for (int i = 0; i < n; ++i) EmitOne(random);
  }
}

void ParticleSystem::EmitOne(Random& random) {
  // Leaving before any random draw means that a full system does not advance the shared generator.
  if (int(particles_.size()) >= maxParticles) return;
  Vector3 pos, dir{0, 0, 1};
  switch (shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Sphere: {
      // Uniform direction: z uniform in [-1, 1] and an angle around it.
      const float z = random.Range(-1.0f, 1.0f);
      const float a = random.Range(0.0f, 2 * Mathf::PI);
      const float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = {r * std::cos(a), r * std::sin(a), z};
      pos = dir * (shapeRadius * random.value());
      break;
    }
    case ParticleShape::Cone: {
      const float a = random.Range(0.0f, 2 * Mathf::PI);
      // The square root spreads positions evenly over the disc's area; a plain random distance
      // would crowd them at the centre. A value of 0.25 gives half the radius, which encloses a
      // quarter of the area.
      const float d = std::sqrt(random.value());
      const Vector3 rim{std::cos(a), std::sin(a), 0};
      pos = rim * (shapeRadius * d);
      // The clamp stays below 90 degrees, where the tangent has no finite value. The tilt grows
      // with the distance from the axis, so a particle at the centre flies straight and one at the
      // rim leans by the full angle.
      const float spread = std::tan(Mathf::Clamp(shapeAngle, 0.0f, 89.0f) * Mathf::Deg2Rad);
      dir = (Vector3{0, 0, 1} + rim * (spread * d)).Normalized();
      break;
    }
    case ParticleShape::Circle: {
      const float a = random.Range(0.0f, 2 * Mathf::PI);
      dir = {std::cos(a), std::sin(a), 0};
      pos = dir * (shapeRadius * random.value());
      break;
    }
  }
  Particle p;
  p.lifetime = std::max(startLifetime.Pick(random), 0.0f);
  const float speed = startSpeed.Pick(random);
  p.startSize = p.size = startSize.Pick(random);
  p.startColor = p.color = startColor;
  // World space converts the particle once, here, so later moves of the object do not carry it
  // along.
  if (simulationSpace == ParticleSimulationSpace::World && transform()) {
    p.position = transform()->TransformPoint(pos);
    p.velocity = transform()->TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  // The start values are applied now because the particle is not aged until the next step and
  // would otherwise show its unscaled colour and size before then.
  if (colorOverLifetime) p.color = p.startColor * colorOverLifetimeStart;
  if (sizeOverLifetime) p.size = p.startSize * sizeOverLifetimeStart;
  particles_.push_back(p);
}

void ParticleSystem::AgeParticles(float dt) {
  const Vector3 pull{0, -kGravity * gravityModifier * dt, 0};
  size_t kept = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    // Survivors are copied down over the expired ones in the same vector, which keeps their order;
    // `kept` never passes `i`, so no unread particle is overwritten.
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += pull;
    p.position += p.velocity * dt;
    const float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
    if (colorOverLifetime)
      p.color = p.startColor * Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, t);
    // The size is worked out from startSize each time, so the scaling does not compound: a quarter
    // of the way through a life that scales from 1 to 0, the factor is 0.75.
    if (sizeOverLifetime)
      p.size = p.startSize * Mathf::Lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
    particles_[kept++] = p;
  }
  particles_.resize(kept);
}

}  // namespace tickle
