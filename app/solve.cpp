#include "app/solve.h"

#include <sched.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <numeric>
#include <unordered_map>

#include "app/fork_footprint.h"
#include "app/level_driver.h"
#include "app/process_image.h"
#include "app/verify.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/trace.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/level/board.h"
#include "game/level/cell.h"
#include "game/level/charactor.h"
#include "game/level/collect_item.h"
#include "game/level/hint.h"
#include "game/level/level.h"
#include "game/objects/gadgets.h"
#include "game/objects/moving_traps.h"
#include "game/objects/traps.h"
#include "sdk/simulated_sdks.h"

namespace tickle {

namespace {

constexpr double kFirstLook = 0.5;       // a player looks at the board before the first swap
constexpr double kDecisionGap = 1.0;     // a decision at least every second ...
constexpr int kReactionFrames = 6;       // 0.1 s after the character enters a cell
constexpr double kLastDecision = 12.0;   // ... up to 12 s into the level
constexpr double kSequenceEnd = 20.0;    // a sequence ends at its first outcome or at 20 s
constexpr double kStuckTry = 12.0;       // how long a rescue swap of a stuck check is played
constexpr int kStuckMoments = 3;         // rescue swaps are tried now, 1 s and 2 s later
constexpr int kMaxCells = 12;
constexpr int kMaxDepth = 3;
constexpr int kPairSlots = kMaxCells * kMaxCells;
constexpr int kSeenSlots = 1 << 15;
constexpr int kMemoSlots = 1 << 20;
constexpr int kSampleGap = 60;          // frames between looks at the board when no cell is entered
constexpr int kCycleSpan = 150;         // a board seen three times over 2.5 s repeats for ever ...
constexpr int kCycleSpanWithTimers = 330;  // ... 5.5 s where a lever's timer may still be running

struct SwapAt {
  int32_t frame = 0;  // frames since the level started, at the decision
  int8_t a = 0, b = 0;
};

/// A sequence of swaps; ordered by time, then cells, so examples are chosen the same every run.
struct SwapList {
  int32_t n = 0;
  SwapAt s[kMaxDepth];
  bool Before(const SwapList& o) const {
    for (int i = 0; i < std::min(n, o.n); ++i) {
      if (s[i].frame != o.s[i].frame) return s[i].frame < o.s[i].frame;
      if (s[i].a != o.s[i].a) return s[i].a < o.s[i].a;
      if (s[i].b != o.s[i].b) return s[i].b < o.s[i].b;
    }
    return n < o.n;
  }
};

/// One kept example (the first in sequence order).
struct Example {
  bool set = false;
  SwapList seq;
};

/// What the search has learnt of the level's boards: which it has checked for being stuck, how
/// boards and swaps played out (the memo), and which swaps rescued stuck checks.
struct Tables {
  std::atomic<uint64_t> seen[kSeenSlots]{};
  std::atomic<uint64_t> memoKey[kMemoSlots]{};
  std::atomic<uint32_t> memoValue[kMemoSlots]{};
  // How often each pair decided a stuck check: the check tries the likeliest pairs first.
  std::atomic<int32_t> rescuesByPair[kPairSlots]{};
};

/// What every process of one level's search adds to; lives in memory shared by the forks.
struct Shared {
  std::atomic<int64_t> frames{0};
  std::atomic<int64_t> forks{0};
  std::atomic<int64_t> rescueForks{0};
  std::atomic<int64_t> stuckChecks{0};
  std::atomic<int64_t> stuckFrames{0};  // frames played by stuck checks (in-process)
  std::atomic<int64_t> restores{0};  // images put back by processes that copy the game
  std::atomic<int64_t> played{0};    // processes done with their share of a moment (ShareWhatWasLearnt)
  std::atomic<int64_t> turn{0};      // whose turn it is to share what it learnt
  std::atomic<int32_t> sequences[kMaxDepth + 1]{};
  std::atomic<int32_t> wins[kMaxDepth + 1]{};
  std::atomic<int32_t> loses[kMaxDepth + 1]{};
  std::atomic<int32_t> undecided[kMaxDepth + 1]{};
  std::atomic<int32_t> winsItemMissing{0};
  std::atomic<int32_t> winsAfterKill{0};
  std::atomic<int32_t> stuck{0};
  std::atomic<int32_t> firstWins[kPairSlots]{};
  std::atomic<int32_t> firstEarliest[kPairSlots]{};
  std::atomic<int32_t> firstLatest[kPairSlots]{};
  std::atomic<int32_t> crashes{0};
  std::atomic_flag lock = ATOMIC_FLAG_INIT;
  Example fewest[kMaxDepth + 1], itemMissing, afterKill, stuckAt;
  Tables tables;
  std::atomic<int64_t> memoHits{0};
  int mappings = 0, releasedMappings = 0;
  sem_t tokens;
  // Facts about the level, written by the search's first process.
  bool loaded = false;
  int cells = 0;
  int fewestSwaps = 0;
  bool breather = false;
  int intendedA = -1, intendedB = -1;
  int hintSwaps = 0;  // swap steps among the hint steps
};

// The tables every process of the search reads (in memory they share). Where several processes
// copy the game, each adds what it learns to its own `gLearnt` first, and all of them hand theirs
// over one after the other, in a fixed order, each time they have played their share of the first
// swaps of one moment (`ShareWhatWasLearnt`): so what a process knows at any point, and the
// report, do not depend on how fast the processes ran.
Tables* gTables = nullptr;
Tables* gLearnt = nullptr;

Tables* PrivateTables() {
  void* mem = mmap(nullptr, sizeof(Tables), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) _exit(3);
  return new (mem) Tables();
}

bool SeenIn(Tables& t, uint64_t signature, bool insert) {
  for (int probe = 0; probe < kSeenSlots; ++probe) {
    auto& slot = t.seen[(signature + uint64_t(probe)) & (kSeenSlots - 1)];
    uint64_t cur = slot.load();
    if (cur == signature) return true;
    if (cur == 0) {
      if (!insert) return false;
      if (slot.compare_exchange_strong(cur, signature)) return false;
      if (cur == signature) return true;
    }
  }
  return false;  // table full: check again rather than skip
}

int32_t Rescues(int pair) {
  return gTables->rescuesByPair[pair].load() + (gLearnt ? gLearnt->rescuesByPair[pair].load() : 0);
}
void AddRescue(int pair) { ++(gLearnt ? gLearnt : gTables)->rescuesByPair[pair]; }

void Keep(Shared& sh, Example& ex, const SwapList& seq) {
  while (sh.lock.test_and_set(std::memory_order_acquire)) {
  }
  if (!ex.set || seq.Before(ex.seq)) {
    ex.set = true;
    ex.seq = seq;
  }
  sh.lock.clear(std::memory_order_release);
}

void Min(std::atomic<int32_t>& v, int32_t x) {
  int32_t cur = v.load();
  while (x < cur && !v.compare_exchange_weak(cur, x)) {
  }
}
void Max(std::atomic<int32_t>& v, int32_t x) {
  int32_t cur = v.load();
  while (x > cur && !v.compare_exchange_weak(cur, x)) {
  }
}

/// True the first time `signature` is offered.
bool FirstSeen(uint64_t signature) {
  if (signature == 0) signature = 1;
  if (!gLearnt) return !SeenIn(*gTables, signature, true);
  return !SeenIn(*gTables, signature, false) && !SeenIn(*gLearnt, signature, true);
}

// Set by the trace when a trap kills the character; forks inherit it.
bool gKilled = false;

// Whether the search copies the game inside its process (ProcessImage) rather than forking it,
// and, when several processes share the search, which of the first swaps this one plays.
bool gInProcess = false;
int gWorker = 0, gWorkers = 1;

/// Where one line of play stands: what a branch changes and puts back when it is done.
struct Cursor {
  int depthLeft = 0;
  SwapList seq;
  const Cell* lastCell = nullptr;
  int32_t enteredAt = -1;  // frame the character entered its cell
  double lastDecision = -1;
  int32_t endFrame = 0;  // the sequence ends here undecided
  const Cell* lookCell = nullptr;
  int32_t lastLook = -1000000;
  // Set where the swap is the sequence's last one: the memo key of (board before the drag,
  // cells), and the frame of that decision.
  uint64_t swapKey = 0;
  int32_t swapFrame = 0;
};

/// The search as one process sees it. It lives outside the heap a ProcessImage puts back.
struct Search : Cursor {
  Shared* sh = nullptr;
  World* world = nullptr;
  Level* level = nullptr;
  double start = 0;
  bool ownsToken = false;
  int64_t frames = 0;
  int64_t rootBranches = 0;  // first swaps met so far, for sharing them out between processes
  int64_t rootMoments = 0;   // decision moments of the line without swaps met so far
  // The images of the moments a branch starts from, one per swap of the sequence, and one for
  // the stuck checks; kept from branch to branch so their memory is reused.
  ProcessImage images[kMaxDepth + 2];
  ProcessImage& ImageForBranch() { return images[seq.n]; }
  ProcessImage& ImageForStuckCheck() { return images[kMaxDepth + 1]; }
  // Looks at the board while no swap is left: (signature, frame), and how often each was seen.
  std::vector<std::pair<uint64_t, int32_t>, OutsideHeap<std::pair<uint64_t, int32_t>>> looks;
  std::unordered_map<uint64_t, std::pair<int32_t, int>, std::hash<uint64_t>, std::equal_to<uint64_t>,
                     OutsideHeap<std::pair<const uint64_t, std::pair<int32_t, int>>>>
      seenHere;

