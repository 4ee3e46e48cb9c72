// Timed routines: when each kind of wait resumes, and how routines are stopped.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tickle {
namespace {

// Runs coroutine routines on a component that does nothing itself, and checks the frame in which
// each wait resumes and what ends a routine early. Starting a routine runs its body at once up to
// the first wait; after that, only stepping the world moves it on. Routines report through
// pointers to the test's locals, so the counters show exactly how many steps were taken.
struct Host : Component {};

Routine Steps(std::vector<std::string>* out, World* w) {
  out->push_back("start@" + std::to_string(w->frameCount()));
  co_await NextFrame();
  out->push_back("next@" + std::to_string(w->frameCount()));
  co_await WaitForSeconds(0.5);
  out->push_back("half@" + std::to_string(w->frameCount()));
  co_await WaitForEndOfFrame();
  out->push_back("eof@" + std::to_string(w->frameCount()));
  co_await WaitUntil([w] { return w->frameCount() >= 40; });
  out->push_back("until@" + std::to_string(w->frameCount()));
}

TEST(Routine, EachWaitResumesAtItsPointOfTheFrame) {
  World w;
  w.SetFixedClock(true);
  auto* h = w.CreateGameObject("h")->AddComponent<Host>();
  std::vector<std::string> out;
  w.Frame();  // frame 1
  h->StartRoutine(Steps(&out, &w));
  EXPECT_EQ(out, (std::vector<std::string>{"start@1"}));
  // Sixty frames lead from frame 1 to frame 61, well past the 40 that the last wait needs.
  w.RunFor(1.0);
  // next frame is 2; 0.5 s later (30 frames) is frame 32; end of that same frame; then frame 40.
  EXPECT_EQ(out, (std::vector<std::string>{"start@1", "next@2", "half@32", "eof@32", "until@40"}));
  EXPECT_EQ(w.RoutineCount(), 0u);
}

Routine Forever(int* ticks) {
  for (;;) {
    ++*ticks;
    co_await NextFrame();
  }
}

TEST(Routine, DeactivationAndDestructionDropRoutinesButDisablingDoesNot) {
  World w;
  w.SetFixedClock(true);
  GameObject* go = w.CreateGameObject("h");
  auto* h = go->AddComponent<Host>();
  int ticks = 0;
  h->StartRoutine(Forever(&ticks));
  h->SetEnabled(false);
  w.RunFor(0.05);  // 3 frames
  // One step from the start itself and one for each of the 3 frames, although the component is
  // disabled.
  EXPECT_EQ(ticks, 4);
  go->SetActive(false);
  go->SetActive(true);
  w.RunFor(0.05);
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(w.RoutineCount(), 0u);

  // The component is still disabled and the routine starts all the same; this call makes tick 5.
  h->StartRoutine(Forever(&ticks));
  w.Destroy(go);
  w.RunFor(0.05);
  EXPECT_EQ(ticks, 6);  // one more step in the frame of the Destroy call, then nothing
}

TEST(Routine, StopByHandleAndStopAll) {
  World w;
  w.SetFixedClock(true);
  auto* h = w.CreateGameObject("h")->AddComponent<Host>();
  int a = 0, b = 0;
  RoutineHandle ha = h->StartRoutine(Forever(&a));
  h->StartRoutine(Forever(&b));
  w.Frame();
  h->StopRoutine(ha);
  w.Frame();
  // Both counted 1 at the start and 2 after the first frame; only b took part in the second.
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  h->StopAllRoutines();
  w.Frame();
  EXPECT_EQ(b, 3);
  h->StopRoutine(ha);  // stopping a stopped routine does nothing
}

TEST(Routine, StartingOnAnInactiveObjectFailsWithAnErrorLine) {
  World w;
  GameObject* go = w.CreateGameObject("sleepy");
  auto* h = go->AddComponent<Host>();
  go->SetActive(false);
  LogCapture log;
  int ticks = 0;
  EXPECT_FALSE(h->StartRoutine(Forever(&ticks)));
  // The coroutine object was created for the call, but not even its first step may run.
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "'sleepy' is inactive"));
}

Routine StopSelf(Host* h, int* after) {
  co_await NextFrame();
  h->StopAllRoutines();  // the running routine stops itself: it must finish this step safely
  ++*after;
  co_await NextFrame();
  ++*after;
}

TEST(Routine, ARoutineCanStopItselfAndWaitForAnother) {
  World w;
  w.SetFixedClock(true);
  auto* h = w.CreateGameObject("h")->AddComponent<Host>();
  int after = 0;
  h->StartRoutine(StopSelf(h, &after));
  w.RunFor(0.1);
  // The step that called the stop ran to its next wait, and the second increment was never
  // reached.
  EXPECT_EQ(after, 1);

  struct Seq {
    static Routine Inner(int* n) {
      co_await WaitForSeconds(0.1);
      *n = 1;
    }
    static Routine Outer(Host* h, int* n, int* seenByOuter) {
      co_await WaitForRoutine(h->StartRoutine(Inner(n)));
      *seenByOuter = *n;
    }
  };
  // Different start values: an outer routine resumed too early would copy 0, and one never resumed
  // would leave -1.
  int n = 0, seen = -1;
  h->StartRoutine(Seq::Outer(h, &n, &seen));
  w.RunFor(0.2);
  EXPECT_EQ(seen, 1);
}

TEST(Routine, GameTimeWaitsFreezeAtTimeScaleZeroRealTimeWaitsDoNot) {
  World w;
  w.SetFixedClock(true);
  auto* h = w.CreateGameObject("h")->AddComponent<Host>();
  struct R {
    static Routine Game(bool* done) {
      co_await WaitForSeconds(0.1);
      *done = true;
    }
    static Routine Real(bool* done) {
      co_await WaitForSecondsRealtime(0.1);
      *done = true;
    }
  };
  bool game = false, real = false;
  h->StartRoutine(R::Game(&game));
  h->StartRoutine(R::Real(&real));
  // Both routines are already waiting when game time stops, so the change has to reach waits in
  // progress.
  w.SetTimeScale(0);
  w.RunFor(0.5);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
  w.SetTimeScale(1);
  w.RunFor(0.2);
  // The frozen wait was kept, not dropped, and finishes once game time has moved 0.1 s.
  EXPECT_TRUE(game);
}

}  // namespace
}  // namespace tickle
