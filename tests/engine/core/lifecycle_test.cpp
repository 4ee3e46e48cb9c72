// Object lifecycle: callback order, activation, destruction and weak references.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "tests/engine/core/recorder.h"

namespace tickle::test {
namespace {

using Lines = std::vector<std::string>;

// Drives a world frame by frame and checks the exact order of callbacks, and what references and
// lookups return while objects come and go. Recorder components write their callbacks into one
// shared journal, and taking the journal empties it, so an expectation covers just what happened
// since the previous take. Destruction comes in two forms: Destroy marks its target and leaves the
// work to a later frame, while DestroyImmediate is done when it returns, so tests of the first
// form must step the world before they look.
class Lifecycle : public ::testing::Test {
 protected:
  // Frame() then advances 1/60 s whatever the real time, so the number of fixed steps per frame is
  // repeatable.
  Lifecycle() { world.SetFixedClock(true); }
  Journal j;  // outlives the world: teardown still writes to it
  // Must stay declared after the journal: members are destroyed in reverse order, so the world
  // goes first.
  World world;
};

TEST_F(Lifecycle, AwakeAndOnEnableRunInsideAddComponentStartBeforeFirstUpdate) {
  GameObject* go = world.CreateGameObject("a");
  // The flag is set after AddComponent has already run Awake and OnEnable, but before the first
  // frame, so no fixed step goes unrecorded.
  go->AddComponent<Recorder>(&j, "A")->recordFixed = true;
  go->AddComponent<Recorder>(&j, "B")->recordFixed = true;
  EXPECT_EQ(j.Take(), (Lines{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable"}));
  world.Frame();  // 1/60 s: no fixed step yet
  // Phases run across components, not component by component: both Starts come before the first
  // Update, and both Updates before the first LateUpdate.
  EXPECT_EQ(j.Take(), (Lines{"A.Start", "B.Start", "A.Update", "B.Update", "A.LateUpdate",
                             "B.LateUpdate"}));
  world.Frame();  // 2/60 s: first fixed step at 0.02
  // 0.0333 s is past 0.02 but short of 0.04, so exactly one fixed step runs, ahead of Update.
  EXPECT_EQ(j.Take(), (Lines{"A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.Update",
                             "A.LateUpdate", "B.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWaitsForFirstActivationAndDisabledComponentGetsOnlyAwake) {
  GameObject* go = world.CreateGameObject("a");
  // Deactivated before the components are added, so AddComponent has to hold back even Awake.
  go->SetActive(false);
  auto* a = go->AddComponent<Recorder>(&j, "A");
  auto* b = go->AddComponent<Recorder>(&j, "B");
  b->SetEnabled(false);
  world.Frame();
  EXPECT_TRUE(j.Take().empty());
  go->SetActive(true);
  // Activation wakes both components, but B was disabled meanwhile and so gets no OnEnable.
  EXPECT_EQ(j.Take(), (Lines{"A.Awake", "A.OnEnable", "B.Awake"}));
  world.Frame();
  EXPECT_EQ(j.Take(), (Lines{"A.Start", "A.Update", "A.LateUpdate"}));
  b->SetEnabled(true);
  // OnEnable runs inside SetEnabled; Start waits for the next frame, where it still precedes A's
  // Update.
  EXPECT_EQ(j.Take(), (Lines{"B.OnEnable"}));
  world.Frame();
  EXPECT_EQ(j.Take(), (Lines{"B.Start", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
  EXPECT_TRUE(a->isActiveAndEnabled());
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheWholeSubtreeAndReactivationSkipsAwakeAndStart) {
  GameObject* parent = world.CreateGameObject("p");
  GameObject* child = world.CreateGameObject("c", parent->transform());
  parent->AddComponent<Recorder>(&j, "P");
  child->AddComponent<Recorder>(&j, "C");
  world.Frame();
  j.Take();
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(j.Take(), (Lines{"P.OnDisable", "C.OnDisable"}));
  world.Frame();
  EXPECT_TRUE(j.Take().empty());
  // The child is already off through its parent, so this causes no callback; it only keeps the
  // child off when the parent returns, which is why P alone is enabled below.
  child->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"P.OnEnable"}));
  child->SetActive(true);
  EXPECT_EQ(j.Take(), (Lines{"C.OnEnable"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsThisFrameAndUpdatesNextFrame) {
  struct Spawner : Component {
    Journal* j;
    bool done = false;
    explicit Spawner(Journal* jj) : j(jj) {}
    void Update() override {
      // Spawns once; otherwise every frame would add another recorder and blur the second
      // expectation.
      if (done) return;
      done = true;
      world().CreateGameObject("late")->AddComponent<Recorder>(j, "L");
    }
  };
  world.CreateGameObject("s")->AddComponent<Spawner>(&j);
  world.Frame();
  // The newcomer gets Start and LateUpdate in the frame that created it, but the running Update
  // phase does not pick it up.
  EXPECT_EQ(j.Take(), (Lines{"L.Awake", "L.OnEnable", "L.Start", "L.LateUpdate"}));
  world.Frame();
  EXPECT_EQ(j.Take(), (Lines{"L.Update", "L.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheUpdatePhaseAndRunsChildrenFirst) {
  GameObject* parent = world.CreateGameObject("p");
  GameObject* child = world.CreateGameObject("c", parent->transform());
  parent->AddComponent<Recorder>(&j, "P");
  child->AddComponent<Recorder>(&j, "C");
  Ref<GameObject> pref(parent), cref(child);
  world.Frame();
  j.Take();
  Destroy(parent);
  EXPECT_TRUE(pref);  // still usable until the end of the update phase
  EXPECT_TRUE(parent->pendingDestroy());
  world.Frame();
  // Marked objects still get this frame's Update. Destruction follows before LateUpdate, so no
  // such line appears, and OnDisable finishes for the whole subtree before the first OnDestroy.
  EXPECT_EQ(j.Take(), (Lines{"P.Update", "C.Update", "C.OnDisable", "P.OnDisable", "C.OnDestroy",
                             "P.OnDestroy"}));
  EXPECT_FALSE(pref);
  EXPECT_FALSE(cref);
  EXPECT_TRUE(world.roots().empty());
}

TEST_F(Lifecycle, DelayedDestroyWaitsForGameTime) {
  GameObject* go = world.CreateGameObject("a");
  Ref<GameObject> ref(go);
  Destroy(go, 0.5f);
  world.RunFor(0.45);
  EXPECT_TRUE(ref);
  // Brings the total to 0.55 s, past the 0.5 s delay that 0.45 s had not reached.
  world.RunFor(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, OnDestroyOnlyForObjectsThatWereEverActive) {
  GameObject* go = world.CreateGameObject("a");
  go->SetActive(false);
  go->AddComponent<Recorder>(&j, "A");
  world.DestroyImmediate(go);
  // An object never activated had no Awake, so it gets no OnDestroy to match either.
  EXPECT_TRUE(j.Take().empty());
}

TEST_F(Lifecycle, DestroyingFromADestructionCallbackIsSafe) {
  struct Chain : Component {
    Ref<GameObject> other;
    void OnDestroy() override {
      if (other) world().DestroyImmediate(other.get());
    }
  };
  GameObject* a = world.CreateGameObject("a");
  GameObject* b = world.CreateGameObject("b", a->transform());
  GameObject* c = world.CreateGameObject("c");
  b->AddComponent<Chain>()->other = a;  // destroys its own ancestor while it is being destroyed
  a->AddComponent<Chain>()->other = c;
  size_t before = Object::LiveCount();
  // Destroying b destroys its parent a from b's callback, which leads back to the b already being
  // destroyed; a's callback then takes c along. No object may be destroyed twice or left behind.
  world.DestroyImmediate(b);
  EXPECT_TRUE(world.roots().empty());
  EXPECT_LT(Object::LiveCount(), before);
}

TEST_F(Lifecycle, DestroyedComponentReadsEmptyAndIsNoLongerFound) {
  GameObject* go = world.CreateGameObject("a");
  auto* r = go->AddComponent<Recorder>(&j, "A");
  Ref<Recorder> ref(r);
  Destroy(r);
  // Destroy only marks the component; the frame carries it out, and the game object itself lives
  // on.
  world.Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  // The reference still remembers that it was assigned, although it now reads empty.
  EXPECT_TRUE(ref.WasSet());
}

TEST_F(Lifecycle, RefsNeverResolveToAReusedSlot) {
  GameObject* a = world.CreateGameObject("a");
  Ref<GameObject> old(a);
  world.DestroyImmediate(a);
  GameObject* b = world.CreateGameObject("b");  // very likely the same slot
  // Must hold even when b took over a's slot: an old reference may not come alive again with the
  // new occupant.
  EXPECT_FALSE(old);
  EXPECT_EQ(Ref<GameObject>(b).get(), b);
}

TEST_F(Lifecycle, FindsComponentsOnSelfChildrenParentsAndInTheWorld) {
  GameObject* root = world.CreateGameObject("root");
  GameObject* mid = world.CreateGameObject("mid", root->transform());
  GameObject* leaf = world.CreateGameObject("leaf", mid->transform());
  auto* r1 = mid->AddComponent<Recorder>(&j, "M");
  auto* r2 = leaf->AddComponent<Recorder>(&j, "L");
  // The root has no recorder, so the search goes down and meets mid's before leaf's.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r1);
  // The upward search begins at the object itself, so leaf finds its own recorder and not mid's.
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r2);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(), (std::vector<Recorder*>{r1, r2}));
  mid->SetActive(false);
  // Switching off mid takes leaf out of the hierarchy too, so both recorders vanish from searches
  // unless inactive ones are asked for with true.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_TRUE(world.FindObjectsOfType<Recorder>().empty());
  EXPECT_EQ(world.FindObjectsOfType<Recorder>(true).size(), 2u);
  EXPECT_EQ(world.Find("leaf"), nullptr);
  mid->SetActive(true);
  EXPECT_EQ(world.Find("leaf"), leaf);
  // The path is relative to the transform it is called on, so root's own name is not part of it.
  EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
}

// The answers of GetComponent are remembered per type: every change of an object's components
// must show in the next lookup.
TEST_F(Lifecycle, GetComponentFollowsComponentsAsTheyComeAndGo) {
  struct Other : Component {};
  GameObject* go = world.CreateGameObject("a");
  // Asked before any component exists, so a remembered "none" has to be dropped once A is added.
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  auto* a = go->AddComponent<Recorder>(&j, "A");
  auto* other = go->AddComponent<Other>();
  auto* b = go->AddComponent<Recorder>(&j, "B");
  EXPECT_EQ(go->GetComponent<Recorder>(), a);
  EXPECT_EQ(go->GetComponent<Other>(), other);
  // A lookup by base type is remembered separately and gives the first component added, whatever
  // its exact type.
  EXPECT_EQ(go->GetComponent<Component>(), a);
  world.DestroyImmediate(a);
  EXPECT_EQ(go->GetComponent<Recorder>(), b);
  // With A gone, the first component left is Other, while the Recorder lookup above moves on to B:
  // one removal changes both answers.
  EXPECT_EQ(go->GetComponent<Component>(), other);
  Destroy(b);
  EXPECT_EQ(go->GetComponent<Recorder>(), b);  // until the deferred destruction runs
  world.Frame();
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  auto* c = go->AddComponent<Recorder>(&j, "C");
  EXPECT_EQ(go->GetComponent<Recorder>(), c);
  EXPECT_EQ(go->GetComponent<Other>(), other);
}

// Each frame phase keeps its own list in enable order: a component switched off and on again
// during a phase misses the rest of that phase and goes to the end of every list, and so it
// stays after the lists close the gaps left by switched-off components.
TEST_F(Lifecycle, PhasesKeepEnableOrderThroughTogglesAndCompaction) {
  struct Toggler : Recorder {
    using Recorder::Recorder;
    Component* target = nullptr;
    void Update() override {
      // Records its own line first, so R0.Update stands before the toggle's lines in the journal.
      Recorder::Update();
      if (!target) return;
      target->SetEnabled(false);
      target->SetEnabled(true);
      // Cleared after one use, so the toggle happens in a single frame and later frames show the
      // settled order.
      target = nullptr;
    }
  };
  std::vector<Recorder*> r;
  GameObject* go = world.CreateGameObject("a");
  auto* first = go->AddComponent<Toggler>(&j, "R0");
  r.push_back(first);
  for (int i = 1; i < 8; ++i) r.push_back(go->AddComponent<Recorder>(&j, "R" + std::to_string(i)));
  world.Frame();
  j.Take();
  first->target = r[1];
  world.Frame();
  // R1 had not updated yet when R0 toggled it, so it loses this frame's Update, and its LateUpdate
  // moves from second place to last.
  EXPECT_EQ(j.Take(), (Lines{"R0.Update", "R1.OnDisable", "R1.OnEnable", "R2.Update", "R3.Update",
                             "R4.Update", "R5.Update", "R6.Update", "R7.Update", "R0.LateUpdate",
                             "R2.LateUpdate", "R3.LateUpdate", "R4.LateUpdate", "R5.LateUpdate",
                             "R6.LateUpdate", "R7.LateUpdate", "R1.LateUpdate"}));
  for (int i : {2, 3, 4}) r[size_t(i)]->SetEnabled(false);  // enough gaps to close at the frame's end
  // Lets the lists close their gaps before the next toggles; the order left is R0, R5, R6, R7, R1.
  world.Frame();
  j.Take();
  r[3]->SetEnabled(true);
  r[6]->SetEnabled(false);
  EXPECT_EQ(j.Take(), (Lines{"R3.OnEnable", "R6.OnDisable"}));
  world.Frame();
  // R1 keeps the late place its first toggle gave it, and R3, enabled after that, comes behind it.
  EXPECT_EQ(j.Take(), (Lines{"R0.Update", "R5.Update", "R7.Update", "R1.Update", "R3.Update",
                             "R0.LateUpdate", "R5.LateUpdate", "R7.LateUpdate", "R1.LateUpdate",
                             "R3.LateUpdate"}));
}

TEST_F(Lifecycle, PauseAndQuitReachLiveComponents) {
  struct P : Component {
    std::vector<int> seen;
    // The flag is stored as 1 or 0, and quitting as 9, so one list shows the order of both
    // callbacks.
    void OnApplicationPause(bool p) override { seen.push_back(p); }
    void OnApplicationQuit() override { seen.push_back(9); }
  };
  auto* p = world.CreateGameObject("a")->AddComponent<P>();
  world.SetPaused(true);
  world.SetPaused(false);
  world.Quit();
  EXPECT_EQ(p->seen, (std::vector<int>{1, 0, 9}));
}

TEST_F(Lifecycle, WorldTeardownFreesEverything) {
  // The fixture's own world exists as well, so the count is compared with this start value and not
  // with zero.
  size_t before = Object::LiveCount();
  j.Take();
  {
    World w;
    GameObject* a = w.CreateGameObject("a");
    w.CreateGameObject("b", a->transform())->AddComponent<Recorder>(&j, "B");
  }
  EXPECT_EQ(Object::LiveCount(), before);
  // No frame ran, so there is no Start, yet teardown still disables and destroys the component.
  EXPECT_EQ(j.Take(), (Lines{"B.Awake", "B.OnEnable", "B.OnDisable", "B.OnDestroy"}));
}

}  // namespace
}  // namespace tickle::test