  double Now() const { return world->timeExact() - start; }
  int32_t FrameNow() const { return int32_t(std::lround(Now() * 60.0)); }
  void Step() {
    world->Frame();
    ++frames;
  }
  Board* GetBoard() const { return level ? level->board.get() : nullptr; }
  Cursor Saved() const { return *this; }
  void Resume(const Cursor& c) { static_cast<Cursor&>(*this) = c; }
  Cell* CellAt(int i) const {
    Board* b = GetBoard();
    return b && i < int(b->cells.size()) ? b->cells[size_t(i)].get() : nullptr;
  }
  int CellCount() const {
    Board* b = GetBoard();
    return b ? std::min(int(b->cells.size()), kMaxCells) : 0;
  }
};

[[noreturn]] void EndProcess(Search& s) {
  s.sh->frames += s.frames;
  if (s.ownsToken) sem_post(&s.sh->tokens);
  std::fflush(stdout);
  _exit(0);
}

void ReapFinished(Shared& sh) {
  int status = 0;
  pid_t pid;
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0)
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++sh.crashes;
}

/// Forks the search. True in the child. With a free token the child runs beside its parent;
/// otherwise the parent waits for it (the child runs on the parent's share of the machine).
bool Fork(Search& s) {
  Shared& sh = *s.sh;
  ReapFinished(sh);
  // By the first decision the level has loaded and played: the libraries it has not run by
  // then (videos, network, images, fonts) only make every fork dearer.
  static bool footprintReleased = false;
  if (!footprintReleased) {
    footprintReleased = true;
    const ForkFootprint f = ReleaseUnusedLibrariesForForks();
    sh.mappings = f.mappings;
    sh.releasedMappings = f.released;
  }
  const bool beside = sem_trywait(&sh.tokens) == 0;
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid < 0) {
    if (beside) sem_post(&sh.tokens);
    ++sh.crashes;
    return false;
  }
  if (pid == 0) {
    s.ownsToken = beside;
    s.frames = 0;
    return true;
  }
  ++sh.forks;
  if (!beside) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 2) ++sh.crashes;
  }
  return false;
}

/// Drags cell `a` onto cell `b` as a player does; false when the board did not change (a
/// locked cell, or the level ended during the drag).
bool MakeSwap(Search& s, int a, int b) {
  Cell* ca = s.CellAt(a);
  Cell* cb = s.CellAt(b);
  if (!ca || !cb || ca->isLock || cb->isLock) return false;
  const Vector3 target = cb->originalPos;
  if (!DragCell(*s.world, *ca, *cb)) return false;
  s.frames += 14;
  Vector3 now = ca->originalPos;
  if (std::fabs(now.x - target.x) > 0.01f || std::fabs(now.y - target.y) > 0.01f) return false;
  if (Level* l = s.level) s.lastCell = l->NearestCellToCharactor();
  return true;
}

