// AnimatorController: the state machine an Animator runs: states named after clips, parameters
// (floats, ints, bools, triggers), and transitions from a state or from any state, guarded by
// conditions and an optional exit time. Immutable once loaded, shared between animators.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animation_clip.h"

namespace tickle {

enum class AnimatorControllerParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Trigger;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
  int nameHash = 0;
};

/// If / IfNot test a bool or trigger; Greater / Less a float or int; Equals / NotEqual an int.
enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = -1;  // index into AnimatorController::parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;      // hash of "name"
  int fullPathHash = 0;  // hash of "Base Layer.name"
  /// May be null: an empty state that lasts one second per cycle and poses nothing.
  std::shared_ptr<const AnimationClip> clip;
  /// Multiplier on playback, on top of the animator's speed.
  float speed = 1;
  bool loop = false;
  /// Seconds of one cycle (the clip's length, 1 for an empty state).
  float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index, or kAnyState
  int to = 0;
  /// All must hold. Trigger parameters they test are consumed when the transition is taken.
  std::vector<AnimatorCondition> conditions;
  /// With an exit time the transition can only be taken in the update in which the source
  /// state's normalized time reaches exitTime (each cycle, when exitTime < 1).
  bool hasExitTime = false;
  float exitTime = 1;
  /// Crossfade seconds; transitions are taken at once, the value is kept for tools.
  float duration = 0;
  /// Normalized time the destination state starts at.
  float offset = 0;
  /// For any-state transitions: whether it may re-enter the current state.
  bool canTransitionToSelf = true;
};

class AnimatorController {
 public:
  /// The name layer-qualified state names start with ("Base Layer.Walk").
  static constexpr std::string_view kLayerName = "Base Layer";

  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorState> states;
  /// Any-state transitions first, then per state, each group in authored order.
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  /// The clip of every state that has one, in state order (a clip used twice is listed twice).
  const std::vector<std::shared_ptr<const AnimationClip>>& animationClips() const { return clips_; }
  /// State index by name, with or without the "Base Layer." prefix; -1 if none.
  int FindState(std::string_view name) const;
  /// State index by short-name or full-path hash; -1 if none.
  int FindStateByHash(int hash) const;
  int FindParameter(std::string_view name) const;
  /// Fills hashes, the clip list and the transition order after the fields are set.
  void Finish();

 private:
  std::vector<std::shared_ptr<const AnimationClip>> clips_;
};

/// Name hash of states and parameters (CRC-32 of the UTF-8 text, as a signed int).
int AnimatorStringToHash(std::string_view name);

}  // namespace tickle
