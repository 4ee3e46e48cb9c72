// Clip curves, wrapping, sampling onto a hierarchy, and the clip JSON reader's errors.
#include <gtest/gtest.h>

#include <limits>

#include "engine/anim/animation_assets.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_renderer.h"

namespace tickle {
namespace {

// Evaluates hand-built key curves, wraps clip times, samples parsed clips onto a small object tree
// and checks what the JSON reader refuses. The curve tests call a helper that assembles a curve
// from an interpolation kind and a key list. The sampling tests share a fixture tree, and their
// tracks name targets by a path that starts below the sampled root. The JSON tests feed inline
// text to ParseClip, which returns null for input it refuses, and read the reasons back from a
// LogCapture that must exist before the parse starts.
ClipCurve Curve(CurveInterpolation interp, std::vector<ClipKey> keys) {
  ClipCurve c;
  c.interpolation = interp;
  c.keys = std::move(keys);
  return c;
}

TEST(ClipCurve, EvaluatesStepsLinesAndCubicsBetweenKeys) {
  // The keys lie on the line value = 10 * time but are unevenly spaced. At time 2 the evaluator
  // has to divide by the width of the second segment: (2 - 1) / (3 - 1) = 0.5, so 10 + 0.5 * 20 =
  // 20.
  const std::vector<ClipKey> keys = {{0, 0}, {1, 10}, {3, 30}};
  struct Case {
    CurveInterpolation interp;
    float time;
    float expected;
  } cases[] = {
      {CurveInterpolation::Constant, 0.99f, 0},
      {CurveInterpolation::Constant, 1, 10},
      {CurveInterpolation::Constant, 2.9f, 10},
      {CurveInterpolation::Linear, 0.5f, 5},
      {CurveInterpolation::Linear, 2, 20},
      {CurveInterpolation::Linear, -1, 0},
      {CurveInterpolation::Linear, 99, 30},
      {CurveInterpolation::Hermite, 0.5f, 5},
      {CurveInterpolation::Hermite, 1, 10},
      // A time that is not a number reads the first key, never past the last.
      {CurveInterpolation::Linear, std::numeric_limits<float>::quiet_NaN(), 0},
      {CurveInterpolation::Hermite, std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    std::vector<ClipKey> k = keys;
    // A cubic whose tangents equal the slope of the line through its keys is that line, so the
    // Hermite rows can expect the same values as the linear ones. The keys are copied per case so
    // these tangents do not leak into other rows.
    if (c.interp == CurveInterpolation::Hermite)
      for (ClipKey& key : k) key.inTangent = key.outTangent = 10;  // slope of the line
    EXPECT_FLOAT_EQ(Curve(c.interp, k).Evaluate(c.time), c.expected)
        << int(c.interp) << " at " << c.time;
  }
  // Flat tangents ease in and out: a quarter of the way gives less than a quarter of the rise.
  ClipCurve eased = Curve(CurveInterpolation::Hermite, {{0, 0}, {1, 1}});
  // With zero tangents the cubic is 3u² - 2u³: at 0.25 that is 0.1875 - 0.03125 = 0.156, and at
  // 0.5 it is exactly one half.
  EXPECT_LT(eased.Evaluate(0.25f), 0.25f);
  EXPECT_FLOAT_EQ(eased.Evaluate(0.5f), 0.5f);
}

TEST(AnimationClip, WrapTimeLoopsOrHoldsTheEnd) {
  AnimationClip clip;
  clip.length = 2;
  clip.loop = true;
  EXPECT_FLOAT_EQ(clip.WrapTime(0.5f), 0.5f);
  // A looping clip covers times from 0 up to but not including its length, so time 2 is already
  // the start of the next pass; 5.5 drops two passes of 2 s and leaves 1.5.
  EXPECT_FLOAT_EQ(clip.WrapTime(2.0f), 0.0f);
  EXPECT_FLOAT_EQ(clip.WrapTime(5.5f), 1.5f);
  clip.loop = false;
  // Without looping the time is clamped to 0..length, and a time that is not a number becomes 0
  // rather than passing through.
  EXPECT_FLOAT_EQ(clip.WrapTime(5.5f), 2.0f);
  EXPECT_FLOAT_EQ(clip.WrapTime(-1), 0.0f);
  EXPECT_FLOAT_EQ(clip.WrapTime(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  // The clip is still not looping here, so a plain clamp would return 1. A length that is not
  // finite gives time 0 instead.
  clip.length = std::numeric_limits<float>::infinity();
  EXPECT_FLOAT_EQ(clip.WrapTime(1), 0.0f);
}

class ClipSampling : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so the world has to come first and every parent
  // before its child. Seen from the root, the arm's path is "Body/Arm", and the empty path means
  // the root itself.
  World world;
  GameObject* root = world.CreateGameObject("Ogre");
  GameObject* body = world.CreateGameObject("Body", root->transform());
  GameObject* arm = world.CreateGameObject("Arm", body->transform());
  SpriteRenderer* sprite = arm->AddComponent<SpriteRenderer>();
};

TEST_F(ClipSampling, AppliesEveryKindOfTrackByPath) {
  // The tracks mix the two ways to address a vector: a suffix such as ".y" drives one axis with
  // plain numbers, while "localScale" without a suffix takes a list of three.
  auto clip = AnimationAssets::ParseClip(R"({
    "name": "Wave", "length": 1,
    "curves": [
      { "path": "Body", "property": "localPosition.y", "keys": [[0, 0], [1, 2]] },
      { "path": "Body/Arm", "property": "localEulerAngles.z", "keys": [[0, 0], [1, 90]] },
      { "path": "Body/Arm", "property": "localScale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]] },
      { "path": "Body/Arm", "property": "color.a", "keys": [[0, 1], [1, 0]] },
      { "path": "Body/Arm", "property": "sprite", "keys": [[0, "Sprites/a"], [0.5, "Sprites/b"]] },
      { "path": "", "property": "active", "keys": [[0, true], [0.9, false]] }
    ] })",
                                         "wave.json");
  ASSERT_TRUE(clip);
  // Nonzero x and z are set before sampling so that a track overwriting the whole vector would
  // show up; y starts at 0 and must become 1, halfway from 0 to 2.
  body->transform()->SetLocalPosition({5, 0, 7});
  clip->SampleAt(*root->transform(), 0.5f);
  EXPECT_TRUE(NearlyEqual(body->transform()->localPosition(), {5, 1, 7}))
      << "x and z are not animated and keep their values";
  EXPECT_NEAR(arm->transform()->localEulerAngles().z, 45, 1e-3);
  EXPECT_TRUE(NearlyEqual(arm->transform()->localScale(), {2, 2, 2}));
  EXPECT_FLOAT_EQ(sprite->color().a, 0.5f);
  EXPECT_FLOAT_EQ(sprite->material()->alpha(), 0.5f) << "renderer colour is the material colour";
  // The second sprite key sits exactly at 0.5, and a stepped track switches on reaching a key's
  // time, not after it.
  EXPECT_EQ(sprite->sprite, "Sprites/b");
  EXPECT_TRUE(root->activeSelf());
  // 0.95 is past the 0.9 key, so the root is switched off. Sprite and activity values cannot be
  // blended and hold the last key reached.
  clip->SampleAt(*root->transform(), 0.95f);
  EXPECT_FALSE(root->activeSelf()) << "activity steps";
  EXPECT_EQ(sprite->sprite, "Sprites/b");
}

TEST_F(ClipSampling, BindingSkipsMissingAndDestroyedTargets) {
  auto clip = AnimationAssets::ParseClip(R"({ "curves": [
      { "path": "Nobody", "property": "localPosition.x", "keys": [[0, 1]] },
      { "path": "Body/Arm", "property": "localPosition.x", "keys": [[0, 4]] } ] })",
                                         "bind.json");
  ASSERT_TRUE(clip);
  // One binding is sampled both before and after its target dies, so whatever it remembers about
  // the arm has to cope with the arm's destruction.
  ClipBinding binding(clip, *root->transform());
  // The first track names a child that does not exist; it is passed over and the track behind it
  // still writes x = 4.
  binding.Sample(0);
  EXPECT_FLOAT_EQ(arm->transform()->localPosition().x, 4);
  // Destruction happens at once, so the fixture's arm and sprite pointers must not be used after
  // this.
  world.DestroyImmediate(arm);
  binding.Sample(0);  // must not touch the freed object
}

