// Templates that do not load: one line per problem naming file, object, component and field,
// and nothing created.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "tests/engine/io/templates/fixtures.h"

namespace tickle::fixture {
namespace {

// Feeds broken template documents to the compiler and checks the errors it logs, the null result
// and that no object is left behind. Board builds most of the documents by putting a component
// into a fixed level; ErrorsOf compiles a document under a fixed file name and hands back the
// error lines. Nested templates are looked up by path, so the tests for overrides, cycles and
// broken prefabs first write files under the temporary assets root.
class TemplateErrors : public AssetsTest {
 protected:
  void SetUp() override {
    AssetsTest::SetUp();
    // The base SetUp has to run first, since it chooses the root that Write places files under.
    // Frame/Spikes has a Trap and Key has no component, so one prefab serves overrides with a bad
    // value, a missing component and a missing object. Their errors name the instance, Cell_0, not
    // the prefab's root.
    Write("Prefabs/Cell.json", R"({"format_version": 1, "root": {"name": "Cell", "children": [
      {"name": "Frame", "children": [{"name": "Spikes", "components": [{"type": "Trap"}]}]},
      {"name": "Key"}]}})");
  }
  // Errors of compiling `doc`: the result must be null and no object may be left behind.
  std::vector<std::string> ErrorsOf(const std::string& doc) {
    // Taken before the compile, so an object left behind by a failed one shows as a higher count
    // afterwards.
    const size_t live = Object::LiveCount();
    // Errors come back through the log, so capturing has to start before Compile.
    LogCapture capture;
    auto t = Compile(doc, "assets/Levels/Level_7.json");
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(Object::LiveCount(), live);
    std::vector<std::string> lines;
    for (auto& l : capture.Lines())
      if (l.level == LogLevel::Error) lines.push_back(l.msg);
    return lines;
  }
};

