// One scene (50 boxes dropped on a floor, 30 static colliders, 3 triggers), stepped through our
// physics layer and through bare Bullet / bare Box2D, so the layer's cost per step shows.
// Every 150 steps (3 s of game time) the scene is rebuilt outside the timing, so the boxes are
// falling, landing and settling rather than all asleep.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d_world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rigidbody2d.h"

namespace tickle {
namespace {

// Measures the cost of a physics step through the engine layer and through the bare libraries, in
// 3D and in 2D. The three position functions feed all four scene types, so the layouts agree,
// while sizes and materials are written in each scene and must be kept matched by hand. RunSteps
// owns the scene, replaces it as it ages and times the stepping call handed to it. The raycast
// benchmark stands apart: it settles one scene first and then times queries alone.
constexpr float kDt = 0.02f;
constexpr int kStepsPerScene = 150;
constexpr int kBoxes = 50, kStatics = 30, kTriggers = 3;

// Ten boxes to a row, 1.2 apart, with rows 1.5 apart. The integer division picks the row: box 23
// is column 3 of row 2, at x -2.4 and y 4. The lowest row starts resting on the floor, whose top
// is at 0.5.
Vector3 BoxStart(int i) {
  return {float(i % 10) * 1.2f - 6, 1.0f + float(i / 10) * 1.5f, 0};
}
// Fifteen to a row, so number 17 lands at x -11, y -5. Both rows lie below the floor's underside
// at -0.5, where they add colliders to the world without holding up boxes.
Vector3 StaticAt(int i) {
  return {float(i % 15) * 2.0f - 15, -3.0f - float(i / 15) * 2, 4};
}
// Centres at x -4, 0 and 4. Two units high around y 2, they reach from 1 to 3, in the path of the
// falling boxes.
Vector3 TriggerAt(int i) {
  return {float(i) * 4 - 4, 2, 0};
}

// ---- 3D ------------------------------------------------------------------------------------

struct OurScene3D {
  World world;
  // Initialised from world, so it must stay declared after it.
  PhysicsWorld* physics = world.System<PhysicsWorld>();
  OurScene3D() {
    GameObject* floor = world.CreateGameObject("Floor");
    // These are full edge lengths, twice the half extents BareScene3D gives its floor.
    floor->AddComponent<BoxCollider>()->size = {20, 1, 20};
    for (int i = 0; i < kStatics; ++i) {
      GameObject* go = world.CreateGameObject("Static");
      go->transform()->SetPosition(StaticAt(i));
      // The size is left at the collider's default, where BareScene3D spells out half extents of
      // 0.5. The two have to agree for a fair comparison.
      go->AddComponent<BoxCollider>();
    }
    for (int i = 0; i < kTriggers; ++i) {
      GameObject* go = world.CreateGameObject("Trigger");
      go->transform()->SetPosition(TriggerAt(i));
      auto* c = go->AddComponent<BoxCollider>();
      c->size = {2, 2, 2};
      c->isTrigger = true;
    }
    for (int i = 0; i < kBoxes; ++i) {
      GameObject* go = world.CreateGameObject("Box");
      go->transform()->SetPosition(BoxStart(i));
      go->AddComponent<BoxCollider>();
      go->AddComponent<Rigidbody>();
    }
  }
};

// The world keeps pointers to the four members above it, so they must be declared first and
// outlive it.
struct BareScene3D {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  // The result is borrowed from shapes. Growth of the vector moves only the owning pointers, so
  // earlier results stay valid.
  btBoxShape* Shape(btVector3 half) {
    auto s = std::make_unique<btBoxShape>(half);
    s->setMargin(0.01f);
    shapes.push_back(std::move(s));
    return static_cast<btBoxShape*>(shapes.back().get());
  }
  void Static(btVector3 half, const Vector3& p, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(Shape(half));
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
    // A trigger still produces overlaps, but the solver does not push anything out of it.
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // AllFilter has every bit set, so the XOR clears just the static bit and static objects are
    // never paired with one another.
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.push_back(std::move(o));
  }
  BareScene3D() {
    world.setGravity({0, -9.81f, 0});
    Static({10, 0.5f, 10}, {0, 0, 0}, false);
    for (int i = 0; i < kStatics; ++i) Static({0.5f, 0.5f, 0.5f}, StaticAt(i), false);
    for (int i = 0; i < kTriggers; ++i) Static({1, 1, 1}, TriggerAt(i), true);
    // All the boxes share this one shape, whereas each Static call makes its own.
    btBoxShape* box = Shape({0.5f, 0.5f, 0.5f});
    for (int i = 0; i < kBoxes; ++i) {
      btVector3 inertia;
      // For mass 1 and unit edges this gives 1/6 about each axis.
      box->calculateLocalInertia(1, inertia);
      auto body = std::make_unique<btRigidBody>(1.0f, nullptr, box, inertia);
      Vector3 p = BoxStart(i);
      body->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
      body->setDamping(0, 0.05f);
      // With no group given, a dynamic body gets the default group and a full mask, so boxes meet
      // the floor, the triggers and each other.
      world.addRigidBody(body.get());
      objects.push_back(std::move(body));
    }
  }
  ~BareScene3D() {
    // The objects are destroyed before the world, so they have to leave it first.
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
};

template <class Scene, class Step>
void RunSteps(benchmark::State& state, Step step) {
  auto scene = std::make_unique<Scene>();
  int steps = 0;
  for (auto _ : state) {
    // Iterations 1 to 150 use the first scene. Iteration 151 finds the count at 150 and rebuilds,
    // and the count restarts at 1 because this iteration still takes the new scene's first step.
    if (steps++ == kStepsPerScene) {
      state.PauseTiming();
      // Emptied first so that two scenes never exist at once; assigning directly would build the
      // new one before destroying the old.
      scene.reset();
      scene = std::make_unique<Scene>();
      steps = 1;
      state.ResumeTiming();
    }
    step(*scene);
  }
}

void BM_Step3D_OurLayer(benchmark::State& state) {
  RunSteps<OurScene3D>(state, [](OurScene3D& s) { s.physics->FixedStep(kDt); });
}
void BM_Step3D_BareBullet(benchmark::State& state) {
  // Zero substeps makes Bullet run exactly one step of kDt per call.
  RunSteps<BareScene3D>(state, [](BareScene3D& s) { s.world.stepSimulation(kDt, 0, kDt); });
}
BENCHMARK(BM_Step3D_OurLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step3D_BareBullet)->Unit(benchmark::kMicrosecond);

void BM_RaycastAll3D(benchmark::State& state) {
  OurScene3D scene;
  // One second of game time lets the boxes drop before timing. The scene is not stepped again, so
  // each query sees the same state.
  for (int i = 0; i < 50; ++i) scene.physics->FixedStep(kDt);
  // Straight down at x 0, where the sixth box column starts (5 * 1.2 - 6) and the middle trigger
  // stands.
  Ray ray{{0, 10, 0}, {0, -1, 0}};
  for (auto _ : state) benchmark::DoNotOptimize(scene.physics->RaycastAll(ray));
}
BENCHMARK(BM_RaycastAll3D)->Unit(benchmark::kMicrosecond);

// ---- 2D ------------------------------------------------------------------------------------

struct OurScene2D {
  World world;
  Physics2DWorld* physics = world.System<Physics2DWorld>();
  OurScene2D() {
    GameObject* floor = world.CreateGameObject("Floor");
    floor->AddComponent<BoxCollider2D>()->size = {20, 1};
    for (int i = 0; i < kStatics; ++i) {
      GameObject* go = world.CreateGameObject("Static");
      go->transform()->SetPosition(StaticAt(i));
      go->AddComponent<BoxCollider2D>();
    }
    for (int i = 0; i < kTriggers; ++i) {
      GameObject* go = world.CreateGameObject("Trigger");
      go->transform()->SetPosition(TriggerAt(i));
      auto* c = go->AddComponent<BoxCollider2D>();
      c->size = {2, 2};
      c->isTrigger = true;
    }
    for (int i = 0; i < kBoxes; ++i) {
      GameObject* go = world.CreateGameObject("Box");
      go->transform()->SetPosition(BoxStart(i));
      go->AddComponent<BoxCollider2D>();
      go->AddComponent<Rigidbody2D>();
    }
  }
};

// The b2World owns its bodies and fixtures, so no ownership lists or destructor are needed here.
struct BareScene2D {
  b2World world{b2Vec2(0, -9.81f)};
  void Static(float hx, float hy, const Vector3& p, bool sensor) {
    b2BodyDef def;
    // The body type is left at Box2D's default, static, and the z of the shared positions is
    // dropped.
    def.position.Set(p.x, p.y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy);
    b2FixtureDef fd;
    // A local shape is enough, because CreateFixture clones it.
    fd.shape = &shape;
    fd.isSensor = sensor;
    body->CreateFixture(&fd);
  }
  BareScene2D() {
    Static(10, 0.5f, {0, 0, 0}, false);
    for (int i = 0; i < kStatics; ++i) Static(0.5f, 0.5f, StaticAt(i), false);
    for (int i = 0; i < kTriggers; ++i) Static(1, 1, TriggerAt(i), true);
    for (int i = 0; i < kBoxes; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      Vector3 p = BoxStart(i);
      def.position.Set(p.x, p.y);
      def.angularDamping = 0.05f;
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape shape;
      shape.SetAsBox(0.5f, 0.5f);
      b2FixtureDef fd;
      fd.shape = &shape;
      // A 1 by 1 box at density 1 has mass 1, the same as the 3D boxes.
      fd.density = 1;
      fd.friction = 0.4f;
      body->CreateFixture(&fd);
    }
  }
};

void BM_Step2D_OurLayer(benchmark::State& state) {
  RunSteps<OurScene2D>(state, [](OurScene2D& s) { s.physics->FixedStep(kDt); });
}
void BM_Step2D_BareBox2D(benchmark::State& state) {
  // The 8 velocity and 3 position iterations drive much of the solver's cost, so changing them
  // shifts this baseline.
  RunSteps<BareScene2D>(state, [](BareScene2D& s) { s.world.Step(kDt, 8, 3); });
}
BENCHMARK(BM_Step2D_OurLayer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step2D_BareBox2D)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tickle

BENCHMARK_MAIN();
