// Registration of the test components and the temporary assets root.
#include "tests/engine/io/templates/fixtures.h"

#include <unistd.h>

#include <fstream>
#include <random>

#include "engine/io/resources.h"

namespace tickle::fixture {

// Gives the test types their names in JSON and supplies the environment the template tests run in.
// Registration ties a string to a member pointer or an enum value, and the tests' documents use
// those strings. Probe's callbacks append to one journal shared by its instances. AssetsTest sets
// up a fresh root, cache, journal and world for a test and takes them down again; Write relies on
// SetUp having chosen the root.
TICKLE_ENUM(Mood, {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});

TICKLE_STRUCT(Step) {
  r.Field("from", &Step::from);
  r.Field("to", &Step::to);
  r.Field("waitFrames", &Step::waitFrames);
}

TICKLE_STRUCT(Tint) {
  r.Field("color", &Tint::color);
  r.Field("weight", &Tint::weight);
}

TICKLE_ABSTRACT_COMPONENT(Shape) {
  r.Field("isTrigger", &Shape::isTrigger);
}

TICKLE_COMPONENT(Trap) {
  // The order shows outside: the error for an unknown field lists `damage, collectItem` as
  // registered here.
  r.Field("damage", &Trap::damage);
  r.Field("collectItem", &Trap::collectItem);
}

TICKLE_COMPONENT(SpikeTrap) {
  // Called before the type's own field, so the inherited damage and collectItem precede height.
  r.Base<Trap>();
  r.Field("height", &SpikeTrap::height);
}

TICKLE_COMPONENT(Everything) {
  r.Base<Shape>();
  r.Field("b", &Everything::b);
  r.Field("i", &Everything::i);
  r.Field("u8", &Everything::u8);
  r.Field("i64", &Everything::i64);
  r.Field("f", &Everything::f);
  r.Field("d", &Everything::d);
  r.Field("s", &Everything::s);
  r.Field("mood", &Everything::mood);
  r.Field("v2", &Everything::v2);
  r.Field("v3", &Everything::v3);
  r.Field("q", &Everything::q);
  r.Field("color", &Everything::color);
  r.Field("tint", &Everything::tint);
  r.Field("ints", &Everything::ints);
  r.Field("flags", &Everything::flags);
  r.Field("strings", &Everything::strings);
  r.Field("moods", &Everything::moods);
  r.Field("points", &Everything::points);
  r.Field("tints", &Everything::tints);
  r.Field("object", &Everything::object);
  r.Field("transformRef", &Everything::transformRef);
  r.Field("trap", &Everything::trap);
  r.Field("traps", &Everything::traps);
  r.Field("steps", &Everything::steps);
  r.Field("prefab", &Everything::prefab);
}

TICKLE_COMPONENT(Probe) {
  r.Field("label", &Probe::label);
  r.Field("target", &Probe::target);
}

TICKLE_COMPONENT(Secret) {
  r.Field("code", &Secret::code_);
}

std::vector<std::string>& Probe::Journal() {
  // The static outlives a single test, which is why SetUp clears it.
  static std::vector<std::string> journal;
  return journal;
}
void Probe::Awake() {
  // Fields and references are in place before Awake, and the instance is already under its
  // parent.
  std::string where = gameObject()->parent() ? gameObject()->parent()->name() : "-";
  // A probe labelled `a` with no target and no parent writes `Awake a target=none parent=-`.
  Journal().push_back("Awake " + label + " target=" + (target ? target->name() : "none") +
                      " parent=" + where);
}
void Probe::OnEnable() {
  Journal().push_back("OnEnable " + label);
}
void Probe::OnDisable() {
  Journal().push_back("OnDisable " + label);
}

void AssetsTest::SetUp() {
  std::random_device rd;
  // The random number and process id keep test processes running side by side out of each other's
  // folders.
  root_ = std::filesystem::temp_directory_path() /
          ("tickle_templates_" + std::to_string(rd()) + "_" + std::to_string(::getpid())) /
          "assets";
  std::filesystem::create_directories(root_);
  previousRoot_ = Resources::Root();
  Resources::SetRoot(root_);
  // Drops what an earlier test cached under the same relative paths, which would otherwise be
  // returned instead of the new files.
  Resources::UnloadAll();
  Probe::Journal().clear();
  world_ = std::make_unique<World>();
}

void AssetsTest::TearDown() {
  // The world goes first, so instances are gone before the assets they may use are unloaded.
  world_.reset();
  Resources::UnloadAll();
  Resources::SetRoot(previousRoot_);
  // `root_` ends in `assets`; its parent is the folder made for this test, so that is what has to
  // go.
  std::filesystem::remove_all(root_.parent_path());
}

void AssetsTest::Write(const std::string& relPath, const std::string& text) {
  std::filesystem::path file = root_ / relPath;
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the text is in the file before a
  // later load reads it. An existing file is overwritten.
  std::ofstream(file) << text;
}

std::shared_ptr<const Template> AssetsTest::Compile(const std::string& json,
                                                    const std::string& name) {
  return Template::Compile(json, "", name);
}

std::string OneObject(const std::string& components, const std::string& children) {
  return R"({"format_version": 1, "root": {"name": "Root", "id": "root", "components": )" +
         components + R"(, "children": )" + children + "}}";
}

}  // namespace tickle::fixture
