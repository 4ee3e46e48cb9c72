// Game time, fixed steps with catch-up, the fixed clock and the seeded generator.
#include <gtest/gtest.h>

#include "engine/core/world.h"

namespace tickle {
namespace {

struct FixedCounter : Component {
  int steps = 0;
  float seenDelta = 0;
  void FixedUpdate() override {
    ++steps;
    seenDelta = world().deltaTime();
  }
};

TEST(Time, FiveFixedStepsEverySixFramesAtSixtyFps) {
  World w;
  w.SetFixedClock(true);
  auto* f = w.CreateGameObject("f")->AddComponent<FixedCounter>();
  w.RunFor(1.0);
  EXPECT_EQ(f->steps, 50);
  EXPECT_FLOAT_EQ(f->seenDelta, 0.02f);
  EXPECT_NEAR(w.time(), 1.0, 1e-4);
  EXPECT_EQ(w.frameCount(), 60);
}

TEST(Time, LongFramesAreClampedToTheMaximumDelta) {
  World w;
  auto* f = w.CreateGameObject("f")->AddComponent<FixedCounter>();
  w.Frame(2.0);  // a two-second hitch
  EXPECT_FLOAT_EQ(w.deltaTime(), 0.33333334f);
  EXPECT_EQ(f->steps, 16);
  EXPECT_FLOAT_EQ(w.unscaledDeltaTime(), 2.0f);
}

TEST(Time, TimeScaleScalesGameTimeAndZeroStopsFixedSteps) {
  World w;
  w.SetFixedClock(true);
  auto* f = w.CreateGameObject("f")->AddComponent<FixedCounter>();
  w.SetTimeScale(0.5f);
  w.RunFor(1.0);
  EXPECT_NEAR(w.time(), 0.5, 1e-4);
  EXPECT_EQ(f->steps, 25);
  w.SetTimeScale(0);
  w.RunFor(1.0);
  EXPECT_EQ(f->steps, 25);
  EXPECT_NEAR(w.unscaledTime(), 2.0, 1e-4);
  w.SetTimeScale(-1);  // ignored
  EXPECT_EQ(w.timeScale(), 0);
}

TEST(Time, SeededRandomIsRepeatableAndInRange) {
  Random a(7), b(7);
  for (int i = 0; i < 1000; ++i) {
    int x = a.Range(2, 5);
    EXPECT_EQ(x, b.Range(2, 5));
    EXPECT_GE(x, 2);
    EXPECT_LT(x, 5);
    float f = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(f, b.Range(-1.0f, 1.0f));
    EXPECT_GE(f, -1.0f);
    EXPECT_LE(f, 1.0f);
  }
  EXPECT_EQ(a.Range(3, 3), 3);
}

TEST(Time, PointerEdgesLastOneFrame) {
  World w;
  w.SetFixedClock(true);
  PointerInput& in = w.input();
  in.Press({10, 20});
  w.Frame();
  EXPECT_TRUE(in.GetMouseButtonDown());
  EXPECT_TRUE(in.GetMouseButton());
  w.Frame();
  EXPECT_FALSE(in.GetMouseButtonDown());
  EXPECT_TRUE(in.GetMouseButton());
  in.Release({30, 40});
  w.Frame();
  EXPECT_TRUE(in.GetMouseButtonUp());
  EXPECT_FALSE(in.GetMouseButton());
  EXPECT_EQ(in.mousePosition().x, 30);
  w.Frame();
  EXPECT_FALSE(in.GetMouseButtonUp());
}

// A press and motion that arrive for the same frame: the press's frame sees the press position,
// the next frame the motion's (unless newer motion came in the meantime).
TEST(Time, APressPicksWhereItWentDownWhateverMovesInTheSameFrame) {
  struct Case {
    const char* what;
    bool moveAgain;      // another move before the second frame
    bool releaseToo;     // the release arrives in the press's frame too
    float secondX;       // where the second frame sees the pointer
  };
  const Case cases[] = {
      {"flick", false, false, 50},
      {"flick then more motion", true, false, 70},
      {"press, move and release at once", false, true, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    w.SetFixedClock(true);
    PointerInput& in = w.input();
    in.Press({10, 20});
    in.Move({40, 20});
    if (c.releaseToo)
      in.Release({50, 20});
    else
      in.Move({50, 20});
    w.Frame();
    EXPECT_TRUE(in.GetMouseButtonDown());
    EXPECT_EQ(in.GetMouseButtonUp(), c.releaseToo);
    EXPECT_EQ(in.mousePosition().x, 10);
    if (c.moveAgain) in.Move({70, 20});
    w.Frame();
    EXPECT_EQ(in.mousePosition().x, c.secondX);
    w.Frame();
    EXPECT_EQ(in.mousePosition().x, c.secondX);
  }
}

}  // namespace
}  // namespace tickle
