// Particle systems: playback state with children, emission by rate and bursts, determinism under
// the world's seed, lifetimes and limits.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/particle_system.h"

namespace tickle {
namespace {

// Plays particle systems in a world with a fixed clock and checks their state, particle counts and
// repeatability. The fixture builds a parent and a child system with the same short settings: 10
// particles a second for 1 s, each living 0.5 s, without looping. Tests call Play and Stop,
// advance the world with Frame or RunFor, and then read the counters. The determinism test builds
// a separate world per run instead, so its runs share no random state.
class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetFixedClock(true);
    // The object is switched off while the components are added, because activation starts a
    // system whose playOnAwake is set, and that flag is cleared further down.
    fx->SetActive(false);
    root = fx->AddComponent<ParticleSystem>();
    child = world.CreateGameObject("Sparks", fx->transform())->AddComponent<ParticleSystem>();
    for (ParticleSystem* p : {root, child}) {
      p->playOnAwake = false;
      p->loop = false;
      p->duration = 1;
      p->startLifetime = 0.5f;
      p->rateOverTime = 10;
    }
    fx->SetActive(true);
  }

  World world;
  GameObject* fx = world.CreateGameObject("FX");
  ParticleSystem* root = nullptr;
  ParticleSystem* child = nullptr;
};

TEST_F(ParticleTest, PlayAndStopReachChildrenUnlessToldOtherwise) {
  EXPECT_FALSE(root->isPlaying());
  root->Play();
  EXPECT_TRUE(root->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  root->Stop(false);
  EXPECT_FALSE(root->isPlaying());
  EXPECT_TRUE(child->isPlaying());
  // Only the root is restarted here; the child is still running from the first Play, so the plain
  // Stop below has to reach it.
  root->Play(false);
  root->Stop();
  EXPECT_FALSE(child->isPlaying());
  EXPECT_FALSE(child->isEmitting());
}

TEST_F(ParticleTest, StoppedParticlesLiveOutTheirLivesUnlessCleared) {
  root->Play(false);
  world.RunFor(0.5);
  // Ten a second for 0.5 s gives 5, or 4 when the frame boundaries fall the other way or the
  // oldest has just expired.
  const int alive = root->particleCount();
  EXPECT_GE(alive, 4);
  EXPECT_LE(alive, 5);
  root->Stop(false);
  EXPECT_FALSE(root->isPlaying());
  EXPECT_TRUE(root->IsAlive(false));
  world.RunFor(0.1);
  EXPECT_GT(root->particleCount(), 0);
  EXPECT_LE(root->particleCount(), alive) << "no new particles after Stop";
  // 0.6 s have now passed since Stop, more than the 0.5 s lifetime, so even the youngest particle
  // is gone.
  world.RunFor(0.5);
  EXPECT_EQ(root->particleCount(), 0);
  EXPECT_TRUE(root->isStopped());

  root->Play(false);
  world.RunFor(0.3);
  root->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(root->particleCount(), 0);
}

TEST_F(ParticleTest, OneShotEndsAfterItsDurationAndLastParticle) {
  root->Play(false);
  // Emission ended at 1 s, but a system that runs out by itself counts as playing until its last
  // particle dies, at about 1.5 s. After an explicit Stop, isPlaying turns false at once.
  world.RunFor(1.05);
  EXPECT_FALSE(root->isEmitting());
  EXPECT_TRUE(root->isPlaying()) << "particles still alive";
  world.RunFor(0.6);
  EXPECT_FALSE(root->isPlaying());
  EXPECT_EQ(root->particleCount(), 0);
}

TEST_F(ParticleTest, BurstsFireOncePerCycleAndRespectMaxParticles) {
  root->rateOverTime = 0;
  // Five particles at time 0, then three at 0.5 repeated after 0.1 s. The counts go 5, 8 and 11,
  // since the lifetime of 10 s lets none expire in between.
  root->bursts = {{0, 5}, {0.5f, 3, 2, 0.1f}};
  root->startLifetime = 10;
  root->Play(false);
  world.Frame();
  EXPECT_EQ(root->particleCount(), 5);
  world.RunFor(0.55);
  EXPECT_EQ(root->particleCount(), 8);
  world.RunFor(0.2);
  EXPECT_EQ(root->particleCount(), 11);

  root->Stop(false, ParticleStopBehavior::StopEmittingAndClear);
  root->loop = true;
  root->maxParticles = 12;
  root->Play(false);
  world.RunFor(3.0);  // three cycles of 11 capped at 12
  EXPECT_EQ(root->particleCount(), 12);
}

std::vector<Particle> RunSeeded(uint32_t seed) {
  World world;
  world.SetFixedClock(true);
  // The seed is set before the component exists, so every random draw of the system follows from
  // it.
  world.random().Seed(seed);
  auto* p = world.CreateGameObject("FX")->AddComponent<ParticleSystem>();
  p->shape = ParticleShape::Sphere;
  p->startSpeed = {1, 3};
  p->startSize = {0.1f, 0.4f};
  p->gravityModifier = 0.5f;
  p->colorOverLifetime = true;
  p->colorOverLifetimeEnd = Color::Clear();
  world.RunFor(1.0);
  // The particles are returned by value because the world that holds them is destroyed on return.
  return p->particles();
}

TEST(ParticleDeterminism, SameSeedSameParticles) {
  const std::vector<Particle> a = RunSeeded(7), b = RunSeeded(7), c = RunSeeded(8);
  ASSERT_FALSE(a.empty()) << "plays on awake";
  ASSERT_EQ(a.size(), b.size());
  // The comparison is exact, with no tolerance: equal seeds must repeat the same arithmetic, not
  // merely come close.
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].velocity, b[i].velocity);
    EXPECT_EQ(a[i].size, b[i].size);
    EXPECT_EQ(a[i].color, b[i].color);
  }
  EXPECT_FALSE(a.front().position == c.front().position);
  for (const Particle& p : a) {
    EXPECT_GE(p.startSize, 0.1f);
    EXPECT_LE(p.startSize, 0.4f);
  }
  EXPECT_LT(a.front().color.a, 1.0f) << "the oldest has faded";
}

TEST_F(ParticleTest, PlayOnAwakeRestartsOnEveryActivation) {
  root->playOnAwake = true;
  root->loop = true;
  // The object is already active, so it has to be switched off and on again for the changed flag
  // to take effect. The child keeps its flag off and stays stopped, so starting on activation does
  // not spread as Play does.
  fx->SetActive(false);
  EXPECT_FALSE(root->isPlaying());
  fx->SetActive(true);
  EXPECT_TRUE(root->isPlaying());
  EXPECT_FALSE(child->isPlaying());
  world.RunFor(0.5);
  EXPECT_GT(root->particleCount(), 0);
  fx->SetActive(false);
  EXPECT_EQ(root->particleCount(), 0);
}

}  // namespace
}  // namespace tickle