uint64_t Mix(uint64_t h, int64_t v) {
  h ^= uint64_t(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// How the clocked gadgets enter a board's signature: the frame modulo their common period (0: no
// clocked gadget; -1: a lever's hidden timer, so the absolute frame). Set by the first process.
int64_t gPhasePeriod = 0;
int32_t gCycleSpan = kCycleSpan;

uint64_t Q(float v, float step) { return uint64_t(std::llround(double(v) / step)); }

/// Everything of one object that can change how the level plays out: whether it is there, where
/// it is and which way it faces, for objects that collide; the state of the components that walk,
/// fight or get collected.
uint64_t MixObject(uint64_t h, const GameObject& o) {
  const bool physical = o.GetComponent<Collider>() || o.GetComponent<Collider2D>();
  if (physical) {
    h = Mix(h, o.activeInHierarchy());
    if (o.activeInHierarchy()) {
      const Transform* t = o.transform();
      const Vector3 p = t->position();
      h = Mix(h, int64_t(Q(p.x, 0.125f)));
      h = Mix(h, int64_t(Q(p.y, 0.125f)));
      const Quaternion r = t->rotation();
      h = Mix(h, int64_t(Q(r.z, 0.02f)));
      h = Mix(h, int64_t(Q(r.w, 0.02f)));
      h = Mix(h, t->lossyScale().x < 0);
      if (const Collider* c = o.GetComponent<Collider>()) h = Mix(h, c->enabled() * 2 + c->isTrigger);
      if (const Collider2D* c = o.GetComponent<Collider2D>()) h = Mix(h, c->enabled() * 2 + c->isTrigger);
    }
  }
  if (const ItemBase* item = o.GetComponent<ItemBase>()) h = Mix(h, item->Collected());
  if (const Trap* trap = o.GetComponent<Trap>()) h = Mix(h, trap->Died());
  if (const MoveTrapLose* hazard = o.GetComponent<MoveTrapLose>()) h = Mix(h, hazard->Died());
  if (const MoveTrap* walker = o.GetComponent<MoveTrap>()) h = Mix(Mix(h, walker->dir), walker->isMove);
  if (const TrapLion* lion = o.GetComponent<TrapLion>())
    h = Mix(h, lion->dir * 8 + lion->_moving * 4 + lion->_moved * 2 + lion->_eatMeat);
  if (const Charactor* hero = o.GetComponent<Charactor>()) {
    h = Mix(h, hero->direction * 16 + hero->isMove * 8 + hero->_balloonConected * 4 + hero->_isObstacleCollisionReady);
    if (const GameObject* last = hero->_currentObstacle.get()) {
      h = Mix(h, int64_t(Q(last->transform()->position().x, 0.125f)));
      h = Mix(h, int64_t(Q(last->transform()->position().y, 0.125f)));
    }
    if (const Rigidbody* body = hero->_rigidbody.get()) h = Mix(Mix(h, body->isKinematic), int64_t(Q(body->velocity().y, 0.5f)));
  }
  for (const auto& child : o.children()) h = Mix(h, int64_t(MixObject(1099511628211ull, *child)));
  return h;
}

/// The board's signature: two moments with the same one play out the same.
uint64_t Signature(const Search& s) {
  uint64_t h = 1469598103934665603ull;
  Level* l = s.level;
  if (!l) return h;
  h = Mix(h, gKilled);
  h = Mix(h, int64_t(s.world->RoutineCount()));  // timers still running
  if (PhysicsWorld* physics = s.world->GetSystem<PhysicsWorld>()) h = Mix(h, int64_t(physics->TouchingDigest()));
  if (gPhasePeriod > 0) h = Mix(h, s.FrameNow() % gPhasePeriod);
  if (gPhasePeriod < 0) h = Mix(h, s.FrameNow());
  return MixObject(h, *l->gameObject());
}

int64_t PhasePeriod(const Level& level) {
  const GameObject& root = *level.gameObject();
  if (!root.GetComponentsInChildren<Lever>(true).empty()) return -1;
  int64_t period = 1;
  auto add = [&](int64_t frames) { period = std::lcm(period, std::max<int64_t>(1, frames)); };
  if (!root.GetComponentsInChildren<GasEngine>(true).empty()) add(264);        // 4.4 s blink
  if (!root.GetComponentsInChildren<PendulumTrap>(true).empty()) add(240);     // 2 s each way
  for (Car* car : root.GetComponentsInChildren<Car>(true)) add(std::llround((car->moveTime + 1) * 120));
  if (period > 1000000) return -1;
  return period == 1 ? 0 : period;
}

// ---- The memo: how a board seen before played out ----
// Two kinds of key: a board seen during a play-out, and (board before a drag, the two cells) for
// a last swap, so a swap already played from the same board needs no fork.
// value: bits 0-1 kind (0 the drag changed nothing, 1 win, 2 lose, 3 no outcome for at least `frames`), bit 2 an item was
// missing at the win, bit 3 the character had been killed, bits 4-31 frames to the outcome.
enum EndKind : uint32_t { kNoSwap = 0, kWin = 1, kLose = 2, kUndecided = 3 };
constexpr uint32_t kForever = 0x0FFFFFFF;

struct End {
  uint32_t kind = kUndecided;
  bool itemMissing = false;
  bool killed = false;
  uint32_t after = 0;  // frames from the look to the end (kForever: never decides)
};

uint32_t Pack(const End& e) {
  if (e.kind == kNoSwap) return 16;  // never 0, which is an empty slot
  return e.kind | (e.itemMissing ? 4u : 0u) | (e.killed ? 8u : 0u) | (std::min(e.after, kForever) << 4);
}
End Unpack(uint32_t v) { return End{v & 3u, (v & 4u) != 0, (v & 8u) != 0, v >> 4}; }

std::atomic<uint32_t>* MemoSlot(Tables& t, uint64_t key, bool insert) {
  if (key == 0) key = 1;
  for (int probe = 0; probe < 64; ++probe) {
    const size_t i = size_t((key + uint64_t(probe) * 0x9E3779B1ull) & (kMemoSlots - 1));
    uint64_t cur = t.memoKey[i].load();
    if (cur == key) return &t.memoValue[i];
    if (cur == 0) {
      if (!insert) return nullptr;
      if (t.memoKey[i].compare_exchange_strong(cur, key) || cur == key) return &t.memoValue[i];
    }
  }
  return nullptr;
}

/// What the memo knows of `key` (0: nothing).
uint32_t MemoGet(uint64_t key) {
  if (gLearnt)
    if (std::atomic<uint32_t>* mine = MemoSlot(*gLearnt, key, false))
      if (const uint32_t v = mine->load()) return v;
  std::atomic<uint32_t>* slot = MemoSlot(*gTables, key, false);
  return slot ? slot->load() : 0;
}

/// Whether `known` says no less than `e` would.
bool KnowsNoLess(uint32_t known, const End& e) {
  if (known == 0) return false;
  const End old = Unpack(known);
  return old.kind != kUndecided                             // an outcome is final
         || (e.kind == kUndecided && old.after >= e.after);  // knows at least as long a time
}

void MemoPutIn(Tables& t, uint64_t key, const End& e) {
  std::atomic<uint32_t>* slot = MemoSlot(t, key, true);
  if (!slot) return;
  const uint32_t v = Pack(e);
  uint32_t cur = slot->load();
  while (!KnowsNoLess(cur, e))
    if (slot->compare_exchange_weak(cur, v)) return;
}

void MemoPut(uint64_t key, const End& e) {
  if (!gLearnt) return MemoPutIn(*gTables, key, e);
  if (std::atomic<uint32_t>* shared = MemoSlot(*gTables, key, false))
    if (KnowsNoLess(shared->load(), e)) return;
  MemoPutIn(*gLearnt, key, e);
}

/// The key of a swap from a board. Which cell the character is put into at the press depends on
/// where exactly it stands, so its place counts to a hundredth of a unit here.
uint64_t SwapKey(const Search& s, uint64_t boardBefore, int a, int b) {
  uint64_t h = Mix(Mix(boardBefore, 0x5a5a5a5a), a * kMaxCells + b);
  if (Level* l = s.level)
    if (Charactor* hero = l->charactor.get()) {
      const Vector3 p = hero->transform()->position();
      h = Mix(Mix(h, int64_t(Q(p.x, 0.01f))), int64_t(Q(p.y, 0.01f)));
    }
  return h;
}

/// What the memo knows of swapping `a` and `b` from a board, `left` frames before the end; false
/// when it does not know enough.
bool KnownSwap(Shared& sh, uint64_t key, int32_t left, End& out) {
  const uint32_t v = MemoGet(key);
  if (!v) return false;
  End e = Unpack(v);
  if (e.kind == kNoSwap || ((e.kind == kWin || e.kind == kLose) && int32_t(e.after) <= left)) {
    out = e;
  } else if (int32_t(e.after) >= left) {
    out = End{kUndecided, false, e.killed, uint32_t(left)};
  } else {
    return false;
  }
  ++sh.memoHits;
  return true;
}

/// Tells the memo how the last swap of this process played out (`e` counts from now).
void RememberSwap(Search& s, End e) {
  if (!s.swapKey) return;
  if (e.kind != kNoSwap && e.after != kForever)
    e.after = std::min<uint32_t>(kForever - 1, e.after + uint32_t(s.FrameNow() - s.swapFrame));
  MemoPut(s.swapKey, e);
}

template <class F>
void ForEachPair(const Search& s, F&& f) {
  const int n = s.CellCount();
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      Cell* ca = s.CellAt(a);
      Cell* cb = s.CellAt(b);
      if (ca && cb && !ca->isLock && !cb->isLock)
        if (!f(a, b)) return;
    }
}

bool Decided(const Search& s) {
  Level* l = s.level;
  return !l || l->isWin || l->isLose;
}

bool ItemMissing(const Level& level) {
  for (CollectItem* item : level.gameObject()->GetComponentsInChildren<CollectItem>(true))
    if (!item->Collected()) return true;
  return false;
}

End EndNow(const Search& s) {
  End e;
  Level* l = s.level;
  if (l && l->isWin) {
    e.kind = kWin;
    e.itemMissing = ItemMissing(*l);
  } else if (l && l->isLose) {
    e.kind = kLose;
  }
  e.killed = gKilled;
  return e;
}

/// Looks at the board (on entering a cell, and every second): ends the play-out when the memo
/// knows how this board ends or when the board repeats. True when `end` is set.
bool Look(Search& s, End& end) {
  Level* l = s.level;
  const Cell* cell = l ? l->NearestCellToCharactor() : nullptr;
  const int32_t f = s.FrameNow();
  if (cell == s.lookCell && f - s.lastLook < kSampleGap) return false;
  s.lookCell = cell;
  s.lastLook = f;
  const uint64_t sig = Signature(s);
  const int32_t left = s.endFrame - f;
  if (const uint32_t v = MemoGet(sig)) {
    End known = Unpack(v);
    if (known.kind != kUndecided && int32_t(known.after) <= left) {
      end = known;
      ++s.sh->memoHits;
      return true;
    }
    if (int32_t(known.after) >= left) {
      end = End{kUndecided, false, gKilled, uint32_t(left)};
      ++s.sh->memoHits;
      return true;
    }
  }
  auto& seen = s.seenHere[sig];
  if (seen.second++ == 0) seen.first = f;
  if (seen.second >= 3 && f - seen.first >= gCycleSpan) {
    end = End{kUndecided, false, gKilled, kForever};
    return true;
  }
  s.looks.push_back({sig, f});
  return false;
}

/// Plays on with no swap left until the first outcome or the end frame, and tells the memo how
/// each board looked at on the way played out.
End PlayOut(Search& s) {
  s.looks.clear();
  s.seenHere.clear();
  s.lookCell = nullptr;
  s.lastLook = -1000000;
  End end;
  for (;;) {
    if (Decided(s)) {
      end = EndNow(s);
      break;
    }
    if (s.FrameNow() >= s.endFrame) {
      end = End{kUndecided, false, gKilled, 0};
      break;
    }
    if (Look(s, end)) break;
    s.Step();
  }
  // `end.after` counts from now; each earlier look is that much further from it.
  const int32_t now = s.FrameNow();
  for (const auto& [sig, f] : s.looks) {
    End e = end;
    if (e.after != kForever) e.after = std::min<uint32_t>(kForever - 1, e.after + uint32_t(now - f));
    MemoPut(sig, e);
  }
  return end;
}

/// The board as a player sees it, for telling stuck states apart: where the cells are, which
/// cell the character is in and which way it walks, what is collected and what is dead.
uint64_t BoardSignature(const Search& s) {
  uint64_t h = Mix(1469598103934665603ull, gKilled);
  Level* l = s.level;
  if (!l) return h;
  const Cell* heroCell = l->NearestCellToCharactor();
  for (int i = 0; i < s.CellCount(); ++i)
    if (Cell* c = s.CellAt(i)) {
      h = Mix(h, std::lround(c->originalPos.x));
      h = Mix(h, std::lround(c->originalPos.y));
      h = Mix(h, (c->isLock ? 2 : 0) + (c == heroCell ? 1 : 0));
    }
  if (Charactor* hero = l->charactor.get()) h = Mix(h, hero->direction);
  for (ItemBase* item : l->gameObject()->GetComponentsInChildren<ItemBase>(true)) h = Mix(h, item->Collected());
  for (Trap* trap : l->gameObject()->GetComponentsInChildren<Trap>(true)) h = Mix(h, trap->Died());
  return h;
}

/// Plays one swap from the current moment and the rest of its sequence (`Play`), then puts the
/// game and the search's cursor back as they were: from the image, or by ending the forked process.
template <class F>
void PlayBranch(Search& s, ProcessImage& image, bool& taken, F&& body) {
  if (gInProcess) {
    if (!taken) {
      image.Take();
      taken = true;
    }
    const Cursor saved = s.Saved();
    body();
    image.Restore();
    s.Resume(saved);
    ++s.sh->restores;
  } else if (Fork(s)) {
    body();
    EndProcess(s);
  }
}

/// An undecided sequence is stuck when no single further swap, tried at three moments, decides
/// the level. Each board (as a player sees it) is checked once per level.
void CheckStuck(Search& s) {
  if (!FirstSeen(BoardSignature(s))) return;
  ++s.sh->stuckChecks;
  struct Spent {
    Search& s;
    int64_t from;
    ~Spent() { s.sh->stuckFrames += s.frames - from; }
  } spent{s, s.frames};
  constexpr int32_t kTry = int32_t(kStuckTry * 60) + 14;  // the drag, then the play-out
  for (int moment = 0; moment < kStuckMoments; ++moment) {
    if (moment > 0)
      for (int f = 0; f < 60 && !Decided(s); ++f) s.Step();
    if (Decided(s)) return;
    const uint64_t before = Signature(s);
    const int32_t frame = s.FrameNow();
    // Whether some swap decides the level does not depend on the order they are tried in; the
    // pairs that decided earlier checks usually decide this one too, so they go first.
    std::vector<std::pair<int, int>, OutsideHeap<std::pair<int, int>>> pairs;
    ForEachPair(s, [&](int a, int b) {
      pairs.push_back({a, b});
      return true;
    });
    // A swap that moves the character's own cell decides most often.
    int hero = -1;
    if (const Cell* heroCell = s.level->NearestCellToCharactor())
      for (int i = 0; i < s.CellCount(); ++i)
        if (s.CellAt(i) == heroCell) hero = i;
    auto likelihood = [&](const std::pair<int, int>& p) {
      const int64_t moved = p.first == hero || p.second == hero;
      return moved * (int64_t(1) << 32) + Rescues(p.first * kMaxCells + p.second);
    };
    std::stable_sort(pairs.begin(), pairs.end(), [&](const auto& x, const auto& y) { return likelihood(x) > likelihood(y); });
    bool rescued = false;
    ProcessImage& image = s.ImageForStuckCheck();
    bool taken = false;
    // Plays the swap and tells the memo how it ended; true when it decided the level.
    auto rescue = [&](int a, int b, uint64_t key) {
      s.swapKey = key;
      s.swapFrame = frame;
      End e;
      e.kind = kNoSwap;
      if (MakeSwap(s, a, b)) {
        s.endFrame = frame + kTry;
        e = PlayOut(s);
      }
      RememberSwap(s, e);
      return e.kind == kWin || e.kind == kLose;
    };
    auto tryPair = [&](int a, int b) {
      const uint64_t key = SwapKey(s, before, a, b);
      End known;
      if (KnownSwap(*s.sh, key, kTry, known)) {
        rescued = known.kind == kWin || known.kind == kLose;
        return !rescued;
      }
      if (gInProcess) {
        PlayBranch(s, image, taken, [&] { rescued = rescue(a, b, key); });
        ++s.sh->rescueForks;
        return !rescued;
      }
      std::fflush(stdout);
      pid_t pid = fork();
      if (pid < 0) return true;
      if (pid == 0) {
        s.ownsToken = false;
        s.frames = 0;
        const bool decided = rescue(a, b, key);
        s.sh->frames += s.frames;
        _exit(decided ? 1 : 0);
      }
      ++s.sh->rescueForks;
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (!WIFEXITED(status)) ++s.sh->crashes;
      rescued = WIFEXITED(status) && WEXITSTATUS(status) == 1;
      return !rescued;
    };
    for (const auto& [a, b] : pairs)
      if (!tryPair(a, b)) {
        AddRescue(a * kMaxCells + b);
        break;
      }
    if (rescued) return;
  }
  ++s.sh->stuck;
  Keep(*s.sh, s.sh->stuckAt, s.seq);
}

/// Counts one finished sequence.
void Count(Search& s, const End& e) {
  Shared& sh = *s.sh;
  const int k = s.seq.n;
  ++sh.sequences[k];
  if (e.kind == kWin) {
    ++sh.wins[k];
    Keep(sh, sh.fewest[k], s.seq);
    if (k > 0) {
      const int slot = s.seq.s[0].a * kMaxCells + s.seq.s[0].b;
      ++sh.firstWins[slot];
      Min(sh.firstEarliest[slot], s.seq.s[0].frame);
      Max(sh.firstLatest[slot], s.seq.s[0].frame);
    }
    if (e.itemMissing) {
      ++sh.winsItemMissing;
      Keep(sh, sh.itemMissing, s.seq);
    }
    if (e.killed) {
      ++sh.winsAfterKill;
      Keep(sh, sh.afterKill, s.seq);
    }
  } else if (e.kind == kLose) {
    ++sh.loses[k];
  } else {
    ++sh.undecided[k];
  }
}

void Leaf(Search& s, const End& e) {
  Count(s, e);
  if (e.kind == kUndecided) CheckStuck(s);
}

/// A decision moment: a player acts a moment after the character has entered a new cell (when
/// it is well inside it), or a second after the last decision.
bool DecisionMoment(Search& s) {
  Level* l = s.level;
  const Cell* now = l ? l->NearestCellToCharactor() : nullptr;
  const double t = s.Now();
  const int32_t f = s.FrameNow();
  if (now != s.lastCell) s.enteredAt = f;
  s.lastCell = now;
  bool decide = false;
  if (s.lastDecision < 0) {
    decide = t >= kFirstLook - 1e-6;
  } else {
    decide = (s.enteredAt >= 0 && f - s.enteredAt == kReactionFrames) || t - s.lastDecision >= kDecisionGap - 1e-6;
  }
  return decide && t <= kLastDecision + 1e-6;
}

void Play(Search& s);

/// Hands what this process learnt while it played its share of the first swaps of one moment
/// (`phase` counts those moments) over to the shared tables, after the processes before it and
/// before those after it, and waits for all of them.
void ShareWhatWasLearnt(Shared& sh, int64_t phase) {
  auto waitFor = [&](std::atomic<int64_t>& counter, int64_t value) {
    const auto since = std::chrono::steady_clock::now();
    for (int i = 0; counter.load() < value; ++i) {
      if (i < 64) {
        sched_yield();
        continue;
      }
      usleep(200);
      // A process that died never takes its turn: give up rather than wait for ever.
      if (std::chrono::steady_clock::now() - since > std::chrono::minutes(30)) _exit(4);
    }
  };
  // Nobody hands over before everybody has played: the shared tables stay as they were while any
  // process still plays the moment.
  ++sh.played;
  waitFor(sh.played, (phase + 1) * gWorkers);
  waitFor(sh.turn, phase * gWorkers + gWorker);
  Tables& learnt = *gLearnt;
  for (int i = 0; i < kMemoSlots; ++i)
    if (const uint64_t key = learnt.memoKey[i].load())
      if (const uint32_t v = learnt.memoValue[i].load()) MemoPutIn(*gTables, key, Unpack(v));
  for (auto& slot : learnt.seen)
    if (const uint64_t sig = slot.load()) SeenIn(*gTables, sig, true);
  for (int p = 0; p < kPairSlots; ++p) gTables->rescuesByPair[p] += learnt.rescuesByPair[p].load();
  std::memset(static_cast<void*>(&learnt), 0, sizeof(Tables));
  ++sh.turn;
  waitFor(sh.turn, (phase + 1) * gWorkers);
}

void Branch(Search& s) {
  s.lastDecision = s.Now();
  const int32_t frame = s.FrameNow();
  const bool last = s.depthLeft == 1;
  const bool root = s.seq.n == 0;
  const uint64_t before = last ? Signature(s) : 0;
  ProcessImage& image = s.ImageForBranch();
  bool taken = false;
  ForEachPair(s, [&](int a, int b) {
    if (root && gWorkers > 1 && s.rootBranches++ % gWorkers != gWorker) return true;
    const SwapAt swap{frame, int8_t(a), int8_t(b)};
    const uint64_t key = last ? SwapKey(s, before, a, b) : 0;
    End known;
    if (last && KnownSwap(*s.sh, key, s.endFrame - frame, known)) {
      // Played before from the same board: counted without playing it again. Its end board was
      // checked for being stuck then.
      if (known.kind != kNoSwap) {
        s.seq.s[s.seq.n++] = swap;
        Count(s, known);
        --s.seq.n;
      }
      return true;
    }
    PlayBranch(s, image, taken, [&] {
      s.swapKey = key;
      s.swapFrame = frame;
      if (!MakeSwap(s, a, b)) {  // the same as not swapping: not a sequence of its own
        RememberSwap(s, End{kNoSwap, false, false, 0});
        return;
      }
      s.seq.s[s.seq.n++] = swap;
      --s.depthLeft;
      s.lastDecision = s.Now();
      Play(s);
    });
    return true;
  });
  if (root && gLearnt) ShareWhatWasLearnt(*s.sh, s.rootMoments++);
}

void Play(Search& s) {
  for (;;) {
    if (s.depthLeft == 0) {
      const End e = PlayOut(s);
      RememberSwap(s, e);
      Leaf(s, e);
      return;
    }
    if (Decided(s) || s.FrameNow() >= s.endFrame) {
      // The sequence without swaps is every process's; the first one counts it.
      if (s.seq.n > 0 || gWorker == 0) Leaf(s, Decided(s) ? EndNow(s) : End{kUndecided, false, gKilled, 0});
      return;
    }
    if (DecisionMoment(s)) Branch(s);
    s.Step();
  }
}

/// The search's first process: loads the level, records its facts, searches, and waits for
/// every process of the search (they are re-parented to it when their own parent ends first).
[[noreturn]] void SearchLevel(Shared& sh, int n, const SolveOptions& options) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // What the game is made of lives in the heap, where an image of the process can put it back;
  // never on this stack.
  new LogCapture(true);
  // Every fork copies this process's memory map: the search hears nothing, so the sound files'
  // bytes stay out of it.
  AudioClip::KeepEncodedBytes(false);
  AppOptions o = LevelRun::Options(options.assets, {});
  o.temporaryDataDir = false;
  o.memoryPreferences = true;
  LevelRun& run = *new LevelRun(o);
  const int sink = Trace::AddSink([](std::string_view kind, const std::vector<TraceField>& fields) {
    if (kind != "event") return;
    for (const TraceField& f : fields)
      if (f.key == "name")
        if (auto* name = std::get_if<std::string>(&f.value); name && *name == "OnTrapDied") gKilled = true;
  });
  (void)sink;
  Level* level = run.Load(n);
  if (!level) _exit(3);
  // A fork copies only this thread: the SDK simulations' threads stop first, so no child waits
  // on a thread it does not have (the search needs no services).
  run.app.sdks().Shutdown();
  gInProcess = ProcessImage::Available();
  gTables = &sh.tables;
  Search s;
  s.sh = &sh;
  s.world = &run.app.world();
  s.level = level;
  s.start = s.world->timeExact();
  s.depthLeft = options.depth;
  s.endFrame = int32_t(kSequenceEnd * 60);
  gPhasePeriod = PhasePeriod(*level);
  gCycleSpan = gPhasePeriod < 0 ? kCycleSpanWithTimers : kCycleSpan;
  sh.loaded = true;
  sh.cells = s.CellCount();
  sh.fewestSwaps = level->fewestSwaps;
  sh.breather = level->breather;
  for (auto& h : level->hints) {
    Hint* step = h.get();
    if (!step || !step->originalCell || !step->targetCell) continue;
    if (sh.hintSwaps++ > 0) continue;
    for (int i = 0; i < s.CellCount(); ++i) {
      if (s.CellAt(i) == step->originalCell.get()) sh.intendedA = i;
      if (s.CellAt(i) == step->targetCell.get()) sh.intendedB = i;
    }
    if (sh.intendedA > sh.intendedB) std::swap(sh.intendedA, sh.intendedB);
  }
  s.lastCell = level->NearestCellToCharactor();
  if (gInProcess) {
    // Each process plays the line without swaps and its share of the first swaps.
    gWorkers = options.jobs;
    for (int w = 1; w < options.jobs; ++w) {
      std::fflush(stdout);
      const pid_t pid = fork();
      if (pid < 0) _exit(3);  // the others would wait for its turns
      if (pid == 0) {
        gWorker = w;
        gLearnt = PrivateTables();
        Play(s);
        sh.frames += s.frames;
        _exit(0);
      }
    }
  }
  if (gInProcess && options.jobs > 1) gLearnt = PrivateTables();
  Play(s);
  sh.frames += s.frames;
  sem_post(&sh.tokens);  // this process only waits from now on
  int status = 0;
  for (;;) {
    pid_t pid = wait(&status);
    if (pid < 0 && errno == EINTR) continue;
    if (pid < 0) break;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 2) ++sh.crashes;
  }
  std::fflush(stdout);
  _exit(0);
}