TEST(ClipJson, LengthCoversKeysAndEventsAndNameComesFromTheFile) {
  auto clip = AnimationAssets::ParseClip(R"({ "length": 0.5,
      "curves": [ { "property": "localPosition.x", "keys": [[1.25, 0], [0.25, 1]] } ],
      "events": [ { "time": 2, "function": "Done" }, { "time": 0.1, "function": "Go" } ] })",
                                         "Animations/Jump.json");
  ASSERT_TRUE(clip);
  // The JSON has no "name", so the file name without folder and extension is used.
  EXPECT_EQ(clip->name, "Jump");
  // The declared 0.5 is too short for the content: the last key is at 1.25 and the last event at
  // 2, and the length grows to the largest of these.
  EXPECT_FLOAT_EQ(clip->length, 2);
  EXPECT_EQ(clip->events.front().functionName, "Go") << "events sorted by time";
  EXPECT_FLOAT_EQ(clip->tracks[0].channels[0].keys.front().time, 0.25f) << "keys sorted";
}

TEST(ClipJson, EachBadInputGivesOneErrorLineNamingFileAndKey) {
  // Each row pairs one faulty input with the message it must cause, which gives the place in the
  // JSON with indices from zero. Times such as 3.5e38 and 1e39 lie beyond the float maximum of
  // about 3.4e38, so they cover numbers that a float cannot hold.
  struct Case {
    const char* json;
    const char* fragment;
  } cases[] = {
      {R"({ "curves": [ { "property": "localPosition.w", "keys": [] } ] })",
       "bad.json: curves[0].property: unknown property \"localPosition.w\""},
      {R"({ "curves": [ { "property": "localScale.x", "keys": [[0, 1], [1]] } ] })",
       "bad.json: curves[0].keys[1]: expected [time, value]"},
      {R"({ "curves": [ { "property": "sprite", "keys": [[0, 3]] } ] })",
       "bad.json: curves[0].keys[0]: expected a sprite path"},
      {R"({ "curves": [ { "property": "color.r", "interpolation": "cubic", "keys": [] } ] })",
       "bad.json: curves[0].interpolation: expected constant, linear or hermite"},
      {R"({ "curves": [ { "keys": [] } ] })", "bad.json: curves[0].property: missing"},
      {R"({ "loop": "yes" })", "bad.json: loop: expected true or false"},
      {R"({ "events": [ { "time": 1 } ] })", "bad.json: events[0].function: missing"},
      {R"({ "format_version": 7 })", "bad.json: format_version: unsupported version"},
      {R"({ "curves": [ )", "bad.json: invalid JSON: parse error"},
      {R"({ "curves": [ { "property": "active", "keys": [[3.5e38, true]] } ] })",
       "bad.json: curves[0].keys[0]: a time beyond 3600 s"},
      {R"({ "curves": [ { "property": "active", "keys": [[1e39, true]] } ] })",
       "bad.json: curves[0].keys[0]: a time beyond 3600 s"},
      {R"({ "curves": [ { "property": "color.a", "keys": [[0, 1e39]] } ] })",
       "bad.json: curves[0].keys[0]: expected a finite number as the value"},
      {R"({ "curves": [ { "property": "localScale", "keys": [[0, [1, -1e39, 1]]] } ] })",
       "bad.json: curves[0].keys[0]: expected a list of 3 finite numbers as the value"},
      {R"({ "curves": [ { "property": "localScale.x", "keys": [[0, 1, 0, 1e39]] } ] })",
       "bad.json: curves[0].keys[0]: tangents must be finite numbers"},
      {R"({ "length": 1e39 })", "bad.json: length: a number too large"},
      {R"({ "length": 4000 })", "bad.json: length: a time beyond 3600 s"},
      {R"({ "events": [ { "time": 3601, "function": "F" } ] })",
       "bad.json: events[0].time: a time beyond 3600 s"},
      {R"({ "events": [ { "time": 1, "function": "F", "int": 1e10 } ] })",
       "bad.json: events[0].int: expected a whole number"},
  };
  for (const Case& c : cases) {
    // A fresh capture per case keeps the count at one; a second error caused by the first fault
    // would fail the row.
    LogCapture log;
    EXPECT_FALSE(AnimationAssets::ParseClip(c.json, "bad.json")) << c.json;
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.json;
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("[anim] ") + c.fragment))
        << c.json << " -> " << (log.Lines().empty() ? "" : log.Lines()[0].msg);
  }
}

