// ShowHide: a timed show/hide step of a scene (poses and object lists) that reports completion;
// ShowHideOnEnable: toggles object lists a fixed time after its object becomes active.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/callback.h"

namespace tickle {

class GameObject;
class PoseAnimWinLose;

class ShowHide : public Component {
 public:
  /// Seconds between ShowHideObjs and the step.
  float delayTime = 0;
  /// Seconds between the step and the completion callback.
  float delayCallback = 0.5f;
  /// Each is run entering its pose, then each of `_poseHides` leaving it.
  std::vector<Ref<PoseAnimWinLose>> _poseShows;
  std::vector<Ref<PoseAnimWinLose>> _poseHides;
  /// Activated, then `_objHides` deactivated, each in list order.
  std::vector<Ref<GameObject>> _objShows;
  std::vector<Ref<GameObject>> _objHides;

  /// Runs the step `delayTime` seconds from now and calls `onCompleted` (may be empty)
  /// `delayCallback` seconds after it. Both waits are hosted on the current level and die with
  /// it. If the level is lost when the step comes, nothing changes and `onCompleted` is never
  /// called (a won level runs normally). Calls on one component are independent of each other.
  void ShowHideObjs(Callback<> onCompleted);

 private:
  void Step(Callback<> onCompleted);
};

class ShowHideOnEnable : public Component {
 public:
  /// Seconds after each activation before the lists are applied.
  float delayTime = 0.75f;
  std::vector<Ref<GameObject>> objShows;
  std::vector<Ref<GameObject>> objHides;

  void OnEnable() override;
};

}  // namespace tickle
