// The object pool: warm-up, first-in-first-out reuse, give-backs and its error lines.
#include "game/objects/pool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/io/resources.h"
#include "engine/io/template.h"

namespace tickle {
namespace {

namespace fs = std::filesystem;

// Compares component by component, so a failure names the axis that is off.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Two prefabs share the root name "Spark"; the tag tells them apart.
constexpr const char* kFxHit = R"({"format_version": 1, "root": {"name": "FxHit",
  "transform": {"scale": [2, 2, 2]}, "children": [{"name": "Burst"}]}})";
constexpr const char* kSparkA = R"({"format_version": 1, "root": {"name": "Spark", "tag": "A"}})";
constexpr const char* kSparkB = R"({"format_version": 1, "root": {"name": "Spark", "tag": "B"}})";

// Gives each test a temporary directory of prefab files as the resource root, a fresh world on a
// fixed clock and one pool manager, so pools load their templates by path as they would from real
// data.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the Xs, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/tickle-pool-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "Prefabs");
    Write("Prefabs/FxHit.json", kFxHit);
    Write("Prefabs/SparkA.json", kSparkA);
    Write("Prefabs/SparkB.json", kSparkB);
    // Templates loaded by an earlier test under the same paths are dropped before the root moves
    // to the new directory.
    Resources::UnloadAll();
    Resources::SetRoot(root_);
    world = std::make_unique<World>();
    world->SetFixedClock(true);
    // The manager has to exist before a pool is made, because a pool is already registered with it
    // when `MakePool` returns.
    manager = world->CreateGameObject("PoolManager")->AddComponent<ObjectPoolManager>();
  }
  void TearDown() override {
    // The world goes first, taking its pools and instances with it, and only then are the
    // resources they came from unloaded and the files deleted.
    world.reset();
    Resources::UnloadAll();
    // With an error code the removal reports a failure instead of throwing out of the tear-down.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& rel, const char* text) { std::ofstream(root_ / rel) << text; }

  /// A pool object named `name` whose entries are (template path, count), created active.
  Pool* MakePool(const char* name, std::initializer_list<std::pair<const char*, int>> entries) {
    GameObject* go = world->CreateGameObject(name);
    // The object stays inactive until the entries are filled in, because the warm-up reads them;
    // activating it earlier would start the pool with an empty list.
    go->SetActive(false);
    Pool* pool = go->AddComponent<Pool>();
    for (auto& [path, count] : entries) {
      PoolOptions o;
      o.prefab = Asset<Template>(path);
      o.count = count;
      pool->_PoolOptions.push_back(std::move(o));
    }
    // Activation registers and warms the pool at once, so the tests can look at the idle lists
    // without running a frame.
    go->SetActive(true);
    return pool;
  }

  std::unique_ptr<World> world;
  // Owned by its game object in the world, so it dangles once that object is destroyed, as happens
  // in `PoolsLoadFromTemplates`.
  ObjectPoolManager* manager = nullptr;

 private:
  fs::path root_;
};

// The three counts cover the normal case and both edges: 3 creates three idle instances, while 0
// and -2 create none and raise no failure, so the pool ends with exactly three children.
TEST_F(PoolTest, WarmUpCreatesCountIdleInstancesUnderThePool) {
  Pool* pool =
      MakePool("FxHitPool", {{"Prefabs/FxHit", 3}, {"Prefabs/SparkA", 0}, {"Prefabs/SparkB", -2}});
  // The manager files a pool under its object's name, which is why the object must be called
  // "FxHitPool" for the constant to find it.
  EXPECT_EQ(manager->_Pool.at(ObjectPoolManager::fxHitPool).get(), pool);
  const PoolOptions& fx = pool->_PoolOptions[0];
  ASSERT_EQ(fx.inactive.size(), 3u);
  EXPECT_TRUE(fx.active.empty());
  // `MakePool` sets no container, so the entry falls back to the pool's own transform.
  EXPECT_EQ(fx._Container.get(), pool->transform());
  for (auto& ref : fx.inactive) {
    GameObject* go = ref.get();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->name(), "FxHit");
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), pool->transform());
  }
  EXPECT_TRUE(pool->_PoolOptions[1].inactive.empty());
  EXPECT_TRUE(pool->_PoolOptions[2].inactive.empty());
  EXPECT_EQ(pool->transform()->childCount(), 3);
}

