// TweenSystem: owns every tween of one world and advances them once per frame, after the
// components' Update. It also runs the filtered operations (kill, restart... by id or target).
// Get it with `world.System<TweenSystem>()`. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace tickle {

class TweenCore;

/// Which tweens a filtered operation touches. Tweens nested in a sequence are never matched.
struct TweenFilter {
  enum class Kind { All, StringId, IntId, Object, TargetAndStringId };
  Kind kind = Kind::All;
  std::string stringId;
  int intId = 0;
  const Object* object = nullptr;

  static TweenFilter All() { return {}; }
  /// Tweens whose string id equals `id`.
  static TweenFilter Id(std::string_view id) {
    return {Kind::StringId, std::string(id), 0, nullptr};
  }
  static TweenFilter Id(int id) { return {Kind::IntId, {}, id, nullptr}; }
  /// Tweens whose target or object id is `o` (a transform's shortcut tweens target the
  /// transform, not its game object).
  static TweenFilter Target(const Object* o) { return {Kind::Object, {}, 0, o}; }
  /// Tweens whose target is `target` and whose string id is `id`.
  static TweenFilter TargetAndId(const Object* target, std::string_view id) {
    return {Kind::TargetAndStringId, std::string(id), 0, target};
  }
  bool Matches(const TweenCore& t) const;
};

class TweenSystem : public WorldSystem {
 public:
  explicit TweenSystem(World& world);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  World& world() const { return world_; }

  /// Global speed of every tween of this world, on top of the world's timeScale (1 = normal).
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s; }

  /// Takes ownership of a new tween record and returns its handle id. The tween starts playing
  /// at the next update of its kind (a tween created during an update waits for the next frame).
  TweenHandleId Add(std::unique_ptr<TweenCore> tween);

  // Filtered operations; each returns how many tweens it affected.
  int Kill(const TweenFilter& filter, bool complete = false);
  int Complete(const TweenFilter& filter);
  int Play(const TweenFilter& filter);
  int Pause(const TweenFilter& filter);
  int TogglePause(const TweenFilter& filter);
  int Restart(const TweenFilter& filter, bool includeDelay = true);
  int Rewind(const TweenFilter& filter, bool includeDelay = true);
  int KillAll(bool complete = false) { return Kill(TweenFilter::All(), complete); }
  /// Some matching tween is alive (and playing, with `alsoPlaying`).
  bool IsTweening(const TweenFilter& filter, bool alsoPlaying = false) const;
  /// Live top-level tweens (playing or paused) and those playing.
  int TotalActiveTweens() const;
  int TotalPlayingTweens() const;
  /// Handles of the live top-level tweens matching `filter`, in creation order.
  std::vector<Tween> Find(const TweenFilter& filter) const;

  // ---- Per-tween operations behind the handles ----
  void KillTween(TweenCore* t, bool complete);
  void CompleteTween(TweenCore* t);
  bool PlayTween(TweenCore* t);
  bool PauseTween(TweenCore* t);
  bool RestartTween(TweenCore* t, bool includeDelay, float changeDelayTo = -1);
  bool RewindTween(TweenCore* t, bool includeDelay);
  void GotoTween(TweenCore* t, float seconds, bool andPlay);
  /// Moves a top-level tween into a sequence (the sequence owns it from now on).
  std::unique_ptr<TweenCore> TakeForSequence(TweenCore* t);

  /// Looks a handle up; null once its tween is gone or dead.
  static TweenCore* Lookup(TweenHandleId id);

  void AfterUpdate() override;
  void Animate(float dt) override;
  void FixedStep(float dt) override;

  /// Keeps kills requested during tween code waiting until that code has returned.
  class Busy {
   public:
    explicit Busy(TweenSystem* s) : s_(s) { ++s_->depth_; }
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    TweenSystem* s_;
  };

 private:
  void Advance(UpdateType type, float scaledDt, float unscaledDt);
  void Step(TweenCore* t, float dt);
  void MarkKilled(TweenCore* t);
  void FlushKills();
  void Compact();

  World& world_;
  float timeScale_ = 1;
  std::vector<std::unique_ptr<TweenCore>> tweens_;  // creation order; null = removed
  size_t holes_ = 0;
  std::vector<TweenCore*> killList_;
  int depth_ = 0;
};

}  // namespace tickle