std::string Sec(int32_t frames) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", frames / 60.0);
  return buf;
}

std::string SwapText(const SwapAt& w) {
  std::string t = std::to_string(w.a);
  t += "<>";
  t += std::to_string(w.b);
  t += '@';
  t += Sec(w.frame);
  t += 's';
  return t;
}

std::string SequenceText(const SwapList& q) {
  if (q.n == 0) return "no swap";
  std::string t;
  for (int i = 0; i < q.n; ++i) {
    if (i) t += ' ';
    t += SwapText(q.s[i]);
  }
  return t;
}

/// One level's figures, read from the shared memory once its search is over.
struct Report {
  int level = 0;
  bool searched = false;
  int depth = 0;
  int cells = 0;
  int fewestSwaps = 0;  // declared
  bool breather = false;
  int found = -1;  // fewest swaps that win, -1 none within the depth
  SwapList foundSeq;
  int sequences[kMaxDepth + 1]{}, wins[kMaxDepth + 1]{}, loses[kMaxDepth + 1]{}, undecided[kMaxDepth + 1]{};
  int winsItemMissing = 0, winsAfterKill = 0, stuck = 0, crashes = 0;
  Example itemMissing, afterKill, stuckAt;
  struct Window {
    int a, b, wins;
    int32_t earliest, latest;
  };
  std::vector<Window> windows;
  int intendedA = -1, intendedB = -1;
  int hintSwaps = 0;
  // Where the declared fewest swaps lie beyond the depth, the intended first swap's window is the
  // hint steps': the earliest and latest moments (frames) a first swap made then still lets the
  // hint steps win; -1 when none does or it was not measured.
  bool hintWindowMeasured = false;
  int32_t hintEarliest = -1, hintLatest = -1;
  int64_t frames = 0, forks = 0, memoHits = 0, rescueForks = 0, stuckChecks = 0, restores = 0, stuckFrames = 0;
  int mappings = 0, releasedMappings = 0;
  double seconds = 0;

