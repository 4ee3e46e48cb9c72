// Components, structs and enums the template tests build from, and a temporary assets root.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/io/registered.h"
#include "engine/io/registry.h"
#include "engine/io/template.h"

namespace tickle::fixture {

enum class Mood { Calm = 3, Angry = 7 };

struct Step {
  Ref<GameObject> from;
  Ref<GameObject> to;
  int waitFrames = 0;
};

struct Tint {
  Color color{1, 1, 1, 1};
  float weight = 1;
};

/// A registered abstract base with one field.
class Shape : public Component {
 public:
  bool isTrigger = false;
};

class Trap : public Component {
 public:
  int damage = 1;
  Ref<GameObject> collectItem;
};

class SpikeTrap : public Trap {
 public:
  float height = 0.5f;
};

/// One field of every kind.
class Everything : public Shape {
 public:
  bool b = false;
  int i = 0;
  uint8_t u8 = 0;
  int64_t i64 = 0;
  float f = 0;
  double d = 0;
  std::string s;
  Mood mood = Mood::Calm;
  Vector2 v2;
  Vector3 v3;
  Quaternion q = Quaternion::Identity();
  Color color;
  Tint tint;
  std::vector<int> ints;
  std::vector<bool> flags;
  std::vector<std::string> strings;
  std::vector<Mood> moods;
  std::vector<Vector3> points;
  std::vector<Tint> tints;
  Ref<GameObject> object;
  Ref<Transform> transformRef;
  Ref<Trap> trap;
  std::vector<Ref<Trap>> traps;
  std::vector<Step> steps;
  Asset<Template> prefab;
};

/// Writes what it sees in its callbacks to a shared journal.
class Probe : public Component {
 public:
  static std::vector<std::string>& Journal();
  std::string label;
  Ref<GameObject> target;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

/// Keeps its field private; the registry reaches it as a friend.
class Secret : public Component {
  TICKLE_REGISTERED(Secret);

 public:
  int code() const { return code_; }

 private:
  int code_ = 0;
};

/// A temporary assets root with the given files ("Prefabs/Cell.json" -> text), set as the
/// Resources root for the test's lifetime; the cache is emptied before and after.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Write(const std::string& relPath, const std::string& text);
  /// Compiles an inline document (errors go to the log).
  std::shared_ptr<const Template> Compile(const std::string& json,
                                          const std::string& name = "inline.json");
  std::filesystem::path root_;
  std::filesystem::path previousRoot_;
  std::unique_ptr<World> world_;
};

/// Wraps `components` (a JSON list) into a one-object template document.
std::string OneObject(const std::string& components, const std::string& children = "[]");

}  // namespace tickle::fixture