// A level whose Board/Cell_2/Spikes object carries `component`, with "sword" absent.
std::string Board(const std::string& component, const std::string& extra = "") {
  // `component` lands inside the brackets of Spikes' list and may hold several objects parted by
  // commas. `extra` follows the Empty object in the root's child list, so it has to begin with a
  // comma. The ids `spikes`, `empty` and `p` are there to refer to or clash with. Error paths
  // leave out the root: Spikes is Board/Cell_2/Spikes, without Level_7 in front.
  return R"({"format_version": 1, "root": {"name": "Level_7", "children": [
    {"name": "Board", "children": [
      {"name": "Cell_2", "children": [
        {"name": "Spikes", "id": "spikes", "components": [)" +
         component + R"(]}]}]},
    {"name": "Empty", "id": "empty", "components": [{"type": "Probe", "id": "p"}]})" +
         extra + "]}}";
}

// One row of the table. `line` is compared with the start of the error, so it may end before the
// error does: the row for the missing nested template stops at the bracket after Prefabs/Nope.
struct Broken {
  const char* what;
  std::string doc;
  std::string line;  // the one expected error line, after "[template] assets/Levels/Level_7.json: "
};

TEST_F(TemplateErrors, EachProblemGivesOneLineWithItsPathAndCreatesNothing) {
  // In the first row, column 40 is the closing brace that stands where the value of `name` should
  // begin. 256 is one more than a `u8` holds, and `#12` has two hex digits where six or eight are
  // needed. `steps[1].to` counts from zero and so means the second step; the first, an empty
  // object, raises no error.
  const std::vector<Broken> cases = {
      {"bad json", R"({"format_version": 1, "root": {"name": }})",
       "parse error at line 1, column 40: syntax error while parsing value"},
      {"no version", R"({"root": {"name": "A"}})", "missing \"format_version\""},
      {"future version", R"({"format_version": 2, "root": {"name": "A"}})",
       "unsupported format_version 2 (this build reads 1)"},
      {"no root", R"({"format_version": 1})", "missing \"root\""},
      {"unknown component", Board(R"({"type": "Trapp"})"),
       "object \"Board/Cell_2/Spikes\" > component \"Trapp\": unknown component type"},
      {"abstract component", Board(R"({"type": "Shape"})"),
       "object \"Board/Cell_2/Spikes\" > component \"Shape\": is abstract and cannot be created"},
      {"unknown field", Board(R"({"type": "Trap", "fields": {"dmg": 2}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Trap\" > field \"dmg\": unknown field (Trap "
       "has: damage, collectItem)"},
      {"wrong kind", Board(R"({"type": "Trap", "fields": {"damage": "2"}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Trap\" > field \"damage\": expected a whole "
       "number, got a string"},
      {"dangling reference",
       Board(R"({"type": "Trap", "fields": {"collectItem": {"ref": "sword"}}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Trap\" > field \"collectItem\": no object "
       "with id \"sword\""},
      {"reference of the wrong type",
       Board(R"({"type": "Everything", "fields": {"trap": {"ref": "p"}}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"trap\": component "
       "\"p\" is a Probe, not a Trap"},
      {"object without that component",
       Board(R"({"type": "Everything", "fields": {"trap": {"ref": "empty"}}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"trap\": object "
       "\"empty\" has no Trap"},
      {"not a reference", Board(R"({"type": "Trap", "fields": {"collectItem": "sword"}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Trap\" > field \"collectItem\": expected "
       "{\"ref\": \"id\"} or null, got a string"},
      {"list element",
       Board(R"({"type": "Everything", "fields": {"steps": [{}, {"to": {"ref": "nowhere"}}]}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"steps[1].to\": no "
       "object with id \"nowhere\""},
      {"unknown struct field", Board(R"({"type": "Everything", "fields": {"tint": {"hue": 1}}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"tint.hue\": unknown "
       "field of Tint"},
      {"enum name", Board(R"({"type": "Everything", "fields": {"mood": "Happy"}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"mood\": \"Happy\" is "
       "not a Mood (Calm, Angry)"},
      {"out of range", Board(R"({"type": "Everything", "fields": {"u8": 256}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"u8\": value 256 out "
       "of range"},
      {"bad colour", Board(R"({"type": "Everything", "fields": {"color": "#12"}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"color\": expected "
       "\"#RRGGBB\" or \"#RRGGBBAA\", got \"#12\""},
      {"short vector", Board(R"({"type": "Everything", "fields": {"v3": [1, 2]}})"),
       "object \"Board/Cell_2/Spikes\" > component \"Everything\" > field \"v3\": expected [x, y, "
       "z], got a list"},
      {"bad transform",
       Board(R"({"type": "Probe"})", R"(, {"name": "T", "transform": {"position": 1}})"),
       "object \"T\" > field \"transform.position\": expected [x, y, z], got a whole number"},
      {"unknown object key", Board(R"({"type": "Probe"})", R"(, {"name": "T", "colour": 1})"),
       "object \"T\": unknown key \"colour\""},
      {"duplicate id", Board(R"({"type": "Probe"})", R"(, {"name": "T", "id": "spikes"})"),
       "object \"T\": id \"spikes\" is used twice"},
      {"missing nested template",
       Board(R"({"type": "Probe"})", R"(, {"template": "Prefabs/Nope", "name": "Cell_0"})"),
       "object \"Cell_0\": no template \"Prefabs/Nope\" ("},
      {"override of a missing object",
       Board(
           R"({"type": "Probe"})",
           R"(, {"template": "Prefabs/Cell", "name": "Cell_0", "overrides": {"Frame/Nope": {"Trap": {}}}})"),
       "object \"Cell_0\": override \"Frame/Nope\": no such object in \"Prefabs/Cell\""},
      {"override of a missing component",
       Board(
           R"({"type": "Probe"})",
           R"(, {"template": "Prefabs/Cell", "name": "Cell_0", "overrides": {"Key": {"Trap": {"damage": 1}}}})"),
       "object \"Cell_0/Key\" > component \"Trap\": no such component to override"},
      {"misspelt override key",
       Board(
           R"({"type": "Probe"})",
           R"(, {"template": "Prefabs/Cell", "name": "Cell_0", "overrides": {"Key": {"actve": false}}})"),
       "object \"Cell_0/Key\": override \"Key\": unknown key \"actve\""},
      {"bad override value",
       Board(
           R"({"type": "Probe"})",
           R"(, {"template": "Prefabs/Cell", "name": "Cell_0", "overrides": {"Frame/Spikes": {"Trap": {"damage": true}}}})"),
       "object \"Cell_0/Frame/Spikes\" > component \"Trap\" > field \"damage\": expected a whole "
       "number, got a bool"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = ErrorsOf(c.doc);
    // Fatal because lines[0] is read next; a wrong count ends the test at that row.
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
    const std::string prefix = "[template] assets/Levels/Level_7.json: ";
    // substr clamps the length, so an error shorter than expected compares unequal instead of
    // throwing.
    EXPECT_EQ(lines[0].substr(0, prefix.size() + c.line.size()), prefix + c.line);
  }
}

TEST_F(TemplateErrors, EveryErrorOfAFileIsReported) {
  // Four separate problems: damage is a string, collectItem refers to an id that does not exist,
  // Nope is no component type, and T reuses the id `empty` that Board gives out. A compiler that
  // stopped at the first would log one line.
  std::vector<std::string> lines = ErrorsOf(
      Board(R"({"type": "Trap", "fields": {"damage": "x", "collectItem": {"ref": "sword"}}},
               {"type": "Nope"})",
            R"(, {"name": "T", "id": "empty"})"));
  EXPECT_EQ(lines.size(), 4u);
}

TEST_F(TemplateErrors, CyclesOfNestedTemplatesAreRefused) {
  // Both files must exist before the load. Cyc/A reaches its child B, which loads Cyc/B, whose
  // child A asks for Cyc/A while that is still being compiled. The cycle is reported there, and
  // the failure then travels back to object B in the first file.
  Write("Cyc/A.json", R"({"format_version": 1, "root": {"name": "A", "children": [
    {"template": "Cyc/B", "name": "B"}]}})");
  Write("Cyc/B.json", R"({"format_version": 1, "root": {"name": "B", "children": [
    {"template": "Cyc/A", "name": "A"}]}})");
  const size_t live = Object::LiveCount();
  LogCapture capture;
  EXPECT_EQ(Resources::LoadTemplate("Cyc/A"), nullptr);
  EXPECT_EQ(Object::LiveCount(), live);
  EXPECT_TRUE(capture.Contains(
      LogLevel::Error, "object \"A\": template \"Cyc/A\" nests itself (Cyc/A > Cyc/B > Cyc/A)"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "object \"B\": template \"Cyc/B\" does not load"));
  EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
}

TEST_F(TemplateErrors, ABrokenPrefabIsReportedOnceInItsOwnFile) {
  Write(
      "Prefabs/Bad.json",
      R"({"format_version": 1, "root": {"name": "Bad", "components": [{"type": "Trap", "fields": {"damage": []}}]}})");
  std::vector<std::string> lines =
      ErrorsOf(R"({"format_version": 1, "root": {"name": "L", "children": [
    {"template": "Prefabs/Bad", "name": "B0", "id": "b0"},
    {"template": "Prefabs/Bad", "name": "B1"},
    {"name": "User", "components": [{"type": "Everything", "fields": {"object": {"ref": "b0"}}}]}]}})");
  // The prefab's field error comes once although two objects nest it, and each use adds one line.
  // User's reference to `b0` adds none, although the object with that id could not be built.
  ASSERT_EQ(lines.size(), 3u);
  // Searched for rather than compared whole, which leaves the text before the file's relative path
  // open. It comes first because the prefab is compiled while B0 is being handled.
  EXPECT_NE(lines[0].find("Prefabs/Bad.json: object \"Bad\" > component \"Trap\" > field "
                          "\"damage\": expected a whole number, got a list"),
            std::string::npos)
      << lines[0];
  EXPECT_EQ(lines[1],
            "[template] assets/Levels/Level_7.json: object \"B0\": template "
            "\"Prefabs/Bad\" does not load");
  EXPECT_EQ(lines[2],
            "[template] assets/Levels/Level_7.json: object \"B1\": template "
            "\"Prefabs/Bad\" does not load");
}

}  // namespace
}  // namespace tickle::fixture
