// The event bus and callbacks: equality by (target, method), ordering, removal, snapshots, and
// the deferred action.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/core/event_dispacher.h"
#include "game/core/utility.h"

namespace tickle {
namespace {

// Checks a table of named events with static calls for adding, removing and dispatching, the
// callbacks stored in it, and an action run after a delay. A test registers methods of the two
// listeners, dispatches by name and reads the shared log, where each method leaves its own text,
// so order and number of calls can be compared. The tables outlive a test, so the fixture takes
// its listeners out again at the end. The callback and delay tests use a World of their own
// instead and count calls in a local integer.
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  void OnEvent() { log->push_back(name); }
  void OnOther() { log->push_back(name + "-other"); }
  void OnValue(int v) { log->push_back(name + std::to_string(v)); }
};

class EventBus : public ::testing::Test {
 protected:
  // One RemoveListener call takes out a single registration, so three rounds clear up to three
  // copies of the same pair. Pairs that were not added do no harm, as removing them does nothing.
  void TearDown() override {
    // Listeners are per test; leave the process-wide tables as they were.
    for (auto* l : {&a, &b}) {
      for (int i = 0; i < 3; ++i) {
        EventDispacher<>::RemoveListener("E", Callback<>(l, &Listener::OnEvent));
        EventDispacher<>::RemoveListener("E", Callback<>(l, &Listener::OnOther));
        EventDispacher<int>::RemoveListener("E", Callback<int>(l, &Listener::OnValue));
      }
    }
  }
  std::vector<std::string> log;
  Listener a{&log, "a"}, b{&log, "b"};
};

TEST_F(EventBus, HandlersRunInOrderAndEqualityIsTargetAndMethod) {
  // Two callbacks built separately compare equal, which is what lets a test remove a listener with
  // a fresh Callback rather than the one it added.
  EXPECT_TRUE(Callback<>(&a, &Listener::OnEvent) == Callback<>(&a, &Listener::OnEvent));
  EXPECT_FALSE(Callback<>(&a, &Listener::OnEvent) == Callback<>(&b, &Listener::OnEvent));
  EXPECT_FALSE(Callback<>(&a, &Listener::OnEvent) == Callback<>(&a, &Listener::OnOther));

  EventDispacher<>::AddListener("E", Callback<>(&a, &Listener::OnEvent));
  EventDispacher<>::AddListener("E", Callback<>(&b, &Listener::OnEvent));
  EventDispacher<>::AddListener("E", Callback<>(&a, &Listener::OnOther));
  EventDispacher<>::Dispatch("E");
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a-other"}));
  EventDispacher<>::Dispatch("nobody listens");  // nothing happens
}

TEST_F(EventBus, TwiceAddedRunsTwiceAndEachRemoveTakesOneUntilTheEntryGoes) {
  // The table is shared by the whole process and may hold entries of other tests, so the count is
  // compared with its starting value, not with zero.
  size_t before = EventDispacher<>::EntryCount();
  Callback<> h(&a, &Listener::OnEvent);
  EventDispacher<>::AddListener("E", h);
  EventDispacher<>::AddListener("E", h);
  EventDispacher<>::Dispatch("E");
  EXPECT_EQ(log.size(), 2u);
  // Two registrations become one, so the next dispatch adds a single entry: 2 + 1 = 3.
  EventDispacher<>::RemoveListener("E", Callback<>(&a, &Listener::OnEvent));
  EventDispacher<>::Dispatch("E");
  EXPECT_EQ(log.size(), 3u);
  EventDispacher<>::RemoveListener("E", Callback<>(&a, &Listener::OnEvent));
  EXPECT_EQ(EventDispacher<>::EntryCount(), before);
  EventDispacher<>::RemoveListener("E", h);  // never there: nothing happens
  EventDispacher<>::RemoveListener("missing", h);
}

TEST_F(EventBus, ChangesDuringADispatchAffectOnlyLaterDispatches) {
  // The first handler removes b and adds a while "During" is being dispatched. (Its own lambda
  // entry cannot be removed again, so the name is used by this test only.)
  EventDispacher<>::AddListener("During", Callback<>([&] {
    log.push_back("changer");
    EventDispacher<>::RemoveListener("During", Callback<>(&b, &Listener::OnEvent));
    EventDispacher<>::AddListener("During", Callback<>(&a, &Listener::OnEvent));
  }));
  // b is registered after the changer and is removed before its turn comes, yet it still runs in
  // the first dispatch, while a, added in that same dispatch, has to wait for the second.
  EventDispacher<>::AddListener("During", Callback<>(&b, &Listener::OnEvent));
  EventDispacher<>::Dispatch("During");
  EXPECT_EQ(log, (std::vector<std::string>{"changer", "b"}));
  log.clear();
  EventDispacher<>::Dispatch("During");
  EXPECT_EQ(log, (std::vector<std::string>{"changer", "a"}));
  // The changer ran twice and added a each time, so two registrations are left here, although the
  // second dispatch ran only the first of them.
  for (int i = 0; i < 3; ++i) EventDispacher<>::RemoveListener("During", Callback<>(&a, &Listener::OnEvent));
}

TEST_F(EventBus, EachArgumentListHasItsOwnTable) {
  // The same name "E" is used with an int and with no argument. Dispatching without one must not
  // reach OnValue; dispatching 7 gives "a7".
  EventDispacher<int>::AddListener("E", Callback<int>(&a, &Listener::OnValue));
  EventDispacher<>::Dispatch("E");
  EXPECT_TRUE(log.empty());
  EventDispacher<int>::Dispatch("E", 7);
  EXPECT_EQ(log, (std::vector<std::string>{"a7"}));
}

TEST(Callback, DestroyedObjectTargetsAreSkipped) {
  World w;
  struct Comp : Component {
    int* hits;
    void Hit() { ++*hits; }
  };
  // The counter lives outside the component, so it can still be read after the object is
  // destroyed.
  int hits = 0;
  auto* c = w.CreateGameObject("c")->AddComponent<Comp>();
  c->hits = &hits;
  Callback<> cb(c, &Comp::Hit);
  cb();
  // The callback keeps its target but must notice that it is gone: the second call is skipped and
  // hits stays at 1.
  w.DestroyImmediate(c->gameObject());
  cb();
  EXPECT_EQ(hits, 1);
}

TEST(Delay, RunsOnALaterFrameAndDiesWithItsHost) {
  World w;
  w.SetFixedClock(true);
  struct Host : Component {};
  auto* host = w.CreateGameObject("h")->AddComponent<Host>();
  int ran = 0;
  // A delay of zero still waits for a frame, so code after the call can rely on the action not
  // having run yet.
  Utility::Delay(host, [&] { ++ran; }, 0);
  EXPECT_EQ(ran, 0);  // never inside the call
  w.Frame();
  EXPECT_EQ(ran, 1);

  Utility::Delay(host, [&] { ++ran; }, 0.5f);
  // 0.48 s falls just short of the half second; the next 0.05 s brings it to 0.53 s and past it.
  w.RunFor(0.48);
  EXPECT_EQ(ran, 1);
  w.RunFor(0.05);
  EXPECT_EQ(ran, 2);

  Utility::Delay(host, nullptr, 0.1f);  // an empty action just waits
  Utility::Delay(host, [&] { ++ran; }, 0.2f);
  // Both delays are still pending when the host's object is destroyed. Running 0.5 s passes the
  // 0.1 s and the 0.2 s, and ran must stay at 2.
  w.Destroy(host->gameObject());
  w.RunFor(0.5);
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace tickle