  int TotalSequences() const {
    int t = 0;
    for (int k = 0; k <= depth; ++k) t += sequences[k];
    return t;
  }
  double TwoSwapWinShare() const { return sequences[2] ? double(wins[2]) / sequences[2] : 0.0; }
  const Window* Intended() const {
    for (const Window& w : windows)
      if (w.a == intendedA && w.b == intendedB) return &w;
    return nullptr;
  }
};

Report SolveLevel(int n, const SolveOptions& options) {
  Report r;
  r.level = n;
  r.depth = options.depth;
  void* mem = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return r;
  Shared* sh = new (mem) Shared();
  for (auto& e : sh->firstEarliest) e = INT32_MAX;
  for (auto& l : sh->firstLatest) l = -1;
  sem_init(&sh->tokens, 1, unsigned(std::max(0, options.jobs - 1)));
  const auto t0 = std::chrono::steady_clock::now();
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) SearchLevel(*sh, n, options);
  int status = 0;
  if (pid > 0)
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.searched = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && sh->loaded;
  r.cells = sh->cells;
  r.fewestSwaps = sh->fewestSwaps;
  r.breather = sh->breather;
  for (int k = 0; k <= kMaxDepth; ++k) {
    r.sequences[k] = sh->sequences[k];
    r.wins[k] = sh->wins[k];
    r.loses[k] = sh->loses[k];
    r.undecided[k] = sh->undecided[k];
    if (r.found < 0 && r.wins[k] > 0) {
      r.found = k;
      r.foundSeq = sh->fewest[k].seq;
    }
  }
  r.memoHits = sh->memoHits;
  r.rescueForks = sh->rescueForks;
  r.restores = sh->restores;
  r.stuckFrames = sh->stuckFrames;
  r.stuckChecks = sh->stuckChecks;
  r.winsItemMissing = sh->winsItemMissing;
  r.winsAfterKill = sh->winsAfterKill;
  r.stuck = sh->stuck;
  r.crashes = sh->crashes;
  r.itemMissing = sh->itemMissing;
  r.afterKill = sh->afterKill;
  r.stuckAt = sh->stuckAt;
  for (int a = 0; a < kMaxCells; ++a)
    for (int b = a + 1; b < kMaxCells; ++b) {
      const int slot = a * kMaxCells + b;
      if (sh->firstWins[slot] > 0)
        r.windows.push_back({a, b, sh->firstWins[slot], sh->firstEarliest[slot], sh->firstLatest[slot]});
    }
  r.intendedA = sh->intendedA;
  r.intendedB = sh->intendedB;
  r.hintSwaps = sh->hintSwaps;
  r.frames = sh->frames;
  r.forks = sh->forks;
  r.mappings = sh->mappings;
  r.releasedMappings = sh->releasedMappings;
  sem_destroy(&sh->tokens);
  sh->~Shared();
  munmap(mem, sizeof(Shared));
  return r;
}

