/*
 * Runs timed visibility changes. ShowHideObjs waits and then calls Step, which starts the poses,
 * toggles the object lists and schedules the completion callback; ShowHideOnEnable does a simpler
 * version, with lists only, on each activation. Both hold weak references to themselves while
 * waiting, so a destroyed component changes nothing.
 */
#include "game/objects/show_hide.h"

#include "engine/core/game_object.h"
#include "engine/io/registry.h"
#include "game/core/game_controller.h"
#include "game/core/utility.h"
#include "game/level/level.h"
#include "game/objects/pose_anim_win_lose.h"

namespace tickle {

TICKLE_COMPONENT(ShowHide) {
  r.Field("delayTime", &ShowHide::delayTime);
  r.Field("delayCallback", &ShowHide::delayCallback);
  r.Field("_poseShows", &ShowHide::_poseShows);
  r.Field("_poseHides", &ShowHide::_poseHides);
  r.Field("_objShows", &ShowHide::_objShows);
  r.Field("_objHides", &ShowHide::_objHides);
}

TICKLE_COMPONENT(ShowHideOnEnable) {
  r.Field("delayTime", &ShowHideOnEnable::delayTime);
  r.Field("objShows", &ShowHideOnEnable::objShows);
  r.Field("objHides", &ShowHideOnEnable::objHides);
}

namespace {

void SetShownObjectsActive(const std::vector<Ref<GameObject>>& objects, bool active) {
  for (const Ref<GameObject>& o : objects)
    if (GameObject* go = o.get()) go->SetActive(active);
}

}  // namespace

void ShowHide::ShowHideObjs(Callback<> onCompleted) {
  Ref<ShowHide> self(this);
  Utility::Delay(
      GameController::CurrentLevel(),
      [self, onCompleted] {
        if (ShowHide* step = self.get()) step->Step(onCompleted);
      },
      delayTime);
}

void ShowHide::Step(Callback<> onCompleted) {
  // The level is looked up again after the wait, so a loss that happened in between is seen.
  Level* level = GameController::CurrentLevel();
  if (!level || level->isLose) return;
  // RunPose only schedules, so the object lists below are applied before any of these poses acts,
  // even one with a `_delay` of 0. Completion does not wait for the poses either: with
  // `delayCallback` 0.5, a pose whose `_delay` is 1 starts after the callback.
  for (const Ref<PoseAnimWinLose>& p : _poseShows)
    if (PoseAnimWinLose* pose = p.get()) pose->RunPose(true);
  for (const Ref<PoseAnimWinLose>& p : _poseHides)
    if (PoseAnimWinLose* pose = p.get()) pose->RunPose(false);
  SetShownObjectsActive(_objShows, true);
  SetShownObjectsActive(_objHides, false);
  // The level is not asked again: a loss during this wait still completes the step.
  Utility::Delay(
      level,
      [onCompleted] {
        if (onCompleted) onCompleted();
      },
      delayCallback);
}

void ShowHideOnEnable::OnEnable() {
  Ref<ShowHideOnEnable> self(this);
  Utility::Delay(
      this,
      [self] {
        // The lists are read when the wait ends, not when it starts.
        if (ShowHideOnEnable* s = self.get()) {
          SetShownObjectsActive(s->objShows, true);
          SetShownObjectsActive(s->objHides, false);
        }
      },
      delayTime);
}

}  // namespace tickle