TEST_F(PoolTest, ReuseIsFirstInFirstOut) {
  Pool* pool = MakePool("FxHitPool", {{"Prefabs/FxHit", 1}});
  PoolOptions& fx = pool->_PoolOptions[0];
  // Taken before the first spawn, which moves this instance from the idle list to the active one.
  GameObject* warm = fx.inactive.front().get();

  GameObject* first = pool->Spawn("FxHit", {1, 2, 3}, Quaternion::Euler(0, 0, 90));
  EXPECT_EQ(first, warm);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->transform()->parent(), pool->transform());
  ExpectNear(first->transform()->position(), {1, 2, 3});
  EXPECT_NEAR(first->transform()->eulerAngles().z, 90, 1e-3f);

  // The single warm instance is already out, so this call has to create one: the count sets the
  // warm-up size and is no upper limit. The new instance keeps the template's plain name, which
  // later lookups by name rely on.
  GameObject* second = pool->Spawn("FxHit", {4, 0, 0}, Quaternion::Identity());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->name(), "FxHit");
  EXPECT_EQ(second->transform()->parent(), pool->transform());
  ExpectNear(second->transform()->position(), {4, 0, 0});
  ASSERT_EQ(fx.active.size(), 2u);
  EXPECT_EQ(fx.active[0].get(), first);
  EXPECT_EQ(fx.active[1].get(), second);

  // Given back as first, then second, the idle list reads [first, second]. The next two spawns
  // take from its front, one by name and one by template, so both forms draw on the same list and
  // the child count stays at 2.
  pool->DeSpawn(first);
  pool->DeSpawn(second);
  EXPECT_FALSE(first->activeSelf());
  EXPECT_TRUE(fx.active.empty());
  EXPECT_EQ(pool->Spawn("FxHit", {}, Quaternion::Identity()), first);
  EXPECT_EQ(pool->Spawn(fx.prefab, {}, Quaternion::Identity()), second);
  EXPECT_EQ(pool->transform()->childCount(), 2);
}

TEST_F(PoolTest, SpawnLocalParentsAndResetsTheLocalScale) {
  Pool* pool = MakePool("FxHitPool", {{"Prefabs/FxHit", 1}});
  GameObject* holder = world->CreateGameObject("Holder");
  // The holder is both moved and scaled, so local and world values differ and a mix-up between
  // them would show.
  holder->transform()->SetPosition({10, 0, 0});
  holder->transform()->SetLocalScale({3, 3, 3});
  const Asset<Template> fxHit("Prefabs/FxHit");
  GameObject* warm = pool->_PoolOptions[0].inactive.front().get();

  for (int round = 0; round < 2; ++round) {  // from the idle list, then newly created
    GameObject* go =
        pool->SpawnLocal(fxHit, {1, 0, 0}, Quaternion::Euler(0, 0, 45), holder->transform());
    ASSERT_NE(go, nullptr);
    if (round == 0) {
      EXPECT_EQ(go, warm);
    }
    EXPECT_EQ(go->name(), "FxHit");
    EXPECT_TRUE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), holder->transform());
    ExpectNear(go->transform()->localPosition(), {1, 0, 0});
    // The template's root has a scale of 2, so a local scale of 1 shows that it was reset and not
    // carried over; the holder's 3 is not compensated for either.
    ExpectNear(go->transform()->localScale(), {1, 1, 1});
    // The local offset passes through the holder's scale: 10 + 3 * 1 = 13.
    ExpectNear(go->transform()->position(), {13, 0, 0});
  }
  // An instance parented outside the pool is still tracked as active, which is what lets the pool
  // take it back later.
  EXPECT_EQ(pool->_PoolOptions[0].active.size(), 2u);
  EXPECT_EQ(holder->transform()->childCount(), 2);
}