TEST(ClipJson, HostileFilesAreRefusedWithAFewLines) {
  // The nesting limit is 64 and the outer object counts as level 1, so the 64th bracket is the
  // first one too deep. The text before the brackets takes 10 columns, which puts that bracket at
  // column 74.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  std::string manyBadKeys = R"({ "curves": [ { "property": "color.a", "keys": [)";
  // The comma goes in front of every key but the first; a leading comma would make the text
  // invalid JSON and hide the negative times behind a parse error.
  for (int i = 0; i < 1000; ++i) manyBadKeys += std::string(i ? "," : "") + "[-1, 0]";
  manyBadKeys += "] } ] }";
  struct Case {
    std::string json;
    std::vector<std::string> lines;  // every error line, after "[anim] bad.json: "
  } cases[] = {
      {R"({ "name": )" + deep + "}",
       {"lists and objects nest deeper than 64 at line 1, column 74"}},
      {manyBadKeys,
       {"curves[0].keys[0]: negative time", "curves[0].keys[1]: negative time",
        "curves[0].keys[2]: negative time", "curves[0].keys[3]: negative time",
        "curves[0].keys[4]: negative time", "curves[0].keys[5]: negative time",
        "curves[0].keys[6]: negative time", "curves[0].keys[7]: negative time",
        "curves[0].keys[8]: negative time", "curves[0].keys[9]: negative time",
        "\u2026 and 990 more problems"}},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(AnimationAssets::ParseClip(c.json, "bad.json"));
    std::vector<std::string> lines;
    // The shared prefix is cut off by its length so that the table can hold just the reasons.
    for (auto& l : log.Lines())
      lines.push_back(l.msg.substr(std::string("[anim] bad.json: ").size()));
    // Comparing whole lists checks number, order and text together: ten reported keys plus one
    // summary for the other 990 of 1000.
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace tickle
