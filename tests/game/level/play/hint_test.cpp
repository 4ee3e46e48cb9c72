// Hint steps follow the player: the right move advances, another swap dismisses, events wait.
#include "tests/game/level/play/level_fixture.h"

#include "engine/tween/tween.h"

namespace tickle::test {
namespace {

using Hints = LevelFixture;

// The hint records of the trace as "show 0", "hide 0"...
class HintTrace {
 public:
  HintTrace() {
    sink_ = Trace::AddSink([this](std::string_view kind, const std::vector<TraceField>& fields) {
      if (kind != "hint") return;
      std::string action;
      int64_t step = -1;
      for (auto& f : fields) {
        if (auto* s = std::get_if<std::string>(&f.value); s && f.key == "action") action = *s;
        if (auto* i = std::get_if<int64_t>(&f.value); i && f.key == "step") step = *i;
      }
      lines.push_back(action + " " + std::to_string(step));
    });
  }
  ~HintTrace() { Trace::RemoveSink(sink_); }
  HintTrace(const HintTrace&) = delete;
  HintTrace& operator=(const HintTrace&) = delete;
  std::vector<std::string> lines;

 private:
  int sink_;
};
using Lines = std::vector<std::string>;

TEST_F(Hints, TheTutorialHandLoopsBetweenItsCellsAndTheRightSwapEndsTheHint) {
  Load(1);  // a tutorial level: the first step shows by itself
  ASSERT_TRUE(WaitUntil([&] { return level->hintShowed; }, 0.5));
  Hint& step = *level->hints[0];
  GameObject& hand = *step.handObj;
  EXPECT_TRUE(hand.activeSelf());
  Wait(1.5);  // the 1.5 s move ends on the target cell
  EXPECT_LT(Vector3::Distance(hand.transform()->position(), step.targetCell->transform()->position()), 0.2f);
  Wait(1.05);  // then 1 s rest, and it jumps back to the first cell
  EXPECT_LT(Vector3::Distance(hand.transform()->position(), step.originalCell->transform()->position()), 0.3f);

  WaitHeroClearOf(1, 3);
  ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(3)));
  EXPECT_FALSE(level->hintShowed);
  EXPECT_EQ(level->CurrentHintStep(), 1);  // past the last step: the hint is done for good
  EXPECT_FALSE(hand.activeSelf());
  level->ShowHint();
  EXPECT_FALSE(level->hintShowed);
}

TEST_F(Hints, SwappingAnotherCellHidesTheHintForGood) {
  Load(2);
  ASSERT_TRUE(WaitUntil([&] { return level->hintShowed; }, 0.5));
  WaitHeroClearOf(3, 4);
  ASSERT_TRUE(DragCell(*world, CellAt(3), CellAt(4)));
  EXPECT_FALSE(level->hintShowed);
  EXPECT_EQ(level->CurrentHintStep(), 0);
  EXPECT_FALSE(level->hints[0]->handObj->activeSelf());
}

TEST_F(Hints, AnEventStepWaitsForItsOwnItemAndAWrongOneOnlyHidesIt) {
  Load(4);  // step 0 swaps the key up, step 1 waits for the key, step 2 swaps
  level->ShowHint();
  ASSERT_TRUE(level->hintShowed);
  level->NextHintStep(nullptr);  // the swap of step 0
  ASSERT_EQ(level->CurrentHintStep(), 1);
  CollectItem* other = CellAt(3).gameObject()->GetComponentInChildren<CollectItem>();
  ASSERT_NE(other, nullptr);
  level->NextHintStep(nullptr);  // a swap hides an event step but does not complete it
  EXPECT_EQ(level->CurrentHintStep(), 1);
  EXPECT_FALSE(level->hints[1]->gameObject()->activeSelf());
  // A wrong item hides the step while the hint stays at the same index.
  GameObject* stray = world->CreateGameObject("stray");
  CollectItem* wrong = stray->AddComponent<CollectItem>();
  level->NextHintStep(wrong);
  EXPECT_TRUE(level->hintShowed);
  EXPECT_EQ(level->CurrentHintStep(), 1);
  EXPECT_FALSE(level->hints[1]->gameObject()->activeSelf());
  level->NextHintStep(other);  // the key: on to step 2
  EXPECT_EQ(level->CurrentHintStep(), 2);
  EXPECT_TRUE(level->hints[2]->gameObject()->activeSelf());
}

TEST_F(Hints, EachShownOrHiddenStepWritesOneRecordWithItsOwnIndex) {
  {
    SCOPED_TRACE("level 1 solved: its one step shows and hides");
    HintTrace trace;
    Load(1);
    ASSERT_TRUE(WaitUntil([&] { return level->hintShowed; }, 0.5));
    WaitHeroClearOf(1, 3);
    ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(3)));
    EXPECT_EQ(trace.lines, (Lines{"show 0", "hide 0"}));
  }
  {
    SCOPED_TRACE("level 5 played through: a swap step, then the troll's step");
    HintTrace trace;
    Load(5);
    level->ShowHint();
    WaitHeroClearOf(1, 4);
    ASSERT_TRUE(DragCell(*world, CellAt(1), CellAt(4)));
    EXPECT_EQ(trace.lines, (Lines{"show 0", "hide 0", "show 1"}));
    ASSERT_TRUE(WaitUntil([&] { return level->isWin; }, 10));
    EXPECT_EQ(trace.lines, (Lines{"show 0", "hide 0", "show 1", "hide 1"}));
  }
  {
    SCOPED_TRACE("level 4: a swap step, then a wrong item hides the key's step, the key moves on");
    HintTrace trace;
    Load(4);
    level->ShowHint();
    level->NextHintStep(nullptr);  // the first swap
    EXPECT_EQ(trace.lines, (Lines{"show 0", "hide 0", "show 1"}));
    GameObject* stray = world->CreateGameObject("stray");
    level->NextHintStep(stray->AddComponent<CollectItem>());
    EXPECT_EQ(trace.lines, (Lines{"show 0", "hide 0", "show 1", "hide 1"}));
    ASSERT_EQ(level->collectItems.size(), 1u);
    level->NextHintStep(level->collectItems[0].get());  // the key
    EXPECT_EQ(trace.lines, (Lines{"show 0", "hide 0", "show 1", "hide 1", "show 2"}));
  }
}

}  // namespace
}  // namespace tickle::test