TEST_F(PoolTest, DeActiveAllGivesEverythingBackUnderThePoolInReverseOrder) {
  // With these counts `a` is the warm instance, while `b` and `s` are created on demand, one under
  // an outside holder and one from another entry, so the sweep has to cover all three cases.
  Pool* pool = MakePool("FxHitPool", {{"Prefabs/FxHit", 1}, {"Prefabs/SparkA", 0}});
  GameObject* holder = world->CreateGameObject("Holder");
  GameObject* a = pool->Spawn("FxHit", {}, Quaternion::Identity());
  GameObject* b = pool->SpawnLocal(Asset<Template>("Prefabs/FxHit"), {}, Quaternion::Identity(),
                                   holder->transform());
  GameObject* s = pool->Spawn("Spark", {}, Quaternion::Identity());

  pool->DeActiveAll();
  for (auto& o : pool->_PoolOptions) EXPECT_TRUE(o.active.empty());
  for (GameObject* go : {a, b, s}) {
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->transform()->parent(), pool->transform());
  }
  // The last one handed out went back first, so it is reused first.
  const auto& idle = pool->_PoolOptions[0].inactive;
  // The active list was [a, b] and is emptied from the back, giving the idle list [b, a].
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_EQ(idle[0].get(), b);
  EXPECT_EQ(idle[1].get(), a);
  EXPECT_EQ(holder->transform()->childCount(), 0);
}

// Both entries match the name "Spark", so the order of the entries decides: SparkB is listed first
// and its tag "B" comes back. Reordering the entries of a pool can therefore change what a spawn
// by name returns.
TEST_F(PoolTest, ASharedNameSpawnsFromTheFirstEntry) {
  Pool* pool = MakePool("Sparks", {{"Prefabs/SparkB", 0}, {"Prefabs/SparkA", 0}});
  GameObject* go = pool->Spawn("Spark", {}, Quaternion::Identity());
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->tag(), "B");
  // The template forms pick by template, not by name.
  EXPECT_EQ(pool->Spawn(Asset<Template>("Prefabs/SparkA"), {}, Quaternion::Identity())->tag(), "A");
}

TEST_F(PoolTest, MisusesLogTheirErrorAndChangeNothing) {
  Pool* pool = MakePool("FxHitPool", {{"Prefabs/FxHit", 1}});
  PoolOptions& fx = pool->_PoolOptions[0];
  GameObject* go = pool->Spawn("FxHit", {}, Quaternion::Identity());
  pool->DeSpawn(go);

  LogCapture log;
  // The object is already idle. A second give-back must not append it again, or two later spawns
  // would hand out the same instance.
  pool->DeSpawn(go);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Gameobject FxHit does not exist in active list!"));
  EXPECT_EQ(fx.inactive.size(), 1u);
  EXPECT_TRUE(fx.active.empty());

  GameObject* stranger = world->CreateGameObject("Stranger");
  // An object the pool did not hand out keeps its state: it is neither switched off nor moved
  // under the pool.
  pool->DeSpawn(stranger);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Gameobject Stranger does not exist in active list!"));
  EXPECT_TRUE(stranger->activeSelf());
  EXPECT_EQ(stranger->transform()->parent(), nullptr);

  // The earlier lines are cleared so that the count of 3 below belongs to the three failed spawns
  // alone.
  log.Clear();
  EXPECT_EQ(pool->Spawn("fxhit", {}, Quaternion::Identity()), nullptr);  // names are exact
  // A template without an entry in this pool gives null and an error; the pool does not adopt it,
  // even though the prefab exists on disk.
  EXPECT_EQ(pool->Spawn(Asset<Template>("Prefabs/SparkA"), {}, Quaternion::Identity()), nullptr);
  EXPECT_EQ(
      pool->SpawnLocal(Asset<Template>("Prefabs/SparkA"), {}, Quaternion::Identity(), nullptr),
      nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 3u);
  for (auto& line : log.Lines()) EXPECT_EQ(line.msg, "Gameobject does not exist in list Pool!");
  EXPECT_EQ(fx.inactive.size(), 1u);
  // The failed calls created no instance, so the pool still has only its warm one.
  EXPECT_EQ(pool->transform()->childCount(), 1);
}