void PrintText(const Report& r) {
  std::printf("Level %d: %d cells, depth %d, declared fewest swaps %d%s\n", r.level, r.cells, r.depth, r.fewestSwaps,
              r.breather ? " (breather)" : "");
  if (r.found >= 0)
    std::printf("  fewest swaps that win: %d (%s)\n", r.found, SequenceText(r.foundSeq).c_str());
  else
    std::printf("  fewest swaps that win: none within %d\n", r.depth);
  for (const auto& w : r.windows)
    std::printf("  first swap %d<>%d wins %d times, started %s-%s s%s\n", w.a, w.b, w.wins, Sec(w.earliest).c_str(),
                Sec(w.latest).c_str(), (w.a == r.intendedA && w.b == r.intendedB) ? " (intended)" : "");
  if (r.hintWindowMeasured) {
    if (r.hintLatest >= 0)
      std::printf("  first swap %d<>%d of the hint steps (%d swaps) wins them when made %s-%s s (intended)\n",
                  r.intendedA, r.intendedB, r.hintSwaps, Sec(r.hintEarliest).c_str(), Sec(r.hintLatest).c_str());
    else
      std::printf("  first swap %d<>%d of the hint steps (%d swaps) never wins them\n", r.intendedA, r.intendedB,
                  r.hintSwaps);
  }
  for (int k = 0; k <= r.depth; ++k)
    std::printf("  %d swaps: %d sequences, %d win, %d lose, %d undecided\n", k, r.sequences[k], r.wins[k], r.loses[k],
                r.undecided[k]);
  auto example = [](const Example& e) { return e.set ? " (" + SequenceText(e.seq) + ")" : std::string(); };
  std::printf("  wins with an item missing: %d%s\n", r.winsItemMissing, example(r.itemMissing).c_str());
  std::printf("  wins after a kill: %d%s\n", r.winsAfterKill, example(r.afterKill).c_str());
  std::printf("  stuck states: %d%s\n", r.stuck, example(r.stuckAt).c_str());
  std::printf(
      "  searched %d sequences, %lld frames, %lld forks, %lld known boards; %lld stuck checks with %lld tries; ",
      r.TotalSequences(), (long long)r.frames, (long long)r.forks, (long long)r.memoHits, (long long)r.stuckChecks,
      (long long)r.rescueForks);
  if (r.restores > 0)
    std::printf("%lld of the frames in stuck checks; the game copied in-process, %lld copies put back; %.1f s\n",
                (long long)r.stuckFrames, (long long)r.restores, r.seconds);
  else
    std::printf("forks inherit %d of %d mappings; %.1f s\n", r.mappings - r.releasedMappings, r.mappings, r.seconds);
}

