// ParticleSystem: emits, moves and ages simple sprite particles from its object, with the main
// settings, rate and bursts of emission, an emitter shape and colour/size over lifetime. Simulated
// in its own Update on the world's game time and the world's seeded random generator, so a run
// with the same seed emits the same particles. Data for the renderer: `particles()` and `sprite`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tickle {

class Random;

/// A value picked per particle uniformly between min and max (equal for a constant).
struct MinMaxFloat {
  float min = 0, max = 0;
  constexpr MinMaxFloat() = default;
  constexpr MinMaxFloat(float constant) : min(constant), max(constant) {}  // NOLINT: a constant
  constexpr MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
  float Pick(Random& random) const;
};

/// A number of particles emitted at once, `time` seconds into each cycle of the system.
struct ParticleBurst {
  float time = 0;
  int count = 30;
  /// How many times the burst repeats within a cycle (at least 1), `interval` seconds apart.
  int cycles = 1;
  float interval = 0.01f;
};

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };
/// Local: particle positions are in the system's local space and follow it; World: they stay
/// where they were emitted.
enum class ParticleSimulationSpace { Local, World };
/// Point: from the centre, along local +z. Sphere: random directions from a ball of `radius`.
/// Cone: along local +z spread by `angle` degrees, from a disc of `radius`. Circle: in the local
/// x/y plane, outwards from a circle of `radius`.
enum class ParticleShape { Point, Sphere, Cone, Circle };

struct Particle {
  /// In the system's simulation space, world units.
  Vector3 position;
  /// World units per second, same space as position.
  Vector3 velocity;
  /// Current size (start size times the size over lifetime), world units.
  float size = 1;
  float startSize = 1;
  /// Current colour (start colour times the colour over lifetime).
  Color color;
  Color startColor;
  /// Seconds since emission, and the seconds it lives in total.
  float age = 0;
  float lifetime = 1;
};

class ParticleSystem : public Component {
 public:
  // ---- Main settings ----
  /// Seconds of one emission cycle.
  float duration = 5;
  /// Cycles repeat forever; otherwise the system stops emitting after one cycle.
  bool loop = true;
  /// Seconds from Play to the first emission.
  float startDelay = 0;
  MinMaxFloat startLifetime = 5;
  /// World units per second along the shape's emission direction.
  MinMaxFloat startSpeed = 5;
  MinMaxFloat startSize = 1;
  Color startColor = Color::White();
  /// Multiple of 9.81 units/s^2 pulling particles down (world -y).
  float gravityModifier = 0;
  /// Multiplier on the time the system advances by.
  float simulationSpeed = 1;
  /// Advance on unscaled time (ignores the world's time scale).
  bool useUnscaledTime = false;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  /// Live particles never exceed this; emissions beyond it are dropped.
  int maxParticles = 1000;
  /// Play (restarting) each time the object becomes active and enabled.
  bool playOnAwake = true;

  // ---- Emission ----
  /// Particles per second while emitting.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;

  // ---- Shape ----
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1;
  /// Cone half-angle in degrees.
  float shapeAngle = 25;

  // ---- Over lifetime (linear from start to end over each particle's life) ----
  bool colorOverLifetime = false;
  Color colorOverLifetimeStart = Color::White();
  Color colorOverLifetimeEnd = Color::White();
  bool sizeOverLifetime = false;
  float sizeOverLifetimeStart = 1;
  float sizeOverLifetimeEnd = 1;

  // ---- Drawing ----
  /// Asset path of each particle's picture, e.g. "Sprites/fx_star".
  std::string sprite;
  int sortingOrder = 0;
  std::string sortingLayerName = "Default";

  // ---- Control ----
  /// Starts (or resumes a paused) playback; a system already playing goes on unchanged. A stopped
  /// system starts a fresh cycle. With children, every particle system below it does the same.
  void Play(bool withChildren = true);
  /// Stops emitting. Live particles go on to the end of their lives unless the behaviour clears
  /// them. isPlaying reads false at once.
  void Stop(bool withChildren = true,
            ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  /// Freezes particles and emission; Play resumes.
  void Pause(bool withChildren = true);
  /// Removes every live particle; playback state is unchanged.
  void Clear(bool withChildren = true);
  /// Advances the system by `seconds` (scaled by simulationSpeed), as its Update does each frame.
  void Simulate(float seconds);
  /// Emits `count` particles now, whether or not the system plays.
  void Emit(int count);

  /// From Play until Stop, or until a non-looping cycle has ended and its particles have died.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  /// Playing and still inside an emitting cycle.
  bool isEmitting() const { return playing_ && !paused_ && emitting_; }
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  /// Has live particles or still emits (with children: any system below it too).
  bool IsAlive(bool withChildren = true) const;
  /// Seconds into the current cycle.
  float time() const { return cycleTime_; }
  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  const char* TypeName() const override { return "ParticleSystem"; }

 private:
  std::vector<ParticleSystem*> WithChildren(bool withChildren);
  void Restart();
  void EmitOne(Random& random);
  void EmitBetween(float from, float to, Random& random);
  void AgeParticles(float dt);

  bool playing_ = false;
  bool paused_ = false;
  bool emitting_ = false;
  float delayLeft_ = 0;
  float cycleTime_ = 0;
  float emitCarry_ = 0;  // fractional particles owed by rateOverTime
  std::vector<Particle> particles_;
};

}  // namespace tickle