TEST_F(PoolTest, ADuplicatePoolNameIsReportedAndThatPoolStaysCold) {
  Pool* first = MakePool("FxHitPool", {{"Prefabs/FxHit", 1}});
  // Adding the same pool a second time succeeds and leaves the map with one entry; only a
  // different pool under a taken name is refused.
  EXPECT_TRUE(manager->AddNewPool(first));  // already registered: ignored
  LogCapture log;
  // Warm-up depends on registration: this pool is refused for its name, so its count of 2 creates
  // nothing, and the map keeps pointing at the first pool.
  Pool* second = MakePool("FxHitPool", {{"Prefabs/FxHit", 2}});
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "FxHitPool"));
  EXPECT_EQ(manager->_Pool.size(), 1u);
  EXPECT_EQ(manager->_Pool.at("FxHitPool").get(), first);
  EXPECT_TRUE(second->_PoolOptions[0].inactive.empty());
  EXPECT_EQ(second->transform()->childCount(), 0);

  // Once the first pool is gone its name is free again.
  world->DestroyImmediate(first->gameObject());
  EXPECT_TRUE(manager->_Pool.empty());
  Pool* third = MakePool("FxHitPool", {{"Prefabs/FxHit", 1}});
  EXPECT_EQ(manager->_Pool.at("FxHitPool").get(), third);
}

TEST_F(PoolTest, InstancesDestroyedElsewhereAreNeverHandedOut) {
  Pool* pool = MakePool("FxHitPool", {{"Prefabs/FxHit", 2}});
  PoolOptions& fx = pool->_PoolOptions[0];
  // The front instance is the one destroyed because it would be handed out next; the spawn has to
  // skip the dead reference and go on to the survivor.
  GameObject* doomed = fx.inactive.front().get();
  GameObject* survivor = fx.inactive.back().get();
  world->DestroyImmediate(doomed);
  EXPECT_EQ(pool->Spawn("FxHit", {}, Quaternion::Identity()), survivor);

  // Nothing is idle now, so this one is created and then destroyed while it is out. `DeActiveAll`
  // must drop its dead reference and give back only the survivor, which leaves one idle entry and
  // not two.
  GameObject* handedOut = pool->Spawn("FxHit", {}, Quaternion::Identity());
  ASSERT_NE(handedOut, nullptr);
  world->DestroyImmediate(handedOut);
  pool->DeActiveAll();
  ASSERT_EQ(fx.inactive.size(), 1u);
  EXPECT_EQ(fx.inactive.front().get(), survivor);
}

TEST_F(PoolTest, PoolsLoadFromTemplates) {
  // Shows that the same set-up works from data alone. The manager stands before the pool among the
  // children, and the second entry leaves out its count to check the default.
  auto scene = Template::Compile(R"({"format_version": 1, "root": {"name": "Scene", "children": [
      {"name": "Manager", "components": [
        {"type": "ObjectPoolManager", "fields": {"fxHitPrefab": "Prefabs/FxHit"}}]},
      {"name": "FxHitPool", "components": [{"type": "Pool", "fields": {"_PoolOptions": [
        {"prefab": "Prefabs/FxHit", "count": 2}, {"prefab": "Prefabs/SparkA"}]}}]}]}})",
                                 "Test/PoolScene", "pool_scene.json");
  ASSERT_NE(scene, nullptr);
  // Done before the scene is instantiated, so `instance` ends up at the scene's manager and the
  // pool registers there. The fixture's `manager` pointer must not be used after this.
  world->DestroyImmediate(manager->gameObject());  // the scene brings its own
  GameObject* root = scene->Instantiate(*world);
  ObjectPoolManager* m = ObjectPoolManager::instance;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->fxHitPrefab.path(), "Prefabs/FxHit");
  Pool* pool = m->_Pool.at(ObjectPoolManager::fxHitPool).get();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->transform()->parent(), root->transform());
  EXPECT_EQ(pool->_PoolOptions[0].inactive.size(), 2u);
  // A missing count means one warm instance, unlike an explicit 0, which creates none.
  EXPECT_EQ(pool->_PoolOptions[1].count, 1);
  EXPECT_EQ(pool->_PoolOptions[1].inactive.size(), 1u);
  GameObject* fx = pool->Spawn(m->fxHitPrefab, {0, 1, 0}, Quaternion::Identity());
  ASSERT_NE(fx, nullptr);
  // Checking the child through the hierarchy proves that the spawned root and the pool above it
  // are active as well.
  EXPECT_EQ(fx->transform()->Find("Burst")->gameObject()->activeInHierarchy(), true);
}

}  // namespace
}  // namespace tickle