void PrintJson(const Report& r) {
  std::string w;
  for (const auto& x : r.windows) {
    if (!w.empty()) w += ",";
    w += "{\"a\":" + std::to_string(x.a) + ",\"b\":" + std::to_string(x.b) + ",\"wins\":" + std::to_string(x.wins) +
         ",\"earliest\":" + Sec(x.earliest) + ",\"latest\":" + Sec(x.latest) + "}";
  }
  std::string d;
  for (int k = 0; k <= r.depth; ++k) {
    if (!d.empty()) d += ",";
    d += "{\"swaps\":" + std::to_string(k) + ",\"sequences\":" + std::to_string(r.sequences[k]) +
         ",\"win\":" + std::to_string(r.wins[k]) + ",\"lose\":" + std::to_string(r.loses[k]) +
         ",\"undecided\":" + std::to_string(r.undecided[k]) + "}";
  }
  auto example = [](const Example& e) { return e.set ? JsonQuote(SequenceText(e.seq)) : std::string("null"); };
  std::string hint = "\"hintSwaps\":" + std::to_string(r.hintSwaps) + ",\"hintWindow\":";
  if (r.hintWindowMeasured && r.hintLatest >= 0)
    hint += "{\"earliest\":" + Sec(r.hintEarliest) + ",\"latest\":" + Sec(r.hintLatest) + "}";
  else
    hint += "null";
  std::printf(
      "{\"level\":%d,\"cells\":%d,\"depth\":%d,\"declaredFewestSwaps\":%d,\"breather\":%s,\"fewestSwaps\":%d,"
      "\"fewestSequence\":%s,\"firstSwaps\":[%s],\"intended\":[%d,%d],%s,\"perDepth\":[%s],\"winsItemMissing\":%d,"
      "\"winsAfterKill\":%d,\"stuck\":%d,\"stuckExample\":%s,\"sequences\":%d,\"frames\":%lld,\"seconds\":%.2f}\n",
      r.level, r.cells, r.depth, r.fewestSwaps, r.breather ? "true" : "false", r.found,
      r.found >= 0 ? JsonQuote(SequenceText(r.foundSeq)).c_str() : "null", w.c_str(), r.intendedA, r.intendedB,
      hint.c_str(), d.c_str(), r.winsItemMissing, r.winsAfterKill, r.stuck, example(r.stuckAt).c_str(), r.TotalSequences(),
      (long long)r.frames, r.seconds);
}

