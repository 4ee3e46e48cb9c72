// Animator: runs an AnimatorController on its object: holds the parameter values, the current
// state and its time, takes transitions, samples the state's clip onto the hierarchy below the
// object and sends the clip's events. AnimatorSystem steps every active animator once per frame,
// after the routine phase and before LateUpdate.
#pragma once

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animation_event.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "engine/io/registered.h"

namespace tickle {

enum class AnimatorUpdateMode : uint8_t {
  Normal,          // each frame, on game time
  AnimatePhysics,  // each fixed step, on the fixed step
  UnscaledTime,    // each frame, ignoring the world's time scale
};

struct AnimatorStateInfo {
  int fullPathHash = 0;   // hash of "Base Layer.<name>"
  int shortNameHash = 0;  // hash of "<name>"
  /// State time in cycles: the integer part counts finished cycles, the fraction is the progress.
  float normalizedTime = 0;
  /// Seconds of one cycle.
  float length = 0;
  /// The state's speed multiplier.
  float speed = 1;
  bool loop = false;
  /// True for "<name>" or "Base Layer.<name>".
  bool IsName(std::string_view name) const;
};

class Animator : public Component {
 public:
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  // ---- Controller ----
  const std::shared_ptr<const AnimatorController>& runtimeAnimatorController() const {
    return controller_;
  }
  /// Replaces the controller; parameters take its defaults and it starts in its default state at
  /// the next update.
  void SetRuntimeAnimatorController(std::shared_ptr<const AnimatorController> controller);
  /// Loads the controller by asset path (see AnimationAssets); an empty or bad path clears it.
  void SetRuntimeAnimatorController(std::string_view path);
  /// The asset path the controller came from ("" when set directly or unset).
  const std::string& runtimeAnimatorControllerPath() const { return controllerPath_; }

  // ---- Settings ----
  /// Multiplier on every state's playback; 0 freezes the pose and exit times (triggered
  /// transitions are still taken).
  float speed = 1;
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// Keep state and parameters across deactivation (by default they are reset).
  bool keepAnimatorStateOnDisable = false;

  // ---- Parameters (unknown names or wrong types log one warning per name and do nothing) ----
  /// A set trigger stays set until a transition that tests it is taken, or ResetTrigger.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetBool(std::string_view name, bool value);
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  bool GetBool(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  /// True while the trigger is set and not yet consumed.
  bool IsTriggerSet(std::string_view name) const { return GetBool(name); }
  /// The controller's parameters (empty without a controller).
  const std::vector<AnimatorControllerParameter>& parameters() const;

  // ---- Playback ----
  /// Jumps to a state without a transition, at the next update. With kKeepTime a state that is
  /// already current goes on from its time and another starts from its beginning; a value in
  /// 0..1 starts at that normalized time. `layer` is accepted for compatibility (one layer).
  /// An unknown state logs a warning and changes nothing.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
  void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
  /// The state as of the last update (a Play or trigger shows after the next update).
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  /// Advances the state machine by `deltaSeconds` of game time (times speed) now, as the animator
  /// system does each frame. Works on a disabled animator too.
  void Update(float deltaSeconds);
  using Component::Update;
  /// Re-finds the animated objects below this one (after the hierarchy changed) and starts over
  /// from the default state with default parameters.
  void Rebind();

  // ---- Events ----
  /// Components of this object implementing AnimationEventReceiver hear every event; handlers
  /// added here hear the events of one function name, with the event's arguments.
  AnimationEventHandlers& eventHandlers() { return handlers_; }

  void OnEnable() override;
  void OnDisable() override;
  const char* TypeName() const override { return "Animator"; }

 private:
  struct Value {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct PendingPlay {
    int state = -1;
    float normalizedTime = kKeepTime;
  };

  TICKLE_REGISTERED(Animator);
  /// Brings the playback state in line with controller_ (which templates assign directly).
  void Sync();
  bool synced() const { return syncedFor_ == controller_.get(); }
  void ResetState();
  int Parameter(std::string_view name, AnimatorControllerParameterType type, bool numeric) const;
  void WarnOnce(std::string_view what, std::string_view name) const;
  void EnterState(int state, float normalizedTime);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorTransition& t, float prevNorm, float nextNorm) const;
  int ChooseTransition(float prevNorm, float nextNorm) const;
  void Sample();
  void FireEvents(float fromSeconds, float toSeconds, bool includeStart);

  std::shared_ptr<const AnimatorController> controller_;
  const AnimatorController* syncedFor_ = nullptr;
  std::string controllerPath_;
  std::vector<Value> values_;
  std::vector<ClipBinding> bindings_;  // per state, built when the state is first entered
  std::vector<bool> bound_;
  int current_ = -1;
  float stateSeconds_ = 0;  // time in the current state, speeds applied
  bool fresh_ = false;      // the current state was entered and has not been advanced yet
  PendingPlay pending_;
  uint32_t epoch_ = 0;  // moves on every reset, so an update knows a callback reset it
  AnimationEventHandlers handlers_;
  mutable std::vector<std::string> warned_;
};

/// Steps the world's animators: Normal and UnscaledTime ones in the Animate hook, AnimatePhysics
/// ones in each fixed step. Animators join it when enabled; get it with world.System<...>().
class AnimatorSystem : public WorldSystem {
 public:
  explicit AnimatorSystem(World& world) : world_(world) {}
  void Add(Animator* animator);
  void Remove(Animator* animator);
  void Animate(float dt) override;
  void FixedStep(float dt) override;
  size_t count() const;

 private:
  void Step(bool physics, float dt);
  World& world_;
  std::vector<Ref<Animator>> animators_;
  int iterating_ = 0;
};

}  // namespace tickle
