// Eases against their written formulas, and the keyframe curve.
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/tween/animation_curve.h"

namespace tickle {
namespace {

struct EaseRow {
  Ease ease;
  // Values may leave the range 0 to 1 on the way: OutBack reaches 1.0876975 at the middle.
  float values[5];  // at t = 0, .25, .5, .75, 1 of a one-second curve
};

// Reference values computed independently (double precision) from the formulas.
const EaseRow kTable[] = {
    {Ease::Linear, {0.0f, 0.2500000f, 0.5000000f, 0.7500000f, 1.0000000f}},
    {Ease::InSine, {0.0f, 0.0761205f, 0.2928932f, 0.6173166f, 1.0000000f}},
    {Ease::OutSine, {0.0f, 0.3826834f, 0.7071068f, 0.9238795f, 1.0000000f}},
    {Ease::InOutSine, {0.0f, 0.1464466f, 0.5000000f, 0.8535534f, 1.0000000f}},
    {Ease::InQuad, {0.0f, 0.0625000f, 0.2500000f, 0.5625000f, 1.0000000f}},
    {Ease::OutQuad, {0.0f, 0.4375000f, 0.7500000f, 0.9375000f, 1.0000000f}},
    {Ease::InOutQuad, {0.0f, 0.1250000f, 0.5000000f, 0.8750000f, 1.0000000f}},
    {Ease::InCubic, {0.0f, 0.0156250f, 0.1250000f, 0.4218750f, 1.0000000f}},
    {Ease::OutCubic, {0.0f, 0.5781250f, 0.8750000f, 0.9843750f, 1.0000000f}},
    {Ease::InOutCubic, {0.0f, 0.0625000f, 0.5000000f, 0.9375000f, 1.0000000f}},
    {Ease::InQuart, {0.0f, 0.0039062f, 0.0625000f, 0.3164062f, 1.0000000f}},
    {Ease::OutQuart, {0.0f, 0.6835938f, 0.9375000f, 0.9960938f, 1.0000000f}},
    {Ease::InOutQuart, {0.0f, 0.0312500f, 0.5000000f, 0.9687500f, 1.0000000f}},
    {Ease::InQuint, {0.0f, 0.0009766f, 0.0312500f, 0.2373047f, 1.0000000f}},
    {Ease::OutQuint, {0.0f, 0.7626953f, 0.9687500f, 0.9990234f, 1.0000000f}},
    {Ease::InOutQuint, {0.0f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0000000f}},
    {Ease::InExpo, {0.0f, 0.0055243f, 0.0312500f, 0.1767767f, 1.0000000f}},
    {Ease::OutExpo, {0.0f, 0.8232233f, 0.9687500f, 0.9944757f, 1.0000000f}},
    {Ease::InOutExpo, {0.0f, 0.0156250f, 0.5000000f, 0.9843750f, 1.0000000f}},
    {Ease::InCirc, {0.0f, 0.0317542f, 0.1339746f, 0.3385622f, 1.0000000f}},
    {Ease::OutCirc, {0.0f, 0.6614378f, 0.8660254f, 0.9682458f, 1.0000000f}},
    {Ease::InOutCirc, {0.0f, 0.0669873f, 0.5000000f, 0.9330127f, 1.0000000f}},
    {Ease::InElastic, {0.0f, -0.0055243f, -0.0528837f, -0.1223789f, 1.0000000f}},
    {Ease::OutElastic, {0.0f, 0.7008444f, 0.9783663f, 1.0055243f, 1.0000000f}},
    {Ease::InOutElastic, {0.0f, 0.0257967f, 0.5000000f, 1.0018578f, 1.0000000f}},
    {Ease::InBack, {0.0f, -0.0641366f, -0.0876975f, 0.1825903f, 1.0000000f}},
    {Ease::OutBack, {0.0f, 0.8174097f, 1.0876975f, 1.0641366f, 1.0000000f}},
    {Ease::InOutBack, {0.0f, -0.0996818f, 0.5000000f, 1.0996818f, 1.0000000f}},
    {Ease::InBounce, {0.0f, 0.0273438f, 0.2343750f, 0.5273438f, 1.0000000f}},
    {Ease::OutBounce, {0.0f, 0.4726562f, 0.7656250f, 0.9726562f, 1.0000000f}},
    {Ease::InOutBounce, {0.0f, 0.1171875f, 0.5000000f, 0.8828125f, 1.0000000f}},
};

// The ends must be exact even where a formula misses them. InExpo as 2^(10(t-1)) would start at
// about 0.001, and OutExpo as 1 - 2^(-10t) would end at about 0.999, but the table wants 0 and 1.
TEST(TweenEase, EveryEaseFollowsItsFormula) {
  const float times[5] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (const auto& row : kTable) {
    for (int i = 0; i < 5; ++i) {
      EXPECT_NEAR(EaseManager::Evaluate(row.ease, times[i], 1), row.values[i], 2e-6f)
          << EaseName(row.ease) << " at t=" << times[i];
    }
    // The curve shape does not depend on the duration (except Elastic's period, below).
    if (row.ease != Ease::InElastic && row.ease != Ease::OutElastic &&
        row.ease != Ease::InOutElastic) {
      // 0.75 s of a 3 s tween is a quarter of the way, so the value must equal the one at t = 0.25
      // of a one-second tween.
      EXPECT_NEAR(EaseManager::Evaluate(row.ease, 0.75f, 3), row.values[1], 2e-6f)
          << EaseName(row.ease) << " over 3 s";
    }
  }
}

// The optional arguments of Evaluate are overshoot, period and curve, in that order, and Elastic
// reads the overshoot as its amplitude. For OutBack at the middle with overshoot 3, u = -0.5 gives
// u^2 * (4u + 3) + 1 = 0.25 * 1 + 1 = 1.25.
TEST(TweenEase, ParametersAndSpecialEases) {
  // Unset and out-of-range values behave as OutQuad; Zero is always at the end.
  EXPECT_FLOAT_EQ(EaseManager::Evaluate(Ease::Unset, 0.5f, 1), 0.75f);
  // OutQuad at the middle is 1 - 0.5^2 = 0.75, which tells the fallback apart from linear's 0.5.
  EXPECT_FLOAT_EQ(EaseManager::Evaluate(static_cast<Ease>(999), 0.5f, 1), 0.75f);
  EXPECT_EQ(EaseManager::Evaluate(Ease::Zero, 0, 1), 1.0f);
  // The zero duration must be caught before time is divided by it. InQuad would otherwise have to
  // work out 0 / 0.
  EXPECT_EQ(EaseManager::Evaluate(Ease::InQuad, 0, 0), 1.0f) << "a zero duration lands at once";
  // Overshoot of Back eases.
  EXPECT_NEAR(EaseManager::Evaluate(Ease::OutBack, 0.5f, 1, 3.0f), 1.25f, 1e-6f);
  // Elastic period is in seconds: with amplitude 1 and period 0.5 s on a 2 s tween the phase
  // shift is a quarter period.
  EXPECT_NEAR(EaseManager::Evaluate(Ease::OutElastic, 0.5f, 2, 1, 0.5f), 0.8232233f, 1e-5f);
  // Half way, the decay is 2^-5 = 0.03125. The phase is (1 - 0.125) / 0.5 = 1.75 turns, where the
  // sine is -1, so the result is 1 - 0.03125 = 0.96875.
  EXPECT_NEAR(EaseManager::Evaluate(Ease::OutElastic, 1.0f, 2, 1, 0.5f), 0.9687500f, 1e-5f);
  // A custom curve is stretched over the tween by its last key's time.
  AnimationCurve c = AnimationCurve::Linear(0, 0, 2, 1);
  // Half of the tween maps to curve time 0.5 * 2 = 1, where the line from 0 to 1 stands at 0.5.
  EXPECT_NEAR(EaseManager::Evaluate(Ease::Custom, 0.5f, 1, kDefaultOvershoot, 0, &c), 0.5f, 1e-6f);
  EXPECT_NEAR(EaseManager::Evaluate(Ease::Custom, 0.5f, 1), 0.5f, 1e-6f) << "no curve: linear";
}

TEST(TweenEase, NamesRoundTrip) {
  // Covers the eases in the table. Unset, Zero and Custom have no row and are not tried here.
  for (const auto& row : kTable) EXPECT_EQ(EaseFromName(EaseName(row.ease)), row.ease);
  // An unknown name gives the caller's fallback. Without one the fallback is OutQuad, and a null
  // name is accepted too.
  EXPECT_EQ(EaseFromName("NoSuchEase", Ease::Linear), Ease::Linear);
  EXPECT_EQ(EaseFromName(nullptr), Ease::OutQuad);
}

TEST(AnimationCurve, HermiteSegmentsClampedEnds) {
  const AnimationCurve line = AnimationCurve::Linear(0, 2, 4, 10);
  // The slope is (10 - 2) / (4 - 0) = 2 per second, so time 1 gives 2 + 2 = 4 and time 3 gives 2 +
  // 6 = 8.
  EXPECT_NEAR(line.Evaluate(1), 4, 1e-5f);
  EXPECT_NEAR(line.Evaluate(3), 8, 1e-5f);
  // Outside the keys the curve holds the first or last value and does not follow the slope on.
  EXPECT_EQ(line.Evaluate(-1), 2);
  EXPECT_EQ(line.Evaluate(9), 10);

  const AnimationCurve s = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // A straight line would pass this check as well. The one at 0.25 tells them apart: 3 * 0.0625 -
  // 2 * 0.015625 = 0.15625.
  EXPECT_NEAR(s.Evaluate(0.5f), 0.5f, 1e-6f);
  EXPECT_NEAR(s.Evaluate(0.25f), 0.15625f, 1e-6f);  // 3s^2 - 2s^3 with flat tangents

  // Tangents are slopes in value per second, whatever the segment length.
  const AnimationCurve tangent({Keyframe{0, 0, 0, 1}, Keyframe{2, 2, 1, 0}});
  // A key holds time, value, incoming and outgoing tangent. The two tangents facing this segment
  // are both 1, equal to its own slope of 2 / 2, so it is a straight line.
  EXPECT_NEAR(tangent.Evaluate(1), 1, 1e-6f);

  const float inf = std::numeric_limits<float>::infinity();
  // An infinite tangent marks a step: the segment keeps its left value up to the next key. Put
  // into the Hermite formula, infinity would give no usable number, so it needs a case of its own.
  const AnimationCurve stepped({Keyframe{0, 1, 0, inf}, Keyframe{1, 5, inf, 0}});
  EXPECT_EQ(stepped.Evaluate(0.9f), 1);

  // A curve without keys evaluates to 0.
  EXPECT_EQ(AnimationCurve().Evaluate(3), 0);
  AnimationCurve added;
  added.AddKey(1, 3);
  // Added after a later key, yet it must come first, since the keys are kept sorted by time.
  added.AddKey(0, 1);
  // AddKey returns the index of the key in sorted order, here 1. The length stays 2 because the
  // value 3 was overwritten.
  EXPECT_EQ(added.AddKey(1, 4), 1) << "a key at an existing time replaces it";
  ASSERT_EQ(added.length(), 2);
  EXPECT_EQ(added.keys()[0].value, 1);
  EXPECT_EQ(added.keys()[1].value, 4);
}

}  // namespace
}  // namespace tickle