/// The hint steps played with their first swap made at every quarter second from the first look
/// to the last decision moment (the rest as `verify` plays them): the earliest and latest that win.
void MeasureHintWindow(Report& r, const SolveOptions& options) {
  r.hintWindowMeasured = true;
  for (int frame = int(kFirstLook * 60); frame <= int(kLastDecision * 60); frame += 15) {
    if (!HintsWinWithFirstSwapAt(r.level, options.assets, frame / 60.0)) continue;
    if (r.hintEarliest < 0) r.hintEarliest = frame;
    r.hintLatest = frame;
  }
}

/// The checks every level passes; empty when it passes them all.
std::vector<std::string> LevelFailures(const Report& r) {
  std::vector<std::string> f;
  if (!r.searched) return {"could not be searched (does not load or a search process failed)"};
  if (r.crashes > 0) f.push_back(std::to_string(r.crashes) + " search processes failed");
  if (r.fewestSwaps < 1) f.push_back("declares no fewest swaps");
  if (r.wins[0] > 0) f.push_back("won with no swap");
  if (r.found >= 0 && r.found < r.fewestSwaps)
    f.push_back("won with " + std::to_string(r.found) + " swaps, fewer than the declared " +
                std::to_string(r.fewestSwaps) + " (" + SequenceText(r.foundSeq) + ")");
  if (r.fewestSwaps >= 1 && r.fewestSwaps <= r.depth && (r.found < 0 || r.found > r.fewestSwaps))
    f.push_back("no win with the declared " + std::to_string(r.fewestSwaps) + " swaps");
  if (r.winsItemMissing > 0) f.push_back(std::to_string(r.winsItemMissing) + " wins with an item missing");
  if (r.winsAfterKill > 0) f.push_back(std::to_string(r.winsAfterKill) + " wins after a kill");
  if (r.stuck > 0) f.push_back(std::to_string(r.stuck) + " stuck states (" + SequenceText(r.stuckAt.seq) + ")");
  if (r.fewestSwaps >= 1 && r.fewestSwaps <= r.depth) {
    const Report::Window* w = r.Intended();
    if (!w)
      f.push_back("the intended first swap never wins");
    else if (w->latest - w->earliest < 60)
      f.push_back("the intended first swap wins only " + Sec(w->earliest) + "-" + Sec(w->latest) + " s");
  }
  if (r.fewestSwaps > r.depth) {
    // Beyond the depth, the hint steps are the only witness of the declared count and its window.
    if (r.hintSwaps != r.fewestSwaps)
      f.push_back("the hint steps make " + std::to_string(r.hintSwaps) + " swaps, not the declared " +
                  std::to_string(r.fewestSwaps));
    if (r.hintLatest < 0)
      f.push_back("the hint steps never win");
    else if (r.hintLatest - r.hintEarliest < 60)
      f.push_back("the intended first swap wins the hint steps only " + Sec(r.hintEarliest) + "-" +
                  Sec(r.hintLatest) + " s");
  }
  return f;
}

}  // namespace

std::vector<std::string> DifficultyFailures(const std::vector<LevelShare>& levels) {
  std::map<int, std::pair<double, int>> sums;  // first level of the block: sum of shares, levels
  for (const LevelShare& l : levels)
    if (!l.breather && l.level >= 1) {
      auto& [sum, count] = sums[(l.level - 1) / 5 * 5 + 1];
      sum += l.share;
      ++count;
    }
  std::vector<std::pair<int, double>> blocks;  // first level of the block, mean share
  for (const auto& [first, sum] : sums) blocks.push_back({first, sum.first / sum.second});
  std::vector<std::string> failures;
  char line[160];
  for (size_t i = 1; i < blocks.size(); ++i) {
    const auto& [first, mean] = blocks[i];
    const auto& [before, meanBefore] = blocks[i - 1];
    if (mean < meanBefore || (mean == 0 && meanBefore == 0)) continue;
    std::snprintf(line, sizeof line, "Levels %d-%d: FAILED (two-swap win share %.3f is not below %.3f of levels %d-%d)",
                  first, first + 4, mean, meanBefore, before, before + 4);
    failures.push_back(line);
  }
  return failures;
}

int RunSolve(const std::vector<int>& levels, const SolveOptions& options) {
  std::vector<Report> reports;
  int status = 0, failed = 0;
  for (int n : levels) {
    Report r = SolveLevel(n, options);
    if (r.searched && r.fewestSwaps > r.depth) MeasureHintWindow(r, options);
    if (options.json)
      PrintJson(r);
    else
      PrintText(r);
    if (!r.searched) status = 2;
    if (options.check) {
      auto failures = LevelFailures(r);
      for (const auto& line : failures) std::printf("Level %d: FAILED (%s)\n", n, line.c_str());
      if (!failures.empty()) ++failed;
    }
    std::fflush(stdout);
    reports.push_back(r);
  }
  if (!options.check) return status;
  if (options.depth >= 2) {
    std::vector<LevelShare> shares;
    for (const Report& r : reports)
      if (r.searched) shares.push_back({r.level, r.breather, r.TwoSwapWinShare()});
    for (const std::string& line : DifficultyFailures(shares)) {
      std::printf("%s\n", line.c_str());
      ++failed;
    }
  }
  std::printf("%zu levels searched, %d failed\n", levels.size(), failed);
  return status != 0 ? status : failed == 0 ? 0 : 1;
}

}  // namespace tickle
